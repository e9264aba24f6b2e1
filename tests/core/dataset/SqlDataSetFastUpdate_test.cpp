/*
 * Runs 300 random steps from a fixed seed over two SqlDataSet objects on one connection, each with
 * its own table and differing otherwise only in fastWrites. Every random choice is drawn before
 * the loop over the two sets, so both meet the same typed values and the same rival. The second
 * connection plays that rival and also reads the tables for the comparison, so what counts is what
 * the database stores. A step that ends with unequal tables stops the test, as later steps rely on
 * an equal start.
 */
#include "SqlDataSet.h"

#include "QStringPrint.h"
#include "TestSupport.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace SqlDataSetFastUpdateTest {

// Writes through the database's own interface, an update compared in the
// database (one statement), against the same writes through the driver, an
// update read and compared by the data set first: random inserts, edits and
// deletes of random column kinds, some raced by another connection (the same
// field changed, another field changed, the row deleted, the key taken),
// each applied to two equal tables. Both give the same outcome (written, or
// refused with the same message), the data sets hold the same values, and
// the tables stay equal.
struct Column {
  const char* name;
  const char* type[2]; // SQLite, PostgreSQL
  FieldType field;
};

// The order matters: openOn adds the fields in it after ID, and an insert matches its typed values
// to the columns by index. Only B and Y differ in type between the two databases.
const Column kColumns[] = {
    {"I", {"INTEGER", "INTEGER"}, FieldType::Integer},
    {"S", {"VARCHAR(20)", "VARCHAR(20)"}, FieldType::WideString},
    {"C", {"CHAR(6)", "CHAR(6)"}, FieldType::String},
    {"F", {"DOUBLE PRECISION", "DOUBLE PRECISION"}, FieldType::Float},
    {"R", {"REAL", "REAL"}, FieldType::Float},
    {"N", {"NUMERIC(15,2)", "NUMERIC(15,2)"}, FieldType::Float},
    {"D", {"DATE", "DATE"}, FieldType::Date},
    {"T", {"TIMESTAMP", "TIMESTAMP"}, FieldType::DateTime},
    {"B", {"INTEGER", "BOOLEAN"}, FieldType::Boolean},
    {"Y", {"BLOB", "BYTEA"}, FieldType::Blob},
};

// Gives Null once in six, else a value from a short list, so that equal values come up often: an
// edit may type what the row already holds, or what the rival wrote.
QVariant randomValue(FieldType type, std::mt19937& rng)
{
  // Uniform over 0 to n - 1. Each draw moves the generator shared with the caller, so an added or
  // removed draw changes all the steps after it.
  auto pick = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
  if (pick(6) == 0)
    return QVariant();
  switch (type) {
  case FieldType::Integer: return pick(5) - 2;
  case FieldType::WideString: {
    // Empty text beside Null, Cyrillic, a trailing space, two texts apart only in case, and a
    // quote, which would end an SQL literal if put in unescaped.
    const char* texts[] = {"", "а", "б ", "Ab", "ab", "x'y"};
    return QString::fromUtf8(texts[pick(6)]);
  }
  case FieldType::String: {
    // "abcdef" fills CHAR(6); PostgreSQL pads the shorter ones with blanks, so what is read back
    // can differ from what was typed.
    const char* texts[] = {"", "a", "ab", "abcdef", "a b"};
    return QString::fromUtf8(texts[pick(5)]);
  }
  case FieldType::Float: {
    // Numbers that change when stored in a narrower column. In PostgreSQL, 2.675 and 1.0 / 3 lose
    // decimals in NUMERIC(15,2), 1e-30 becomes 0.00 there, and 123456789.125 needs more digits
    // than REAL holds. A comparison with the value typed before would then miss.
    const double numbers[] = {0.0, 0.1 + 0.2, 1.0 / 3, 12.5, -7.25, 1e-30, 2.675, 123456789.125};
    return numbers[pick(8)];
  }
  // One of 1 January, 10 February and 22 March 2026.
  case FieldType::Date: return QDate(2026, 1, 1).addDays(pick(3) * 40);
  case FieldType::DateTime:
    // The last Sunday of March, when clocks in Europe go forward: 02:30 does not exist that day in
    // Central European Time. The milliseconds are 0, 250 or 500.
    return WallClockDateTime(QDate(2026, 3, 29), QTime(pick(3), 30, pick(2) * 15, pick(3) * 250));
  case FieldType::Boolean: return pick(2) == 0;
  case FieldType::Blob: {
    // The length 2 is given because the first byte is zero and would otherwise end the text. The
    // last value is a backslash and an x, the two characters that open PostgreSQL's hexadecimal
    // form of a BYTEA.
    const QByteArray bytes[] = {QByteArray(), QByteArray("a"), QByteArray("\x00\xff", 2), QByteArray("\\x")};
    return bytes[pick(4)];
  }
  default: return QVariant();
  }
}

