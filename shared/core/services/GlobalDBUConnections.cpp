// Unit GlobalDBU: restoring lost connections, noticing a changed database,
// ending the process in order, copying rows into a new table and telling the
// company-data fields of a report.

#include "GlobalDBU.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorCommonU.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QMessageBox>
#include <QSet>
#include <QSqlError>

#include <memory>
#include <vector>

namespace Internal::GlobalDBUConnections {

QMap<int, TReconnectHandler>& reconnectHandlers()
{
  static QMap<int, TReconnectHandler> handlers;
  return handlers;
}

QMap<int, std::function<void()>>& beforeEndHandlers()
{
  static QMap<int, std::function<void()>> handlers;
  return handlers;
}

int nextHandlerId()
{
  static int id = 0;
  return ++id;
}

void defaultProcessEnd(int exitCode, const QString&)
{
  QCoreApplication::exit(exitCode);
  throw EAbortQor();
}

TProcessEndHook& processEndHook()
{
  static TProcessEndHook hook = defaultProcessEnd;
  return hook;
}

// The connections found lost whose restore is not done yet (a restore under
// quiet processing that could not reconnect): a later host operation tries
// again, though the driver no longer holds their session.
QSet<QString>& awaitingRestore()
{
  static QSet<QString> names;
  return names;
}

// The data sets a restore that could not reconnect closed: the restore that
// reconnects later opens them again (ReopenSqlDataSets passes over one that
// is gone by then).
QHash<QString, std::vector<TClosedSqlDataSet>>& closedAwaitingRestore()
{
  static QHash<QString, std::vector<TClosedSqlDataSet>> dataSets;
  return dataSets;
}

bool isHostConnection(const QSqlDatabase& db)
{
  return db.isValid() && (db.connectionName() == MainAdoConnection.connectionName() ||
                          db.connectionName() == PackAdoConnection.connectionName());
}

TDbError lostError(const QSqlDatabase& db)
{
  TDbError lost;
  lost.kind = TDbErrorKind::ConnectionLost;
  lost.nativeError = 11;
  lost.message = QStringLiteral("Connection failure");
  lost.connectionName = db.connectionName();
  return lost;
}

void notify(const QSqlDatabase& db, bool reopened)
{
  for (const TReconnectHandler& h : reconnectHandlers()) {
    h(db, reopened);
  }
}

// The question while a connection is lost, under its own caption.
int askReconnect(const QString& text)
{
  if (QuietProcessing) {
    AddQuietProcessingLine(text);
    return mrCancel;
  }
  if (ScriptedAnswers::hasAnswer()) {
    return ScriptedAnswers::takeFor(text);
  }
  std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(text, mtError, mbRetry | mbCancel, 0, mbRetry));
  box->setWindowTitle(QStringLiteral("Грешка при свързване"));
  box->exec();
  return MessageDialogResult(box.get());
}

// One attempt: connect, reopen the connection's data sets where they stood,
// then let the other readers reopen. Never raises.
bool attempt(QSqlDatabase& db, QString& error, const std::vector<TClosedSqlDataSet>& dataSets)
{
  error.clear();
  try {
    if (!db.open()) {
      error = db.lastError().text();
      return false;
    }
    ConfigureConnection(db);
    // The restore's own reading (the data sets opened again, the readers
    // told) is no step of a transaction that was open on the lost session:
    // it runs before those transactions are known lost, which would refuse
    // every host operation on the connection until their owners end them.
    ReopenSqlDataSets(dataSets);
    notify(db, true);
    // The transactions open on the lost session ended with it.
    SqlTransactionsLost(db);
  } catch (const EQorException& e) {
    error = e.message();
    return false;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return false;
  }
  ClearPendingDbErrors(db);
  awaitingRestore().remove(db.connectionName());
  return true;
}

// Work that may have reached the database before the loss: the key stored
// with it, and the server session it ran on (PostgresBackend), which may
// store it yet.
struct WorkInDoubt {
  QString key;
  int session = 0;
};

