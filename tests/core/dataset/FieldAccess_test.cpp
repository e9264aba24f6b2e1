// Field look-up by name, lookup fields over many rows, day numbers in any
// time zone and the SQLite load path against the driver's own values.
#include "DataSetFormat.h"
#include "GlobalUClock.h"
#include "MemDataSet.h"
#include "SqlDataSet.h"
#include "StoredDateTimes.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

// ---- names ------------------------------------------------------------------

struct NameCase {
  const char* asked;
  const char* found; // nullptr: no field
};

class FieldNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FieldNames, FoundWhateverTheCase)
{
  MemDataSet ds;
  // Latin and Cyrillic names side by side, since folding only ASCII letters would pass the first
  // and fail the second.
  for (const char* n : {"ID", "Име", "ЕГН", "Amount", "Ёлха", "Q1x"})
    ds.addField(QString::fromUtf8(n), FieldType::Integer);
  const NameCase& c = GetParam();
  Field* f = ds.findField(QString::fromUtf8(c.asked));
  if (!c.found) {
    EXPECT_EQ(f, nullptr);
    // The two look-ups differ only for a missing name: findField() returns nullptr, fieldByName()
    // throws.
    EXPECT_THROW(ds.fieldByName(QString::fromUtf8(c.asked)), EQorException);
    return;
  }
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->fieldName(), QString::fromUtf8(c.found));
  EXPECT_EQ(ds.fieldByName(QString::fromUtf8(c.asked)), f);
}

// The misses are near ones: a shorter name, a longer one, a trailing blank and an empty text. They
// show that the whole name is compared, without trimming or prefix matching.
INSTANTIATE_TEST_SUITE_P(Table, FieldNames,
                         ::testing::Values(NameCase{"id", "ID"}, NameCase{"ИМЕ", "Име"}, NameCase{"егн", "ЕГН"},
                                           NameCase{"aMOUNT", "Amount"}, NameCase{"ёЛХА", "Ёлха"},
                                           NameCase{"q1X", "Q1x"}, NameCase{"Им", nullptr},
                                           NameCase{"Имее", nullptr}, NameCase{"", nullptr},
                                           NameCase{"Amount ", nullptr}));

// Looks names up between the changes, so that a name table kept from an earlier look-up would show
// itself by returning a removed field or missing a new one.
TEST(FieldNamesChange, AddRemoveMoveAndClearAreSeen)
{
  MemDataSet ds;
  Field* a = ds.addField(QStringLiteral("Alpha"), FieldType::Integer);
  Field* b = ds.addField(QStringLiteral("Бета"), FieldType::WideString);
  EXPECT_EQ(ds.findField(QStringLiteral("БЕТА")), b);
  EXPECT_THROW(ds.addField(QStringLiteral("бета"), FieldType::Integer), EQorException) << "same name in other case";
  // Moving changes the position only; both names must still lead to the same field objects.
  ds.moveField(b, 0);
  EXPECT_EQ(ds.findField(QStringLiteral("alpha")), a);
  EXPECT_EQ(ds.findField(QStringLiteral("бета")), b);
  ds.removeField(a);
  EXPECT_EQ(ds.findField(QStringLiteral("ALPHA")), nullptr);
  // Once the field is removed its name is free again, even for another type, and must lead to the
  // new field.
  Field* a2 = ds.addField(QStringLiteral("ALPHA"), FieldType::Float);
  EXPECT_EQ(ds.findField(QStringLiteral("alpha")), a2);
  ds.clearFields();
  EXPECT_EQ(ds.findField(QStringLiteral("Бета")), nullptr);
  EXPECT_EQ(ds.fieldCount(), 0);
}

