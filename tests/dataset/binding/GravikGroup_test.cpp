// Grouping, grouping with subtotals and sorting of the real libGravik.so,
// bound by name from the program folder as the report runner and Corvex's
// GroupTable bind them (the test does not link it).
#include "DataSet.h"
#include "ExportFuncU.h"
#include "ExportFuncWrappers.h"
#include "GlobalUDataSet.h"
#include "GlobalUMessages.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorException.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace GravikGroupTest {

// Every row as "a | b | ..." (display texts, "null" for Null), one per line.
struct Rows {
  // The list is wrapped in a type of its own so that gtest finds the operator<< below and prints a
  // failed comparison row by row; the defaulted operator== compares the rows in order.
  QStringList rows;
  bool operator==(const Rows&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rows& r) { return os << "\n" << r.rows.join(u'\n').toStdString(); }

Rows rowsOf(DataSet& d)
{
  // The rows are read by index in the table's current order, so a sort set on the table shows in
  // the result.
  QStringList out;
  for (int r = 0; r < d.recordCount(); ++r) {
    QStringList cells;
    for (int i = 0; i < d.fieldCount(); ++i)
      cells << (d.valueAt(r, d.field(i)).isNull() ? QStringLiteral("null") : d.displayTextAt(r, d.field(i)));
    out << cells.join(QStringLiteral(" | "));
  }
  return {out};
}

// S: Code (integer), Region (text), Name (text), Amount (float "0.00").
void makeS(MemDataSet& s, bool withRows = true)
{
  // Each region gets two of the rows, not next to each other, so grouping has to bring them
  // together. The last Amount is null, which leaves the sum for its region at 5.50. Without rows
  // the table is still opened.
  s.addField(QStringLiteral("Code"), FieldType::Integer);
  s.addField(QStringLiteral("Region"), FieldType::String, 20);
  s.addField(QStringLiteral("Name"), FieldType::String, 30);
  s.addField(QStringLiteral("Amount"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  s.open();
  if (!withRows)
    return;
  const QList<QVariantList> rows = {{1, QStringLiteral("Юг"), QStringLiteral("Петров"), 10.0},
                                    {2, QStringLiteral("Север"), QStringLiteral("Илиев"), 5.5},
                                    {3, QStringLiteral("Юг"), QStringLiteral("Асенов"), 2.25},
                                    {4, QStringLiteral("Север"), QStringLiteral("Иванов"), QVariant()}};
  for (const QVariantList& r : rows) {
    s.append();
    for (int i = 0; i < 4; ++i)
      s.field(i)->setValue(r[i]);
    s.post();
  }
}

QString groupBy(const QString& body, const QString& rootAttributes = QStringLiteral("Version=\"3\""))
{
  // The body goes in unescaped, so callers pass ready XML. The root attributes are replaceable
  // because the version decides how the body is read.
  return QStringLiteral("<GroupBy OperationIdx=\"2\" DisplayName=\"Г\" %1>%2</GroupBy>").arg(rootAttributes, body);
}

Rows group(MemDataSet& s, const QString& settings, MemDataSet& d)
{
  // The call goes through the wrapper and not a looked-up pointer. The destination stays with the
  // caller, who can go on to check its fields.
  ExpFillDataSetByGroupSettings(&s, settings, &d, nullptr);
  return rowsOf(d);
}

TEST(GravikGroup, GroupsByTheNamedFieldsInAnyVersionOfTheSettings)
{
  // The order of the attributes sets the order of the result's fields: Region, Amount, Name, Code,
  // though Code comes first in the source.
  const QString v3 = groupBy(QStringLiteral(
      "<GroupFields Region=\"Group By\" Amount=\"Sum\" Name=\"Top\" Code=\"Count\"/>"));
  // The oldest form has no Version attribute and holds plain Field=Function lines as the element's
  // text; Version 2 puts the same lines into Text attributes.
  const QString v1 = QStringLiteral("<GroupBy OperationIdx=\"2\">\r\nRegion=Group By\r\nAmount=Sum\r\n"
                                    "Name=Top\r\nCode=Count\r\n</GroupBy>");
  const QString v2 = groupBy(QStringLiteral("<L1 Text=\"Region=Group By\"/><L2 Text=\"Amount=Sum\"/>"
                                            "<L3 Text=\"Name=Top\"/><L4 Text=\"Code=Count\"/>"),
                             QStringLiteral("Version=\"2\""));
  for (const QString& settings : {v3, v1, v2}) {
    MemDataSet s, d;
    makeS(s);
    // A sort is set beforehand so that the checks below can show that grouping removes it from the
    // source.
    s.sortBy(QStringLiteral("Code"));
    // For the south the sum is 10 + 2.25 = 12.25, and Top gives the name of its first row. The
    // groups come out sorted by region, not in the order in which they first appear.
    EXPECT_EQ(group(s, settings, d),
              (Rows{QStringList{QStringLiteral("Север | 5.50 | Илиев | 2"), QStringLiteral("Юг | 12.25 | Петров | 2")}}))
        << settings.toStdString();
    EXPECT_EQ(d.fieldNames(), (QStringList{QStringLiteral("Region"), QStringLiteral("Amount"), QStringLiteral("Name"),
                                           QStringLiteral("Code")}));
    EXPECT_EQ(d.fieldByName(QStringLiteral("Amount"))->displayFormat, QStringLiteral("0.00"));
    // The tag of a result field carries the number of its function: 6 here for Count, and 0 in the
    // next test where function 0 was chosen.
    EXPECT_EQ(d.fieldByName(QStringLiteral("Code"))->tag, 6);
    EXPECT_EQ(s.sortText(), QString());
    EXPECT_EQ(s.valueAt(0, s.field(0)).toInt(), 1) << "the source's sort is taken away";
  }
  MemDataSet empty, d;
  makeS(empty, false);
  // An empty source gives no rows, yet the destination still gets its four fields and is open.
  EXPECT_EQ(group(empty, v3, d), Rows{});
  EXPECT_EQ(d.fieldCount(), 4);
  EXPECT_TRUE(d.active());
}

TEST(GravikGroup, AutomaticFunctionsSumNumbersAndLeaveOrMaximiseTheRest)
{
  MemDataSet s, d;
  makeS(s);
  // Only Region and Name are listed; the automatic functions add Code and Amount, and the fields
  // now follow the source's order. The codes are summed: 2 + 4 = 6 and 1 + 3 = 4.
  EXPECT_EQ(group(s,
                  groupBy(QStringLiteral("<GroupFields Region=\"Group By\" Name=\"Bottom\"/>"),
                          QStringLiteral("Version=\"3\" AutoAgrFunc=\"true\" AutoAgrFuncSource=\"0\"")),
                  d),
            (Rows{QStringList{QStringLiteral("6 | Север | Иванов | 5.50"), QStringLiteral("4 | Юг | Асенов | 12.25")}}));
  // Source 2 without the payroll module: function 0 everywhere else (sum or
  // maximum); the binder's message about the missing module comes once.
  ScriptedAnswers::clear();
  // The answer has to be queued before the call that shows the message. Clearing the queue first
  // makes the counts below belong to this call alone: one message answered and no answer left
  // over.
  ScriptedAnswers::push(mrOk);
  // Name is not listed this time and gets the maximum, Илиев and Петров. The destination is the
  // one already filled above, and only the new rows may be in it.
  EXPECT_EQ(group(s,
                  groupBy(QStringLiteral("<GroupFields Region=\"Group By\"/>"),
                          QStringLiteral("Version=\"3\" AutoAgrFunc=\"True\" AutoAgrFuncSource=\"2\"")),
                  d),
            (Rows{QStringList{QStringLiteral("6 | Север | Илиев | 5.50"), QStringLiteral("4 | Юг | Петров | 12.25")}}));
  EXPECT_EQ(d.fieldByName(QStringLiteral("Name"))->tag, 0);
  EXPECT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
}

TEST(GravikGroup, AveragesCountRowsNonNullsOrNonZeros)
{
  MemDataSet s, d;
  s.addField(QStringLiteral("Team"), FieldType::String, 5);
  for (const char* name : {"A", "B", "C"})
    s.addField(QString::fromLatin1(name), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  s.addField(QStringLiteral("Note"), FieldType::WideString, 5);
  s.open();
  // All three float fields get the same values, with the sum 9. Avg divides by all four rows,
  // giving 2.25; AvgNoNulls by three, giving 3.00; AvgNoNullsAndZeros by two, giving 4.50. Bottom
  // takes the note of the last row.
  const QVariantList values{3.0, QVariant(), 6.0, 0.0};
  const QStringList notes{QStringLiteral("п"), QStringLiteral("р"), QStringLiteral("с"), QStringLiteral("т")};
  for (int i = 0; i < 4; ++i) {
    s.append();
    s.field(0)->setAsString(QStringLiteral("x"));
    for (int k = 1; k <= 3; ++k)
      s.field(k)->setValue(values[i]);
    s.field(4)->setAsString(notes[i]);
    s.post();
  }
  EXPECT_EQ(group(s,
                  groupBy(QStringLiteral("<GroupFields Team=\"Group By\" A=\"Avg\" B=\"AvgNoNulls\" "
                                         "C=\"AvgNoNullsAndZeros\" Note=\"Bottom\"/>")),
                  d),
            Rows{QStringList{QStringLiteral("x | 2.25 | 3.00 | 4.50 | т")}});
}

TEST(GravikGroup, SumsRoundAtEachAdditionAndAOneRowGroupKeepsItsValue)
{
  MemDataSet s, d;
  s.addField(QStringLiteral("K"), FieldType::Integer);
  s.addField(QStringLiteral("V"), FieldType::Float)->displayFormat = QStringLiteral("0");
  s.open();
  // Key 1 has four rows and key 2 just one, so the same run shows both the rounding at each
  // addition and the value that is never added to.
  for (int k : {1, 1, 1, 1, 2}) {
    s.append();
    s.field(0)->setAsInteger(k);
    s.field(1)->setAsFloat(0.6);
    s.post();
  }
  group(s, groupBy(QStringLiteral("<GroupFields K=\"Group By\" V=\"Sum\"/>")), d);
  ASSERT_EQ(d.recordCount(), 2);
  // 0.6 + 0.6 = 1.2 -> 1; + 0.6 = 1.6 -> 2; + 0.6 = 2.6 -> 3.
  EXPECT_DOUBLE_EQ(d.valueAt(0, d.field(1)).toDouble(), 3.0);
  // Nothing was added to this value, so it is not rounded to the format "0"; rounding would have
  // made it 1.
  EXPECT_DOUBLE_EQ(d.valueAt(1, d.field(1)).toDouble(), 0.6);
}

TEST(GravikGroup, GroupsTellCapitalsApartAndKeepThemAdjacent)
{
  MemDataSet s, d;
  s.addField(QStringLiteral("N"), FieldType::WideString, 10);
  s.addField(QStringLiteral("C"), FieldType::Integer);
  s.open();
  // The differently written name stands between two equal ones. An order that ignored case could
  // leave the three as they are, and ива would come out as two groups. C is never set, so Count
  // counts rows and not values.
  for (const QString& n : {QStringLiteral("ива"), QStringLiteral("Ива"), QStringLiteral("ива")}) {
    s.append();
    s.field(0)->setAsString(n);
    s.post();
  }
  EXPECT_EQ(group(s, groupBy(QStringLiteral("<GroupFields N=\"Group By\" C=\"Count\"/>")), d),
            (Rows{QStringList{QStringLiteral("Ива | 1"), QStringLiteral("ива | 2")}}));
}

TEST(GravikGroup, GroupTableEscapesItsLines)
{
  MemDataSet s, d;
  s.addField(QStringLiteral("K"), FieldType::String, 10);
  s.addField(QStringLiteral("V"), FieldType::Float);
  s.open();
  for (double v : {1.5, 2.0}) {
    s.append();
    s.field(0)->setAsString(QStringLiteral("a"));
    s.field(1)->setAsFloat(v);
    s.post();
  }
  // An unknown function name written with "<" and "&" must reach the
  // grouping as text (function 0: the sum), not break the element.
  GroupTable(&s, QStringLiteral("K=Group By\r\nV=<Sum&>"), &d, nullptr);
  // The sum 1.5 + 2.0 = 3.5 shows that the line arrived whole and that the unknown name was taken
  // as function 0.
  EXPECT_EQ(rowsOf(d), Rows{QStringList{QStringLiteral("a | 3.5")}});
}

// Subtotals over Region, Town and Amount.
using RollUpProc = FillDataSetByGroupWithRollUpSettingsProc;

// Looks up the export by name and may return null after recording the failure, so each test
// asserts the pointer before calling through it.
RollUpProc* rollUpProc()
{
  RollUpProc* proc = nullptr;
  EXPECT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), "FillDataSetByGroupWithRollUpSettings", proc));
  return proc;
}

void makeTowns(MemDataSet& s, const QList<QVariantList>& rows)
{
  // Amount has no display format, so the expected rows show 5 and 1.5 without padded decimals.
  s.addField(QStringLiteral("Region"), FieldType::String, 20);
  s.addField(QStringLiteral("Town"), FieldType::String, 20);
  s.addField(QStringLiteral("Amount"), FieldType::Float);
  s.open();
  for (const QVariantList& r : rows) {
    s.append();
    for (int i = 0; i < 3; ++i)
      s.field(i)->setValue(r[i]);
    s.post();
  }
}

// Бургас appears twice and apart from each other: both rows must come out singly, next to each
// other, before their common subtotal.
const QList<QVariantList> towns = {{QStringLiteral("Юг"), QStringLiteral("Бургас"), 3.0},
                                   {QStringLiteral("Север"), QStringLiteral("Русе"), 5.0},
                                   {QStringLiteral("Юг"), QStringLiteral("Бургас"), 4.0},
                                   {QStringLiteral("Юг"), QStringLiteral("Ямбол"), 1.5}};

QString rollUpSettings(const QString& amount)
{
  // Region is the outer level and Town the inner one, by their order here. The argument is raw
  // attribute text and may hold several fields with their functions.
  return QStringLiteral("<GroupBy OperationIdx=\"13\" Version=\"3\"><GroupFields Region=\"Group By\" "
                        "Town=\"Group By\" %1/></GroupBy>")
      .arg(amount);
}

TEST(GravikGroup, SubtotalsFollowEachClosingLevelAndEndWithTheTotal)
{
  RollUpProc* proc = rollUpProc();
  ASSERT_NE(proc, nullptr);
  MemDataSet s, d;
  makeTowns(s, towns);
  proc(&s, rollUpSettings(QStringLiteral("Amount=\"Sum\"")), &d, nullptr);
  // Three describing fields come before the source's own, so source field i is field i + 3 of the
  // result.
  EXPECT_EQ(d.fieldNames().mid(0, 4), (QStringList{QStringLiteral("RollUpLevel"), QStringLiteral("RollUpNumber"),
                                                   QStringLiteral("RollUpInfo"), QStringLiteral("Region")}));
  // Level -1 marks a copied source row, 2 a Town subtotal, 1 a Region subtotal and 0 the total;
  // the second column numbers all rows from 1. When a region ends, its last town closes first. The
  // south gives 3 + 4 = 7 for Бургас, 7 + 1.5 = 8.5 for the region, and with the north's 5 the
  // total is 13.5.
  EXPECT_EQ(rowsOf(d), (Rows{QStringList{
                           QStringLiteral("-1 | 1 | null | Север | Русе | 5"),
                           QStringLiteral("2 | 2 | Сума за Север; Русе | null | Сума за Русе | 5"),
                           QStringLiteral("1 | 3 | Сума за Север | Сума за Север | null | 5"),
                           QStringLiteral("-1 | 4 | null | Юг | Бургас | 3"),
                           QStringLiteral("-1 | 5 | null | Юг | Бургас | 4"),
                           QStringLiteral("2 | 6 | Сума за Юг; Бургас | null | Сума за Бургас | 7"),
                           QStringLiteral("-1 | 7 | null | Юг | Ямбол | 1.5"),
                           QStringLiteral("2 | 8 | Сума за Юг; Ямбол | null | Сума за Ямбол | 1.5"),
                           QStringLiteral("1 | 9 | Сума за Юг | Сума за Юг | null | 8.5"),
                           QStringLiteral("0 | 10 | Сума Общо | null | null | 13.5"),
                       }}));
  EXPECT_EQ(s.sortText(), QStringLiteral("Region;Town")) << "the source stays sorted";
}

TEST(GravikGroup, SubtotalLabelsEmptySourceAndConversionErrors)
{
  RollUpProc* proc = rollUpProc();
  ASSERT_NE(proc, nullptr);
  {
    MemDataSet s, d;
    s.addField(QStringLiteral("Region"), FieldType::String, 20);
    s.addField(QStringLiteral("Town"), FieldType::String, 20);
    s.addField(QStringLiteral("Amount"), FieldType::Float);
    s.addField(QStringLiteral("Top"), FieldType::Float);
    s.open();
    s.append();
    s.field(0)->setAsString(QStringLiteral("Юг"));
    s.field(1)->setAsString(QStringLiteral("Ямбол"));
    s.field(2)->setAsFloat(2);
    s.field(3)->setAsFloat(9);
    s.post();
    // With two different functions in use the label is the general "Резултат", while a lone Sum or
    // Avg gives a label of its own. One source row makes four: the copy, the town, the region and
    // the total.
    proc(&s, rollUpSettings(QStringLiteral("Amount=\"Sum\" Top=\"Max\"")), &d, nullptr);
    ASSERT_EQ(d.recordCount(), 4);
    EXPECT_EQ(d.valueAt(3, d.field(2)).toString(), QStringLiteral("Резултат Общо"));
    EXPECT_EQ(d.valueAt(1, d.field(2)).toString(), QStringLiteral("Резултат за Юг; Ямбол"));
  }
  {
    MemDataSet s, d;
    makeTowns(s, {});
    proc(&s, rollUpSettings(QStringLiteral("Amount=\"Avg\"")), &d, nullptr);
    // Without source rows the subtotals and the total are still written, with empty group values
    // in the labels and an average of 0, not null.
    EXPECT_EQ(rowsOf(d), (Rows{QStringList{QStringLiteral("2 | 1 | Средно за ;  | null | Средно за  | 0"),
                                      QStringLiteral("1 | 2 | Средно за  | Средно за  | null | 0"),
                                      QStringLiteral("0 | 3 | Средно Общо | null | null | 0")}}));
  }
  {
    MemDataSet s, d;
    s.addField(QStringLiteral("Region"), FieldType::String, 20);
    s.addField(QStringLiteral("Amount"), FieldType::String, 20);
    s.open();
    // The text "1.5" can be added up but the second one is no number. Both rows belong to one
    // region, so the error comes before any subtotal is due.
    for (const QString& a : {QStringLiteral("1.5"), QStringLiteral("много")}) {
      s.append();
      s.field(0)->setAsString(QStringLiteral("Юг"));
      s.field(1)->setAsString(a);
      s.post();
    }
    EXPECT_THROW(proc(&s, QStringLiteral("<GroupBy Version=\"3\"><GroupFields Region=\"Group By\" Amount=\"Sum\"/>"
                                         "</GroupBy>"),
                      &d, nullptr),
                 EConvertError);
    EXPECT_EQ(d.recordCount(), 2) << "the rows written so far stay";
  }
}

TEST(GravikGroup, SortSettingsOrderTheTableInPlace)
{
  SortDataSetBySortFieldsSettingsProc* proc = nullptr;
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), "SortDataSetBySortFieldsSettings", proc));
  MemDataSet s;
  makeTowns(s, towns);
  proc(&s, QStringLiteral("<Sort OperationIdx=\"15\" DisplayName=\"s\"><Town/><Missing Descending=\"True\"/>"
                          "<Amount Descending=\"true\"/></Sort>"));
  // The unknown field is left out without an error, a field without Descending sorts upwards, and
  // "true" in small letters is accepted. The two Бургас rows therefore stand with 4 before 3.
  EXPECT_EQ(s.sortText(), QStringLiteral("Town;Amount:D"));
  EXPECT_EQ(rowsOf(s), (Rows{QStringList{QStringLiteral("Юг | Бургас | 4"), QStringLiteral("Юг | Бургас | 3"),
                                    QStringLiteral("Север | Русе | 5"), QStringLiteral("Юг | Ямбол | 1.5")}}));
  // Empty settings take the sort off, and the rows are back in the order they were added, so the
  // first Amount is 3.0 again.
  proc(&s, QString());
  EXPECT_EQ(s.sortText(), QString());
  EXPECT_EQ(s.valueAt(0, s.field(2)).toDouble(), 3.0);
  EXPECT_THROW(proc(&s, QStringLiteral("<Sort><Town></Sort>")), EQorException);
}

