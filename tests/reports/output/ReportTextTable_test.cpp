/*
 * Checks the plain-text rendering of a data set: a framed title, one line per record, and optional
 * totals, framed intermediate results and surrounding texts. The tests fill a small in-memory
 * table through build(), set field properties or options, render into a string list and compare
 * the lines. PadCell, which fits a text into a column, is tested by itself. The stop flag and the
 * list of intermediate rows are shared state, so the fixture resets both around a test.
 */
#include "MemDataSet.h"
#include "ReportCallContext.h"
#include "ReportProgress.h"
#include "ReportTextTable.h"

#include <gtest/gtest.h>

namespace ReportTextTableTest {

// A data set of the given fields (name, type, width, label) and rows.
struct Def {
  QString name;
  FieldType type;
  int width;
  QString label;
};
void build(MemDataSet& d, const std::vector<Def>& defs, const std::vector<QVariantList>& rows)
{
  for (const Def& def : defs) {
    // Strings get room for 40 characters whatever their display width, so a text such as LONGER is
    // stored whole and is cut to four characters only when it is rendered.
    Field* f = d.addField(def.name, def.type, def.type == FieldType::String ? 40 : 0);
    f->setDisplayWidth(def.width);
    f->setDisplayLabel(def.label);
  }
  d.open();
  for (const QVariantList& row : rows) {
    d.append();
    for (int i = 0; i < row.size(); ++i)
      d.field(i)->setValue(row[i]);
    d.post();
  }
}

// Stops the run at the nth position it is given.
class StopAt : public ReportProgress {
public:
  explicit StopAt(int n) : n_(n) {}
  void setPercent(int percent) override
  {
    positions << percent;
    // Equality raises the flag once, at the nth call; the position has already been noted, so the
    // list includes the one that stopped the run.
    if (positions.size() == n_)
      SetReportStopped(true);
  }
  QList<int> positions;

private:
  int n_;
};

// Blanks are trimmed first, then the text is cut or filled to the width. A cut keeps the leading
// characters even in a right-aligned cell: 12345 in width 3 becomes 123, not 345.
TEST(PadCell, TrimsCutsAndFills)
{
  struct Case {
    QString text;
    int width;
    bool left;
    QString expected;
  } cases[] = {
      {QStringLiteral("  AB "), 4, true, QStringLiteral("AB  ")},
      {QStringLiteral("7"), 3, false, QStringLiteral("  7")},
      {QStringLiteral("ABCDEF"), 4, true, QStringLiteral("ABCD")},
      {QStringLiteral("12345"), 3, false, QStringLiteral("123")},
      {QString(), 2, true, QStringLiteral("  ")},
      {QStringLiteral("x"), 0, true, QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PadCell(c.text, c.width, c.left), c.expected) << c.text.toStdString();
  // Filling never passes the library's 2047 blanks.
  EXPECT_EQ(PadCell(QStringLiteral("a"), 5000, true).size(), 2048);
}

class TextTable : public ::testing::Test {
protected:
  void SetUp() override
  {
    CallContext().MiddleResultRows.clear();
    SetReportStopped(false);
  }
  void TearDown() override
  {
    CallContext().MiddleResultRows.clear();
    SetReportStopped(false);
  }
  MemDataSet d_;
  QStringList lines_;
};

TEST_F(TextTable, FramesTitleAndRecords)
{
  build(d_, {{QStringLiteral("Code"), FieldType::String, 4, QStringLiteral("Код")},
             {QStringLiteral("Qty"), FieldType::Integer, 3, QStringLiteral("Бр")}},
        {{QStringLiteral("AB"), 7}, {QStringLiteral("LONGER"), 1234}});
  RenderTextTable(lines_, d_, nullptr, nullptr, {});
  // The rule is as long as a line: widths 4 and 3 plus three bars make 10. The rules of the other
  // tests are counted the same way.
  const QString rule(10, QLatin1Char('-'));
  EXPECT_EQ(lines_, (QStringList{rule, QStringLiteral("|Код |Бр |"), rule, QStringLiteral("|AB  |  7|"),
                                 QStringLiteral("|LONG|123|"), rule}));
  // The render walks through the records and has to leave the cursor on the first one, with the
  // controls enabled again.
  EXPECT_EQ(d_.recNo(), 1);
  EXPECT_FALSE(d_.controlsDisabled());
}

TEST_F(TextTable, FormatsFloatsAndDatesAndSkipsHiddenFields)
{
  build(d_, {{QStringLiteral("Sum"), FieldType::Float, 8, QStringLiteral("Сума")},
             {QStringLiteral("Day"), FieldType::Date, 10, QStringLiteral("Дата")},
             {QStringLiteral("Hidden"), FieldType::String, 3, QStringLiteral("Х")}},
        {{2.5, QDate(2024, 3, 1), QStringLiteral("no")}, {QVariant(), QVariant(), QStringLiteral("no")}});
  d_.field(0)->displayFormat = QStringLiteral("0.00");
  // The lower-case mm after the year means the month here: 1 March gives 03.
  d_.field(1)->displayFormat = QStringLiteral("yyyy-mm-dd");
  d_.field(2)->visible = false;
  RenderTextTable(lines_, d_, nullptr, nullptr, {});
  ASSERT_EQ(lines_.size(), 6);
  EXPECT_EQ(lines_[1], QStringLiteral("|Сума    |Дата      |"));
  EXPECT_EQ(lines_[3], QStringLiteral("|    2.50|2024-03-01|"));
  // Null values give blanks of the full column width, so the bars stay aligned.
  EXPECT_EQ(lines_[4], QStringLiteral("|        |          |"));
}

TEST_F(TextTable, TotalsLineAndTopAndBottomTexts)
{
  build(d_, {{QStringLiteral("Name"), FieldType::String, 5, QStringLiteral("Име")},
             {QStringLiteral("Sum"), FieldType::Float, 6, QStringLiteral("Сума")}},
        {{QStringLiteral("a"), 1.0}, {QStringLiteral("b"), 2.0}, {QStringLiteral("Общо"), 3.0}});
  // A Tag of -1 lets the column show its value on the totals line.
  d_.field(1)->tag = -1;
  d_.field(1)->displayFormat = QStringLiteral("0.0");
  const QStringList top{QStringLiteral("Горе")}, bottom{QStringLiteral("Долу")};
  TextTableOptions o;
  o.totals = true;
  // The last record supplies the totals line: its 3.0 is printed between two rules and it does not
  // appear among the data lines.
  RenderTextTable(lines_, d_, &top, &bottom, o);
  const QString rule(14, QLatin1Char('-'));
  // The name has Tag 0: blanks on the totals line.
  EXPECT_EQ(lines_, (QStringList{QStringLiteral("Горе"), rule, QStringLiteral("|Име  |Сума  |"), rule,
                                 QStringLiteral("|a    |   1.0|"), QStringLiteral("|b    |   2.0|"), rule,
                                 QStringLiteral("|     |   3.0|"), rule, QStringLiteral("Долу")}));

  // An empty data set with totals: no data line and no totals line.
  MemDataSet empty;
  build(empty, {{QStringLiteral("Name"), FieldType::String, 5, QStringLiteral("Име")}}, {});
  QStringList lines;
  RenderTextTable(lines, empty, &top, &bottom, o);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Горе"), QStringLiteral("-------"), QStringLiteral("|Име  |"),
                                QStringLiteral("-------"), QStringLiteral("-------"), QStringLiteral("Долу")}));
}

