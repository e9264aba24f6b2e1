/*
 * Runs the SQL of the main program's SQLite databases. Statements pass through ExecSql, which
 * turns a failed prepare or exec into an exception, so callers such as SqlScalar, TableExists and
 * TableColumns need no error checks of their own. ImmediateTransaction and ScopedSqlite tie a
 * write lock and a private connection to an object's lifetime. Named connections live in Qt's
 * registry, where they are reopened or closed by name.
 */
#include "SqlHelpers.h"

#include "QorException.h"
#include "GlobalUFiles.h"
#include "SqlErrors.h"
#include "SqlDataSet.h"

#include <QAtomicInteger>
#include <QDir>
#include <QSqlError>

QString DataFileOf(const QString& folder) { return QDir(folder).filePath(QString::fromLatin1(kDataFileName)); }

QString QuoteIdent(const QString& name)
{
  QString quoted = name;
  // A name like a"b becomes "a""b", so a quote inside it cannot end the identifier early.
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QSqlQuery ExecSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
  QSqlQuery query(db);
  // Rows can only be read forwards with next(); a caller that needs to step back must keep the
  // values itself.
  query.setForwardOnly(true);
  if (!query.prepare(sql)) {
    throw SqlFailure(query.lastError(), QStringLiteral("Грешка при работа с базата данни."), sql);
  }
  for (const QVariant& v : values) {
    query.addBindValue(SqlParameterValue(v));
  }
  if (!query.exec()) {
    throw SqlFailure(query.lastError(), QStringLiteral("Грешка при работа с базата данни."), sql);
  }
  return query;
}

QVariant SqlScalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
  QSqlQuery query = ExecSql(db, sql, values);
  // A first row holding NULL gives a valid but null QVariant, whereas no row at all gives an
  // invalid one; toInt() turns both into 0.
  return query.next() ? query.value(0) : QVariant();
}

bool TableExists(const QSqlDatabase& db, const QString& table)
{
  return SqlScalar(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ? collate nocase"),
                   {table})
             .toInt() > 0;
}

QStringList TableColumns(const QSqlDatabase& db, const QString& table)
{
  if (!TableExists(db, table)) {
    throw EQorDatabaseError(QStringLiteral("Таблицата %1 не съществува").arg(table));
  }
  QSqlQuery query = ExecSql(db, QStringLiteral("select name from pragma_table_info(?)"), {table});
  QStringList names;
  while (query.next()) {
    names << query.value(0).toString();
  }
  return names;
}

bool FieldExists(const QSqlDatabase& db, const QString& table, const QString& field)
{
  return TableColumns(db, table).contains(field, Qt::CaseInsensitive);
}

ImmediateTransaction::ImmediateTransaction(const QSqlDatabase& db) : db_(db)
{
  ExecSql(db_, QStringLiteral("begin immediate"));
  active_ = true;
}

ImmediateTransaction::~ImmediateTransaction()
{
  rollback();
}

void ImmediateTransaction::commit()
{
  if (!active_) {
    return;
  }
  try {
    ExecSql(db_, QStringLiteral("commit"));
  } catch (...) {
    // A failed commit can leave the transaction open, so it is ended here before the error goes
    // on; active_ is then false and the destructor does nothing more.
    rollback();
    throw;
  }
  active_ = false;
}

void ImmediateTransaction::rollback()
{
  if (!active_) {
    return;
  }
  active_ = false;
  QSqlQuery q(db_);
  q.exec(QStringLiteral("rollback"));
  // Data sets on this connection may still show rows that the rollback has just undone.
  RereadDataSets(db_);
}

namespace Internal::SqlHelpers {
QString uniqueConnectionName()
{
  static QAtomicInteger<int> counter;
  // The counter gives each object its own name, since addDatabase replaces an existing connection
  // of the same name.
  return QStringLiteral("harvane-scoped-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace Internal::SqlHelpers

ScopedSqlite::ScopedSqlite(const QString& fileName, bool readOnly) : name_(Internal::SqlHelpers::uniqueConnectionName())
{
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db_.setDatabaseName(fileName);
  if (readOnly) {
    db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  }
  // A failure to open raises nothing here; callers learn of it through isOpen().
  db_.open();
}

ScopedSqlite::~ScopedSqlite()
{
  db_.close();
  // Qt requires that no handle to a connection remains when it is removed, so the member is
  // emptied first.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase OpenSqliteConnection(const QString& connectionName, const QString& fileName)
{
  if (QSqlDatabase::contains(connectionName)) {
    // The false argument fetches the connection without opening it.
    QSqlDatabase::database(connectionName, false).close();
  } else {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
  }
  QSqlDatabase db = QSqlDatabase::database(connectionName, false);
  db.setDatabaseName(fileName);
  if (!db.open()) {
    throw SqlFailure(db.lastError(), QStringLiteral("Базата данни \"%1\" не може да се отвори.").arg(fileName));
  }
  // Several running copies share the program folder's and a company's file:
  // a statement waits while another copy writes.
  WaitWhenSqliteBusy(db);
  return db;
}

void CloseSqliteConnection(const QString& connectionName)
{
  if (!QSqlDatabase::contains(connectionName)) {
    return;
  }
  QSqlDatabase::database(connectionName, false).close();
  QSqlDatabase::removeDatabase(connectionName);
}
