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
  const QString options = qEnvironmentVariable("HARVANE_TEST_PGSQL");
  if (options.isEmpty())
    return false;
  db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
  for (const QString& part : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
    const QString value = part.section(QLatin1Char('='), 1).trimmed();
    if (key == QLatin1String("host"))
      db.setHostName(value);
    else if (key == QLatin1String("port"))
      db.setPort(value.toInt());
    else if (key == QLatin1String("user"))
      db.setUserName(value);
    else if (key == QLatin1String("dbname"))
      db.setDatabaseName(value);
  }
  return true;
}

} // namespace TestDatabase
