#include "EditorPagesInstall.h"

#include "EditorPageHooks.h"
#include "FixedTablesPage.h"

void InstallEditorPageHooks()
{
  EditorPageHooks& hooks = ReportEditorPageHooks();
  if (!hooks.fixedTablesPage)
    hooks.fixedTablesPage = [](TDmM& dm, QWidget* parent) { return MakeFixedTablesPage(dm, parent); };
}
