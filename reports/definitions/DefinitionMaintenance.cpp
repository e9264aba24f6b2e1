/*
 * Repairs definition tables in place by rebuilding their indexes and bringing their key counters
 * up to date, with one transaction per table. The run over all tables asks the callback before
 * each one and hands it to the single-table function, which takes an exclusive lock and lets
 * rebuild do the work on the same connection. Lock, rebuild and commit thus share one transaction,
 * and a failure during the work rolls that table back. Compaction waits until after the loop,
 * since VACUUM cannot run inside a transaction.
 */
#include "DefinitionMaintenance.h"

#include "DefinitionTables.h"
#include "HostLayerU.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Internal::DefinitionMaintenanceImpl {

// How long a repair waits for another connection's lock, in milliseconds.
constexpr int LockWaitMs = 200;

// PostgreSQL folds unquoted names to lower case, so mixed-case columns such as FromPos must be
// quoted.
QString quoted(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

// The connection's busy timeout while the repair runs (SQLite).
class BusyTimeout {
public:
  BusyTimeout(const QSqlDatabase& db, int ms) : db_(db)
  {
    // The old value is read before the new one is set, so that the destructor can put it back on
    // the connection.
    QSqlQuery q(db_);
    if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next()) {
      old_ = q.value(0).toInt();
    }
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
  }
  ~BusyTimeout()
  {
    QSqlQuery q(db_);
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(old_));
  }

private:
  QSqlDatabase db_;
  int old_ = 0;
};

// Raises the table's autoincrement counter to its largest key when it lags.
bool raiseCounter(const QSqlDatabase& db, const DefinitionTable& table)
{
  // The empty test must come first, because front() on an empty vector is undefined.
  if (table.columns.empty() || table.columns.front().kind != '+') {
    return true; // no counter
  }
  QSqlQuery q(db);
  const QString name = QLatin1String(table.name);
  const QString key = QLatin1String(table.key());
  if (!q.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(quoted(key), quoted(name))) || !q.next()) {
    return false;
  }
  // MAX over an empty table gives NULL; with no key to go by, the counter stays as it is.
  if (q.value(0).isNull()) {
    return true;
  }
  const qint64 largest = q.value(0).toLongLong();
  if (IsPostgres(db)) {
    // pg_get_serial_sequence reads its first argument as an identifier and its second literally,
    // so the table name goes in quoted and the column name plain. A NULL answer means the column
    // owns no sequence and counts as a failure.
    q.prepare(QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"));
    q.addBindValue(quoted(name));
    q.addBindValue(key);
    if (!q.exec() || !q.next() || q.value(0).isNull()) {
      return false;
    }
    const QString sequence = q.value(0).toString();
    if (!q.exec(QStringLiteral("SELECT last_value, is_called FROM %1").arg(sequence)) || !q.next()) {
      return false;
    }
    const qint64 last = q.value(0).toLongLong();
    const bool called = q.value(1).toBool();
    // While is_called is false the sequence hands out last_value itself next, so equality is a lag
    // too: with largest 7, last_value 7 and not called, key 7 would come again. setval with true
    // makes the next key 8.
    if (largest > last || (largest == last && !called)) {
      q.prepare(QStringLiteral("SELECT setval(?::regclass, ?, true)"));
      q.addBindValue(sequence);
      q.addBindValue(largest);
      return q.exec();
    }
    return true;
  }
  q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
  q.addBindValue(name);
  if (!q.exec()) {
    return false;
  }
  if (!q.next()) {
    q.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
    q.addBindValue(name);
    q.addBindValue(largest);
    return q.exec();
  }
  if (q.value(0).toLongLong() < largest) {
    q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"));
    q.addBindValue(largest);
    q.addBindValue(name);
    return q.exec();
  }
  return true;
}

