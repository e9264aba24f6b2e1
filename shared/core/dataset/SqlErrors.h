#pragma once
// Errors of SQL statements, shared by the data sets and the database helpers
// (GlobalDBU.h).
//
// Every failed statement becomes an EQorSqlError that carries its category
// (duplicate key with the index found from its columns, reference on delete
// with the referencing table, lost connection) and the connection's number
// for it (2601, 547, 11). It is also recorded as the connection's pending
// error: a connection holds the errors of its last operation only, so every
// operation clears them when it starts, and CheckForAdoErrors or
// ClearPendingDbErrors clears them after.

#include "QorException.h"
#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlError;
class QSqlQuery;
struct sqlite3;

enum class TDbErrorKind { Other, DuplicateKey, RefOnDelete, ConnectionLost, MissingProcedure, NoConnection };

struct TDbError {
  TDbErrorKind kind = TDbErrorKind::Other;
  // 2601 duplicate key, 547 reference, 11 lost connection, 2812 missing
  // procedure, 0 other.
  int nativeError = 0;
  QString message;
  // Duplicate key: the table and the index; reference on delete: the
  // referencing table.
  QString tableName;
  QString indexName;
  // The connection the statement ran on.
  QString connectionName;
};

// message() is the user's text when one is given (a data set's "Грешка при
// запис в базата данни."), with the database's text as details; otherwise
// the database's text.
class CORVEX_EXPORT EQorSqlError : public EQorDatabaseError {
public:
  explicit EQorSqlError(TDbError error, const QString& userMessage = QString());
  const TDbError& error() const { return error_; }

private:
  TDbError error_;
};

// Classifies a failed statement (for a delete refused by a reference the
// statement and its bound values find the referencing table).
CORVEX_EXPORT TDbError ClassifySqlError(const QSqlDatabase& db, const QSqlQuery& query, const QString& sql,
                                        const QVariantList& values);

// The same for the error a statement run outside the driver reports in the
// driver's own form.
CORVEX_EXPORT TDbError ClassifySqlError(const QSqlDatabase& db, const QSqlError& error, const QString& sql,
                                        const QVariantList& values);

// Classifies a failed statement, records it as the connection's pending error
// and raises it.
[[noreturn]] CORVEX_EXPORT void RaiseSqlError(const QSqlDatabase& db, const QSqlQuery& query, const QString& sql,
                                              const QVariantList& values, const QString& userMessage = QString());
[[noreturn]] CORVEX_EXPORT void RaiseSqlError(const QSqlDatabase& db, const QSqlError& error, const QString& sql,
                                              const QVariantList& values, const QString& userMessage = QString());

// The user's words for a failed statement whose cause the user can act on:
// the disk of the database is full, the database cannot be written (a
// read-only file, folder or disk), or another copy of the program holds it
// for its own writing longer than this one waited; empty for any other cause.
CORVEX_EXPORT QString SqlFailureCause(const QSqlError& error);
// The error for a failed statement: the cause's words when it has them,
// otherwise message; the driver's text (then details) only in the details.
CORVEX_EXPORT EQorDatabaseError SqlFailure(const QSqlError& error, const QString& message,
                                           const QString& details = QString());

// Several running copies share one SQLite file. On a connection set up
// to wait (WaitWhenSqliteBusy, GlobalUFiles.h), a statement that finds
// the file held by another copy's writing waits its turn up to
// SqliteBusyWaitMs, and only then fails as busy; SqlFailureCause then names
// the other copy's work when that copy announced it (SqliteBusyWork).
inline constexpr int SqliteBusyWaitMs = 60000;
// The SQLite handle of a connection; null on another driver or when closed.
CORVEX_EXPORT sqlite3* SqliteHandle(const QSqlDatabase& db);
// What the other copy said it does, read when this thread's last wait for a
// busy SQLite file ended unfinished (empty when it said nothing).
CORVEX_EXPORT QString& SqliteBusyWork();

// A connection that is not set (the packet connection before log-in) raises
// EQorSqlError of kind NoConnection: "Няма връзка с базата данни: връзката не е зададена."
CORVEX_EXPORT void RequireConnection(const QSqlDatabase& db);

// Pending errors of a connection (its last operation's).
CORVEX_EXPORT int PendingDbErrorCount(const QSqlDatabase& db);
CORVEX_EXPORT TDbError PendingDbError(const QSqlDatabase& db);
CORVEX_EXPORT void SetPendingDbError(const QSqlDatabase& db, const TDbError& error);
CORVEX_EXPORT void ClearPendingDbErrors(const QSqlDatabase& db);

// True when the program opened the connection and did not close it, yet the
// driver counts it closed: the server went away and a statement (any, also
// the free of a prepared one) found it so. A connection never opened, closed
// by the program or whose opening failed is not dropped.
CORVEX_EXPORT bool ConnectionDropped(const QSqlDatabase& db);
// After a statement on db failed with error: true when the connection is
// lost. A PostgreSQL failure without a SQLSTATE on a connection the driver
// still counts open is put to the server with a trivial statement, after
// which a lost connection counts as dropped.
CORVEX_EXPORT bool StatementLostConnection(const QSqlDatabase& db, const QSqlError& error);

// Identifiers: true for a plain identifier ([A-Za-z_#][A-Za-z0-9_#]*);
// QuoteIdentifier raises EQorException for anything else.
CORVEX_EXPORT bool IsPlainIdentifier(const QString& name);
CORVEX_EXPORT QString QuoteIdentifier(const QString& name);
// A column named by outside text (a data set's field name, blanks and
// quotes included): the name in double quotes, each double quote doubled, so
// it stays one name on SQLite and PostgreSQL. An empty name, one longer than
// 128 characters or one holding a control character raises EQorException.
CORVEX_EXPORT QString QuoteColumnName(const QString& name);
