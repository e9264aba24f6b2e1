/*
 * Exercises the in-memory table and what hangs on it: field conversion, cursor moves, sorting,
 * filtering, locating, bookmarks, edits with their events, master-detail links, lookup fields,
 * data sources and the column store. Rows enter through append, field setters and post, or through
 * the bulk append calls, and are read back by cursor or by index. Tests on the People fixture
 * mostly compare the list of IDs in visible order, which checks both which rows show and how they
 * are ordered. The sort tests on thousands of rows build the expected order with a stable sort
 * over the data set's own comparator. Record numbers count from 1, while the index given to
 * valueAt and rowAt counts from 0.
 */
#include "DataSetFilterExpr.h"
#include "DataSource.h"
#include "MemDataSet.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Five people; Born of the third is Null, Name of the fourth is empty text.
class People : public ::testing::Test {
protected:
  // GoogleTest makes a new fixture object and calls this before each test, so a test may delete,
  // sort or filter rows without touching the next one.
  void SetUp() override
  {
    ds.name = QStringLiteral("People");
    id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
    nm = ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
    born = ds.addField(QStringLiteral("Born"), FieldType::Date);
    amount = ds.addField(QStringLiteral("Amount"), FieldType::Currency);
    active = ds.addField(QStringLiteral("Active"), FieldType::Boolean);
    ds.open();
    // The values are picked so that columns disagree in order: by Amount the rows stay 1 to 5, by
    // Born they run 3 (Null), 4, 1, 5, 2. Rows 2 and 5 have names that differ only in letter case,
    // which gives the stability and case checks a tie to work on. Changing a value here changes
    // the expected lists in many tests.
    add(1, QStringLiteral("Петър"), QDate(1980, 5, 1), 10.5, true);
    add(2, QStringLiteral("ана"), QDate(1990, 1, 2), 20, false);
    add(3, QStringLiteral("Борис"), QVariant(), 30, true);
    add(4, QString(""), QDate(1970, 3, 4), 40, false);
    add(5, QStringLiteral("Ана"), QDate(1985, 7, 8), 50, true);
  }
  // Name and date are passed as QVariant so that an invalid one can store Null, which the typed
  // setters for the other fields cannot express. After the post the cursor rests on the new row.
  void add(int i, const QVariant& n, const QVariant& b, double a, bool act)
  {
    ds.append();
    id->setAsInteger(i);
    nm->setValue(n);
    born->setValue(b);
    amount->setAsFloat(a);
    active->setAsBoolean(act);
    ds.post();
  }
  // Reads through the cursor, so the list follows the sort, filter text and filter handler in
  // force. The walk guard detaches the scroll handlers and puts the cursor back when it leaves
  // scope, so a test can call this between its own moves.
  std::vector<int> ids()
  {
    std::vector<int> out;
    DataSetWalk walk(ds);
    for (ds.first(); !ds.eof(); ds.next())
      out.push_back(id->asInteger());
    return out;
  }
  MemDataSet ds;
  // Set by SetUp from what addField returns and without a value before that; the tests use them
  // but never delete them.
  Field *id, *nm, *born, *amount, *active;
};

TEST_F(People, NullIsDistinctFromEmptyText)
{
  ds.setRecNo(4);
  EXPECT_FALSE(nm->isNull());
  // QString compares a null and an empty string as equal, so this line alone could not tell Null
  // from empty text; the isNull check above it does.
  EXPECT_EQ(nm->asString(), QString(""));
  ds.setRecNo(3);
  EXPECT_TRUE(born->isNull());
  // A Null field gives an invalid QVariant, not a valid one that holds an empty date.
  EXPECT_FALSE(born->value().isValid());
  EXPECT_EQ(born->asString(), QString());
  // Still on record 3, which has a name. Clearing it must give a real Null in a text field too,
  // and the Null must survive the post.
  ds.edit();
  nm->clear();
  ds.post();
  EXPECT_TRUE(nm->isNull());
  ds.edit();
  // A number has no empty value of its own, so empty text means Null here, whereas a text field
  // can hold an empty text apart from Null.
  amount->setAsString(QString());
  EXPECT_TRUE(amount->isNull()) << "empty text clears a number";
  ds.cancel();
  // The cancel drops only the edit begun after the post, so the stored 30 returns.
  EXPECT_DOUBLE_EQ(amount->asFloat(), 30);
}

// One assignment of a text to a field of the given type. When ok is false the conversion must
// throw and back is not read.
struct ConvertCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // or underscores, as GoogleTest demands.
  const char* name;
  FieldType type;
  const char* text;
  bool ok;
  const char* back; // asString after assignment
};

// Carries no state; each case builds a one-field table of its own in the test body.
class Conversions : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(Conversions, AssignTextAndReadBack)
{
  const ConvertCase& c = GetParam();
  MemDataSet t;
  Field* f = t.addField(QStringLiteral("F"), c.type, 20);
  t.open();
  t.append();
  // A good value goes in first, so that a refused text has something to leave intact. Date and
  // time types do not get "1" but a text of their own form below.
  if (!isDateTimeType(c.type))
    f->setAsString(QStringLiteral("1"));
  if (c.type == FieldType::Date || c.type == FieldType::DateTime)
    f->setAsString(QStringLiteral("01.01.2000"));
  if (c.type == FieldType::Time)
    f->setAsString(QStringLiteral("01:00:00"));
  // Read back from the field rather than taken from the text assigned, since a type may show its
  // value in another form, as Boolean shows "true" as "True".
  const QString before = f->asString();
  if (c.ok) {
    f->setAsString(QString::fromUtf8(c.text));
    EXPECT_EQ(f->asString(), QString::fromUtf8(c.back));
  } else {
    // The order matters for a maintainer of the setters: the text must be converted in full before
    // the stored value is touched, or the next check finds the old value gone.
    EXPECT_THROW(f->setAsString(QString::fromUtf8(c.text)), EConvertError);
    EXPECT_EQ(f->asString(), before) << "a failed conversion keeps the value";
  }
}

// The pairs mark the borders of each type. 99999999999 is beyond the 32-bit limit of 2147483647,
// so Integer refuses what LargeInt takes. Blanks around a number are dropped but those in a text
// stay. ISO dates are read yet shown with dots, 31 February is refused, and a DateTime at midnight
// shows its date alone.
const ConvertCase kConvertCases[] = {
    {"IntegerOk", FieldType::Integer, " 42 ", true, "42"},
    {"IntegerBad", FieldType::Integer, "4x", false, ""},
    {"IntegerOverflow", FieldType::Integer, "99999999999", false, ""},
    {"LargeInt", FieldType::LargeInt, "99999999999", true, "99999999999"},
    {"FloatDot", FieldType::Float, "12.5", true, "12.5"},
    {"FloatBad", FieldType::Float, "12,5a", false, ""},
    {"BooleanTrue", FieldType::Boolean, "true", true, "True"},
    {"BooleanBad", FieldType::Boolean, "maybe", false, ""},
    {"DateDots", FieldType::Date, "01.03.2024", true, "01.03.2024"},
    {"DateIso", FieldType::Date, "2024-03-01", true, "01.03.2024"},
    {"DateBad", FieldType::Date, "31.02.2024", false, ""},
    {"DateTimeNoTime", FieldType::DateTime, "01.03.2024 00:00:00", true, "01.03.2024"},
    {"DateTimeWithTime", FieldType::DateTime, "01.03.2024 08:05:09", true, "01.03.2024 08:05:09"},
    {"Time", FieldType::Time, "23:59:58", true, "23:59:58"},
    {"StringKeepsSpaces", FieldType::WideString, " a ", true, " a "},
};