// The work of the operation whose loss is being restored (no key when none
// is in doubt): a restore that cannot reconnect keeps it, and the one that
// reconnects says what the database holds.
WorkInDoubt& workInDoubt()
{
  static WorkInDoubt work;
  return work;
}

QHash<QString, QList<WorkInDoubt>>& worksAwaitingOutcome()
{
  static QHash<QString, QList<WorkInDoubt>> works;
  return works;
}

QString undecidedOutcome()
{
  return QStringLiteral("Не може да се установи дали операцията, прекъсната при загубата на връзката, е изпълнена: "
                        "проверете данните, преди да я изпълните отново.");
}

// How long a lost session still inside its transaction is given to end it
// (its COMMIT may be on its way) before this copy ends the session.
constexpr int lostTransactionWaitMs = 3000;

// Makes final what the lost session of a host connection did with its
// work: true once that session (this copy's own, by its server session and
// its name, HostSessionName) is gone or inside no transaction. After a
// COMMIT that reached the server it is so at once; one that stays inside its
// transaction (its COMMIT late, or lost on the way) is ended after
// lostTransactionWaitMs, which rolls the work back. False when that cannot
// be made so (no right to end a session, a failed look): the old session may
// store the work yet. On SQLite no session outlives its connection.
// A caller that knows no COMMIT was sent (the work met the loss before it)
// gives waitMs 0: that transaction can only roll back, and until it does
// the old session holds the rows the work changed, which its repeat would
// wait on for as long as the server keeps the session.
bool lostSessionSettled(const QSqlDatabase& db, int session, int waitMs = lostTransactionWaitMs)
{
  if (!IsPostgres(db))
    return true;
  if (session <= 0)
    return false;
  const QString name = HostSessionName(db);
  switch (WaitForLostSession(db, session, name, true, waitMs)) {
  case TLostSessionState::Gone:
  case TLostSessionState::Idle: return true;
  case TLostSessionState::Unseen: return false;
  case TLostSessionState::Busy: break;
  }
  QSqlQuery end(db);
  end.prepare(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = ? AND "
                             "application_name = ? AND pid <> pg_backend_pid()"));
  end.addBindValue(session);
  end.addBindValue(name);
  if (!end.exec())
    return false;
  const TLostSessionState ended = WaitForLostSession(db, session, name, true, 5000);
  return ended == TLostSessionState::Gone || ended == TLostSessionState::Idle;
}

// Says, once the connection is back, whether each operation whose outcome
// was in doubt is stored, when its old session is done with it.
void tellOutcomes(const QSqlDatabase& db)
{
  for (const WorkInDoubt& work : worksAwaitingOutcome().take(db.connectionName())) {
    QString text = undecidedOutcome();
    if (lostSessionSettled(db, work.session)) {
      text = CallKeyStored(db, work.key)
                 ? QStringLiteral("Операцията, прекъсната при загубата на връзката, е изпълнена.")
                 : QStringLiteral("Операцията, прекъсната при загубата на връзката, не е изпълнена.");
    }
    if (QuietProcessing) {
      AddQuietProcessingLine(text);
    } else {
      ShowWarningMsg(text);
    }
  }
}

// How many restores of each connection began: a caller tells by it whether
// its operation's loss was met by a restore already.
QHash<QString, int>& restoresBegun()
{
  static QHash<QString, int> counts;
  return counts;
}

