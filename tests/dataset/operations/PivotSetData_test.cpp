// The pivot operation: generated settings, result structure and names,
// cells by (combination, data field), column subtotals and subtotal rows.
#include "GroupSetData.h"
#include "MemDataSet.h"
#include "OperationTables.h"
#include "PivotSetData.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <gtest/gtest.h>

namespace PivotSetDataTest {

using OperationTables::Col;
using OperationTables::expectRefusedBeforeTouching;
using OperationTables::makeTable;
using OperationTables::namesOf;

// Collects display labels from the field at index from onward, so a caller passes the number of
// leading row fields to see just the generated columns. An index past the last field gives an
// empty list.
QStringList labelsOf(const DataSet& d, int from)
{
  QStringList out;
  for (int i = from; i < d.fieldCount(); ++i)
    out << d.field(i)->displayLabel();
  return out;
}

// Every row as "a | b | ..." ("null" for Null).
QStringList rowsOf(DataSet& d, int from = 0)
{
  QStringList out;
  for (int r = 0; r < d.recordCount(); ++r) {
    QStringList cells;
    for (int i = from; i < d.fieldCount(); ++i) {
      const QVariant v = d.valueAt(r, d.field(i));
      // Null gets a word of its own because toString() turns it into empty text, which would look
      // the same as an empty string cell. A combination without source rows therefore reads
      // "null", not "0".
      cells << (v.isNull() ? QStringLiteral("null") : v.toString());
    }
    out << cells.join(QStringLiteral(" | "));
  }
  return out;
}

// Runs one pivot by way of its stored form: p carries only the settings, q reads them back from
// the XML and does the work. Every test that calls this also depends on SaveToXML and LoadFromXML
// agreeing. Errors are not caught here, so the tests on refusals can catch them around the call.
void run(MemDataSet& s, DataSet& d, const QStringList& rows, const QStringList& columns, const QStringList& data,
         bool columnsTotal, bool rowsTotal = false, bool structureOnly = false)
{
  // No data sets are needed here, because this object is only filled with settings and written
  // out.
  TPivotSetData p(nullptr, nullptr);
  p.RowFields = rows;
  p.ColumnFields = columns;
  p.DataFields = data;
  p.ColumnsTotal = columnsTotal;
  p.RowsTotal = rowsTotal;
  TPivotSetData q(&s, &d);
  q.LoadFromXML(p.SaveToXML());
  q.Fill(nullptr, structureOnly);
}

// Five unsorted source rows over three departments and three quarters. Склад has Q3 twice, so one
// cell must add two amounts, and several department and quarter pairs are absent, so some cells
// stay Null.
class Depts : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The label and the display format given to Amount are what the generated columns are expected
    // to take over.
    makeTable(s, {{"Dept", FieldType::WideString}, {"Quarter", FieldType::WideString}, {"Amount", FieldType::Float, "Оборот", "0.00"}},
              {{QStringLiteral("Склад"), QStringLiteral("Q3"), 5.0},
               {QStringLiteral("Офис"), QStringLiteral("Q1"), 2.0},
               {QStringLiteral("Склад"), QStringLiteral("Q1"), 7.0},
               {QStringLiteral("Цех"), QStringLiteral("Q2"), 1.0},
               {QStringLiteral("Склад"), QStringLiteral("Q3"), 4.0}});
  }
  MemDataSet s, d;
};

TEST_F(Depts, OneRowPerDeptOneColumnPerQuarterAndTheTotal)
{
  run(s, d, {"Dept"}, {"Quarter"}, {"Amount"}, true);
  // The number ending a sum column's name is the position of its combination in sorted order, from
  // 1: Q1, Q2, Q3, although the source starts with Q3.
  EXPECT_EQ(namesOf(d), (QStringList{"Dept", "SumFieldPvtDrAmountPvtDr1", "SumFieldPvtDrAmountPvtDr2",
                                     "SumFieldPvtDrAmountPvtDr3", "RollUpField0PvtDrAmount"}));
  EXPECT_EQ(labelsOf(d, 1), (QStringList{"Q1 Оборот", "Q2 Оборот", "Q3 Оборот", "Сума Общо Оборот"}));
  EXPECT_EQ(d.field(1)->dataType(), FieldType::Float);
  // Field 4 is the total column: it keeps the format of the data field just as the sum columns do.
  EXPECT_EQ(d.field(4)->displayFormat, QStringLiteral("0.00"));
  // Rows come sorted by department. For Склад, Q1 is 7, Q2 has no source row and stays Null, Q3 is
  // 5 + 4 = 9, and the total is 7 + 9 = 16, the Null adding nothing.
  EXPECT_EQ(rowsOf(d), (QStringList{"Офис | 2 | null | null | 2", "Склад | 7 | null | 9 | 16", "Цех | null | 1 | null | 1"}));
}