// The lambda supplies the readable suffix, so a case runs under a name such as
// Fields/Conversions.AssignTextAndReadBack/IntegerOk and can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Fields, Conversions, ::testing::ValuesIn(kConvertCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A day number counts days from 30 December 1899, with the time of day as the fraction. So noon on
// 1 January 1900, two days later, is 2 + 0.5 = 2.5.
TEST(DayNumbers, CountFromDayZero)
{
  EXPECT_DOUBLE_EQ(DayNumberFromDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0);
  EXPECT_DOUBLE_EQ(DayNumberFromDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
  // Before day zero the time is added away from zero: 29 December is day -1 and 6:00 is a quarter
  // of a day, giving -(1 + 0.25) = -1.25. Plain arithmetic on the time line would give -0.75, so
  // code that treats the number as a simple offset is wrong for such dates.
  EXPECT_DOUBLE_EQ(DayNumberFromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
  // in the wall-clock form
  EXPECT_EQ(DateTimeFromDayNumber(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
  // QDateTime equality compares instants, so the expected value must name UTC; with local time the
  // comparison would fail wherever the zone has an offset.
  EXPECT_EQ(DateTimeFromDayNumber(45352.5), QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
}

TEST_F(People, CursorMovesAndReportsEnds)
{
  ds.first();
  EXPECT_TRUE(ds.bof());
  EXPECT_EQ(ds.recNo(), 1);
  // moveBy returns the signed number of rows really passed, which may be less than asked.
  EXPECT_EQ(ds.moveBy(3), 3);
  EXPECT_EQ(ds.recNo(), 4);
  // From row 4 of 5 just one row is left, so asking for 10 gives 1, and running into the end sets
  // eof.
  EXPECT_EQ(ds.moveBy(10), 1);
  EXPECT_TRUE(ds.eof());
  // At the end a further next() must neither throw nor clear eof; loops of the form "until eof"
  // rest on this.
  ds.next();
  EXPECT_TRUE(ds.eof());
  // Back from row 5 to row 1 is four rows, hence -4 and not -10.
  EXPECT_EQ(ds.moveBy(-10), -4);
  EXPECT_TRUE(ds.bof());
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ds.recordCount(), 5);
}

TEST_F(People, SortIsStableWithNullsFirstAndFoldsCase)
{
  ASSERT_TRUE(ds.sortBy(QStringLiteral("Name")));
  // "" < "ана" == "Ана" (kept in insertion order) < "Борис" < "Петър"
  EXPECT_EQ(ids(), (std::vector<int>{4, 2, 5, 3, 1}));
  // The Null of row 3 comes first, then the years 1970, 1980, 1985 and 1990.
  ASSERT_TRUE(ds.sortBy(QStringLiteral("Born")));
  EXPECT_EQ(ids(), (std::vector<int>{3, 4, 1, 5, 2}));
  // False sorts before true, so rows 2 and 4 lead, the later birth date first. Among the true rows
  // the Null of row 3 comes last, because ":D" turns the place of Null round along with the
  // values.
  ASSERT_TRUE(ds.sortBy(QStringLiteral("Active;Born:D")));
  EXPECT_EQ(ids(), (std::vector<int>{2, 4, 5, 1, 3}));
  // "DESC" after a blank means the same as ":D".
  ASSERT_TRUE(ds.sortBy(QStringLiteral("Amount DESC")));
  EXPECT_EQ(ids(), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_THROW(ds.sortBy(QStringLiteral("Nope")), EQorException);
  // An empty sort text brings back the order of insertion, whatever sorts came before.
  ASSERT_TRUE(ds.sortBy(QString()));
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(People, CaseSensitiveSortKeepsFoldedOrderAndPutsTheCapitalFirst)
{
  // Row 6 repeats the name of row 2 letter for letter, to show that ties stay in insertion order
  // even when case counts; row 7 adds a third spelling, all capitals.
  add(6, QStringLiteral("ана"), QDate(1991, 1, 1), 60, true);
  add(7, QStringLiteral("АНА"), QDate(1992, 1, 1), 70, true);
  ds.setCaseSensitiveSort(true);
  // Nothing has been sorted yet, so choosing the case mode must not by itself pass for a sort.
  EXPECT_FALSE(ds.sortedBy(QStringLiteral("Name")));
  ASSERT_TRUE(ds.sortBy(QStringLiteral("Name")));
  EXPECT_TRUE(ds.sortedBy(QStringLiteral("Name")));
  // "" < "АНА" < "Ана" < "ана" (2 before 6: stable) < "Борис" < "Петър"
  EXPECT_EQ(ids(), (std::vector<int>{4, 7, 5, 2, 6, 3, 1}));
  // Descending reverses the comparison and not the finished list: rows 2 and 6 are equal and keep
  // that order, where a plain reversal of the list above would put 6 before 2.
  ASSERT_TRUE(ds.sortBy(QStringLiteral("Name:D")));
  EXPECT_EQ(ids(), (std::vector<int>{1, 3, 2, 6, 5, 7, 4}));
  // With the exact flag, case is only the tie-breaker after the folded texts came out equal, and
  // the capital goes first.
  EXPECT_EQ(DataSet::compareText(u"Ана", u"ана", true), -1);
  EXPECT_EQ(DataSet::compareText(u"Ана", u"ана"), 0);
  EXPECT_EQ(DataSet::compareText(u"ана", u"Ана", true), 1);
  EXPECT_EQ(DataSet::compareText(u"Ана", u"Ана", true), 0);
  // The folded texts already differ, since one is the beginning of the other, so the shorter goes
  // first and case has no say.
  EXPECT_EQ(DataSet::compareText(u"Ана", u"анаб", true), -1);
  // The rows still lie in the case-sensitive order, so after the switch the same sort text must
  // not count as done; a caller that trusted it would skip a needed sort.
  ds.setCaseSensitiveSort(false);
  EXPECT_FALSE(ds.sortedBy(QStringLiteral("Name:D")));
}

// Compares cells by field and row across two tables, which works because the caller hands over a
// field of each table along with the row rowAt gives for it.
TEST(CompareValues, RowsOfAFieldAndItsCopyInAnotherTable)
{
  MemDataSet a, b;
  for (MemDataSet* t : {&a, &b}) {
    t->addField(QStringLiteral("Name"), FieldType::WideString, 20);
    t->addField(QStringLiteral("N"), FieldType::Integer);
    t->open();
  }
  auto add = [](MemDataSet& t, const QVariant& name, const QVariant& n) {
    t.append();
    t.field(0)->setValue(name);
    t.field(1)->setValue(n);
    t.post();
  };
  add(a, QStringLiteral("Ана"), 2);
  // The same name in small letters with a Null number, then the exact name with a larger number:
  // one row for the case flag and the Null rule, one for equality and plain order.
  add(b, QStringLiteral("ана"), QVariant());
  add(b, QStringLiteral("Ана"), 3);
  const Field &an = *a.field(0), &bn = *b.field(0), &ai = *a.field(1), &bi = *b.field(1);
  EXPECT_EQ(DataSet::compareValues(an, a.rowAt(0), bn, b.rowAt(0)), 0);
  EXPECT_EQ(DataSet::compareValues(an, a.rowAt(0), bn, b.rowAt(0), true), -1);
  EXPECT_EQ(DataSet::compareValues(an, a.rowAt(0), bn, b.rowAt(1), true), 0);
  // 2 against Null gives 1, the same "Null first" rule the sort uses.
  EXPECT_EQ(DataSet::compareValues(ai, a.rowAt(0), bi, b.rowAt(0)), 1) << "Null comes first";
  EXPECT_EQ(DataSet::compareValues(ai, a.rowAt(0), bi, b.rowAt(1)), -1);
  // A text and an integer column have no common order, so the call throws rather than guess one.
  EXPECT_THROW(DataSet::compareValues(an, a.rowAt(0), bi, b.rowAt(1)), EQorException);
}

TEST_F(People, PostedRowTakesItsPlaceInTheSortOrder)
{
  ds.sortBy(QStringLiteral("Amount"));
  ds.append();
  id->setAsInteger(6);
  // 25 lies between the 20 of row 2 and the 30 of row 3, so the post moves the appended row from
  // the end to place 3. Name, Born and Active are left unset, which a post accepts.
  amount->setAsFloat(25);
  ds.post();
  EXPECT_EQ(id->asInteger(), 6) << "the cursor stays on the posted row";
  EXPECT_EQ(ds.recNo(), 3);
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 6, 3, 4, 5}));
}

TEST_F(People, BookmarkFindsItsRowAfterSortAndFilter)
{
  ds.locate(QStringLiteral("ID"), 3);
  const Bookmark b = ds.bookmark();
  // A bookmark must survive the trip through text, so the copy read back has to equal the one it
  // came from and find the same row below.
  const Bookmark copy = Bookmark::fromString(b.toString());
  EXPECT_EQ(copy, b);
  ds.sortBy(QStringLiteral("Amount:D"));
  ds.first();
  ASSERT_TRUE(ds.gotoBookmark(copy));
  EXPECT_EQ(id->asInteger(), 3);
  EXPECT_EQ(ds.recNo(), 3);
  // The handler reads the field and not an argument, so while rows are being tested the fields
  // must show the row in question. Under "Amount:D" the active rows are 5, 3, 1, which puts row 3
  // at place 2.
  ds.events.onFilterRecord = [this](DataSet&) { return active->asBoolean(); };
  ds.setFiltered(true);
  ds.last();
  ASSERT_TRUE(ds.gotoBookmark(b));
  EXPECT_EQ(id->asInteger(), 3);
  EXPECT_EQ(ds.recNo(), 2);
  ds.locate(QStringLiteral("ID"), 5);
  const Bookmark five = ds.bookmark();
  // Bookmarks compare by the present order and not by age or ID: with the largest amount first,
  // row 5 stands before row 3.
  EXPECT_LT(ds.compareBookmarks(five, b), 0);
  ds.events.onFilterRecord = [this](DataSet&) { return !active->asBoolean(); };
  // The handler was swapped while the filter was already on, so the rows have to be asked again
  // before the new condition shows.
  ds.refilter();
  // The two calls answer different questions: gotoBookmark needs the row to be visible,
  // bookmarkValid only needs it to exist. A filtered-out row fails the first and passes the
  // second.
  EXPECT_FALSE(ds.gotoBookmark(b)) << "filtered out";
  EXPECT_TRUE(ds.bookmarkValid(b));
  ds.setFiltered(false);
  ASSERT_TRUE(ds.gotoBookmark(b));
  // Deleting ends the bookmark for good, so from here both calls say no.
  ds.deleteRecord();
  EXPECT_FALSE(ds.bookmarkValid(b));
  EXPECT_FALSE(ds.gotoBookmark(b));
}

TEST_F(People, RecordCountAndNumberFollowTheFilter)
{
  // Amounts 20, 30, 40 and 50 pass, so the count is 4 and the first visible row is ID 2 with
  // record number 1.
  ds.events.onFilterRecord = [this](DataSet&) { return amount->asFloat() > 15; };
  ds.setFiltered(true);
  EXPECT_EQ(ds.recordCount(), 4);
  ds.first();
  EXPECT_EQ(id->asInteger(), 2);
  ds.last();
  EXPECT_EQ(ds.recNo(), 4);
  // With the default syntax a trailing star makes "=" compare the beginning only, so the name part
  // finds rows 2 and 5, and the Null date adds row 3. The handler is still set, and these three
  // pass it as well.
  ds.setFilterText(QStringLiteral("Name = 'ан*' or Born IS NULL"));
  EXPECT_EQ(ids(), (std::vector<int>{2, 3, 5}));
  ds.events.onFilterRecord = nullptr;
  // Only rows 2 and 5 are born in 1985 or later, and row 5 is active. The quoted text is converted
  // to a date before it is compared.
  ds.setFilterText(QStringLiteral("Born >= '01.01.1985' AND NOT Active"));
  EXPECT_EQ(ids(), (std::vector<int>{2}));
  // The brackets mark a field name. Row 4 falls to the amount, and row 2, though not active, comes
  // in by the second half of the "or".
  ds.setFilterText(QStringLiteral("[Amount] <> 40 and (Active = TRUE or ID = 2)"));
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 5}));
  // Both an unfinished expression and an unknown field name are refused when the text is set, not
  // later when a row is tested.
  EXPECT_THROW(ds.setFilterText(QStringLiteral("Amount >")), EQorException);
  EXPECT_THROW(ds.setFilterText(QStringLiteral("Missing = 1")), EQorException);
  ds.setFiltered(false);
  EXPECT_EQ(ds.recordCount(), 5);
}