TEST(FieldNamesChange, SplitFieldNamesKeepsItsForms)
{
  // Both separators count, blanks around a name are cut and empty pieces are dropped: the six
  // pieces here leave four names.
  EXPECT_EQ(splitFieldNames(QStringLiteral(" A ; B,C;;, D ")),
            (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
  EXPECT_TRUE(splitFieldNames(QStringLiteral(" ; , ")).isEmpty());
  EXPECT_EQ(splitFieldNames(QStringLiteral("Име")), QStringList{QStringLiteral("Име")});
}

// ---- lookup fields ------------------------------------------------------------

// A code list of 300 rows keyed by number and by code text, and 1 000 rows
// that name them through three lookup fields.
class LookupFields : public ::testing::Test {
protected:
  // The order matters: posting a row works out its lookup fields, so the list must be filled and
  // the lookup fields defined before fillRows() runs.
  void SetUp() override
  {
    lid = list.addField(QStringLiteral("ID"), FieldType::Integer);
    lcode = list.addField(QStringLiteral("Code"), FieldType::String, 10);
    lname = list.addField(QStringLiteral("Name"), FieldType::WideString, 20);
    list.open();
    for (int i = 1; i <= 300; ++i) {
      list.append();
      lid->setAsInteger(i);
      lcode->setAsString(QStringLiteral("K%1").arg(i));
      lname->setAsString(QStringLiteral("Име %1").arg(i));
      list.post();
    }
    ref = rows.addField(QStringLiteral("Ref"), FieldType::Integer);
    code = rows.addField(QStringLiteral("RefCode"), FieldType::String, 10);
    byId = lookupField(QStringLiteral("ByID"), QStringLiteral("Ref"), QStringLiteral("ID"));
    byCode = lookupField(QStringLiteral("ByCode"), QStringLiteral("RefCode"), QStringLiteral("Code"));
    idOfCode = lookupField(QStringLiteral("IDOfCode"), QStringLiteral("RefCode"), QStringLiteral("Code"),
                           QStringLiteral("ID"));
    fillRows();
  }
  // (Re)opens the rows (a memory table starts empty) and adds 1 000 of them.
  void fillRows()
  {
    rows.close();
    rows.open();
    for (int i = 0; i < 1000; ++i) {
      rows.append();
      ref->setAsInteger(i % 350 + 1); // 301..350 name no row
      // Steps of 7 spread the codes out of list order: i = 0 gives K1, i = 1 gives K8 and i = 45
      // gives K316. K301 to K320 name no list row, so misses occur here too.
      code->setAsString(QStringLiteral("K%1").arg((i * 7) % 320 + 1));
      rows.post();
    }
  }
  // The key is a field of the rows, while lookupKey and result are fields of the list. Without a
  // result the list's Name is fetched.
  Field* lookupField(const QString& name, const QString& key, const QString& lookupKey,
                     const QString& result = QStringLiteral("Name"))
  {
    Field* f = rows.addField(name, FieldType::WideString, 20, FieldKind::Lookup);
    f->lookupDataSet = &list;
    f->keyFields = key;
    f->lookupKeyFields = lookupKey;
    f->lookupResultField = result;
    return f;
  }
  // Every row's lookup values against a search of the code list row by row.
  void expectAllRowsMatchTheList()
  {
    int checked = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++checked) {
      // An optional keeps "no such row" apart from an empty name, and its test in the search below
      // makes the first match win over later duplicates.
      std::optional<QString> name, nameOfCode, idText;
      for (int r = 0; r < list.recordCount(); ++r) {
        if (!name && list.valueAt(r, lid).toInt() == ref->asInteger())
          name = list.valueAt(r, lname).toString();
        if (!nameOfCode && list.valueAt(r, lcode).toString() == code->asString()) {
          nameOfCode = list.valueAt(r, lname).toString();
          idText = list.valueAt(r, lid).toString();
        }
      }
      // Compared apart from the text, because a null field and an empty text both read as an empty
      // string.
      ASSERT_EQ(byId->isNull(), !name.has_value()) << rows.recNo();
      ASSERT_EQ(byId->asString(), name.value_or(QString())) << rows.recNo();
      ASSERT_EQ(byCode->asString(), nameOfCode.value_or(QString())) << rows.recNo();
      ASSERT_EQ(idOfCode->asString(), idText.value_or(QString())) << rows.recNo();
    }
    // Without this count the check would also pass on an empty table, where the loop never runs.
    EXPECT_EQ(checked, 1000);
  }
  // The rows point into the list through their lookup fields; being declared after it, they are
  // destroyed first.
  MemDataSet list, rows;
  Field *lid, *lcode, *lname, *ref, *code, *byId, *byCode, *idOfCode;
};

TEST_F(LookupFields, EveryRowGetsTheFirstMatchingListRow)
{
  expectAllRowsMatchTheList();
}

TEST_F(LookupFields, ChangesOfTheListReachLaterLookups)
{
  // A renamed row, a deleted row, a duplicate key placed first by a sort,
  // and a filter that hides rows: each must be seen by the next lookups.
  ASSERT_TRUE(list.locate(QStringLiteral("ID"), 5));
  list.edit();
  lname->setAsString(QStringLiteral("Ново име"));
  list.post();
  ASSERT_TRUE(list.locate(QStringLiteral("ID"), 6));
  // From here on Ref 6 and code K6 find nothing, although other rows still name them.
  list.deleteRecord();
  list.append();
  lid->setAsInteger(7);
  lcode->setAsString(QStringLiteral("K7"));
  lname->setAsString(QStringLiteral("А-дубликат"));
  list.post();
  // The duplicate was appended at the end. Its name begins with А, which sorts before the И of
  // "Име 7", so the sort puts it ahead of the original and it becomes the first match for 7.
  list.sortBy(QStringLiteral("Name"));
  // Filled again so that every row looks its values up in the changed list.
  fillRows();
  expectAllRowsMatchTheList();
  rows.first();
  while (!rows.eof() && ref->asInteger() != 7)
    rows.next();
  EXPECT_EQ(byId->asString(), QStringLiteral("А-дубликат")) << "the first row in the list's order";
  // Only even IDs stay visible. Both rows with ID 7 are hidden, so a row with Ref 7 must now get
  // null and not a value found earlier.
  list.events.onFilterRecord = [this](DataSet&) { return lid->asInteger() % 2 == 0; };
  list.setFiltered(true);
  fillRows();
  expectAllRowsMatchTheList();
}

TEST_F(LookupFields, RepeatedLookupsAnswerLikeTheFirst)
{
  // The later rounds repeat the same keys, so whatever the first round left behind must give the
  // same answers, for misses as well. The keys are both ends of the list, one inside, one just
  // past the end and a negative one.
  for (int round = 0; round < 3; ++round)
    for (int i : {1, 150, 300, 301, -1}) {
      const QVariant v = list.lookup(QStringLiteral("ID"), {i}, QStringLiteral("Name"));
      if (i >= 1 && i <= 300)
        EXPECT_EQ(v.toString(), QStringLiteral("Име %1").arg(i));
      else
        EXPECT_FALSE(v.isValid()) << i;
      EXPECT_EQ(list.lookup(QStringLiteral("Code"), {QStringLiteral("K%1").arg(i)}, QStringLiteral("ID")).isValid(),
                i >= 1 && i <= 300);
    }
  // A value of another kind is converted as a search does it.
  EXPECT_EQ(list.lookup(QStringLiteral("ID"), {QStringLiteral(" 12 ")}, QStringLiteral("Name")).toString(),
            QStringLiteral("Име 12"));
  // A floating 12.0 finds the integer key 12. Text that is no number simply finds nothing.
  EXPECT_EQ(list.lookup(QStringLiteral("ID"), {12.0}, QStringLiteral("Name")).toString(), QStringLiteral("Име 12"));
  EXPECT_FALSE(list.lookup(QStringLiteral("ID"), {QStringLiteral("x")}, QStringLiteral("Name")).isValid());
  EXPECT_FALSE(list.lookup(QStringLiteral("Code"), {QStringLiteral("k12")}, QStringLiteral("ID")).isValid())
      << "texts match case-sensitively";
  // An unknown field name is an error and throws, unlike a value that merely matches no row.
  EXPECT_THROW(list.lookup(QStringLiteral("Nope"), {1}, QStringLiteral("Name")), EQorException);
}

TEST_F(LookupFields, ARenamedKeyFieldIsResolvedAgain)
{
  // Changed while the rows are open and after the old name was in use, so the field must not go on
  // with the key it resolved before.
  byId->keyFields = QStringLiteral("Nope");
  rows.append();
  ref->setAsInteger(1);
  EXPECT_THROW(rows.post(), EQorException);
  // The failed post leaves the new row pending; it is dropped before the name is put back and the
  // rows are filled again.
  rows.cancel();
  byId->keyFields = QStringLiteral("Ref");
  fillRows();
  expectAllRowsMatchTheList();
}

// ---- day numbers --------------------------------------------------------------

using StoredDateTimes::ZoneScope;

struct Zone {
  const char* name;
  const char* tz; // nullptr: TZ unset (the system's zone file)
};

class DayNumbersInZone : public ::testing::TestWithParam<Zone> {};

TEST_P(DayNumbersInZone, WallClockTimesSurviveClockChanges)
{
  // Held until the end of the test, so that the local-time conversions below run in the zone under
  // test.
  ZoneScope zone(GetParam().tz);
  // Days of clock changes in Sofia and New York, a day before 1900 and an
  // ordinary day; hours inside and after the changes.
  const std::pair<QDate, QTime> cases[] = {
      {QDate(2024, 3, 31), QTime(3, 30)},  {QDate(2024, 3, 31), QTime(5, 0)},  {QDate(2024, 10, 27), QTime(3, 30)},
      {QDate(2024, 10, 27), QTime(23, 0)}, {QDate(2024, 3, 10), QTime(2, 30)}, {QDate(2024, 3, 10), QTime(12, 0)},
      {QDate(1899, 12, 29), QTime(6, 0)},  {QDate(2015, 6, 15), QTime(0, 0)},  {QDate(2015, 6, 15), QTime(23, 59, 59)}};
  MemDataSet ds;
  Field* at = ds.addField(QStringLiteral("At"), FieldType::DateTime);
  Field* day = ds.addField(QStringLiteral("Day"), FieldType::Date);
  Field* time = ds.addField(QStringLiteral("Time"), FieldType::Time);
  ds.open();
  for (const auto& [d, t] : cases) {
    // Day 0 is 30 December 1899, so earlier dates are negative.
    const double days = double(QDate(1899, 12, 30).daysTo(d));
    const double frac = t.msecsSinceStartOfDay() / 86400000.0;
    // The fraction always points away from zero. 29 December 1899 at 06:00 is day -1 with a
    // quarter, which gives -1.25 and not -0.75.
    const double n = days < 0 ? days - frac : days + frac;
    // A time the local clock skips has no local QDateTime; the fields below
    // hold it all the same.
    const bool onTheClock = QDateTime(d, t).isValid();
    const QDateTime dt = DateTimeFromDayNumber(n);
    EXPECT_TRUE(dt.isValid());
    if (onTheClock) {
      EXPECT_EQ(dt.date(), d) << d.toString().toStdString();
      EXPECT_EQ(dt.time(), t) << d.toString().toStdString() << " " << t.toString().toStdString();
      EXPECT_DOUBLE_EQ(DayNumberFromDateTime(dt), n);
    }
    ds.append();
    at->setAsDayNumber(n);
    day->setValue(d);
    time->setValue(t);
    ds.post();
    // Midnight is written as the date alone; any other time adds hours, minutes and seconds.
    EXPECT_EQ(at->asString(), d.toString(QStringLiteral("dd.MM.yyyy")) +
                                  (t == QTime(0, 0) ? QString() : t.toString(QStringLiteral(" HH:mm:ss"))));
    EXPECT_EQ(day->value().toDate(), d);
    EXPECT_EQ(day->asDayNumber(), days);
    EXPECT_EQ(time->value().toTime(), t);
    // In this format mm is the month and nn the minutes, where Qt writes MM and mm. Unlike the
    // plain text, it shows midnight as 00:00.
    at->displayFormat = QStringLiteral("dd.mm.yyyy hh:nn");
    EXPECT_EQ(at->displayText(), d.toString(QStringLiteral("dd.MM.yyyy ")) + t.toString(QStringLiteral("HH:mm")));
    // Cleared so that the format does not carry over into the next row's checks.
    at->displayFormat.clear();
  }
}

// The name is kept apart from the zone because test names allow no slash, as in Europe/Sofia.
INSTANTIATE_TEST_SUITE_P(Zones, DayNumbersInZone,
                         ::testing::Values(Zone{"Unset", nullptr}, Zone{"Sofia", "Europe/Sofia"}, Zone{"UTC", "UTC"},
                                           Zone{"NewYork", "America/New_York"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The model hands a stored date-time out, and takes it back, in one
// zone-free form whatever the local clock: value(), asDateTime() and a copy
// from field to field keep every stored value, and no date-time it hands out
// is a moment of the local clock.
class StoredDateTimesInZone : public ::testing::TestWithParam<StoredDateTimes::Zone> {};

TEST_P(StoredDateTimesInZone, TheModelHandsOutAndTakesBackEveryStoredValue)
{
  ZoneScope zone(GetParam().tz);
  MemDataSet source, copy;
  StoredDateTimes::fill(source);
  copy.addField(QStringLiteral("At"), FieldType::DateTime);
  copy.addField(QStringLiteral("Day"), FieldType::Date);
  copy.open();
  Field* at = source.fieldByName(QStringLiteral("At"));
  // The index runs beside the cursor, so the source must keep the order in which fill() added the
  // rows; sorting it would compare the wrong values.
  int i = 0;
  for (source.first(); !source.eof(); source.next(), ++i) {
    const StoredDateTimes::Stored& v = StoredDateTimes::kValues[i];
    const QDateTime out = at->asDateTime();
    EXPECT_EQ(out.date(), v.date) << i;
    EXPECT_EQ(out.time(), v.time) << i;
    // UTC has no clock changes, so every stored date and time exists in it. A local date-time
    // could not hold a time that the zone skips.
    EXPECT_EQ(out.timeSpec(), Qt::UTC) << i;
    EXPECT_EQ(at->value().toDateTime(), out) << i;
    EXPECT_EQ(DateTimeFromDayNumber(at->asDayNumber()), out) << i;
    copy.append();
    // Copied through value() alone, so a shift on the way out or on the way in would show up in
    // the check of the copy below.
    copy.fieldByName(QStringLiteral("At"))->setValue(at->value());
    copy.fieldByName(QStringLiteral("Day"))->setValue(source.fieldByName(QStringLiteral("Day"))->value());
    copy.post();
  }
  StoredDateTimes::expectStored(copy);
}

INSTANTIATE_STORED_DATE_ZONES(StoredDateTimesInZone);

TEST(StoredDateTimes, AnInvalidDateOrTimeIsStoredAsNullNeverAsDayZero)
{
  MemDataSet ds;
  Field* at = ds.addField(QStringLiteral("At"), FieldType::DateTime);
  Field* day = ds.addField(QStringLiteral("Day"), FieldType::Date);
  Field* time = ds.addField(QStringLiteral("Time"), FieldType::Time);
  ds.open();
  ds.append();
  at->setValue(QDateTime());
  day->setValue(QDate());
  time->setValue(QTime());
  ds.post();
  // Day 0 is a real date, 30 December 1899, so a zero stored for an invalid value could not be
  // told from it. Only null says that there is no value.
  EXPECT_TRUE(at->isNull());
  EXPECT_TRUE(day->isNull());
  EXPECT_TRUE(time->isNull());
  EXPECT_EQ(at->asString(), QString());
}

TEST(DayNumbers, AFractionThatRoundsToAWholeDayGoesToTheNextDay)
{
  // Ties day 45000 to the calendar first, so that a failure below points to the rounding and not
  // to the day count.
  ASSERT_EQ(QDate(1899, 12, 30).addDays(45000), QDate(2023, 3, 15));
  // The value is 0.0000000001 of a day, about 9 microseconds, short of midnight. Rounded to
  // milliseconds that is 24:00, which no QTime can hold, so the day has to be carried: the 15th
  // becomes the 16th at 00:00.
  EXPECT_EQ(DateTimeFromDayNumber(45000.9999999999), QDateTime(QDate(2023, 3, 16), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(PlainDateTimeText(FieldType::DateTime, 45000.9999999999), QStringLiteral("16.03.2023"));
  EXPECT_EQ(PlainDateTimeText(FieldType::DateTime, 45000.5), QStringLiteral("15.03.2023 12:00:00"));
  // A Time field has no date part: 0.75 of 24 hours is 18:00.
  EXPECT_EQ(PlainDateTimeText(FieldType::Time, 0.75), QStringLiteral("18:00:00"));
}

// ---- loading from SQLite ------------------------------------------------------------

// One value stored twice: the first row reaches the data set through the
// driver's values, the next through the statement itself; both must give the
// same field value.
struct LoadCase {
  const char* name;
  const char* column; // column declaration
  const char* value;  // SQL literal
  // Used only when the field is predefined; with autoFields the result decides the type.
  FieldType type;
  bool autoFields; // fields made from the result instead of predefined
};

class SqliteLoad : public ::testing::TestWithParam<LoadCase> {
protected:
  void SetUp() override
  {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("load_paths"));
    // An in-memory database lives only as long as its connection, so each test starts without
    // tables.
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
  }
  void TearDown() override
  {
    db.close();
    // The member must let go of the connection first, because Qt warns that a connection is still
    // in use if a handle to it exists when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("load_paths"));
  }
  void exec(const QString& sql)
  {
    QSqlQuery q(db);
    // A fatal assertion in a helper leaves only the helper: the test is marked as failed but
    // carries on after the call.
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
  }
  QSqlDatabase db;
};

TEST_P(SqliteLoad, EveryRowLikeTheFirst)
{
  const LoadCase& c = GetParam();
  exec(QStringLiteral("CREATE TABLE T (V %1)").arg(QString::fromUtf8(c.column)));
  for (int i = 0; i < 3; ++i)
    exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(QString::fromUtf8(c.value)));
  SqlDataSet ds(db);
  ds.commandText = QStringLiteral("SELECT V FROM T");
  if (!c.autoFields)
    ds.addField(QStringLiteral("V"), c.type, 20);
  ds.open();
  ASSERT_EQ(ds.recordCount(), 3);
  Field* f = ds.fieldByName(QStringLiteral("V"));
  // Row 0 is the reference, and rows 1 and 2 are held against it.
  for (int r = 1; r < 3; ++r) {
    EXPECT_EQ(ds.valueAt(r, f), ds.valueAt(0, f)) << r;
    // Checked as well because two QVariants of different number types can compare equal, such as
    // an int 42 and a 64-bit 42.
    EXPECT_EQ(ds.valueAt(r, f).metaType(), ds.valueAt(0, f).metaType()) << r;
    EXPECT_EQ(ds.displayTextAt(r, f), ds.displayTextAt(0, f)) << r;
  }
  // Record numbers count from 1 while valueAt() counts from 0, so this is the last of the three
  // rows. The same field is then read on the first row and must agree.
  ds.setRecNo(3);
  const QString last = f->asString();
  const bool lastNull = f->isNull();
  ds.first();
  EXPECT_EQ(f->asString(), last);
  EXPECT_EQ(f->isNull(), lastNull);
}

// Each case pairs a stored kind with a field type, and many force a conversion. 5000000000 lies
// above 2147483647, so it needs LargeInt or text. Empty text and NULL are separate cases because
// they must not be mixed up on either path. The first member becomes the test's name and has to be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Table, SqliteLoad,
    ::testing::Values(LoadCase{"IntegerToInteger", "INTEGER", "42", FieldType::Integer, false},
                      LoadCase{"IntegerToLarge", "INTEGER", "5000000000", FieldType::LargeInt, false},
                      LoadCase{"IntegerToFloat", "INTEGER", "-7", FieldType::Float, false},
                      LoadCase{"IntegerToBoolean", "INTEGER", "2", FieldType::Boolean, false},
                      LoadCase{"IntegerToText", "INTEGER", "5000000000", FieldType::WideString, false},
                      LoadCase{"IntegerToDate", "INTEGER", "45000", FieldType::Date, false},
                      LoadCase{"RealToFloat", "DOUBLE", "2.675", FieldType::Currency, false},
                      LoadCase{"RealToInteger", "DOUBLE", "2.5", FieldType::Integer, false},
                      LoadCase{"RealToText", "DOUBLE", "0.1", FieldType::WideString, false},
                      LoadCase{"RealToDateTime", "DOUBLE", "45000.25", FieldType::DateTime, false},
                      LoadCase{"TextToText", "VARCHAR(20)", "'Жълт „кон“'", FieldType::WideString, false},
                      LoadCase{"EmptyText", "VARCHAR(20)", "''", FieldType::WideString, false},
                      LoadCase{"EmptyTextToInteger", "VARCHAR(20)", "''", FieldType::Integer, false},
                      LoadCase{"TextToInteger", "VARCHAR(20)", "' 12 '", FieldType::Integer, false},
                      LoadCase{"TextToDateTime", "VARCHAR(20)", "'2024-03-31 05:00:00'", FieldType::DateTime,
                               false},
                      LoadCase{"TextToBoolean", "VARCHAR(20)", "'true'", FieldType::Boolean, false},
                      LoadCase{"NullToText", "VARCHAR(20)", "NULL", FieldType::WideString, false},
                      LoadCase{"NullToInteger", "INTEGER", "NULL", FieldType::Integer, false},
                      LoadCase{"BlobToBlob", "BLOB", "x'00FF10'", FieldType::Blob, false},
                      LoadCase{"BlobToText", "BLOB", "x'41D0B0'", FieldType::WideString, false},
                      LoadCase{"AutoInteger", "INTEGER", "42", FieldType::Integer, true},
                      LoadCase{"AutoText", "VARCHAR(20)", "'Име'", FieldType::WideString, true},
                      LoadCase{"AutoReal", "DOUBLE", "1.25", FieldType::Float, true},
                      LoadCase{"AutoBlob", "BLOB", "x'0102'", FieldType::Blob, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteLoad, AValueALaterRowCannotHoldFailsTheOpen)
{
  // Read by the statement itself (not the first row): the open fails as it
  // does for a first row.
  exec(QStringLiteral("CREATE TABLE T (V VARCHAR(20))"));
  exec(QStringLiteral("INSERT INTO T VALUES ('1'), ('2'), ('три')"));
  // The two orders put the bad text on both load paths: ascending it is the third row, descending
  // it is the first. The same exception is expected from both.
  for (const char* sql : {"SELECT V FROM T ORDER BY rowid", "SELECT V FROM T ORDER BY rowid DESC"}) {
    SqlDataSet ds(db);
    ds.commandText = QString::fromUtf8(sql);
    ds.addField(QStringLiteral("V"), FieldType::Integer);
    EXPECT_THROW(ds.open(), EConvertError) << sql;
    // A failed open must leave the set closed, not active with the rows read so far.
    EXPECT_FALSE(ds.active());
  }
  exec(QStringLiteral("CREATE TABLE W (V INTEGER)"));
  // The value that fits comes first, so the one that is too large meets the path of the later
  // rows.
  exec(QStringLiteral("INSERT INTO W VALUES (1), (5000000000)"));
  SqlDataSet wide(db);
  wide.commandText = QStringLiteral("SELECT V FROM W ORDER BY rowid");
  wide.addField(QStringLiteral("V"), FieldType::Integer);
  EXPECT_THROW(wide.open(), EConvertError) << "beyond a 32-bit integer";
}

TEST_F(SqliteLoad, ManyRowsWithParametersAndReopen)
{
  exec(QStringLiteral("CREATE TABLE T (ID INTEGER, Name VARCHAR(20), Amount DOUBLE)"));
  QSqlQuery ins(db);
  // One transaction for all the inserts, so that 5000 rows do not mean 5000 commits.
  ASSERT_TRUE(db.transaction());
  ASSERT_TRUE(ins.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?)")));
  for (int i = 1; i <= 5000; ++i) {
    ins.addBindValue(i);
    // Every third name is NULL, so nulls and texts alternate and a value left over from the row
    // before would be noticed.
    ins.addBindValue(i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("Ред %1").arg(i)));
    // Quarters are exact in binary, which is why the amounts can be compared below without a
    // tolerance.
    ins.addBindValue(i / 4.0);
    ASSERT_TRUE(ins.exec());
  }
  ASSERT_TRUE(db.commit());
  SqlDataSet ds(db);
  // With low set to 1000 the rows 1001 to 5000 remain, 4000 in all.
  ds.commandText = QStringLiteral("SELECT * FROM T WHERE ID > :low ORDER BY ID");
  ds.setParam(QStringLiteral("low"), 1000);
  // The second pass opens the same set again with the parameter set only once, so its value must
  // survive close(). The fields are fetched anew after each open, as they come from the result.
  for (int pass = 0; pass < 2; ++pass) {
    ds.open();
    ASSERT_EQ(ds.recordCount(), 4000);
    Field* id = ds.fieldByName(QStringLiteral("ID"));
    Field* name = ds.fieldByName(QStringLiteral("Name"));
    Field* amount = ds.fieldByName(QStringLiteral("Amount"));
    int n = 1000;
    for (ds.first(); !ds.eof(); ds.next()) {
      ++n;
      ASSERT_EQ(id->asInteger(), n);
      ASSERT_EQ(name->isNull(), n % 3 == 0);
      if (n % 3 != 0) {
        ASSERT_EQ(name->asString(), QStringLiteral("Ред %1").arg(n));
      }
      ASSERT_EQ(amount->asFloat(), n / 4.0);
    }
    EXPECT_EQ(n, 5000);
    ds.close();
  }
}

} // namespace

// ---- number texts -------------------------------------------------------------

namespace {
// Appends a row and sets the text into the field: false when the field refuses it.
bool fieldTakesText(DataSet& ds, Field* f, const QString& text)
{
  // The row stays in insert whether the text is taken or refused. The caller reads the field if it
  // wants to and must then cancel before the next call.
  ds.append();
  try {
    f->setAsString(text);
  } catch (const EQorException&) {
    return false;
  }
  return true;
}
} // namespace

// A year of one or two digits is the one of the hundred years from fifty
// before today, today as the system's one clock gives it.
TEST(FieldDateText, AShortYearFallsInTheHundredYearsBeforeTheClocksFiftiethYear)
{
  struct Case {
    QDate today;
    const char* text;
    QDate date;
  };
  // With today in 2026 the window runs from 1976 to 2075, so 76 gives 1976 and 75 gives 2075. In
  // 2090 it runs from 2040 to 2139, so 26 becomes 2126 and 40 stays 2040. In 1990 it starts at
  // 1940, so 40 gives 1940. Four digits are taken as written: 0026 is the year 26.
  const Case cases[] = {
      {QDate(2026, 12, 16), "15.02.26", QDate(2026, 2, 15)},
      {QDate(2026, 12, 16), "15.02.76", QDate(1976, 2, 15)},
      {QDate(2026, 12, 16), "15.02.75", QDate(2075, 2, 15)},
      {QDate(2026, 12, 16), "1.2.5", QDate(2005, 2, 1)},
      {QDate(2090, 6, 1), "15.02.26", QDate(2126, 2, 15)},
      {QDate(2090, 6, 1), "15.02.40", QDate(2040, 2, 15)},
      {QDate(1990, 6, 1), "15.02.26", QDate(2026, 2, 15)},
      {QDate(1990, 6, 1), "15.02.40", QDate(1940, 2, 15)},
      {QDate(1990, 6, 1), "15.02.0026", QDate(26, 2, 15)},
  };
  for (const Case& c : cases) {
    // Sets the clock for this case, so the result does not depend on the day the test runs.
    SetQorNow(QDateTime(c.today, QTime(12, 0)));
    qint64 whole = 0;
    double day = 0;
    EXPECT_TRUE(FieldValueOfText(FieldType::Date, QString::fromUtf8(c.text), &whole, &day)) << c.text;
    EXPECT_EQ(DateFromDayNumber(day), c.date) << c.text << " on " << c.today.toString(Qt::ISODate).toStdString();
  }
  // Takes the last case's date off the clock again, so that it does not reach later tests. The
  // loop uses EXPECT and not ASSERT, so a failed case still gets here.
  SetQorNow(QDateTime());
}

// A float field takes a text as QString::toDouble reads it (refused where it
// refuses): plain decimals, which take the short way, and every other form.
TEST(FieldNumberText, FloatFieldReadsTextsAsTheNumberParser)
{
  MemDataSet ds;
  Field* f = ds.addField(QStringLiteral("Amount"), FieldType::Float);
  ds.open();
  // Besides malformed texts the list holds values that are hard to round: 9007199254740993 is 2 to
  // the power 53 plus 1, which no double holds exactly, and some texts have more digits than a
  // double can keep. 1e400 is beyond the range.
  QStringList texts = {"0",     "-0",    "7",       "-12.50",  "007.25", "0.1",    "123456789.123456789",
                       "1e3",   "+2",    ".5",      "5.",      "-.5",    "1.2.3",  "1-2",
                       "-",     "12a",   "0x10",    "1,5",     " 3.25 ", "nan",    "inf",
                       "1e400", "9007199254740993", "0.30000000000000004", "2.2250738585072011e-308",
                       "12345678901234567890123456789012345678.5", "123456789012345678901234567890123456789012.5"};
  // Seeded decimals of every length up to 17 digits, with and without a sign and a fraction.
  std::srand(20261215);
  for (int n = 0; n < 3000; ++n) {
    QString t = (n % 3 == 0) ? QStringLiteral("-") : QString();
    // One to twelve digits before the point and none to seven after it. Leading zeros can occur
    // and are wanted.
    const int whole = 1 + std::rand() % 12, fraction = std::rand() % 8;
    for (int i = 0; i < whole; ++i)
      t += QChar(u'0' + std::rand() % 10);
    if (fraction > 0) {
      t += QLatin1Char('.');
      for (int i = 0; i < fraction; ++i)
        t += QChar(u'0' + std::rand() % 10);
    }
    texts << t;
  }
  for (const QString& text : texts) {
    bool ok = false;
    // The field ignores blanks around a number, so the expected value is read from the trimmed
    // text.
    const double expected = text.trimmed().toDouble(&ok);
    const bool taken = fieldTakesText(ds, f, text);
    EXPECT_EQ(taken, ok && std::isfinite(expected)) << text.toStdString();
    if (taken && ok) {
      const double stored = f->asFloat();
      // Compares the bytes, because == takes -0 and 0 as equal; the field must match the parser
      // down to the sign of zero and the last bit.
      EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0)
          << text.toStdString() << ": " << stored << " against " << expected;
    }
    ds.cancel();
  }
}

// Whole-number fields take a text as QString::toInt (toLongLong) reads it:
// plain digits, which take the short way, and every other form.
TEST(FieldNumberText, WholeNumberFieldsReadTextsAsTheNumberParser)
{
  MemDataSet ds;
  Field* i32 = ds.addField(QStringLiteral("Count"), FieldType::Integer);
  Field* i64 = ds.addField(QStringLiteral("Big"), FieldType::LargeInt);
  ds.open();
  // The limits of both widths are here: 2147483647 fits both fields, 2147483648 only the 64-bit
  // one, and 9223372036854775808 is one above the largest 64-bit value, so both refuse it.
  QStringList texts = {"0", "-0", "7", "-120", "007", "+7", "999999999", "-999999999", "1000000000", "2147483647",
                       "2147483648", "-2147483649", "9223372036854775808", "1 000", "1,5", "1.0", "-", "--1",
                       "12a", "0x10", " 42 ", "١٢"};
  std::srand(20261216);
  for (int n = 0; n < 2000; ++n) {
    QString t = (n % 3 == 0) ? QStringLiteral("-") : QString();
    // Up to twelve digits, so many numbers pass the 32-bit limit and split the two fields, while
    // the 64-bit field can take them all.
    for (int k = 1 + std::rand() % 12; k > 0; --k)
      t += QChar(u'0' + std::rand() % 10);
    texts << t;
  }
  for (const QString& text : texts) {
    bool ok32 = false;
    bool ok64 = false;
    const int expected32 = text.trimmed().toInt(&ok32);
    const qint64 expected64 = text.trimmed().toLongLong(&ok64);
    // Each text goes to both fields with its own expected outcome, as the same text may be refused
    // by one and taken by the other.
    for (auto [f, ok] : {std::pair{i32, ok32}, std::pair{i64, ok64}}) {
      const bool taken = fieldTakesText(ds, f, text);
      EXPECT_EQ(taken, ok) << text.toStdString();
      if (taken) {
        // asLargeInt() reads either width, so one comparison serves both. It runs only for a text
        // that was taken, because a failed parse leaves 0 as the expected number.
        EXPECT_EQ(f->asLargeInt(), f == i32 ? qint64(expected32) : expected64) << text.toStdString();
      }
      ds.cancel();
    }
  }
}
