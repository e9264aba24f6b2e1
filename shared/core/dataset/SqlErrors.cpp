/*
 * Turns a failed SQL call into an error that callers can test and show. Classification checks for
 * a lost session first, then reads the driver's code and message to tell a duplicate key from a
 * blocked delete, and queries the catalogue for the index or table concerned. Raising classifies,
 * stores the result in a map shared by connection name, and throws; the pending-error functions
 * read, replace or clear that entry, so it outlives the exception. The rest reaches driver
 * handles, tells dropped connections from closed ones, and checks and quotes identifiers.
 */
#include "SqlErrors.h"

#include <QHash>
#include <QChar>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>

#include <cerrno>
#include <csignal>

namespace Internal::SqlErrorsImpl {

bool isPostgres(const QSqlDatabase& db)
{
  return db.isValid() && db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

// Holds at most one error per connection name. Copies of a QSqlDatabase share their name, so an
// error stored through one copy is found through another.
QHash<QString, TDbError>& pending()
{
  static QHash<QString, TDbError> errors;
  return errors;
}

// The index of table whose columns are exactly these (SQLite).
QString sqliteIndexByColumns(const QSqlDatabase& db, const QString& table, const QStringList& columns)
{
  // Returns an empty string when the list cannot be read or no index fits; an index whose columns
  // cannot be read is passed over.
  QSqlQuery list(db);
  if (!list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(QuoteIdentifier(table)))) {
    return QString();
  }
  while (list.next()) {
    const QString index = list.value(QStringLiteral("name")).toString();
    QSqlQuery info(db);
    if (!info.exec(QStringLiteral("PRAGMA index_info(%1)").arg(QuoteIdentifier(index)))) {
      continue;
    }
    QStringList cols;
    while (info.next()) {
      cols << info.value(QStringLiteral("name")).toString();
    }
    // Equal counts plus containment compare the two lists as sets, ignoring order and case: an
    // index on (B, a) matches the columns A, B, while one on (A, B, C) is already out by its size.
    if (cols.size() == columns.size()) {
      bool same = true;
      for (const QString& c : columns) {
        same = same && cols.contains(c, Qt::CaseInsensitive);
      }
      if (same) {
        return index;
      }
    }
  }
  return QString();
}

// The table whose rows reference the rows a refused DELETE would remove (SQLite).
QString sqliteReferencingTable(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
  // Splits the statement into its table and everything after it: DELETE FROM "Orders" WHERE "ID" =
  // ? gives Orders and the text from WHERE on. That tail is used again below with the same bound
  // values.
  static const QRegularExpression re(QStringLiteral("^\\s*DELETE\\s+FROM\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?(.*)$"),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = re.match(sql);
  if (!m.hasMatch()) {
    return QString();
  }
  const QString parent = m.captured(1);
  const QString rest = m.captured(2);
  QSqlQuery tables(db);
  tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
  QStringList names;
  while (tables.next()) {
    names << tables.value(0).toString();
  }
  for (const QString& child : names) {
    if (!IsPlainIdentifier(child)) {
      continue;
    }
    QSqlQuery fks(db);
    if (!fks.exec(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(QuoteIdentifier(child)))) {
      continue;
    }
    // One row comes back for each column of each foreign key of child; only those pointing at the
    // table being deleted from matter.
    while (fks.next()) {
      if (fks.value(QStringLiteral("table")).toString().compare(parent, Qt::CaseInsensitive) != 0) {
        continue;
      }
      const QString from = fks.value(QStringLiteral("from")).toString();
      QString to = fks.value(QStringLiteral("to")).toString();
      if (to.isEmpty()) {
        to = QStringLiteral("rowid");
      }
      if (!IsPlainIdentifier(from) || !IsPlainIdentifier(to)) {
        continue;
      }
      // For the example above and a child Lines with a column OrderID this asks: SELECT 1 FROM
      // "Lines" WHERE "OrderID" IN (SELECT "ID" FROM "Orders" WHERE "ID" = ?) LIMIT 1. The tail
      // holds the placeholders, so the values of the DELETE bind in their original order. The
      // first child in name order with such a row is returned; a probe that fails is passed over.
      QSqlQuery probe(db);
      probe.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (SELECT %3 FROM %4%5) LIMIT 1")
                        .arg(QuoteIdentifier(child), QuoteIdentifier(from), QuoteIdentifier(to),
                             QuoteIdentifier(parent), rest));
      for (const QVariant& v : values) {
        probe.addBindValue(v);
      }
      if (probe.exec() && probe.next()) {
        return child;
      }
    }
  }
  return QString();
}

} // namespace Internal::SqlErrorsImpl

