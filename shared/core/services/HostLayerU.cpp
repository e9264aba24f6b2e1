#include "HostLayerU.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"
#include "GlobalUFiles.h"

#include "GlobalULog.h"

#include "GlobalDBU.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <limits>

#include <signal.h>
#include <sys/types.h>

IQorHost::~IQorHost() = default;

namespace Internal::HostLayerU {

IQorHost*& host()
{
  static IQorHost* h = nullptr;
  return h;
}

QHash<QString, TStoredProcedure> builtIns()
{
  QHash<QString, TStoredProcedure> m;
  m.insert(QStringLiteral("zorvlogadd"), [](const QSqlDatabase& db, const QVariantList& p) {
    return QVariantList{ZorvLogAdd(db, p)};
  });
  m.insert(QStringLiteral("zorvlogaddmain"), [](const QSqlDatabase& db, const QVariantList& p) {
    return QVariantList{ZorvLogAddMain(db, p)};
  });
  m.insert(QStringLiteral("zorvcheckandlockfunctionality"), [](const QSqlDatabase& db, const QVariantList& p) {
    QVariant session;
    QVariant op;
    QVariant time;
    const int r = ZorvCheckAndLockFunctionality(db, p.value(0).toString(), p.value(1).toInt(), session, op, time);
    return QVariantList{r, p.value(0), p.value(1), session, op, time};
  });
  m.insert(QStringLiteral("zorvunlockfunctionality"), [](const QSqlDatabase& db, const QVariantList& p) {
    return QVariantList{ZorvUnLockFunctionality(db, p.value(0).toString(), p.value(1).toInt(), p.value(2).toBool()),
                        p.value(0), p.value(1), p.value(2)};
  });
  m.insert(QStringLiteral("zorvgettabledisplayname"), [](const QSqlDatabase& db, const QVariantList& p) {
    return QVariantList{ZorvGetTableDisplayName(db, p.value(0).toString()), p.value(0)};
  });
  m.insert(QStringLiteral("zorvgetlasttableid"), [](const QSqlDatabase& db, const QVariantList& p) {
    return QVariantList{ZorvGetLastTableID(db, p.value(0).toString()), p.value(0)};
  });
  m.insert(QStringLiteral("zorvgetmindpdate"), [](const QSqlDatabase& db, const QVariantList&) {
    return QVariantList{0, ZorvGetMinDPDate(db)};
  });
  m.insert(QStringLiteral("zorvgetgridid"), [](const QSqlDatabase& db, const QVariantList& p) {
    bool blanks = false;
    bool addIns = false;
    const int id = ZorvGetGridID(db, p.value(0).toString(), p.value(1).toBool(), blanks, addIns);
    return QVariantList{id, p.value(0), p.value(1), blanks, addIns};
  });
  return m;
}

QHash<QString, TStoredProcedure>& procedures()
{
  static QHash<QString, TStoredProcedure> procs = builtIns();
  return procs;
}

// The procedures run with a key of their call: how many parameters come
// before the key. The log's procedures keep the key with their entry.
QHash<QString, int>& keyedProcedures()
{
  static QHash<QString, int> keyed{{QStringLiteral("zorvlogadd"), 9}, {QStringLiteral("zorvlogaddmain"), 10}};
  return keyed;
}

// A procedure's result as stored beside its call's key, and back.
QString encodeResult(const QVariantList& result)
{
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << result;
  return QString::fromLatin1(bytes.toBase64());
}

QVariantList decodeResult(const QString& text)
{
  const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_0);
  QVariantList result;
  in >> result;
  if (in.status() != QDataStream::Ok)
    throw EQorDatabaseError(QStringLiteral("Записаният резултат на операцията не може да бъде прочетен!"));
  return result;
}

// Host tables addressed with quoted names (their ID column quoted too).
QString idColumn(const QSqlDatabase& db)
{
  return IsPostgres(db) ? QStringLiteral("\"ID\" SERIAL PRIMARY KEY")
                        : QStringLiteral("\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT");
}

QVariant nullIfZero(const QVariant& v) { return v.toInt() == 0 ? QVariant() : v; }

