#pragma once
// The repair of the ten report-definition tables a host asks for (the
// exports PreInd_TBL and GetCount_PreInd_TBL).
//
// For each table, in the order of DefinitionTables(): the progress callback
// is asked first (true stops the run: the log gets "Процеса по преиндексация
// е прекъснат!" and the run ends without the final callback); then, inside
// one transaction that holds the table alone (a short wait for other
// connections): the integrity check (SQLite), the table's indexes made anew,
// REINDEX, and the autoincrement counter raised to the largest key when it
// lags behind (it is never lowered, so a deleted report's number is not
// given again). A table another connection holds is logged
// "Преиндексиране/Пакетиране - Таблицата "<table>" се използва!"; any failure
// adds "Грешка при преиндексиране на <table>!", makes the result false and
// the run goes on. When every table was repaired the database is compacted
// (VACUUM) once. The final callback gets the number of tables processed.
// No file is deleted and no row is lost: a failing table is rolled back.
// Runs on SQLite and PostgreSQL connections.

#include "vaziruv_global.h"

#include "DefinitionTables.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <vector>

// Returns true to stop the run.
using RepairProgress = std::function<bool(int index)>;

// The number of tables the repair walks (10).
VAZIRUV_EXPORT int RepairedDefinitionTableCount();
// The repair of every table; true when each one was repaired.
VAZIRUV_EXPORT bool RepairDefinitionTables(const QSqlDatabase& db, QStringList& log, const RepairProgress& progress);
// The repair of one table (the in-use line goes to the log; the caller logs the error line).
VAZIRUV_EXPORT bool RepairDefinitionTable(const QSqlDatabase& db, const QString& table, QStringList& log);
// The same repair over another library's tables described like the definition tables.
VAZIRUV_EXPORT bool RepairDefinitionTables(const QSqlDatabase& db, const std::vector<DefinitionTable>& tables,
                                           QStringList& log, const RepairProgress& progress);
VAZIRUV_EXPORT bool RepairDefinitionTable(const QSqlDatabase& db, const DefinitionTable& table, QStringList& log);