TEST_F(Depts, AFieldNamedInTwoListsIsAnErrorNamingIt)
{
  // the groupings would take Dept once and every later field be read one place off
  const struct {
    // The repeats tried are row with column, column with data, and twice within the row list. The
    // last pair differs only in letter case, so names must be compared without regard to case.
    QStringList rows, columns, data;
  } cases[] = {
      {{QStringLiteral("Dept")}, {QStringLiteral("Dept")}, {QStringLiteral("Amount")}},
      {{QStringLiteral("Dept")}, {QStringLiteral("Quarter")}, {QStringLiteral("Quarter"), QStringLiteral("Amount")}},
      {{QStringLiteral("Dept"), QStringLiteral("dept")}, {QStringLiteral("Quarter")}, {QStringLiteral("Amount")}},
  };
  for (const auto& c : cases)
    for (const bool structureOnly : {false, true}) {
      // Hides the fixture's d, so each attempt starts with an empty destination and nothing
      // carries over from the one before.
      MemDataSet d;
      try {
        run(s, d, c.rows, c.columns, c.data, true, false, structureOnly);
        // Records the failure without leaving the loop, so the remaining cases still run and the
        // message tells which lists were accepted.
        ADD_FAILURE() << "no error for " << (c.rows + c.columns + c.data).join(u',').toStdString();
      } catch (const EQorException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("повече от веднъж"))) << e.message().toStdString();
      }
    }
}

// The source of a direct call is the caller's table, which has no name:
// the field-not-found error names no table.
TEST_F(Depts, AFieldTheSourceLacksIsNamedWithoutAnEmptyTableName)
{
  // The missing field must be reported in both modes, with the same text, so a structure-only run
  // may not skip the check.
  for (const bool structureOnly : {false, true}) {
    MemDataSet d;
    try {
      run(s, d, {"Dept"}, {"Month"}, {"Amount"}, true, false, structureOnly);
      ADD_FAILURE() << "no error";
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Полето \"Month\" не е намерено."));
    }
  }
  // Once the source has a name, the same error must add it. The fixture's own d serves here since
  // this is the last call of the test.
  s.name = QStringLiteral("memWork");
  try {
    run(s, d, {"Dept"}, {"Month"}, {"Amount"}, true);
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Полето \"Month\" не е намерено в \"memWork\"."));
  }
}

