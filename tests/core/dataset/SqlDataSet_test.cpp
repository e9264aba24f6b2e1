/*
 * Runs the SQL data sets against real databases and compares what they load, hold and write with
 * what plain queries on the same tables give. One fixture seeds a small in-memory SQLite table for
 * tests of sorting, posting, ranges, transactions and text conversion; another repeats its tests
 * on each host driver, with a second connection playing a competing user. The usual path is to add
 * fields, open, move or edit, post, and then read the row again through a query or a newly opened
 * data set. Connections are registered by name, so data sets and queries have to be gone and
 * handles reset before a name is removed.
 */
#include "SqlDataSet.h"
#include "MemDataSet.h"

#include "TestSupport.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <memory>

namespace {

// Gives a test its own SQLite database with four known rows, whose generated keys run from 1 to 4
// in insertion order. Many expected counts and keys below rest on these rows, so a change to the
// seed changes the expectations as well.
class SqlFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The connection gets its own name rather than Qt's default one, and TearDown removes it by
    // that same name.
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dataset_test"));
    // An in-memory database lives as long as its connection, so closing it in TearDown discards
    // all tables. A second connection to the same name would see an empty database of its own,
    // which is why the outside changes in these tests go through db itself.
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    exec("CREATE TABLE Items (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(40), Amount DOUBLE, Grp INTEGER)");
    // The rows become (1, b, 2.5, group 1), (2, a, 1.5, group 2), (3, c, 3.5, group 1) and (4, a,
    // 9, group 3). The name 'a' occurs twice so that a second sort key has something to decide.
    exec("INSERT INTO Items (Name, Amount, Grp) VALUES ('b', 2.5, 1), ('a', 1.5, 2), ('c', 3.5, 1), ('a', 9, 3)");
  }
  void TearDown() override
  {
    db.close();
    // The member is itself a reference to the connection. It must be dropped before
    // removeDatabase, or Qt warns that the connection is still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("dataset_test"));
  }
  // A fatal assertion returns from this helper only: the failure is recorded with the database's
  // error text, and the calling test goes on to its next line.
  void exec(const char* sql)
  {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << q.lastError().text().toStdString();
  }
  // Returns the first column of the first row. A failed statement and an empty result both give an
  // invalid QVariant, which reads as 0, false or an empty text.
  QVariant scalar(const QString& sql)
  {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
      return QVariant();
    return q.value(0);
  }
  QSqlDatabase db;
};

TEST_F(SqlFixture, FetchesWithBoundParametersAndSortsLocally)
{
  SqlDataSet ds(db);
  ds.commandText = QStringLiteral("SELECT * FROM Items WHERE Amount > :Min OR Name = :Name");
  ds.setParam(QStringLiteral("Min"), 2);
  // The text would turn the condition into one true for all four rows if it were pasted into the
  // statement. Bound as a value it matches no Name, so only the amounts above 2 remain: 2.5, 3.5
  // and 9, three rows.
  ds.setParam(QStringLiteral("Name"), QStringLiteral("x' OR '1'='1"));
  ds.open();
  EXPECT_EQ(ds.recordCount(), 3);
  // No field was added by hand, so open() makes the fields from the result's columns, and DOUBLE
  // becomes a Float field.
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Amount"))->dataType(), FieldType::Float);
  // The sort works on the loaded rows, not through a new query. Of the two 'a' rows only the one
  // with 9 passed the filter, so the order is a, b, c.
  ASSERT_TRUE(ds.sortBy(QStringLiteral("Name,Amount DESC")));
  ds.first();
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("a"));
  ds.next();
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("b"));
}

TEST_F(SqlFixture, SortRefusesCalculatedFields)
{
  SqlDataSet ds(db);
  ds.commandText = QStringLiteral("SELECT ID, Name FROM Items");
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
  // A calculated field has no column in the SELECT. Sorting by it is turned down with a false
  // result, not an exception, and the data set can still be sorted by a stored field afterwards.
  ds.addField(QStringLiteral("Calc"), FieldType::Integer, 0, FieldKind::Calculated);
  ds.open();
  EXPECT_FALSE(ds.sortBy(QStringLiteral("Calc")));
  EXPECT_TRUE(ds.sortBy(QStringLiteral("Name")));
}

TEST_F(SqlFixture, PostsInsertsEditsAndDeletesToTheTable)
{
  SqlDataSet ds(db);
  ds.commandText = QStringLiteral("SELECT * FROM Items");
  ds.updateTable = QStringLiteral("Items");
  ds.keyFields = QStringLiteral("ID");
  ds.open();
  // ID is left unset on purpose, so that the database generates it. The four seeded rows make the
  // next key 5, and post() has to bring it back into the current row.
  ds.append();
  ds.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("O'Neil"));
  ds.fieldByName(QStringLiteral("Amount"))->setAsFloat(7);
  ds.post();
  const int newId = ds.fieldByName(QStringLiteral("ID"))->asInteger();
  EXPECT_EQ(newId, 5) << "the generated key comes back";
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Items WHERE ID = 5")).toString(), QStringLiteral("O'Neil"));
  ds.locate(QStringLiteral("ID"), 1);
  ds.edit();
  // Clearing a field must reach the table as NULL, not as 0; the query therefore asks for IS NULL
  // instead of comparing amounts.
  ds.fieldByName(QStringLiteral("Amount"))->clear();
  ds.post();
  EXPECT_TRUE(scalar(QStringLiteral("SELECT Amount IS NULL FROM Items WHERE ID = 1")).toBool());
  ds.locate(QStringLiteral("ID"), 2);
  ds.deleteRecord();
  // Four seeded rows, one inserted and one deleted leave four.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Items")).toInt(), 4);
  // Someone else deletes the row being edited.
  ds.locate(QStringLiteral("ID"), 3);
  // The row is removed by a direct statement while the data set still holds its loaded copy, so
  // edit() finds nothing amiss and the loss shows only when post() looks for the row.
  exec("DELETE FROM Items WHERE ID = 3");
  ds.edit();
  ds.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("z"));
  EXPECT_THROW(ds.post(), EQorDatabaseError);
  // A refused post leaves the data set in Edit with the typed values in place. The user can then
  // retry or give up, and cancel() is what ends the edit.
  EXPECT_EQ(ds.state(), DataSetState::Edit);
  ds.cancel();
}

// With no updateTable given, editing in memory is allowed and the refusal comes at post(), which
// has no table to write to. The edit stays open, as after other refused posts.
TEST_F(SqlFixture, ChangesWithoutATargetTableAreRefused)
{
  SqlDataSet ds(db);
  ds.commandText = QStringLiteral("SELECT * FROM Items");
  ds.open();
  ds.edit();
  ds.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("q"));
  EXPECT_THROW(ds.post(), EQorException);
  EXPECT_EQ(ds.state(), DataSetState::Edit);
}

