/*
 * Gives each test a host database with newly made tables and takes the connection down afterwards.
 * SetUp drops leftover tables, has the host layer create its own, then shares the connection
 * through the global PackAdoConnection. Quiet processing is off, so a test queues its box answers
 * beforehand, and TearDown fails the test if one is left over.
 */
#pragma once
// The host database of the pane tests on SQLite, and on PostgreSQL when
// HARVANE_TEST_PGSQL names a server, as the packet connection; the test
// modules bound by name; boxes answered from a script.

#include "DriftPanesHostLayer.h"
#include "TestLibBinding.h"

#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "SqlErrors.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

namespace DriftPanesFixture {

class PaneHostTest : public TestLibBinding, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("driftpanes"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    // Dropping comes before CreateHostTables, so rows of an earlier case do not remain in these
    // tables. Quoted names keep their mixed case on PostgreSQL, which folds the unquoted ones to
    // lower case.
    for (const char* table : {"\"Zorv_Attach\"", "\"N_StokiCharact\"", "\"N_SPlanCharact\"", "\"N_AParkCharact\"",
                              "Zorv_AddInDetails", "Zorv_JoinStr"})
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    ConfigureConnection(db_);
    CreateHostTables(db_);
    PackAdoConnection = db_;
    hold(QStringLiteral("Lindorm"));
    clearCalls(QStringLiteral("Lindorm"));
    QuietProcessing = false;
    ScriptedAnswers::clear();
  }
  void TearDown() override
  {
    EXPECT_FALSE(ScriptedAnswers::hasAnswer()) << "an expected box was not shown";
    ScriptedAnswers::clear();
    // Googletest runs TearDown after a skipped SetUp too, when there may be no connection to
    // close.
    if (db_.isValid()) {
      ClearPendingDbErrors(db_);
      db_.close();
    }
    TestLibBinding::TearDown();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("driftpanes"));
  }
  QStringList lindorm() { return calls(QStringLiteral("Lindorm")); }
  QStringList column(const QString& sql, const QVariantList& values = {})
  {
    QStringList out;
    QSqlQuery q = RunSql(db_, sql, values);
    while (q.next())
      out << q.value(0).toString();
    return out;
  }
  QSqlDatabase db_;
};

} // namespace DriftPanesFixture
