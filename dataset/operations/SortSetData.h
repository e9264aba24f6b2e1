#pragma once
// The Sort operation: its settings element and the sort it gives a table.
//
// Element Sort (OperationIdx 15, DisplayName): one child per sort field in
// order, named after the field, with Descending="True" when it sorts
// descending. The text passes PrepareTextForXML before it is parsed (the
// settings stores hand it over either way); the root's name is not checked.
// Children that name no field of the table are skipped. The sort text is
// the table's own syntax: "Town;Amount:D".

#include "gravik_global.h"

#include <QList>
#include <QString>

class DataSet;
class MemDataSet;

struct TSortField {
  QString name;
  bool descending = false;
  bool operator==(const TSortField&) const = default;
};

class GRAVIK_EXPORT TSortSetData {
public:
  explicit TSortSetData(const DataSet* table) : table_(table) {}
  QString DisplayName;
  bool HasDisplayName = false; // the element carried DisplayName
  QList<TSortField> Fields;

  // An empty text gives no fields; text that is not XML raises "Невалиден XML".
  void LoadFromXML(const QString& settings);
  QString SaveToXML() const;
  QString SortText() const;

private:
  const DataSet* table_;
};

// Sorts table in place by the settings, case-sensitive; an empty text (or
// one naming no field of the table) takes the sort away.
GRAVIK_EXPORT void ApplySortSettings(MemDataSet& table, const QString& settings);