// Averages rounded to the display format, Null cells, a sum of a SmallInt
// field: the subtotal and total rows as the fold gives them; a sum outside
// the SmallInt range raises the field's conversion error.
TEST(GravikGroup, SubtotalRowsRoundAveragesAndCheckTheFieldsRange)
{
  RollUpProc* proc = rollUpProc();
  ASSERT_NE(proc, nullptr);
  auto make = [](MemDataSet& s, const QList<QVariantList>& rows) {
    s.addField(QStringLiteral("Region"), FieldType::String, 10);
    s.addField(QStringLiteral("Amount"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
    s.addField(QStringLiteral("Small"), FieldType::SmallInt);
    s.open();
    for (const QVariantList& r : rows) {
      s.append();
      for (int i = 0; i < 3; ++i)
        s.field(i)->setValue(r[i]);
      s.post();
    }
  };
  const QString settings = QStringLiteral("<GroupBy Version=\"3\"><GroupFields Region=\"Group By\" Amount=\"Avg\" "
                                          "Small=\"Sum\"/></GroupBy>");
  MemDataSet s, d;
  // Adding up the SmallInt column stays within 32767 here: 20000 + 1 + 1 = 20002 for the south and
  // 20004 in total.
  make(s, {{QStringLiteral("Юг"), 1.0, 20000},
           {QStringLiteral("Север"), 5.5, QVariant()},
           {QStringLiteral("Юг"), 2.0, 1},
           {QStringLiteral("Юг"), 2.0, 1},
           {QStringLiteral("Север"), QVariant(), 2}});
  proc(&s, settings, &d, nullptr);
  // A null amount counts as a row of 0: 5.5 / 2 = 2.75. The south gives 5 / 3, rounded to 1.67.
  // The total is 10.5 / 5 = 2.10, taken over the rows and not over the two averages. Region holds
  // 10 characters, so its label is cut to "Резултат з", while RollUpInfo keeps it whole.
  EXPECT_EQ(rowsOf(d), (Rows{QStringList{
                           QStringLiteral("-1 | 1 | null | Север | 5.50 | null"),
                           QStringLiteral("-1 | 2 | null | Север | null | 2"),
                           QStringLiteral("1 | 3 | Резултат за Север | Резултат з | 2.75 | 2"),
                           QStringLiteral("-1 | 4 | null | Юг | 1.00 | 20000"),
                           QStringLiteral("-1 | 5 | null | Юг | 2.00 | 1"),
                           QStringLiteral("-1 | 6 | null | Юг | 2.00 | 1"),
                           QStringLiteral("1 | 7 | Резултат за Юг | Резултат з | 1.67 | 20002"),
                           QStringLiteral("0 | 8 | Резултат Общо | null | 2.10 | 20004"),
                       }}));
  DataSet plain; // a destination of another kind than the memory table gets the same rows
  proc(&s, settings, &plain, nullptr);
  EXPECT_EQ(rowsOf(plain), rowsOf(d));
  // The destination is left on its first row, not on the total written last.
  EXPECT_EQ(plain.recNo(), 1);

  MemDataSet over, overResult;
  // Each value fits a SmallInt, but their sum of 40000 is above 32767.
  make(over, {{QStringLiteral("Юг"), 1.0, 20000}, {QStringLiteral("Юг"), 1.0, 20000}});
  EXPECT_THROW(proc(&over, settings, &overResult, nullptr), EConvertError);
}

// Some thousand rows (texts differing in case only, Nulls, empty texts, a
// read-only field, texts over more than one block of the store): every
// source row comes out whole in the sorted order, each level's subtotal
// closes where its value changes and holds the sum and maximum of its rows.
TEST(GravikGroup, SubtotalRowsCopyEveryCellOfTheSortedSource)
{
  RollUpProc* proc = rollUpProc();
  ASSERT_NE(proc, nullptr);
  MemDataSet s, d;
  s.addField(QStringLiteral("Region"), FieldType::WideString, 10);
  s.addField(QStringLiteral("Town"), FieldType::String, 10);
  s.addField(QStringLiteral("Code"), FieldType::Integer);
  s.addField(QStringLiteral("Amount"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  s.addField(QStringLiteral("When"), FieldType::Date);
  Field* note = s.addField(QStringLiteral("Note"), FieldType::WideString, 30);
  s.open();
  const QStringList regions{QStringLiteral("ива"), QStringLiteral("Ива"), QStringLiteral("Юг"), QStringLiteral("север")};
  // The seed is fixed, so each run works on the same rows and a failure can be repeated.
  std::mt19937 gen(15122026);
  const int count = 4000; // notes of 20 characters: more than one block of 65 536
  for (int i = 0; i < count; ++i) {
    s.append();
    s.field(0)->setAsString(regions[int(gen() % 4)]);
    if (gen() % 7)
      s.field(1)->setAsString(QStringLiteral("Град %1").arg(gen() % 5));
    if (gen() % 5)
      s.field(2)->setAsInteger(qint64(gen() % 1000) - 500);
    if (gen() % 6)
      s.field(3)->setAsFloat(double(gen() % 100000) / 100.0);
    s.field(4)->setAsDayNumber(46000 + gen() % 300);
    // Of the nine values 0 writes an empty text, 1 leaves the cell null and the others write a
    // text, so empty and null notes both occur and must stay distinct in the copy.
    if (const unsigned k = gen() % 9; k == 0)
      note->setAsString(QString());
    else if (k > 1)
      note->setAsString(QStringLiteral("Бележка %1").arg(i, 12, 10, QLatin1Char('0')));
    s.post();
  }
  // Set only after the rows are filled, since the field has to be writable until then. The copy
  // must still carry its values over.
  note->readOnly = true;
  proc(&s, rollUpSettings(QStringLiteral("Amount=\"Sum\" Code=\"Max\"")), &d, nullptr);
  // The walk below pairs the copied rows with the source by index, which works only if the source
  // is left in this order.
  ASSERT_EQ(s.sortText(), QStringLiteral("Region;Town"));
  EXPECT_TRUE(d.fieldByName(QStringLiteral("Note"))->readOnly) << "the field keeps its properties";

  struct Open {
    double sum = 0;
    bool any = false; // a Sum without rows stays Null
    // Empty until the first row, so that a group with negative codes only gets its true maximum
    // and not 0. A null code does count as 0.
    std::optional<double> max;
    void add(const MemDataSet& s, int idx)
    {
      sum += s.valueAt(idx, s.field(3)).toDouble();
      const QVariant code = s.valueAt(idx, s.field(2));
      const double v = code.isNull() ? 0 : code.toDouble();
      max = max ? std::max(*max, v) : v;
      any = true;
    }
  };
  // The index is the level number in the result's first field, so check() can use that number
  // directly.
  Open levels[3]; // the total, Region, Town
  int idx = 0;    // the next source row
  auto check = [&](int r, int level) {
    const Open& o = levels[level];
    // The sums are compared without a tolerance, and the order of floating-point additions can
    // change the last digits, so each level adds up its own rows in sorted order and does not
    // reuse the inner subtotals. Once checked, the level starts again from nothing.
    EXPECT_EQ(d.valueAt(r, d.fieldByName(QStringLiteral("Amount"))).toDouble(), o.sum) << "row " << r;
    EXPECT_EQ(d.valueAt(r, d.fieldByName(QStringLiteral("Code"))).toDouble(), o.max.value_or(0)) << "row " << r;
    levels[level] = Open();
  };
  for (int r = 0; r < d.recordCount(); ++r) {
    ASSERT_EQ(d.valueAt(r, d.field(1)).toInt(), r + 1);
    const int level = d.valueAt(r, d.field(0)).toInt();
    if (level > 0) {
      ASSERT_GT(idx, 0);
      // The level closes before a row whose value (or an outer one's) differs.
      bool changes = idx == count;
      // idx is the next row not yet copied, so the rows on both sides of the subtotal are idx - 1
      // and idx. After the last row changes is already true and the loop is skipped, since there
      // is no row at count. A Town subtotal also looks at Region, because a new region closes the
      // town even if its name is the same.
      for (int k = 0; k < level && !changes; ++k)
        changes = DataSet::compareValues(*s.field(k), s.rowAt(idx - 1), s.rowAt(idx), true) != 0;
      EXPECT_TRUE(changes) << "row " << r;
      check(r, level);
      continue;
    }
    if (level == 0) {
      // The total may come only as the last row, when every source row has been seen.
      EXPECT_EQ(r, d.recordCount() - 1);
      EXPECT_EQ(idx, count);
      check(r, 0);
      continue;
    }
    ASSERT_LT(idx, count);
    if (idx > 0) // a row of a new group follows the subtotals of the levels it closes
      for (int k = 0; k < 2; ++k)
        if (DataSet::compareValues(*s.field(k), s.rowAt(idx - 1), s.rowAt(idx), true) != 0) {
          // Levels close from the inside out, so the row just before a new group is the subtotal
          // of the outermost field that changed: 1 for Region, 2 for Town. The search stops at the
          // first difference, as an inner change then no longer matters.
          EXPECT_EQ(d.valueAt(r - 1, d.field(0)).toInt(), k + 1) << "row " << r;
          break;
        }
    for (int i = 0; i < s.fieldCount(); ++i) {
      const QVariant want = s.valueAt(idx, s.field(i)), got = d.valueAt(r, d.field(i + 3));
      // Null is compared on its own, so a null note that turned into an empty text, or the other
      // way round, is noticed.
      EXPECT_EQ(got.isNull(), want.isNull()) << "row " << r << " field " << i;
      EXPECT_EQ(got, want) << "row " << r << " field " << i;
    }
    // Each copied row counts towards the total, its region and its town at once; only then does
    // idx move on to the next source row.
    for (Open& o : levels)
      o.add(s, idx);
    ++idx;
  }
  EXPECT_EQ(idx, count);
}

// The group settings dialog through the binding: OK gives the settings the
// dialog writes (an older form read, the current one written, grouping
// alike), Cancel leaves the text as it was.
TEST(GravikGroup, TheSettingsDialogThroughTheBinding)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  MemDataSet s;
  makeS(s);
  const QString v1 = QStringLiteral("<GroupBy OperationIdx=\"2\">\r\nRegion=Group By\r\nAmount=Sum\r\n</GroupBy>");
  QString xml = v1;
  bool aggregatesShown = false;
  // The handler is set before the call, because the dialog is modal and the call returns only
  // after a button closes it. The flag is taken inside the handler, while the dialog still exists.
  ModalDriver::onNextModal([&](QWidget* w) {
    aggregatesShown = w->findChild<QCheckBox*>(QStringLiteral("cbAutoAgrFunc"))->isVisibleTo(w);
    w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  });
  EXPECT_TRUE(ExpDataSetGroupSettings(&s, xml, true));
  EXPECT_TRUE(aggregatesShown);
  EXPECT_TRUE(xml.contains(QStringLiteral("Version=\"3\""))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("<GroupFields Region=\"Group By\" Amount=\"Sum\"/>"))) << xml.toStdString();
  MemDataSet written;
  MemDataSet older;
  // The rewritten text differs from the old one, so the two are compared by what they do: both
  // must group the same source into the same rows.
  EXPECT_EQ(group(s, xml, written), group(s, v1, older));

  const QString kept = xml;
  ModalDriver::onNextModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
  EXPECT_FALSE(ExpDataSetGroupSettings(&s, xml, false));
  // Cancel returns false and the text stays as the first call left it.
  EXPECT_EQ(xml, kept);
}

} // namespace GravikGroupTest
