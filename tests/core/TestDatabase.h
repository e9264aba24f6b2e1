#pragma once
// The database of a test that runs on both backends: a fresh SQLite file, or
// the PostgreSQL server HARVANE_TEST_PGSQL names ("host=<socket folder or
// host>;port=<n>;user=<name>;dbname=<database>"). The caller opens it.

#include "TestSupport.h"

#include <QSqlDatabase>
#include <QString>

namespace TestDatabase {

// False (nothing added) for PostgreSQL while HARVANE_TEST_PGSQL is not set.
inline bool add(bool postgres, const QString& connectionName, QSqlDatabase& db)
{
  if (!postgres) {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/data.sqlite"));
    return true;
  }
  db = TestSupport::addTestPostgres(connectionName);
  return db.isValid();
}

} // namespace TestDatabase
