/*
 * Opens the folder's database for each call, runs one catalogue task on it and closes in the error
 * handling, so a host needs no knowledge of the classes behind it. The window export turns the
 * host's plain callbacks and context pointer into function objects, and frames the modal window
 * with loading and saving its state.
 */
#include "FiddorLibraryExports.h"

#include "FiddorCatalogue.h"
#include "FolderDatabase.h"
#include "GlobalUMessages.h"
#include "LegacyStoreForm.h"
#include "QorException.h"
#include "TSprExpl.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlDatabase>

namespace Internal::FiddorLibraryExportsImpl {

// The work returns nothing, so an export with a result sets a captured variable before an
// exception can cut the work short.
template <typename Work>
void guarded(Work&& work)
{
  try {
    work();
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

} // namespace Internal::FiddorLibraryExportsImpl

void OperatorSpr(const QString& path, const QString& formStateName, int operatorId, DataSet* operators,
                 FiddorEditReportProc editReport, FiddorRunReportProc runReport, void* context, bool fullRights)
{
  Internal::FiddorLibraryExportsImpl::guarded([&] {
    FolderDatabase folder(path, QStringLiteral("Fiddor"));
    CreateFiddorTablesIn(folder.db(), false);
    // Stays empty when the host gives no callback; the window tests for that before calling.
    FiddorEditReport edit;
    if (editReport) {
      edit = [=](QString& name, QString& definition) { return editReport(context, &name, &definition); };
    }
    FiddorRunReport run;
    if (runReport) {
      run = [=](const QString& name, const QString& definition) { runReport(context, name, definition); };
    }
    TSprExpl window(folder.db(), operatorId, operators, edit, run, fullRights, QApplication::activeWindow());
    window.StoreForm1->LoadByName(operatorId, formStateName);
    window.LoadView();
    window.exec();
    // The operator may have been changed in the window, so the state is saved under the one
    // current at closing, not under operatorId.
    window.StoreForm1->SaveByName(window.Catalogue().operatorId(), formStateName);
    window.SaveView();
  });
}

void CreateFiddorTables(const QString& path)
{
  Internal::FiddorLibraryExportsImpl::guarded([&] {
    FolderDatabase folder(path, QStringLiteral("Fiddor"));
    CreateFiddorTablesIn(folder.db(), true);
  });
}

void Create_TBL(const QSqlDatabase* database)
{
  Internal::FiddorLibraryExportsImpl::guarded([&] {
    if (!database) {
      throw EQorException(QStringLiteral("Не е зададена база данни!"));
    }
    // The called export has its own guard, so a failure there is shown once and does not come back
    // here.
    CreateFiddorTables(QFileInfo(database->databaseName()).absolutePath());
  });
}

int GetCount_PreInd_TBL(const QSqlDatabase* /*database*/) { return FiddorTableCount(); }

bool PreInd_TBL(const QSqlDatabase* /*database*/, const QString& path, QStringList* log, FiddorProgressProc progress,
                void* progressContext)
{
  // Remains false when opening the folder or the repair raises an error.
  bool result = false;
  Internal::FiddorLibraryExportsImpl::guarded([&] {
    FolderDatabase folder(path, QStringLiteral("Fiddor"));
    QStringList ownLog;
    result = RepairFiddorTables(folder.db(), log ? *log : ownLog,
                                [&](int index) { return progress ? progress(progressContext, index) : false; });
  });
  return result;
}