// An entry with a key is written only when no entry has that key yet: the
// same write run again (after its answer was lost) adds nothing.
int insertLog(const QSqlDatabase& db, const QVariantList& p, const QVariant& packetID, const QVariant& packetName,
              const QVariant& entryKey)
{
  const QVariant key = entryKey.toString().isEmpty() ? QVariant() : QVariant(entryKey.toString());
  RunSql(db,
         QStringLiteral("INSERT INTO \"Zorv_Log\" (\"OperatorID\", \"LogKind\", \"MsgCode\", \"MsgText\", \"Details\", "
                        "\"ComputerName\", "
                        "\"ProcessID\", \"AppVersion\", \"Flag\", \"PacketID\", \"PacketName\", \"LogTime\", \"EntryKey\") "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (\"EntryKey\") DO NOTHING"),
         {nullIfZero(p.value(0)), p.value(1), p.value(2), p.value(3).toString().left(255), p.value(4), p.value(5),
          p.value(6), p.value(7), 1, packetID, packetName, QDateTime::currentDateTime(), key});
  return 0;
}

// True when no process with this id runs on this computer.
bool processEnded(qint64 pid)
{
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) {
    return false;
  }
  return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

// True when the holder of a lock is gone. On PostgreSQL a lock names the
// server session (backend) that holds it: gone when the server lists no such
// session; the server ends a session whose program ended or was killed. On
// SQLite a lock names the process: gone when it is a process of this
// computer that has ended. Ids that can name nothing are never gone.
bool holderGone(const QSqlDatabase& db, qint64 holder, const QString& holderComputer, const QString& computer)
{
  if (IsPostgres(db)) {
    if (holder <= 0 || holder > std::numeric_limits<int>::max()) {
      return false;
    }
    QSqlQuery q = RunSql(db, QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"), {int(holder)});
    return !q.next();
  }
  return holderComputer == computer && processEnded(holder);
}

// True when the PostgreSQL session holder is another session of this
// connection (one that outlived a lost connection while the server kept it):
// its locks are this copy's.
bool holderIsThisCopy(const QSqlDatabase& db, qint64 holder)
{
  if (!IsPostgres(db) || holder <= 0 || holder > std::numeric_limits<int>::max()) {
    return false;
  }
  QSqlQuery q = RunSql(db, QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ? AND application_name = ?"),
                       {int(holder), HostSessionName(db)});
  return q.next();
}

QList<QPair<QString, THostTablesCreator>>& tableCreators()
{
  static QList<QPair<QString, THostTablesCreator>> creators;
  return creators;
}

// QorLower(text): the text in small letters by Unicode rules (SQLite's own
// lower() knows only Latin letters), the final sigma "ς" as "σ", so that it
// folds as PostgreSQL's lower() under ICU with "ς" made "σ" does (ICU writes
// "ς" at a word's end); Null stays Null, other values are compared as their
// text.
void sqliteQorLower(sqlite3_context* context, int argc, sqlite3_value** argv)
{
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const QByteArray lower =
      QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toLower().replace(QChar(0x03C2), QChar(0x03C3)).toUtf8();
  sqlite3_result_text(context, lower.constData(), int(lower.size()), SQLITE_TRANSIENT);
}

void registerSqliteFunctions(const QSqlDatabase& db)
{
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
    return;
  sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
  if (connection)
    sqlite3_create_function_v2(connection, "QorLower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &sqliteQorLower, nullptr, nullptr, nullptr);
}

} // namespace Internal::HostLayerU

void RegisterHostTablesCreator(const QString& name, THostTablesCreator creator)
{
  auto& creators = Internal::HostLayerU::tableCreators();
  for (auto& c : creators) {
    if (c.first.compare(name, Qt::CaseInsensitive) == 0) {
      c.second = std::move(creator);
      return;
    }
  }
  creators.append({name, std::move(creator)});
}

IQorHost* QorHost() { return Internal::HostLayerU::host(); }
void SetQorHost(IQorHost* host) { Internal::HostLayerU::host() = host; }

TStoredProcedure FindStoredProcedure(const QString& name)
{
  return Internal::HostLayerU::procedures().value(name.toLower());
}

void RegisterStoredProcedure(const QString& name, TStoredProcedure procedure)
{
  Internal::HostLayerU::procedures().insert(name.toLower(), std::move(procedure));
}

void RegisterKeyedStoredProcedure(const QString& name, int parameterCount, TStoredProcedure procedure)
{
  Internal::HostLayerU::keyedProcedures().insert(name.toLower(), parameterCount);
  RegisterStoredProcedure(name, std::move(procedure));
}

int StoredProcedureKeyPosition(const QString& name)
{
  return Internal::HostLayerU::keyedProcedures().value(name.toLower(), -1);
}

QString NewCallKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool IsPostgres(const QSqlDatabase& db)
{
  return db.isValid() && db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

QString HostIdColumn(const QSqlDatabase& db)
{
  return IsPostgres(db) ? QStringLiteral("ID SERIAL PRIMARY KEY") : QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString HostQuotedIdColumn(const QSqlDatabase& db) { return Internal::HostLayerU::idColumn(db); }

QString HostSessionName(const QSqlDatabase& db)
{
  static QHash<QString, QString> names;
  QString& name = names[db.connectionName()];
  if (name.isEmpty())
    name = QStringLiteral("Harvane ") + NewCallKey();
  return name;
}

void ConfigureConnection(const QSqlDatabase& db)
{
  if (!IsPostgres(db)) {
    WaitWhenSqliteBusy(db);
    RunSql(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    Internal::HostLayerU::registerSqliteFunctions(db);
    return;
  }
  // Every session of the connection carries its key, so that a session of
  // its own that outlived a lost connection is known as its own.
  RunSql(db, QStringLiteral("SELECT set_config('application_name', ?, false)"), {HostSessionName(db)});
}

namespace Internal::HostLayerU {

// The host tables are made in one transaction: one flush to the disk for the
// whole schema instead of one per table, and a failure half-way leaves none
// of them. On SQLite the write lock is taken at the start ("begin
// immediate"), so that two copies starting together wait for each other
// (busy timeout) instead of one of them failing on a lock it cannot upgrade;
// a caller's own transaction is joined instead. The work of a keyed procedure
// and its call's key are committed in one the same way (DoneOnceByCallKey).
class SchemaTransaction {
public:
  explicit SchemaTransaction(const QSqlDatabase& db) : db_(db)
  {
    if (IsPostgres(db_)) {
      // Within a transaction the transaction's time is that of its first
      // statement, not of this one.
      QSqlQuery open = RunSql(db_, QStringLiteral("SELECT transaction_timestamp() <> statement_timestamp()"));
      if (open.next() && open.value(0).toBool())
        return;
      if (!db_.transaction())
        throw SqlFailure(db_.lastError(), QStringLiteral("Не може да започне транзакция."));
    } else {
      sqlite3* connection = SqliteHandle(db_);
      if (connection && !sqlite3_get_autocommit(connection))
        return;
      RunSql(db_, QStringLiteral("BEGIN IMMEDIATE"));
    }
    active_ = true;
  }
  ~SchemaTransaction()
  {
    // A session that is gone (a lost commit) took its transaction along.
    if (active_ && db_.isOpen())
      db_.rollback();
  }
  SchemaTransaction(const SchemaTransaction&) = delete;
  SchemaTransaction& operator=(const SchemaTransaction&) = delete;
  void commit()
  {
    if (!active_)
      return;
    if (!db_.commit())
      throw SqlFailure(db_.lastError(), QStringLiteral("Транзакцията не може да бъде потвърдена."));
    active_ = false;
  }

private:
  QSqlDatabase db_;
  bool active_ = false;
};

} // namespace Internal::HostLayerU

TStoredProcedure DoneOnceByCallKey(int parameterCount, TStoredProcedure work)
{
  return [parameterCount, work = std::move(work)](const QSqlDatabase& db, const QVariantList& p) {
    const QString key = p.value(parameterCount).toString();
    const QVariantList parameters = p.mid(0, parameterCount);
    if (key.isEmpty())
      return work(db, parameters);
    // The key is stored with what the call was: a repeat carries the same
    // parameters, and another call given the key must not take its answer.
    const QVariant call = Internal::HostLayerU::encodeResult(parameters);
    Internal::HostLayerU::SchemaTransaction transaction(db);
    {
      // Freed before the work: a statement freed after a failure in the
      // caller's transaction would fail on PostgreSQL.
      QSqlQuery done =
          RunSql(db, QStringLiteral("SELECT \"Result\" FROM \"Zorv_CallKeys\" WHERE \"CallKey\" = ?"), {key});
      if (done.next()) {
        const QVariantList stored = Internal::HostLayerU::decodeResult(done.value(0).toString());
        if (stored.size() != 2 || stored.at(0) != call)
          throw EQorDatabaseError(QStringLiteral("Ключът на операцията принадлежи на друга операция!"));
        return stored.at(1).toList();
      }
    }
    const QVariantList result = work(db, parameters);
    RunSql(db, QStringLiteral("INSERT INTO \"Zorv_CallKeys\" (\"CallKey\", \"Result\", \"DoneAt\") VALUES (?, ?, ?)"),
           {key, Internal::HostLayerU::encodeResult({call, QVariant(result)}), QDateTime::currentDateTime()});
    transaction.commit();
    return result;
  };
}

namespace Internal::HostLayerU {

// "name" or name at the start of text: the name as written and its length.
QRegularExpression schemaStepPattern()
{
  static const QRegularExpression pattern(
      QStringLiteral(R"(^\s*(?:CREATE\s+(?:UNIQUE\s+)?(TABLE|INDEX)\s+IF\s+NOT\s+EXISTS|ALTER\s+(TABLE))\s+)"
                     R"(("[^"]+"|[A-Za-z_][A-Za-z0-9_$#]*))"
                     R"((?:[^"]*?\sON\s+("[^"]+"|[A-Za-z_][A-Za-z0-9_$#]*))?)"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

QString unquoted(const QString& name)
{
  return name.startsWith(QLatin1Char('"')) ? name.mid(1, name.size() - 2) : name;
}

// True when the failure is the user's lack of a right to change the table.
bool lacksRight(const QSqlDatabase& db, const QSqlError& error)
{
  if (IsPostgres(db))
    return error.nativeErrorCode() == QLatin1String("42501");
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok && (code & 0xff) == SQLITE_READONLY;
}

} // namespace Internal::HostLayerU

bool HostSchemaObjectExists(const QSqlDatabase& db, const QString& name)
{
  if (IsPostgres(db)) {
    QSqlQuery q = RunSql(db, QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {name});
    return q.next() && q.value(0).toBool();
  }
  QSqlQuery q = RunSql(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE"),
                       {Internal::HostLayerU::unquoted(name)});
  return q.next();
}

void RunHostSchemaStep(const QSqlDatabase& db, const QString& sql)
{
  using namespace Internal::HostLayerU;
  const QRegularExpressionMatch m = schemaStepPattern().match(sql);
  if (!m.hasMatch())
    throw EQorDatabaseError(QStringLiteral("Непозната стъпка при създаване на таблиците на базата данни."), sql);
  const bool creates = m.captured(2).isEmpty();
  const QString object = m.captured(3);
  const QString table = m.captured(1).compare(QLatin1String("INDEX"), Qt::CaseInsensitive) == 0 ? m.captured(4) : object;
  if (creates && HostSchemaObjectExists(db, object))
    return;
  QSqlQuery q(db);
  if (q.exec(sql))
    return;
  if (!lacksRight(db, q.lastError()))
    RaiseSqlError(db, q, sql, {});
  const QString user = db.userName().isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(db.userName());
  ClearPendingDbErrors(db);
  throw EQorDatabaseError(
      QStringLiteral("Таблицата \"%1\" на базата данни трябва да бъде обновена, а потребителят%2 няма право да я "
                     "промени. Собственикът на таблицата трябва да изпълни веднъж:\n%3")
          .arg(unquoted(table), user, sql.simplified() + QLatin1Char(';')),
      q.lastError().text());
}

bool CallKeyStored(const QSqlDatabase& db, const QString& key)
{
  QSqlQuery q = RunSql(db,
                       QStringLiteral("SELECT 1 FROM \"Zorv_CallKeys\" WHERE \"CallKey\" = ? UNION ALL "
                                      "SELECT 1 FROM \"Zorv_Log\" WHERE \"EntryKey\" = ?"),
                       {key, key});
  return q.next();
}

void CreateHostTables(const QSqlDatabase& db)
{
  Internal::HostLayerU::SchemaTransaction transaction(db);
  const QString id = Internal::HostLayerU::idColumn(db);
  const QStringList ddl = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_LogStatus\" (\"ID\" INTEGER PRIMARY KEY, \"Active\" INTEGER)"),
      QStringLiteral(
          "CREATE TABLE IF NOT EXISTS \"Zorv_Log\" (%1, \"OperatorID\" INTEGER, \"LogKind\" INTEGER, \"MsgCode\" "
          "INTEGER, "
          "\"MsgText\" VARCHAR(255), \"Details\" TEXT, \"ComputerName\" VARCHAR(255), \"ProcessID\" INTEGER, "
          "\"AppVersion\" VARCHAR(50), \"Flag\" INTEGER, \"PacketID\" INTEGER, \"PacketName\" VARCHAR(255), "
          "\"LogTime\" TIMESTAMP, \"EntryKey\" VARCHAR(64))")
          .arg(id),
      QStringLiteral(
          "CREATE TABLE IF NOT EXISTS \"Zorv_FuncLocks\" (\"Identifier\" VARCHAR(255) NOT NULL, "
          "\"SecondKey\" INTEGER NOT NULL, \"SPID\" INTEGER, \"OperatorID\" INTEGER, \"LockTime\" TIMESTAMP, "
          "\"ComputerName\" VARCHAR(255), PRIMARY KEY (\"Identifier\", \"SecondKey\"))"),
      QStringLiteral(
          "CREATE TABLE IF NOT EXISTS \"Zorv_AddIns\" (\"ID\" INTEGER PRIMARY KEY, \"DLLName\" VARCHAR(255), "
          "\"Description\" TEXT)"),
      QStringLiteral(
          "CREATE TABLE IF NOT EXISTS \"Versions\" (\"Shema\" VARCHAR(50) PRIMARY KEY, \"MajorVer\" INTEGER, "
          "\"MinorVer\" INTEGER)"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Packets\" (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(255), "
                     "\"DateLastModified\" TIMESTAMP)"),
      QStringLiteral(
          "CREATE TABLE IF NOT EXISTS \"Zorv_StNomUniques\" (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(255))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"D_UN_Unique\" (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(255))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"D_US_Unique\" (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(255))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_TableDisplayNames\" (\"TableName\" VARCHAR(128) PRIMARY KEY, "
                     "\"DisplayName\" VARCHAR(255))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_MinDPDate\" (\"MinDate\" TIMESTAMP)"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"N_DocView\" (%1, \"Name\" VARCHAR(255), \"Description\" TEXT)")
          .arg(id),
      // The private procedures of the dataset reports (SprPrivateProc<ID>).
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Spr_PrivateProc\" (%1, \"Name\" VARCHAR(100), \"Description\" TEXT)")
          .arg(id),
  };
  for (const QString& sql : ddl) {
    RunHostSchemaStep(db, sql);
  }
  CreateGridHostTables(db);
  CreateHostRightsAndMetadataTables(db);
  CreatePrintDesignerHostTables(db);
  // A lock names the computer of its process (tables made before lack it).
  const QString locks = db.driver()->escapeIdentifier(QStringLiteral("Zorv_FuncLocks"), QSqlDriver::TableName);
  if (!db.record(locks).contains(QStringLiteral("ComputerName"))) {
    RunHostSchemaStep(db, QStringLiteral("ALTER TABLE \"Zorv_FuncLocks\" ADD COLUMN \"ComputerName\" VARCHAR(255)"));
  }
  // A log entry's own key (tables made before lack it); entries without one
  // are all kept.
  const QString log = db.driver()->escapeIdentifier(QStringLiteral("Zorv_Log"), QSqlDriver::TableName);
  if (!db.record(log).contains(QStringLiteral("EntryKey"))) {
    RunHostSchemaStep(db, QStringLiteral("ALTER TABLE \"Zorv_Log\" ADD COLUMN \"EntryKey\" VARCHAR(64)"));
  }
  RunHostSchemaStep(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"Zorv_Log_EntryKey\" ON \"Zorv_Log\" (\"EntryKey\")"));
  // The keys of the calls done by procedures that add rows, each with its
  // result (DoneOnceByCallKey).
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_CallKeys\" (\"CallKey\" VARCHAR(64) NOT NULL PRIMARY "
                            "KEY, \"Result\" TEXT, \"DoneAt\" TIMESTAMP)"));
  for (const auto& creator : Internal::HostLayerU::tableCreators())
    creator.second(db);
  transaction.commit();
}

int ZorvLogAdd(const QSqlDatabase& db, const QVariantList& positions)
{
  return Internal::HostLayerU::insertLog(db, positions, QVariant(), QVariant(), positions.value(9));
}

int ZorvLogAddMain(const QSqlDatabase& db, const QVariantList& positions)
{
  return Internal::HostLayerU::insertLog(db, positions, positions.value(8), positions.value(9), positions.value(10));
}

int ZorvCheckAndLockFunctionality(const QSqlDatabase& db, const QString& identifier, int secondKey,
                                  QVariant& holderSession, QVariant& holderOperator, QVariant& lockTime)
{
  try {
    const int own = GetServerSPID(db);
    const QString computer = QSysInfo::machineHostName();
    for (int round = 0; round < 3; ++round) {
      QSqlQuery q = RunSql(
          db,
          QStringLiteral("SELECT \"SPID\", \"OperatorID\", \"LockTime\", \"ComputerName\" FROM \"Zorv_FuncLocks\" "
                         "WHERE \"Identifier\" = ? AND \"SecondKey\" = ?"),
          {identifier, secondKey});
      if (q.next()) {
        if (q.value(0).toInt() == own) {
          return 1;
        }
        const QVariant stalePid = q.value(0);
        // Taken by this copy on a session it lost (the lock's own first run,
        // whose answer was lost, or a lock held before the loss): held on for
        // this copy by its present session.
        if (Internal::HostLayerU::holderIsThisCopy(db, stalePid.toLongLong())) {
          QSqlQuery take = RunSql(db,
                                  QStringLiteral("UPDATE \"Zorv_FuncLocks\" SET \"SPID\" = ? WHERE \"Identifier\" = ? "
                                                 "AND \"SecondKey\" = ? AND \"SPID\" = ?"),
                                  {own, identifier, secondKey, stalePid});
          if (take.numRowsAffected() == 1) {
            return 1;
          }
          continue;
        }
        // A lock whose holder is gone is stale and is taken over (only if
        // nobody took it over first).
        if (Internal::HostLayerU::holderGone(db, stalePid.toLongLong(), q.value(3).toString(), computer)) {
          QSqlQuery take = RunSql(
              db,
              QStringLiteral("UPDATE \"Zorv_FuncLocks\" SET \"SPID\" = ?, \"OperatorID\" = ?, \"LockTime\" = ?, "
                             "\"ComputerName\" = ? WHERE \"Identifier\" = ? AND \"SecondKey\" = ? AND \"SPID\" = ?"),
              {own, OperatorID, QDateTime::currentDateTime(), computer, identifier, secondKey, stalePid});
          if (take.numRowsAffected() == 1) {
            const QString text = QStringLiteral("Заключването на \"%1\" (%2) на спрял процес %3 е поето от процес %4")
                                     .arg(identifier)
                                     .arg(secondKey)
                                     .arg(stalePid.toLongLong())
                                     .arg(own);
            AddToLogFile(text);
            LogAdd(2, LogKindErrors, QString(), text);
            return 1;
          }
          continue;
        }
        holderSession = q.value(0);
        holderOperator = q.value(1);
        lockTime = q.value(2).toDateTime();
        return 2;
      }
      try {
        RunSql(db,
               QStringLiteral("INSERT INTO \"Zorv_FuncLocks\" (\"Identifier\", \"SecondKey\", \"SPID\", "
                              "\"OperatorID\", \"LockTime\", "
                              "\"ComputerName\") VALUES (?, ?, ?, ?, ?, ?)"),
               {identifier, secondKey, own, OperatorID, QDateTime::currentDateTime(), computer});
        return 1;
      } catch (const EQorSqlError& e) {
        if (e.error().kind == TDbErrorKind::ConnectionLost) {
          throw;
        }
        ClearPendingDbErrors(db);
        if (e.error().kind != TDbErrorKind::DuplicateKey) {
          return 3;
        }
        // Somebody locked it between the look and the insert: look again.
      }
    }
  } catch (const EQorSqlError& e) {
    // A lost connection is the caller's to restore (RunHostOperation).
    if (e.error().kind == TDbErrorKind::ConnectionLost) {
      throw;
    }
    ClearPendingDbErrors(db);
  }
  return 3;
}

int ZorvUnLockFunctionality(const QSqlDatabase& db, const QString& identifier, int secondKey, bool onlyOwn)
{
  if (onlyOwn && IsPostgres(db)) {
    // Also one taken on a session of this copy that outlived a lost
    // connection.
    RunSql(db,
           QStringLiteral("DELETE FROM \"Zorv_FuncLocks\" WHERE \"Identifier\" = ? AND \"SecondKey\" = ? AND "
                          "(\"SPID\" = ? OR \"SPID\" IN (SELECT pid FROM pg_stat_activity WHERE application_name = ?))"),
           {identifier, secondKey, GetServerSPID(db), HostSessionName(db)});
  } else if (onlyOwn) {
    RunSql(db,
           QStringLiteral(
               "DELETE FROM \"Zorv_FuncLocks\" WHERE \"Identifier\" = ? AND \"SecondKey\" = ? AND \"SPID\" = ?"),
           {identifier, secondKey, GetServerSPID(db)});
  } else {
    RunSql(db, QStringLiteral("DELETE FROM \"Zorv_FuncLocks\" WHERE \"Identifier\" = ? AND \"SecondKey\" = ?"),
           {identifier, secondKey});
  }
  return 0;
}

QString ZorvGetTableDisplayName(const QSqlDatabase& db, const QString& tableName)
{
  QSqlQuery q =
      RunSql(db, QStringLiteral("SELECT \"DisplayName\" FROM \"Zorv_TableDisplayNames\" WHERE \"TableName\" = ?"),
             {tableName});
  return q.next() ? q.value(0).toString() : QString();
}

int ZorvGetLastTableID(const QSqlDatabase& db, const QString& tableName)
{
  QSqlQuery q = RunSql(db, QStringLiteral("SELECT MAX(\"ID\") FROM %1").arg(QuoteSqlIdentifier(db, tableName)));
  return q.next() ? q.value(0).toInt() : 0;
}

QVariant ZorvGetMinDPDate(const QSqlDatabase& db)
{
  QSqlQuery q = RunSql(db, QStringLiteral("SELECT MIN(\"MinDate\") FROM \"Zorv_MinDPDate\""));
  return q.next() ? QVariant(q.value(0).toDateTime()) : QVariant();
}

TQorLogCommand MakeLogCommand(const QSqlDatabase& db, const QString& procedureName)
{
  // The entry's own key is the call's (ExecuteStoredProcedure).
  return [db, procedureName](const QVariantList& positions) { ExecuteStoredProcedure(db, procedureName, positions, -1); };
}

// ---- grids: identity and add-ins ----

void CreateGridHostTables(const QSqlDatabase& db)
{
  const QString id = Internal::HostLayerU::idColumn(db);
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_Grids\" (%1, \"UniqueKey\" VARCHAR(50) NOT NULL UNIQUE, "
                            "\"HasBlanks\" INTEGER NOT NULL DEFAULT 0)")
                 .arg(id));
  RunHostSchemaStep(db,
         QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_GridAddInTypes\" (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(50))"));
  // The add-ins' editor writes ShowInGridMenu as a flag: a boolean column
  // on PostgreSQL (which takes no flag into an integer), 0/1 on SQLite.
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_GridAddIns\" (%1, \"AddInProcedure\" VARCHAR(200), "
                            "\"Name\" VARCHAR(50), \"ID__Zorv_GridAddInTypes\" INTEGER, \"ID__Zorv_Grids\" INTEGER, "
                            "\"AddInTag\" INTEGER, \"ShowInGridMenu\" %2)")
                 .arg(id, IsPostgres(db) ? QStringLiteral("BOOLEAN NOT NULL DEFAULT FALSE")
                                         : QStringLiteral("INTEGER NOT NULL DEFAULT 0")));
}