TEST_F(SqlFixture, IdentifiersAreCheckedAndQuoted)
{
  EXPECT_EQ(QuoteSqlIdentifier(db, QStringLiteral("Items")), QStringLiteral("\"Items\""));
  // A dot separates schema and table, and the two parts are quoted one by one. Quoted as a whole,
  // "main.Items" would name a single table with a dot in its name.
  EXPECT_EQ(QuoteSqlIdentifier(db, QStringLiteral("main.Items")), QStringLiteral("\"main\".\"Items\""));
  // Parentheses are accepted within a name, as quoting makes them plain characters of it.
  EXPECT_EQ(QuoteSqlIdentifier(db, QStringLiteral("CHlysemy(broj)")), QStringLiteral("\"CHlysemy(broj)\""));
  // The refused names hold a closing quote, a blank and a semicolon, nothing at all, three dotted
  // parts, and a leading digit.
  for (const char* bad : {"Items\"; DROP TABLE Items; --", "a b;c", "", "x.y.z", "1abc"})
    EXPECT_THROW(QuoteSqlIdentifier(db, QString::fromUtf8(bad)), EQorException) << bad;
  SqlTableDataSet t(db);
  t.tableName = QStringLiteral("Items; DROP TABLE Items");
  // A table name cannot be bound like a value, so it has to pass the identifier check on its way
  // into the statement. The count below shows that the table kept its four rows.
  EXPECT_THROW(t.open(), EQorException);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Items")).toInt(), 4);
}

TEST_F(SqlFixture, TableDataSetKeepsOrderAndRange)
{
  SqlTableDataSet t(db);
  t.tableName = QStringLiteral("Items");
  // Field names are separated by semicolons here. Ordering by group and then name gives b (1) and
  // c (3) in group 1, a (2) in group 2 and a (4) in group 3, hence the keys 1, 3, 2, 4.
  t.indexFieldNames = QStringLiteral("Grp;Name");
  t.open();
  std::vector<int> ids;
  for (t.first(); !t.eof(); t.next())
    ids.push_back(t.fieldByName(QStringLiteral("ID"))->asInteger());
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 2, 4}));
  // The bounds apply to the leading index field, Grp, and both ends are included: from 1 to 1
  // leaves the rows with keys 1 and 3. The last of them, key 3, is the one edited next.
  t.setRange({1}, {1});
  EXPECT_EQ(t.recordCount(), 2);
  t.last();
  t.edit();
  t.fieldByName(QStringLiteral("Amount"))->setAsFloat(100);
  // Neither updateTable nor keyFields was set by the test; a table data set takes what it needs
  // for writing from its table.
  t.post();
  EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT Amount FROM Items WHERE ID = 3")).toDouble(), 100);
  // Lifting the range brings back all four rows through a new query. The current row is found
  // again, so the cursor stays on key 3 instead of jumping to the first row.
  t.cancelRange();
  EXPECT_EQ(t.recordCount(), 4);
  EXPECT_EQ(t.fieldByName(QStringLiteral("ID"))->asInteger(), 3) << "requery keeps the row";
}

TEST_F(SqlFixture, RollbackMakesDataSetsReRead)
{
  SqlDataSet ds(db);
  ds.commandText = QStringLiteral("SELECT * FROM Items");
  ds.updateTable = QStringLiteral("Items");
  ds.keyFields = QStringLiteral("ID");
  ds.open();
  ds.locate(QStringLiteral("ID"), 2);
  {
    // The inner block matters: the transaction is undone when tx is destroyed at its closing
    // brace, and the checks after the block depend on that having happened.
    SqlTransaction tx(db);
    ds.append();
    ds.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("temp"));
    ds.post();
    ds.locate(QStringLiteral("ID"), 2);
    ds.edit();
    ds.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("changed"));
    ds.post();
    EXPECT_EQ(ds.recordCount(), 5);
    // No commit: the destructor rolls back.
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Items")).toInt(), 4);
  // No refresh is called here. The rollback itself must make the open data set read again, or it
  // would still show the fifth row and the name "changed". The cursor also returns to key 2, where
  // it stood.
  EXPECT_EQ(ds.recordCount(), 4);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("ID"))->asInteger(), 2);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("a"));
  {
    // The counterpart with a commit: the data set can be edited again after the rollback, and this
    // time the change outlives the transaction object.
    SqlTransaction tx(db);
    ds.edit();
    ds.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("kept"));
    ds.post();
    tx.commit();
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Items WHERE ID = 2")).toString(), QStringLiteral("kept"));
}

TEST_F(SqlFixture, RefreshRecordReadsTheCurrentRowAgain)
{
  SqlDataSet ds(db);
  ds.commandText = QStringLiteral("SELECT * FROM Items");
  ds.updateTable = QStringLiteral("Items");
  ds.keyFields = QStringLiteral("ID");
  ds.open();
  ds.locate(QStringLiteral("ID"), 4);
  // The table changes behind the data set's back, from 9 to 42. The loaded row would go on showing
  // 9 until refreshRecord() reads it anew.
  exec("UPDATE Items SET Amount = 42 WHERE ID = 4");
  ds.refreshRecord();
  EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("Amount"))->asFloat(), 42);
}

TEST_F(SqlFixture, TypedFieldsReadAndWriteDatesAndBooleans)
{
  exec("CREATE TABLE Days (ID INTEGER PRIMARY KEY, Day DATE, Stamp DATETIME, Done BOOLEAN)");
  SqlTableDataSet t(db);
  t.tableName = QStringLiteral("Days");
  t.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* day = t.addField(QStringLiteral("Day"), FieldType::Date);
  Field* stamp = t.addField(QStringLiteral("Stamp"), FieldType::DateTime);
  Field* done = t.addField(QStringLiteral("Done"), FieldType::Boolean);
  t.open();
  t.append();
  t.fieldByName(QStringLiteral("ID"))->setAsInteger(1);
  // The date is given the way a user types it, day first, while the table receives whatever form
  // the data set writes. Only the round trip is checked, not the stored spelling.
  day->setAsString(QStringLiteral("01.03.2024"));
  stamp->setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9)));
  done->setAsBoolean(true);
  t.post();
  t.append();
  // The second row is given nothing but its key, so the other three columns must come back as Null
  // and not as a zero date or false.
  t.fieldByName(QStringLiteral("ID"))->setAsInteger(2);
  t.post();
  // Closing and opening forces the values to come from the database rather than from the rows held
  // in memory. The field pointers obtained before stay usable, since the fields were added by hand
  // and outlast the close.
  t.close();
  t.open();
  ASSERT_EQ(t.recordCount(), 2);
  t.first();
  EXPECT_EQ(day->asString(), QStringLiteral("01.03.2024"));
  EXPECT_EQ(stamp->asString(), QStringLiteral("01.03.2024 08:05:09"));
  EXPECT_TRUE(done->asBoolean());
  t.next();
  EXPECT_TRUE(day->isNull());
  EXPECT_TRUE(stamp->isNull());
  EXPECT_TRUE(done->isNull());
}

