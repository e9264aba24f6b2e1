#include "QuietTest.h"
#include "ReportFixture.h"
#include "ReportGrouping.h"
#include "ReportRun.h"
#include "StoredDateTimes.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <random>
#include <tuple>

namespace ReportGroupingTest {

using namespace ReportFixture;

// Town (text), Amount (float), Code (integer, summed) over the rows
// (Русе 3 1), (Варна 4 2), (Русе 5 1).
class Grouping : public QuietTest {
protected:
  void SetUp() override
  {
    QuietTest::SetUp();
    addDef(d_, QStringLiteral("Town"), 7);
    addDef(d_, QStringLiteral("Amount"), 10);
    addDef(d_, QStringLiteral("Code"), 4, true);
    makeSource(source_, d_);
    addRow(source_, {QStringLiteral("Русе"), 3.0, 1});
    addRow(source_, {QStringLiteral("Варна"), 4.0, 2});
    addRow(source_, {QStringLiteral("Русе"), 5.0, 1});
    d_.RebuildResultTable();
  }
  void groupBy(const QString& field)
  {
    auto g = std::make_unique<TGroupBy>();
    g->SetField(d_.Fields.FindByFieldName(field));
    d_.GroupBy.Add(std::move(g));
  }
  TSprTables* tableColumn(int kind, const QString& name, const QString& source = QStringLiteral("Amount"),
                          const QString& format = QString())
  {
    auto c = std::make_unique<TSprTables>();
    c->Kind = kind;
    c->TableFieldNameForFmla = name;
    c->Format = format;
    c->Tag = d_.TableColumns.Count() + 100;
    if (!source.isEmpty())
      c->SetField(d_.Fields.FindByFieldName(source));
    return d_.TableColumns.Add(std::move(c));
  }
  const TDoublememTable& run()
  {
    EXPECT_TRUE(TRepDog().RunDescription(d_, source_));
    return *d_.ResultTable();
  }
  TSprDescription d_;
  MemDataSet source_;
};

TEST_F(Grouping, TableColumnsAggregateEachGroupInTheOrderOfTheGroupField)
{
  groupBy(QStringLiteral("Town"));
  tableColumn(1, QStringLiteral("Sum"));
  tableColumn(3, QStringLiteral("Count"));
  tableColumn(2, QStringLiteral("Avg"), QStringLiteral("Amount"), QStringLiteral("0.00"));
  tableColumn(4, QStringLiteral("Min"));
  tableColumn(5, QStringLiteral("Max"));
  tableColumn(10, QStringLiteral("First"));
  tableColumn(11, QStringLiteral("Last"));
  tableColumn(9, QStringLiteral("None"));
  tableColumn(1, QStringLiteral("NoSource"), QString());
  const TDoublememTable& g = run();
  EXPECT_EQ(g.fieldNames(), (QStringList{QStringLiteral("RecID"), QStringLiteral("Town"), QStringLiteral("Sum"),
                                         QStringLiteral("Count"), QStringLiteral("Avg"), QStringLiteral("Min"),
                                         QStringLiteral("Max"), QStringLiteral("First"), QStringLiteral("Last"),
                                         QStringLiteral("None")}));
  EXPECT_EQ(column(g, QStringLiteral("Town")), (QVariantList{QStringLiteral("Варна"), QStringLiteral("Русе")}));
  EXPECT_EQ(column(g, QStringLiteral("Sum")), (QVariantList{4.0, 8.0}));
  EXPECT_EQ(column(g, QStringLiteral("Count")), (QVariantList{1.0, 2.0}));
  EXPECT_EQ(g.displayTextAt(0, g.fieldByName(QStringLiteral("Avg"))), QStringLiteral("4.00"));
  EXPECT_EQ(column(g, QStringLiteral("Avg")), (QVariantList{4.0, 4.0}));
  EXPECT_EQ(column(g, QStringLiteral("Min")), (QVariantList{4.0, 3.0}));
  EXPECT_EQ(column(g, QStringLiteral("Max")), (QVariantList{4.0, 5.0}));
  EXPECT_EQ(column(g, QStringLiteral("First")), (QVariantList{4.0, 3.0}));
  EXPECT_EQ(column(g, QStringLiteral("Last")), (QVariantList{4.0, 5.0}));
  EXPECT_EQ(column(g, QStringLiteral("None")), (QVariantList{QVariant(), QVariant()}));
  EXPECT_EQ(column(g, QStringLiteral("RecID")), (QVariantList{1, 2}));
  EXPECT_EQ(g.fieldByName(QStringLiteral("Town"))->tag, 7);
  EXPECT_EQ(g.fieldByName(QStringLiteral("Count"))->tag, 3);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

// An average that is a decimal half rounds away from zero, though its binary
// value lies just below the half (2.01 / 2 is 1.00499999999999989...).
TEST_F(Grouping, AnAverageThatIsADecimalHalfRoundsAwayFromZero)
{
  for (const auto& [town, a, b] : {std::tuple{"Пловдив", 1.00, 1.01}, std::tuple{"София", 3020.22, 3020.23},
                                   std::tuple{"Бургас", -1.00, -1.01}}) {
    addRow(source_, {QString::fromUtf8(town), a, 1});
    addRow(source_, {QString::fromUtf8(town), b, 1});
  }
  groupBy(QStringLiteral("Town"));
  tableColumn(2, QStringLiteral("Avg"), QStringLiteral("Amount"), QStringLiteral("0.00"));
  const TDoublememTable& g = run();
  QStringList shown;
  for (int i = 0; i < g.recordCount(); ++i)
    shown << g.valueAt(i, g.fieldByName(QStringLiteral("Town"))).toString() + QLatin1Char(' ') +
                 g.displayTextAt(i, g.fieldByName(QStringLiteral("Avg")));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Бургас -1.01"), QStringLiteral("Варна 4.00"),
                                QStringLiteral("Пловдив 1.01"), QStringLiteral("Русе 4.00"),
                                QStringLiteral("София 3020.23")}));
}

