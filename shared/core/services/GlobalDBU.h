#pragma once
// Unit GlobalDBU: the database helpers. The library owns no connection: every
// helper works on one of the host's connections (MainAdoConnection,
// PackAdoConnection), PackAdoConnection by default.
//
// Every SQL failure becomes an EQorSqlError (SqlErrors.h) recorded as the
// connection's pending error. Each helper clears the connection's pending
// errors when it starts, so they are always its last operation's. A helper
// called on a connection that is not set raises (RequireConnection).

#include "corvex_global.h"
#include "QorException.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QObject>

#include <deque>
#include <exception>
#include <functional>
#include <memory>

// Prepares and runs sql with the values bound in order (without values the
// text runs unprepared, so DDL runs on PostgreSQL too); raises EQorSqlError
// (and records it as the pending error) on failure. The connection's earlier
// pending errors are cleared first.
CORVEX_EXPORT QSqlQuery RunSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Raises the first pending error of the connection (then clears them); nothing without one.
CORVEX_EXPORT void CheckForAdoErrors(const QSqlDatabase& db);
CORVEX_EXPORT void CheckForMainAdoErrors();
CORVEX_EXPORT void CheckForPackAdoErrors();

CORVEX_EXPORT bool CheckForConnectionFall(const std::exception& e);
CORVEX_EXPORT bool CheckForUniqueIndexError(const std::exception& e, QString& text);
CORVEX_EXPORT bool CheckForRefOnDelError(const std::exception& e, QString& text);
CORVEX_EXPORT QString GetErrorMessageOnRefDel(const std::exception& e, bool withNewLine);

// Stored procedures (see HostLayerU.h): params go to parameters 1..n; the
// value at resultIndex (0 = return value) is returned, Null for a negative index.
CORVEX_EXPORT QVariant ExecuteStoredProcedure(const QSqlDatabase& db, const QString& procName,
                                              const QVariantList& params, int resultIndex);
// The same, returning every value: the return value at 0, parameters 1..n after it.
CORVEX_EXPORT QVariantList ExecuteStoredProcedureAll(const QSqlDatabase& db, const QString& procName,
                                                     const QVariantList& params);
CORVEX_EXPORT QVariant ExecutePackStoredProcedure(const QString& procName, const QVariantList& params,
                                                  int resultIndex);
// Parameters of a command, in the procedure's order (the return value first
// when there is one). References into the list stay valid while it grows.
enum class TParameterDirection { Input, Output, InputOutput, ReturnValue };
struct TQorParameter {
  bool nullable = false;
  QMetaType::Type dataType = QMetaType::UnknownType;
  TParameterDirection direction = TParameterDirection::Input;
  QString name;
  int size = 0;
  QVariant value;
};
using TQorParameters = std::deque<TQorParameter>;
// Appends a nullable parameter with these attributes and returns it.
CORVEX_EXPORT TQorParameter& AddParameter(TQorParameters& parameters, const QString& name, QMetaType::Type dataType,
                                          const QVariant& value, TParameterDirection direction, int size);
// "@RETURN_VALUE", integer, value 0, return value, size 0.
CORVEX_EXPORT TQorParameter& AddParameter_DefReturnValue(TQorParameters& parameters);

// A stored-procedure call with its parameter list, owned by a form or module
// (its QObject parent). execute() passes the values of the parameters other
// than the return value as positions 1..n, then fills the return value and
// the output parameters back.
class CORVEX_EXPORT TQorCommand : public QObject {
public:
  explicit TQorCommand(QObject* owner = nullptr) : QObject(owner) {}
  QSqlDatabase connection;
  QString procedureName;
  TQorParameters parameters;
  void execute();
};

// Gives connection (PackAdoConnection when it is not set) to every SQL data
// set whose owner is owner and to every TQorCommand that is a direct child of
// owner; grandchildren are left alone.
CORVEX_EXPORT void SetConnections(QObject* owner, const QSqlDatabase& connection = QSqlDatabase());