TEST_F(People, InListKeepsExactlyTheListedRows)
{
  struct Case {
    const char* filter;
    std::vector<int> ids;
  };
  // In the fifth case NOT holds only the list test: rows 3, 4 and 5 pass it and the name adds row
  // 1; were NOT to cover the whole "or", row 1 would be missing. In 'it''s' the doubled quote
  // stands for one. The last case shows that an entry is no prefix, since 'Ан' finds nothing, and
  // that '' finds the empty name of row 4.
  const Case cases[] = {
      {"Name IN ('ана', 'Борис')", {2, 3, 5}}, // texts compare without case
      {"Name NOT IN ('ана', 'Борис')", {1, 4}},
      {"ID in (5,1 , 3)", {1, 3, 5}},
      {"Amount IN (20, 40) AND NOT Active", {2, 4}},
      {"NOT ID IN (1, 2) OR [Name] in ('Петър')", {1, 3, 4, 5}},
      {"Born IN ('02.01.1990', '04.03.1970')", {2, 4}},
      {"Born NOT IN ('02.01.1990')", {1, 3, 4, 5}}, // a Null date equals none of them
      {"Name IN ('it''s')", {}},
      {"Name IN ('АНА', 'бОРИС', 'Ан', '')", {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    ds.setFilterText(QString::fromUtf8(c.filter));
    ds.setFiltered(true);
    EXPECT_EQ(ids(), c.ids) << c.filter;
  }
  // Each of these breaks the grammar at another point: no brackets, no closing bracket, an empty
  // list, NOT before "=", and a comma with nothing after it.
  for (const char* bad : {"ID IN 1, 2", "ID IN (1, 2", "ID IN ()", "ID NOT = 1", "ID IN (1,)"})
    EXPECT_THROW(ds.setFilterText(QString::fromLatin1(bad)), EQorException) << bad;
}

TEST_F(People, LikeMatchesAsAFileMaskWithoutRegardToCase)
{
  struct Case {
    const char* filter;
    std::vector<int> ids;
  };
  // The three parts are the mark for any run of characters, the mark for a single one, and whether
  // "=" takes a trailing mark as a partial compare. They are set before the filter texts, which
  // are written with these marks.
  ds.setFilterSyntax({u'*', u'?', true});
  // The date case shows that a mask is matched against the text of a field that is no text itself;
  // even a lone star leaves out row 3, whose date is Null.
  const Case cases[] = {
      {"Name like 'ан*'", {2, 5}},
      {"Name like '*Р*'", {1, 3}},        // "Петър", "Борис": any run on both sides
      {"Name like '?о*'", {3}},           // one character, then "о"
      {"Name like 'ана'", {2, 5}},        // the whole text, no case
      {"Name like 'ан'", {}},             // a mask is no prefix
      {"Name NOT like '*а*'", {1, 3, 4}}, // negated; the empty name passes
      {"Name like '*' and ID > 3", {4, 5}},
      {"Born like '*'", {1, 2, 4, 5}},    // a Null value matches no mask
  };
  for (const Case& c : cases) {
    ds.setFilterText(QString::fromUtf8(c.filter));
    ds.setFiltered(true);
    EXPECT_EQ(ids(), c.ids) << c.filter;
  }
  // A mask missing, a bracket where the mask belongs, and a LIKE with no field in front of it.
  for (const char* bad : {"Name like", "Name like (", "like 'a'"})
    EXPECT_THROW(ds.setFilterText(QString::fromLatin1(bad)), EQorException) << bad;
}

TEST_F(People, WithoutPartialCompareAStarIsPartOfTheText)
{
  // A parsed expression belongs to the data set given and reads its current row at each
  // evaluate(), so one parse can be asked about several rows.
  auto partial = FilterExpression::parse(QStringLiteral("Name = 'ан*'"), ds);
  const FilterSyntax noPartial{u'%', u'_', false};
  auto whole = FilterExpression::parse(QStringLiteral("Name = 'ан*'"), ds, noPartial);
  auto inWhole = FilterExpression::parse(QStringLiteral("Name in ('ан*')"), ds, noPartial);
  ds.setRecNo(2);
  // Row 2 is "ана". As a partial compare "ан*" matches its beginning; taken as whole text the
  // third characters "*" and "а" differ.
  EXPECT_TRUE(partial->evaluate());
  EXPECT_FALSE(whole->evaluate());
  EXPECT_FALSE(inWhole->evaluate());
  // The row is still being inserted when the expressions are evaluated, so they must read the
  // values under edit and not only posted ones. The cancel at the end removes it again.
  ds.append();
  nm->setAsString(QStringLiteral("АН*"));
  EXPECT_TRUE(whole->evaluate()) << "the star matches itself, the case still folds";
  ds.cancel();
}

TEST_F(People, LocateWithOptionsAndLookup)
{
  // Without options the search heeds case and wants the whole value, so the capitals find nothing.
  EXPECT_FALSE(ds.locate(QStringLiteral("Name"), QStringLiteral("АНА")));
  // The two options are: ignore case, and accept the beginning of the value. Rows 2 and 5 both
  // fit, and the first in visible order wins.
  EXPECT_TRUE(ds.locate(QStringLiteral("Name"), QStringLiteral("АНА"), {true, false}));
  EXPECT_EQ(id->asInteger(), 2);
  // With several key fields the values match by position and all must fit. The name alone would
  // give row 2, but that row is not active.
  EXPECT_TRUE(ds.locate(QStringLiteral("Name;Active"), {QStringLiteral("ана"), true}, {true, false}));
  EXPECT_EQ(id->asInteger(), 5);
  EXPECT_TRUE(ds.locate(QStringLiteral("Name"), QStringLiteral("Бо"), {false, true}));
  EXPECT_EQ(id->asInteger(), 3);
  // An invalid QVariant searches for Null, which row 3 has in Born.
  EXPECT_TRUE(ds.locate(QStringLiteral("Born"), QVariant()));
  EXPECT_EQ(id->asInteger(), 3);
  EXPECT_TRUE(ds.locate(QStringLiteral("Born"), QStringLiteral("04.03.1970")));
  EXPECT_EQ(id->asInteger(), 4);
  // A value that cannot become an integer counts as "not found" and does not throw. The cursor
  // stays where it was, on ID 4, as the check after the lookup confirms.
  EXPECT_FALSE(ds.locate(QStringLiteral("ID"), QStringLiteral("x")));
  EXPECT_EQ(ds.lookup(QStringLiteral("ID"), {5}, QStringLiteral("Name")).toString(), QStringLiteral("Ана"));
  EXPECT_EQ(id->asInteger(), 4) << "lookup does not move";
  // No row has ID 9. An invalid result is the sign for that, so a caller cannot tell it from a
  // found row whose field is Null.
  EXPECT_FALSE(ds.lookup(QStringLiteral("ID"), {9}, QStringLiteral("Name")).isValid());
}

TEST_F(People, CheckBrowseModeDropsAnUnmodifiedInsertAndPostsAnEdit)
{
  ds.append();
  // A row under insertion counts at once, before any post.
  EXPECT_EQ(ds.recordCount(), 6);
  // The appended row was never written to, so leaving it drops the row, where a post would have
  // stored a blank one.
  ds.checkBrowseMode();
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_EQ(ds.recordCount(), 5);
  ds.first();
  ds.edit();
  nm->setAsString(QStringLiteral("Иван"));
  // Here a value was changed, so the same call posts instead of dropping.
  ds.checkBrowseMode();
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_EQ(nm->asString(), QStringLiteral("Иван"));
  // Moving the cursor posts a pending insert that was changed.
  ds.append();
  id->setAsInteger(6);
  // Any code that moves the cursor may thus store a pending row and fire the post events; cancel
  // first if the row is not wanted.
  ds.first();
  EXPECT_EQ(ds.recordCount(), 6);
  EXPECT_THROW(nm->setAsString(QStringLiteral("x")), EQorException) << "browse state";
}

TEST_F(People, SilentAbortInBeforePostKeepsTheEdit)
{
  ds.first();
  // The handler runs before anything is stored, and throwing from it is the way to refuse a post.
  ds.events.beforePost = [this](DataSet&) {
    if (amount->asFloat() < 0)
      throw EAbortQor();
  };
  ds.edit();
  amount->setAsFloat(-1);
  EXPECT_THROW(ds.post(), EAbortQor);
  // After the refusal the table must still be in the edit with its changes, so that the user's
  // input can be corrected and posted again, as the lines below do with 1.
  EXPECT_EQ(ds.state(), DataSetState::Edit);
  EXPECT_TRUE(ds.modified());
  amount->setAsFloat(1);
  ds.post();
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_DOUBLE_EQ(amount->asFloat(), 1);
}

TEST_F(People, CancelRestoresEditAndRemovesInsert)
{
  ds.setRecNo(2);
  // Two fields change, one to a new text and one to Null, so the cancel has to bring back the
  // whole row and not just the last field written.
  ds.edit();
  nm->setAsString(QStringLiteral("X"));
  born->clear();
  ds.cancel();
  EXPECT_EQ(nm->asString(), QStringLiteral("ана"));
  EXPECT_EQ(born->asDateTime().date(), QDate(1990, 1, 2));
  // insert puts the new row in front of the current one, so it takes record number 2 and the old
  // row 2 moves to 3; append would put it at the end.
  ds.insert();
  EXPECT_EQ(ds.recNo(), 2);
  id->setAsInteger(9);
  ds.cancel();
  EXPECT_EQ(ds.recordCount(), 5);
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Placed anew because the cancel need not have left the cursor on row 2. This time the insert is
  // posted, and without a sort it stays where it was put.
  ds.setRecNo(2);
  ds.insert();
  id->setAsInteger(9);
  ds.post();
  EXPECT_EQ(ids(), (std::vector<int>{1, 9, 2, 3, 4, 5}));
}

TEST_F(People, WalkGuardRestoresEverythingAfterAnException)
{
  int scrolls = 0;
  ds.events.afterScroll = [&](DataSet&) { ++scrolls; };
  DataSource src(&ds);
  int resets = 0;
  QObject::connect(&src, &DataSource::dataSetChanged, [&] { ++resets; });
  ds.setRecNo(3);
  // setRecNo above fired the handler, so the count starts again from here and covers the walk
  // alone.
  scrolls = 0;
  try {
    DataSetWalk walk(ds);
    EXPECT_TRUE(ds.controlsDisabled());
    // The guard takes the handlers out of the event slots for the time of the walk, so code inside
    // it finds them empty.
    EXPECT_FALSE(ds.events.afterScroll);
    for (ds.first(); !ds.eof(); ds.next())
      if (id->asInteger() == 4) {
        // The exception leaves the loop in the middle of a changed edit, the hardest case for the
        // guard: moving the cursor back would normally post that half-made change.
        ds.edit();
        nm->setAsString(QStringLiteral("half"));
        throw EQorException(QStringLiteral("boom"));
      }
  } catch (const EQorException&) {
  }
  // Neither the steps of the walk nor the guard's return to record 3 may reach the handler.
  EXPECT_EQ(scrolls, 0) << "scroll handlers were detached";
  EXPECT_TRUE(ds.events.afterScroll) << "and put back";
  EXPECT_FALSE(ds.controlsDisabled());
  EXPECT_EQ(ds.recNo(), 3);
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  ds.setRecNo(4);
  EXPECT_EQ(nm->asString(), QString("")) << "the half-made edit was dropped";
  // No wait cursor may be left standing on the application after the stack has unwound.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(People, ControlsNestAndNotifyOnceWhenEnabled)
{
  DataSource src(&ds);
  int changes = 0, scrolls = 0;
  QObject::connect(&src, &DataSource::dataSetChanged, [&] { ++changes; });
  QObject::connect(&src, &DataSource::scrolled, [&] { ++scrolls; });
  // Disabling is counted, so a function may disable and enable round its own work while its caller
  // has already done the same.
  ds.disableControls();
  ds.disableControls();
  ds.last();
  ds.append();
  id->setAsInteger(7);
  ds.post();
  // Takes the count from 2 to 1, so the controls stay off and the sources still hear nothing.
  ds.enableControls();
  EXPECT_TRUE(ds.controlsDisabled());
  EXPECT_EQ(changes, 0);
  // The move, the append and the post done meanwhile are told as one change, after which listeners
  // must read everything anew.
  ds.enableControls();
  EXPECT_FALSE(ds.controlsDisabled());
  EXPECT_EQ(changes, 1);
  ds.enableControls(); // unbalanced call is ignored
  EXPECT_FALSE(ds.controlsDisabled());
  // The first scroll signal to arrive; a count of 1 also proves that the moves made while disabled
  // were not sent later.
  ds.first();
  EXPECT_EQ(scrolls, 1);
}

TEST_F(People, EventSlotsCanBeReadClearedAndRestored)
{
  std::vector<QString> log;
  ds.events.beforeEdit = [&](DataSet&) { log.push_back(QStringLiteral("be")); };
  ds.events.afterPost = [&](DataSet&) { log.push_back(QStringLiteral("ap")); };
  // A plain copy of all the slots. Swapping in an empty set and putting the copy back is how code
  // can work on a table without its handlers running.
  const DataSetEvents saved = ds.events;
  ds.events = DataSetEvents();
  // With the slots empty, an edit and post pass without a trace in the log.
  ds.edit();
  ds.post();
  EXPECT_TRUE(log.empty());
  ds.events = saved;
  ds.edit();
  amount->setAsFloat(3);
  ds.post();
  EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("be"), QStringLiteral("ap")}));
}