int ZorvGetGridID(const QSqlDatabase& db, const QString& uniqueKey, bool addIfNotFound, bool& hasBlanks,
                  bool& hasAddIns)
{
  hasBlanks = false;
  hasAddIns = false;
  const QString key = uniqueKey.left(50);
  const auto find = [&]() -> int {
    QSqlQuery q =
        RunSql(db, QStringLiteral("SELECT \"ID\", \"HasBlanks\" FROM \"Zorv_Grids\" WHERE \"UniqueKey\" = ?"), {key});
    if (!q.next())
      return 0;
    hasBlanks = q.value(1).toInt() != 0;
    return q.value(0).toInt();
  };
  int gridId = find();
  if (gridId == 0 && addIfNotFound && !key.isEmpty()) {
    RunSql(db, QStringLiteral("INSERT INTO \"Zorv_Grids\" (\"UniqueKey\", \"HasBlanks\") VALUES (?, 0)"), {key});
    gridId = find();
  }
  if (gridId != 0) {
    QSqlQuery q =
        RunSql(db, QStringLiteral("SELECT COUNT(*) FROM \"Zorv_GridAddIns\" WHERE \"ID__Zorv_Grids\" = ?"), {gridId});
    hasAddIns = q.next() && q.value(0).toInt() > 0;
  }
  return gridId;
}

