#pragma once
// SQL kinds of the data-set model (see DataSet.h).
//
// SqlDataSet: commandText with named parameters (":Name", setParam) over a Qt
// SQL connection; open() fetches every row into the same row store as the
// in-memory table. Fields are created from the result when none were added
// before open(); predefined fields take the result column of the same name.
// Posting, deleting: when updateTable is set, the change is written to that
// table by keyFields ("ID" or "A;B") with bound values, inside whatever
// transaction the connection has; without updateTable a change raises.
// An insert or update stores the row back as the database then holds it
// (its defaults, its rounding, a generated key). An update writes only while
// each changed field still holds, as this data set reads the stored value,
// what it read: a row changed in such a field or deleted by someone else
// raises "Записът е променен или изтрит от друг потребител.". A write is
// one statement run through the database's own interface (on SQLite kept
// prepared, on PostgreSQL one round trip through libpq); an update first
// requires the values read in the database, and reads the row to compare it
// only when that finds nothing (fastWrites).
// A post whose connection was lost (PostgreSQL) is settled once the
// connection is back (SetSqlConnectionRestorer): written, its row held as
// stored; not written, raising "Връзката със сървъра прекъсна и записът не е
// направен. ..." with the typed values kept; or, when neither can be told,
// raising so with the data set showing what the database holds. Inside a
// caller's transaction it is refused for the transaction's owner to repeat.
// refreshRecord() re-reads the current row by key (refreshRecordFrom through
// another table or a query of the caller's); requery() re-reads all
// rows and returns to the same key (or record number).
// sortBy() sorts the fetched rows with the system's one comparator
// ("Name,Date DESC" or "Name;Date:D"); it refuses calculated and lookup fields.
//
// SqlTableDataSet: one table (tableName) in the order of indexFieldNames,
// optionally limited by setRange() on those fields (each field between its
// start and end value, inclusive) and by a fixed condition. Writes go to the same table; keyFields
// default to the table's primary key.
//
// SqlTransaction: RAII transaction on a connection; commit() or the
// destructor's rollback. After a rollback every open SQL data set on that
// connection re-reads its rows (RereadDataSets), so nothing shows rows the
// database no longer has.
//
// Identifiers (table and field names) are checked (letters, digits, "_",
// "$", "#", spaces; an optional "schema." part) and quoted by the driver; values
// are always bound, never put into the text.

#include "DataSet.h"
#include "SqlErrors.h"
#include "corvex_global.h"

#include <QSqlDatabase>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QSqlQuery;
struct sqlite3_stmt;

class CORVEX_EXPORT SqlDataSet : public DataSet {
public:
  explicit SqlDataSet(const QSqlDatabase& connection = QSqlDatabase());
  ~SqlDataSet() override;
  QSqlDatabase connection() const { return db_; }
  void setConnection(const QSqlDatabase& connection) { db_ = connection; }
  // The form or module the data set belongs to (not owned; compared only):
  // SetConnections (GlobalDBU.h) gives a connection to an owner's data sets.
  QObject* owner() const { return owner_; }
  void setOwner(QObject* owner) { owner_ = owner; }
  QString commandText;
  void setParam(const QString& name, const QVariant& value) { params_[name] = value; }
  QVariant param(const QString& name) const { return params_.value(name); }
  void clearParams() { params_.clear(); }
  QString updateTable;
  QString keyFields;
  // The number of rows the caller knows the select gives (0: unknown): room
  // for them is made once before the first is stored. Only a hint: more or
  // fewer rows load as well.
  std::size_t expectedRows = 0;
  // Writes run through the database's own interface (SQLite's, libpq: one
  // round trip), and an update first requires, in the database, each
  // changed column to hold the value read (one statement), reading the row
  // to compare it by this data set's own reading only when that finds
  // nothing. False: every write through the driver, an update reading and
  // comparing first (the tests hold the two to the same outcomes).
  bool fastWrites = true;