TEST(MasterDetail, DetailFollowsItsMaster)
{
  MemDataSet master, detail;
  Field* mid = master.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* did = detail.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* dmaster = detail.addField(QStringLiteral("MasterID"), FieldType::Integer);
  master.open();
  detail.open();
  for (int i = 1; i <= 3; ++i) {
    master.append();
    mid->setAsInteger(i);
    master.post();
  }
  for (int i = 1; i <= 6; ++i) {
    detail.append();
    did->setAsInteger(i);
    // Spreads six rows over three masters, two each: master 1 gets rows 3 and 6, master 2 gets 1
    // and 4, master 3 gets 2 and 5.
    dmaster->setAsInteger(i % 3 + 1);
    detail.post();
  }
  // The key fields are named for the master first and for the detail second. Both tables have an
  // "ID", so swapping the last two names would link the wrong columns.
  detail.setMaster(&master, QStringLiteral("ID"), QStringLiteral("MasterID"));
  master.first();
  EXPECT_EQ(detail.recordCount(), 2);
  detail.first();
  // Marks detail row 3, which belongs to master 1 and so drops out of sight when the master moves
  // on.
  const Bookmark b = detail.bookmark();
  master.next();
  EXPECT_EQ(detail.recordCount(), 2);
  EXPECT_FALSE(detail.gotoBookmark(b));
  // The link fills the key on append; without it the new row would vanish from view once posted.
  detail.append();
  EXPECT_EQ(dmaster->asInteger(), 2) << "a new detail row gets the master key";
  did->setAsInteger(7);
  detail.post();
  EXPECT_EQ(detail.recordCount(), 3);
  {
    // A walk silences the controls and the scroll handlers, but the link must not depend on
    // either, or sums over the details of each master would be wrong.
    DataSetWalk walk(master);
    master.last();
    EXPECT_EQ(detail.recordCount(), 2) << "details follow also during a walk";
  }
  master.setRecNo(1);
  EXPECT_TRUE(detail.gotoBookmark(b)) << "bookmark valid after master changes";
  master.edit();
  // Nothing in the detail table refers to 10, so its view becomes empty; the rows keep their old
  // key 1 and are not carried along.
  mid->setAsInteger(10);
  master.post();
  EXPECT_EQ(detail.recordCount(), 0);
  // Without a master nothing is held back: the six rows of the loop and the one appended make 7.
  detail.setMaster(nullptr, QString(), QString());
  EXPECT_EQ(detail.recordCount(), 7);
}

TEST(MemTable, LoadFromDataSetAndCalculatedFieldsSort)
{
  MemDataSet src;
  Field* a = src.addField(QStringLiteral("A"), FieldType::Integer);
  Field* n = src.addField(QStringLiteral("N"), FieldType::String, 10);
  n->setDisplayLabel(QStringLiteral("Име"));
  // Properties other than name and type are set here so that the copy can be checked for each of
  // them, a message of two lines included.
  n->visible = false;
  n->attributeSet = QStringLiteral("1");
  n->constraintMessage = QStringLiteral("F.A.F*2\nline 2");
  src.open();
  for (int i = 0; i < 4; ++i) {
    src.append();
    a->setAsInteger(i);
    n->setAsString(QString(QChar(u'a' + i)));
    src.post();
  }
  src.setRecNo(2);
  MemDataSet copy;
  // The three flags are independent: fields, their properties, and rows. Further down, a table
  // with fields of its own loads with the rows flag alone.
  copy.loadFromDataSet(src, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords);
  EXPECT_EQ(src.recNo(), 2) << "the source does not move";
  ASSERT_EQ(copy.recordCount(), 4);
  EXPECT_EQ(copy.fieldByName(QStringLiteral("N"))->displayLabel(), QStringLiteral("Име"));
  // Field names are found without regard to case, so "n" gives the field N.
  EXPECT_FALSE(copy.fieldByName(QStringLiteral("n"))->visible);
  EXPECT_EQ(copy.fieldByName(QStringLiteral("N"))->attributeSet, QStringLiteral("1"));
  EXPECT_EQ(copy.fieldByName(QStringLiteral("N"))->constraintMessage, QStringLiteral("F.A.F*2\nline 2"));
  // Copies the fields without rows, and the constraint message must come along here as well. A
  // property never set, as that of A, stays empty.
  MemDataSet structure;
  structure.copyStructure(src);
  EXPECT_EQ(structure.fieldByName(QStringLiteral("N"))->constraintMessage, n->constraintMessage);
  EXPECT_TRUE(structure.fieldByName(QStringLiteral("A"))->attributeSet.isEmpty());
  copy.last();
  EXPECT_EQ(copy.fieldByName(QStringLiteral("N"))->asString(), QStringLiteral("d"));

  MemDataSet calc;
  calc.addField(QStringLiteral("A"), FieldType::Integer);
  Field* neg = calc.addField(QStringLiteral("Neg"), FieldType::Integer, 0, FieldKind::Calculated);
  // Runs for each row to fill the calculated field, and reads A through the data set it is handed.
  // The sort on Neg below relies on the value being there for rows that the cursor is not on.
  calc.events.onCalcFields = [neg](DataSet& d) { neg->setAsInteger(-d.fieldByName(QStringLiteral("A"))->asInteger()); };
  // Columns are matched by name: A is filled, while N of the source has no partner here and is
  // passed over.
  calc.loadFromDataSet(src, MemDataSet::LoadRecords);
  calc.sortBy(QStringLiteral("Neg"));
  calc.first();
  // The values are 0, -1, -2 and -3, so the smallest, from the row with A = 3, comes first.
  EXPECT_EQ(neg->asInteger(), -3);
  EXPECT_EQ(calc.fieldByName(QStringLiteral("A"))->asInteger(), 3);
  calc.emptyTable();
  EXPECT_EQ(calc.recordCount(), 0);
  EXPECT_TRUE(calc.eof());
}

TEST(MemTable, AppendRecordsCopiesPairsAndEachRowsOwnExtraCells)
{
  MemDataSet src;
  Field* a = src.addField(QStringLiteral("A"), FieldType::Integer);
  Field* n = src.addField(QStringLiteral("N"), FieldType::WideString, 10);
  src.open();
  for (int i = 0; i < 3; ++i) {
    src.append();
    a->setAsInteger(i);
    n->setAsString(QString(QChar(u'x' + i)));
    src.post();
  }
  // Rows are copied in the visible order of the source, so the sort decides the order in the
  // target: 2, 1, 0.
  src.sortBy(QStringLiteral("A:D"));
  src.setRecNo(2);
  MemDataSet dest;
  Field* copyA = dest.addField(QStringLiteral("VA"), FieldType::Integer);
  Field* even = dest.addField(QStringLiteral("Even"), FieldType::WideString, 10);
  Field* odd = dest.addField(QStringLiteral("Odd"), FieldType::WideString, 10);
  // Called for each source row with its index and an empty list, into which it puts target and
  // source fields for that row alone. Were the list not emptied between rows, the pairs of one row
  // would also apply to the next.
  dest.appendRecords(src, {{copyA, a}}, [&](int recIndex, MemDataSet::CopyPairs& extra) {
    EXPECT_TRUE(extra.empty());
    // Reads A by index, as the source's cursor stays at record 2 during the copy. A = 2 and A = 0
    // go to Even, A = 1 goes to Odd.
    extra.emplace_back(src.valueAt(recIndex, a).toInt() % 2 ? odd : even, n);
  });
  EXPECT_EQ(src.recNo(), 2) << "the source does not move";
  ASSERT_EQ(dest.recordCount(), 3);
  QStringList rows;
  for (int r = 0; r < 3; ++r)
    rows << QStringLiteral("%1 %2 %3").arg(dest.valueAt(r, copyA).toString(), dest.valueAt(r, even).toString(),
                                           dest.valueAt(r, odd).isNull() ? QStringLiteral("-") : dest.valueAt(r, odd).toString());
  // The second row has two blanks because its Even cell is Null and prints as nothing, while a
  // Null in Odd prints as a dash.
  EXPECT_EQ(rows, (QStringList{"2 z -", "1  y", "0 x -"}));
}

// appendRecords fills whole columns at once: rows appended behind rows a
// table already holds (not on a 64-row word of null bits), each spread's
// value in the target its pick names (none for a negative or too large pick
// or past a short pick list), Null kept apart from 0 and from an empty text,
// the null bits past the last row left clear.
TEST(MemTable, AppendRecordsWithSpreadsFillsColumnsAtOnce)
{
  MemDataSet src;
  Field* a = src.addField(QStringLiteral("A"), FieldType::Integer);
  Field* x = src.addField(QStringLiteral("X"), FieldType::Float);
  Field* t = src.addField(QStringLiteral("T"), FieldType::WideString, 10);
  src.open();
  // More than 64 rows, so the null bits of a column need a second word.
  const int n = 100;
  for (int i = 0; i < n; ++i) {
    src.append();
    a->setAsInteger(i);
    // Gives X its three kinds of cell: Null for multiples of 3, a stored 0 for the other multiples
    // of 4, and i + 0.5 for the rest. So row 3 is Null, row 4 is 0 and row 5 is 5.5.
    if (i % 3 != 0)
      x->setAsFloat(i % 4 == 0 ? 0.0 : i + 0.5);
    // T likewise: Null for multiples of 5, an empty text for the other odd rows, and the number as
    // text for the other even ones.
    if (i % 5 != 0)
      t->setAsString(i % 2 ? QString() : QString::number(i));
    src.post();
  }
  src.sortBy(QStringLiteral("A:D"));
  // With 0 the copy starts on a word border of the null bits; with 70 it starts at bit 6 of the
  // second word, where the new bits must be merged with those of the old rows.
  for (const int before : {0, 70}) {
    SCOPED_TRACE(before);
    MemDataSet dest;
    Field* copyA = dest.addField(QStringLiteral("A"), FieldType::Integer);
    Field* copyX = dest.addField(QStringLiteral("X"), FieldType::Float);
    std::vector<Field*> xs, ts;
    for (int k = 0; k < 3; ++k) {
      xs.push_back(dest.addField(QStringLiteral("X%1").arg(k), FieldType::Float));
      ts.push_back(dest.addField(QStringLiteral("T%1").arg(k), FieldType::WideString, 10));
    }
    dest.open();
    for (int i = 0; i < before; ++i) {
      dest.append();
      // Only A is set, so the other columns of the older rows are Null, and the copy must not
      // disturb that.
      copyA->setAsInteger(-1);
      dest.post();
    }
    std::vector<int> pick;
    // Mixes good picks 0 to 2 with the two kinds of bad one: k = 6 gives -1, and k = 10 gives 3,
    // one past the last target.
    for (int k = 0; k < n - 3; ++k) // the last three rows have no pick
      pick.push_back(k % 7 == 6 ? -1 : k % 11 == 10 ? 3 : k % 3);
    dest.appendRecords(src, {{copyA, a}, {copyX, x}}, {{x, xs}, {t, ts}}, pick);
    ASSERT_EQ(dest.recordCount(), before + n);
    for (int i = 0; i < before; ++i)
      for (int f = 1; f < dest.fieldCount(); ++f)
        ASSERT_TRUE(dest.valueAt(i, dest.field(f)).isNull()) << i << ' ' << f;
    for (int k = 0; k < n; ++k) {
      // Rows beyond the end of the pick list count as having no pick. Neither -1 nor 3 equals any
      // j below, so such rows must be Null in all three targets.
      const int r = before + k, p = k < int(pick.size()) ? pick[std::size_t(k)] : -1;
      ASSERT_EQ(dest.valueAt(r, copyA), src.valueAt(k, a)) << k;
      ASSERT_EQ(dest.valueAt(r, copyX), src.valueAt(k, x)) << k;
      for (int j = 0; j < 3; ++j) {
        const QVariant gotX = dest.valueAt(r, xs[std::size_t(j)]), gotT = dest.valueAt(r, ts[std::size_t(j)]);
        if (j == p) {
          // Null is compared apart from the value, so that a Null turned into 0 or into an empty
          // text cannot pass.
          ASSERT_EQ(gotX.isNull(), src.valueAt(k, x).isNull()) << k;
          ASSERT_EQ(gotX, src.valueAt(k, x)) << k;
          ASSERT_EQ(gotT.isNull(), src.valueAt(k, t).isNull()) << k;
          ASSERT_EQ(gotT, src.valueAt(k, t)) << k;
        } else {
          ASSERT_TRUE(gotX.isNull() && gotT.isNull()) << k << ' ' << j;
        }
      }
    }
    const std::size_t rows = std::size_t(before + n);
    const Field::Column& c = xs[0]->column();
    // One bit a row, in words of 64, rounded up: 100 rows need 2 words and 170 need 3.
    ASSERT_EQ(c.nulls.size(), (rows + 63) / 64);
    // Shifts out the bits in use, 36 for 100 rows and 42 for 170, and expects nothing left over.
    // This holds only for a row count that is no multiple of 64; there the shift would be 0 and
    // would test bits that are in use.
    EXPECT_EQ(c.nulls[c.nulls.size() - 1] >> (rows & 63), 0u) << "no null bit past the last row";
  }
}