TEST_F(TextTable, IntermediateResultsAreFramedWithoutDoubleRuleAtTheEnd)
{
  build(d_, {{QStringLiteral("RecID"), FieldType::Integer, 2, QStringLiteral("N")},
             {QStringLiteral("Code"), FieldType::String, 2, QStringLiteral("К")}},
        {{1, QStringLiteral("a")}, {2, QStringLiteral("s1")}, {3, QStringLiteral("b")}, {4, QStringLiteral("s2")}});
  d_.field(0)->visible = false;
  // Both entries frame their row, 2 for s1 and -4 for s2, so the sign does not matter to the
  // frame. The rule below s2 also closes the table, hence one rule there and not two.
  CallContext().MiddleResultRows = {2, -4};
  TextTableOptions o;
  o.frameMiddleResults = true;
  RenderTextTable(lines_, d_, nullptr, nullptr, o);
  const QString rule(4, QLatin1Char('-'));
  EXPECT_EQ(lines_, (QStringList{rule, QStringLiteral("|К |"), rule, QStringLiteral("|a |"), rule,
                                 QStringLiteral("|s1|"), rule, QStringLiteral("|b |"), rule, QStringLiteral("|s2|"),
                                 rule}));
  // Without the flag the rows are plain lines.
  lines_.clear();
  // The list of rows is still set, but the option is off: three title lines, four records and the
  // closing rule make 8.
  RenderTextTable(lines_, d_, nullptr, nullptr, {});
  EXPECT_EQ(lines_.size(), 8);
}