TEST_F(Grouping, ASummedGroupFieldIsSummedByTheTotalsRowAndAGroupNumberIsARowNumber)
{
  groupBy(QStringLiteral("Code"));
  tableColumn(8, QStringLiteral("Nr"), QString());
  TSprTables* sum = tableColumn(1, QStringLiteral("Sum"));
  sum->Sum = true;
  const TDoublememTable& g = run();
  EXPECT_EQ(g.fieldByName(QStringLiteral("Code"))->tag, -7);
  EXPECT_EQ(g.fieldByName(QStringLiteral("Sum"))->tag, -1);
  EXPECT_TRUE(d_.HasTotals);
  EXPECT_EQ(column(g, QStringLiteral("Code")), (QVariantList{1, 2, 3}));
  EXPECT_EQ(column(g, QStringLiteral("Sum")), (QVariantList{8.0, 4.0, 12.0}));
  EXPECT_EQ(g.fieldByName(QStringLiteral("Nr"))->attributeSet, QStringLiteral("1"));
  EXPECT_EQ(column(g, QStringLiteral("Nr")), (QVariantList{1.0, 2.0, QVariant()}));
}

TEST_F(Grouping, GroupByAloneGivesTheDistinctValues)
{
  groupBy(QStringLiteral("Town"));
  const TDoublememTable& g = run();
  EXPECT_EQ(g.fieldNames(), (QStringList{QStringLiteral("RecID"), QStringLiteral("Town")}));
  EXPECT_EQ(column(g, QStringLiteral("Town")), (QVariantList{QStringLiteral("Варна"), QStringLiteral("Русе")}));
}

TEST_F(Grouping, ACalculatedColumnComputesOverTheGroupedRow)
{
  groupBy(QStringLiteral("Town"));
  tableColumn(1, QStringLiteral("Total"));
  TSprTables* calc = tableColumn(6, QStringLiteral("Double"), QString());
  calc->Formula = QStringList{QStringLiteral("F.Total * 2")};
  const TDoublememTable& g = run();
  EXPECT_EQ(column(g, QStringLiteral("Double")), (QVariantList{8.0, 16.0}));
}

TEST_F(Grouping, ColumnsWithoutGroupFieldsSayItAndLeaveOnlyTheRowKey)
{
  auto g = std::make_unique<TGroupBy>(); // a group-by entry without a field definition
  d_.GroupBy.Add(std::move(g));
  tableColumn(1, QStringLiteral("Sum"));
  const TDoublememTable& r = run();
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Необходимо е първо да подготвите полета за групиране!"));
  EXPECT_EQ(r.fieldNames(), QStringList{QStringLiteral("RecID")});
  EXPECT_TRUE(r.isEmpty());
}

TEST_F(Grouping, AnEmptyResultStaysTheResult)
{
  groupBy(QStringLiteral("Town"));
  tableColumn(1, QStringLiteral("Sum"));
  TDoublememTable* before = d_.ResultTable();
  TGroupByNavObjectList::ApplyGrouping(d_);
  EXPECT_EQ(d_.ResultTable(), before);
}