TEST(MemTable, BookmarkListKeepsMarkOrderAndDropsGoneRows)
{
  MemDataSet t;
  Field* a = t.addField(QStringLiteral("A"), FieldType::Integer);
  t.open();
  for (int i = 1; i <= 4; ++i) {
    t.append();
    a->setAsInteger(i);
    t.post();
  }
  BookmarkList marks(&t);
  // Marked out of table order, so the checks below can tell the order of marking from the order of
  // rows.
  for (int rec : {3, 1, 4}) {
    t.setRecNo(rec);
    marks.setCurrentRowSelected(true);
  }
  // The cursor is still on row 4, which is marked already; marking it again must not add a second
  // entry.
  marks.setCurrentRowSelected(true);
  EXPECT_EQ(marks.count(), 3);
  t.setRecNo(1);
  t.deleteRecord();
  // Returns true because the mark on the deleted row was dropped. Until this call the list may
  // still hold marks on rows that are gone.
  EXPECT_TRUE(marks.refresh());
  ASSERT_EQ(marks.count(), 2);
  t.gotoBookmark(marks.at(0));
  EXPECT_EQ(a->asInteger(), 3);
  t.gotoBookmark(marks.at(1));
  EXPECT_EQ(a->asInteger(), 4);
}

TEST(MemTable, BookmarkListRemovesAndFindsInAnyOrder)
{
  MemDataSet t;
  Field* a = t.addField(QStringLiteral("A"), FieldType::Integer);
  t.open();
  for (int i = 1; i <= 5; ++i) {
    t.append();
    a->setAsInteger(i);
    t.post();
  }
  BookmarkList marks(&t);
  std::vector<Bookmark> rows;
  // So rows[0] is row 4, rows[1] row 2, rows[2] row 5 and rows[3] row 1.
  for (int rec : {4, 2, 5, 1}) {
    t.setRecNo(rec);
    rows.push_back(t.bookmark());
    marks.append(t.bookmark());
  }
  marks.remove(rows[1]);
  // Removing a mark that is no longer there does nothing.
  marks.remove(rows[1]);
  EXPECT_FALSE(marks.contains(rows[1]));
  EXPECT_TRUE(marks.contains(rows[2]));
  // A mark made anew goes to the end and does not get its old place back: 4, 5, 1, 2, and without
  // 4 that leaves 5, 1, 2.
  marks.append(rows[1]);
  marks.remove(rows[0]);
  std::vector<int> order;
  for (int i = 0; i < marks.count(); ++i) {
    ASSERT_TRUE(t.gotoBookmark(marks.at(i)));
    order.push_back(int(a->asInteger()));
  }
  EXPECT_EQ(order, (std::vector<int>{5, 1, 2})) << "marks keep the order they were made in";
  t.setRecNo(3);
  EXPECT_FALSE(marks.currentRowSelected());
  marks.setCurrentRowSelected(true);
  EXPECT_TRUE(marks.currentRowSelected());
  EXPECT_EQ(marks.count(), 4);
  marks.clear();
  EXPECT_FALSE(marks.contains(rows[2]));
  EXPECT_EQ(marks.count(), 0);
}

TEST_F(People, DeleteRecordsTakesTheRowsOutInOnePassWithTheEventsOfEachRow)
{
  ASSERT_TRUE(ds.sortBy(QStringLiteral("Name")));
  std::vector<Bookmark> rows;
  // The keys are taken neither in ID order nor in visible order (4, 2, 5, 3, 1), so the events can
  // be seen to follow the list of bookmarks.
  for (int key : {5, 2, 3}) {
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), key));
    rows.push_back(ds.bookmark());
  }
  rows.push_back(Bookmark()); // a null bookmark is passed over
  std::vector<int> seen;
  // The handler reads the ID through the field, so the data set must stand on the row about to be
  // deleted when it fires.
  ds.events.beforeDelete = [&seen, this](DataSet&) { seen.push_back(int(id->asInteger())); };
  int changes = 0;
  DataSource source(&ds);
  // Counts only whole-table changes. Three single deletes would each have told the listeners; the
  // bulk call must do so once, after the rows are out.
  source.onDataChange = [&changes](DataSource&, DataEvent e) { changes += e == DataEvent::DataSetChange ? 1 : 0; };
  EXPECT_EQ(ds.deleteRecords(rows), 3);
  EXPECT_EQ(seen, (std::vector<int>{5, 2, 3}));
  EXPECT_EQ(ids(), (std::vector<int>{4, 1}));
  EXPECT_EQ(ds.recordCount(), 2);
  EXPECT_EQ(changes, 1);
  // The last entry is the null bookmark, which is not valid either.
  for (const Bookmark& b : rows)
    EXPECT_FALSE(ds.bookmarkValid(b));
  // The row the cursor stood on is gone, yet it must end on a row that exists and not past the
  // end.
  EXPECT_FALSE(ds.eof());
  EXPECT_GE(ds.recNo(), 1);
}

TEST_F(People, DeleteRecordsStopsAtARefusedRowAndKeepsItAndTheRest)
{
  std::vector<Bookmark> rows;
  for (int key : {1, 3, 5}) {
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), key));
    rows.push_back(ds.bookmark());
  }
  // Refuses the second of three rows, so one row is already deleted and one is still waiting when
  // the exception leaves.
  ds.events.beforeDelete = [this](DataSet&) {
    if (id->asInteger() == 3)
      throw EQorException(QStringLiteral("не може"));
  };
  EXPECT_THROW(ds.deleteRecords(rows), EQorException);
  // There is no rollback: row 1 stays deleted, while row 3 and row 5 behind it remain and the
  // bookmark of row 5 still works. A caller must reckon with part of the list being done.
  EXPECT_EQ(ids(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_FALSE(ds.bookmarkValid(rows[0]));
  ASSERT_TRUE(ds.gotoBookmark(rows[2]));
  EXPECT_EQ(id->asInteger(), 5);
  // On a read-only table the call is refused before any row goes, so the count stays at 4.
  ds.readOnly = true;
  EXPECT_THROW(ds.deleteRecords({rows[2]}), EQorException);
  EXPECT_EQ(ds.recordCount(), 4);
}

TEST(MemTable, HostSortedKindAsksItsOwner)
{
  // This kind of table does not order its rows itself but passes the sort text to the handler.
  // Without one it answers false, so the caller knows that nothing was sorted.
  HostSortedDataSet t;
  t.addField(QStringLiteral("A"), FieldType::Integer);
  t.open();
  EXPECT_FALSE(t.sortBy(QStringLiteral("A"))) << "no owner handler";
  QString asked;
  t.onSort = [&](HostSortedDataSet&, const QString& s) { asked = s; };
  EXPECT_TRUE(t.sortBy(QStringLiteral("A:D")));
  EXPECT_EQ(asked, QStringLiteral("A:D"));
  // Once the handler has taken the request, the table keeps the text as its present sort.
  EXPECT_EQ(t.sortText(), QStringLiteral("A:D"));
}

TEST(MemTable, StoreIsCompact)
{
  MemDataSet t;
  Field* i = t.addField(QStringLiteral("I"), FieldType::Integer);
  Field* d = t.addField(QStringLiteral("D"), FieldType::Date);
  Field* s = t.addField(QStringLiteral("S"), FieldType::WideString, 10);
  t.open();
  const int n = 20000;
  for (int r = 0; r < n; ++r) {
    t.append();
    i->setAsInteger(r);
    d->setAsDayNumber(40000 + r);
    s->setAsString(QStringLiteral("abcdefghij"));
    t.post();
  }
  // Data: 4 + 8 + 20 bytes; allow the row index and vector growth.
  const double perRow = double(t.storeBytes()) / n;
  // Four bytes for the integer, eight for the date and twenty for ten UTF-16 code units, plus 20
  // more for overhead, make 52; doubled for growth the limit is 104 bytes a row. A store with one
  // QVariant for each cell would come close to it or go past it.
  EXPECT_LT(perRow, 2.0 * (4 + 8 + 20 + 8 + 12));
}

TEST(MemTable, TextPlacesTakeSixBytesARow)
{
  // Two text columns of two code units a row: 2 * 6 bytes of places, the
  // Null bits and the deleted-row bits, and the characters: 4 bytes a text
  // when every row's text is its own (the blocks full but the last ones),
  // next to nothing when every row holds the same text (kept once).
  const struct {
    bool distinct;
    double charsPerText; // bytes of characters a text adds
  } cases[] = {{true, 4.0}, {false, 0.0}};
  for (const auto& c : cases) {
    MemDataSet t;
    Field* a = t.addField(QStringLiteral("A"), FieldType::WideString, 2);
    Field* b = t.addField(QStringLiteral("B"), FieldType::String, 2);
    const int n = 100000;
    // In the distinct case the pair of code units does not repeat within a column: the first runs
    // through 20000 values and the second goes up by one with each round, so row 20000 has the
    // first unit of row 0 but another second one.
    auto text = [&](int r, char16_t first) {
      const char16_t units[2] = {c.distinct ? char16_t(0x4E00 + r % 20000) : first,
                                 c.distinct ? char16_t(first + r / 20000) : char16_t(first + 1)};
      // The length is given because the two units have no zero behind them.
      return QString(reinterpret_cast<const QChar*>(units), 2);
    };
    // Hands rows to a writer in one bulk call, with the number of rows told beforehand; append
    // gives the row that setValue then writes to.
    t.appendRows(n, [&](MemDataSet::RowWriter& w) {
      for (int r = 0; r < n; ++r) {
        const std::size_t row = w.append();
        w.setValue(row, a, text(r, u'a'));
        // Leaves every third cell of B Null, which still costs its six bytes of place but no
        // characters.
        if (r % 3)
          w.setValue(row, b, text(r, u'c'));
      }
    });
    ASSERT_EQ(t.recordCount(), n);
    // A has n texts and B has n less the 33334 rows divisible by 3, so 166666 texts at 4 bytes
    // come to about 6.67 bytes a row.
    const double texts = (n + (n - (n + 2) / 3)) * c.charsPerText / n;
    const double perRow = double(t.storeBytes()) / n;
    EXPECT_GE(perRow, 2 * 6 + texts) << c.distinct;
    // The half byte is for the bits: two Null bits and one deleted-row bit make 3/8 of a byte a
    // row, which leaves little for anything else. Any new per-row data in the store will break
    // this limit.
    EXPECT_LT(perRow, 2 * 6 + texts + 0.5) << c.distinct;
  }
}

} // namespace

