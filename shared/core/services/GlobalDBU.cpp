/*
 * Runs SQL text and stored procedures on the host's connections and turns their failures into
 * exceptions. RunSql clears the connection's pending errors, runs one statement and raises on
 * failure; ExecuteStoredProcedureAll does the same for a procedure, inside RunHostOperation, so
 * that a lost connection can be restored and the call repeated. Callers hand a caught exception to
 * the functions that classify it, and two of these read the packet database for the names a
 * message shows. The data set, date and temporary table helpers build on the same connections and
 * mostly default to PackAdoConnection.
 */
#include "GlobalDBU.h"

#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace Internal::GlobalDBU {

// The quotes are for message text: one inside s is not doubled, as an SQL identifier would need.
QString dq(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The hourglass while a helper runs; the previous cursor comes back also on error.
class WaitCursor {
public:
  // Qt stacks override cursors, so nested helpers each push one and pop one. Without a
  // QGuiApplication nothing is pushed, and active_ keeps the destructor from popping.
  WaitCursor()
  {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      active_ = true;
    }
  }
  ~WaitCursor()
  {
    if (active_) {
      QGuiApplication::restoreOverrideCursor();
    }
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

private:
  bool active_ = false;
};

} // namespace Internal::GlobalDBU

QSqlQuery RunSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
  RequireConnection(db);
  // The connection's errors are this operation's only.
  ClearPendingDbErrors(db);
  QSqlQuery q(db);
  // A connection that is set but closed skips both branches and is reported through RaiseSqlError
  // like a failed statement.
  bool ok = db.isOpen();
  if (ok && values.isEmpty()) {
    // A statement without values runs as it stands: PostgreSQL prepares no
    // CREATE, ALTER or DROP.
    ok = q.exec(sql);
  } else if (ok) {
    ok = q.prepare(sql);
    for (const QVariant& v : values) {
      q.addBindValue(SqlParameterValue(v));
    }
    ok = ok && q.exec();
  }
  if (!ok) {
    RaiseSqlError(db, q, sql, values);
  }
  return q;
}

void CheckForAdoErrors(const QSqlDatabase& db)
{
  if (PendingDbErrorCount(db) == 0) {
    return;
  }
  // The exception is built before the clear, since afterwards the connection has no pending error
  // to build it from. A second check therefore raises nothing.
  EQorSqlError e(PendingDbError(db));
  ClearPendingDbErrors(db);
  throw e;
}

void CheckForMainAdoErrors() { CheckForAdoErrors(MainAdoConnection); }
void CheckForPackAdoErrors() { CheckForAdoErrors(PackAdoConnection); }

// An EQorSqlError is decided by its kind alone. Other database errors carry no kind, so the
// pending errors of both host connections are looked at, and last the message.
bool CheckForConnectionFall(const std::exception& e)
{
  const auto* db = dynamic_cast<const EQorDatabaseError*>(&e);
  if (!db) {
    return false;
  }
  // A classified error speaks for itself; an older pending error of either
  // connection says nothing about it.
  if (const auto* sql = dynamic_cast<const EQorSqlError*>(&e)) {
    return sql->error().kind == TDbErrorKind::ConnectionLost;
  }
  for (const QSqlDatabase& c : {MainAdoConnection, PackAdoConnection}) {
    if (PendingDbErrorCount(c) > 0 && PendingDbError(c).nativeError == 11) {
      return true;
    }
  }
  // The whole message must match, in any letter case: "Connection failure" does, a longer text
  // containing it does not.
  return db->message().toUpper() == QLatin1String("CONNECTION FAILURE");
}