// Runs the caller's SQL text (with optional bound values).
CORVEX_EXPORT void ExecuteAdoCommand(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
CORVEX_EXPORT void ExecutePackAdoCommand(const QString& sql, const QVariantList& values = {});
// An open data set over the result of sql (values bound in order to its "?"
// marks), owned by the caller. Errors of the open (EQorDatabaseError) reach
// the caller.
CORVEX_EXPORT std::unique_ptr<SqlDataSet> CreateAdoDataSetByCommand(const QSqlDatabase& db, const QString& sql,
                                                                    const QVariantList& values = {});
CORVEX_EXPORT std::unique_ptr<SqlDataSet> CreatePackAdoDataSetByCommand(const QString& sql,
                                                                        const QVariantList& values = {});
// The stored definition of a view, trigger or function of the database (the
// name is bound, never spliced); empty when none.
CORVEX_EXPORT QString GetSPorFuncDefinition(const QString& name, const QSqlDatabase& db = QSqlDatabase());

CORVEX_EXPORT QDateTime GetServerDate();
// The session number of the packet connection (the process on SQLite).
CORVEX_EXPORT int GetServerSPID(const QSqlDatabase& db = QSqlDatabase());
CORVEX_EXPORT QDateTime GetMinDPDate();
CORVEX_EXPORT QString DateToSQLDateString(const QDate& date);
CORVEX_EXPORT QString DateToSQLDateString(const QDateTime& date);

// Temporary tables: "#" is put in front of a name without it. A name that is
// not a plain identifier raises EQorException.
CORVEX_EXPORT QString TempTableName(const QString& name);
CORVEX_EXPORT void DropTempTable(const QString& name);
CORVEX_EXPORT bool TempTableExists(const QString& name);
CORVEX_EXPORT void MakeBackupCurrentPacket(const QString& text, bool flag);

// Lost connections.
// The reason shown while reconnecting, by native error (see TryToRestoreConnections).
CORVEX_EXPORT QString ReconnectReasonText(int code, const QString& displayName, const QString& lastAttemptError);
// "В момента няма връзка със сървъра" + reason + ". Опит за свързване?"
CORVEX_EXPORT QString ReconnectQuestionText(int code, const QString& displayName, const QString& lastAttemptError);
// Called around a reconnection for whatever reads from the connection
// (data sets close before and reopen after); returns an id for removal.
using TReconnectHandler = std::function<void(const QSqlDatabase& db, bool reopened)>;
CORVEX_EXPORT int AddReconnectHandler(TReconnectHandler handler);
CORVEX_EXPORT void RemoveReconnectHandler(int id);
CORVEX_EXPORT void TryToRestoreConnections();
// True when db was found lost and is not restored: the driver dropped it
// (ConnectionDropped, whoever's statement noticed) or a restore under quiet
// processing could not reconnect.
CORVEX_EXPORT bool HostConnectionLost(const QSqlDatabase& db);
// The one way a host operation (a stored procedure of the host, a log
// write, a function lock, a form's settings, each with all its steps) runs
// on db, when db is MainAdoConnection or PackAdoConnection: a connection
// lost before it starts (HostConnectionLost) is restored first, as
// TryToRestoreConnections does (the question "В момента няма връзка със
// сървъра ... Опит за свързване?"); when the operation finds the connection
// gone (lost by then, or an error CheckForConnectionFall knows on a
// connection still open) it is restored and the operation runs once more.
// So an operation must change nothing on its second run that its first run
// changed. A connection never opened or closed by the program is not
// restored. Any other failure, and the second run's, reaches the caller.
// Under quiet processing the restore asks nothing: it tries once, the
// collected messages get the question's text and "Връзката със сървъра е
// възстановена." or "Връзката със сървъра не е възстановена: операцията не
// е изпълнена.", and in the second case the operation raises EQorSqlError
// (a lost connection) instead of ending the program.
// Inside a transaction open on db (SqlTransactionOpen) the operation is one
// step of its owner's work: the lost session ended the transaction with the
// earlier steps, so after the restore the step is not run again alone but
// raises ETransactionLost, as does every later step until the owner ends
// the transaction (whose commit raises it too).
// key: what the operation stores with its work (a keyed procedure's call
// key, CallKeyStored), when it has one. Under quiet processing a restore
// that cannot reconnect after the operation ran into the loss does not know
// whether that work is stored: the collected messages say "Връзката със
// сървъра не е възстановена: дали операцията е изпълнена, ще се провери при
// възстановяването на връзката.", and the restore that reconnects later adds
// "Операцията, прекъсната при загубата на връзката, е изпълнена." or "... не
// е изпълнена." as the database holds it. The old server session, which a
// broken network leaves to the server, may store such work after the loss
// (its COMMIT late on the way): the second run, and the word on the
// outcome, wait until that session (this copy's own, by its server session
// and HostSessionName) is gone or inside no transaction, and end it when it
// stays inside one for three seconds. When that cannot be done (no right to
// end a session) the operation raises EQorDatabaseError "Не може да се
// установи дали операцията, прекъсната при загубата на връзката, е
// изпълнена: проверете данните, преди да я изпълните отново." without the
// second run, and the collected messages get the same text.
CORVEX_EXPORT void RunHostOperation(const QSqlDatabase& db, const std::function<void()>& operation,
                                    const QString& key = QString());
// The one way work that must be stored whole runs in a transaction on a
// host connection (MainAdoConnection or PackAdoConnection): a connection
// lost before it is restored first; when the connection is lost during the
// work or its commit, it is restored (the one question) and the whole work
// runs once more in a new transaction, unless the lost commit stored it (a
// key of the run is committed with the work and looked up once the old
// session is done with it, as for RunHostOperation; when it cannot be made
// so, EQorDatabaseError with that text, and the work does not run again). So work must
// change nothing outside the transaction that its second run would change
// again. A second loss, a restore that could not reconnect (quiet
// processing) and every other failure reach the caller with nothing of the
// work stored. On another connection the work just runs in a transaction;
// within a transaction already open on db it runs as a step of that one.
CORVEX_EXPORT void RunHostTransaction(const QSqlDatabase& db, const std::function<void()>& work);
CORVEX_EXPORT void PacketModificationControl();

// Ending the process after a refused reconnection or a changed database:
// the handlers added here save what can be saved, then the end hook runs.
// The default hook asks the application to quit with the exit code and
// unwinds the current operation with EAbortQor. Tests replace it.
constexpr int ProcessEndExitCode = 3;
using TProcessEndHook = std::function<void(int exitCode, const QString& reason)>;
CORVEX_EXPORT void SetProcessEndHook(TProcessEndHook hook);
CORVEX_EXPORT int AddBeforeProcessEndHandler(std::function<void()> handler);
CORVEX_EXPORT void RemoveBeforeProcessEndHandler(int id);
CORVEX_EXPORT void EndProcessInOrder(const QString& reason);

// True for the company-data fields of a report: the name begins with "DP"
// (case-sensitive) and the display label with "Предприятие",
// "Представляващ предприятието" or "Преносител на данни".
CORVEX_EXPORT bool FieldIsDPField(const QString& fieldName, const QString& displayLabel);

// Field description for DataSetToTable.
enum class TTableFieldType { String, WideString, SmallInt, Integer, AutoInc, Boolean, Float, Date, Time, DateTime,
                             Blob, Memo, WideMemo, Currency, LargeInt, Other };
struct TTableField {
  QString name;
  TTableFieldType type = TTableFieldType::WideString;
  int size = 0;
};
// Creates the table (its name a plain identifier, QuoteIdentifier; the column
// names any text, QuoteColumnName) and copies the rows (values bound, in
// field order). Fields of unsupported types get no column; then the rows are
// copied by name, otherwise by position. temporary: a TEMP table of the
// connection, gone with it (TempTableName gives its name).
CORVEX_EXPORT void DataSetToTable(const QSqlDatabase& db, const QList<TTableField>& fields,
                                  const QList<QVariantList>& rows, const QString& tableName, bool temporary = false);
