/*
 * Checks how a table of typed text cells becomes the rows of a report. The fixture fills a small
 * data set and registers named objects computed from it; the cell tests then read single cells as
 * text, number or date, where a name in parentheses stands for an object's value. The later tests
 * build a whole result table from the cells and check when it takes the place of a description's
 * own rows. Columns are added before the cell table is opened, and rows are written after that.
 */
#include "FixedTable.h"
#include "MemDataSet.h"
#include "ObjRefU.h"

#include <gtest/gtest.h>

namespace FixedTableTest {

// A report result with Amount 4, 6, 10 (Kind 1, 1, 2) and the objects
// S := SUM[Amount(Kind = 1)], H := 3.25, Big := 1000000.
class FixedTables : public ::testing::Test {
protected:
  void SetUp() override
  {
    Field* amount = report_.addField(QStringLiteral("Amount"), FieldType::Float);
    Field* kind = report_.addField(QStringLiteral("Kind"), FieldType::Integer);
    report_.open();
    const double amounts[] = {4, 6, 10};
    const int kinds[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
      report_.append();
      amount->setAsFloat(amounts[i]);
      kind->setAsInteger(kinds[i]);
      report_.post();
    }
    add(QStringLiteral("S := SUM[Amount(Kind = 1)]"), false);
    add(QStringLiteral("H := 3.25"), true);
    // The objects compute over this data set: S gives 4 + 6 = 10 from the two rows of Kind 1.
    table_.Objects().dataSet = &report_;
  }
  void add(const QString& text, bool expression)
  {
    auto o = std::make_unique<TSingleObject>(&table_.Objects());
    o->IsExpression = expression;
    o->SetText(text);
    table_.Objects().AddUnique(std::move(o));
  }
  void row(const QStringList& cells)
  {
    table_.Cells().append();
    // A list shorter than the column count leaves the remaining cells unset, and an empty list
    // still appends a row.
    for (int i = 0; i < cells.size(); ++i)
      table_.Cells().field(i)->setAsString(cells.at(i));
    table_.Cells().post();
  }
  MemDataSet report_;
  TFixedTable table_;
};

// Object names match in any case, while an unknown name or an unclosed parenthesis leaves the text
// as typed. INWORDS spells the whole part, then adds its first label, two digits of the fraction
// and the last label: 3.25 gives "три ", " лв. и ", "25" and " ст.". The doubled space is the one
// after the number word plus the one that opens the label. A zero fraction drops what follows the
// first label, so 40 ends at "лв.", and -0.001 reads as zero without a minus.
TEST_F(FixedTables, TextCellsFillInObjectsAndAmountsInWords)
{
  struct Case {
    const char* cell;
    const char* text;
  } cases[] = {
      {"Общо: (S) лв.", "Общо: 10 лв."},
      {"(s)/(H)", "10/3.25"},
      {"(Nope) и (S", "(Nope) и (S"},
      {"INWORDS[3.25; лв. и ; ст.]", "три  лв. и 25 ст."},
      {"inwords[12]", "дванадесет "},
      {"INWORDS[7.30]", "седем  и 30"},
      {"INWORDS[40; лв.]", "четиридесет  лв."},
      {"INWORDS[(H); лева и ; стотинки]!", "три  лева и 25 стотинки!"},
      {"INWORDS[]", "INWORDS[]"},
      {"INWORDS[abc]", "INWORDS[abc]"},
      {"a INWORDS[12", "a INWORDS[12"},
      {"INWORDS[1;a;b;c]", "един a"}, {"INWORDS[1.5;a;b;c]", "един a50c"},
      {"INWORDS[-12.5; лв. и ; ст.]", "минус дванадесет  лв. и 50 ст."},
      {"INWORDS[-40; лв.]", "минус четиридесет  лв."},
      {"INWORDS[-0.001; лв.]", "нула лв."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(table_.CellText(QString::fromUtf8(c.cell)), QString::fromUtf8(c.text)) << c.cell;
}

// A reference is found inside surrounding text, while an unknown or unclosed one gives 0, as does
// text that is no number.
TEST_F(FixedTables, NumberAndDateCells)
{
  EXPECT_EQ(table_.CellNumber(QStringLiteral("(S)")), 10);
  EXPECT_EQ(table_.CellNumber(QStringLiteral("x (H) y")), 3.25);
  EXPECT_EQ(table_.CellNumber(QStringLiteral("(Nope)")), 0);
  EXPECT_EQ(table_.CellNumber(QStringLiteral("(S")), 0);
  EXPECT_EQ(table_.CellNumber(QStringLiteral("12.5")), 12.5);
  EXPECT_EQ(table_.CellNumber(QStringLiteral("text")), 0);
  // Dates are day numbers counted from 30.12.1899, which makes 31.03.2026 day 46112. A reference
  // to an object passes its number through as the day number.
  EXPECT_EQ(table_.CellDate(QStringLiteral("31.03.2026")), 46112);
  EXPECT_EQ(table_.CellDate(QStringLiteral("(S)")), 10);
  EXPECT_EQ(table_.CellDate(QStringLiteral("never")), 0);
}

TEST_F(FixedTables, TheRowsOfTheReportComeFromTheCells)
{
  // The third argument decides how a column is filled: 5 numbers the rows, 1 takes text, 3 a
  // decimal number, 2 a whole number and 4 a date.
  table_.AddColumn(QStringLiteral("Nr"), QStringLiteral("№"), 5, true);
  table_.AddColumn(QStringLiteral("Text"), QStringLiteral("Текст"), 1, true, 12);
  table_.AddColumn(QStringLiteral("Sum"), QStringLiteral("Сума"), 3, true, 10, QStringLiteral("0.00"), 14);
  table_.AddColumn(QStringLiteral("Count"), QStringLiteral("Брой"), 2, false);
  table_.AddColumn(QStringLiteral("Day"), QStringLiteral("Дата"), 4, true);
  table_.AddColumn(QStringLiteral("Odd"), QStringLiteral("Друго"), 7, true);
  table_.Cells().open();
  row({QStringLiteral("x"), QStringLiteral("Общо: (S) лв. и още много"), QStringLiteral("(S)"), QStringLiteral("2.5"),
       QStringLiteral("31.03.2026")});
  row({QStringLiteral("y"), QStringLiteral("ред"), QStringLiteral("(Nope)"), QStringLiteral("(H)")});
  row({});
  // BuildResult has to walk the cell rows. Row 2 is neither the first nor the last, so a position
  // that was not put back would show.
  table_.Cells().setRecNo(2);

  auto result = table_.BuildResult(&report_);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(table_.Cells().recNo(), 2) << "the cell table's position is kept";
  ASSERT_EQ(result->fieldCount(), 6) << "RecID and five columns; type 7 adds none";
  EXPECT_EQ(result->field(0)->fieldName(), QStringLiteral("RecID"));
  EXPECT_FALSE(result->field(0)->visible);
  const Field* sum = result->fieldByName(QStringLiteral("Sum"));
  EXPECT_EQ(sum->dataType(), FieldType::Float);
  EXPECT_EQ(sum->displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(sum->displayWidth(), 14);
  EXPECT_EQ(sum->displayLabel(), QStringLiteral("Сума"));
  EXPECT_FALSE(result->fieldByName(QStringLiteral("Count"))->visible) << "a hidden column";
  EXPECT_EQ(result->fieldByName(QStringLiteral("Text"))->size(), 12);
  ASSERT_EQ(result->recordCount(), 3);
  EXPECT_EQ(result->recNo(), 1);
  // These pointers read the row the result stands on, which is why the same variables are checked
  // again after each next().
  const Field* text = result->fieldByName(QStringLiteral("Text"));
  const Field* nr = result->fieldByName(QStringLiteral("Nr"));
  const Field* count = result->fieldByName(QStringLiteral("Count"));
  EXPECT_EQ(nr->asInteger(), 1);
  // The object's value goes in before the cut: "Общо: 10 лв." is exactly 12 characters long.
  EXPECT_EQ(text->asString(), QStringLiteral("Общо: 10 лв.")) << "cut to the column's size";
  EXPECT_EQ(sum->asFloat(), 10);
  EXPECT_EQ(count->asInteger(), 3) << "2.5 rounded";
  EXPECT_EQ(result->fieldByName(QStringLiteral("Day"))->asDayNumber(), 46112);
  result->next();
  EXPECT_EQ(nr->asInteger(), 2);
  EXPECT_EQ(sum->asFloat(), 0);
  EXPECT_EQ(count->asInteger(), 3);
  result->next();
  EXPECT_EQ(nr->asInteger(), 3) << "row numbers whatever the cells hold";
  EXPECT_EQ(result->field(0)->asInteger(), 3);
}

TEST_F(FixedTables, OnlyAnActiveTableWithColumnsReplacesTheReportRows)
{
  TSprDescription d;
  auto amount = std::make_unique<TFieldRef>();
  amount->Name = QStringLiteral("Amount");
  amount->FieldType = 10;
  d.Fields.Add(std::move(amount));
  d.RebuildResultTable();
  // Kept just to compare addresses, which tells whether ApplyFixedTable swapped the result table.
  TDoublememTable* rows = d.ResultTable();
  d.FixedTable.Active = true;
  d.ApplyFixedTable();
  EXPECT_EQ(d.ResultTable(), rows) << "no columns: never built";
  d.FixedTable.AddColumn(QStringLiteral("T"), QStringLiteral("T"), 1, true);
  d.FixedTable.Cells().open();
  d.FixedTable.Active = false;
  d.ApplyFixedTable();
  EXPECT_EQ(d.ResultTable(), rows) << "inactive: the rows stay";
  d.FixedTable.Active = true;
  d.ApplyFixedTable();
  ASSERT_NE(d.ResultTable(), rows);
  // The two fields are RecID and T; Amount went away with the replaced table.
  EXPECT_EQ(d.ResultTable()->fieldCount(), 2);
}

} // namespace FixedTableTest
