#pragma once
// Small report descriptions and source tables for the run's tests.

#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "QStringPrint.h"

#include <QDateTime>
#include <QVariantList>

#include <memory>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QVariant& value, std::ostream* out)
{
  *out << (value.isValid() ? value.toString().toStdString() : std::string("<Null>"));
}

namespace ReportFixture {

// The data-set type a definition's FieldType makes.
inline FieldType typeOf(int fieldType)
{
  switch (fieldType) {
  case 4: return FieldType::Integer;
  case 5: return FieldType::DateTime;
  case 10: return FieldType::Float;
  default: return FieldType::String;
  }
}

// A field definition: 4 integer, 5 date, 7 text, 9 row number, 10 float;
// a summed one carries a negative Tag.
inline TFieldRef* addDef(TSprDescription& d, const QString& name, int fieldType, bool sum = false,
                         const QString& format = QString())
{
  auto f = std::make_unique<TFieldRef>();
  f->Name = name;
  f->DisplayLabel = name;
  f->FieldType = fieldType;
  f->Width = fieldType == 7 ? 20 : 10;
  f->Visible = true;
  f->Sum = sum;
  f->Format = format;
  f->Number = d.Fields.Count() + 1;
  f->Tag = sum ? -f->Number : f->Number;
  return d.Fields.Add(std::move(f));
}

// A source table with a field per definition (text fields 20 wide).
inline void makeSource(MemDataSet& source, const TSprDescription& d)
{
  for (int i = 0; i < d.Fields.Count(); ++i) {
    const TFieldRef* f = d.Fields.At(i);
    if (f->FieldType != 9)
      source.addField(f->Name, typeOf(f->FieldType), f->FieldType == 7 ? 20 : 0);
  }
  source.open();
}

inline void addRow(DataSet& t, const QVariantList& values)
{
  t.append();
  for (int i = 0; i < values.size() && i < t.fieldCount(); ++i)
    t.field(i)->setValue(values.at(i));
  t.post();
}

// The values of a field, by row, in the table's order.
inline QVariantList column(const DataSet& t, const QString& name)
{
  QVariantList values;
  const Field* f = t.fieldByName(name);
  for (int i = 0; i < t.recordCount(); ++i)
    values << t.valueAt(i, f);
  return values;
}

// The visible rows of a table, every field's value, in the table's order.
inline QList<QVariantList> visibleRows(const DataSet& t)
{
  QList<QVariantList> rows;
  for (int r = 0; r < t.recordCount(); ++r) {
    QVariantList row;
    for (int i = 0; i < t.fieldCount(); ++i)
      row << t.valueAt(r, t.field(i));
    rows << row;
  }
  return rows;
}

// A condition of the description: op on the definition named field (none
// for a joint, 7 "and", 8 "or") with value.
inline void addCondition(TSprDescription& d, const QString& field, int op, const QVariant& value)
{
  auto c = std::make_unique<TCondition>();
  c->Operator = op;
  if (!field.isEmpty())
    c->SetField(d.Fields.FindByFieldName(field));
  c->Value = value;
  d.Conditions.Add(std::move(c));
}

// Grouped by the definition named field, with a table column
// "C<kind><field>" of each aggregate kind over each field of over (format
// for the numbers); or, with no field, ordered by orderField.
inline void groupOrOrder(TSprDescription& d, const QString& field, std::initializer_list<int> kinds,
                         std::initializer_list<const char*> over, const QString& format, const QString& orderField)
{
  if (field.isEmpty()) {
    auto o = std::make_unique<TOrderBy>();
    o->SetField(d.Fields.FindByFieldName(orderField));
    d.OrderBy.Add(std::move(o));
    return;
  }
  auto g = std::make_unique<TGroupBy>();
  g->SetField(d.Fields.FindByFieldName(field));
  d.GroupBy.Add(std::move(g));
  for (int kind : kinds)
    for (const char* from : over) {
      auto t = std::make_unique<TSprTables>();
      t->Kind = kind;
      t->TableFieldNameForFmla = QStringLiteral("C%1%2").arg(kind).arg(QLatin1String(from));
      t->Tag = d.TableColumns.Count() + 100;
      t->Format = format;
      t->SetField(d.Fields.FindByFieldName(QLatin1String(from)));
      d.TableColumns.Add(std::move(t));
    }
}

// A day in the form the data set hands a stored date-time out in.
inline QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC); }

} // namespace ReportFixture
