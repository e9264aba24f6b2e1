#include "FiddorLibraryExports.h"

#include "FiddorCatalogue.h"
#include "FolderDatabase.h"
#include "GlobalUMessages.h"
#include "QorException.h"

#include <QFileInfo>
#include <QSqlDatabase>

namespace Internal::FiddorLibraryExportsImpl {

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
    CreateFiddorTables(QFileInfo(database->databaseName()).absolutePath());
  });
}

int GetCount_PreInd_TBL(const QSqlDatabase* /*database*/) { return FiddorTableCount(); }

bool PreInd_TBL(const QSqlDatabase* /*database*/, const QString& path, QStringList* log, FiddorProgressProc progress,
                void* progressContext)
{
  bool result = false;
  Internal::FiddorLibraryExportsImpl::guarded([&] {
    FolderDatabase folder(path, QStringLiteral("Fiddor"));
    QStringList ownLog;
    result = RepairFiddorTables(folder.db(), log ? *log : ownLog,
                                [&](int index) { return progress ? progress(progressContext, index) : false; });
  });
  return result;
}
