// Unroll and pivot of the real libGravik.so, bound by name from the program
// folder as the report runner binds them (the test does not link it).
#include "DataSet.h"
#include "ExportFuncU.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "SqlDataSet.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace GravikUnRollPivotTest {

// Runs the unroll and pivot procedures, looked up by name, over small tables and compares the
// results as text. The settings go in as XML, the result goes into a second data set, and rowsOf
// turns that into one string per record. Both tests share the five rows of makeS, whose town names
// partly differ in letter case alone: unroll merges such names into one column, while pivot keeps
// them apart. The pivot test also groups an SQLite query, whose connection has to be taken down in
// a fixed order.
template <typename Proc> Proc* bound(const char* name)
{
  Proc* proc = nullptr;
  // ASSERT macros cannot be used in a function that returns a value, so a failed lookup is
  // recorded here and the callers stop on the null result.
  EXPECT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), name, proc)) << name;
  return proc;
}

// Reads by row number instead of stepping through the records. A null cell becomes the word null,
// so it differs from empty text, and numbers are printed from the raw value: 10.0 gives 10
// although the field's display format is 0.00.
QStringList rowsOf(DataSet& d)
{
  QStringList out;
  for (int r = 0; r < d.recordCount(); ++r) {
    QStringList cells;
    for (int i = 0; i < d.fieldCount(); ++i) {
      const QVariant v = d.valueAt(r, d.field(i));
      cells << (v.isNull() ? QStringLiteral("null") : v.toString());
    }
    out << cells.join(QStringLiteral(" | "));
  }
  return out;
}

// Rows 1 and 5 name the same town in different case, and so do rows 2 and 4: five spellings, three
// towns.
void makeS(MemDataSet& s)
{
  s.addField(QStringLiteral("Town"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Град"));
  Field* amount = s.addField(QStringLiteral("Amount"), FieldType::Float);
  amount->setDisplayLabel(QStringLiteral("Сума"));
  amount->displayFormat = QStringLiteral("0.00");
  s.addField(QStringLiteral("Id"), FieldType::Integer);
  s.open();
  const QList<QVariantList> rows{{QStringLiteral("Русе"), 10.0, 1}, {QStringLiteral("бургас"), 20.0, 2},
                                 {QStringLiteral("Плевен"), 30.0, 3}, {QStringLiteral("Бургас"), 40.0, 4},
                                 {QStringLiteral("русе"), 5.0, 5}};
  for (const QVariantList& r : rows) {
    s.append();
    for (int i = 0; i < 3; ++i)
      s.field(i)->setValue(r[i]);
    s.post();
  }
}

TEST(GravikUnRoll, SpreadsTheAmountOverOneColumnPerTown)
{
  auto* fill = bound<FillDataSetByUnRollSettingsProc>("FillDataSetByUnRollSettings");
  ASSERT_NE(fill, nullptr);
  MemDataSet s, d;
  makeS(s);
  fill(&s,
       QStringLiteral("<UnRoll DisplayName=\"Р\" OperationIdx=\"9\"><UnRollFields><Field_1 FieldName=\"Town\"/>"
                      "</UnRollFields><ValueFields><Field_1 FieldName=\"Amount\"/></ValueFields></UnRoll>"),
       &d, nullptr, false);
  // The source fields come first with a V prefix, then one column for each of the three towns, in
  // alphabetical order.
  EXPECT_EQ(d.fieldNames(), (QStringList{"VTown", "VAmount", "VId", "F_1_1", "F_1_2", "F_1_3"}));
  // Row 5, in lower case, puts its 5 into the third column, the same one row 1 uses for its 10.
  EXPECT_EQ(rowsOf(d), (QStringList{"Русе | 10 | 1 | null | null | 10", "бургас | 20 | 2 | 20 | null | null",
                                    "Плевен | 30 | 3 | null | 30 | null", "Бургас | 40 | 4 | 40 | null | null",
                                    "русе | 5 | 5 | null | null | 5"}));
  // Another root: a plain copy.
  fill(&s, QStringLiteral("<Other/>"), &d, nullptr, false);
  // The target still held the unrolled result; its columns must be replaced and its rows not added
  // to.
  EXPECT_EQ(d.fieldNames(), (QStringList{"Town", "Amount", "Id"}));
  EXPECT_EQ(d.recordCount(), 5);
}

TEST(GravikPivot, CrossTableWithColumnTotals)
{
  auto* fill = bound<FillDataSetByPivotSettingsProc>("FillDataSetByPivotSettings");
  ASSERT_NE(fill, nullptr);
  MemDataSet s, d;
  makeS(s);
  const QString settings = QStringLiteral(
      "<PivotTable OperationIdx=\"17\" DisplayName=\"П\" RowsTotal=\"False\" ColumnsTotal=\"True\">"
      "<ColumnFields><Field Name=\"Town\"/></ColumnFields><RowFields><Field Name=\"Id\"/></RowFields>"
      "<DataFields><Field Name=\"Amount\"/></DataFields></PivotTable>");
  fill(&s, settings, &d, nullptr, false);
  // The grouping is case-sensitive: "Бургас" and "бургас" are two columns.
  EXPECT_EQ(d.fieldByName(QStringLiteral("SumFieldPvtDrAmountPvtDr1"))->displayLabel(), QStringLiteral("Бургас Сума"));
  // Seven fields: Id, five town spellings and the total.
  EXPECT_EQ(d.fieldCount(), 7);
  // Id 4 has one amount, 40, in the first town column; the other four are null and the total
  // repeats the 40.
  EXPECT_EQ(rowsOf(d).at(3), QStringLiteral("4 | 40 | null | null | null | null | 40"));

  // A source that is no in-memory table is grouped through a copy.
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pivotsql"));
  db.setDatabaseName(QStringLiteral(":memory:"));
  ASSERT_TRUE(db.open());
  {
    // The query objects live in this block so that they are destroyed before the connection is
    // closed and removed.
    QSqlQuery make(db);
    ASSERT_TRUE(make.exec(QStringLiteral("CREATE TABLE t (Dept VARCHAR(10), Q VARCHAR(5), Amount DOUBLE)")));
    ASSERT_TRUE(make.exec(QStringLiteral("INSERT INTO t VALUES ('А', 'Q1', 2.5), ('А', 'Q2', 1.5)")));
    SqlDataSet q(db);
    q.commandText = QStringLiteral("SELECT Dept, Q, Amount FROM t");
    q.open();
    MemDataSet out;
    fill(&q,
         QStringLiteral("<PivotTable ColumnsTotal=\"True\"><ColumnFields><Field Name=\"Q\"/></ColumnFields><RowFields>"
                        "<Field Name=\"Dept\"/></RowFields><DataFields><Field Name=\"Amount\"/></DataFields></PivotTable>"),
         &out, nullptr, false);
    // Both rows share one Dept, so they become a single row: 2.5 and 1.5 in their Q columns, total
    // 4.
    EXPECT_EQ(rowsOf(out), QStringList{"А | 2.5 | 1.5 | 4"});
    EXPECT_EQ(q.recordCount(), 2);
  }
  db.close();
  // Drops the last handle to the connection; Qt warns when a connection is removed while one still
  // refers to it.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("pivotsql"));
}

} // namespace GravikUnRollPivotTest
