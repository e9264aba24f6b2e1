#pragma once
// Small helpers over Qt SQL for the SQLite databases of the main program
// (one data.sqlite per folder of tables). Identifiers are always quoted with
// QuoteIdent; values are always bound. Every failing statement raises
// EQorDatabaseError with the statement and the driver's text as details.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "SqlDataSet.h"

// The file name of the database of a folder of tables.
inline constexpr const char* kDataFileName = "data.sqlite";

// The database file of a folder: Folder + "/data.sqlite".
QString DataFileOf(const QString& folder);

// "Name" with embedded double quotes doubled.
QString QuoteIdent(const QString& name);

// Prepares Sql, binds Values in order, runs it; raises on failure. The query
// is returned positioned before its first row.
QSqlQuery ExecSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The first column of the first row of a query; an invalid QVariant when none.
QVariant SqlScalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Whether the database holds a table of that name (case-insensitive).
bool TableExists(const QSqlDatabase& db, const QString& table);

// The column names of a table in their order; raises when the table is missing.
QStringList TableColumns(const QSqlDatabase& db, const QString& table);

// Whether the table has the field (case-insensitive); raises when the table is missing.
bool FieldExists(const QSqlDatabase& db, const QString& table, const QString& field);

// Transactions: SqlTransaction of the data-set model (SqlDataSet.h), committed
// by commit(), rolled back when the guard is left without it.

// A write transaction taken at once ("begin immediate"): while it is held no
// other connection (another copy of the program included) can write the
// database, and its own "begin immediate" waits (busy timeout) and then
// fails. Raises EQorDatabaseError when the lock cannot be had. Rolled back
// (and the connection's data sets re-read) when left without commit().
class ImmediateTransaction {
public:
  explicit ImmediateTransaction(const QSqlDatabase& db);
  ~ImmediateTransaction();
  ImmediateTransaction(const ImmediateTransaction&) = delete;
  ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;
  void commit(); // raises EQorDatabaseError; the transaction is rolled back then
  void rollback();
  bool active() const { return active_; }

private:
  QSqlDatabase db_;
  bool active_ = false;
};

// A connection of its own to one SQLite file, removed when the object goes.
// ReadOnly opens the file without creating it.
class ScopedSqlite {
public:
  explicit ScopedSqlite(const QString& fileName, bool readOnly = false);
  ~ScopedSqlite();
  ScopedSqlite(const ScopedSqlite&) = delete;
  ScopedSqlite& operator=(const ScopedSqlite&) = delete;
  QSqlDatabase& db() { return db_; }
  bool isOpen() const { return db_.isOpen(); }

private:
  QString name_;
  QSqlDatabase db_;
};

// Opens (creating it when needed) a connection of the given name to the SQLite
// file; an existing connection of that name is closed and reused. Raises when
// the file cannot be opened.
QSqlDatabase OpenSqliteConnection(const QString& connectionName, const QString& fileName);

// Closes and removes a named connection (nothing when there is none).
void CloseSqliteConnection(const QString& connectionName);
