/*
 * Turns the static descriptions of a declaration table into data set fields and in-memory code
 * lists. The DeclrCodeLists constructor creates the lists with their fields, and open() fills them
 * with rows. DefineDeclrFields ties look-up fields to those lists by pointer, so the
 * DeclrCodeLists object must outlive the data sets defined with it.
 */
#include "DeclrRecord.h"

DeclrCodeLists::DeclrCodeLists(const QList<DeclrCodeListDef>& defs) : defs_(defs)
{
  for (const DeclrCodeListDef& d : defs_) {
    auto list = std::make_unique<MemDataSet>();
    list->name = QString::fromLatin1(d.name);
    list->addField(QString::fromLatin1(d.codeField), FieldType::Integer);
    list->addField(QString::fromLatin1(d.textField), FieldType::String, d.textSize);
    lists_.push_back(std::move(list));
  }
}

void DeclrCodeLists::open()
{
  for (int i = 0; i < defs_.size(); ++i) {
    CodeList rows;
    defs_[i].filler(rows);
    MemDataSet& list = *lists_[size_t(i)];
    list.open();
    // Emptied before filling, so a second open() does not double the rows.
    list.emptyTable();
    for (const CodeListRow& row : rows) {
      list.append();
      // Field 0 is the code and field 1 the text, the order in which the constructor added them.
      list.field(0)->setValue(row.code);
      list.field(1)->setAsString(row.text);
      list.post();
    }
    list.first();
  }
}

void DeclrCodeLists::close()
{
  for (auto& list : lists_) {
    list->close();
  }
}

void DefineDeclrFields(DataSet& dataSet, const QList<DeclrColumn>& columns, const QList<DeclrLookup>& lookups,
                       DeclrCodeLists* lists)
{
  for (const DeclrColumn& c : columns) {
    Field* f = dataSet.addField(QString::fromLatin1(c.name), c.type, c.size);
    if (*c.label) {
      f->setDisplayLabel(QString::fromUtf8(c.label));
    } else {
      f->visible = false;
    }
    if (c.format && *c.format) {
      f->displayFormat = QString::fromLatin1(c.format);
    }
  }
  if (!lists) {
    return;
  }
  for (const DeclrLookup& l : lookups) {
    Field* f = dataSet.addField(QString::fromLatin1(l.name), FieldType::String, l.size, FieldKind::Lookup);
    f->setDisplayLabel(QString::fromUtf8(l.label));
    MemDataSet& source = lists->list(l.list);
    f->lookupDataSet = &source;
    f->keyFields = QString::fromLatin1(l.keyField);
    // The field exists from construction on, so the list need not be open yet.
    f->lookupKeyFields = source.field(0)->fieldName();
    f->lookupResultField = QString::fromLatin1(l.resultField);
  }
}

QString DeclrLabel(const QList<DeclrColumn>& columns, const QList<DeclrLookup>& lookups, const QString& fieldName)
{
  // The first match wins, without regard to case. A hidden column ends the search too, giving back
  // the name as the caller wrote it.
  for (const DeclrColumn& c : columns) {
    if (fieldName.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
      return *c.label ? QString::fromUtf8(c.label) : fieldName;
    }
  }
  for (const DeclrLookup& l : lookups) {
    if (fieldName.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0) {
      return QString::fromUtf8(l.label);
    }
  }
  return fieldName;
}
