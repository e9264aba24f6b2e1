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

QHash<QString, TDbError>& pending()
{
  static QHash<QString, TDbError> errors;
  return errors;
}

QString dq(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The hourglass while a helper runs; the previous cursor comes back also on error.
class WaitCursor {
public:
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

// The index of table whose columns are exactly these (SQLite).
QString sqliteIndexByColumns(const QSqlDatabase& db, const QString& table, const QStringList& columns)
{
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

} // namespace Internal::GlobalDBU

EQorSqlError::EQorSqlError(TDbError error) : EQorDatabaseError(error.message), error_(std::move(error)) {}

TDbError ClassifySqlError(const QSqlDatabase& db, const QSqlQuery& query, const QString& sql,
                          const QVariantList& values)
{
  TDbError e;
  const QSqlError err = query.lastError().isValid() ? query.lastError() : db.lastError();
  e.message = err.databaseText().isEmpty() ? err.text() : err.databaseText();
  if (e.message.isEmpty()) {
    e.message = QStringLiteral("Connection failure");
  }
  const QString state = err.nativeErrorCode();
  // SQLite reports every failed step as a connection error: only a closed
  // connection or an unreadable file counts as lost there.
  const bool lost = !db.isOpen() ||
                    (IsPostgres(db) ? err.type() == QSqlError::ConnectionError || state.startsWith(QLatin1String("08")) ||
                                          state == QLatin1String("57P01")
                                    : state == QLatin1String("10") || state == QLatin1String("14") ||
                                          state == QLatin1String("26"));
  if (lost) {
    e.kind = TDbErrorKind::ConnectionLost;
    e.nativeError = 11;
    return e;
  }
  if (IsPostgres(db)) {
    if (state == QLatin1String("23505")) {
      static const QRegularExpression re(QStringLiteral("unique constraint \"([^\"]+)\""));
      e.kind = TDbErrorKind::DuplicateKey;
      e.nativeError = 2601;
      e.indexName = re.match(e.message).captured(1);
      QSqlQuery q(db);
      q.prepare(QStringLiteral("SELECT tablename FROM pg_indexes WHERE indexname = ?"));
      q.addBindValue(e.indexName);
      if (q.exec() && q.next()) {
        e.tableName = q.value(0).toString();
      }
    } else if (state == QLatin1String("23503")) {
      static const QRegularExpression re(QStringLiteral("on table \"([^\"]+)\"\\s*$"));
      e.kind = TDbErrorKind::RefOnDelete;
      e.nativeError = 547;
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
    for (const QString& part : um.captured(1).split(QLatin1Char(','))) {
      const QString p = part.trimmed();
      e.tableName = p.section(QLatin1Char('.'), 0, 0);
      columns << p.section(QLatin1Char('.'), 1);
    }
    e.indexName = Internal::GlobalDBU::sqliteIndexByColumns(db, e.tableName, columns);
  } else if (e.message.contains(QLatin1String("FOREIGN KEY constraint failed")) &&
             sql.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive)) {
    e.kind = TDbErrorKind::RefOnDelete;
    e.nativeError = 547;
    e.tableName = Internal::GlobalDBU::sqliteReferencingTable(db, sql, values);
  }
  return e;
}

QSqlQuery RunSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
  QSqlQuery q(db);
  bool ok = db.isOpen() && q.prepare(sql);
  if (ok) {
    for (const QVariant& v : values) {
      q.addBindValue(v);
    }
    ok = q.exec();
  }
  if (!ok) {
    TDbError e = ClassifySqlError(db, q, sql, values);
    e.connectionName = db.connectionName();
    SetPendingDbError(db, e);
    throw EQorSqlError(std::move(e));
  }
  return q;
}

int PendingDbErrorCount(const QSqlDatabase& db)
{
  return db.isValid() && Internal::GlobalDBU::pending().contains(db.connectionName()) ? 1 : 0;
}

TDbError PendingDbError(const QSqlDatabase& db)
{
  return db.isValid() ? Internal::GlobalDBU::pending().value(db.connectionName()) : TDbError();
}

void SetPendingDbError(const QSqlDatabase& db, const TDbError& error)
{
  if (db.isValid()) {
    Internal::GlobalDBU::pending().insert(db.connectionName(), error);
  }
}

void ClearPendingDbErrors(const QSqlDatabase& db)
{
  if (db.isValid()) {
    Internal::GlobalDBU::pending().remove(db.connectionName());
  }
}

void CheckForAdoErrors(const QSqlDatabase& db)
{
  if (PendingDbErrorCount(db) == 0) {
    return;
  }
  EQorSqlError e(PendingDbError(db));
  ClearPendingDbErrors(db);
  throw e;
}

void CheckForMainAdoErrors() { CheckForAdoErrors(MainAdoConnection); }
void CheckForPackAdoErrors() { CheckForAdoErrors(PackAdoConnection); }

bool CheckForConnectionFall(const std::exception& e)
{
  const auto* db = dynamic_cast<const EQorDatabaseError*>(&e);
  if (!db) {
    return false;
  }
  const auto* sql = dynamic_cast<const EQorSqlError*>(&e);
  if (sql && sql->error().kind == TDbErrorKind::ConnectionLost) {
    return true;
  }
  for (const QSqlDatabase& c : {MainAdoConnection, PackAdoConnection}) {
    if (PendingDbErrorCount(c) > 0 && PendingDbError(c).nativeError == 11) {
      return true;
    }
  }
  return db->message().toUpper() == QLatin1String("CONNECTION FAILURE");
}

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
  static const Family families[] = {{"", "NomUnique", "Zorv_StNomUniques"},
                                    {"N_UserNom", "Unique", "D_UN_Unique"},
                                    {"N_UserStr", "USUnique", "D_US_Unique"}};
  const TDbError& err = sql->error();
  if (!PackAdoConnection.isValid() || err.connectionName != PackAdoConnection.connectionName()) {
    return true;
  }
  try {
    for (const Family& f : families) {
      if (!err.tableName.startsWith(QLatin1String(f.tablePrefix), Qt::CaseInsensitive) ||
          !err.indexName.startsWith(QLatin1String(f.indexPrefix), Qt::CaseInsensitive)) {
        continue;
      }
      const QString rest = err.indexName.mid(int(qstrlen(f.indexPrefix)));
      int n = 0;
      while (n < rest.size() && rest.at(n).isDigit()) {
        ++n;
      }
      if (n == 0) {
        continue;
      }
      QSqlQuery q = RunSql(PackAdoConnection,
                           QStringLiteral("SELECT Name FROM %1 WHERE ID = ?").arg(QLatin1String(f.nameTable)),
                           {rest.left(n).toInt()});
      if (q.next()) {
        text = q.value(0).toString();
        break;
      }
    }
  } catch (const std::exception&) {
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
  if (table.isEmpty()) {
    return true;
  }
  try {
    text = QStringLiteral(" в таблица ") + Internal::GlobalDBU::dq(table);
    const QString display =
        ExecutePackStoredProcedure(QStringLiteral("ZorvGetTableDisplayName"), {table}, 0).toString();
    if (!display.isEmpty()) {
      text += display.left(1).toUpper() == QStringLiteral("В") ? QStringLiteral(" във ") : QStringLiteral(" в ");
      text += display;
    }
  } catch (const std::exception&) {
    ClearPendingDbErrors(PackAdoConnection);
  }
  return true;
}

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
  return resultIndex < 0 ? QVariant() : out.value(resultIndex);
}

