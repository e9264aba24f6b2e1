#pragma once
// The database of a host test that runs on both backends: a fresh SQLite file,
// or the PostgreSQL server HARVANE_TEST_PGSQL names ("host=...;port=...;
// user=...;dbname=..."). The caller opens it.

#include "TestSupport.h"

#include <QLatin1String>
#include <QSqlDatabase>
#include <QString>

namespace PrintTestDatabase {

// Backend "PostgreSQL" or "SQLite"; false (nothing added) for PostgreSQL
// while HARVANE_TEST_PGSQL is not set.
inline bool add(const char* backend, const QString& connectionName, QSqlDatabase& db)
{
  if (QLatin1String(backend) == QLatin1String("PostgreSQL")) {
    db = TestSupport::addTestPostgres(connectionName);
    return db.isValid();
  }
  db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
  db.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/data.sqlite"));
  return true;
}

// Closes and forgets the connection that add() made.
inline void remove(QSqlDatabase& db, const QString& connectionName)
{
  if (db.isValid())
    db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(connectionName);
}

} // namespace PrintTestDatabase