// One group per value of the group field under the letter-case rule, read
// from the sorted rows; each group's sums, count and average of a float
// (with a Null) and a whole-number column. A case per kind of group field:
// texts differing in case only, whole numbers with Nulls, amounts with a
// negative zero (equal to zero), date-times a second apart.
struct KeyCase {
  const char* name;
  int fieldType;
  QVariantList keys;         // the rows' group values
  QVariantList groups;       // the groups' values in order
  QList<QList<double>> sums; // per group: sum of Amount, sum of Whole, count
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class GroupFieldKinds : public QuietTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GroupFieldKinds, EachValueMakesOneGroupWithItsSumsAndCount)
{
  const KeyCase& c = GetParam();
  TSprDescription d;
  addDef(d, QStringLiteral("Key"), c.fieldType);
  addDef(d, QStringLiteral("Amount"), 10);
  addDef(d, QStringLiteral("Whole"), 4);
  MemDataSet source;
  makeSource(source, d);
  // Amount 1, 2, 4 ... (the third row's Null), Whole 10, 20, 30 ...
  for (int i = 0; i < c.keys.size(); ++i)
    addRow(source, {c.keys.at(i), i == 2 ? QVariant() : QVariant(double(1 << i)), 10 * (i + 1)});
  d.RebuildResultTable();
  auto g = std::make_unique<TGroupBy>();
  g->SetField(d.Fields.FindByFieldName(QStringLiteral("Key")));
  d.GroupBy.Add(std::move(g));
  for (const auto& [kind, name, from] :
       {std::tuple{1, "SumAmount", "Amount"}, std::tuple{1, "SumWhole", "Whole"}, std::tuple{3, "Count", "Amount"},
        std::tuple{2, "AvgWhole", "Whole"}}) {
    auto t = std::make_unique<TSprTables>();
    t->Kind = kind;
    t->TableFieldNameForFmla = QLatin1String(name);
    t->Tag = d.TableColumns.Count() + 100;
    t->SetField(d.Fields.FindByFieldName(QLatin1String(from)));
    d.TableColumns.Add(std::move(t));
  }
  ASSERT_TRUE(TRepDog().RunDescription(d, source));
  const TDoublememTable& r = *d.ResultTable();
  ASSERT_EQ(r.recordCount(), c.groups.size());
  for (int i = 0; i < r.recordCount(); ++i) {
    SCOPED_TRACE(i);
    const QVariant key = r.valueAt(i, r.fieldByName(QStringLiteral("Key")));
    EXPECT_EQ(key.isValid(), c.groups.at(i).isValid());
    if (c.groups.at(i).isValid()) {
      EXPECT_EQ(key, c.groups.at(i));
    }
    const QList<double>& sums = c.sums.at(i);
    EXPECT_EQ(r.valueAt(i, r.fieldByName(QStringLiteral("SumAmount"))).toDouble(), sums.at(0));
    EXPECT_EQ(r.valueAt(i, r.fieldByName(QStringLiteral("SumWhole"))).toDouble(), sums.at(1));
    EXPECT_EQ(r.valueAt(i, r.fieldByName(QStringLiteral("Count"))).toDouble(), sums.at(2));
    // A whole-number column's average keeps no decimals.
    EXPECT_EQ(r.valueAt(i, r.fieldByName(QStringLiteral("AvgWhole"))).toDouble(), std::round(sums.at(1) / sums.at(2)));
  }
}

const QString B = QStringLiteral("Бор"), b = QStringLiteral("бор"), A = QStringLiteral("Ала");

