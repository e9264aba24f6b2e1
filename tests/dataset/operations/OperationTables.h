#pragma once
// Small source tables for the operation tests: columns (name, type, label,
// display format) and rows of values in column order.
#include "MemDataSet.h"
#include "QorException.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace OperationTables {

struct Col {
  const char* name;
  FieldType type;
  const char* label = nullptr;
  const char* format = nullptr;
};

inline void makeTable(MemDataSet& s, const std::vector<Col>& cols, const QList<QVariantList>& rows)
{
  for (const Col& c : cols) {
    Field* f = s.addField(QString::fromUtf8(c.name), c.type, c.type == FieldType::WideString ? 30 : 0);
    if (c.label)
      f->setDisplayLabel(QString::fromUtf8(c.label));
    if (c.format)
      f->displayFormat = QString::fromUtf8(c.format);
  }
  s.open();
  for (const QVariantList& r : rows) {
    s.append();
    for (int i = 0; i < r.size(); ++i)
      s.field(i)->setValue(r[i]);
    s.post();
  }
}

// A table of count rows, row k of them made by row(k).
inline void makeTable(MemDataSet& s, const std::vector<Col>& cols, int count,
                      const std::function<QVariantList(int)>& row)
{
  QList<QVariantList> rows;
  rows.reserve(count);
  for (int k = 0; k < count; ++k)
    rows << row(k);
  makeTable(s, cols, rows);
}

inline QStringList namesOf(const DataSet& d)
{
  QStringList out;
  for (int i = 0; i < d.fieldCount(); ++i)
    out << d.field(i)->fieldName();
  return out;
}

// fill into d, a table of one field Old and one row, raises message and
// leaves d as it was.
inline void expectRefusedBeforeTouching(MemDataSet& d, const std::function<void()>& fill, const QString& message)
{
  makeTable(d, {{"Old", FieldType::Integer}}, {{7}});
  try {
    fill();
    ADD_FAILURE() << "no error; fields: " << d.fieldCount();
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), message);
  }
  EXPECT_EQ(namesOf(d), QStringList{QStringLiteral("Old")});
  EXPECT_EQ(d.recordCount(), 1);
}

} // namespace OperationTables