QVariantList ExecuteStoredProcedureAll(const QSqlDatabase& db, const QString& procName, const QVariantList& params)
{
  Internal::GlobalDBU::WaitCursor wait;
  const TStoredProcedure proc = FindStoredProcedure(procName);
  if (!proc) {
    TDbError e;
    e.kind = TDbErrorKind::MissingProcedure;
    e.nativeError = 2812;
    e.message = QStringLiteral("Could not find stored procedure '%1'.").arg(procName);
    SetPendingDbError(db, e);
  }
  QVariantList out;
  if (proc) {
    out = proc(db, params);
  }
  CheckForAdoErrors(db);
  return out;
}

QVariant ExecutePackStoredProcedure(const QString& procName, const QVariantList& params, int resultIndex)
{
  return ExecuteStoredProcedure(PackAdoConnection, procName, params, resultIndex);
}

void ExecuteAdoCommand(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
  Internal::GlobalDBU::WaitCursor wait;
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
  CommandDataSet(const QSqlDatabase& db, const QVariantList& values) : SqlDataSet(db), values_(values) {}

protected:
  void bindSelect(QSqlQuery& query) const override
  {
    for (const QVariant& v : values_)
      query.addBindValue(v);
  }

private:
  QVariantList values_;
};

} // namespace Internal::GlobalDBU

std::unique_ptr<SqlDataSet> CreateAdoDataSetByCommand(const QSqlDatabase& db, const QString& sql,
                                                      const QVariantList& values)
{
  Internal::GlobalDBU::WaitCursor wait;
  auto ds = std::make_unique<Internal::GlobalDBU::CommandDataSet>(db, values);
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
  return ExecutePackStoredProcedure(QStringLiteral("ZorvGetMinDPDate"), {QVariant()}, 1).toDateTime();
}

QString DateToSQLDateString(const QDate& date)
{
  return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString DateToSQLDateString(const QDateTime& date) { return DateToSQLDateString(date.date()); }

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
  return QLatin1Char('"') + name + QLatin1Char('"');
}

QString TempTableName(const QString& name)
{
  const QString n = name.startsWith(QLatin1Char('#')) ? name : QLatin1Char('#') + name;
  QuoteIdentifier(n);
  return n;
}

void DropTempTable(const QString& name)
{
  const QString n = QuoteIdentifier(TempTableName(name));
  ExecutePackAdoCommand((IsPostgres(PackAdoConnection) ? QStringLiteral("DROP TABLE IF EXISTS pg_temp.")
                                                       : QStringLiteral("DROP TABLE IF EXISTS temp.")) +
                        n);
}

bool TempTableExists(const QString& name)
{
  const QString n = TempTableName(name);
  QSqlQuery q = IsPostgres(PackAdoConnection)
                    ? RunSql(PackAdoConnection,
                             QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname LIKE 'pg_temp%' AND "
                                            "tablename = ?"),
                             {n})
                    : RunSql(PackAdoConnection, QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE name = ?"),
                             {n});
  return q.next();
}

void MakeBackupCurrentPacket(const QString& text, bool flag)
{
  using Proc = void (*)(const QString&, bool, bool, bool);
  if (auto p = reinterpret_cast<Proc>(FindLoadedDllFunction(QStringLiteral("QorMain.dll"), "MakeBackupCurrentPack"))) {
    p(text, flag, true, true);
  }
}