// With a user message, that is the main text and the database's message goes into the details;
// without one, the database's message is the main text and the details stay empty. The base class
// is initialised before error_, so error.message is read before the move empties it.
EQorSqlError::EQorSqlError(TDbError error, const QString& userMessage)
    : EQorDatabaseError(userMessage.isEmpty() ? error.message : userMessage,
                        userMessage.isEmpty() ? QString() : error.message),
      error_(std::move(error))
{
}

namespace Internal::SqlErrorsImpl {

// Every error the PostgreSQL server sends carries a SQLSTATE; a failure
// without one comes from the client's side, such as "server closed the
// connection unexpectedly" after a server stopped at once, while the driver
// still counts the connection open. A trivial statement tells: on a session
// that is gone it fails too (without a SQLSTATE, or leaving the driver
// closed), and the driver counts the connection closed from then on. Inside
// a failed transaction it fails with its own SQLSTATE: not lost.
bool sessionGoneWithoutCode(const QSqlDatabase& db, const QSqlError& error)
{
  // These cheap tests come first so that the probe statement runs only for a real error without a
  // code on a connection the driver still counts open; in other cases nothing is sent to the
  // server.
  if (!isPostgres(db) || !db.isOpen() || !error.isValid() || !error.nativeErrorCode().isEmpty())
    return false;
  QSqlQuery probe(db);
  if (probe.exec(QStringLiteral("SELECT 1")))
    return false;
  return !db.isOpen() || probe.lastError().nativeErrorCode().isEmpty();
}

} // namespace Internal::SqlErrorsImpl

TDbError ClassifySqlError(const QSqlDatabase& db, const QSqlQuery& query, const QString& sql,
                          const QVariantList& values)
{
  // The query's own error is preferred; the connection's last error stands in when the query
  // carries none.
  return ClassifySqlError(db, query.lastError().isValid() ? query.lastError() : db.lastError(), sql, values);
}

// Fills in as much as the error tells. A failure that fits no case below keeps the default kind
// and carries only its message, so callers must cope with an unclassified error and with empty
// index or table names.
TDbError ClassifySqlError(const QSqlDatabase& db, const QSqlError& err, const QString& sql, const QVariantList& values)
{
  TDbError e;
  // The database's own text is preferred because the patterns below match its wording.
  e.message = err.databaseText().isEmpty() ? err.text() : err.databaseText();
  if (e.message.isEmpty()) {
    e.message = QStringLiteral("Connection failure");
  }
  const QString state = err.nativeErrorCode();
  // SQLite reports every failed step as a connection error: only a closed
  // connection or an unreadable file counts as lost there.
  const bool lost = !db.isOpen() ||
                    (Internal::SqlErrorsImpl::isPostgres(db) ? err.type() == QSqlError::ConnectionError || state.startsWith(QLatin1String("08")) ||
                                          state == QLatin1String("57P01") ||
                                          Internal::SqlErrorsImpl::sessionGoneWithoutCode(db, err)
                                    : state == QLatin1String("10") || state == QLatin1String("14") ||
                                          state == QLatin1String("26"));
  // Leaves before the lookups below, which need a working session to run their queries.
  if (lost) {
    e.kind = TDbErrorKind::ConnectionLost;
    e.nativeError = 11;
    return e;
  }
  if (Internal::SqlErrorsImpl::isPostgres(db)) {
    if (state == QLatin1String("23505")) {
      static const QRegularExpression re(QStringLiteral("unique constraint \"([^\"]+)\""));
      e.kind = TDbErrorKind::DuplicateKey;
      e.nativeError = 2601;
      e.indexName = re.match(e.message).captured(1);
      // The message names the constraint but the table is looked up separately. Inside a
      // transaction that the duplicate has aborted, PostgreSQL refuses this query too, and
      // tableName then stays empty.
      QSqlQuery q(db);
      // Index names are unique per schema: the one on the search path.
      q.prepare(QStringLiteral("SELECT tablename FROM pg_indexes WHERE indexname = ? AND "
                               "schemaname = ANY (current_schemas(false))"));
      q.addBindValue(e.indexName);
      if (q.exec() && q.next()) {
        e.tableName = q.value(0).toString();
      }
    } else if (state == QLatin1String("23503")) {
      // The referencing table closes the first line; a detail line may follow.
      static const QRegularExpression re(QStringLiteral("foreign key constraint \"[^\"]+\" on table \"([^\"]+)\""));
      e.kind = TDbErrorKind::RefOnDelete;
      e.nativeError = 547;
      // For a delete on "orders" refused by constraint "lines_fk" on table "lines", the name
      // captured is lines, the table that still holds references, not the one being deleted from.
      e.tableName = re.match(e.message).captured(1);
    }
    return e;
  }
  static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: (.+)$"));
  const QRegularExpressionMatch um = unique.match(e.message);
  if (um.hasMatch()) {
    e.kind = TDbErrorKind::DuplicateKey;
    e.nativeError = 2601;
    QStringList columns;
    // "UNIQUE constraint failed: Items.Code, Items.Year" gives the table Items and the columns
    // Code and Year. SQLite names the columns here, not the index, so the index is found from
    // them.
    for (const QString& part : um.captured(1).split(QLatin1Char(','))) {
      const QString p = part.trimmed();
      e.tableName = p.section(QLatin1Char('.'), 0, 0);
      columns << p.section(QLatin1Char('.'), 1);
    }
    e.indexName = Internal::SqlErrorsImpl::sqliteIndexByColumns(db, e.tableName, columns);
  } else if (e.message.contains(QLatin1String("FOREIGN KEY constraint failed")) &&
             sql.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive)) {
    e.kind = TDbErrorKind::RefOnDelete;
    e.nativeError = 547;
    e.tableName = Internal::SqlErrorsImpl::sqliteReferencingTable(db, sql, values);
  }
  return e;
}

