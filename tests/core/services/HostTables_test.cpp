// The host tables are made whole or not at all, on SQLite and on PostgreSQL.
#include "GlobalDBU.h"
#include "HostLayerU.h"
#include "QorException.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace HostTablesTest {

// A creator registered after the built-in ones; while `failing` is set its
// second statement fails (the table exists already), half-way through the
// schema: the built-in tables and its own first table are made by then.
bool failing = false;

void registerFailingCreator()
{
  static const bool registered = [] {
    RegisterHostTablesCreator(QStringLiteral("FailsHalfWay"), [](const QSqlDatabase& db) {
      RunSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"HalfWay\" (\"ID\" INTEGER)"));
      if (failing)
        RunSql(db, QStringLiteral("CREATE TABLE \"HalfWay\" (\"ID\" INTEGER)"));
    });
    return true;
  }();
  (void)registered;
}

class HostTables : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    registerFailingCreator();
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("host-tables"), QStringLiteral("host"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    ConfigureConnection(db_);
  }
  void TearDown() override
  {
    failing = false;
    ClearPendingDbErrors(db_);
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("host-tables"));
    databases_.reset();
  }
  bool tableExists(const QString& table)
  {
    QSqlQuery q(db_);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
  }

  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
};

// Tables of each creator, as SQL names them: the first list, the grids', the
// rights', the print designer's (made unquoted), and the registered creator's.
const char* const kTables[] = {"\"Zorv_LogStatus\"", "\"Zorv_Log\"", "\"Spr_PrivateProc\"", "\"Zorv_Grids\"",
                               "\"Zorv_SecureRights\"", "\"D_US_Desc\"", "Operators", "\"HalfWay\""};

TEST_P(HostTables, AFailureHalfWayLeavesNoTable)
{
  failing = true;
  EXPECT_THROW(CreateHostTables(db_), EQorException);
  ClearPendingDbErrors(db_);
  for (const char* table : kTables)
    EXPECT_FALSE(tableExists(QLatin1String(table))) << table;

  // The connection is usable afterwards, and the next start makes them all.
  failing = false;
  CreateHostTables(db_);
  for (const char* table : kTables)
    EXPECT_TRUE(tableExists(QLatin1String(table))) << table;
  RunSql(db_, QStringLiteral("INSERT INTO \"Zorv_LogStatus\" VALUES (3, 1)"));
  CreateHostTables(db_); // a later start keeps what is there
  QSqlQuery q = RunSql(db_, QStringLiteral("SELECT \"Active\" FROM \"Zorv_LogStatus\" WHERE \"ID\" = 3"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
}

// Made inside a transaction of the caller's, the tables go with it.
TEST_P(HostTables, MadeInsideTheCallersTransaction)
{
  ASSERT_TRUE(db_.transaction());
  CreateHostTables(db_);
  EXPECT_TRUE(tableExists(QStringLiteral("\"Zorv_Log\"")));
  ASSERT_TRUE(db_.rollback());
  EXPECT_FALSE(tableExists(QStringLiteral("\"Zorv_Log\"")));
}

INSTANTIATE_TEST_SUITE_P(Drivers, HostTables, HARVANE_HOST_DRIVERS,
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace HostTablesTest