QString ZorvSelGridAddinsSql()
{
  return QStringLiteral("SELECT a.\"ID\", a.\"AddInProcedure\", a.\"Name\", a.\"ID__Zorv_GridAddInTypes\", t.\"Name\" "
                        "AS \"TypeName\", a.\"ID__Zorv_Grids\", "
                        "a.\"AddInTag\", a.\"ShowInGridMenu\" FROM \"Zorv_GridAddIns\" a "
                        "LEFT JOIN \"Zorv_GridAddInTypes\" t ON t.\"ID\" = a.\"ID__Zorv_GridAddInTypes\" "
                        "WHERE COALESCE(:AddInID, a.\"ID\") = a.\"ID\" AND COALESCE(:GridID, a.\"ID__Zorv_Grids\") = "
                        "a.\"ID__Zorv_Grids\" "
                        "ORDER BY a.\"ID\"");
}

// --- Rights of operators, additional-field metadata and user-structure descriptions

void CreateHostRightsAndMetadataTables(const QSqlDatabase& db)
{
  // A row of additional-field metadata is given the next ID when it comes
  // without one (SQLite's INTEGER PRIMARY KEY does that by itself).
  const QString rowId =
      IsPostgres(db) ? QStringLiteral("\"ID\" SERIAL PRIMARY KEY") : QStringLiteral("\"ID\" INTEGER PRIMARY KEY");
  const QStringList ddl = {
      QStringLiteral(
          "CREATE TABLE IF NOT EXISTS \"Zorv_SecureRights\" (\"OperatorID\" INTEGER NOT NULL, \"ObjKind\" INTEGER NOT "
          "NULL, \"ObjectID\" INTEGER NOT NULL, \"RightValue\" INTEGER, PRIMARY KEY (\"OperatorID\", \"ObjKind\", "
          "\"ObjectID\"))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_SNAddFields\" (%1, \"ID__N_StandartNom\" INTEGER, "
                     "\"Name\" VARCHAR(255), \"FieldName\" VARCHAR(128), \"FieldType\" INTEGER, \"Length\" INTEGER)")
          .arg(rowId),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_SNStandardFields\" (%1, \"ID__N_StandartNom\" "
                     "INTEGER, \"FieldName\" VARCHAR(128), \"Caption\" VARCHAR(255), \"Visible\" INTEGER)")
          .arg(rowId),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_TableAddFields\" (%1, "
                     "\"ID__Zorv_Tables\" INTEGER, "
                     "\"Name\" VARCHAR(255), \"FieldName\" VARCHAR(128), \"FieldType\" INTEGER, \"Length\" INTEGER)")
          .arg(rowId),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_DocCompAddFields\" (%1, \"CompKind\" INTEGER, "
                     "\"Name\" VARCHAR(255), \"FieldName\" VARCHAR(128), \"FieldType\" INTEGER, \"Length\" INTEGER)")
          .arg(rowId),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"D_US_Desc\" (\"ID\" INTEGER PRIMARY KEY, \"Period\" INTEGER, "
                     "\"NalType\" INTEGER, "
                     "\"Type\" INTEGER, \"Length\" INTEGER)"),
  };
  for (const QString& sql : ddl) {
    RunHostSchemaStep(db, sql);
  }
}

