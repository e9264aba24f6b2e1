#include "SqlDataSet.h"

#include "TestSupport.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

// Every column type the program's own tables are made of, on both
// databases: the host layer (INTEGER, SERIAL, VARCHAR(n), TEXT, TIMESTAMP, a
// flag as BOOLEAN on PostgreSQL and INTEGER on SQLite, BYTEA / BLOB), the
// company schema (INTEGER, SMALLINT, VARCHAR(n), FLOAT, DATE, TEXT), the user
// structures (DOUBLE PRECISION / REAL, VARCHAR(n), TIMESTAMP / TEXT, TEXT,
// BYTEA / BLOB, BOOLEAN / INTEGER), the report tables (SERIAL, SMALLINT,
// VARCHAR(n), TEXT, DATE, INTEGER); and the further kinds a table of another
// program may have: CHAR(n), NUMERIC(p,s), BIGINT, TIME, TIMESTAMPTZ, INET,
// UUID. SQLite takes each declaration as its own affinity.
struct TypeCase {
  const char* name;
  const char* column[2]; // SQLite, PostgreSQL
  FieldType type;
  const char* stored[2]; // the row's value as another writer put it; "NULL" for none
  QVariant first, second; // typed one after the other
  const char* raced[2];   // what another connection writes meanwhile
};

void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.name; }

const QDate kDay(2026, 3, 30);