  void refreshRecord();
  // The current row read again through table, which the row's own columns
  // come from (for refreshRecord, updateTable): found by keyFields, or by
  // the table's primary key when keyFields is empty; when select is given it
  // runs instead, its "?" marks bound to those key values in order.
  void refreshRecordFrom(const QString& table, const QString& select = QString());
  // The current row from the first row of select, its "?" marks bound to
  // values: every data field named as one of its columns takes that value,
  // the others keep theirs; no row changes nothing.
  void refreshRecordByQuery(const QString& select, const QVariantList& values);
  void requery();
  // True while a post whose answer the lost connection took is settled:
  // the connection is being brought back, and this data set stays as it is
  // (CloseSqlDataSets passes over it).
  bool resolvingLostWrite() const { return resolvingLostWrite_; }

protected:
  void doOpen() override;
  void doClose() override;
  void writeInsert() override;
  void writeUpdate() override;
  void writeDelete() override;
  bool sortAllowed(const Field& field) const override { return field.kind == FieldKind::Data; }
  // The SELECT to run and its bound values.
  virtual QString selectText() const { return commandText; }
  virtual void bindSelect(QSqlQuery& query) const;
  [[noreturn]] void fail(const QSqlQuery& query, const QString& message) const;
  QString quoted(const QString& identifier) const;

private:
  // The values of the current row of q stored into the fields of the same
  // names (the rest kept), as open() stores them.
  void storeRowOf(const QSqlQuery& q, std::size_t row);
  // The value field f holds when the database holds stored (the row's own
  // value kept); a value it cannot read raises the changed-row refusal.
  QVariant readingOf(Field* f, const QVariant& stored);
  std::vector<Field*> keys() const;
  // Raises, naming the field, for a number with a fraction written into a
  // column of whole numbers.
  void refuseFractionsOfWholeColumns(const std::vector<Field*>& written) const;
  QString whereKeys(const std::vector<Field*>& keys, QVariantList& values, bool old) const;
  // A write whose answer the lost connection took: the state of the
  // session before it (beforeWrite; backend 0 on another driver), then,
  // after the connection is brought back, done (the row as stored), not done
  // (raises, the typed values kept) or neither known (raises, the data set
  // showing what the database holds).
  enum class WriteKind { Insert, Update, Delete };
  enum class LostWriteOutcome { Done, NotDone, Unknown };
  struct LostWriteState {
    int backend = 0;
    bool inTransaction = false;
    qint64 xid = 0;
  };
  LostWriteState beforeWrite();
  // On PostgreSQL the returned column of a write that tells its transaction
  // (noteWritten keeps it: the rows of a later lost write are newer).
  QString writtenIn() const;
  void noteWritten(const QSqlQuery& q);
  void noteWritten(qint64 xid);
  // On PostgreSQL: runs a write of the row through libpq (NotRun: left to
  // the driver), stores the row it returns.
  enum class DirectWrite { NotRun, Returned, Empty };
  DirectWrite writeToPostgres(const QString& sql, const QVariantList& values, const QString& message);
  void settleLostWrite(WriteKind kind, const LostWriteState& before, const TDbError& lost);
  LostWriteOutcome lostWriteOutcome(WriteKind kind, const LostWriteState& before);
  // The update of the changed fields while the row holds what was read:
  // compared in the database by the values read (false when the row then
  // did not hold them, nothing written), or, with readFirst, by this data
  // set's reading of the stored values (raises when another copy changed
  // them).
  bool guardedWrite(const std::vector<Field*>& changed, const QString& where, const QVariantList& keyValues,
                    bool readFirst);
  std::shared_ptr<QSqlQuery> keptQuery(const QString& sql, const QVariantList& values, const QString& message);
  // On SQLite: runs a write of the row through SQLite's own interface,
  // stores the row it returns; true when it returned one.
  bool writeToSqlite(const QString& sql, const QVariantList& values, const QString& message);
  void storeSqliteRow(sqlite3_stmt* stmt, std::size_t row, const std::vector<std::pair<int, Field*>>& map,
                      bool nullsStored);
  std::shared_ptr<QSqlQuery> execWrite(const QString& sql, const QVariantList& values, const QString& message);
  struct KeptStatements;
  QSqlDatabase db_;
  QVariantMap params_;
  QObject* owner_ = nullptr;
  bool resolvingLostWrite_ = false;
  // PostgreSQL's type numbers of the select's columns, by name.
  QHash<QString, unsigned> columnTypes_;
  mutable QHash<QString, QString> quotedNames_;
  // Declared after db_: the statements go before the connection they run on.
  std::unique_ptr<KeptStatements> kept_;
};

class CORVEX_EXPORT SqlTableDataSet : public SqlDataSet {
public:
  explicit SqlTableDataSet(const QSqlDatabase& connection = QSqlDatabase()) : SqlDataSet(connection) {}
  QString tableName;
  QString indexFieldNames;
  // A fixed condition joined to the range with AND (the program's own SQL
  // text, never outside input; empty: none). Set before open().
  QString condition;
  // Start and end values, one per leading field of indexFieldNames; re-reads when open.
  void setRange(const QVariantList& start, const QVariantList& end);
  void cancelRange();

protected:
  void doOpen() override;
  QString selectText() const override;
  void bindSelect(QSqlQuery& query) const override;

private:
  QVariantList rangeStart_, rangeEnd_;
};

// A transaction whose session was lost: the server ended it with the
// session, and nothing of its work is stored. Its owner runs the whole work
// again on the new session or refuses it (RunHostTransaction, GlobalDBU.h).
class CORVEX_EXPORT ETransactionLost : public EQorDatabaseError {
public:
  ETransactionLost();
};

// Friends of SqlTransaction, described below it.
CORVEX_EXPORT bool SqlTransactionOpen(const QSqlDatabase& connection);
CORVEX_EXPORT bool SqlTransactionLost(const QSqlDatabase& connection);
CORVEX_EXPORT void SqlTransactionsLost(const QSqlDatabase& connection);