// Generated columns (a sum column per combination and data field, the
// totals) past the stated number, or their cells past the stated number,
// are refused before any column of the result is made; the destination
// keeps what it had.
TEST(PivotColumns, AResultPastTheStatedSizeIsRefusedAtOnce)
{
  // Each case passes one limit by the smallest step. The first has 16385 distinct column values;
  // the second has 16384, and the total column makes it 16385. The third stays below the column
  // limit with 10000, but 10001 rows by 10000 columns give 100010000 cells.
  const struct {
    int rows, rowValues, columnValues;
    bool columnsTotal;
    const char* message;
  } cases[] = {
      {16385, 1, 16385, false, "Операцията би създала 16385 колони, а позволените са най-много 16384."},
      {16384, 1, 16384, true, "Операцията би създала 16385 колони, а позволените са най-много 16384."},
      {10001, 10001, 10000, false,
       "Операцията би създала 100010000 клетки (10001 реда по 10000 колони), а позволените са най-много 100000000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    MemDataSet s, d;
    // Row k gets k modulo each count, so every value occurs as long as rows is not less than
    // either count. In the third case k = 10000 starts a new row value, 10000, while its column
    // value is 0 again.
    makeTable(s, {{"R", FieldType::Integer}, {"C", FieldType::Integer}, {"A", FieldType::Float}}, c.rows,
              [&c](int k) { return QVariantList{k % c.rowValues, k % c.columnValues, 1.0}; });
    expectRefusedBeforeTouching(d, [&] { run(s, d, {"R"}, {"C"}, {"A"}, c.columnsTotal); }, QString::fromUtf8(c.message));
  }
}

TEST_F(Depts, StructureOnlyHasEveryColumnAndNoRows)
{
  // The columns depend on the quarters found in the data, so the source must hold its rows even
  // when only the structure is wanted. Dept, three quarters and the total make five fields.
  run(s, d, {"Dept"}, {"Quarter"}, {"Amount"}, true, true, true);
  EXPECT_EQ(d.fieldCount(), 5);
  EXPECT_EQ(d.recordCount(), 0);
}

TEST_F(Depts, WithoutTotalsOnlySumColumnsAndTheSettingsRoundTrip)
{
  TPivotSetData p(nullptr, nullptr);
  // RowsTotal and DisplayName are left out on purpose of the defaults checked below: false, and
  // the operation's standard title. Lower-case "true" must be understood, although saving writes
  // "False" with a capital.
  p.LoadFromXML(QStringLiteral("<PivotTable OperationIdx=\"17\" ColumnsTotal=\"true\"><ColumnFields><Field Name=\"Quarter\"/>"
                               "</ColumnFields><RowFields><Field Name=\"Dept\"/></RowFields><DataFields><Field Name=\"Amount\"/>"
                               "</DataFields></PivotTable>"));
  EXPECT_EQ(p.DisplayName, QStringLiteral("Обобщена таблица"));
  EXPECT_TRUE(p.ColumnsTotal);
  EXPECT_FALSE(p.RowsTotal);
  p.ColumnsTotal = false;
  // The quotes inside the name would end the attribute early if they were written unescaped. The
  // text checks stop before the name's value; the reload into q is what proves that it survives.
  p.DisplayName = QStringLiteral("Оборот \"по\" отдели");
  const QString xml = p.SaveToXML();
  EXPECT_TRUE(xml.contains(QStringLiteral("<PivotTable OperationIdx=\"17\" DisplayName=")));
  EXPECT_TRUE(xml.contains(QStringLiteral("RowsTotal=\"False\" ColumnsTotal=\"False\"><ColumnFields><Field Name=\"Quarter\"/>")));
  TPivotSetData q(&s, &d);
  q.LoadFromXML(xml);
  EXPECT_EQ(q.DisplayName, p.DisplayName);
  q.Fill(nullptr, false);
  EXPECT_EQ(d.fieldCount(), 4);
  // Without the total there is just one column per quarter after Dept. The rows are Офис, Склад
  // and Цех, in that order.
  EXPECT_EQ(rowsOf(d, 1), (QStringList{"2 | null | null", "7 | null | 9", "null | 1 | null"}));
}

TEST(PivotColumns, LevelSubtotalsCloseEachYear)
{
  MemDataSet s, d;
  makeTable(s, {{"Dept", FieldType::WideString}, {"Year", FieldType::Integer}, {"Quarter", FieldType::WideString},
                {"Amount", FieldType::Float, "Оборот", "0.00"}},
            {{QStringLiteral("А"), 2021, QStringLiteral("Q2"), 3.0},
             {QStringLiteral("А"), 2022, QStringLiteral("Q1"), 4.0},
             {QStringLiteral("А"), 2022, QStringLiteral("Q3"), 6.0},
             {QStringLiteral("А"), 2021, QStringLiteral("Q2"), 2.0}});
  // Two column fields give the combinations 2021 Q2, 2022 Q1 and 2022 Q3. Quarters that do not
  // occur in a year get no column.
  run(s, d, {"Dept"}, {"Year", "Quarter"}, {"Amount"}, true);
  // A year's subtotal stands right after the year's last combination and takes that combination's
  // number: 1 for 2021, 3 for 2022. The last column field, Quarter, has no subtotal, since its sum
  // columns already are that level.
  EXPECT_EQ(namesOf(d).mid(1), (QStringList{"SumFieldPvtDrAmountPvtDr1", "RollUpField1PvtDrAmountPvtDr1Year",
                                            "SumFieldPvtDrAmountPvtDr2", "SumFieldPvtDrAmountPvtDr3",
                                            "RollUpField1PvtDrAmountPvtDr3Year", "RollUpField0PvtDrAmount"}));
  EXPECT_EQ(labelsOf(d, 1), (QStringList{"2021 Q2 Оборот", "Сума за 2021 Оборот", "2022 Q1 Оборот", "2022 Q3 Оборот",
                                         "Сума за 2022 Оборот", "Сума Общо Оборот"}));
  // 2021 Q2 adds 3 + 2 = 5, which is also the year's subtotal. 2022 gives 4 + 6 = 10, and the
  // total is 5 + 10 = 15.
  EXPECT_EQ(rowsOf(d, 1), QStringList{"5 | 5 | 4 | 6 | 10 | 15"});
}

TEST(PivotColumns, AnOuterChangeClosesTheInnerLevelToo)
{
  MemDataSet s, d;
  // Both rows are in Q4 but of different years, so Quarter alone does not change between the two
  // combinations. Comparing only that field would leave its subtotal open and run it on into 2022.
  makeTable(s, {{"Dept", FieldType::WideString}, {"Year", FieldType::Integer}, {"Quarter", FieldType::WideString},
                {"Month", FieldType::Integer}, {"Amount", FieldType::Float, "Оборот", "0.00"}},
            {{QStringLiteral("А"), 2021, QStringLiteral("Q4"), 12, 3.0}, {QStringLiteral("А"), 2022, QStringLiteral("Q4"), 11, 4.0}});
  run(s, d, {"Dept"}, {"Year", "Quarter", "Month"}, {"Amount"}, true);
  // Levels close from the inside out: the quarter's subtotal comes before the year's, both
  // numbered by the combination just finished.
  EXPECT_EQ(namesOf(d).mid(1),
            (QStringList{"SumFieldPvtDrAmountPvtDr1", "RollUpField2PvtDrAmountPvtDr1Quarter", "RollUpField1PvtDrAmountPvtDr1Year",
                         "SumFieldPvtDrAmountPvtDr2", "RollUpField2PvtDrAmountPvtDr2Quarter",
                         "RollUpField1PvtDrAmountPvtDr2Year", "RollUpField0PvtDrAmount"}));
  EXPECT_EQ(labelsOf(d, 1).at(1), QStringLiteral("Сума за Q4 Оборот"));
  // Each combination appears as its sum, its quarter and its year, 3 three times and then 4 three
  // times. The quarter of 2022 starts again from zero; carried over, it would read 7.
  EXPECT_EQ(rowsOf(d, 1), QStringList{"3 | 3 | 3 | 4 | 4 | 4 | 7"});
}

TEST(PivotCells, EachCombinationAndDataFieldKeepsItsOwnColumn)
{
  MemDataSet s, d;
  // The two value pairs differ, yet joined by a blank they give the same text, and the two data
  // fields have equal labels. Cells matched to columns by label would therefore collapse into one.
  makeTable(s, {{"Dept", FieldType::WideString}, {"A", FieldType::WideString}, {"B", FieldType::WideString},
                {"Amount", FieldType::Float, "Оборот", "0.00"}, {"Cost", FieldType::Float, "Оборот", "0.00"}},
            {{QStringLiteral("Х"), QStringLiteral("a b"), QStringLiteral("c"), 1.0, 10.0},
             {QStringLiteral("Х"), QStringLiteral("a"), QStringLiteral("b c"), 2.0, 20.0}});
  run(s, d, {"Dept"}, {"A", "B"}, {"Amount", "Cost"}, false);
  // Both combinations read "a b c Оборот" and both data fields share the label.
  EXPECT_EQ(labelsOf(d, 1), QStringList(4, QStringLiteral("a b c Оборот")));
  // The data fields alternate within each combination, so only the number and the data field's
  // name together identify a column.
  EXPECT_EQ(namesOf(d).mid(1), (QStringList{"SumFieldPvtDrAmountPvtDr1", "SumFieldPvtDrCostPvtDr1",
                                            "SumFieldPvtDrAmountPvtDr2", "SumFieldPvtDrCostPvtDr2"}));
  // "a" sorts before "a b", so the second source row is combination 1 and its 2 and 20 come first.
  EXPECT_EQ(rowsOf(d, 1), QStringList{"2 | 20 | 1 | 10"});
}

TEST(PivotCells, ALeadingEmptyValueAddsNoBlankALaterOneDoes)
{
  MemDataSet s, d;
  makeTable(s, {{"Dept", FieldType::WideString}, {"A", FieldType::WideString}, {"B", FieldType::WideString},
                {"C", FieldType::WideString}, {"Amount", FieldType::Float, "Оборот", "0.00"}},
            {{QStringLiteral("Х"), QString(), QString(), QStringLiteral("c"), 1.0},
             {QStringLiteral("Х"), QStringLiteral("a"), QString(), QStringLiteral("c"), 2.0}});
  run(s, d, {"Dept"}, {"A", "B", "C"}, {"Amount"}, false);
  // A blank goes in only once the label has some text. In the first row the two empty values add
  // nothing before "c"; in the second, "a" is followed by a blank for the empty value and another
  // before "c", hence two blanks.
  EXPECT_EQ(labelsOf(d, 1), (QStringList{"c Оборот", "a  c Оборот"}));
}

TEST(PivotRows, RowsTotalAddsSubtotalRowsForAllButTheLastRowField)
{
  MemDataSet s;
  makeTable(s, {{"Region", FieldType::WideString}, {"Town", FieldType::WideString}, {"Dept", FieldType::WideString},
                {"Quarter", FieldType::WideString}, {"Amount", FieldType::Float, "Оборот", "0.00"}},
            {{QStringLiteral("Север"), QStringLiteral("Русе"), QStringLiteral("Склад"), QStringLiteral("Q1"), 1.0},
             {QStringLiteral("Север"), QStringLiteral("Русе"), QStringLiteral("Офис"), QStringLiteral("Q2"), 2.0},
             {QStringLiteral("Юг"), QStringLiteral("Смолян"), QStringLiteral("Офис"), QStringLiteral("Q1"), 4.0}});
  MemDataSet d;
  run(s, d, {"Region", "Town", "Dept"}, {"Quarter"}, {"Amount"}, true, true);
  // With subtotal rows the result starts with three extra fields, which shifts the row fields to
  // index 3 and the first sum column to index 6.
  EXPECT_EQ(namesOf(d), (QStringList{"RollUpLevel", "RollUpNumber", "RollUpInfo", "Region", "Town", "Dept",
                                     "SumFieldPvtDrAmountPvtDr1", "SumFieldPvtDrAmountPvtDr2", "RollUpField0PvtDrAmount"}));
  QStringList levels;
  for (int r = 0; r < d.recordCount(); ++r)
    levels << d.valueAt(r, d.field(0)).toString();
  // Детайли по Region, Town, after them subtotals of Town (2) and Region (1), the total (0).
  EXPECT_EQ(levels, (QStringList{"-1", "-1", "2", "1", "-1", "2", "1", "0"}));
  // The last row is the grand total: Q1 is 1 + 4 = 5, Q2 is 2, and together 7.
  EXPECT_EQ(rowsOf(d, 6).last(), QStringLiteral("5 | 2 | 7"));

  // With a single row field there is no level to subtotal, so only the detail rows and the grand
  // total remain. The sums start at index 4, after the three extra fields and Dept.
  MemDataSet one;
  run(s, one, {"Dept"}, {"Quarter"}, {"Amount"}, false, true);
  QStringList oneLevels;
  for (int r = 0; r < one.recordCount(); ++r)
    oneLevels << one.valueAt(r, one.field(0)).toString();
  EXPECT_EQ(oneLevels, (QStringList{"-1", "-1", "0"}));
  EXPECT_EQ(rowsOf(one, 4), (QStringList{"4 | 2", "1 | null", "5 | 2"}));
}

TEST(PivotSettings, NamesThatCannotBeAttributesGoInAsParsedSettings)
{
  // The second name starts with a digit and holds a blank, and XML allows neither in an attribute
  // name.
  const QList<std::pair<QString, QString>> lines{{QStringLiteral("Отдел"), QStringLiteral("Group By")},
                                                 {QStringLiteral("2 Сума"), QStringLiteral("Sum")}};
  // The text form writes the name as it is, so an XML parser could not read this string back. That
  // is why the settings must also be able to reach the grouping as a list.
  const QString text = TPivotSetData::GroupSettingsText(2, lines);
  EXPECT_EQ(text, QStringLiteral("<GroupBy OperationIdx=\"2\" DisplayName=\"\" Version=\"3\"><GroupFields Отдел=\"Group By\" "
                                 "2 Сума=\"Sum\"/></GroupBy>"));
  MemDataSet s;
  TGroupSetData g(&s, nullptr);
  // The lines must arrive complete and in order whether or not their names are valid attributes;
  // the second call below covers a list with only a valid name.
  TPivotSetData::LoadGroupSettings(g, 2, lines);
  EXPECT_EQ(g.Lines, lines);
  TGroupSetData plain(&s, nullptr);
  TPivotSetData::LoadGroupSettings(plain, 2, lines.mid(0, 1));
  EXPECT_EQ(plain.Lines, lines.mid(0, 1));
}

TEST(PivotSettings, AFieldNameWithABlankStillPivots)
{
  MemDataSet s, d;
  makeTable(s, {{"Отдел 1", FieldType::WideString}, {"Q", FieldType::WideString}, {"Сума 2", FieldType::Float}},
            {{QStringLiteral("А"), QStringLiteral("Q1"), 1.0}, {QStringLiteral("А"), QStringLiteral("Q1"), 2.0}});
  run(s, d, {"Отдел 1"}, {"Q"}, {"Сума 2"}, true, true);
  // Index 3 skips the extra fields of a result with subtotal rows. Both source rows fall into one
  // cell, 1 + 2 = 3, and the total column repeats it.
  EXPECT_EQ(rowsOf(d, 3).first(), QStringLiteral("А | 3 | 3"));
}

} // namespace PivotSetDataTest
