#pragma once
// TVariantList: a small ordered list of named values (text key, variant
// value). Entries keep the order in which they were added; lookups by key
// ignore the case of ASCII letters only (Cyrillic keys differing in case are
// different keys) and the first matching entry wins. Duplicate keys are
// possible through Add.
//
// Indexes run from 0 to GetCount() - 1. An index outside the list is ignored
// by Put and gives an empty key or entry from GetKey and GetItem.

#include "corvex_global.h"

#include <QList>
#include <QString>
#include <QVariant>

struct TVariantItem {
  QString key;
  QVariant value;
};

class CORVEX_EXPORT TVariantList {
public:
  // Appends an entry and returns its index.
  int Add(const QString& key, const QVariant& value);
  // Overwrites the entry at index, key included.
  void Put(int index, const QString& key, const QVariant& value);
  // Put at IndexOfKey(key) when the key exists (the stored key takes this
  // spelling), otherwise Add.
  void SetValue(const QString& key, const QVariant& value);
  // The value of the first entry with that key; Null (invalid QVariant) when none.
  QVariant GetValue(const QString& key) const;
  // The value of that key when it is not Null; otherwise defaultValue (also
  // for a stored Null).
  QVariant GetValueWithDefault(const QString& key, const QVariant& defaultValue) const;
  // Index of the first entry whose key equals key ignoring ASCII case; -1 when none.
  int IndexOfKey(const QString& key) const;
  bool KeyExist(const QString& key) const { return IndexOfKey(key) >= 0; }
  QString GetKey(int index) const;
  TVariantItem GetItem(int index) const;
  int GetCount() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

private:
  QList<TVariantItem> items_;
};