const TypeCase kTypeCases[] = {
    {"Integer", {"INTEGER", "INTEGER"}, FieldType::Integer, {"5", "5"}, 6, 7, {"9", "9"}},
    {"IntegerFromNull", {"INTEGER", "INTEGER"}, FieldType::Integer, {"NULL", "NULL"}, 6, QVariant(), {"9", "9"}},
    {"SmallInt", {"SMALLINT", "SMALLINT"}, FieldType::SmallInt, {"5", "5"}, 6, QVariant(), {"9", "9"}},
    {"BigInt", {"BIGINT", "BIGINT"}, FieldType::LargeInt, {"9007199254740993", "9007199254740993"},
     qlonglong(9007199254740995LL), qlonglong(-1), {"1", "1"}},
    {"Varchar", {"VARCHAR(40)", "VARCHAR(40)"}, FieldType::WideString, {"'първо'", "'първо'"},
     QStringLiteral("второ"), QStringLiteral(""), {"'чуждо'", "'чуждо'"}},
    {"VarcharFromNull", {"VARCHAR(40)", "VARCHAR(40)"}, FieldType::WideString, {"NULL", "NULL"},
     QStringLiteral("второ"), QVariant(), {"'чуждо'", "'чуждо'"}},
    {"Text", {"TEXT", "TEXT"}, FieldType::WideMemo, {"'ред\nвтори ред'", "'ред\nвтори ред'"},
     QStringLiteral("нов\tтекст 'с' \"кавички\" \\"), QStringLiteral("x"), {"'друго'", "'друго'"}},
    {"CharPadded", {"CHAR(8)", "CHAR(8)"}, FieldType::String, {"'ab'", "'ab'"}, QStringLiteral("cd"),
     QStringLiteral("efghijkl"), {"'zz'", "'zz'"}},
    {"Numeric", {"NUMERIC(15,2)", "NUMERIC(15,2)"}, FieldType::Float, {"1.25", "1.25"}, 10.5, -3.75,
     {"7.25", "7.25"}},
    {"NumericFromNull", {"NUMERIC(15,2)", "NUMERIC(15,2)"}, FieldType::Float, {"NULL", "NULL"}, 10.5, QVariant(),
     {"7.25", "7.25"}},
    {"Real", {"REAL", "REAL"}, FieldType::Float, {"0.1", "0.1"}, 0.3, 1.0 / 3, {"0.7", "0.7"}},
    {"Double", {"DOUBLE PRECISION", "DOUBLE PRECISION"}, FieldType::Float,
     {"0.30000000000000004", "0.30000000000000004"}, 0.1 + 0.7, 1e-300, {"0.5", "0.5"}},
    {"Float", {"FLOAT", "FLOAT"}, FieldType::Float, {"2.675", "2.675"}, 1.0 / 3, 123456789.123456789,
     {"0.5", "0.5"}},
    {"Flag", {"INTEGER NOT NULL DEFAULT 0", "BOOLEAN NOT NULL DEFAULT FALSE"}, FieldType::Boolean, {"0", "FALSE"},
     true, false, {"1", "TRUE"}},
    {"FlagBit", {"BIT", "BOOLEAN"}, FieldType::Boolean, {"1", "TRUE"}, false, true, {"0", "FALSE"}},
    {"FlagFromNull", {"BOOLEAN", "BOOLEAN"}, FieldType::Boolean, {"NULL", "NULL"}, true, QVariant(),
     {"1", "TRUE"}},
    {"Date", {"DATE", "DATE"}, FieldType::Date, {"'2026-03-29'", "'2026-03-29'"}, kDay, kDay.addDays(400),
     {"'2026-04-01'", "'2026-04-01'"}},
    {"DateFromNull", {"DATE", "DATE"}, FieldType::Date, {"NULL", "NULL"}, kDay, QVariant(),
     {"'2026-04-01'", "'2026-04-01'"}},
    {"Time", {"TIME", "TIME"}, FieldType::Time, {"'10:00:00.123456'", "'10:00:00.123456'"}, QTime(11, 0, 5),
     QTime(23, 59, 59, 500), {"'09:00:00'", "'09:00:00'"}},
    {"TimestampMicroseconds", {"TIMESTAMP", "TIMESTAMP"}, FieldType::DateTime,
     {"'2024-05-01 10:00:00.123456'", "'2024-05-01 10:00:00.123456'"}, WallClockDateTime(kDay, QTime(4, 0, 0, 250)),
     WallClockDateTime(kDay.addDays(-1), QTime(0, 0)), {"'2024-06-01 09:00:00'", "'2024-06-01 09:00:00'"}},
    {"TimestampFromNull", {"TIMESTAMP", "TIMESTAMP"}, FieldType::DateTime, {"NULL", "NULL"},
     WallClockDateTime(kDay, QTime(4, 0)), QVariant(), {"'2024-06-01 09:00:00'", "'2024-06-01 09:00:00'"}},
    {"TimestampZoned", {"TIMESTAMPTZ", "TIMESTAMPTZ"}, FieldType::DateTime,
     {"'2024-05-01 10:00:00.654321'", "'2024-05-01 10:00:00.654321+00'"}, WallClockDateTime(kDay, QTime(4, 0)),
     WallClockDateTime(kDay, QTime(5, 30)), {"'2024-06-01 09:00:00'", "'2024-06-01 09:00:00+00'"}},
    {"Blob", {"BLOB", "BYTEA"}, FieldType::Blob, {"X'000102'", "'\\x000102'"}, QByteArray("\x00\xff\x5c'", 4),
     QByteArray("abc"), {"X'09'", "'\\x09'"}},
    {"BlobFromNull", {"BLOB", "BYTEA"}, FieldType::Blob, {"NULL", "NULL"}, QByteArray("\x01\x02", 2), QVariant(),
     {"X'09'", "'\\x09'"}},
    {"Inet", {"INET", "INET"}, FieldType::WideString, {"'10.0.0.1'", "'10.0.0.1'"}, QStringLiteral("10.0.0.2"),
     QStringLiteral("192.168.1.0/24"), {"'10.0.0.9'", "'10.0.0.9'"}},
    {"Uuid", {"UUID", "UUID"}, FieldType::WideString,
     {"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'"},
     QStringLiteral("b0eebc99-9c0b-4ef8-bb6d-6bb9bd380a12"), QStringLiteral("c0eebc99-9c0b-4ef8-bb6d-6bb9bd380a13"),
     {"'d0eebc99-9c0b-4ef8-bb6d-6bb9bd380a14'", "'d0eebc99-9c0b-4ef8-bb6d-6bb9bd380a14'"}},
};