// Holds the two connections: db_ carries both data sets, other_ is the rival and the reader. The
// parameter names the driver.
class SqlDataSetFastUpdate : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("fastupdate"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    other_ = databases_->open(QStringLiteral("fastupdate_other"));
    ASSERT_TRUE(other_.isOpen()) << other_.lastError().text().toStdString();
  }
  // Each QSqlDatabase handle is emptied before removeDatabase, since Qt counts a connection with a
  // living copy as still in use. The databases themselves go last, after both connections are
  // closed.
  void TearDown() override
  {
    for (QSqlDatabase* db : {&db_, &other_}) {
      if (db->isValid())
        db->close();
      *db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fastupdate"));
    QSqlDatabase::removeDatabase(QStringLiteral("fastupdate_other"));
    databases_.reset();
  }
  // A failed ASSERT here leaves only this helper, not the test that called it. Without values the
  // statement is executed directly, without a prepare.
  void run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
  {
    QSqlQuery q(db);
    if (values.isEmpty()) {
      ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
      return;
    }
    ASSERT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    for (const QVariant& v : values)
      q.addBindValue(SqlParameterValue(v));
    ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
  // The ID is the key that finds the row of an update or delete, and the order by ID keeps both
  // sets in the same sequence.
  static void openOn(SqlDataSet& ds, const QString& table, bool fast)
  {
    ds.commandText = QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"ID\"").arg(table);
    ds.updateTable = table;
    ds.keyFields = QStringLiteral("ID");
    ds.fastWrites = fast;
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    for (const Column& c : kColumns)
      ds.addField(QString::fromLatin1(c.name), c.field, c.field == FieldType::String ? 6 : 0);
    ds.open();
  }
  // Reads through the rival's connection, so it sees what was stored, not what a data set holds.
  // Null is written as <null> to keep it apart from an empty text.
  QStringList rowsOf(const QString& table)
  {
    QStringList out;
    QSqlQuery q(other_);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"ID\"").arg(table)));
    while (q.next()) {
      QStringList row;
      for (int i = 0; i < q.record().count(); ++i)
        row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
      out << row.join(QLatin1Char('|'));
    }
    return out;
  }
  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_, other_;
};