// The result says only that e is a duplicate key. The text is the name of the user's rule when one
// is found and empty otherwise, so a caller must be ready for true with an empty text.
bool CheckForUniqueIndexError(const std::exception& e, QString& text)
{
  text.clear();
  const auto* sql = dynamic_cast<const EQorSqlError*>(&e);
  if (!sql || sql->error().kind != TDbErrorKind::DuplicateKey) {
    return false;
  }
  // The names of the user's unique rules: index name prefix + ID, by table.
  struct Family {
    const char* tablePrefix;
    const char* indexPrefix;
    const char* nameTable;
  };
  // Both prefixes must match, in any letter case: table N_UserNom with index Unique12 reads the
  // "Name" with "ID" 12 from D_UN_Unique. The empty table prefix of the first family puts no limit
  // on a named table, so there the index name decides.
  static const Family families[] = {{"", "NomUnique", "Zorv_StNomUniques"},
                                    {"N_UserNom", "Unique", "D_UN_Unique"},
                                    {"N_UserStr", "USUnique", "D_US_Unique"}};
  const TDbError& err = sql->error();
  // The rule names are read from the packet database, so a duplicate on another connection is
  // reported without a name.
  if (!PackAdoConnection.isValid() || err.connectionName != PackAdoConnection.connectionName()) {
    return true;
  }
  // RunSql clears the connection's pending errors, so from the first lookup on the original error
  // lives only in e.
  try {
    for (const Family& f : families) {
      if (!err.tableName.startsWith(QLatin1String(f.tablePrefix), Qt::CaseInsensitive) ||
          !err.indexName.startsWith(QLatin1String(f.indexPrefix), Qt::CaseInsensitive)) {
        continue;
      }
      const QString rest = err.indexName.mid(int(qstrlen(f.indexPrefix)));
      int n = 0;
      // Only the digits right after the prefix are the ID: "Unique12_a" gives 12. An index without
      // a digit there is no rule of this family, and the next one is tried.
      while (n < rest.size() && rest.at(n).isDigit()) {
        ++n;
      }
      if (n == 0) {
        continue;
      }
      QSqlQuery q =
          RunSql(PackAdoConnection,
                 QStringLiteral("SELECT \"Name\" FROM \"%1\" WHERE \"ID\" = ?").arg(QLatin1String(f.nameTable)),
                 {rest.left(n).toInt()});
      if (q.next()) {
        text = q.value(0).toString();
        break;
      }
    }
  } catch (const std::exception&) {
    // A failed lookup costs only the name: its own error is cleared so that it does not hide the
    // duplicate key, which is still reported.
    ClearPendingDbErrors(PackAdoConnection);
  }
  return true;
}

bool CheckForRefOnDelError(const std::exception& e, QString& text)
{
  text.clear();
  const auto* sql = dynamic_cast<const EQorSqlError*>(&e);
  if (!sql || sql->error().kind != TDbErrorKind::RefOnDelete) {
    return false;
  }
  const QString table = sql->error().tableName;
  // A reference error that names no table is still reported, with an empty text.
  if (table.isEmpty()) {
    return true;
  }
  try {
    // The table's own name is put in first, so it remains when the display name cannot be read.
    text = QStringLiteral(" в таблица ") + Internal::GlobalDBU::dq(table);
    const QString display =
        ExecutePackStoredProcedure(QStringLiteral("ZorvGetTableDisplayName"), {table}, 0).toString();
    if (!display.isEmpty()) {
      // The preposition is doubled before the same letter: "Валути" gives " във Валути", "Фирми"
      // gives " в Фирми".
      text += display.left(1).toUpper() == QStringLiteral("В") ? QStringLiteral(" във ") : QStringLiteral(" в ");
      text += display;
    }
  } catch (const std::exception&) {
    ClearPendingDbErrors(PackAdoConnection);
  }
  return true;
}

// An empty result means e is some other error. A reference error without a table name gives
// "Използва се!", and one on table T gives "Използва се в таблица "T"!", followed by the display
// name before the mark when there is one.
QString GetErrorMessageOnRefDel(const std::exception& e, bool withNewLine)
{
  QString text;
  if (!CheckForRefOnDelError(e, text)) {
    return QString();
  }
  return (withNewLine ? QStringLiteral("\r") : QString()) + QStringLiteral("Използва се") + text + QLatin1Char('!');
}

QVariant ExecuteStoredProcedure(const QSqlDatabase& db, const QString& procName, const QVariantList& params,
                                int resultIndex)
{
  const QVariantList out = ExecuteStoredProcedureAll(db, procName, params);
  // The procedure has run even when the index is negative. An index past the last value gives an
  // invalid QVariant, not a fault.
  return resultIndex < 0 ? QVariant() : out.value(resultIndex);
}

QVariantList ExecuteStoredProcedureAll(const QSqlDatabase& db, const QString& procName, const QVariantList& params)
{
  RequireConnection(db);
  Internal::GlobalDBU::WaitCursor wait;
  QVariantList out;
  // A keyed procedure's call key is made once: its repeat after a
  // reconnection carries the same one.
  QVariantList values = params;
  QString key;
  if (const int keyAt = StoredProcedureKeyPosition(procName); keyAt >= 0) {
    // The key's position counts from 0. Left-out parameters before it become nulls: with position
    // 2 and one value given, the list is that value, a null, the new key. A caller who passes a
    // value at that place keeps it, and it is then the key.
    while (values.size() < keyAt)
      values << QVariant();
    if (values.size() == keyAt)
      values << NewCallKey();
    key = values.at(keyAt).toString();
  }
  // This block can run twice, so each run clears the errors and reads only values prepared outside
  // it.
  RunHostOperation(db, [&] {
    ClearPendingDbErrors(db);
    const TStoredProcedure proc = FindStoredProcedure(procName);
    if (!proc) {
      // An unknown procedure is recorded, not thrown here, so it leaves by the same check as an
      // error that the procedure itself recorded.
      TDbError e;
      e.kind = TDbErrorKind::MissingProcedure;
      e.nativeError = 2812;
      e.message = QStringLiteral("Could not find stored procedure '%1'.").arg(procName);
      SetPendingDbError(db, e);
    }
    if (proc) {
      out = proc(db, values);
    }
    // A procedure may return normally and still leave a pending error. The check stays inside the
    // block so that RunHostOperation sees the failure.
    CheckForAdoErrors(db);
  }, key);
  return out;
}