// Dates and times kept as texts (as the Qt driver writes them, and as older
// databases hold them) load as their day numbers, every row alike; a blank
// text is null and a text that is no date stops the load with its error.
TEST_F(SqlFixture, DateTextsLoadAsDayNumbers)
{
  // Day numbers count from 30 December 1899, so 1 March 2024 is 45352.
  const double day = double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 1)));
  // The time is the fraction of a day: 08:05:09 is 29109 seconds, about 0.33691.
  const double at8 = (8 * 3600 + 5 * 60 + 9) / 86400.0;
  // The field's type decides how much of a text counts. The same "2024-03-01T08:05:09" gives 45352
  // in a Date field and about 45352.33691 in a DateTime field.
  const struct {
    const char* text;
    FieldType type;
    double expected; // -1: null
  } cases[] = {
      {"2024-03-01", FieldType::Date, day},
      {" 2024-03-01 ", FieldType::Date, day},
      {"01.03.2024", FieldType::Date, day},
      {"2024-03-01T08:05:09", FieldType::Date, day},
      {"2024-03-01T08:05:09", FieldType::DateTime, day + at8},
      {"2024-03-01T08:05:09.250", FieldType::DateTime, day + at8 + 0.25 / 86400.0},
      {"2024-03-01 08:05:09", FieldType::DateTime, day + at8},
      {"08:05:09", FieldType::Time, at8},
      // The spellings SQLite's date functions accept, read as they read them:
      // fractions of any length, a zone "Z" or an offset taken off.
      {"2024-03-01T08:05:09.250Z", FieldType::DateTime, day + at8 + 0.25 / 86400.0},
      {"2024-03-01T08:05:09.250987", FieldType::DateTime, day + at8 + 0.25 / 86400.0},
      {"2024-03-01 08:05:09.2 z", FieldType::DateTime, day + at8 + 0.2 / 86400.0},
      {"2024-03-01T10:05:09+02:00", FieldType::DateTime, day + at8},
      {"2024-03-01T06:35:09-01:30", FieldType::DateTime, day + at8},
      {"2024-03-01T01:00:00+02:00", FieldType::Date, day - 1},
      {"08:05:09.250999", FieldType::Time, at8 + 0.25 / 86400.0},
      // Any run of blanks and "T" between the date and the time, or after a date alone.
      {"2024-03-01  08:05:09", FieldType::DateTime, day + at8},
      {"2024-03-01T 08:05:09", FieldType::DateTime, day + at8},
      {"2024-03-01 T08:05:09", FieldType::DateTime, day + at8},
      {"2024-03-01T", FieldType::DateTime, day},
      {"2024-03-01 T", FieldType::Date, day},
      // A year of two digits: the hundred years from fifty before now.
      {"01.03.24", FieldType::Date, day},
      {"1.3.24 08:05:09", FieldType::DateTime, day + at8},
      {"", FieldType::Date, -1},
      {"   ", FieldType::DateTime, -1},
  };
  exec("CREATE TABLE Texts (ID INTEGER PRIMARY KEY, T VARCHAR(40))");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The same table serves all cases, so it is emptied first; the count of three rows checked
    // below relies on it.
    exec("DELETE FROM Texts");
    // The case's text in the first, a middle and the last row.
    for (int id = 1; id <= 3; ++id) {
      QSqlQuery q(db);
      q.prepare(QStringLiteral("INSERT INTO Texts VALUES (?, ?)"));
      q.addBindValue(id);
      q.addBindValue(QString::fromUtf8(c.text));
      ASSERT_TRUE(q.exec());
    }
    SqlDataSet ds(db);
    ds.commandText = QStringLiteral("SELECT ID, T FROM Texts ORDER BY ID");
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    Field* f = ds.addField(QStringLiteral("T"), c.type);
    ds.open();
    ASSERT_EQ(ds.recordCount(), 3);
    for (ds.first(); !ds.eof(); ds.next()) {
      if (c.expected < 0) {
        EXPECT_TRUE(f->isNull());
      } else {
        // An offset is taken off before the day is cut out: 01:00 at +02:00 is 23:00 of the day
        // before, hence day - 1. Digits beyond the milliseconds are dropped, not rounded, so
        // .250987 and .250999 both count as .250.
        EXPECT_DOUBLE_EQ(f->asDayNumber(), c.expected);
      }
    }
  }
  // Among the breaches are a month 13, a minute 61, long dashes for hyphens, a word, an offset
  // that is too large, has a one-digit hour or follows a blank, a point without digits, and a
  // doubled zone letter.
  for (const char* bad : {"2024-13-01", "2024-03-01x", "2024-03-01 08:61", "2024–03–01", "двадесети",
                          "2024-03-01 08:05:09+15:00", "2024-03-01 08:05:09+2:00", "2024-03-01 08:05:09 +02",
                          "2024-03-01 08:05:09.", "2024-03-01 08:05:09ZZ"}) {
    SCOPED_TRACE(bad);
    exec("DELETE FROM Texts");
    // A readable row comes first, so the load has already taken one row when it meets the bad text
    // and must still fail as a whole.
    exec("INSERT INTO Texts VALUES (1, '2024-03-01')");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Texts VALUES (2, ?)"));
    q.addBindValue(QString::fromUtf8(bad));
    ASSERT_TRUE(q.exec());
    SqlDataSet ds(db);
    ds.commandText = QStringLiteral("SELECT ID, T FROM Texts ORDER BY ID");
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    // A Date field would discard the time, yet texts whose only mistake is in the time or the zone
    // must be refused too: the whole text is checked before any part is dropped.
    ds.addField(QStringLiteral("T"), FieldType::Date);
    try {
      ds.open();
      ADD_FAILURE() << "loaded";
    } catch (const EConvertError& e) {
      // The message has to quote the offending text, so that the user can find the value in the
      // table.
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(bad))) << e.message().toStdString();
    }
  }
}