// commit() raises ETransactionLost, after rolling back whatever ran since,
// when the connection's session was replaced while the transaction was open
// (SqlTransactionsLost) or the session holds no transaction: a commit never
// succeeds on a session that holds none.
class CORVEX_EXPORT SqlTransaction {
public:
  explicit SqlTransaction(const QSqlDatabase& connection); // raises EQorDatabaseError
  ~SqlTransaction();
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  void commit();   // raises EQorDatabaseError, ETransactionLost
  void rollback(); // and re-reads the connection's data sets
  bool active() const { return active_; }
  bool lost() const { return lost_; }

private:
  friend bool SqlTransactionOpen(const QSqlDatabase& connection);
  friend bool SqlTransactionLost(const QSqlDatabase& connection);
  friend void SqlTransactionsLost(const QSqlDatabase& connection);
  void end();
  QSqlDatabase db_;
  bool active_ = false;
  bool lost_ = false;
};

// True while a SqlTransaction is open on the connection (its owner's work
// runs inside it).
CORVEX_EXPORT bool SqlTransactionOpen(const QSqlDatabase& connection);
// True while a SqlTransaction open on the connection has lost its session.
CORVEX_EXPORT bool SqlTransactionLost(const QSqlDatabase& connection);
// The connection was opened again on a new session (a reconnection): every
// SqlTransaction open on it lost its work with the old session. A
// transaction is begun on the new session, so that what runs before their
// owners end them is never committed; the last of them to end rolls it back.
CORVEX_EXPORT void SqlTransactionsLost(const QSqlDatabase& connection);

// The server session (backend process) of a PostgreSQL connection, read
// from the driver without a statement; 0 on another driver or when none.
CORVEX_EXPORT int PostgresBackend(const QSqlDatabase& connection);
// How a server session that lost its client stands, as another session of
// the server sees it (pg_stat_activity): gone, idle (inside no transaction),
// still busy or inside a transaction, or not seen (the look failed).
enum class TLostSessionState { Gone, Idle, Busy, Unseen };
// Looks every tenth of a second, for up to waitMs, until the PostgreSQL
// session backend (carrying sessionName as its application name when that
// is not empty; never connection's own) is gone or, with idleEnds, idle.
CORVEX_EXPORT TLostSessionState WaitForLostSession(const QSqlDatabase& connection, int backend,
                                                   const QString& sessionName, bool idleEnds, int waitMs);

// Re-reads every open SqlDataSet on the connection (after a rollback).
CORVEX_EXPORT void RereadDataSets(const QSqlDatabase& connection);

// The SQL data sets that exist now, in creation order.
CORVEX_EXPORT std::vector<SqlDataSet*> AllSqlDataSets();

// Reconnecting a lost connection: CloseSqlDataSets closes every open SQL data
// set of the connection in creation order and remembers each one's sort and
// position (its key values when it has key fields, else its record number).
// ReopenSqlDataSets opens them again in the same order, each with its
// controls disabled, and puts back the sort and the position (a failure of
// these two is ignored); an open that fails raises. A data set destroyed
// meanwhile is skipped.
struct TClosedSqlDataSet {
  SqlDataSet* dataSet = nullptr;
  QString sortText;
  int recNo = 0;
  QVariantList keyValues;
};
CORVEX_EXPORT std::vector<TClosedSqlDataSet> CloseSqlDataSets(const QSqlDatabase& connection);
CORVEX_EXPORT void ReopenSqlDataSets(const std::vector<TClosedSqlDataSet>& closed);
// Bringing back a connection a data set's post found lost, so that the post
// can tell whether it was written: the host layer sets one for its
// connections (GlobalDBU.h, which asks the user and reopens the connection's
// data sets); without one, or for another connection, ReopenSqlConnection
// opens it again once. Either raises when the connection stays lost.
using TSqlConnectionRestorer = std::function<void(const QSqlDatabase&)>;
CORVEX_EXPORT void SetSqlConnectionRestorer(TSqlConnectionRestorer restorer);
CORVEX_EXPORT void ReopenSqlConnection(const QSqlDatabase& connection);

// A table or field name checked and quoted for the connection's driver; raises EQorException.
// A value as it is bound to a statement: a date-time as the ISO text of its
// wall clock ("yyyy-MM-ddTHH:mm:ss.zzz"), every other value as it is. The
// drivers would take a QDateTime through a time zone (SQLite writes one in
// Qt::UTC with a "Z", PostgreSQL binds it as a moment that the session's zone
// turns back into a clock time), and a stored date-time has none. Every
// binder of values (the data sets', the command helpers', the host
// procedures') binds through it.
CORVEX_EXPORT QVariant SqlParameterValue(const QVariant& value);

CORVEX_EXPORT QString QuoteSqlIdentifier(const QSqlDatabase& connection, const QString& identifier);