void RaiseSqlError(const QSqlDatabase& db, const QSqlQuery& query, const QString& sql, const QVariantList& values,
                   const QString& userMessage)
{
  RaiseSqlError(db, query.lastError().isValid() ? query.lastError() : db.lastError(), sql, values, userMessage);
}

void RaiseSqlError(const QSqlDatabase& db, const QSqlError& error, const QString& sql, const QVariantList& values,
                   const QString& userMessage)
{
  // Classification may run statements of its own, so the error is passed in as a value taken
  // beforehand.
  TDbError e = ClassifySqlError(db, error, sql, values);
  e.connectionName = db.connectionName();
  // Stored before the throw, so the error can still be read by connection after the exception has
  // been handled.
  SetPendingDbError(db, e);
  const QString cause = SqlFailureCause(error);
  // A cause the user can act on, such as a full disk, replaces the caller's message; the
  // database's own text then remains in the details.
  throw EQorSqlError(std::move(e), cause.isEmpty() ? userMessage : cause);
}

// Returns an empty string when the code is none of those handled here, which callers take as the
// sign to use their own message.
QString SqlFailureCause(const QSqlError& error)
{
  const QString code = error.nativeErrorCode();
  bool number = false;
  // SQLite's result code (its extended codes keep it in the low byte;
  // at most four digits, where PostgreSQL's SQLSTATE has five characters).
  const int sqlite = code.toInt(&number) & 0xff;
  // The length test keeps numeric SQLSTATEs out of the SQLite branches: 42501 has the low byte 5
  // (42501 - 166 * 256) and would otherwise read as a busy database. A SQLite extended code such
  // as 517 (5 + 2 * 256) passes and is treated as 5.
  number = number && code.size() < 5;
  if ((number && sqlite == 13) || code == QLatin1String("53100"))
    return QStringLiteral("Дискът с базата данни е пълен: записът не е направен. Освободете място на диска и "
                          "опитайте отново.");
  if ((number && sqlite == 8) || code == QLatin1String("25006"))
    return QStringLiteral("Базата данни е само за четене (файлът, папката или дискът ѝ не позволяват запис): "
                          "записът не е направен.");
  if (number && (sqlite == 5 || sqlite == 6)) {
    const QString& work = SqliteBusyWork();
    return QStringLiteral("Базата данни е заета от друга работа (%1): записът не е направен. Опитайте отново, "
                          "когато другата работа свърши.")
        .arg(work.isEmpty() ? QStringLiteral("друго копие на програмата записва в нея") : work);
  }
  return QString();
}