// A long load with room made for the rows the caller expects (none, as
// many as there are, fewer, more): every row, the last included, holds what
// the database holds. The dates give asDate() as asDateTime() does, a Null
// none.
TEST_F(SqlFixture, LongLoadsKeepEveryRowAcrossTheirRoom)
{
  exec("CREATE TABLE Long (ID INTEGER PRIMARY KEY, Name VARCHAR(40), Amount DOUBLE, Grp INTEGER, D VARCHAR(30))");
  // Nulls fall in cycles of 3, 7 and 4 for Name, Grp and D, so they meet in many combinations. Row
  // 1 is 'Пётр 1', 0.25, 1 and the date 2020-01-02; row 9000, the last, has Null for both Name and
  // D.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
       "INSERT INTO Long SELECT i, CASE i % 3 WHEN 0 THEN NULL WHEN 1 THEN 'Пётр ' || i ELSE 'x' || i END, "
       "i * 0.25, CASE WHEN i % 7 = 0 THEN NULL ELSE i % 5 END, "
       "CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN date('2020-01-01', '+' || i || ' days') "
       "ELSE datetime('2020-01-01', '+' || i || ' minutes', '+0.9996 seconds') END FROM n");
  const struct {
    const char* text;
    int rows;
    std::size_t expected;
  } cases[] = {
      {"SELECT * FROM Long ORDER BY ID", 9000, 0},
      {"SELECT * FROM Long WHERE ID > :From ORDER BY ID", 8999, 8999},
      {"SELECT * FROM Long ORDER BY ID", 9000, 4096},
      {"SELECT * FROM Long ORDER BY ID DESC LIMIT 4097", 4097, 9000},
      {"SELECT * FROM Long WHERE ID = 9000", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.expected);
    SqlDataSet ds(db);
    ds.commandText = QString::fromUtf8(c.text);
    // The value is set for each case although only one statement names :From; the others must open
    // regardless of the unused parameter.
    ds.setParam(QStringLiteral("From"), 1);
    // The number is only a hint for reserving room. 4096 is too small for 9000 rows and 9000 is
    // too large for 4097; neither may add, drop or damage a row.
    ds.expectedRows = c.expected;
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    Field* name = ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
    Field* amount = ds.addField(QStringLiteral("Amount"), FieldType::Float);
    Field* grp = ds.addField(QStringLiteral("Grp"), FieldType::Integer);
    Field* d = ds.addField(QStringLiteral("D"), FieldType::DateTime);
    ds.open();
    ASSERT_EQ(ds.recordCount(), c.rows);
    // The same statement run directly is the reference. Both are walked in step, which works
    // because the statements that return several rows order them by ID.
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QString::fromUtf8(c.text)));
    if (QString::fromUtf8(c.text).contains(QStringLiteral(":From")))
      q.bindValue(QStringLiteral(":From"), 1);
    ASSERT_TRUE(q.exec());
    int mismatches = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
      ASSERT_TRUE(q.next());
      // Nulls are compared separately from values, because a Null also reads as 0 or as an empty
      // text and would otherwise pass for one.
      const bool same = ds.fieldByName(QStringLiteral("ID"))->asInteger() == q.value(0).toInt() &&
                        name->isNull() == q.value(1).isNull() && name->asString() == q.value(1).toString() &&
                        amount->asFloat() == q.value(2).toDouble() && grp->isNull() == q.value(3).isNull() &&
                        grp->asInteger() == q.value(3).toInt() && d->isNull() == q.value(4).isNull() &&
                        d->asDate() == d->asDateTime().date() && d->asDate().isValid() == !d->isNull();
      // Differences are counted and checked once after the loop, so that a systematic error gives
      // one failure instead of thousands.
      mismatches += same ? 0 : 1;
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(SqlFixture, WholeNumbersLoadIntoNumberAndDateFieldsAsTheGeneralConversionStoresThem)
{
  // A column of numeric affinity hands over whole reals as integers.
  exec("CREATE TABLE Wholes (ID INTEGER PRIMARY KEY, N NUMERIC)");
  // Zero must not be taken for Null, and 45000 stands twice in a row to cover a repeated value.
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, and the two limits are the
  // ends of the 64-bit range.
  const qint64 values[] = {0, -5, 1, 45000, 45000, 9007199254740993LL, std::numeric_limits<qint64>::max(),
                           std::numeric_limits<qint64>::min()};
  int id = 0;
  for (qint64 v : values) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Wholes VALUES (?, ?)")));
    q.addBindValue(++id);
    q.addBindValue(v);
    ASSERT_TRUE(q.exec());
  }
  // Checks the premise: had SQLite kept one of the values as a real or a text, the load would take
  // another route and the comparison below would prove nothing about whole numbers.
  ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Wholes WHERE typeof(N) <> 'integer'")).toInt(), 0);
  for (FieldType type : {FieldType::Float, FieldType::Currency, FieldType::Date, FieldType::DateTime, FieldType::Time}) {
    SCOPED_TRACE(int(type));
    SqlDataSet ds(db);
    ds.commandText = QStringLiteral("SELECT ID, N FROM Wholes ORDER BY ID");
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    Field* f = ds.addField(QStringLiteral("N"), type);
    ds.open();
    // The memory data set supplies the expected results. Its field gets the same number through
    // setValue(), the general conversion, so the test needs no table of expected values for each
    // field type.
    MemDataSet general;
    Field* g = general.addField(QStringLiteral("N"), type);
    general.open();
    ASSERT_EQ(ds.recordCount(), id);
    std::size_t k = 0;
    for (ds.first(); !ds.eof(); ds.next(), ++k) {
      general.append();
      g->setValue(QVariant(qlonglong(values[k])));
      EXPECT_FALSE(f->isNull()) << k;
      // Exact equality is intended, without a tolerance: where a number has to be rounded to a
      // double, both ways must round it alike.
      EXPECT_EQ(f->asDayNumber(), g->asDayNumber()) << k;
      EXPECT_EQ(f->asFloat(), g->asFloat()) << k;
      // The row was only needed to hold one value, so it is given up and the memory data set stays
      // empty for the next round.
      general.cancel();
    }
  }
}

TEST_F(SqlFixture, TextsLoadAsTheDriverGivesThemInEveryEncodingShape)
{
  // Texts of every shape of UTF-8 SQLite may hold, made from their bytes:
  // each must load as the driver's own value of it (its conversion).
  const char* shapes[] = {
      "",                     // empty (not Null)
      "616263",               // ASCII
      "D098D0B2D0B0D0BD",     // Cyrillic
      "C3A9E282AC",           // two- then three-byte
      "F09F9880",             // beyond the first plane
      "610062",               // an embedded NUL
      "C080",                 // overlong
      "C3",                   // a sequence cut at the end
      "80616263",             // a lone continuation byte
      "D0",                   // a cut Cyrillic letter
      "D041",                 // a lead byte before ASCII
      "EDA080",               // an encoded surrogate
      "EFBFBE",               // a non-character
      "FF41",                 // a byte never in UTF-8
  };
  // T and D receive the same bytes and differ in the field type they are read through, a sized
  // text and a memo.
  exec("CREATE TABLE Shapes (ID INTEGER PRIMARY KEY, T TEXT, D TEXT)");
  QSqlQuery ins(db);
  // A bound QByteArray arrives as a blob, and SQLite's cast to TEXT keeps its bytes as they are.
  // Broken UTF-8 can thus be stored, which binding a QString could not do.
  ASSERT_TRUE(ins.prepare(QStringLiteral("INSERT INTO Shapes VALUES (?, CAST(? AS TEXT), CAST(? AS TEXT))")));
  int id = 0;
  auto add = [&](const QByteArray& bytes) {
    ins.addBindValue(++id);
    ins.addBindValue(bytes);
    ins.addBindValue(bytes);
    ASSERT_TRUE(ins.exec()) << ins.lastError().text().toStdString();
  };
  for (const char* hex : shapes)
    add(QByteArray::fromHex(hex));
  // Lengths around the widening buffer, plain and Cyrillic.
  for (int n : {255, 256, 257, 600})
    add(QByteArray(n, 'a'));
  // The letter takes two bytes in UTF-8, so 127, 128 and 129 letters are 254, 256 and 258 bytes:
  // the same border as the plain texts above, met with multi-byte characters.
  for (int n : {127, 128, 129, 300})
    add(QString(n, QChar(u'ж')).toUtf8());
  // 128 two-byte letters and one ASCII letter make 257 bytes, so the text changes from Cyrillic to
  // plain exactly after byte 256.
  add(QString(128, QChar(u'ж')).toUtf8() + "x");
  SqlDataSet ds(db);
  ds.commandText = QStringLiteral("SELECT ID, T, D FROM Shapes ORDER BY ID");
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  // The size of 40 must not shorten what is loaded: texts of up to 600 characters are compared
  // whole with the driver's value.
  Field* t = ds.addField(QStringLiteral("T"), FieldType::WideString, 40);
  Field* d = ds.addField(QStringLiteral("D"), FieldType::WideMemo);
  ds.open();
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT ID, T, D FROM Shapes ORDER BY ID")));
  ASSERT_EQ(ds.recordCount(), id);
  for (ds.first(); !ds.eof(); ds.next()) {
    ASSERT_TRUE(q.next());
    SCOPED_TRACE(q.value(0).toInt());
    EXPECT_FALSE(t->isNull());
    EXPECT_EQ(t->asString(), q.value(1).toString());
    EXPECT_EQ(d->asString(), q.value(2).toString());
  }
}