QVariant ExecutePackStoredProcedure(const QString& procName, const QVariantList& params, int resultIndex)
{
  return ExecuteStoredProcedure(PackAdoConnection, procName, params, resultIndex);
}

TQorParameter& AddParameter(TQorParameters& parameters, const QString& name, QMetaType::Type dataType,
                            const QVariant& value, TParameterDirection direction, int size)
{
  TQorParameter& p = parameters.emplace_back();
  p.nullable = true;
  p.dataType = dataType;
  p.direction = direction;
  p.name = name;
  p.size = size;
  p.value = value;
  return p;
}

TQorParameter& AddParameter_DefReturnValue(TQorParameters& parameters)
{
  return AddParameter(parameters, QStringLiteral("@RETURN_VALUE"), QMetaType::Int, 0,
                      TParameterDirection::ReturnValue, 0);
}

// Parameters are written only after the call returns, so an exception leaves their old values in
// place.
void TQorCommand::execute()
{
  QVariantList values;
  for (const TQorParameter& p : parameters) {
    if (p.direction != TParameterDirection::ReturnValue) {
      // An output parameter goes in as a null, so a value left by an earlier execute does not
      // reach the procedure.
      values << (p.direction == TParameterDirection::Output ? QVariant() : p.value);
    }
  }
  const QVariantList out = ExecuteStoredProcedureAll(connection, procedureName, values);
  // The returned list has the return value at 0 and the parameters from 1, so a return value
  // parameter uses up no position. For return value, input A, output B the call gets A and a null,
  // and B is filled from position 2.
  int position = 0;
  for (TQorParameter& p : parameters) {
    if (p.direction == TParameterDirection::ReturnValue) {
      p.value = out.value(0);
      continue;
    }
    ++position;
    if (p.direction != TParameterDirection::Input) {
      p.value = out.value(position);
    }
  }
}

void SetConnections(QObject* owner, const QSqlDatabase& connection)
{
  if (!owner) {
    return;
  }
  const QSqlDatabase c = connection.isValid() ? connection : PackAdoConnection;
  for (SqlDataSet* ds : AllSqlDataSets()) {
    if (ds->owner() == owner) {
      ds->setConnection(c);
    }
  }
  for (QObject* child : owner->children()) {
    // TQorCommand has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    if (auto* command = dynamic_cast<TQorCommand*>(child)) {
      command->connection = c;
    }
  }
}

void ExecuteAdoCommand(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
  RequireConnection(db);
  Internal::GlobalDBU::WaitCursor wait;
  // RunSql has cleared the earlier errors, so the check raises this statement's error only.
  // Exceptions of other types pass straight through.
  try {
    RunSql(db, sql, values);
  } catch (const EQorSqlError&) {
    // The error is the connection's pending error: raised by the check below.
  }
  CheckForAdoErrors(db);
}

void ExecutePackAdoCommand(const QString& sql, const QVariantList& values)
{
  ExecuteAdoCommand(PackAdoConnection, sql, values);
}

namespace Internal::GlobalDBU {

// The data set of CreateAdoDataSetByCommand: the caller's text with its
// values bound in order (also when it is re-read).
class CommandDataSet : public SqlDataSet {
public:
  // The values are copied because bindSelect needs them at a later re-read, when the caller's list
  // may be gone.
  CommandDataSet(const QSqlDatabase& db, const QVariantList& values) : SqlDataSet(db), values_(values) {}

protected:
  void bindSelect(QSqlQuery& query) const override
  {
    for (const QVariant& v : values_)
      query.addBindValue(SqlParameterValue(v));
  }

private:
  QVariantList values_;
};

} // namespace Internal::GlobalDBU

std::unique_ptr<SqlDataSet> CreateAdoDataSetByCommand(const QSqlDatabase& db, const QString& sql,
                                                      const QVariantList& values)
{
  RequireConnection(db);
  ClearPendingDbErrors(db);
  Internal::GlobalDBU::WaitCursor wait;
  auto ds = std::make_unique<Internal::GlobalDBU::CommandDataSet>(db, values);
  // The text must be in place before open, which runs it. If open throws, the unique_ptr frees the
  // data set.
  ds->commandText = sql;
  ds->open();
  return ds;
}