namespace {

TEST(MemTable, RewrittenTextsGiveTheirSpaceBackAndKeepOtherRows)
{
  MemDataSet t;
  Field* s = t.addField(QStringLiteral("S"), FieldType::WideMemo);
  t.open();
  for (int r = 0; r < 100; ++r) {
    t.append();
    // Every seventh text is thousands of characters long and the rest are short, so that the
    // rewrites below happen between neighbours of very different size.
    s->setAsString(QStringLiteral("row %1 ").arg(r).repeated(r % 7 == 0 ? 2000 : 3));
    t.post();
  }
  const std::size_t before = t.storeBytes();
  t.setRecNo(50);
  // Writes about 1000 bytes each time, some 2 MB in all, with lengths from 500 to 512 so that a
  // new text often does not fit exactly where the old one was.
  for (int i = 0; i < 2000; ++i) {
    t.edit();
    s->setAsString(QStringLiteral("x").repeated(500 + i % 13));
    t.post();
  }
  // Allows half a megabyte of growth, a quarter of what the rewrites would add if the space of old
  // texts were never used again.
  EXPECT_LT(t.storeBytes(), before + 4 * 65536 * 2);
  for (int r = 0; r < 100; ++r) {
    // Record 50 is index 49, the row that was rewritten.
    if (r == 49)
      continue;
    EXPECT_EQ(t.valueAt(r, s).toString(), QStringLiteral("row %1 ").arg(r).repeated(r % 7 == 0 ? 2000 : 3)) << r;
  }
  // The last round had i = 1999, and 1999 % 13 is 10, so 510 letters must remain.
  EXPECT_EQ(t.valueAt(49, s).toString(), QStringLiteral("x").repeated(500 + 1999 % 13));
}

} // namespace

namespace {

TEST(MemTable, LookupFieldsTakeTheValueOfTheLookupTable)
{
  MemDataSet towns;
  Field* tid = towns.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* tname = towns.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  towns.open();
  for (const auto& [i, n] : {std::pair{1, QStringLiteral("София")}, std::pair{2, QStringLiteral("Варна")}}) {
    towns.append();
    tid->setAsInteger(i);
    tname->setAsString(n);
    towns.post();
  }
  MemDataSet people;
  Field* town = people.addField(QStringLiteral("TownID"), FieldType::Integer);
  Field* townName = people.addField(QStringLiteral("Town"), FieldType::WideString, 20, FieldKind::Lookup);
  // The link has four parts: the table to look in, the key field of this table, the key field over
  // there, and the field whose value is shown. The lookup table must stay alive as long as this
  // field uses it.
  townName->lookupDataSet = &towns;
  townName->keyFields = QStringLiteral("TownID");
  townName->lookupKeyFields = QStringLiteral("ID");
  townName->lookupResultField = QStringLiteral("Name");
  people.open();
  // No town has the ID 3, so that row has a key but no text.
  for (int t : {2, 1, 3}) {
    people.append();
    town->setAsInteger(t);
    people.post();
  }
  // Sorts by the looked-up names and not by the key: Null, then "Варна" (2), then "София" (1).
  people.sortBy(QStringLiteral("Town"));
  people.first();
  EXPECT_TRUE(townName->isNull()) << "no town 3: Null sorts first";
  people.next();
  EXPECT_EQ(townName->asString(), QStringLiteral("Варна"));
  people.next();
  EXPECT_EQ(townName->asString(), QStringLiteral("София"));
  people.edit();
  // "x" names no town. A text the lookup table does hold is taken and sets the key instead, as
  // WritingALookupFieldWritesItsKeyField checks.
  EXPECT_THROW(townName->setAsString(QStringLiteral("x")), EQorException) << "lookup fields are not edited";
  people.cancel();
}

TEST(DataSources, ObserversHearAndFormerHandlersChain)
{
  MemDataSet t;
  Field* a = t.addField(QStringLiteral("A"), FieldType::Integer);
  t.open();
  DataSource grid(&t), status(&t);
  std::vector<QString> log;
  grid.onDataChange = [&](DataSource&, DataEvent e) { log.push_back(QStringLiteral("first %1").arg(int(e))); };
  // Copied before the slot is overwritten. The new handler holds the copy by value, as calling
  // through the slot itself would make it call itself without end.
  const auto former = grid.onDataChange;
  grid.onDataChange = [&, former](DataSource& s, DataEvent e) {
    former(s, e);
    log.push_back(QStringLiteral("second %1").arg(int(e)));
  };
  int states = 0, records = 0;
  QObject::connect(&status, &DataSource::stateChanged, [&] { ++states; });
  QObject::connect(&status, &DataSource::recordChanged, [&] { ++records; });
  t.append();
  a->setAsInteger(1);
  // An append and one field write together make one state change and one record change for the
  // listening source.
  EXPECT_EQ(states, 1);
  EXPECT_EQ(records, 1);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], QStringLiteral("first 0"));
  EXPECT_EQ(log[1], QStringLiteral("second 0"));
  t.post();
  EXPECT_EQ(states, 2);
  // From here on the source has no table; the log's length is noted just after, so that anything
  // logged by the detaching itself does not count.
  grid.setDataSet(nullptr);
  const std::size_t n = log.size();
  t.append();
  EXPECT_EQ(log.size(), n) << "a detached source hears nothing";
  t.cancel();
}

} // namespace

#include "DataFieldLink.h"

namespace {

TEST(DataSources, FieldLinkShowsAndWritesTheCurrentValue)
{
  MemDataSet t;
  Field* a = t.addField(QStringLiteral("A"), FieldType::Float);
  a->displayFormat = QStringLiteral("0.00");
  Field* ro = t.addField(QStringLiteral("RO"), FieldType::Integer);
  ro->readOnly = true;
  t.open();
  for (double v : {1.0, 2.5}) {
    t.append();
    a->setAsFloat(v);
    t.post();
  }
  t.first();
  DataSource src(&t);
  // The link finds its field by name without regard to case.
  DataFieldLink link(&src, QStringLiteral("a"));
  DataFieldLink readOnly(&src, QStringLiteral("RO"));
  // A name the table lacks is no error when the link is made. The link then has no field: it reads
  // as invalid and refuses writes, as checked below.
  DataFieldLink missing(&src, QStringLiteral("Nope"));
  int changes = 0;
  QObject::connect(&link, &DataFieldLink::changed, [&] { ++changes; });
  EXPECT_EQ(link.displayText(), QStringLiteral("1.00"));
  t.next();
  EXPECT_GE(changes, 1);
  EXPECT_EQ(link.displayText(), QStringLiteral("2.50"));
  // Writing through a link starts the edit by itself; a direct field write in browse state would
  // throw.
  EXPECT_TRUE(link.writeText(QStringLiteral("3.25")));
  EXPECT_EQ(t.state(), DataSetState::Edit);
  // The failed text must leave both the open edit and the 3.25 already written in place, which the
  // last check of this test relies on.
  EXPECT_THROW(link.writeText(QStringLiteral("x")), EConvertError);
  // A read-only field gives false and no exception, so a control can simply ignore the input.
  EXPECT_FALSE(readOnly.write(5));
  EXPECT_FALSE(missing.write(5));
  EXPECT_FALSE(missing.value().isValid());
  t.first(); // posts the pending edit
  t.last();
  EXPECT_DOUBLE_EQ(a->asFloat(), 3.25);
}

} // namespace

#include <limits>
#include <random>