void restore(QSqlDatabase db, const QString& displayName, bool immediate)
{
  ++restoresBegun()[db.connectionName()];
  int code = PendingDbErrorCount(db) > 0 ? PendingDbError(db).nativeError : 0;
  awaitingRestore().insert(db.connectionName());
  notify(db, false);
  std::vector<TClosedSqlDataSet> dataSets = closedAwaitingRestore().take(db.connectionName());
  for (TClosedSqlDataSet& closed : CloseSqlDataSets(db)) {
    // One the program opened again meanwhile stands where it stands now.
    std::erase_if(dataSets, [&](const TClosedSqlDataSet& c) { return c.dataSet == closed.dataSet; });
    dataSets.push_back(std::move(closed));
  }
  db.close();
  QString error;
  const auto attempt = [&] { return Internal::GlobalDBUConnections::attempt(db, error, dataSets); };
  if (immediate && attempt()) {
    tellOutcomes(db);
    return;
  }
  if (QuietProcessing) {
    // Nobody can be asked, and a batch must not end without a word: one
    // attempt, and the collected messages say what was lost and how it went.
    // When it fails the operation fails; the next one tries again.
    AddQuietProcessingLine(ReconnectQuestionText(code, displayName, error));
    if (attempt()) {
      AddQuietProcessingLine(QStringLiteral("Връзката със сървъра е възстановена."));
      tellOutcomes(db);
      return;
    }
    if (workInDoubt().key.isEmpty()) {
      AddQuietProcessingLine(QStringLiteral("Връзката със сървъра не е възстановена: операцията не е изпълнена."));
    } else {
      AddQuietProcessingLine(QStringLiteral("Връзката със сървъра не е възстановена: дали операцията е изпълнена, "
                                            "ще се провери при възстановяването на връзката."));
      worksAwaitingOutcome()[db.connectionName()] << workInDoubt();
    }
    closedAwaitingRestore().insert(db.connectionName(), dataSets);
    TDbError lost = lostError(db);
    SetPendingDbError(db, lost);
    throw EQorSqlError(std::move(lost));
  }
  for (;;) {
    const int answer = askReconnect(ReconnectQuestionText(code, displayName, error));
    if (answer != mrRetry) {
      const int again = MessageDlgQor(QStringLiteral("Отказът от опит за свързване ще доведе до изход от програмата!\r"
                                                     "Желаете ли нов опит за свързване?"),
                                      mtWarning, mbYes | mbNo, 0, mrNo);
      if (again != mrYes) {
        EndProcessInOrder(QStringLiteral("В момента няма връзка със сървъра"));
        return;
      }
      if (attempt()) {
        tellOutcomes(db);
        return;
      }
    } else {
      if (attempt()) {
        tellOutcomes(db);
        return;
      }
      code = PendingDbErrorCount(db) > 0 ? PendingDbError(db).nativeError : 0;
    }
  }
}

void endWithWarning(const QString& text)
{
  MessageDlgQor(text, mtWarning, mbOK, 0);
  EndProcessInOrder(text);
}

QString columnType(const QSqlDatabase& db, const TTableField& f)
{
  const bool pg = IsPostgres(db);
  switch (f.type) {
  case TTableFieldType::String:
  case TTableFieldType::WideString: return QStringLiteral("VARCHAR(%1)").arg(f.size);
  case TTableFieldType::SmallInt:
  case TTableFieldType::Integer:
  case TTableFieldType::AutoInc: return QStringLiteral("INTEGER");
  case TTableFieldType::Boolean: return pg ? QStringLiteral("BOOLEAN") : QStringLiteral("BIT");
  case TTableFieldType::Float: return QStringLiteral("DOUBLE PRECISION");
  case TTableFieldType::DateTime: return QStringLiteral("TIMESTAMP");
  case TTableFieldType::Blob: return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
  case TTableFieldType::Memo:
  case TTableFieldType::WideMemo: return QStringLiteral("TEXT");
  default: return QString();
  }
}

} // namespace Internal::GlobalDBUConnections

QString ReconnectReasonText(int code, const QString& displayName, const QString& lastAttemptError)
{
  switch (code) {
  case 0: return lastAttemptError;
  case 6:
  case 11: return QStringLiteral("Не може да се осъществи връзка със сървъра!");
  case 17: return QStringLiteral("Сървърът не съществува или достъпът е отказан!");
  case 4060:
    return QStringLiteral("Базата \"") + displayName + QStringLiteral("\" не съществува или достъпът е отказан!");
  case 18456: return QStringLiteral("Грешно потребителско име или парола!");
  default: return QStringLiteral("Грешка [%1]").arg(code);
  }
}