// One column of a type, edited by one copy of the program while nobody else
// touches the row (each edit written, the data set then holding what a fresh
// read of the row gives, also for a later edit that starts from it) and
// while another connection changed the field (refused, the typed value kept).
class SqlDataSetColumnTypes : public ::testing::TestWithParam<std::tuple<const char*, TypeCase>> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(std::get<0>(GetParam()));
    databases_ = std::make_unique<TestSupport::TestDatabases>(std::get<0>(GetParam()));
    db_ = databases_->open(QStringLiteral("sqldataset_types"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    other_ = databases_->open(QStringLiteral("sqldataset_types_other"));
    ASSERT_TRUE(other_.isOpen()) << other_.lastError().text().toStdString();
    const TypeCase& c = std::get<1>(GetParam());
    const int d = databases_->postgres() ? 1 : 0;
    exec(db_, QStringLiteral("CREATE TABLE \"Typed\" (\"ID\" INTEGER PRIMARY KEY, \"V\" %1, \"Note\" VARCHAR(40))")
                  .arg(QString::fromLatin1(c.column[d])));
    exec(db_, QStringLiteral("INSERT INTO \"Typed\" VALUES (1, %1, 'n')").arg(QString::fromUtf8(c.stored[d])));
    raced_ = QString::fromUtf8(c.raced[d]);
  }
  void TearDown() override
  {
    for (QSqlDatabase* db : {&db_, &other_}) {
      if (db->isValid())
        db->close();
      *db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sqldataset_types"));
    QSqlDatabase::removeDatabase(QStringLiteral("sqldataset_types_other"));
    databases_.reset();
  }
  static void exec(const QSqlDatabase& db, const QString& sql)
  {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
  static void openOn(SqlDataSet& ds, FieldType type)
  {
    ds.commandText = QStringLiteral("SELECT * FROM \"Typed\"");
    ds.updateTable = QStringLiteral("Typed");
    ds.keyFields = QStringLiteral("ID");
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    ds.addField(QStringLiteral("V"), type, type == FieldType::String ? 8 : 0);
    ds.addField(QStringLiteral("Note"), FieldType::WideString, 40);
    ds.open();
  }
  // Every field of ds equals what a data set opened now reads of the row.
  void holdsStored(SqlDataSet& ds, FieldType type)
  {
    SqlDataSet fresh(db_);
    openOn(fresh, type);
    ASSERT_EQ(fresh.recordCount(), 1);
    for (const char* name : {"ID", "V", "Note"}) {
      SCOPED_TRACE(name);
      const QVariant held = ds.fieldByName(QString::fromLatin1(name))->value();
      const QVariant stored = fresh.fieldByName(QString::fromLatin1(name))->value();
      EXPECT_EQ(held, stored) << held.toString().toStdString() << " / " << stored.toString().toStdString();
    }
  }
  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_, other_;
  QString raced_;
};

TEST_P(SqlDataSetColumnTypes, AnEditNobodyRacedIsWrittenAndHeldAsStored)
{
  const TypeCase& c = std::get<1>(GetParam());
  SqlDataSet mine(db_);
  openOn(mine, c.type);
  Field* v = mine.fieldByName(QStringLiteral("V"));
  for (const QVariant& typed : {c.first, c.second, c.first}) {
    SCOPED_TRACE(typed.toString().toStdString());
    mine.edit();
    v->setValue(typed);
    try {
      mine.post();
    } catch (const EQorException& e) {
      ADD_FAILURE() << "refused: " << e.message().toStdString();
      return;
    }
    holdsStored(mine, c.type);
    // Another field of the same row posted after it: what the row holds now
    // is what was read.
    mine.edit();
    mine.fieldByName(QStringLiteral("Note"))->setValue(mine.fieldByName(QStringLiteral("Note"))->asString() + QLatin1Char('x'));
    ASSERT_NO_THROW(mine.post());
    holdsStored(mine, c.type);
  }
}

TEST_P(SqlDataSetColumnTypes, AnEditOfAFieldAnotherConnectionChangedIsRefusedAndKept)
{
  const TypeCase& c = std::get<1>(GetParam());
  SqlDataSet mine(db_);
  openOn(mine, c.type);
  Field* v = mine.fieldByName(QStringLiteral("V"));
  exec(other_, QStringLiteral("UPDATE \"Typed\" SET \"V\" = %1").arg(raced_));
  for (const QVariant& typed : {c.first, c.second}) {
    SCOPED_TRACE(typed.toString().toStdString());
    if (typed == v->value() && typed.isValid() == v->value().isValid())
      continue; // no change, nothing to write
    mine.edit();
    v->setValue(typed);
    try {
      mine.post();
      ADD_FAILURE() << "the post overwrote the other connection's change";
    } catch (const EQorDatabaseError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Записът е променен или изтрит от друг потребител."));
    }
    EXPECT_EQ(mine.state(), DataSetState::Edit);
    EXPECT_EQ(v->value(), typed);
    mine.cancel();
  }
}

INSTANTIATE_TEST_SUITE_P(Types, SqlDataSetColumnTypes,
                         ::testing::Combine(HARVANE_HOST_DRIVERS, ::testing::ValuesIn(kTypeCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

} // namespace

namespace {

// A number typed into a field over a column of whole numbers: a whole one is
// written; one with a fraction is, on PostgreSQL, refused naming the field
// with the typed value kept (the server would round it or refuse it without
// a name), on SQLite stored as typed; a fraction into a column of amounts is
// written on both. Writes through the database's own interface and through
// the driver alike, an insert and an edit.
struct WholeCase {
  const char* name;
  const char* column;
  double typed;
  bool refusedOnPostgres;
};

void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.name; }

const WholeCase kWholeCases[] = {
    {"SmallIntFraction", "SMALLINT", 5.5, true},
    {"IntegerFraction", "INTEGER", -2.25, true},
    {"BigIntFraction", "BIGINT", 0.5, true},
    {"IntegerWhole", "INTEGER", 4.0, false},
    {"NumericFraction", "NUMERIC(15,2)", 5.5, false},
    {"DoubleFraction", "DOUBLE PRECISION", 5.5, false},
};

class SqlDataSetWholeNumbers : public ::testing::TestWithParam<std::tuple<const char*, WholeCase, bool>> {};

TEST_P(SqlDataSetWholeNumbers, AFractionIsStoredAsTypedOrRefusedNamingTheField)
{
  const auto& [driver, c, fast] = GetParam();
  HARVANE_SKIP_WITHOUT_POSTGRES(driver);
  TestSupport::TestDatabases databases(driver);
  QSqlDatabase db = databases.open(QStringLiteral("sqldataset_whole"));
  ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
  {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Whole\" (\"ID\" INTEGER PRIMARY KEY, \"V\" %1)")
                           .arg(QString::fromLatin1(c.column))));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"Whole\" VALUES (1, 3)")));
  }
  const bool refused = c.refusedOnPostgres && databases.postgres();
  {
    SqlDataSet ds(db);
    ds.commandText = QStringLiteral("SELECT * FROM \"Whole\" ORDER BY \"ID\"");
    ds.updateTable = QStringLiteral("Whole");
    ds.keyFields = QStringLiteral("ID");
    ds.fastWrites = fast;
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    Field* v = ds.addField(QStringLiteral("V"), FieldType::Float);
    v->setDisplayLabel(QStringLiteral("Брой"));
    ds.open();
    for (const bool insert : {false, true}) {
      SCOPED_TRACE(insert ? "insert" : "edit");
      if (insert) {
        ds.append();
        ds.fieldByName(QStringLiteral("ID"))->setValue(2);
      } else {
        ds.edit();
      }
      v->setValue(c.typed);
      QString message;
      try {
        ds.post();
      } catch (const EQorException& e) {
        message = e.message();
      }
      if (refused) {
        EXPECT_TRUE(message.contains(QStringLiteral("\"Брой\""))) << message.toStdString();
        EXPECT_EQ(ds.state(), insert ? DataSetState::Insert : DataSetState::Edit);
        EXPECT_EQ(v->asFloat(), c.typed);
        ds.cancel();
      } else {
        EXPECT_EQ(message, QString());
        EXPECT_EQ(v->asFloat(), c.typed);
      }
    }
  }
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"V\" FROM \"Whole\" ORDER BY \"ID\"")));
  QStringList stored;
  while (q.next())
    stored << QString::number(q.value(0).toDouble());
  EXPECT_EQ(stored.join(QLatin1Char(',')), refused ? QStringLiteral("3")
                                                   : QStringLiteral("%1,%1").arg(QString::number(c.typed)));
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("sqldataset_whole"));
}

INSTANTIATE_TEST_SUITE_P(Columns, SqlDataSetWholeNumbers,
                         ::testing::Combine(HARVANE_HOST_DRIVERS, ::testing::ValuesIn(kWholeCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name +
                                  (std::get<2>(info.param) ? "_Fast" : "_Driver");
                         });

} // namespace
