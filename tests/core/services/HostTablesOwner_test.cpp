// The host's tables set up by their owner, then reached by an office user
// who is a database role of its own with every right on them but not their
// owner: a start with nothing to set up asks for no right, and a start on a
// host due for an upgrade step tells the user which table it is and what the
// owner must run once. The server is the test's own (OwnPostgresServer.h).

#include "DriftTreeHostLayer.h"
#include "HostLayerU.h"
#include "OwnPostgresServer.h"
#include "SqlErrors.h"
#include "TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <tuple>

namespace HostTablesOwnerTest {

// What the owner takes away from an upgraded host, so that an upgrade step
// is due, and the step's table and statement the user is told of. Empty
// what: the host is upgraded.
struct DueStep {
  const char* name;
  const char* what;
  const char* table;
  const char* statement;
};

void PrintTo(const DueStep& step, std::ostream* os) { *os << step.name; }

const DueStep steps[] = {
    {"Upgraded", "", "", ""},
    {"LogKeyIndex", "DROP INDEX \"Zorv_Log_EntryKey\"", "Zorv_Log",
     "CREATE UNIQUE INDEX IF NOT EXISTS \"Zorv_Log_EntryKey\" ON \"Zorv_Log\" (\"EntryKey\");"},
    {"LogKeyColumn", "ALTER TABLE \"Zorv_Log\" DROP COLUMN \"EntryKey\"", "Zorv_Log",
     "ALTER TABLE \"Zorv_Log\" ADD COLUMN \"EntryKey\" VARCHAR(64);"},
    {"LockComputerColumn", "ALTER TABLE \"Zorv_FuncLocks\" DROP COLUMN \"ComputerName\"", "Zorv_FuncLocks",
     "ALTER TABLE \"Zorv_FuncLocks\" ADD COLUMN \"ComputerName\" VARCHAR(255);"},
    {"GroupTreeIndex", "DROP INDEX T_Grp_P", "T_Grp", "CREATE INDEX IF NOT EXISTS T_Grp_P ON T_Grp (ID__N_Grp__P);"},
};

// What the office's users may do in the tables' schema: create there (an
// older server's default, or a grant), or only use it (the default of
// PostgreSQL 15 and later, whose schema public takes no new table of theirs).
struct SchemaRight {
  const char* name;
  // Run by the owner, in order (an empty one is none).
  const char* grants[2];
};

void PrintTo(const SchemaRight& right, std::ostream* os) { *os << right.name; }

const SchemaRight schemaRights[] = {
    {"CreateInTheSchema", {"GRANT ALL ON SCHEMA public TO clerk", ""}},
    {"UseOfTheSchemaOnly", {"REVOKE CREATE ON SCHEMA public FROM PUBLIC", "GRANT USAGE ON SCHEMA public TO clerk"}},
};

class HostTablesOwner : public ::testing::TestWithParam<std::tuple<DueStep, SchemaRight>> {
protected:
  void SetUp() override
  {
    QString why;
    const auto made =
        server_.createWithHostDatabase(TestSupport::runSharedFolder(), &why, {QStringLiteral("CREATE ROLE clerk LOGIN")});
    if (made == OwnPostgres::Server::Made::Missing)
      GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(made, OwnPostgres::Server::Made::Running) << why.toStdString();
    owner_ = server_.connection(QStringLiteral("owner"), QStringLiteral("harvane_host"));
    ASSERT_TRUE(owner_.open()) << owner_.lastError().text().toStdString();
    ConfigureConnection(owner_);
    CreateHostTables(owner_);
    CreateNomGroupTables(owner_, QStringLiteral("Grp"), QStringLiteral("Items"));
    // Every right on every table and sequence, and the case's on the
    // schema, but the tables stay the owner's.
    QSqlQuery q(owner_);
    for (const char* grant : {"GRANT ALL ON ALL TABLES IN SCHEMA public TO clerk",
                              "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO clerk"})
      ASSERT_TRUE(q.exec(QLatin1String(grant))) << grant << ": " << q.lastError().text().toStdString();
    for (const char* grant : std::get<1>(GetParam()).grants)
      if (*grant) {
        ASSERT_TRUE(q.exec(QLatin1String(grant))) << grant << ": " << q.lastError().text().toStdString();
      }
    clerk_ = server_.connection(QStringLiteral("clerk"), QStringLiteral("harvane_host"));
    clerk_.setUserName(QStringLiteral("clerk"));
    ASSERT_TRUE(clerk_.open()) << clerk_.lastError().text().toStdString();
    ConfigureConnection(clerk_);
  }
  void TearDown() override
  {
    owner_ = QSqlDatabase();
    clerk_ = QSqlDatabase();
    for (const char* name : {"owner", "clerk"}) {
      QSqlDatabase::database(QLatin1String(name), false).close();
      QSqlDatabase::removeDatabase(QLatin1String(name));
    }
  }
  // The host tables and the groups' tables, as a start and an opened group
  // tree set them up.
  static void setUp(const QSqlDatabase& db)
  {
    CreateHostTables(db);
    CreateNomGroupTables(db, QStringLiteral("Grp"), QStringLiteral("Items"));
  }

