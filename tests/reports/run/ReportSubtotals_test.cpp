/*
 * Runs small in-memory reports with subtotal levels and checks the rows that come out: where
 * subtotals stand, what their captions and sums are, and which record numbers are listed for them.
 * A test defines fields in the description, fills the source from them, adds levels and runs, then
 * reads the result table column by column. The fields must come first, since both the source and
 * the levels are built from them. The list of subtotal rows lives in the call context, outside the
 * fixture, so it is emptied around each test.
 */
#include "QuietTest.h"
#include "ReportCallContext.h"
#include "ReportFixture.h"
#include "ReportRun.h"
#include "ReportSubtotals.h"

#include <gtest/gtest.h>

#include <ctime>

namespace ReportSubtotalsTest {

using namespace ReportFixture;

// The result of a run without subtotals: the rows in the order given, the
// totals row when a field is summed.
class Subtotals : public QuietTest {
protected:
  void SetUp() override
  {
    QuietTest::SetUp();
    // A run without levels leaves this list as it finds it, so entries of an earlier test would
    // otherwise still be there.
    CallContext().MiddleResultRows.clear();
  }
  void TearDown() override
  {
    CallContext().MiddleResultRows.clear();
    QuietTest::TearDown();
  }
  // Call after the addDef calls: the source takes its fields from the description. Values go by
  // field position, and a row may stop short of a trailing field that the run itself fills, such
  // as Nr.
  void rows(const std::vector<QVariantList>& values)
  {
    makeSource(source_, d_);
    for (const QVariantList& v : values)
      addRow(source_, v);
    d_.RebuildResultTable();
  }
  // Levels nest in the order they are added, the outermost first. With from and to left at 0 the
  // whole value is compared; otherwise the characters from one position to the other, counted from
  // 1 with both ends included. The field must already be defined, as it is looked up by name.
  void level(const QString& field, int from = 0, int to = 0)
  {
    auto m = std::make_unique<TMiddleResults>();
    m->SetField(d_.Fields.FindByFieldName(field));
    m->FromPos = from;
    m->ToPos = to;
    d_.MiddleResults.Add(std::move(m));
  }
  // The reference is to the table held by d_, so read it before running the same description
  // again. A failed run is reported without ending the test.
  const TDoublememTable& run()
  {
    EXPECT_TRUE(TRepDog().RunDescription(d_, source_));
    return *d_.ResultTable();
  }
  TSprDescription d_;
  MemDataSet source_;
};

TEST_F(Subtotals, OneLevelClosesEachTownAndRowNumbersRestartAfterASubtotal)
{
  addDef(d_, QStringLiteral("Town"), 7);
  addDef(d_, QStringLiteral("Amount"), 4, true);
  addDef(d_, QStringLiteral("Nr"), 9);
  rows({{QStringLiteral("Варна"), 4}, {QStringLiteral("Русе"), 3}, {QStringLiteral("Русе"), 5}});
  level(QStringLiteral("Town"));
  const TDoublememTable& r = run();
  EXPECT_EQ(column(r, QStringLiteral("Town")),
            (QVariantList{QStringLiteral("Варна"), QStringLiteral("Общо за Варна"), QStringLiteral("Русе"),
                          QStringLiteral("Русе"), QStringLiteral("Общо за Русе"), QVariant()}));
  // The total is 4 + 3 + 5 = 12: the subtotals 4 and 8 are not added in again.
  EXPECT_EQ(column(r, QStringLiteral("Amount")), (QVariantList{4, 4, 3, 5, 8, 12}));
  // Source rows take 1 to 3 and the totals row 4; subtotals are numbered after them, 5 and 6,
  // though they stand between the rows.
  EXPECT_EQ(column(r, QStringLiteral("RecID")), (QVariantList{1, 5, 2, 3, 6, 4}));
  // The list holds the subtotals' record numbers negated, in the order of the rows.
  EXPECT_EQ(CallContext().MiddleResultRows, (QList<int>{-5, -6}));
  // Numbering starts again at 1 after a subtotal; subtotal and totals rows get no number.
  EXPECT_EQ(column(r, QStringLiteral("Nr")), (QVariantList{1, QVariant(), 1, 2, QVariant(), QVariant()}));
}

// A value that fills its column leaves no room for "Общо за ": the subtotal's
// caption is kept whole and the run goes on.
TEST_F(Subtotals, ACaptionLongerThanTheColumnIsKeptWhole)
{
  addDef(d_, QStringLiteral("Dept"), 7);
  addDef(d_, QStringLiteral("Amount"), 4, true);
  const QString dept = QStringLiteral("Счетоводство ООД 20");
  // The case depends on this length, so a changed text has to fail here first.
  ASSERT_EQ(dept.size(), 19);
  rows({{dept, 4}, {dept, 3}});
  level(QStringLiteral("Dept"));
  const TDoublememTable& r = run();
  // The caption is 8 characters of prefix and 19 of value, 27 in all.
  EXPECT_EQ(column(r, QStringLiteral("Dept")), (QVariantList{dept, dept, QStringLiteral("Общо за ") + dept, QVariant()}));
  EXPECT_EQ(column(r, QStringLiteral("Amount")), (QVariantList{4, 3, 7, 7}));
}

// When the outer value changes, the inner group closes first, then the outer one. An inner caption
// leaves the outer column Null, and the other way round.
TEST_F(Subtotals, AnOuterSubtotalLeavesOutTheInnerOnes)
{
  addDef(d_, QStringLiteral("Dept"), 7);
  addDef(d_, QStringLiteral("Section"), 7);
  addDef(d_, QStringLiteral("Amount"), 10, true, QStringLiteral("0.00"));
  rows({{QStringLiteral("A"), QStringLiteral("x"), 1.0},
        {QStringLiteral("A"), QStringLiteral("y"), 2.0},
        {QStringLiteral("B"), QStringLiteral("x"), 4.0}});
  level(QStringLiteral("Dept"));
  level(QStringLiteral("Section"));
  const TDoublememTable& r = run();
  EXPECT_EQ(column(r, QStringLiteral("Dept")),
            (QVariantList{QStringLiteral("A"), QVariant(), QStringLiteral("A"), QVariant(), QStringLiteral("Общо за A"),
                          QStringLiteral("B"), QVariant(), QStringLiteral("Общо за B"), QVariant()}));
  EXPECT_EQ(column(r, QStringLiteral("Section")),
            (QVariantList{QStringLiteral("x"), QStringLiteral("Общо за x"), QStringLiteral("y"), QStringLiteral("Общо за y"),
                          QVariant(), QStringLiteral("x"), QStringLiteral("Общо за x"), QVariant(), QVariant()}));
  // Dept A gives 1.0 + 2.0 = 3.0; counting its two inner subtotals as well would give 6.0.
  EXPECT_EQ(column(r, QStringLiteral("Amount")), (QVariantList{1.0, 1.0, 2.0, 2.0, 3.0, 4.0, 4.0, 4.0, 7.0}));
  // Three rows and the total take records 1 to 4, the subtotals 5 to 9. Outer entries are the
  // plain negated number (-7, -9); those of the second level are lower by a further 2000000, so
  // record 5 is listed as -2000005.
  EXPECT_EQ(CallContext().MiddleResultRows,
            (QList<int>{-2000005, -2000006, -7, -2000008, -9}));
}

// The last summed field is a text and a date: the numbers of the outer
// level still take each row once, not once more through the inner subtotals.
TEST_F(Subtotals, AnOuterLevelAddsEachRowOnceWhenTheLastSummedFieldIsNoNumber)
{
  for (const int lastType : {7, 5}) {
    SCOPED_TRACE(lastType == 7 ? "text" : "date");
    // A description and source of its own for each type, as the fields differ between the passes.
    TSprDescription d;
    MemDataSet source;
    addDef(d, QStringLiteral("Dept"), 7);
    addDef(d, QStringLiteral("Section"), 7);
    addDef(d, QStringLiteral("Qty"), 4, true);
    addDef(d, QStringLiteral("Note"), lastType, true);
    makeSource(source, d);
    const QVariant note = lastType == 7 ? QVariant(QStringLiteral("б")) : QVariant(day(2026, 1, 5));
    addRow(source, {QStringLiteral("ABC"), QStringLiteral("x"), 100, note});
    addRow(source, {QStringLiteral("ABC"), QStringLiteral("y"), 187, note});
    addRow(source, {QStringLiteral("DEF"), QStringLiteral("x"), 4, note});
    d.RebuildResultTable();
    // Dept goes in first, which makes it the outer level.
    for (const QString& name : {QStringLiteral("Dept"), QStringLiteral("Section")}) {
      auto m = std::make_unique<TMiddleResults>();
      m->SetField(d.Fields.FindByFieldName(name));
      d.MiddleResults.Add(std::move(m));
    }
    ASSERT_TRUE(TRepDog().RunDescription(d, source));
    const TDoublememTable& r = *d.ResultTable();
    EXPECT_EQ(column(r, QStringLiteral("Dept")),
              (QVariantList{QStringLiteral("ABC"), QVariant(), QStringLiteral("ABC"), QVariant(),
                            QStringLiteral("Общо за ABC"), QStringLiteral("DEF"), QVariant(),
                            QStringLiteral("Общо за DEF"), QVariant()}));
    // ABC gives 100 + 187 = 287; taking the inner subtotals too would give 574.
    EXPECT_EQ(column(r, QStringLiteral("Qty")), (QVariantList{100, 100, 187, 187, 287, 4, 4, 4, 291}));
  }
}

// Positions 1 to 2 put 1201 and 1205 into one group, "12", and 1301 into "13"; the caption shows
// the compared part, not the whole code.
TEST_F(Subtotals, APartOfTheValueIsComparedAndFloatSumsRoundToTheFormatStep)
{
  addDef(d_, QStringLiteral("Code"), 7);
  addDef(d_, QStringLiteral("Amount"), 10, true, QStringLiteral("0.00"));
  rows({{QStringLiteral("1201"), 0.104}, {QStringLiteral("1205"), 0.104}, {QStringLiteral("1301"), 1.0}});
  level(QStringLiteral("Code"), 1, 2);
  const TDoublememTable& r = run();
  EXPECT_EQ(column(r, QStringLiteral("Code")),
            (QVariantList{QStringLiteral("1201"), QStringLiteral("1205"), QStringLiteral("Общо за 12"),
                          QStringLiteral("1301"), QStringLiteral("Общо за 13"), QVariant()}));
  const QVariantList amounts = column(r, QStringLiteral("Amount"));
  ASSERT_EQ(amounts.size(), 6);
  // Rounding just once at the end would turn 0.208 into 0.21, so this value tells the two ways
  // apart.
  EXPECT_DOUBLE_EQ(amounts.at(2).toDouble(), 0.2) << "0.10 after the first row, 0.20 after the second";
  EXPECT_DOUBLE_EQ(amounts.at(4).toDouble(), 1.0);
}

// An empty text and a Null are groups of their own, each with its subtotal,
// in either order: no subtotal takes rows of another group, and the
// subtotals add up to the total.
TEST_F(Subtotals, EmptyAndNullValuesCloseTheirOwnGroupsInEitherOrder)
{
  addDef(d_, QStringLiteral("Dept"), 7);
  addDef(d_, QStringLiteral("Amount"), 4, true);
  rows({{QVariant(), 10},
        {QString(QLatin1String("")), 5},
        {QStringLiteral("ABC"), 1},
        {QVariant(), 7},
        {QStringLiteral("ABC"), 2},
        {QStringLiteral("Петров"), 100},
        {QString(QLatin1String("")), 4}});
  auto order = std::make_unique<TOrderBy>();
  order->SetField(d_.Fields.FindByFieldName(QStringLiteral("Dept")));
  // The description takes ownership; the returned pointer lets the loop turn the direction without
  // building the order again.
  TOrderBy* byDept = d_.OrderBy.Add(std::move(order));
  level(QStringLiteral("Dept"));
  using Subtotal = std::pair<QString, int>;
  // The Null rows give 10 + 7 = 17 under the caption with two quotes, the empty texts 5 + 4 = 9
  // under the bare prefix. The captions differ, so a mix-up of the two groups shows.
  const std::vector<Subtotal> ascending{{QStringLiteral("Общо за ''"), 17},
                                        {QStringLiteral("Общо за "), 9},
                                        {QStringLiteral("Общо за ABC"), 3},
                                        {QStringLiteral("Общо за Петров"), 100}};
  // Both passes use the same description and source, so the row count below also shows that the
  // second run keeps no rows of the first.
  for (const bool up : {true, false}) {
    SCOPED_TRACE(up ? "ascending" : "descending");
    byDept->Ascending = up;
    const TDoublememTable& r = run();
    std::vector<Subtotal> subtotals;
    int sum = 0;
    // Stops before the last record, the totals row, which is checked on its own below.
    for (int i = 0; i + 1 < r.recordCount(); ++i) {
      const QString dept = r.valueAt(i, r.fieldByName(QStringLiteral("Dept"))).toString();
      const int amount = r.valueAt(i, r.fieldByName(QStringLiteral("Amount"))).toInt();
      if (dept.startsWith(QStringLiteral("Общо за"))) {
        subtotals.emplace_back(dept, amount);
        sum += amount;
      }
    }
    const std::vector<Subtotal> expected = up ? ascending : std::vector<Subtotal>(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(subtotals, expected);
    EXPECT_EQ(r.recordCount(), 7 + 4 + 1) << "the rows, a subtotal per group and the totals row";
    EXPECT_EQ(r.valueAt(r.recordCount() - 1, r.fieldByName(QStringLiteral("Amount"))).toInt(), 129);
    EXPECT_EQ(sum, 129);
  }
}

// A date level compares the days as stored, in any local zone: a day the
// local clock skips whole (Samoa went from 29.12.2011 to 31.12.2011) is a day
// of its own, not an empty one that joins the rows without a date.
TEST_F(Subtotals, ADateLevelTakesTheStoredDaysInAnyZone)
{
  addDef(d_, QStringLiteral("Day"), 5);
  addDef(d_, QStringLiteral("Amount"), 4, true);
  rows({{QVariant(), 4}, {QDate(2011, 12, 30), 3}});
  level(QStringLiteral("Day"));
  // qgetenv gives an empty value both for an unset variable and for an empty one, so whether it
  // was set is kept separately.
  const bool had = qEnvironmentVariableIsSet("TZ");
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "Pacific/Apia");
  // Makes the C library read the changed TZ.
  tzset();
  // The amounts are copied out here so that the zone is restored before anything is compared.
  const QVariantList amounts = column(run(), QStringLiteral("Amount"));
  if (had)
    qputenv("TZ", saved);
  else
    qunsetenv("TZ");
  tzset();
  // Each row is followed by its own subtotal. Had the skipped day joined the row without a date,
  // there would be one subtotal: 4, 3, 7, 7.
  EXPECT_EQ(amounts, (QVariantList{4, 4, 3, 3, 7}));
}

// The run still succeeds: it leaves a message and the two source rows, without a subtotal or a
// totals row.
TEST_F(Subtotals, WithoutASummedFieldNothingIsInsertedAndTheListIsEmptied)
{
  addDef(d_, QStringLiteral("Town"), 7);
  addDef(d_, QStringLiteral("Amount"), 4);
  rows({{QStringLiteral("Варна"), 4}, {QStringLiteral("Русе"), 3}});
  level(QStringLiteral("Town"));
  // A leftover entry, since SetUp has emptied the list and an empty result would otherwise prove
  // nothing.
  CallContext().MiddleResultRows = {7};
  const TDoublememTable& r = run();
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Няма сумарни полета за междинните резултати!"));
  EXPECT_EQ(r.recordCount(), 2);
  EXPECT_TRUE(CallContext().MiddleResultRows.isEmpty());
}

// Unlike a run that has a level but no summed field, a run with no level at all does not touch the
// list.
TEST_F(Subtotals, ARunWithoutLevelsKeepsTheListOfTheLastRun)
{
  addDef(d_, QStringLiteral("Town"), 7);
  addDef(d_, QStringLiteral("Amount"), 4, true);
  rows({{QStringLiteral("Варна"), 4}});
  CallContext().MiddleResultRows = {-5};
  run();
  EXPECT_EQ(CallContext().MiddleResultRows, QList<int>{-5});
}

} // namespace ReportSubtotalsTest
