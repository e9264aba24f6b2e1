#pragma once
// The exports of Fiddor, the operators' report catalogue library, for a host
// program that binds them by name. Texts are QString; the tables live in
// the folder's data.sqlite. No exception leaves an export: an error is shown
// in an error box.

#include "fiddor_global.h"

#include <QString>
#include <QStringList>

class DataSet;
class QSqlDatabase;

// Progress of the table repair: called with the index of the table about to
// be repaired (0, 1, 2) and once more with the count at the end; true asks
// the repair to stop. context is the caller's own pointer, handed back.
using FiddorProgressProc = bool (*)(void* context, int index);
// Edits a report: name and definition come in (both empty for a new report)
// and go back; true accepts them.
using FiddorEditReportProc = bool (*)(void* context, QString* name, QString* definition);
// Runs the report of that name and definition.
using FiddorRunReportProc = void (*)(void* context, const QString& name, const QString& definition);

extern "C" {
// The catalogue window "Справки" of the operator over the tables in path
// (created when missing), modal. formStateName: "<ini>?<tables>" or one name
// for both. operators: rows with the fields Op and OpName for the operator
// chooser (full rights only). context is handed back to both callbacks.
FIDDOR_EXPORT void OperatorSpr(const QString& path, const QString& formStateName, int operatorId, DataSet* operators,
                               FiddorEditReportProc editReport, FiddorRunReportProc runReport, void* context,
                               bool fullRights);
// Creates the three catalogue tables in the folder, replacing existing ones (their rows are lost).
FIDDOR_EXPORT void CreateFiddorTables(const QString& path);
// CreateFiddorTables on the folder of the connection's database file.
FIDDOR_EXPORT void Create_TBL(const QSqlDatabase* database);
// The number of tables PreInd_TBL repairs (3).
FIDDOR_EXPORT int GetCount_PreInd_TBL(const QSqlDatabase* database);
// Repairs FiddorEl, OpSStrTr and OpSNast of the folder; true when every table
// was repaired. The log gets a line per failure and the stop line; progress may be null.
FIDDOR_EXPORT bool PreInd_TBL(const QSqlDatabase* database, const QString& path, QStringList* log,
                              FiddorProgressProc progress, void* progressContext);
}

using OperatorSprProc = decltype(OperatorSpr);
using CreateFiddorTablesProc = decltype(CreateFiddorTables);
using CreateTBLProc = decltype(Create_TBL);
using FiddorGetCountPreIndTBLProc = decltype(GetCount_PreInd_TBL);
using FiddorPreIndTBLProc = decltype(PreInd_TBL);
