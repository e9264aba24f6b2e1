/*
 * Checks the filter language by parsing filter texts against small in-memory tables and comparing
 * the IDs of the rows that pass with expected lists or with an equivalent way of selecting them.
 * An expression is parsed once for a data set and then evaluated against its current row, so most
 * checks walk the cursor from first to eof. The Staff tests share four rows rebuilt for each test,
 * and their expected lists depend on those exact values. Later tests build their own tables for
 * large whole numbers and for randomly filled rows read without moving the cursor.
 */
#include "DataSetFilterExpr.h"
#include "GlobalUClock.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// The IDs of the rows of ds that pass filter, in row order.
std::vector<int> passingIds(DataSet& ds, const Field& id, const QString& filter, const FilterSyntax& syntax = {})
{
  // Parsing comes before the walk, so a malformed filter throws before the cursor moves. The walk
  // leaves the cursor at the end; a caller that cares about the position must check it beforehand.
  auto expr = FilterExpression::parse(filter, ds, syntax);
  std::vector<int> out;
  for (ds.first(); !ds.eof(); ds.next())
    if (expr->evaluate())
      out.push_back(id.asInteger());
  return out;
}

// Staff rows for the filter language: Name, Dept, Hours, Hired (date), Stamp (date and time).
class Staff : public ::testing::Test {
protected:
  // Fields are added before the data set is opened. Changing a value in these rows changes the
  // expected ID lists in the Staff tests.
  void SetUp() override
  {
    id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
    name = ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
    dept = ds.addField(QStringLiteral("Dept"), FieldType::Integer);
    hours = ds.addField(QStringLiteral("Hours"), FieldType::Float);
    hired = ds.addField(QStringLiteral("Hired"), FieldType::Date);
    stamp = ds.addField(QStringLiteral("Stamp"), FieldType::DateTime);
    ds.open();
    add(1, QStringLiteral("Иванов"), 7, 8, QDate(2020, 3, 1), QDateTime(QDate(2024, 1, 5), QTime(9, 30, 15)));
    // The lower case, the blanks at both ends and the longer ending keep this name apart from row
    // 1 in comparisons of whole values, and give the trim functions something to remove.
    add(2, QStringLiteral("  иванова "), 9, 6.5, QDate(2019, 12, 31), QDateTime(QDate(2024, 2, 6), QTime(17, 5)));
    // Hours and both dates are Null here, and the name ends in a real asterisk, which tells a
    // literal '*' from a wildcard.
    add(3, QStringLiteral("Петров*"), 4, QVariant(), QVariant(), QVariant());
    add(4, QStringLiteral("O'Hara"), 12, 3, QDate(2021, 6, 15), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
  }
  void add(int i, const QString& n, int d, const QVariant& h, const QVariant& hd, const QVariant& st)
  {
    ds.append();
    id->setAsInteger(i);
    name->setAsString(n);
    dept->setAsInteger(d);
    // An invalid QVariant passed for h, hd or st leaves the field Null.
    hours->setValue(h);
    hired->setValue(hd);
    stamp->setValue(st);
    ds.post();
  }
  std::vector<int> passing(const QString& filter, const FilterSyntax& syntax = {})
  {
    return passingIds(ds, *id, filter, syntax);
  }
  MemDataSet ds;
  Field *id, *name, *dept, *hours, *hired, *stamp;
};

TEST_F(Staff, ArithmeticFunctionsAndDateLiteralsSelectTheRightRows)
{
  // Pins the time that GETDATE() reads. With 1 February 2024 at noon, the stamps of rows 1 and 4
  // lie before it and that of row 2 after it, whatever day the test runs.
  SetQorNow(QDateTime(QDate(2024, 2, 1), QTime(12, 0)));
  struct Case {
    const char* filter;
    std::vector<int> ids;
  };
  // Expected IDs follow from the four rows. For "(Hours - 1) * 2 >= 11" the hours 8, 6.5 and 3
  // give 14, 11 and 4, so rows 1 and 2 pass, and the Null of row 3 does not. For "Dept mod 4 = 0"
  // the departments 7, 9, 4 and 12 leave 3, 1, 0 and 0. SUBSTRING counts from 1: position 3 of
  // "O'Hara" starts at "H".
  const Case cases[] = {
      {"Hours * 2 > 12", {1, 2}},
      {"Hours + 1 = 9", {1}},
      {"(Hours - 1) * 2 >= 11", {1, 2}}, // a bracket groups arithmetic too
      {"-Hours < -5", {1, 2}},
      {"Dept div 4 = 2", {2}},           // 9 div 4
      {"Dept mod 4 = 0", {3, 4}},
      {"Dept / 0 = 1 or Hours / 0 IS NULL", {1, 2, 3, 4}}, // division by zero is Null
      {"Hours + 1 IS NULL", {3}},
      {"UPPER(Name) = 'ИВАНОВ'", {1}},
      {"TRIM(LOWER(Name)) = 'иванова'", {2}},
      {"TRIMLEFT(Name) = 'иванова '", {2}},
      {"TRIMRIGHT(Name) = '  иванова'", {2}},
      {"SUBSTRING(Name, 1, 3) = 'Ива'", {1}},
      {"SUBSTRING(Name, 3) = 'Hara'", {4}},
      {"YEAR(Hired) = 2020 or MONTH(Hired) = 12", {1, 2}},
      {"DAY(Hired) = 15", {4}},
      {"HOUR(Stamp) = 17 and MINUTE(Stamp) = 5 and SECOND(Stamp) = 0", {2}},
      {"SECOND(Stamp) = 59", {4}},
      {"Hired > 31.12.2019", {1, 4}},    // an unquoted dd.mm.yyyy is a date
      {"Hired = 1.3.2020", {1}},
      {"Stamp < GETDATE()", {1, 4}},
      {"Hired = DATE('2020/03/01', 'yyyy/mm/dd')", {1}},
      {"Hired >= DATE(43831)", {1, 4}},  // day number of 01.01.2020
      {"TIME(Stamp) > TIME('12:00', 'hh:nn')", {2, 4}},
      {"YEAR(Hired) + 1 = YEAR(Stamp)", {3}}, // two Null sides are equal, as "X = NULL" is
      {"YEAR(Stamp) - YEAR(Hired) = 4", {1}},
      {"Name + '!' = 'Иванов!'", {1}},   // texts join with +
  };
  for (const Case& c : cases)
    EXPECT_EQ(passing(QString::fromUtf8(c.filter)), c.ids) << c.filter;
  // The pinned time is not part of the fixture, so it has to be cleared here or it would carry
  // over into later tests.
  SetQorNow(QDateTime());
}

TEST_F(Staff, LikeUsesTheWildcardsOfTheSyntaxAndMatchesTheWholeValue)
{
  const FilterSyntax percent;
  // The members are the wildcard for a run of characters, the wildcard for one character, and
  // whether a trailing '*' in an "=" literal matches a prefix.
  const FilterSyntax masks{u'*', u'?', false};
  struct Case {
    const char* filter;
    const FilterSyntax* syntax;
    std::vector<int> ids;
  };
  // A doubled quote inside a literal stands for one apostrophe, so '?''Hara' matches "O'Hara" with
  // '?' taking the "O". A number is matched through its text, as '6.5' shows. Row 3 passes "Hours
  // not like '8'" because its Null does not match and the negation then holds.
  const Case cases[] = {
      {"Name like 'ив%'", &percent, {1}},           // whole value, without case: "  иванова " starts with blanks
      {"Name like '%иван%'", &percent, {1, 2}},
      {"Name like 'иванов'", &percent, {1}},
      {"Name like 'иван'", &percent, {}},
      {"Name like 'O_Hara'", &percent, {4}},
      {"Name not like '%ов%'", &percent, {4}},
      {"Name like 'Петров*'", &percent, {3}},       // '*' is an ordinary character here
      {"Name like 'ив*'", &masks, {1}},
      {"Name like '?''Hara'", &masks, {4}},
      {"Name like '%'", &masks, {}},                // '%' is an ordinary character with file masks
      {"UPPER(Name) like '*ОВА*'", &masks, {2}},
      {"Hours like '6.5'", &percent, {2}},
      {"Hours not like '8'", &percent, {2, 3, 4}},  // a Null never matches
  };
  for (const Case& c : cases)
    EXPECT_EQ(passing(QString::fromUtf8(c.filter), *c.syntax), c.ids) << c.filter;
}

TEST_F(Staff, PartialComparisonCanBeSwitchedOff)
{
  EXPECT_EQ(passing(QStringLiteral("Name = 'Петров*'")), (std::vector<int>{3}));
  // By default the asterisk makes this a prefix comparison: "Иванов" starts with "Иван", while row
  // 2 starts with blanks.
  EXPECT_EQ(passing(QStringLiteral("Name = 'Иван*'")), (std::vector<int>{1}));
  const FilterSyntax whole{u'%', u'_', false};
  // With the third member false the asterisk is an ordinary character, and no name is literally
  // "Иван*". The next check still finds row 3, whose name really ends in one.
  EXPECT_EQ(passing(QStringLiteral("Name = 'Иван*'"), whole), std::vector<int>{});
  EXPECT_EQ(passing(QStringLiteral("Name = 'Петров*'"), whole), (std::vector<int>{3}));
  // IN lists must obey the same switch as "=": 'Иван*' finds nothing and only the apostrophe name
  // remains.
  EXPECT_EQ(passing(QStringLiteral("Name IN ('Иван*', 'O''Hara')"), whole), (std::vector<int>{4}));
}

TEST_F(Staff, QuotedTrueStandsAsACondition)
{
  // A lone quoted text counts as a condition when it spells true or false, in either case; other
  // texts such as 'abc' are refused, as the next test checks.
  EXPECT_EQ(passing(QStringLiteral("'true'")), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(passing(QStringLiteral("Dept = 7 and 'TRUE'")), (std::vector<int>{1}));
  EXPECT_EQ(passing(QStringLiteral("'false' or Dept = 4")), (std::vector<int>{3}));
  EXPECT_EQ(passing(QStringLiteral("(Dept IN (7,9))\n and 'true'")), (std::vector<int>{1, 2}));
}

TEST_F(Staff, MalformedExpressionsAreRefusedWithTheFilterError)
{
  // Covers values standing where a condition is needed, an unclosed bracket, wrong argument
  // counts, missing operands, a date that does not exist, stray text after a pattern and an
  // unknown function. The error has to come from parse itself, before a row is evaluated.
  for (const char* bad :
       {"Hours", "Hours + 1", "Name", "'abc'", "5", "Dept = 7 and Hours", "NOT Hours", "(Hours + 1)",
        "UPPER(Name", "UPPER() = 'A'", "SUBSTRING(Name) = 'A'", "GETDATE(1) > 0", "Hours like", "Dept div = 1",
        "Hired = 31.02.2020", "Name like 'a' 'b'", "NOPE(Name) = 1"}) {
    EXPECT_THROW(FilterExpression::parse(QString::fromUtf8(bad), ds), EQorException) << bad;
  }
  // deep nesting is refused rather than overflowing the stack
  EXPECT_THROW(FilterExpression::parse(QString(5000, u'(') + QStringLiteral("Dept = 1") + QString(5000, u')'), ds),
               EQorException);
  // A run of minus signs nests without a single bracket, so a depth limit that counted brackets
  // alone would miss it.
  EXPECT_THROW(FilterExpression::parse(QString(5000, u'-') + QStringLiteral("Dept = 1"), ds), EQorException);
}

TEST_F(Staff, InListsOfLiteralsMatchLikeTheirComparisons)
{
  // each list against the same condition written with "=" and "or"
  const char* cases[][2] = {
      {"Name IN ('иванов', 'o''hara', 'x')", "Name = 'иванов' or Name = 'o''hara' or Name = 'x'"},
      {"Name NOT IN ('ИВАНОВ')", "not (Name = 'ИВАНОВ')"},
      {"Hours IN (8, 3)", "Hours = 8 or Hours = 3"},
      {"Hours NOT IN (8, 3)", "not (Hours = 8 or Hours = 3)"},
      {"Dept IN (7.0, 12)", "Dept = 7 or Dept = 12"},
      {"Dept IN ('7', 12)", "Dept = 7 or Dept = 12"},
      {"Name IN ('Петров*')", "Name = 'Петров*'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passing(QString::fromUtf8(c[0])), passing(QString::fromUtf8(c[1]))) << c[0];
    // Two empty results would agree without proving anything, so each pair must select at least
    // one row.
    EXPECT_FALSE(passing(QString::fromUtf8(c[0])).empty() && passing(QString::fromUtf8(c[1])).empty()) << c[0];
  }
  // number comparisons of a numeric field, Null included, as "X = NULL" and the rest read them
  for (const char* op : {"=", "<>", "<", ">", "<=", ">="})
    EXPECT_EQ(passing(QStringLiteral("Hours %1 6.5").arg(QLatin1String(op))),
              passing(QStringLiteral("Hours %1 '6.5'").arg(QLatin1String(op))))
        << op;
  // Row 3 passes because a Null differs from 8, whereas the ordering comparison below leaves it
  // out.
  EXPECT_EQ(passing(QStringLiteral("Hours <> 8")), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(passing(QStringLiteral("Hours >= 6.5")), (std::vector<int>{1, 2}));
  // a Null (Hours of row 3) is in no list, so NOT IN keeps it
  EXPECT_EQ(passing(QStringLiteral("Hours IN (8, 6.5, 3)")), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(passing(QStringLiteral("Hours NOT IN (8)")), (std::vector<int>{2, 3, 4}));
}

TEST_F(Staff, ATextFieldAgainstATextLiteralComparesAsTheLiteralAgainstTheField)
{
  // The field on the left is read in place; the literal on the left goes
  // the general way. A Null and an empty name besides the four.
  ds.append();
  // Only the ID is set, so the Name of row 5 stays Null. Row 6 gets an empty text that is not a
  // null QString, to keep the two cases apart.
  id->setAsInteger(5);
  ds.post();
  add(6, QString(QLatin1String("")), 1, 1, QVariant(), QVariant());
  // Swapping the sides of a comparison reverses its direction: "Name < 'x'" asks the same as "'x'
  // > Name". Equality and inequality stay as they are.
  const std::pair<const char*, const char*> ops[] = {{"=", "="}, {"<>", "<>"}, {"<", ">"},
                                                     {">", "<"}, {"<=", ">="}, {">=", "<="}};
  for (const char* literal : {"'иванов'", "'ИВАНОВ'", "''", "'Петров'", "'O''Hara'", "'  иванова '"}) {
    for (const auto& [op, mirrored] : ops) {
      const QString right = QStringLiteral("Name %1 %2").arg(QLatin1String(op), QString::fromUtf8(literal));
      const QString left = QStringLiteral("%2 %1 Name").arg(QLatin1String(mirrored), QString::fromUtf8(literal));
      EXPECT_EQ(passing(right), passing(left)) << right.toStdString();
    }
  }
  EXPECT_EQ(passing(QStringLiteral("Name = 'иванов'")), (std::vector<int>{1}));
  // The Null of row 5 and the empty text of row 6 both count as different from a non-empty
  // literal.
  EXPECT_EQ(passing(QStringLiteral("Name <> 'иванов'")), (std::vector<int>{2, 3, 4, 5, 6}));
  // Row 5 is absent because a Null is not less than a text, unlike the empty text of row 6.
  EXPECT_EQ(passing(QStringLiteral("Name < 'a'")), (std::vector<int>{2, 6})) << "blanks and the empty text come first";
  EXPECT_EQ(passing(QStringLiteral("Name = 'Петров*'")), (std::vector<int>{3})) << "a prefix match stays";
}

// A checked list is meant to stand between the brackets of an IN. "4) or (1=1" would close that
// bracket and add a condition of its own, so anything beyond comma-separated literals must raise.
// A minus may precede a number but not a field, hence "-3" passes and "-Dept" fails.
TEST_F(Staff, ALiteralListTakesValuesOnlyAndRefusesWhatWouldLeaveTheList)
{
  for (const char* good : {"7,9", " 7 , 9 ", "'A', 'O''Hara'", "-3, 2.5", "01.02.2020, NULL, TRUE"})
    EXPECT_NO_THROW(FilterExpression::checkLiteralList(QString::fromUtf8(good), ds)) << good;
  for (const char* bad : {"4) or (1=1", "4,", ",4", "Dept", "7 or 1=1", "'a')", "UPPER('a')", "-Dept", "(1=1)"}) {
    // The exception is caught by hand because its message is checked as well. ADD_FAILURE records
    // a text that was wrongly accepted and lets the loop go on.
    try {
      FilterExpression::checkLiteralList(QString::fromUtf8(bad), ds);
      ADD_FAILURE() << bad;
    } catch (const EQorException& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Грешка във филтъра")) || e.message().contains(QStringLiteral("не е намерено")))
          << bad << " " << e.message().toStdString();
    }
  }
}

TEST_F(Staff, TheDataSetReadsItsFilterInItsSyntax)
{
  ds.setFilterSyntax({u'*', u'?', false});
  ds.setFilterText(QStringLiteral("Name like 'иван*'"));
  ds.setFiltered(true);
  EXPECT_EQ(ds.recordCount(), 1);
  // Prefix matching is off in this syntax, so the asterisk matches the real one in the name of row
  // 3.
  ds.setFilterText(QStringLiteral("Name = 'Петров*'"));
  EXPECT_EQ(ds.recordCount(), 1);
  // Back to the default syntax, where '%' is the wildcard again. Filtering stays on, so
  // recordCount follows the new text without another setFiltered call.
  ds.setFilterSyntax({});
  ds.setFilterText(QStringLiteral("Name like 'иван%'"));
  EXPECT_EQ(ds.recordCount(), 1);
}

// Whole numbers of a LargeInt field compare as whole numbers, also past
// 2^53 where neighbours share one double.
TEST(FilterLargeInt, WholeNumbersCompareExactlyAboveTwoToTheFiftyThird)
{
  MemDataSet ds;
  Field* id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* l = ds.addField(QStringLiteral("L"), FieldType::LargeInt);
  ds.open();
  // As doubles, 9007199254740993 rounds to 9007199254740992, so rows 1 and 2 would look equal. The
  // maximum, a negative neighbour and a Null complete the set; IDs run from 1 in this order.
  const QList<QVariant> values = {qlonglong(9007199254740992LL), qlonglong(9007199254740993LL),
                                  qlonglong(std::numeric_limits<qint64>::max()), qlonglong(-9007199254740993LL),
                                  QVariant()};
  for (int i = 0; i < values.size(); ++i) {
    ds.append();
    id->setAsInteger(i + 1);
    l->setValue(values[i]);
    ds.post();
  }
  // "L > 9007199254740992" finds row 2 only if neither side passes through a double. Likewise
  // 9223372036854775806 and 9223372036854775807 both round to 2^63, yet row 3 must be greater than
  // the first. The Null of row 5 passes "<>" and NOT IN, but none of the ordering comparisons.
  const struct {
    const char* filter;
    std::vector<int> rows;
  } cases[] = {
      {"L > 9007199254740992", {2, 3}},
      {"L = 9007199254740993", {2}},
      {"L >= 9007199254740993", {2, 3}},
      {"L < 9007199254740993", {1, 4}},
      {"L <> 9007199254740992", {2, 3, 4, 5}},
      {"L < -9007199254740992", {4}},
      {"L = -9007199254740993", {4}},
      {"L = 9223372036854775807", {3}},
      {"L > 9223372036854775806", {3}},
      {"L = '9007199254740993'", {2}},
      {"9007199254740993 < L", {3}},
      {"L IN (9007199254740993)", {2}},
      {"L IN (9007199254740992, 1)", {1}},
      {"L NOT IN (9007199254740993, -9007199254740993)", {1, 3, 5}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(passingIds(ds, *id, QString::fromUtf8(c.filter)), c.rows) << c.filter;
}

// The rows a filter selects through visibleRowsWhere (each row read in
// place) against the cursor walking them, over random rows, the table sorted
// or some rows hidden by a record filter; a calculated field among those
// read. The cursor stays on its row and a pending edit is posted first.
TEST(FilterVisibleRows, RowsReadInPlaceSelectWhatTheCursorsWalkSelects)
{
  const char* const filters[] = {"Hours > 4", "Name <> 'Иванов' and Hours >= 2", "Dept in (3, 7, 9)",
                                 "Name = 'ив*' or Dept < 5", "Hired is null", "not (Half > 2)",
                                 "Name like '%а%'", "year(Hired) = 2021 or Hours <> 3"};
  for (int seed = 1; seed <= 40; ++seed) {
    // The seed fixes the rows, and a failure message names it. Values are taken from the generator
    // with "%" rather than through library distributions, whose results may differ between
    // standard libraries.
    std::mt19937 gen{std::uint32_t(seed)};
    MemDataSet ds;
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
    ds.addField(QStringLiteral("Dept"), FieldType::Integer);
    ds.addField(QStringLiteral("Hours"), FieldType::Float);
    ds.addField(QStringLiteral("Hired"), FieldType::Date);
    ds.addField(QStringLiteral("Half"), FieldType::Float, 0, FieldKind::Calculated);
    // Half stays Null when Hours is Null, so "not (Half > 2)" also meets a Null calculated value.
    ds.events.onCalcFields = [](DataSet& t) {
      const Field* hours = t.fieldByName(QStringLiteral("Hours"));
      if (!hours->isNull())
        t.fieldByName(QStringLiteral("Half"))->setAsFloat(hours->asFloat() / 2);
    };
    ds.open();
    static const char* const names[] = {"Иванов", "иванова", "Петрова", "O'Hara", "Ана"};
    // Between 0 and 79 rows, so an empty table is possible and the cursor moves below have to
    // allow for it.
    const int rows = int(gen() % 80);
    for (int r = 0; r < rows; ++r) {
      ds.append();
      ds.field(0)->setAsInteger(r + 1);
      if (gen() % 7 != 0)
        ds.field(1)->setAsString(QString::fromUtf8(names[gen() % 5]));
      ds.field(2)->setAsInteger(int(gen() % 12));
      // About one row in five keeps a Null. The others get quarter steps from 0 to 9.75, which a
      // double holds exactly, as it does their halves, so rounding cannot blur the comparisons.
      if (gen() % 5 != 0)
        ds.field(3)->setAsFloat(double(gen() % 40) / 4);
      if (gen() % 4 != 0)
        ds.field(4)->setValue(QDate(2019, 1, 1).addDays(int(gen() % 1500)));
      ds.post();
    }
    // Seeds take turns: remainder 1 sorts the table, remainder 2 hides the rows of department 4,
    // and remainder 0 leaves it plain.
    if (seed % 3 == 1)
      ds.sortBy(QStringLiteral("Name;Hours:D"));
    if (seed % 3 == 2) {
      ds.events.onFilterRecord = [](DataSet& t) { return t.fieldByName(QStringLiteral("Dept"))->asInteger() != 4; };
      ds.setFiltered(true);
    }
    const Field* id = ds.field(0);
    for (const char* filter : filters) {
      ds.first();
      // An empty table has no row to edit, and a recordCount of 0 would make the "%" below divide
      // by zero.
      if (!ds.isEmpty()) {
        ds.moveBy(int(gen() % std::uint32_t(ds.recordCount())));
        ds.edit();
        // Writing back the same department leaves the data, the sort order and the record filter's
        // verdict unchanged, while the data set still has an edit to post.
        ds.field(2)->setAsInteger(ds.field(2)->asInteger()); // a pending edit, posted first
      }
      // Taken while the edit is still pending, so the later comparison covers both the posting and
      // the reading in place.
      const Bookmark at = ds.bookmark();
      auto expr = FilterExpression::parse(QString::fromUtf8(filter), ds);
      std::vector<int> inPlace;
      // The callback takes no row argument: visibleRowsWhere makes the fields of ds read the row
      // being tested, and the expression sees it through them. The results are row numbers for
      // valueAt, not IDs.
      for (const int row : ds.visibleRowsWhere([&] { return expr->evaluate(); }))
        inPlace.push_back(ds.valueAt(row, id).toInt());
      EXPECT_EQ(ds.state(), DataSetState::Browse);
      EXPECT_EQ(ds.bookmark(), at) << "seed " << seed << ": the cursor stays";
      // This comparison comes last because passingIds moves the cursor, which would spoil the
      // bookmark check. Comparing vectors also requires the same row order, which matters for the
      // sorted seeds.
      EXPECT_EQ(inPlace, passingIds(ds, *id, QString::fromUtf8(filter))) << "seed " << seed << ": " << filter;
    }
  }
}

} // namespace