TEST_P(SqlDataSetFastUpdate, WritesOfTheirOwnGiveWhatTheDriverAndReadingFirstGive)
{
  const int d = databases_->postgres() ? 1 : 0;
  const QString tables[] = {QStringLiteral("Fast"), QStringLiteral("Slow")};
  const int rows = 4;
  // The fixed seed gives the same steps on each run, so a failure at a traced step can be
  // repeated.
  std::mt19937 rng(20261217);
  auto pick = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
  QStringList columns{QStringLiteral("\"ID\" INTEGER PRIMARY KEY")};
  for (const Column& c : kColumns)
    columns << QStringLiteral("\"%1\" %2").arg(QString::fromLatin1(c.name), QString::fromLatin1(c.type[d]));
  for (const QString& t : tables) {
    run(db_, QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(t, columns.join(QStringLiteral(", "))));
    for (int id = 1; id <= rows; ++id)
      run(db_, QStringLiteral("INSERT INTO \"%1\" (\"ID\") VALUES (?)").arg(t), {id});
  }
  SqlDataSet fast(db_), slow(db_);
  openOn(fast, tables[0], true);
  openOn(slow, tables[1], false);
  int written = 0, refused = 0, nextId = rows + 1;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    const int action = pick(10); // 0-1 insert, 2 delete, else edit
    if (action <= 2) {
      // An insert uses up its ID even when refused. A delete picks from all IDs given out so far,
      // so it may hit one already deleted.
      const int id = action <= 1 ? nextId++ : 1 + pick(nextId - 1);
      const bool taken = pick(4) == 0; // another connection takes the key / has deleted the row
      std::vector<QVariant> typed;
      for (const Column& c : kColumns)
        typed.push_back(randomValue(c.field, rng));
      QString outcome[2];
      QStringList held[2];
      for (int k = 0; k < 2; ++k) {
        SqlDataSet& ds = k == 0 ? fast : slow;
        if (action <= 1) {
          // The rival's row takes the key before the post, so the insert meets a primary key
          // already present.
          if (taken)
            run(other_, QStringLiteral("INSERT INTO \"%1\" (\"ID\") VALUES (?)").arg(tables[k]), {id});
          ds.append();
          ds.fieldByName(QStringLiteral("ID"))->setValue(id);
          for (std::size_t i = 0; i < std::size(kColumns); ++i)
            ds.fieldByName(QString::fromLatin1(kColumns[i].name))->setValue(typed[i]);
          try {
            ds.post();
            outcome[k] = QStringLiteral("written");
          } catch (const EQorException& e) {
            outcome[k] = e.message();
          }
        } else {
          // An earlier step may have deleted this row; both sets must then fail to find it, and
          // nothing is held for either.
          if (!ds.locate(QStringLiteral("ID"), QVariantList{id})) {
            outcome[k] = QStringLiteral("gone");
            continue;
          }
          if (taken)
            run(other_, QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" = ?").arg(tables[k]), {id});
          try {
            ds.deleteRecord();
            outcome[k] = QStringLiteral("written");
          } catch (const EQorException& e) {
            outcome[k] = e.message();
          }
        }
        // Taken before the cancel and the requery, so it shows what the write itself left in the
        // data set: after a refused insert, the typed values.
        for (int i = 0; i < ds.fieldCount(); ++i)
          held[k] << ds.field(i)->value().toString() + (ds.field(i)->isNull() ? QStringLiteral("<null>") : QString());
        if (ds.state() != DataSetState::Browse)
          ds.cancel();
        // Brings in the rival's row or deletion, so the next step starts from what the table
        // holds.
        ds.requery();
      }
      EXPECT_EQ(outcome[0], outcome[1]);
      EXPECT_EQ(held[0], held[1]);
      ASSERT_EQ(rowsOf(tables[0]), rowsOf(tables[1]));
      // Inserts and deletes skip the counters below: written and refused count edits only.
      continue;
    }
    const int id = 1 + pick(nextId - 1);
    const Column& column = kColumns[pick(int(std::size(kColumns)))];
    const QString name = QString::fromLatin1(column.name);
    const QVariant typed = randomValue(column.field, rng);
    SCOPED_TRACE(name.toStdString() + " = " + typed.toString().toStdString());
    // Another connection: nothing, the same field, another field, the row gone (and put back).
    const int race = pick(8);
    // 1 changes the edited field, 2 a field drawn from all columns (by chance the edited one), 3
    // deletes the row, and the other values bring no rival.
    const Column& raced = race == 2 ? kColumns[pick(int(std::size(kColumns)))] : column;
    const QVariant racedValue = randomValue(raced.field, rng);
    QString outcome[2];
    QVariant held[2];
    for (int k = 0; k < 2; ++k) {
      SqlDataSet& ds = k == 0 ? fast : slow;
      if (!ds.locate(QStringLiteral("ID"), QVariantList{id})) {
        outcome[k] = QStringLiteral("gone");
        continue;
      }
      ds.edit();
      // A field may refuse the typed value before anything is written. Both sets must then refuse,
      // and the race is skipped for both.
      try {
        ds.fieldByName(name)->setValue(typed);
      } catch (const EQorException&) {
        ds.cancel();
        outcome[k] = QStringLiteral("not taken");
        continue;
      }
      if (race == 1 || race == 2)
        run(other_, QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"ID\" = ?").arg(tables[k], QString::fromLatin1(raced.name)),
            {racedValue, id});
      if (race == 3)
        run(other_, QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" = ?").arg(tables[k]), {id});
      try {
        ds.post();
        outcome[k] = QStringLiteral("written");
      } catch (const EQorException& e) {
        outcome[k] = e.message();
        // A refusal is expected to carry its message alone; one with details fails the test and
        // prints them.
        if (!e.details().isEmpty())
          ADD_FAILURE() << e.details().toStdString();
        ds.cancel();
      }
      held[k] = ds.fieldByName(name)->value();
      // The row returns with only its ID, the other columns Null, so later steps still have it to
      // edit.
      if (race == 3)
        run(other_, QStringLiteral("INSERT INTO \"%1\" (\"ID\") VALUES (?)").arg(tables[k]), {id});
      // With 0 the set goes on from its own copy of the row after the post, so a value it keeps
      // wrongly would show in a later step. Values 4 to 7 have no rival but still read again.
      if (race != 0) {
        // The data set reads again what the other connection wrote.
        ds.requery();
      }
    }
    EXPECT_EQ(outcome[0], outcome[1]);
    EXPECT_EQ(held[0], held[1]);
    written += outcome[0] == QLatin1String("written") ? 1 : 0;
    refused += outcome[0] != QLatin1String("written") ? 1 : 0;
    ASSERT_EQ(rowsOf(tables[0]), rowsOf(tables[1]));
  }
  // Both kinds of outcome came up.
  EXPECT_GT(written, 50);
  // Guards against a run that agrees only because hardly any edit was refused. "gone" and "not
  // taken" count here too.
  EXPECT_GT(refused, 10);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SqlDataSetFastUpdate, HARVANE_HOST_DRIVERS,
                         [](const auto& info) { return std::string(info.param); });

} // namespace SqlDataSetFastUpdateTest