TEST_F(SqlFixture, LoadsOfEveryLengthAroundTheirChunksKeepTheirRowsAndTakeNewOnes)
{
  // Rows come in chunks of Null rows that are filled; the rest of the last
  // chunk is dropped. Rows whose last fields are Null close each load.
  exec("CREATE TABLE Chunks (ID INTEGER PRIMARY KEY, Name TEXT, Amount DOUBLE, Day TEXT, Flag INTEGER)");
  // The Null cycles are 2, 3, 5 and 7. Row 6 is 'ред 6', a Null amount, 2021-03-07 and flag 0; row
  // 35 has Null for Name, Day and Flag but an amount of 17.5.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
       "INSERT INTO Chunks SELECT i, CASE WHEN i % 2 = 0 THEN 'ред ' || i END, "
       "CASE WHEN i % 3 <> 0 THEN i * 0.5 END, CASE WHEN i % 5 <> 0 THEN date('2021-03-01', '+' || i || ' days') END, "
       "CASE WHEN i % 7 <> 0 THEN i % 2 END FROM n");
  // Rows added by the test get keys from 5001 up, clear of the 1100 seeded ones. They stay in the
  // table between rounds, and the condition ID <= :Rows, with at most 1100, keeps them out of
  // later loads.
  int added = 5000;
  // The lengths lie at and around 256 and 512, with the empty and the single-row load at the low
  // end.
  for (int rows : {0, 1, 2, 255, 256, 257, 512, 513, 1100}) {
    // Room for 300 is too much for the short loads and too little for the long ones, while 0 and
    // the exact number cover the remaining cases.
    for (std::size_t expected : {std::size_t(0), std::size_t(rows), std::size_t(300)}) {
      SCOPED_TRACE(rows);
      SCOPED_TRACE(expected);
      SqlDataSet ds(db);
      ds.commandText = QStringLiteral("SELECT * FROM Chunks WHERE ID <= :Rows ORDER BY ID");
      ds.setParam(QStringLiteral("Rows"), rows);
      ds.expectedRows = expected;
      ds.updateTable = QStringLiteral("Chunks");
      ds.keyFields = QStringLiteral("ID");
      Field* id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
      Field* name = ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
      Field* amount = ds.addField(QStringLiteral("Amount"), FieldType::Float);
      Field* day = ds.addField(QStringLiteral("Day"), FieldType::Date);
      Field* flag = ds.addField(QStringLiteral("Flag"), FieldType::Boolean);
      ds.open();
      ASSERT_EQ(ds.recordCount(), rows);
      int wrong = 0, i = 0;
      for (ds.first(); !ds.eof(); ds.next()) {
        ++i;
        // What a row should hold is computed from its position alone, so a row that is skipped,
        // repeated or mixed with its neighbour shows up at once.
        const bool same = id->asInteger() == i && name->isNull() == (i % 2 != 0) &&
                          (i % 2 != 0 || name->asString() == QStringLiteral("ред %1").arg(i)) &&
                          amount->isNull() == (i % 3 == 0) && (i % 3 == 0 || amount->asFloat() == i * 0.5) &&
                          day->isNull() == (i % 5 == 0) &&
                          (i % 5 == 0 || day->asDate() == QDate(2021, 3, 1).addDays(i)) &&
                          flag->isNull() == (i % 7 == 0) && (i % 7 == 0 || flag->asBoolean() == (i % 2 == 1));
        wrong += same ? 0 : 1;
      }
      EXPECT_EQ(wrong, 0);
      // A row added after the load starts Null in every field it is not given.
      ds.append();
      id->setAsInteger(++added);
      name->setAsString(QStringLiteral("нов"));
      ds.post();
      EXPECT_EQ(ds.recordCount(), rows + 1);
      EXPECT_EQ(name->asString(), QStringLiteral("нов"));
      // Values left over in the unused part of the last chunk would surface here, in the fields of
      // the new row that nobody set.
      EXPECT_TRUE(amount->isNull());
      EXPECT_TRUE(day->isNull());
      EXPECT_TRUE(flag->isNull());
    }
  }
}

TEST_F(SqlFixture, BadCommandRaisesADatabaseError)
{
  SqlDataSet ds(db);
  ds.commandText = QStringLiteral("SELECT * FROM Missing");
  EXPECT_THROW(ds.open(), EQorDatabaseError);
  // A failed open must leave the data set closed, not half open without rows.
  EXPECT_FALSE(ds.active());
}

} // namespace

namespace {

// The load with room made for the rows on the company's database servers:
// PostgreSQL reports the size of its result, SQLite does not, and the
// caller may expect none, all, fewer or more rows. Every row, the last
// included, holds what the database holds.
class SqlDataSetDrivers : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("sqldataset_drivers"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
  }
  void TearDown() override
  {
    // TearDown also runs when SetUp ended early, for instance on a skipped driver, and db_ is then
    // still invalid.
    if (db_.isValid())
      db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("sqldataset_drivers"));
    // The helper that opened the database goes last, after the handle has been dropped and the
    // connection name removed.
    databases_.reset();
  }
  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
};