// The work inside the table's transaction.
bool rebuild(const QSqlDatabase& db, const DefinitionTable& table, QStringList& log)
{
  QSqlQuery q(db);
  const QString name = QLatin1String(table.name);
  if (!IsPostgres(db)) {
    // The check runs before an index is dropped. A healthy table yields the single row "ok"; other
    // text reports a problem and ends the repair.
    if (!q.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(quoted(name)))) {
      return false;
    }
    while (q.next()) {
      if (q.value(0).toString() != QLatin1String("ok")) {
        log << QStringLiteral("Преиндексиране/Пакетиране - Таблицата \"%1\" не може да бъде пакетирана!").arg(name);
        return false;
      }
    }
  }
  for (const DefinitionIndex& index : table.indexes) {
    // This must match the name CreateDefinitionIndexSql builds, such as sprf_spri2. Its CREATE
    // INDEX IF NOT EXISTS would otherwise leave the old index standing.
    const QString indexName = name + QLatin1Char('_') + QLatin1String(index.name);
    if (!q.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(indexName)))) {
      return false;
    }
  }
  for (const QString& sql : CreateDefinitionIndexSql(db, table)) {
    if (!q.exec(sql)) {
      return false;
    }
  }
  const QString reindex = IsPostgres(db) ? QStringLiteral("REINDEX TABLE %1") : QStringLiteral("REINDEX %1");
  return q.exec(reindex.arg(quoted(name))) && raiseCounter(db, table);
}

} // namespace Internal::DefinitionMaintenanceImpl

int RepairedDefinitionTableCount() { return int(DefinitionTables().size()); }

bool RepairDefinitionTable(const QSqlDatabase& db, const QString& tableName, QStringList& log)
{
  // A name outside the definition tables raises EQorException here instead of returning false.
  return RepairDefinitionTable(db, DefinitionTableNamed(tableName), log);
}

bool RepairDefinitionTable(const QSqlDatabase& db, const DefinitionTable& table, QStringList& log)
{
  using namespace Internal::DefinitionMaintenanceImpl;
  const QString name = QLatin1String(table.name);
  // A missing table fails without a log line of its own; the run over all tables adds the error
  // line.
  if (!DefinitionTableExists(db, name)) {
    return false;
  }
  QSqlQuery q(db);
  const QString inUse = QStringLiteral("Преиндексиране/Пакетиране - Таблицата \"%1\" се използва!").arg(name);
  if (IsPostgres(db)) {
    if (!q.exec(QStringLiteral("BEGIN"))) {
      return false;
    }
    // SET LOCAL ends with the transaction, so the session's own lock_timeout comes back by itself.
    // A failed statement leaves a PostgreSQL transaction aborted, hence the ROLLBACK before the
    // connection is used again.
    if (!q.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(LockWaitMs))
        || !q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(quoted(name)))) {
      log << inUse;
      q.exec(QStringLiteral("ROLLBACK"));
      return false;
    }
  } else {
    // The short timeout covers only the wait for the lock and is put back at the end of this
    // block, before the rebuild. A refused BEGIN EXCLUSIVE opens no transaction, so nothing is
    // rolled back.
    BusyTimeout wait(db, LockWaitMs);
    if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
      log << inUse;
      return false;
    }
  }
  if (!rebuild(db, table, log) || !q.exec(QStringLiteral("COMMIT"))) {
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
  }
  return true;
}

bool RepairDefinitionTables(const QSqlDatabase& db, QStringList& log, const RepairProgress& progress)
{
  return RepairDefinitionTables(db, DefinitionTables(), log, progress);
}

bool RepairDefinitionTables(const QSqlDatabase& db, const std::vector<DefinitionTable>& tables, QStringList& log,
                            const RepairProgress& progress)
{
  bool result = true;
  int processed = 0;
  for (const DefinitionTable& table : tables) {
    // The callback gets the zero-based index of the next table, failed tables counted. A stop
    // returns the result so far, which is true when no earlier table failed, and skips the
    // compaction.
    if (progress && progress(processed)) {
      log << QStringLiteral("Процеса по преиндексация е прекъснат!");
      return result;
    }
    const QString name = QLatin1String(table.name);
    if (!RepairDefinitionTable(db, table, log)) {
      log << QStringLiteral("Грешка при преиндексиране на %1!").arg(name);
      result = false;
    }
    ++processed;
  }
  if (result) {
    QSqlQuery q(db);
    bool compacted = true;
    if (IsPostgres(db)) {
      for (const DefinitionTable& table : tables) {
        // After the first failure the && skips the VACUUM of the remaining tables.
        compacted = compacted && q.exec(QStringLiteral("VACUUM \"%1\"").arg(QLatin1String(table.name)));
      }
    } else {
      Internal::DefinitionMaintenanceImpl::BusyTimeout wait(db, Internal::DefinitionMaintenanceImpl::LockWaitMs);
      compacted = q.exec(QStringLiteral("VACUUM"));
    }
    if (!compacted) {
      log << QStringLiteral("Грешка при пакетиране на таблиците на справките!");
      result = false;
    }
  }
  if (progress) {
    progress(processed);
  }
  return result;
}