std::unique_ptr<SqlDataSet> SecureSelRightByObjKind(const QSqlDatabase& db, int objKind, int /*second*/,
                                                    int operatorID, int /*fourth*/)
{
  return CreateAdoDataSetByCommand(db,
                                   QStringLiteral("SELECT \"ObjectID\", \"RightValue\" FROM \"Zorv_SecureRights\" "
                                                  "WHERE \"ObjKind\" = ? AND \"OperatorID\" = ? ORDER BY \"ObjectID\""),
                                   {objKind, operatorID});
}

std::unique_ptr<SqlDataSet> SecureSelRightsByOperator(const QSqlDatabase& db, int operatorID, bool /*flag*/)
{
  return CreateAdoDataSetByCommand(
      db,
      QStringLiteral("SELECT \"ObjKind\", \"ObjectID\", \"RightValue\" FROM \"Zorv_SecureRights\" "
                     "WHERE \"OperatorID\" = ? ORDER BY \"ObjKind\", \"ObjectID\""),
      {operatorID});
}

std::unique_ptr<SqlDataSet> SelStandartNomAddFields(const QSqlDatabase& db, int nomID)
{
  return CreateAdoDataSetByCommand(
      db, QStringLiteral("SELECT * FROM \"Zorv_SNAddFields\" WHERE \"ID__N_StandartNom\" = ? ORDER BY \"ID\""),
      {nomID});
}

