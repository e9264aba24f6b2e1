#pragma once
// The shape the Fields and Params settings share: a document with a display
// name and an ordered list of entries, each a field with its property rows
// (caption, value), whose template fields (the ones the document makes
// itself) live in a memory data set of the document.
//
// The element of such a document is a root named after the operation with
// OperationIdx, DisplayName and Version (in this order), then one child per
// entry named by the entry's physical name; each document writes its
// children itself.

#include "gravik_global.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class DataSet;
class Field;
class MemDataSet;
class QorXmlNode;
enum class FieldType : std::uint8_t;

using TSettingsRows = QList<std::pair<QString, QString>>; // (caption, value)

// The row captions both documents use.
namespace SettingsCaptions {
inline const QString Label = QStringLiteral("Потребителско име");
inline const QString Size = QStringLiteral("Размер");
inline const QString Format = QStringLiteral("Формат");
inline const QString PhysicalName = QStringLiteral("Физическо име");
inline const QString Type = QStringLiteral("Тип");
} // namespace SettingsCaptions

class GRAVIK_EXPORT TSettingsEntry {
public:
  Field* field = nullptr;
  TSettingsRows properties;

  QString name() const; // the field's physical name
  bool hasProperty(const QString& caption) const;
  QString property(const QString& caption) const; // empty when the entry lacks the row
  // Changes the row's value; a caption the entry lacks changes nothing.
  void setProperty(const QString& caption, const QString& value);
};

class GRAVIK_EXPORT TSettingsDocumentBase {
public:
  TSettingsDocumentBase();
  ~TSettingsDocumentBase();
  TSettingsDocumentBase(const TSettingsDocumentBase&) = delete;
  TSettingsDocumentBase& operator=(const TSettingsDocumentBase&) = delete;

  QString DisplayName;

protected:
  // The root of a settings text when it is the operation's element (its
  // DisplayName read), else nullptr.
  std::unique_ptr<QorXmlNode> openElement(const QString& settings, const QString& rootName);
  // A root element with OperationIdx, DisplayName and Version.
  std::unique_ptr<QorXmlNode> newElement(const QString& rootName, int operationIdx, int version) const;
  // True when fieldsOf has a field of that name (fieldsOf may be nullptr).
  static bool hasField(const DataSet* fieldsOf, const QString& name);
  // A template field of the document with its label and the type code as tag.
  Field* addTemplate(const QString& name, FieldType type, int size, const QString& label, int typeCode);
  void removeTemplate(Field* field);

private:
  std::unique_ptr<MemDataSet> templates_;
};

// The ordered entries of a document; Entry derives from TSettingsEntry.
template <class Entry>
class TSettingsDocument : public TSettingsDocumentBase {
public:
  int count() const { return int(entries_.size()); }
  Entry* entry(int index) const { return entries_[std::size_t(index)].get(); }
  int indexOf(const Entry* e) const
  {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].get() == e)
        return int(i);
    return -1;
  }
  void MoveEntry(int from, int to)
  {
    if (from == to)
      return;
    std::unique_ptr<Entry> moved = std::move(entries_[std::size_t(from)]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, std::move(moved));
  }
  // Puts a new entry (the last one) at index.
  void PlaceLastEntryAt(int index) { MoveEntry(count() - 1, index); }

protected:
  // True when an entry other than except has the name (any case) and counts
  // (counts(entry) says whether its name may clash).
  template <class Counts>
  bool entryHasName(const QString& name, const Entry* except, Counts counts) const
  {
    for (const auto& e : entries_)
      if (e.get() != except && counts(*e) && e->name().compare(name, Qt::CaseInsensitive) == 0)
        return true;
    return false;
  }
  Entry* append(std::unique_ptr<Entry> e)
  {
    entries_.push_back(std::move(e));
    return entries_.back().get();
  }
  // Takes the entry at index out of the list; ownsField drops its template field.
  void remove(int index, bool ownsField)
  {
    std::unique_ptr<Entry> removed = std::move(entries_[std::size_t(index)]);
    entries_.erase(entries_.begin() + index);
    if (ownsField)
      removeTemplate(removed->field);
  }

  std::vector<std::unique_ptr<Entry>> entries_;
};