TEST_P(SqlDataSetDrivers, LongLoadsKeepEveryRowWithAndWithoutTheResultSize)
{
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS LongRows")));
  // The names are not quoted, so PostgreSQL folds them to lower case. The fields added below as
  // "ID" and "Name" therefore have to find columns reported as id and name.
  ASSERT_TRUE(q.exec(QStringLiteral(
      "CREATE TABLE LongRows (ID INTEGER PRIMARY KEY, Name VARCHAR(40), Amount DOUBLE PRECISION, Day DATE)")))
      << q.lastError().text().toStdString();
  const int total = 5000;
  // One transaction around all 5000 inserts spares the database a commit for each row.
  ASSERT_TRUE(db_.transaction());
  ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO LongRows VALUES (?, ?, ?, ?)")));
  for (int i = 1; i <= total; ++i) {
    q.addBindValue(i);
    // The missing name is a Null that still carries the text type, as the missing day below
    // carries the date type.
    q.addBindValue(i % 3 == 0 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("Пётр %1").arg(i)));
    q.addBindValue(i * 0.25);
    q.addBindValue(i % 4 == 0 ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(QDate(2020, 1, 1).addDays(i)));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  ASSERT_TRUE(db_.commit());
  // The fourth case leaves 5000 - 903 = 4097 rows, in descending order, with room expected for
  // 5000; the third expects fewer rows than arrive.
  const struct {
    const char* text;
    int rows;
    std::size_t expected;
  } cases[] = {
      {"SELECT * FROM LongRows ORDER BY ID", total, 0},
      {"SELECT * FROM LongRows ORDER BY ID", total, std::size_t(total)},
      {"SELECT * FROM LongRows ORDER BY ID", total, 4096},
      {"SELECT * FROM LongRows WHERE ID > 903 ORDER BY ID DESC", total - 903, std::size_t(total)},
      {"SELECT * FROM LongRows WHERE ID = 5000", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.expected);
    SqlDataSet ds(db_);
    ds.commandText = QString::fromUtf8(c.text);
    ds.expectedRows = c.expected;
    Field* id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
    Field* name = ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
    Field* amount = ds.addField(QStringLiteral("Amount"), FieldType::Float);
    Field* day = ds.addField(QStringLiteral("Day"), FieldType::Date);
    ds.open();
    ASSERT_EQ(ds.recordCount(), c.rows);
    QSqlQuery plain(db_);
    ASSERT_TRUE(plain.exec(QString::fromUtf8(c.text)));
    int mismatches = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
      ASSERT_TRUE(plain.next());
      const bool same = id->asInteger() == plain.value(0).toInt() && name->isNull() == plain.value(1).isNull() &&
                        name->asString() == plain.value(1).toString() &&
                        amount->asFloat() == plain.value(2).toDouble() && day->isNull() == plain.value(3).isNull() &&
                        day->asDate() == plain.value(3).toDate();
      mismatches += same ? 0 : 1;
    }
    EXPECT_FALSE(plain.next());
    EXPECT_EQ(mismatches, 0);
  }
}

// Two copies edit one row through connections of their own. A post writes
// a field only while the row still holds what this copy read of it: the
// later post of a field the other copy changed is refused, its typed values
// kept; fields the other copy did not touch, Nulls and dates that the
// database spells its own way are written.
TEST_P(SqlDataSetDrivers, APostDoesNotOverwriteAnotherCopysChange)
{
  const bool pg = databases_->postgres();
  // A separate connection is what makes the second copy independent: it sees only what the first
  // has written to the database, not what it holds in memory.
  QSqlDatabase other = databases_->open(QStringLiteral("sqldataset_other"));
  ASSERT_TRUE(other.isOpen()) << other.lastError().text().toStdString();
  struct Case {
    const char* field;
    FieldType type;
    QVariant otherValue; // invalid: the other copy changes Note only
    QVariant mine;
    bool refused;
  };
  const Case cases[] = {
      {"Name", FieldType::WideString, QStringLiteral("от другия"), QStringLiteral("мое"), true},
      {"Name", FieldType::WideString, QVariant(), QStringLiteral("мое"), false},
      {"Amount", FieldType::Float, 7.25, 8.5, true},
      {"Amount", FieldType::Float, QVariant(), 8.5, false},
      {"Empty", FieldType::Integer, 3, 4, true},
      {"Empty", FieldType::Integer, QVariant(), 4, false},
      {"Day", FieldType::Date, QDate(2024, 6, 2), QDate(2024, 7, 3), true},
      {"Day", FieldType::Date, QVariant(), QDate(2024, 7, 3), false},
      {"Stamp", FieldType::DateTime, WallClockDateTime(QDate(2024, 6, 2), QTime(9, 0)), WallClockDateTime(QDate(2024, 7, 3), QTime(8, 0)),
       true},
      {"Stamp", FieldType::DateTime, QVariant(), WallClockDateTime(QDate(2024, 7, 3), QTime(8, 0)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    SCOPED_TRACE(c.refused);
    QSqlQuery q(db_);
    // The table is built afresh for each case, so that the earlier posts cannot influence whether
    // the next one is refused.
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS \"Shared\"")));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Shared\" (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(40), "
                                      "\"Amount\" DOUBLE PRECISION, \"Empty\" INTEGER, \"Day\" DATE, "
                                      "\"Stamp\" TIMESTAMP, \"Note\" VARCHAR(40))")))
        << q.lastError().text().toStdString();
    // Written as another program writes them: the date and time as text
    // (SQLite) and with microseconds (PostgreSQL).
    ASSERT_TRUE(q.exec(pg ? QStringLiteral("INSERT INTO \"Shared\" VALUES (1, 'първо', 1.5, NULL, '2024-05-01', "
                                           "'2024-05-01 10:00:00.123456', 'x')")
                          : QStringLiteral("INSERT INTO \"Shared\" VALUES (1, 'първо', 1.5, NULL, '2024-05-01', "
                                           "'2024-05-01 10:00:00', 'x')")))
        << q.lastError().text().toStdString();
    const auto openOn = [](SqlDataSet& ds) {
      ds.commandText = QStringLiteral("SELECT * FROM \"Shared\"");
      ds.updateTable = QStringLiteral("Shared");
      ds.keyFields = QStringLiteral("ID");
      ds.addField(QStringLiteral("ID"), FieldType::Integer);
      ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
      ds.addField(QStringLiteral("Amount"), FieldType::Float);
      ds.addField(QStringLiteral("Empty"), FieldType::Integer);
      ds.addField(QStringLiteral("Day"), FieldType::Date);
      ds.addField(QStringLiteral("Stamp"), FieldType::DateTime);
      ds.addField(QStringLiteral("Note"), FieldType::WideString, 40);
      ds.open();
    };
    SqlDataSet mine(db_);
    openOn(mine);
    // Both copies must be open before either writes. Opened after the other's post, mine would
    // have read the new value and there would be no conflict.
    SqlDataSet theirs(other);
    openOn(theirs);
    theirs.edit();
    // Without a value for the field, the other copy changes Note instead. The row then differs
    // from what was read but the edited field does not, and such a post must go through.
    const QString otherField = c.otherValue.isValid() ? QString::fromUtf8(c.field) : QStringLiteral("Note");
    theirs.fieldByName(otherField)->setValue(c.otherValue.isValid() ? c.otherValue : QVariant(QStringLiteral("y")));
    theirs.post();
    Field* f = mine.fieldByName(QString::fromUtf8(c.field));
    mine.edit();
    f->setValue(c.mine);
    if (c.refused) {
      try {
        mine.post();
        ADD_FAILURE() << "the post overwrote the other copy's change";
      } catch (const EQorDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Записът е променен или изтрит от друг потребител."));
      }
      EXPECT_EQ(mine.state(), DataSetState::Edit);
      EXPECT_EQ(f->value(), c.mine);
      // Reopening makes this data set read the table again; its held value would be the one it
      // posted itself and would prove nothing.
      theirs.close();
      theirs.open();
      EXPECT_EQ(theirs.fieldByName(QString::fromUtf8(c.field))->value(), c.otherValue);
    } else {
      // In the Stamp case on PostgreSQL the row holds .123456 seconds while a QDateTime keeps only
      // milliseconds. The post must still recognise the stored value as the one it read.
      ASSERT_NO_THROW(mine.post());
      theirs.close();
      theirs.open();
      EXPECT_EQ(theirs.fieldByName(QString::fromUtf8(c.field))->value(), c.mine);
      // Mine still held the old 'x' in Note. Finding 'y' shows that the post wrote the changed
      // field alone and not the whole row as it was once read.
      EXPECT_EQ(theirs.fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("y"));
    }
  }
  other.close();
  other = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("sqldataset_other"));
}