  OwnPostgres::Server server_;
  QSqlDatabase owner_;
  QSqlDatabase clerk_;
};

TEST_P(HostTablesOwner, TheUserStartsWhereNothingIsDueAndIsToldWhatTheOwnerMustRun)
{
  const DueStep& step = std::get<0>(GetParam());
  if (*step.what) {
    QSqlQuery q(owner_);
    ASSERT_TRUE(q.exec(QLatin1String(step.what))) << q.lastError().text().toStdString();
  }
  QString error;
  try {
    setUp(clerk_);
  } catch (const EQorException& e) {
    error = e.message();
  }
  if (!*step.what) {
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // And the user works on them.
    QSqlQuery q(clerk_);
    EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO \"Zorv_Log\" (\"MsgText\", \"EntryKey\") VALUES ('работа', 'к1')")))
        << q.lastError().text().toStdString();
    return;
  }
  EXPECT_TRUE(error.contains(QStringLiteral("Таблицата \"%1\"").arg(QLatin1String(step.table)))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("потребителят \"clerk\" няма право"))) << error.toStdString();
  EXPECT_TRUE(error.endsWith(QStringLiteral("Собственикът на таблицата трябва да изпълни веднъж:\n") +
                             QLatin1String(step.statement)))
      << error.toStdString();
  // What the owner is told to run is the upgrade, step by step (a column's
  // index follows its column): the user starts after it.
  const QString told = QStringLiteral("веднъж:\n");
  for (int round = 0; round < 3 && !error.isEmpty(); ++round) {
    QSqlQuery q(owner_);
    const QString statement = error.mid(error.indexOf(told) + told.size()).chopped(1);
    ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
    error.clear();
    try {
      setUp(clerk_);
    } catch (const EQorException& e) {
      error = e.message();
    }
  }
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// The owner's own start on a host due for the step upgrades it.
TEST_P(HostTablesOwner, TheOwnersStartUpgradesTheHost)
{
  const DueStep& step = std::get<0>(GetParam());
  if (*step.what) {
    QSqlQuery q(owner_);
    ASSERT_TRUE(q.exec(QLatin1String(step.what))) << q.lastError().text().toStdString();
  }
  ASSERT_NO_THROW(setUp(owner_));
  EXPECT_NO_THROW(setUp(clerk_));
}

INSTANTIATE_TEST_SUITE_P(Steps, HostTablesOwner, ::testing::Combine(::testing::ValuesIn(steps), ::testing::ValuesIn(schemaRights)),
                         [](const ::testing::TestParamInfo<HostTablesOwner::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace HostTablesOwnerTest