namespace {

// Sorts a table of the values (Null where invalid) by the text in both
// directions, with and without letter case, and expects the order of the
// plain comparator: nulls first, stable.
void expectTextSortAsTheComparator(const std::vector<QVariant>& values, const std::string& what)
{
  MemDataSet t;
  // Holds each row's place in the input, so the sorted table can be read back as a list of places
  // and compared with the expected one.
  Field* id = t.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* s = t.addField(QStringLiteral("S"), FieldType::WideString, 200);
  t.open();
  for (std::size_t i = 0; i < values.size(); ++i) {
    t.append();
    id->setAsInteger(int(i));
    s->setValue(values[i]);
    t.post();
  }
  // Bit by bit: odd modes sort descending, modes 2 and 3 heed case.
  for (int mode = 0; mode < 4; ++mode) {
    const bool desc = mode % 2 == 1, exact = mode >= 2;
    std::vector<int> want(values.size());
    for (std::size_t i = 0; i < want.size(); ++i)
      want[i] = int(i);
    std::stable_sort(want.begin(), want.end(), [&values, desc, exact](int a, int b) {
      const QVariant& x = values[std::size_t(a)];
      const QVariant& y = values[std::size_t(b)];
      const bool na = !x.isValid(), nb = !y.isValid();
      // Two Nulls are equal and one Null is less than any text, an empty one included; only two
      // real texts reach compareText.
      const int c = na || nb ? (na == nb ? 0 : (na ? -1 : 1)) : DataSet::compareText(x.toString(), y.toString(), exact);
      // Descending swaps the test and not the operands' ties, so equal texts stay in input order
      // in both directions.
      return desc ? c > 0 : c < 0;
    });
    t.setCaseSensitiveSort(exact);
    // The table is not put back in input order between the modes. That is no trouble here, as the
    // sort before left equal texts in input order, so each new sort meets its ties in the order
    // wanted.
    ASSERT_TRUE(t.sortBy(desc ? QStringLiteral("S:D") : QStringLiteral("S")));
    std::vector<int> got;
    for (int r = 0; r < t.recordCount(); ++r)
      got.push_back(t.valueAt(r, id).toInt());
    EXPECT_EQ(got, want) << (desc ? "descending" : "ascending") << (exact ? ", case-sensitive" : "") << ", " << what;
  }
}

// Large tables take the packed-prefix path of the text sort: it must give the
// same order as the plain comparator, nulls first, stable, both directions.
// The table of 20 000 rows has nearly every text distinct, a tenth of them
// another row's text in capitals.
TEST(MemTable, LargeTextSortMatchesTheComparator)
{
  struct Size {
    int rows, minLength;
    QString common;
  };
  // Also with a prefix every text shares, which the sort's packed keys skip.
  for (const Size& size : {Size{3000, 0, QString()}, Size{3000, 0, QStringLiteral("Отдел 0")},
                           Size{20000, 6, QStringLiteral("Отдел 0")}}) {
    const QString& common = size.common;
    // A fixed seed, started anew for each size, gives the same table on each run, so a failure can
    // be repeated.
    std::mt19937 gen(5);
    const QString alphabet = QStringLiteral("aAbBzZаАбБяЯ ");
    std::vector<QVariant> values;
    for (int i = 0; i < size.rows; ++i) {
      QVariant v;
      // Each tenth row repeats an earlier one in capitals, row 19 that of row 9, so that folded
      // ties lie far apart. If the earlier row is Null there is nothing to copy and a new text is
      // made.
      if (size.minLength > 0 && i % 10 == 9 && values[std::size_t(i / 2)].isValid()) {
        v = values[std::size_t(i / 2)].toString().toUpper();
      } else if (gen() % 20 != 0) {
        QString text;
        const int len = size.minLength + int(gen() % 12);
        for (int k = 0; k < len; ++k)
          text += alphabet[qsizetype(gen() % alphabet.size())];
        v = common + text;
      }
      values.push_back(v);
    }
    expectTextSortAsTheComparator(values, common.toStdString() + ", " + std::to_string(size.rows) + " rows");
  }
}

// The sort packs a text's folded code units by their place among those the
// column uses, as many as two words hold: texts that agree that far (the
// same long beginning) and differ later or only in letter case, texts that
// end exactly where the words do, repeated texts, empty ones, Null, U+0000,
// surrogate pairs and letters folded outside Latin and Cyrillic must keep
// the comparator's order. Each alphabet gives a different number of bits a
// code unit. With endings of one code unit, seldom, most texts repeat (the
// sort finds the distinct texts first); with longer ones nearly all differ
// (it sorts every row's text).
TEST(MemTable, TextSortOfLongSharedBeginningsMatchesTheComparator)
{
  const QString alphabets[] = {QStringLiteral("aA"), QStringLiteral("aAbB"), QStringLiteral("aAbBzZаАбБяЯ 0"),
                               QStringLiteral("aAÉéßΣσςДдЁё") + QChar(0) + QString::fromUtf16(u"\U0001D538\U0001D552") +
                                   QStringLiteral("09 ."),
                               QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZабвгдежзийклмнопрсту"
                                              "фхцчшщъьюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯ0123456789 .,-ÄäÖöŒœ")};
  // One generator runs on through all the tables, so adding or changing an alphabet also changes
  // the texts of those after it.
  std::mt19937 gen(17);
  for (const bool repeated : {true, false})
    for (const QString& alphabet : alphabets) {
      const auto random = [&](int length) {
        QString text;
        for (int k = 0; k < length; ++k)
          text += alphabet[qsizetype(gen() % alphabet.size())];
        return text;
      };
      // Few beginnings, of lengths around where two words end for these
      // alphabets (18, 32, 64 and 128 code units), an empty one (so no
      // beginning is shared by all) and one past them all.
      std::vector<QString> beginnings;
      for (const int length : {0, 17, 18, 19, 31, 32, 33, 63, 64, 65, 127, 128, 129, 140})
        beginnings.push_back(random(length));
      std::vector<QVariant> values;
      for (int i = 0; i < 4000; ++i) {
        // Out of twenty rows about one is Null, one an earlier text in capitals and one in small
        // letters. The copies take the row at half the index, which is always there already; the
        // rest get one of the few beginnings and a random ending.
        const unsigned pick = gen() % 20;
        if (pick == 0)
          values.emplace_back();
        else if (pick == 1 && !values.empty() && values[std::size_t(i / 2)].isValid())
          values.emplace_back(values[std::size_t(i / 2)].toString().toUpper());
        else if (pick == 2 && !values.empty() && values[std::size_t(i / 2)].isValid())
          values.emplace_back(values[std::size_t(i / 2)].toString().toLower());
        else
          values.emplace_back(beginnings[gen() % beginnings.size()] +
                              random(repeated ? int(gen() % 16 == 0) : 6 + int(gen() % 5)));
      }
      expectTextSortAsTheComparator(values, (repeated ? "repeated, alphabet " : "alphabet ") + alphabet.toStdString());
    }
}

} // namespace

namespace {

// A walk row by row over sorted rows (which lie scattered over the columns,
// so the walk fetches cells ahead) reads each row's own values: forward and
// backward, to both ends, with and without a filter, and when a post during
// the walk moves the row in the order.
TEST(MemTable, CursorWalkOverSortedRowsReadsEachRowsValues)
{
  MemDataSet t;
  Field* id = t.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* s = t.addField(QStringLiteral("S"), FieldType::WideString, 20);
  Field* x = t.addField(QStringLiteral("X"), FieldType::Float);
  t.open();
  // Fifty texts over 300 rows give many ties in S, which X then has to settle; the values of X are
  // quarters and so are stored exactly.
  std::mt19937 gen(11);
  for (int i = 0; i < 300; ++i) {
    t.append();
    id->setAsInteger(i);
    if (gen() % 10 != 0)
      s->setAsString(QStringLiteral("т%1").arg(gen() % 50));
    if (gen() % 7 != 0)
      x->setAsFloat(double(gen() % 1000) / 4);
    t.post();
  }
  // Reads the cells by index without the cursor and so serves as the reference for the values the
  // cursor shows.
  auto cells = [&](int recIndex) {
    return std::make_tuple(t.valueAt(recIndex, id), t.valueAt(recIndex, s), t.valueAt(recIndex, x));
  };
  auto current = [&]() { return std::make_tuple(id->value(), s->value(), x->value()); };
  for (const bool filtered : {false, true}) {
    t.events.onFilterRecord = filtered ? std::function<bool(DataSet&)>([&](DataSet&) { return id->asInteger() % 3 != 0; })
                                       : std::function<bool(DataSet&)>();
    t.setFiltered(filtered);
    ASSERT_TRUE(t.sortBy(QStringLiteral("S:D;X")));
    const int n = t.recordCount();
    // The filter drops IDs divisible by 3, which are 100 of the 300.
    ASSERT_EQ(n, filtered ? 200 : 300);
    int seen = 0;
    // The sort and filter are in force, so the index is the record number less one and not the ID.
    for (t.first(); !t.eof(); t.next(), ++seen)
      ASSERT_EQ(current(), cells(t.recNo() - 1)) << "forward, row " << seen;
    EXPECT_EQ(seen, n);
    seen = 0;
    for (t.last(); !t.bof(); t.prior(), ++seen)
      ASSERT_EQ(current(), cells(t.recNo() - 1)) << "backward, row " << seen;
    EXPECT_EQ(seen, n);
    EXPECT_EQ(t.recNo(), 1);
  }
  // A post in the middle of a walk places the row anew; the walk goes on
  // from the row's new place and still reads the row it stands on.
  t.setFiltered(false);
  t.events.onFilterRecord = nullptr;
  ASSERT_TRUE(t.sortBy(QStringLiteral("X")));
  // Nulls come first in the sort and are about a seventh of the rows, so record 200 has a value
  // and this count still holds after the edit.
  int nulls = 0;
  for (int r = 0; r < t.recordCount(); ++r)
    nulls += t.valueAt(r, x).isNull() ? 1 : 0;
  t.setRecNo(200);
  t.edit();
  // Less than any value in the table, which are all 0 or more, so the row moves from place 200 to
  // the first place after the Nulls.
  x->setAsFloat(-1);
  t.post();
  EXPECT_EQ(t.recNo(), nulls + 1); // after the Nulls, before every value
  EXPECT_EQ(x->asFloat(), -1);
  for (t.next(); !t.eof(); t.next())
    ASSERT_EQ(current(), cells(t.recNo() - 1));
}

TEST(MemTable, RemovingFieldsDropsWhatReferredToThem)
{
  MemDataSet master, t;
  master.addField(QStringLiteral("K"), FieldType::Integer);
  Field* k = t.addField(QStringLiteral("K"), FieldType::Integer);
  t.addField(QStringLiteral("S"), FieldType::WideString, 5);
  // Sort, filter and master are set while the table is still closed; they are kept as settings for
  // later.
  t.sortBy(QStringLiteral("S"));
  t.setFilterText(QStringLiteral("S = 'a'"));
  t.setMaster(&master, QStringLiteral("K"), QStringLiteral("K"));
  // K serves only as the link to the master, yet the sort and the filter, which name S, go as
  // well. Code that removes a field has to set all three again.
  t.removeField(k);
  EXPECT_EQ(t.sortText(), QString());
  EXPECT_EQ(t.filterText(), QString());
  EXPECT_EQ(t.master(), nullptr);
  t.clearFields();
  Field* n = t.addField(QStringLiteral("N"), FieldType::Integer);
  t.open();
  // The filter is switched on with no text and no handler, so the new row must show; a leftover of
  // the old condition on the vanished field would hide it or fail.
  t.setFiltered(true);
  t.append();
  n->setAsInteger(1);
  t.post();
  EXPECT_EQ(t.recordCount(), 1);
}

} // namespace