QString ReconnectQuestionText(int code, const QString& displayName, const QString& lastAttemptError)
{
  const QString reason = ReconnectReasonText(code, displayName, lastAttemptError);
  return QStringLiteral("В момента няма връзка със сървъра") +
         (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')) +
         QStringLiteral(". Опит за свързване?");
}

int AddReconnectHandler(TReconnectHandler handler)
{
  const int id = Internal::GlobalDBUConnections::nextHandlerId();
  Internal::GlobalDBUConnections::reconnectHandlers().insert(id, std::move(handler));
  return id;
}

void RemoveReconnectHandler(int id) { Internal::GlobalDBUConnections::reconnectHandlers().remove(id); }

void TryToRestoreConnections()
{
  const bool mainLost = PendingDbErrorCount(MainAdoConnection) > 0;
  if (mainLost) {
    Internal::GlobalDBUConnections::restore(MainAdoConnection, QStringLiteral("Главен пакет"), false);
  }
  if (PendingDbErrorCount(PackAdoConnection) > 0) {
    Internal::GlobalDBUConnections::restore(PackAdoConnection, PacketName, mainLost);
  }
  PacketModificationControl();
}

bool HostConnectionLost(const QSqlDatabase& db)
{
  return db.isValid() &&
         ((!db.isOpen() && Internal::GlobalDBUConnections::awaitingRestore().contains(db.connectionName())) ||
          ConnectionDropped(db));
}

namespace Internal::GlobalDBUConnections {

// Restores a host connection found lost; raises when it stays lost (quiet
// processing) or the program is ending.
void restoreLost(const QSqlDatabase& db)
{
  // The operation's own handling may have cleared the connection's error.
  if (PendingDbErrorCount(db) == 0 || PendingDbError(db).kind != TDbErrorKind::ConnectionLost) {
    SetPendingDbError(db, lostError(db));
  }
  TryToRestoreConnections();
  if (!db.isOpen()) {
    throw EQorSqlError(lostError(db));
  }
}

// restoreLost after work that ran into the loss: work.key, when not empty,
// is what the work stores with itself, so that a restore that cannot
// reconnect leaves its outcome to the one that does.
void restoreLostWithWorkInDoubt(const QSqlDatabase& db, const WorkInDoubt& work)
{
  workInDoubt() = work;
  try {
    restoreLost(db);
  } catch (...) {
    workInDoubt() = {};
    throw;
  }
  workInDoubt() = {};
}

} // namespace Internal::GlobalDBUConnections

void RunHostOperation(const QSqlDatabase& db, const std::function<void()>& operation, const QString& key)
{
  using namespace Internal::GlobalDBUConnections;
  const bool hostConnection = isHostConnection(db);
  // Within a transaction of the caller's the operation is one step of the
  // caller's work: the lost session took the earlier steps with it, so the
  // step is never run alone on the new one; the transaction's owner runs the
  // whole work again (RunHostTransaction) or refuses it.
  const bool inTransaction = hostConnection && SqlTransactionOpen(db);
  if (inTransaction && SqlTransactionLost(db)) {
    throw ETransactionLost();
  }
  // The session the keyed work runs on, read from the driver (no
  // statement).
  const int session = hostConnection && !key.isEmpty() ? PostgresBackend(db) : 0;
  // Found lost before the operation (a statement outside it met the dead
  // server): restored first, so the operation runs once.
  if (hostConnection && HostConnectionLost(db)) {
    restoreLost(db);
    if (inTransaction) {
      throw ETransactionLost();
    }
    operation();
    return;
  }
  try {
    operation();
    return;
  } catch (const std::exception& e) {
    // A connection never opened or closed by the program is not one the
    // operation found gone.
    if (!hostConnection || !(HostConnectionLost(db) || (db.isOpen() && CheckForConnectionFall(e)))) {
      throw;
    }
  }
  // The operation ran into the loss: its work may be stored already, or be
  // stored yet by the old session. Its repeat, which its key keeps from
  // storing it again, runs once that session is done with it.
  restoreLostWithWorkInDoubt(db, inTransaction ? WorkInDoubt{} : WorkInDoubt{key, session});
  if (inTransaction) {
    throw ETransactionLost();
  }
  if (!key.isEmpty() && !lostSessionSettled(db, session)) {
    throw EQorDatabaseError(undecidedOutcome());
  }
  operation();
}

namespace Internal::GlobalDBUConnections {

// One run of a host transaction's work, its key stored with it.
void runTransactionOnce(const QSqlDatabase& db, const std::function<void()>& work, const QString& key,
                        bool& committing)
{
  committing = false;
  SqlTransaction transaction(db);
  work();
  RunSql(db, QStringLiteral("INSERT INTO \"Zorv_CallKeys\" (\"CallKey\", \"Result\", \"DoneAt\") VALUES (?, ?, ?)"),
         {key, QString(), QDateTime::currentDateTime()});
  committing = true;
  transaction.commit();
}

} // namespace Internal::GlobalDBUConnections

void RunHostTransaction(const QSqlDatabase& db, const std::function<void()>& work)
{
  using namespace Internal::GlobalDBUConnections;
  if (SqlTransactionOpen(db)) {
    // A step of the transaction already open: its owner stores it whole.
    work();
    return;
  }
  if (!isHostConnection(db)) {
    // Nobody restores another connection.
    SqlTransaction transaction(db);
    work();
    transaction.commit();
    return;
  }
  if (HostConnectionLost(db)) {
    restoreLost(db);
  }
  const int restoresBefore = restoresBegun().value(db.connectionName());
  const QString key = NewCallKey();
  // The session the work runs on, read from the driver (no statement).
  const int session = PostgresBackend(db);
  bool committing = false;
  try {
    runTransactionOnce(db, work, key, committing);
    return;
  } catch (const ETransactionLost&) {
    // Restored by the step that met the loss.
    committing = false;
  } catch (const std::exception& e) {
    if (!(HostConnectionLost(db) || (db.isOpen() && CheckForConnectionFall(e)) ||
          (committing && db.isOpen() && StatementLostConnection(db, db.lastError())))) {
      throw;
    }
    ClearPendingDbErrors(db);
    // A restore that could not reconnect (quiet processing) is not tried
    // again by the same work: the work fails, nothing of it stored.
    if (restoresBegun().value(db.connectionName()) != restoresBefore && !db.isOpen()) {
      throw;
    }
    restoreLostWithWorkInDoubt(db, committing ? WorkInDoubt{key, session} : WorkInDoubt{});
  }
  // A commit whose answer was lost may have stored the work, or may store it
  // yet on the old session: once that session is done, the key says. When
  // it cannot be made done, the work is not run again.
  if (committing) {
    if (!lostSessionSettled(db, session)) {
      throw EQorDatabaseError(undecidedOutcome());
    }
    if (CallKeyStored(db, key)) {
      return;
    }
  } else {
    // Lost before its commit: nothing of it can be stored. The old session
    // is ended at once so the repeat does not wait on the rows it holds;
    // one that cannot be ended leaves the repeat as it was.
    lostSessionSettled(db, session, 0);
  }
  runTransactionOnce(db, work, NewCallKey(), committing);
}

void PacketModificationControl()
{
  if (!MainAdoConnection.isValid()) {
    return;
  }
  quint16 major = 0;
  quint16 minor = 0;
  quint16 release = 0;
  if (GetFileVer(QString(), QStringLiteral("QorMain.dll"), major, minor, release)) {
    QSqlQuery q =
        RunSql(MainAdoConnection,
               QStringLiteral("SELECT \"MajorVer\", \"MinorVer\" FROM \"Versions\" WHERE \"Shema\" = \'Main\'"));
    if (q.next()) {
      const int dbMajor = q.value(0).toInt();
      const int dbMinor = q.value(1).toInt();
      if (major < dbMajor || (major == dbMajor && minor < dbMinor)) {
        Internal::GlobalDBUConnections::endWithWarning(
            QStringLiteral("Възникнала е промяна в базата данни (Главен пакет).\r\nПрограмата ще бъде спряна!"));
        return;
      }
    }
  }
  QSqlQuery q = RunSql(MainAdoConnection,
                       QStringLiteral("SELECT \"DateLastModified\" FROM \"Packets\" WHERE \"ID\" = ?"), {PacketID});
  if (q.next() && q.value(0).toDateTime() > PacketDateLastModified) {
    Internal::GlobalDBUConnections::endWithWarning(QStringLiteral("Възникнала е промяна в базата данни (пакет с данни ") +
                                                   PacketName + QStringLiteral(").\r\nПрограмата ще бъде спряна!"));
  }
}

void SetProcessEndHook(TProcessEndHook hook)
{
  Internal::GlobalDBUConnections::processEndHook() =
      hook ? std::move(hook) : TProcessEndHook(Internal::GlobalDBUConnections::defaultProcessEnd);
}

int AddBeforeProcessEndHandler(std::function<void()> handler)
{
  const int id = Internal::GlobalDBUConnections::nextHandlerId();
  Internal::GlobalDBUConnections::beforeEndHandlers().insert(id, std::move(handler));
  return id;
}

void RemoveBeforeProcessEndHandler(int id) { Internal::GlobalDBUConnections::beforeEndHandlers().remove(id); }

void EndProcessInOrder(const QString& reason)
{
  // Save what can be saved; one failing handler does not stop the others.
  const auto handlers = Internal::GlobalDBUConnections::beforeEndHandlers();
  for (const auto& h : handlers) {
    try {
      h();
    } catch (const std::exception&) {
    }
  }
  Internal::GlobalDBUConnections::processEndHook()(ProcessEndExitCode, reason);
}

void DataSetToTable(const QSqlDatabase& db, const QList<TTableField>& fields, const QList<QVariantList>& rows,
                    const QString& tableName, bool temporary)
{
  QStringList defs;
  QStringList columns;
  QList<int> positions;
  for (int i = 0; i < fields.size(); ++i) {
    const QString type = Internal::GlobalDBUConnections::columnType(db, fields.at(i));
    if (type.isEmpty()) {
      continue;
    }
    defs << QuoteColumnName(fields.at(i).name) + QLatin1Char(' ') + type + QLatin1Char('\r');
    columns << QuoteColumnName(fields.at(i).name);
    positions << i;
  }
  const QString table = QuoteIdentifier(tableName);
  ExecuteAdoCommand(db, (temporary ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE ")) + table + QStringLiteral("(\r") + defs.join(QLatin1Char(',')) +
                            QLatin1Char(')'));
  if (columns.isEmpty()) {
    return;
  }
  QStringList marks;
  for (int i = 0; i < columns.size(); ++i) {
    marks << QStringLiteral("?");
  }
  const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  for (const QVariantList& row : rows) {
    QVariantList values;
    for (int p : positions) {
      values << row.value(p);
    }
    RunSql(db, insert, values);
  }
}

bool FieldIsDPField(const QString& fieldName, const QString& displayLabel)
{
  if (!fieldName.startsWith(QLatin1String("DP"))) {
    return false;
  }
  for (const QString& prefix : {QStringLiteral("Предприятие"), QStringLiteral("Представляващ предприятието"),
                                QStringLiteral("Преносител на данни")}) {
    if (displayLabel.startsWith(prefix)) {
      return true;
    }
  }
  return false;
}

namespace Internal::GlobalDBUConnections {

// A data set's post that lost a host connection brings it back as every host
// operation does (the question to reconnect, the other data sets reopened);
// any other connection is opened again once.
const bool lostPostRestorerSet = [] {
  SetSqlConnectionRestorer([](const QSqlDatabase& db) {
    if (isHostConnection(db)) {
      restoreLost(db);
      return;
    }
    ReopenSqlConnection(db);
  });
  return true;
}();

} // namespace Internal::GlobalDBUConnections
