// MemDataSet::appendRows: rows made partly of copied, partly of computed
// values, written as a load.
#include "MemDataSet.h"

#include <gtest/gtest.h>

namespace {

// Gives one string per row in the table's current order, with the cells joined by a bar. A Null
// prints as "null" and an empty text as nothing, so "1|null||null" holds a Null, then an empty
// text, then another Null.
QStringList rowsOf(const DataSet& d)
{
  QStringList out;
  for (int r = 0; r < d.recordCount(); ++r) {
    QStringList cells;
    for (int i = 0; i < d.fieldCount(); ++i)
      cells << (d.valueAt(r, d.field(i)).isNull() ? QStringLiteral("null") : d.valueAt(r, d.field(i)).toString());
    out << cells.join(u'|');
  }
  return out;
}

// Source: N (integer, Null in the second row), T (text), sorted descending by N.
struct Source {
  // The table must stay declared before the two field pointers: members are initialised in
  // declaration order, and both initialisers call addField on it. Both fields therefore exist
  // before the constructor body opens the table.
  MemDataSet s;
  Field* n = s.addField(QStringLiteral("N"), FieldType::Integer);
  Field* t = s.addField(QStringLiteral("T"), FieldType::WideString, 10);
  Source()
  {
    s.open();
    const QList<QVariantList> rows = {{1, QStringLiteral("един")}, {QVariant(), QString()}, {3, QStringLiteral("Три")}};
    for (const QVariantList& r : rows) {
      s.append();
      n->setValue(r[0]);
      t->setValue(r[1]);
      s.post();
    }
    // From here row 0 is N = 3, row 1 is N = 1 and row 2 is the Null one; the tests address source
    // rows by these sorted positions, not by the order of appending.
    s.sortBy(QStringLiteral("N:D"));
  }
};

TEST(MemTableRows, CopiedAndComputedCellsInTheOrderWritten)
{
  Source src;
  MemDataSet d;
  Field* kind = d.addField(QStringLiteral("Kind"), FieldType::Integer);
  Field* n = d.addField(QStringLiteral("N"), FieldType::Integer);
  Field* t = d.addField(QStringLiteral("T"), FieldType::WideString, 10);
  Field* sum = d.addField(QStringLiteral("Sum"), FieldType::Float);
  t->readOnly = true; // the user's flag: a load writes it all the same
  d.open();
  // A row posted beforehand shows that the load adds after existing rows, and gives the count of 1
  // checked inside the fill.
  d.append();
  kind->setAsInteger(9);
  d.post();
  // Four rows are appended though 5 is passed, and the result holds no extra row: the number alone
  // creates none.
  d.appendRows(5, [&](MemDataSet::RowWriter& w) {
    // Keeps what append returned for each row, so that the later column passes can address rows
    // placed earlier.
    std::vector<std::size_t> rows;
    for (int r = 0; r < src.s.recordCount(); ++r) {
      rows.push_back(w.append());
      w.setValue(rows.back(), kind, 1);
    }
    // Copied after all rows are placed, a column at a time.
    for (int r = 0; r < src.s.recordCount(); ++r)
      w.copy(rows[std::size_t(r)], n, src.s, r, src.n);
    for (int r = 0; r < src.s.recordCount(); ++r)
      w.copy(rows[std::size_t(r)], t, src.s, r, src.t);
    const std::size_t total = w.append();
    w.setValue(total, kind, 0);
    w.setValue(total, t, QStringLiteral("Общо"));
    w.setValue(total, sum, 4.5);
    EXPECT_EQ(d.recordCount(), 1) << "rows become visible when the fill ends";
  });
  // Sum is written only in the last row, so the copied rows show it as Null.
  EXPECT_EQ(rowsOf(d), (QStringList{QStringLiteral("9|null|null|null"), QStringLiteral("1|3|Три|null"),
                                    QStringLiteral("1|1|един|null"), QStringLiteral("1|null||null"),
                                    QStringLiteral("0|null|Общо|4.5")}));
  // Row 3 is the posted row 0 plus the third copied row, the one whose source has a Null N and an
  // empty T.
  EXPECT_TRUE(d.valueAt(3, t).toString().isEmpty());
  EXPECT_FALSE(d.valueAt(3, t).isNull()) << "an empty text stays apart from Null";
  EXPECT_EQ(d.state(), DataSetState::Browse);

  MemDataSet closed;
  closed.addField(QStringLiteral("N"), FieldType::Integer);
  closed.appendRows(0, [](MemDataSet::RowWriter&) {});
  EXPECT_TRUE(closed.active()) << "a closed table is opened";
  EXPECT_EQ(closed.recordCount(), 0);
}

// A value an assignment refuses raises the conversion error; the cell is
// Null and the rows written so far stay.
TEST(MemTableRows, OutOfSizeOrRangeRaisesTheConversionError)
{
  struct Case {
    const char* name;
    FieldType type;
    int size;
    QVariant value;
  };
  const Case cases[] = {
      {"text longer than its field", FieldType::WideString, 3, QStringLiteral("дълъг")},
      {"SmallInt above its range", FieldType::SmallInt, 0, 40000},
      {"Word below zero", FieldType::Word, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemDataSet d;
    Field* f = d.addField(QStringLiteral("F"), c.type, c.size);
    Field* k = d.addField(QStringLiteral("K"), FieldType::Integer);
    // K is written before the refused value, so the 7 found afterwards proves that the exception
    // undoes neither the row nor its earlier cells.
    EXPECT_THROW(d.appendRows(2,
                              [&](MemDataSet::RowWriter& w) {
                                const std::size_t row = w.append();
                                w.setValue(row, k, 7);
                                w.setValue(row, f, c.value);
                              }),
                 EConvertError);
    ASSERT_EQ(d.recordCount(), 1);
    EXPECT_TRUE(d.valueAt(0, f).isNull());
    EXPECT_EQ(d.valueAt(0, k).toInt(), 7);
  }
  // A copied text longer than the destination's limited field.
  Source src;
  MemDataSet d;
  Field* t = d.addField(QStringLiteral("T"), FieldType::WideString, 2);
  // Source row 0 holds "Три", three letters against a size of 2.
  EXPECT_THROW(d.appendRows(1, [&](MemDataSet::RowWriter& w) { w.copy(w.append(), t, src.s, 0, src.t); }),
               EConvertError);
  // A text that fits, a value in range.
  MemDataSet ok;
  Field* small = ok.addField(QStringLiteral("S"), FieldType::SmallInt);
  Field* text = ok.addField(QStringLiteral("T"), FieldType::WideString, 3);
  // Both values sit exactly on the limit: -32768 is the lowest 16-bit number, and three Cyrillic
  // letters fill a size of 3, which therefore does not count UTF-8 bytes (six here).
  ok.appendRows(1, [&](MemDataSet::RowWriter& w) {
    const std::size_t row = w.append();
    w.setValue(row, small, -32768);
    w.setValue(row, text, QStringLiteral("три"));
  });
  EXPECT_EQ(rowsOf(ok), QStringList{QStringLiteral("-32768|три")});
}

} // namespace