INSTANTIATE_TEST_SUITE_P(
    Kinds, GroupFieldKinds,
    ::testing::Values(
        // Amounts 1 2 Null 8 16 32, wholes 10 .. 60.
        KeyCase{"TextsDifferingInCase", 7, {B, b, B, A, b, B}, {A, B, b},
                {{8, 40, 1}, {1 + 32, 10 + 30 + 60, 3}, {2 + 16, 20 + 50, 2}}},
        KeyCase{"WholeNumbersWithNulls", 4, {3, QVariant(), 3, -1, QVariant(), 3}, {QVariant(), -1, 3},
                {{2 + 16, 20 + 50, 2}, {8, 40, 1}, {1 + 32, 10 + 30 + 60, 3}}},
        KeyCase{"AmountsWithANegativeZero", 10, {0.0, -0.0, 1.5, 0.0, 1.5, -0.0}, {0.0, 1.5},
                {{1 + 2 + 8 + 32, 10 + 20 + 40 + 60, 4}, {16, 30 + 50, 2}}},
        KeyCase{"DateTimesASecondApart", 5,
                {day(2024, 5, 1), QDateTime(QDate(2024, 5, 1), QTime(0, 0, 1), Qt::UTC), day(2024, 5, 1), day(2024, 4, 30),
                 day(2024, 4, 30), day(2024, 5, 1)},
                {day(2024, 4, 30), day(2024, 5, 1), QDateTime(QDate(2024, 5, 1), QTime(0, 0, 1), Qt::UTC)},
                {{8 + 16, 40 + 50, 2}, {1 + 32, 10 + 30 + 60, 3}, {2, 20, 1}}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Every aggregate kind over every kind of field a report's result carries
// (TFieldRef::CreateField: text of its width, text of another kind, whole
// number, row number, date, amount), through the run as a user's report
// runs: three rows grouped by town, (Русе a), (Варна b), (Русе c), each
// column shown as the user sees it, "Варна <value> | Русе <value>". A count
// is the group's number of rows whatever its field; a sum and an average of
// a field that is no number keep its greatest value, as while the group is
// read.
struct AggregateCase {
  const char* name;
  int fieldType;      // the definition's
  FieldType source;   // the caller's field
  const char* format; // the definition's and the columns'
  QVariantList values; // Русе, Варна, Русе
  // Shown: sum, average, count, minimum, maximum, first, last.
  std::array<const char*, 7> shown;
};

void PrintTo(const AggregateCase& c, std::ostream* out) { *out << c.name; }

class AggregateOverFieldKinds : public QuietTest, public ::testing::WithParamInterface<AggregateCase> {};

TEST_P(AggregateOverFieldKinds, EachKindAggregatesTheGroupsAsShown)
{
  const AggregateCase& c = GetParam();
  TSprDescription d;
  addDef(d, QStringLiteral("Town"), 7);
  addDef(d, QStringLiteral("Value"), c.fieldType, false, QLatin1String(c.format));
  MemDataSet source;
  source.addField(QStringLiteral("Town"), FieldType::String, 20);
  if (c.fieldType != 9) // a row number is the run's own
    source.addField(QStringLiteral("Value"), c.source, c.source == FieldType::String ? 20 : 0);
  source.open();
  const QStringList towns{QStringLiteral("Русе"), QStringLiteral("Варна"), QStringLiteral("Русе")};
  for (int i = 0; i < towns.size(); ++i)
    addRow(source, {towns.at(i), c.values.value(i)});
  d.RebuildResultTable();
  auto by = std::make_unique<TGroupBy>();
  by->SetField(d.Fields.FindByFieldName(QStringLiteral("Town")));
  d.GroupBy.Add(std::move(by));
  const int kinds[] = {1, 2, 3, 4, 5, 10, 11};
  for (int kind : kinds) {
    auto t = std::make_unique<TSprTables>();
    t->Kind = kind;
    t->TableFieldNameForFmla = QStringLiteral("K%1").arg(kind);
    t->Format = QLatin1String(c.format); // as the editor copies it from the field
    t->Tag = d.TableColumns.Count() + 100;
    t->SetField(d.Fields.FindByFieldName(QStringLiteral("Value")));
    d.TableColumns.Add(std::move(t));
  }
  ASSERT_TRUE(TRepDog().RunDescription(d, source));
  const TDoublememTable& g = *d.ResultTable();
  ASSERT_EQ(g.recordCount(), 2);
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    const Field* f = g.fieldByName(QStringLiteral("K%1").arg(kinds[i]));
    QStringList groups;
    for (int row = 0; row < g.recordCount(); ++row)
      groups << g.valueAt(row, g.fieldByName(QStringLiteral("Town"))).toString() + QLatin1Char(' ') +
                    g.displayTextAt(row, f);
    EXPECT_EQ(groups.join(QStringLiteral(" | ")), QString::fromUtf8(c.shown.at(i))) << "kind " << kinds[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, AggregateOverFieldKinds,
    ::testing::Values(
        AggregateCase{"Text",
                      7,
                      FieldType::String,
                      "",
                      {QStringLiteral("Boris"), QStringLiteral("Ana"), QStringLiteral("Vera")},
                      {"Варна Ana | Русе Vera", "Варна Ana | Русе Vera", "Варна 1 | Русе 2", "Варна Ana | Русе Boris",
                       "Варна Ana | Русе Vera", "Варна Ana | Русе Boris", "Варна Ana | Русе Vera"}},
        // A field whose kind the definitions know no code for (a Boolean one)
        // is text: its values as the data set writes a Boolean as text.
        AggregateCase{"AnotherKindAsText",
                      0,
                      FieldType::Boolean,
                      "",
                      {true, false, true},
                      {"Варна False | Русе True", "Варна False | Русе True", "Варна 1 | Русе 2", "Варна False | Русе True",
                       "Варна False | Русе True", "Варна False | Русе True", "Варна False | Русе True"}},
        AggregateCase{"WholeNumber",
                      4,
                      FieldType::Integer,
                      "",
                      {3, 4, 5},
                      {"Варна 4 | Русе 8", "Варна 4 | Русе 4", "Варна 1 | Русе 2", "Варна 4 | Русе 3", "Варна 4 | Русе 5",
                       "Варна 4 | Русе 3", "Варна 4 | Русе 5"}},
        // Numbered after the grouping: empty while the groups are read.
        AggregateCase{"RowNumber",
                      9,
                      FieldType::Integer,
                      "",
                      {},
                      {"Варна 0 | Русе 0", "Варна 0 | Русе 0", "Варна 1 | Русе 2", "Варна  | Русе ", "Варна  | Русе ",
                       "Варна  | Русе ", "Варна  | Русе "}},
        AggregateCase{"Date",
                      5,
                      FieldType::DateTime,
                      "dd.mm.yyyy",
                      {day(2024, 3, 5), day(2024, 1, 10), day(2024, 2, 1)},
                      {"Варна 10.01.2024 | Русе 05.03.2024", "Варна 10.01.2024 | Русе 05.03.2024", "Варна 1 | Русе 2",
                       "Варна 10.01.2024 | Русе 01.02.2024", "Варна 10.01.2024 | Русе 05.03.2024",
                       "Варна 10.01.2024 | Русе 05.03.2024", "Варна 10.01.2024 | Русе 01.02.2024"}},
        AggregateCase{"Amount",
                      10,
                      FieldType::Float,
                      "0.00",
                      {3.0, 4.0, 5.0},
                      {"Варна 4.00 | Русе 8.00", "Варна 4.00 | Русе 4.00", "Варна 1.00 | Русе 2.00",
                       "Варна 4.00 | Русе 3.00", "Варна 4.00 | Русе 5.00", "Варна 4.00 | Русе 3.00",
                       "Варна 4.00 | Русе 5.00"}}),
    [](const ::testing::TestParamInfo<AggregateCase>& info) { return std::string(info.param.name); });

// Rows hidden by a filter: the sort of what is left does not know where its
// values change, so each row is compared with the one before.
TEST(GroupRows, AFilteredTableGroupsTheRowsItShows)
{
  MemDataSet r, g;
  r.addField(QStringLiteral("Town"), FieldType::String, 20)->tag = 7;
  r.addField(QStringLiteral("Amount"), FieldType::Float);
  r.open();
  const std::pair<const char*, double> rows[] = {{"Русе", 1}, {"Варна", 2}, {"Русе", 4}, {"Варна", 8}, {"Русе", 16},
                                                  {"русе", 32}, {"Варна", 64}};
  for (const auto& [town, amount] : rows)
    addRow(r, {QString::fromUtf8(town), amount});
  r.events.onFilterRecord = [](DataSet& t) { return t.fieldByName(QStringLiteral("Amount"))->asFloat() != 8; };
  r.setFiltered(true);
  g.addField(QStringLiteral("RecID"), FieldType::AutoInc);
  g.addField(QStringLiteral("Town"), FieldType::String, 20)->tag = 7;
  g.addField(QStringLiteral("Sum"), FieldType::Float)->tag = 1;
  ASSERT_TRUE(TGroupByNavObjectList::GroupRows(r, g, {{QStringLiteral("SUM"), 1}}));
  EXPECT_EQ(column(g, QStringLiteral("Town")),
            (QVariantList{QStringLiteral("Варна"), QStringLiteral("Русе"), QStringLiteral("русе")}));
  EXPECT_EQ(column(g, QStringLiteral("Sum")), (QVariantList{66.0, 21.0, 32.0}));
}

// Grouping by a stored date-time and the minimum and maximum of one keep
// every stored value in every zone whose local clock skips one of them.
TEST_F(Grouping, StoredDateTimesGroupAndAggregateAsStoredInEveryZone)
{
  for (const StoredDateTimes::Zone& zone : StoredDateTimes::kZones) {
    SCOPED_TRACE(zone.name);
    StoredDateTimes::ZoneScope scope(zone.tz);
    TSprDescription d;
    addDef(d, QStringLiteral("At"), 5);
    addDef(d, QStringLiteral("Other"), 5);
    MemDataSet source;
    makeSource(source, d);
    for (const StoredDateTimes::Stored& v : StoredDateTimes::kValues) {
      source.append();
      source.field(0)->setAsDayNumber(StoredDateTimes::dayNumberOf(v));
      source.field(1)->setAsDayNumber(StoredDateTimes::dayNumberOf(v));
      source.post();
    }
    d.RebuildResultTable();
    auto g = std::make_unique<TGroupBy>();
    g->SetField(d.Fields.FindByFieldName(QStringLiteral("At")));
    d.GroupBy.Add(std::move(g));
    for (int kind : {4, 5}) {
      auto c = std::make_unique<TSprTables>();
      c->Kind = kind;
      c->TableFieldNameForFmla = kind == 4 ? QStringLiteral("Low") : QStringLiteral("High");
      c->Tag = d.TableColumns.Count() + 100;
      c->SetField(d.Fields.FindByFieldName(QStringLiteral("Other")));
      d.TableColumns.Add(std::move(c));
    }
    ASSERT_TRUE(TRepDog().RunDescription(d, source));
    const TDoublememTable& result = *d.ResultTable();
    ASSERT_EQ(result.recordCount(), StoredDateTimes::kValueCount);
    QStringList expected, got;
    for (int i = 0; i < StoredDateTimes::kValueCount; ++i) {
      expected << StoredDateTimes::textOf(StoredDateTimes::kValues[i]).repeated(3);
      got << StoredDateTimes::storedText(result, i, QStringLiteral("At")) +
                 StoredDateTimes::storedText(result, i, QStringLiteral("Low")) +
                 StoredDateTimes::storedText(result, i, QStringLiteral("High"));
    }
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected);
  }
}

// ---- the groups told from the values' codes against the sorted walk

// The kinds a group field can have, each with the way the walk takes it:
// texts, whole numbers and Booleans are told apart by their codes (R keeps
// its order), dates, times and amounts are sorted and compared as values.
struct KeyKind {
  const char* name;
  FieldType type;
  bool byCodes;
};

const KeyKind kKeyKinds[] = {
    {"String", FieldType::String, true},      {"WideString", FieldType::WideString, true},
    {"Memo", FieldType::Memo, true},          {"WideMemo", FieldType::WideMemo, true},
    {"SmallInt", FieldType::SmallInt, true},  {"Word", FieldType::Word, true},
    {"Integer", FieldType::Integer, true},    {"LargeInt", FieldType::LargeInt, true},
    {"AutoInc", FieldType::AutoInc, true},    {"Boolean", FieldType::Boolean, true},
    {"Float", FieldType::Float, false},       {"Currency", FieldType::Currency, false},
    {"Date", FieldType::Date, false},         {"Time", FieldType::Time, false},
    {"DateTime", FieldType::DateTime, false},
};

// A random value of a field type from a few, so that groups repeat: texts in
// two letter cases and with a blank, whole numbers (with ends: at both ends
// of their range), amounts with decimals, days and times; Null among them.
QVariant randomValue(FieldType type, std::mt19937& gen, bool ends)
{
  if (gen() % 6 == 0)
    return QVariant();
  const int pick = int(gen() % 5);
  static const char* const texts[] = {"Русе", "РУСЕ", "Варна", "варна ", "ab"};
  switch (type) {
  case FieldType::String:
  case FieldType::WideString:
  case FieldType::Memo:
  case FieldType::WideMemo: return QString::fromUtf8(texts[pick]);
  case FieldType::SmallInt: return QList<int>{ends ? -32768 : -2, -1, 0, 7, ends ? 32767 : 3}[pick];
  case FieldType::Word: return QList<int>{0, 1, 2, 500, ends ? 65535 : 9}[pick];
  case FieldType::Integer:
  case FieldType::AutoInc: return QList<int>{ends ? INT_MIN : -8, -5, 0, 12, ends ? INT_MAX : 30}[pick];
  case FieldType::LargeInt: // the two ends of the range leave no room for the codes: the sorted walk
    return QList<qlonglong>{ends && gen() % 4 == 0 ? LLONG_MIN : -3, 0, 9, 1LL << 40,
                            ends && gen() % 4 == 0 ? LLONG_MAX : 4}[pick];
  case FieldType::Boolean: return pick % 2 == 0;
  case FieldType::Float:
  case FieldType::Currency: return QList<double>{-2.5, 0.0, 0.1, 3.25, 1e9}[pick];
  case FieldType::Date: return QDate(2024, 1, 1).addDays(pick * 31);
  case FieldType::Time: return QTime(pick, pick * 7);
  default: return QDateTime(QDate(2024, 5, 1 + pick), QTime(pick, 0), Qt::UTC);
  }
}

// The grouped table of R as GroupRows makes it: RecID, the group fields, a
// column of each aggregate kind over an amount, a whole number, a text and a
// date (typed as the source, as the table columns are).
void groupedStructure(const DataSet& r, const std::vector<int>& keys, DataSet& g, QHash<QString, int>& sourceIndex,
                      const QString& averageFormat)
{
  g.addField(QStringLiteral("RecID"), FieldType::AutoInc);
  for (int k : keys) {
    const Field* f = r.field(k);
    g.addField(f->fieldName(), f->dataType(), f->size())->tag = 7;
  }
  const int kinds[] = {1, 2, 3, 4, 5, 10, 11};
  for (const char* source : {"Amount", "Qty", "Note", "Day"}) {
    const Field* from = r.fieldByName(QLatin1String(source));
    for (int kind : kinds) {
      const QString name = QStringLiteral("%1_%2").arg(QLatin1String(source)).arg(kind);
      Field* f = g.addField(name, from->dataType(), from->size());
      f->tag = kind;
      if (kind == 2)
        f->displayFormat = averageFormat;
      sourceIndex.insert(name.toUpper(), from->index());
    }
  }
  g.open();
}

// GroupRows against GroupSortedRows over random tables: one to three group
// fields of every kind, Nulls, letter case, rows hidden by a filter, a table
// sorted by another field first; every cell of the two grouped tables alike.
TEST(GroupRows, GroupsToldFromCodesAreThoseOfTheSortedWalk)
{
  for (int seed = 1; seed <= 300; ++seed) {
    std::mt19937 gen{std::uint32_t(seed)};
    MemDataSet r;
    std::vector<int> keys;
    const int keyCount = 1 + int(gen() % 3);
    for (int k = 0; k < keyCount; ++k) {
      const KeyKind& kind = kKeyKinds[gen() % std::size(kKeyKinds)];
      keys.push_back(r.fieldCount());
      r.addField(QStringLiteral("K%1").arg(k), kind.type, isStringType(kind.type) ? 20 : 0)->tag = 7;
    }
    r.addField(QStringLiteral("Amount"), FieldType::Float);
    r.addField(QStringLiteral("Qty"), FieldType::Integer);
    r.addField(QStringLiteral("Note"), FieldType::String, 20);
    r.addField(QStringLiteral("Day"), FieldType::Date);
    r.open();
    const int rows = 1 + int(gen() % 60);
    for (int row = 0; row < rows; ++row) {
      r.append();
      for (int i = 0; i < r.fieldCount(); ++i)
        if (r.field(i)->dataType() != FieldType::AutoInc || i < keyCount)
          r.field(i)->setValue(randomValue(r.field(i)->dataType(), gen, i < keyCount));
      r.field(keyCount)->setValue(gen() % 8 == 0 ? QVariant() : QVariant(double(int(gen() % 2000) - 500) / 100.0));
      r.post();
    }
    if (seed % 4 == 1) {
      r.events.onFilterRecord = [](DataSet& t) { return t.fieldByName(QStringLiteral("Qty"))->asInteger() != 0; };
      r.setFiltered(true);
    } else if (seed % 4 == 2) {
      r.sortBy(QStringLiteral("Amount:D"));
    }
    if (r.isEmpty())
      continue;
    const QString format = seed % 3 == 0 ? QString() : QStringLiteral("0.00");
    MemDataSet byCodes, sorted;
    QHash<QString, int> index;
    groupedStructure(r, keys, byCodes, index, format);
    groupedStructure(r, keys, sorted, index, format);
    ASSERT_TRUE(TGroupByNavObjectList::GroupRows(r, byCodes, index));
    ASSERT_TRUE(TGroupByNavObjectList::GroupSortedRows(r, sorted, index));
    ASSERT_EQ(byCodes.recordCount(), sorted.recordCount()) << "seed " << seed;
    for (int i = 0; i < byCodes.fieldCount(); ++i)
      for (int row = 0; row < byCodes.recordCount(); ++row) {
        const QVariant a = byCodes.valueAt(row, byCodes.field(i));
        const QVariant b = sorted.valueAt(row, sorted.field(i));
        ASSERT_EQ(a.isValid(), b.isValid()) << "seed " << seed << " " << byCodes.field(i)->fieldName().toStdString();
        ASSERT_EQ(a, b) << "seed " << seed << " " << byCodes.field(i)->fieldName().toStdString() << " row " << row;
      }
  }
}

// Groups as many as the rows: their states for one folded column are kept
// (R keeps its order), for two they would outgrow the rows and R is sorted;
// either way the grouped table is that of the sorted walk.
TEST(GroupRows, GroupsAsManyAsTheRowsAreSortedWhenTheirStatesWouldOutgrowThem)
{
  constexpr int rows = 40000;
  for (const int folded : {1, 2}) {
    SCOPED_TRACE(folded);
    MemDataSet r;
    r.addField(QStringLiteral("K"), FieldType::Integer)->tag = 7;
    r.addField(QStringLiteral("Amount"), FieldType::Float);
    r.open();
    r.disableControls();
    for (int row = 0; row < rows; ++row) {
      r.append();
      r.field(0)->setAsInteger((row * 7919) % rows); // every key once, out of order
      r.field(1)->setAsFloat(row * 0.5);
      r.post();
    }
    r.enableControls();
    MemDataSet byCodes, sorted;
    QHash<QString, int> index;
    for (MemDataSet* g : {&byCodes, &sorted}) {
      g->addField(QStringLiteral("RecID"), FieldType::AutoInc);
      g->addField(QStringLiteral("K"), FieldType::Integer)->tag = 7;
      g->addField(QStringLiteral("Sum"), FieldType::Float)->tag = 1;
      if (folded == 2)
        g->addField(QStringLiteral("Last"), FieldType::Float)->tag = 11;
      g->open();
    }
    index.insert(QStringLiteral("SUM"), 1);
    index.insert(QStringLiteral("LAST"), 1);
    ASSERT_TRUE(TGroupByNavObjectList::GroupRows(r, byCodes, index));
    EXPECT_EQ(r.sortText().isEmpty(), folded == 1);
    ASSERT_TRUE(TGroupByNavObjectList::GroupSortedRows(r, sorted, index));
    ASSERT_EQ(byCodes.recordCount(), rows);
    for (int i = 0; i < byCodes.fieldCount(); ++i)
      EXPECT_EQ(column(byCodes, byCodes.field(i)->fieldName()), column(sorted, sorted.field(i)->fieldName()));
  }
}

// The table of the walk's two ways: every group-field kind, and whether the
// groups are told from codes, which leaves R in its order, or R is sorted.
class GroupWalkKinds : public ::testing::TestWithParam<KeyKind> {};

TEST_P(GroupWalkKinds, TextsWholeNumbersAndBooleansAreToldFromCodesTheOthersSorted)
{
  const KeyKind& kind = GetParam();
  MemDataSet r;
  r.addField(QStringLiteral("K"), kind.type, isStringType(kind.type) ? 20 : 0)->tag = 7;
  r.addField(QStringLiteral("Amount"), FieldType::Float);
  r.open();
  std::mt19937 gen{7};
  for (int row = 0; row < 12; ++row) {
    r.append();
    if (kind.type != FieldType::AutoInc)
      r.field(0)->setValue(randomValue(kind.type, gen, false));
    r.field(1)->setAsFloat(row);
    r.post();
  }
  MemDataSet g;
  g.addField(QStringLiteral("RecID"), FieldType::AutoInc);
  g.addField(QStringLiteral("K"), kind.type, isStringType(kind.type) ? 20 : 0)->tag = 7;
  g.addField(QStringLiteral("Sum"), FieldType::Float)->tag = 1;
  g.open();
  ASSERT_TRUE(TGroupByNavObjectList::GroupRows(r, g, {{QStringLiteral("SUM"), 1}}));
  EXPECT_EQ(r.sortText().isEmpty(), kind.byCodes);
  EXPECT_GE(g.recordCount(), 1);
  double total = 0;
  for (const QVariant& v : column(g, QStringLiteral("Sum")))
    total += v.toDouble();
  EXPECT_EQ(total, 66.0); // 0 + 1 + ... + 11, each row in one group
}

INSTANTIATE_TEST_SUITE_P(EveryFieldKind, GroupWalkKinds, ::testing::ValuesIn(kKeyKinds),
                         [](const ::testing::TestParamInfo<KeyKind>& info) { return std::string(info.param.name); });

} // namespace ReportGroupingTest