// Gives nullptr for another driver. The type name is compared before the cast because the variant
// holds whatever pointer type the driver uses. The handle still belongs to the driver, so callers
// must not close it.
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
  const QVariant handle = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
    return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

// Returns a reference so that a caller can set the text shown in the busy message. Each thread has
// its own, initially empty: a name set on one thread does not appear in errors raised on another.
QString& SqliteBusyWork()
{
  thread_local QString work;
  return work;
}

// Builds the exception without throwing it or recording a pending error; the driver's text and the
// given details, on a new line, become its details.
EQorDatabaseError SqlFailure(const QSqlError& error, const QString& message, const QString& details)
{
  const QString cause = SqlFailureCause(error);
  QString text = error.text().trimmed();
  if (!details.isEmpty())
    text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + details;
  return EQorDatabaseError(cause.isEmpty() ? message : cause, text);
}

// Refuses only a connection that was never set; one that is valid but closed passes and fails
// later, when a statement runs. No pending error is stored, as there is no connection to file it
// under.
void RequireConnection(const QSqlDatabase& db)
{
  if (db.isValid()) {
    return;
  }
  TDbError e;
  e.kind = TDbErrorKind::NoConnection;
  e.message = QStringLiteral("Няма връзка с базата данни: връзката не е зададена.");
  throw EQorSqlError(std::move(e));
}

// Is 0 or 1, since a newer error replaces the older one for the same connection.
int PendingDbErrorCount(const QSqlDatabase& db)
{
  return db.isValid() && Internal::SqlErrorsImpl::pending().contains(db.connectionName()) ? 1 : 0;
}

TDbError PendingDbError(const QSqlDatabase& db)
{
  // Without a stored error, or without a valid connection, the result is a default TDbError;
  // PendingDbErrorCount tells the two apart from a real one.
  return db.isValid() ? Internal::SqlErrorsImpl::pending().value(db.connectionName()) : TDbError();
}

void SetPendingDbError(const QSqlDatabase& db, const TDbError& error)
{
  if (db.isValid()) {
    Internal::SqlErrorsImpl::pending().insert(db.connectionName(), error);
  }
}

void ClearPendingDbErrors(const QSqlDatabase& db)
{
  if (db.isValid()) {
    Internal::SqlErrorsImpl::pending().remove(db.connectionName());
  }
}

bool ConnectionDropped(const QSqlDatabase& db)
{
  if (!db.isValid() || !db.driver() || db.isOpen())
    return false;
  // The driver keeps its session handle until the program closes the
  // connection (a failed open leaves none either).
  const QVariant handle = db.driver()->handle();
  // The handle's type differs by driver, for example PGconn* or sqlite3*. A type name ending in an
  // asterisk shows that the variant holds a pointer, which makes reading it as void* meaningful.
  const char* type = handle.typeName();
  return handle.isValid() && type && *type && type[qstrlen(type) - 1] == '*' &&
         *static_cast<void* const*>(handle.constData()) != nullptr;
}

bool StatementLostConnection(const QSqlDatabase& db, const QSqlError& error)
{
  // The two tests complement each other: the first needs a driver that already counts itself
  // closed, the second one that still counts itself open. The second may send a statement to the
  // server.
  return ConnectionDropped(db) || Internal::SqlErrorsImpl::sessionGoneWithoutCode(db, error);
}

// Accepts 1 to 128 characters, not starting with a digit: Order_1 and #tmp pass, while 1st, "a b"
// and "dbo.T" do not.
bool IsPlainIdentifier(const QString& name)
{
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_#][A-Za-z0-9_#]*$"));
  return name.size() <= 128 && re.match(name).hasMatch();
}

QString QuoteIdentifier(const QString& name)
{
  if (!IsPlainIdentifier(name)) {
    throw EQorException(QStringLiteral("Невалидно име на обект в базата данни: ") + name);
  }
  // No doubling of quotation marks is needed, since the check above lets none through.
  return QLatin1Char('"') + name + QLatin1Char('"');
}

// The looser counterpart of QuoteIdentifier, for column names with spaces, punctuation or
// non-Latin letters. It refuses blank names, control characters and more than 128 characters, and
// doubles inner quotation marks, so a"b becomes "a""b".
QString QuoteColumnName(const QString& name)
{
  const bool control =
      std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
  if (name.trimmed().isEmpty() || name.size() > 128 || control)
    throw EQorException(QStringLiteral("Невалидно име на обект в базата данни: ") + name);
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