TEST_F(TextTable, OneRecordViewAlignsByRowType)
{
  build(d_, {{QStringLiteral("type"), FieldType::String, 1, QStringLiteral("T")},
             {QStringLiteral("name"), FieldType::String, 4, QStringLiteral("Поле")},
             {QStringLiteral("value"), FieldType::String, 4, QStringLiteral("Ст.")},
             {QStringLiteral("dformat"), FieldType::String, 4, QStringLiteral("Ф")}},
        {{QStringLiteral("F"), QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("0")},
         {QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("y")}});
  TextTableOptions o;
  o.oneRecordView = true;
  o.totals = true; // no totals line in the one-record view
  RenderTextTable(lines_, d_, nullptr, nullptr, o);
  ASSERT_EQ(lines_.size(), 6);
  // In a row of type F the name and the format are right-aligned and the value is left-aligned; in
  // a row of type S all three are left-aligned.
  EXPECT_EQ(lines_[3], QStringLiteral("|F|   a|1   |   0|"));
  EXPECT_EQ(lines_[4], QStringLiteral("|S|b   |x   |y   |"));
}

TEST_F(TextTable, StopEndsWithoutTotalsAndBottomText)
{
  std::vector<QVariantList> rows;
  for (int i = 1; i <= 10; ++i)
    rows.push_back({QString::number(i), double(i)});
  build(d_, {{QStringLiteral("Name"), FieldType::String, 3, QStringLiteral("И")},
             {QStringLiteral("Sum"), FieldType::Float, 4, QStringLiteral("С")}},
        rows);
  d_.field(1)->tag = -1;
  const QStringList bottom{QStringLiteral("Долу")};
  TextTableOptions o;
  o.totals = true;
  StopAt stop(3);
  RenderTextTable(lines_, d_, nullptr, &bottom, o, &stop);
  // Steps of 100/9 cut to whole numbers: 0, 11.1 and 22.2 become 0, 11 and 22. The flag goes up at
  // the third position and the third record is still written.
  EXPECT_EQ(stop.positions, (QList<int>{0, 11, 22}));
  const QString rule(10, QLatin1Char('-'));
  EXPECT_EQ(lines_, (QStringList{rule, QStringLiteral("|И  |С   |"), rule, QStringLiteral("|1  |   1|"),
                                 QStringLiteral("|2  |   2|"), QStringLiteral("|3  |   3|"), rule}));
  EXPECT_TRUE(ReportStopped());
  EXPECT_EQ(d_.recNo(), 1);
}

} // namespace ReportTextTableTest
