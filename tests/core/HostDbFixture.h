#pragma once
// A packet and a main database (SQLite files in a temporary folder) with the
// host tables, set as the session's connections.

#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "TestSupport.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

class HostDb : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString folder = TestSupport::newTempFolder(QStringLiteral("db"));
    for (const char* name : {"pack", "main"}) {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(name));
      db.setDatabaseName(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".sqlite"));
      ASSERT_TRUE(db.open());
      ConfigureConnection(db);
      CreateHostTables(db);
    }
    PackAdoConnection = QSqlDatabase::database(QStringLiteral("pack"));
    MainAdoConnection = QSqlDatabase::database(QStringLiteral("main"));
  }
  void TearDown() override
  {
    ClearPendingDbErrors(PackAdoConnection);
    ClearPendingDbErrors(MainAdoConnection);
    ResetSessionVariables();
    for (const char* name : {"pack", "main"}) {
      QSqlDatabase::database(QString::fromLatin1(name)).close();
      QSqlDatabase::removeDatabase(QString::fromLatin1(name));
    }
  }
  static QSqlDatabase pack() { return QSqlDatabase::database(QStringLiteral("pack")); }
  static QSqlDatabase mainDb() { return QSqlDatabase::database(QStringLiteral("main")); }
  static QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
  {
    QSqlQuery q = RunSql(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
  }
};