std::unique_ptr<SqlDataSet> CreatePackAdoDataSetByCommand(const QString& sql, const QVariantList& values)
{
  return CreateAdoDataSetByCommand(PackAdoConnection, sql, values);
}

QString GetSPorFuncDefinition(const QString& name, const QSqlDatabase& db)
{
  const QSqlDatabase c = db.isValid() ? db : PackAdoConnection;
  // The name is passed twice on PostgreSQL, once for each mark. Overloaded functions share a name
  // and give a row each, so all the rows are joined, with nothing between them.
  QSqlQuery q = IsPostgres(c)
                    ? RunSql(c,
                             QStringLiteral("SELECT pg_get_functiondef(oid) FROM pg_proc WHERE proname = ? "
                                            "UNION ALL SELECT definition FROM pg_views WHERE viewname = ?"),
                             {name, name})
                    : RunSql(c, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {name});
  QString text;
  while (q.next()) {
    text += q.value(0).toString();
  }
  return text;
}

// PostgreSQL answers with the time its current transaction began, so repeated calls within one
// transaction give the same value. SQLite runs in this process and gives this machine's clock, as
// text that has to be parsed. Without a row the result is invalid.
QDateTime GetServerDate()
{
  if (IsPostgres(PackAdoConnection)) {
    QSqlQuery q = RunSql(PackAdoConnection, QStringLiteral("SELECT LOCALTIMESTAMP"));
    return q.next() ? q.value(0).toDateTime() : QDateTime();
  }
  QSqlQuery q = RunSql(PackAdoConnection, QStringLiteral("SELECT datetime('now', 'localtime')"));
  return q.next() ? QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  : QDateTime();
}

int GetServerSPID(const QSqlDatabase& db)
{
  const QSqlDatabase c = db.isValid() ? db : PackAdoConnection;
  if (IsPostgres(c)) {
    QSqlQuery q = RunSql(c, QStringLiteral("SELECT pg_backend_pid()"));
    return q.next() ? q.value(0).toInt() : 0;
  }
  return int(QCoreApplication::applicationPid());
}

QDateTime GetMinDPDate()
{
  // Index 1 is the procedure's first parameter, passed in as a null and read back; index 0 would
  // be its return value.
  return ExecutePackStoredProcedure(QStringLiteral("ZorvGetMinDPDate"), {QVariant()}, 1).toDateTime();
}

QString DateToSQLDateString(const QDate& date)
{
  // Month and day get no leading zero: 5 March 2024 becomes "2024-3-5", so these strings do not
  // sort by date. An invalid date gives "0-0-0".
  return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString DateToSQLDateString(const QDateTime& date) { return DateToSQLDateString(date.date()); }

QString TempTableName(const QString& name)
{
  const QString n = name.startsWith(QLatin1Char('#')) ? name : QLatin1Char('#') + name;
  // Called only for its check, which raises on a bad name. The name is returned unquoted because
  // TempTableExists binds it as a value, while DropTempTable quotes it itself.
  QuoteIdentifier(n);
  return n;
}

void DropTempTable(const QString& name)
{
  const QString n = QuoteIdentifier(TempTableName(name));
  // The schema in front keeps a permanent table of the same name from being dropped. A missing
  // table is no error.
  ExecutePackAdoCommand((IsPostgres(PackAdoConnection) ? QStringLiteral("DROP TABLE IF EXISTS pg_temp.")
                                                       : QStringLiteral("DROP TABLE IF EXISTS temp.")) +
                        n);
}

bool TempTableExists(const QString& name)
{
  // The catalogs hold names without quotes, so the unquoted name is compared, letter case
  // included.
  const QString n = TempTableName(name);
  QSqlQuery q = IsPostgres(PackAdoConnection)
                    ? RunSql(PackAdoConnection,
                             // Only this session's temporary schema: every
                             // session has its own, and another user's table
                             // of the same name is not this one's.
                             QStringLiteral("SELECT 1 FROM pg_class WHERE relnamespace = pg_my_temp_schema() AND "
                                            "relname = ?"),
                             {n})
                    : RunSql(PackAdoConnection, QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE name = ?"),
                             {n});
  return q.next();
}

void MakeBackupCurrentPacket(const QString& text, bool flag)
{
  using Proc = decltype(&CorvexExports::MakeBackupCurrentPack);
  // The type comes from the function's declaration, so a change of its parameters shows up when
  // this call is compiled. When the function is not found, nothing is done and the caller is not
  // told.
  if (auto p = reinterpret_cast<Proc>(FindLoadedDllFunction(QStringLiteral("QorMain.dll"), "MakeBackupCurrentPack"))) {
    p(text, flag, true, true);
  }
}
