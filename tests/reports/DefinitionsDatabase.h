#pragma once
// A database for the definition tables, on SQLite always and on PostgreSQL
// when HARVANE_TEST_PGSQL names a server: "host=<socket folder or host>;
// port=<n>;user=<name>;dbname=<database>" (the ten tables are dropped first;
// test processes running side by side take turns).
// Messages are quiet: error boxes land in QuietProcessingMessage.

#include "GlobalVariablesU.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

class DefinitionsDatabase : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    if (postgres()) {
      db_ = TestSupport::addTestPostgres(connectionName());
      if (!db_.isValid())
        GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    } else {
      folder_ = TestSupport::newTempFolder(QStringLiteral("defs"));
      db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
      db_.setDatabaseName(folder_ + QStringLiteral("/data.sqlite"));
    }
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    QSqlQuery q(db_);
    // The cases share the server's tables: one test process at a time holds
    // them (the lock goes with the connection).
    if (postgres()) {
      ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(PostgresLock)));
    }
    for (const char* table : {"spr", "sprf", "sprg", "sprgf", "sprgo", "sprgro", "spro", "sprp", "spru", "sprxls"})
      ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(QLatin1String(table))));
  }
  void TearDown() override
  {
    if (db_.isValid())
      db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName());
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  static constexpr int PostgresLock = 72401;
  bool postgres() const { return QLatin1String(GetParam()) == QLatin1String("PostgreSQL"); }
  static QString connectionName() { return QStringLiteral("reports_definitions"); }
  void exec(const QString& sql)
  {
    QSqlQuery q(db_);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
  QVariant value(const QString& sql)
  {
    QSqlQuery q(db_);
    if (!q.exec(sql) || !q.next())
      return QStringLiteral("<failed: %1>").arg(q.lastError().text());
    return q.value(0);
  }
  // The columns of the table in their order.
  QStringList columns(const QString& table) const
  {
    QStringList names;
    const QSqlRecord record = db_.record(table);
    for (int i = 0; i < record.count(); ++i)
      names << record.fieldName(i);
    return names;
  }

  QSqlDatabase db_;
  QString folder_;
};