namespace {

TEST(MemTable, WritingALookupFieldWritesItsKeyField)
{
  MemDataSet kinds;
  Field* kid = kinds.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* kname = kinds.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  kinds.open();
  for (const auto& [i, n] : {std::pair{1, QStringLiteral("1 - извън")}, std::pair{2, QStringLiteral("2 - по")}}) {
    kinds.append();
    kid->setAsInteger(i);
    kname->setAsString(n);
    kinds.post();
  }
  MemDataSet rows;
  Field* code = rows.addField(QStringLiteral("Code"), FieldType::Integer);
  Field* text = rows.addField(QStringLiteral("CodeL"), FieldType::WideString, 20, FieldKind::Lookup);
  text->lookupDataSet = &kinds;
  text->keyFields = QStringLiteral("Code");
  text->lookupKeyFields = QStringLiteral("ID");
  text->lookupResultField = QStringLiteral("Name");
  rows.open();
  rows.append();
  code->setAsInteger(1);
  rows.post();

  struct Case {
    QVariant written;
    bool raises;
    QVariant code; // the key afterwards
    QString shown; // the lookup's text after the post
  };
  // A known text sets its key, an unknown one throws and leaves the key at 1, and an empty text or
  // an invalid value clears the key to Null.
  const Case cases[] = {
      {QStringLiteral("2 - по"), false, 2, QStringLiteral("2 - по")},
      {QStringLiteral("липсва"), true, 1, QStringLiteral("1 - извън")},
      {QString(), false, QVariant(), QString()},
      {QVariant(), false, QVariant(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written.toString().toStdString());
    rows.edit();
    // Each case starts from key 1, so the key that the refused text leaves behind is known and
    // does not depend on the case before.
    code->setAsInteger(1);
    if (c.raises) {
      EXPECT_THROW(text->setValue(c.written), EConvertError);
    } else {
      text->setValue(c.written);
    }
    EXPECT_EQ(code->value(), c.code);
    // The shown text is looked up again during the edit, before anything is stored, since a
    // control has to show it at once.
    EXPECT_EQ(text->asString(), c.shown) << "the text follows its key before the post";
    rows.post();
    EXPECT_EQ(code->value(), c.code);
    EXPECT_EQ(text->asString(), c.shown);
  }
  rows.edit();
  text->setAsString(QStringLiteral("1 - извън"));
  EXPECT_EQ(code->asInteger(), 1);
  text->clear();
  EXPECT_TRUE(code->isNull());
  rows.cancel();
  rows.edit();
  code->setAsInteger(2);
  EXPECT_EQ(text->asString(), QStringLiteral("2 - по")) << "writing the key shows its text at once";
  rows.cancel();
  // The last case above stored a Null key, so this is the text that must return and not that of
  // key 2.
  EXPECT_EQ(text->asString(), QString()) << "a cancel brings back the text of the stored key";
  text->readOnly = true;
  rows.edit();
  // Read-only is heeded on the lookup field itself, before any key is written.
  EXPECT_THROW(text->setValue(QStringLiteral("2 - по")), EQorException);
  rows.cancel();
}

} // namespace

namespace {

// Random rows of every kind of column (with Nulls, negative numbers, -0 and
// 0, the extremes of large integers, texts differing only in case, bytes),
// sorted by several keys: the order must be the stable order of the one
// comparator, whatever mix of keys.
TEST(MemTableSortKeys, EveryMixOfKeysGivesTheComparatorsStableOrder)
{
  MemDataSet t;
  Field* id = t.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* i = t.addField(QStringLiteral("I"), FieldType::Integer);
  Field* f = t.addField(QStringLiteral("F"), FieldType::Float);
  Field* l = t.addField(QStringLiteral("L"), FieldType::LargeInt);
  Field* s = t.addField(QStringLiteral("S"), FieldType::WideString, 20);
  Field* b = t.addField(QStringLiteral("B"), FieldType::Boolean);
  Field* g = t.addField(QStringLiteral("G"), FieldType::Blob);
  // A key on which all rows tie, so the order must come from the next key or, with no other, from
  // insertion.
  t.addField(QStringLiteral("E"), FieldType::Integer); // always Null
  t.open();
  const QStringList texts{QStringLiteral("ана"), QStringLiteral("Ана"), QStringLiteral("АНА"), QStringLiteral(""),
                          QStringLiteral("Борис"), QStringLiteral("б"), QStringLiteral("zeta"), QStringLiteral("Zeta")};
  // Holds both zeros, which the expected order settles through compareValues, so packed keys made
  // from the raw bits must not put them in another order than it does.
  const std::vector<double> floats{-2.5, -0.0, 0.0, 1e-300, 3.25, -1e300, 7};
  // The two extremes catch keys built by subtraction or by a change of sign, which would overflow.
  const std::vector<qint64> larges{std::numeric_limits<qint64>::min(), -1, 0, 5, std::numeric_limits<qint64>::max()};
  std::uint32_t seed = 12345;
  // A small generator of its own gives the same numbers on each platform. The lowest eight bits
  // are thrown away, as in this kind of generator they repeat after a short while.
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const int rows = 3000;
  for (int r = 0; r < rows; ++r) {
    t.append();
    id->setAsInteger(r);
    if (next(9) != 0)
      i->setAsInteger(qint64(next(7)) - 3);
    if (next(9) != 0)
      f->setAsFloat(floats[next(std::uint32_t(floats.size()))]);
    if (next(9) != 0)
      l->setAsInteger(larges[next(std::uint32_t(larges.size()))]);
    if (next(9) != 0)
      s->setAsString(texts[next(std::uint32_t(texts.size()))]);
    if (next(9) != 0)
      b->setAsBoolean(next(2) == 1);
    if (next(9) != 0)
      g->setValue(QByteArray(1, char('a' + next(3))));
    t.post();
  }
  // The physical rows in insertion order, taken before any sort; the expected order starts from
  // this list, so ties fall as they were inserted.
  std::vector<std::size_t> inserted;
  for (int r = 0; r < rows; ++r)
    inserted.push_back(t.rowAt(r));
  const QStringList cases{QStringLiteral("I"),       QStringLiteral("S;I:D"),   QStringLiteral("F:D;S"),
                          QStringLiteral("L;B"),     QStringLiteral("B;F;I:D"), QStringLiteral("S:D;F;L:D;I"),
                          QStringLiteral("G;I"),     QStringLiteral("I;G:D"),   QStringLiteral("E;S"),
                          QStringLiteral("E:D"),     QStringLiteral("F;L;S;B;I")};
  for (const bool exact : {false, true})
    for (const QString& text : cases) {
      t.setCaseSensitiveSort(exact);
      ASSERT_TRUE(t.sortBy(QString())); // a sort starts from the rows' present order
      ASSERT_TRUE(t.sortBy(text));
      std::vector<std::pair<const Field*, bool>> keys;
      // Reads the sort text a second time, apart from the table's own parser: "I:D" becomes the
      // field I, descending.
      for (const QString& k : text.split(u';'))
        keys.emplace_back(t.fieldByName(k.section(u':', 0, 0)), k.endsWith(QLatin1String(":D")));
      std::vector<std::size_t> want = inserted;
      // The first key that differs decides, in its own direction; if none does the rows tie and
      // keep their order.
      std::stable_sort(want.begin(), want.end(), [&](std::size_t x, std::size_t y) {
        for (const auto& [field, desc] : keys) {
          const int c = DataSet::compareValues(*field, x, y, exact);
          if (c != 0)
            return desc ? c > 0 : c < 0;
        }
        return false;
      });
      std::vector<std::size_t> got;
      for (int r = 0; r < t.recordCount(); ++r)
        got.push_back(t.rowAt(r));
      EXPECT_EQ(got, want) << text.toStdString() << (exact ? ", case-sensitive" : "");
      // The ties the sort reports are the comparator's, key by key.
      EXPECT_EQ(t.sortTiesBefore(0, exact), -1);
      EXPECT_EQ(t.sortTiesBefore(1, !exact), -1) << "another case mode";
      // Counts the leading keys in which a row equals the one before. Under "S;I:D" a row with the
      // same text but another number gives 1, and one equal in both gives 2.
      for (int r = 1; r < t.recordCount(); ++r) {
        int shared = 0;
        while (shared < int(keys.size()) &&
               DataSet::compareValues(*keys[std::size_t(shared)].first, t.rowAt(r - 1), t.rowAt(r), exact) == 0)
          ++shared;
        ASSERT_EQ(t.sortTiesBefore(r, exact), shared) << text.toStdString() << " row " << r;
      }
    }
  // Known only while the sorted rows stay as they were, all of them visible.
  ASSERT_TRUE(t.sortBy(QStringLiteral("I")));
  // The loops above ended in the case-sensitive mode, so true is the mode in which this sort was
  // made.
  ASSERT_GE(t.sortTiesBefore(1, true), 0);
  t.setFilterText(QStringLiteral("I > 0"));
  t.setFiltered(true);
  EXPECT_EQ(t.sortTiesBefore(1, true), -1) << "filtered";
  t.setFiltered(false);
  ASSERT_TRUE(t.sortBy(QStringLiteral("S")));
  t.first();
  t.edit();
  i->setAsInteger(99);
  t.post();
  EXPECT_EQ(t.sortTiesBefore(1, true), -1) << "a row changed";
  ASSERT_TRUE(t.sortBy(QString()));
  EXPECT_EQ(t.sortTiesBefore(1, true), -1) << "no sort";
}

} // namespace

namespace {

// A cell copied with setFieldFrom ends as setValue(valueAt()) leaves it, for
// every pair of field types: the same type (taken without a QVariant), a
// converted one, a Null, a text longer than the destination's size.
TEST(MemTableSetFieldFrom, GivesWhatSetValueOfValueAtGives)
{
  MemDataSet src;
  src.addField(QStringLiteral("I"), FieldType::Integer);
  src.addField(QStringLiteral("F"), FieldType::Float);
  src.addField(QStringLiteral("S"), FieldType::WideString, 20);
  src.addField(QStringLiteral("D"), FieldType::Date);
  src.addField(QStringLiteral("L"), FieldType::LargeInt);
  src.open();
  // Fills the fields by position, so the arguments must keep the order in which the fields were
  // added.
  auto add = [&src](const QVariant& i, const QVariant& f, const QVariant& s, const QVariant& d, const QVariant& l) {
    src.append();
    src.field(0)->setValue(i);
    src.field(1)->setValue(f);
    src.field(2)->setValue(s);
    src.field(3)->setValue(d);
    src.field(4)->setValue(l);
    src.post();
  };
  // 2 to the power of 40 does not fit the 32-bit Integer field that the last case copies it into,
  // and the text of row 3 is longer than the size of 4 used there. The middle row is all Null.
  add(7, 2.5, QStringLiteral("Ана"), QDate(2024, 2, 29), qint64(1) << 40);
  add(QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
  add(-3, -0.125, QStringLiteral("дълъг текст"), QDate(1999, 12, 31), -5);
  src.sortBy(QStringLiteral("I:D")); // visible rows in another order than the physical ones
  struct Case {
    const char* from;
    FieldType type;
    int size;
  };
  // The first five copy between like types, the rest convert or cut to a smaller size.
  const std::vector<Case> cases{{"I", FieldType::Integer, 0},   {"F", FieldType::Float, 0},
                                {"S", FieldType::WideString, 20}, {"D", FieldType::Date, 0},
                                {"L", FieldType::LargeInt, 0},  {"I", FieldType::Float, 0},
                                {"F", FieldType::Integer, 0},   {"S", FieldType::WideString, 4},
                                {"I", FieldType::WideString, 10}, {"L", FieldType::Integer, 0}};
  for (const Case& c : cases) {
    MemDataSet viaCopy, viaValue;
    for (MemDataSet* t : {&viaCopy, &viaValue}) {
      t->addField(QStringLiteral("X"), c.type, c.size);
      t->open();
    }
    const Field* from = src.fieldByName(QString::fromLatin1(c.from));
    // r is an index in the visible order, 7, then -3, then Null, which setFieldFrom must read as
    // valueAt does; taking it for a physical row would swap the last two.
    for (int r = 0; r < src.recordCount(); ++r) {
      viaCopy.append();
      viaValue.append();
      QString copyError, valueError;
      // Either way may refuse a value. The messages are kept and compared, so both must fail alike
      // or both succeed.
      try {
        viaCopy.setFieldFrom(viaCopy.field(0), src, r, from);
      } catch (const EQorException& e) {
        copyError = e.message();
      }
      try {
        viaValue.field(0)->setValue(src.valueAt(r, from));
      } catch (const EQorException& e) {
        valueError = e.message();
      }
      EXPECT_EQ(copyError, valueError) << c.from << " row " << r;
      EXPECT_EQ(viaCopy.modified(), viaValue.modified());
      // Posted even after a refusal, so that what a failed copy left in the cell is compared too,
      // and the next row starts from the same state.
      viaCopy.post();
      viaValue.post();
      // The targets are not sorted, so the row appended in round r has index r in both.
      const QVariant a = viaCopy.valueAt(r, viaCopy.field(0)), b = viaValue.valueAt(r, viaValue.field(0));
      EXPECT_EQ(a.isNull(), b.isNull()) << c.from << " row " << r;
      EXPECT_EQ(a, b) << c.from << " into " << int(c.type) << " row " << r;
    }
  }
}

} // namespace