// A column kind whose stored value the data set reads differently from what
// it wrote or what another writer spelled (a default the insert left to the
// database, a value the server rounded, a date with a time under a Date field,
// a number under a text column, a text date in any spelling, text in a blob).
// Nobody else touching the row: both posts are written and the data set then
// holds what a fresh read of the row gives. Another connection changing the
// same field (or deleting the row): the post is refused, the typed value kept.
TEST_P(SqlDataSetDrivers, PostsOfEveryColumnKindAreWrittenUnlessAnotherCopyChangedTheField)
{
  const bool pg = databases_->postgres();
  // Picks the entry for the current database from the pairs in each case: 0 for SQLite, 1 for
  // PostgreSQL.
  const int d = pg ? 1 : 0;
  QSqlDatabase other = databases_->open(QStringLiteral("sqldataset_other"));
  ASSERT_TRUE(other.isOpen()) << other.lastError().text().toStdString();
  struct Case {
    const char* kind;
    const char* column[2];    // SQLite, PostgreSQL; nullptr: not on that database
    const char* stored[2];    // the other writer's literal; nullptr: inserted by the data set, V left to its default
    FieldType type;
    QVariant first, second;   // typed one after the other
    const char* raced;        // what the other connection writes; nullptr: it deletes the row
  };
  const QDate day(2026, 3, 30);
  // In "seconds", PostgreSQL rounds 08:00:00.600 to 08:00:01, so the second post must start from
  // the stored value and not from the typed one. In "day number", 46110 is 29 March 2026 counted
  // from 30 December 1899, and 46113 is 1 April.
  const Case cases[] = {
      {"default", {"INTEGER DEFAULT 0", "INTEGER DEFAULT 0"}, {nullptr, nullptr}, FieldType::Integer, 5, 6, "3"},
      {"rounded", {"NUMERIC(15,2)", "NUMERIC(15,2)"}, {"1.25", "1.25"}, FieldType::Float, 10.005, 10.015, "7.25"},
      {"wide numeric", {"NUMERIC(20,4)", "NUMERIC(20,4)"}, {"1234567890123456.1234", "1234567890123456.1234"},
       FieldType::Float, 2.5, 3.5, "1234567890123457.5"},
      {"deleted", {"NUMERIC(20,4)", "NUMERIC(20,4)"}, {"1.5", "1.5"}, FieldType::Float, 2.5, 3.5, nullptr},
      {"seconds", {"TIMESTAMP", "TIMESTAMP(0)"}, {"'2024-05-01 10:00:00'", "'2024-05-01 10:00:00'"},
       FieldType::DateTime, WallClockDateTime(QDate(2024, 5, 2), QTime(8, 0, 0, 600)),
       WallClockDateTime(QDate(2024, 5, 3), QTime(9, 30, 0, 700)), "'2024-06-01 09:00:00'"},
      {"date over time", {"TIMESTAMP", "TIMESTAMP"}, {"'2024-05-01 10:30:00'", "'2024-05-01 10:30:00'"},
       FieldType::Date, QDate(2024, 5, 3), QDate(2024, 5, 4), "'2024-06-01 10:30:00'"},
      {"float over text", {"VARCHAR(20)", "VARCHAR(20)"}, {"'12.50'", "'12.50'"}, FieldType::Float, 13.75, 14.25,
       "'99.5'"},
      {"time", {"TIME", "TIME"}, {"'10:00:00.123456'", "'10:00:00.123456'"}, FieldType::Time, QTime(11, 0),
       QTime(12, 15), "'09:00:00'"},
      {"dotted date", {"DATE", "VARCHAR(20)"}, {"'29.03.2026'", "'29.03.2026'"}, FieldType::Date, day,
       day.addDays(1), "'01.04.2026'"},
      {"short date", {"DATE", "VARCHAR(20)"}, {"'2026-3-9'", "'2026-3-9'"}, FieldType::Date, day, day.addDays(1),
       "'2026-4-1'"},
      {"day number", {"DATE", nullptr}, {"46110", nullptr}, FieldType::Date, day, day.addDays(1), "46113"},
      {"zoned text", {"TIMESTAMP", "VARCHAR(40)"}, {"'2026-03-29T03:30:00.000Z'", "'2026-03-29T03:30:00.000Z'"},
       FieldType::DateTime, WallClockDateTime(day, QTime(4, 0)), WallClockDateTime(day, QTime(5, 0)),
       "'2026-04-01T03:30:00.000Z'"},
      {"blob of text", {"BLOB", "BYTEA"}, {"'abc'", "'abc'"}, FieldType::Blob, QByteArray("xyz"),
       QByteArray("\x01\x02", 2), "'def'"},
  };
  const auto exec = [](const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  };
  const auto openOn = [](SqlDataSet& ds, FieldType type) {
    ds.commandText = QStringLiteral("SELECT * FROM \"Kinds\"");
    ds.updateTable = QStringLiteral("Kinds");
    ds.keyFields = QStringLiteral("ID");
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    ds.addField(QStringLiteral("V"), type);
    ds.addField(QStringLiteral("Note"), FieldType::WideString, 40);
    ds.open();
  };
  // Every field of ds equals what a data set opened now reads of the row.
  const auto holdsStored = [&](SqlDataSet& ds, FieldType type) {
    // A new data set with the same fields gives the value to expect, conversions included, so the
    // check needs no knowledge of how each database spells or rounds it.
    SqlDataSet fresh(db_);
    openOn(fresh, type);
    ASSERT_EQ(fresh.recordCount(), 1);
    for (const char* name : {"ID", "V", "Note"}) {
      SCOPED_TRACE(name);
      const QVariant held = ds.fieldByName(QString::fromLatin1(name))->value();
      const QVariant stored = fresh.fieldByName(QString::fromLatin1(name))->value();
      EXPECT_EQ(held, stored) << held.toString().toStdString() << " / " << stored.toString().toStdString();
    }
  };
  for (const Case& c : cases) {
    // A null column marks a kind that this database cannot hold, such as a bare day number in a
    // PostgreSQL date.
    if (!c.column[d])
      continue;
    for (const bool race : {false, true}) {
      SCOPED_TRACE(c.kind);
      SCOPED_TRACE(race ? "raced" : "alone");
      exec(db_, QStringLiteral("DROP TABLE IF EXISTS \"Kinds\""));
      exec(db_, QStringLiteral("CREATE TABLE \"Kinds\" (\"ID\" INTEGER PRIMARY KEY, \"V\" %1, \"Note\" VARCHAR(40))")
                    .arg(QString::fromLatin1(c.column[d])));
      if (c.stored[d])
        exec(db_, QStringLiteral("INSERT INTO \"Kinds\" VALUES (1, %1, 'n')").arg(QString::fromLatin1(c.stored[d])));
      SqlDataSet mine(db_);
      openOn(mine, c.type);
      Field* v = mine.fieldByName(QStringLiteral("V"));
      // The data set inserts the row itself and leaves V alone, so the database fills in 0. After
      // the post it must hold that 0 and not Null, or the next edit would be checked against a
      // value the row does not have.
      if (!c.stored[d]) {
        mine.append();
        mine.fieldByName(QStringLiteral("ID"))->setValue(1);
        mine.fieldByName(QStringLiteral("Note"))->setValue(QStringLiteral("n"));
        try {
          mine.post();
        } catch (const EQorException& e) {
          ADD_FAILURE() << "insert refused: " << e.message().toStdString();
          continue;
        }
        holdsStored(mine, c.type);
      }
      // The change comes after mine has read the row and before it edits, so what mine remembers
      // is out of date for both posts that follow.
      if (race)
        exec(other, c.raced ? QStringLiteral("UPDATE \"Kinds\" SET \"V\" = %1").arg(QString::fromLatin1(c.raced))
                            : QStringLiteral("DELETE FROM \"Kinds\""));
      // Alone, the second post starts from what the first one left in the data set, which succeeds
      // only if the stored form was taken over.
      for (const QVariant& typed : {c.first, c.second}) {
        mine.edit();
        v->setValue(typed);
        if (race) {
          try {
            mine.post();
            ADD_FAILURE() << "the post overwrote the other copy's change";
          } catch (const EQorDatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Записът е променен или изтрит от друг потребител."));
          }
          EXPECT_EQ(mine.state(), DataSetState::Edit);
          EXPECT_EQ(v->value(), typed);
          // Cancelling returns to the values read at first and does not fetch the other copy's
          // change, so the second typed value must be refused just like the first.
          mine.cancel();
          continue;
        }
        try {
          mine.post();
        } catch (const EQorException& e) {
          ADD_FAILURE() << "refused: " << e.message().toStdString();
          mine.cancel();
          // After an unexpected refusal the second value would start from an unknown state, so the
          // rest of this round is left out.
          break;
        }
        holdsStored(mine, c.type);
      }
    }
  }
  other.close();
  other = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("sqldataset_other"));
}