std::unique_ptr<SqlDataSet> SelStandartNomSNFields(const QSqlDatabase& db, int nomID)
{
  return CreateAdoDataSetByCommand(
      db, QStringLiteral("SELECT * FROM \"Zorv_SNStandardFields\" WHERE \"ID__N_StandartNom\" = ? ORDER BY \"ID\""),
      {nomID});
}

std::unique_ptr<SqlDataSet> SelTableAddFields(const QSqlDatabase& db, int tableID)
{
  return CreateAdoDataSetByCommand(
      db, QStringLiteral("SELECT * FROM \"Zorv_TableAddFields\" WHERE \"ID__Zorv_Tables\" = ? ORDER BY \"ID\""),
      {tableID});
}

std::unique_ptr<SqlDataSet> DocSelCompAddFd(const QSqlDatabase& db, int compKind)
{
  return CreateAdoDataSetByCommand(
      db, QStringLiteral("SELECT * FROM \"Zorv_DocCompAddFields\" WHERE \"CompKind\" = ? ORDER BY \"ID\""), {compKind});
}

std::unique_ptr<SqlDataSet> SelUserStructureKeyDescriptions(const QSqlDatabase& db)
{
  return CreateAdoDataSetByCommand(db, QStringLiteral("SELECT \"ID\", \"Type\", \"Length\" FROM \"D_US_Desc\" WHERE "
                                                      "\"Period\" = 2 AND \"NalType\" = 3 ORDER BY \"ID\""));
}