// Runs the whole suite once for each host driver and names the runs after it. This covers the
// suite's test defined further down too, since googletest expands the suites only when it starts
// up.
INSTANTIATE_TEST_SUITE_P(Drivers, SqlDataSetDrivers, HARVANE_HOST_DRIVERS,
                         [](const auto& info) { return std::string(info.param); });

} // namespace

namespace {

// A date-time bound to a statement is its wall clock's ISO text, written
// digit by digit: random values of every year a post can meet (and the ends
// of the range, and years outside it) give Qt's own text of the pattern.
TEST(SqlParameterValue, ADateTimeIsTheIsoTextOfItsWallClock)
{
  // The seed is fixed, so a failing value turns up again in the next run.
  std::mt19937 rng(20261217);
  // Besides the first and last instants of years 1 to 9999, the list holds a five-digit year, a
  // negative one, and year 26, which must be padded to 0026.
  std::vector<QDateTime> values{WallClockDateTime(QDate(1, 1, 1), QTime(0, 0)),
                                WallClockDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
                                WallClockDateTime(QDate(10000, 1, 1), QTime(1, 2, 3, 4)),
                                WallClockDateTime(QDate(-5, 3, 1), QTime(12, 0)),
                                WallClockDateTime(QDate(26, 2, 15), QTime(9, 5, 7, 80))};
  for (int i = 0; i < 2000; ++i) {
    // 3652058 days after 1 January of year 1 is 31 December 9999, so the draw covers the whole
    // range and does not leave it.
    const QDate day = QDate(1, 1, 1).addDays(std::uniform_int_distribution<qint64>(0, 3652058)(rng));
    const QTime time = QTime::fromMSecsSinceStartOfDay(std::uniform_int_distribution<int>(0, 86399999)(rng));
    values.push_back(WallClockDateTime(day, time));
  }
  for (const QDateTime& at : values) {
    SCOPED_TRACE(at.toString(Qt::ISODateWithMs).toStdString());
    const QVariant bound = SqlParameterValue(QVariant(at));
    EXPECT_EQ(bound.typeId(), QMetaType::QString);
    EXPECT_EQ(bound.toString(), at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
  }
  // An invalid date-time has no text to give and must be bound as Null, not as an empty string.
  EXPECT_TRUE(SqlParameterValue(QVariant(QDateTime())).isNull());
}

} // namespace

namespace {

// A table changed under an open data set (a column dropped by another part
// of the program): the row a later post returns is stored by its columns'
// names, never by where the columns stood before.
TEST_P(SqlDataSetDrivers, AReturnedRowIsStoredByItsColumnsNamesAfterTheTableChanged)
{
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Shifted\" (\"ID\" INTEGER PRIMARY KEY, \"A\" VARCHAR(10), "
                                    "\"B\" VARCHAR(10))")));
  SqlDataSet ds(db_);
  ds.commandText = QStringLiteral("SELECT * FROM \"Shifted\" ORDER BY \"ID\"");
  ds.updateTable = QStringLiteral("Shifted");
  ds.keyFields = QStringLiteral("ID");
  Field* id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* a = ds.addField(QStringLiteral("A"), FieldType::WideString, 10);
  Field* b = ds.addField(QStringLiteral("B"), FieldType::WideString, 10);
  ds.open();
  ds.append();
  id->setValue(1);
  // A stays unset in both inserts, so a value found in it later can only have been put there by
  // mistake.
  b->setValue(QStringLiteral("b1"));
  ASSERT_NO_THROW(ds.post());
  // With A gone, the table's columns are ID and B, and B now stands where A stood. The data set
  // stays open and still has a field for A.
  ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE \"Shifted\" DROP COLUMN \"A\""))) << q.lastError().text().toStdString();
  // Releases the statement, so that it holds nothing open on the shared connection while the data
  // set posts.
  q.finish();
  ds.append();
  id->setValue(2);
  b->setValue(QStringLiteral("b2"));
  ASSERT_NO_THROW(ds.post());
  EXPECT_EQ(b->asString(), QStringLiteral("b2"));
  // Stored by position, the returned "b2" would land in A, the second field, and B would miss it.
  EXPECT_TRUE(a->isNull()) << a->asString().toStdString();
  EXPECT_EQ(id->asInteger(), 2);
}

} // namespace