// ---- procedures that return rows ----

namespace Internal::HostLayerU {

QHash<QString, TRowsProcedure>& rowsProcedures()
{
  static QHash<QString, TRowsProcedure> procs;
  return procs;
}

} // namespace Internal::HostLayerU

TRowsProcedure FindRowsProcedure(const QString& name)
{
  return Internal::HostLayerU::rowsProcedures().value(name.toLower());
}

void RegisterRowsProcedure(const QString& name, TRowsProcedure procedure)
{
  Internal::HostLayerU::rowsProcedures().insert(name.toLower(), std::move(procedure));
}

void TQorStoredProcDataSet::doOpen()
{
  const TRowsProcedure procedure = FindRowsProcedure(procedureName);
  if (!procedure)
    throw EQorDatabaseError(QStringLiteral("Не е открита съхранената процедура \"%1\"!").arg(procedureName));
  QVariantList values;
  for (const TQorParameter& p : parameters)
    if (p.direction != TParameterDirection::ReturnValue)
      values << p.value;
  RunHostOperation(connection(), [&] {
    query_ = procedure(connection(), values);
    SqlDataSet::doOpen();
  });
}

void TQorStoredProcDataSet::bindSelect(QSqlQuery& query) const
{
  for (qsizetype i = 0; i < query_.values.size(); ++i)
    query.bindValue(int(i), SqlParameterValue(query_.values.at(i)));
}

// --- Tables read by the print designer

void CreatePrintDesignerHostTables(const QSqlDatabase& db)
{
  const QString blob = IsPostgres(db) ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
  const QStringList ddl = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS N_UserNom (ID INTEGER PRIMARY KEY, Name VARCHAR(255))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS N_UserStr (ID INTEGER PRIMARY KEY, Name VARCHAR(255))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS N_StandartNom (ID INTEGER PRIMARY KEY, Name VARCHAR(255), "
                     "TableName VARCHAR(128))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS Operators (ID INTEGER PRIMARY KEY, Name VARCHAR(255), Picture %1)")
          .arg(blob),
      QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_Variables (ID INTEGER PRIMARY KEY, Name VARCHAR(255), "
                     "Value TEXT)"),
  };
  for (const QString& sql : ddl) {
    RunHostSchemaStep(db, sql);
  }
}
