#include "EditorPagesInstall.h"

#include "EditorPageHooks.h"
#include "FixedTablesPage.h"
#include "SprNastU.h"

void InstallEditorPageHooks()
{
  EditorPageHooks& hooks = ReportEditorPageHooks();
  if (!hooks.fixedTablesPage)
    hooks.fixedTablesPage = [](TDmM& dm, QWidget* parent) { return MakeFixedTablesPage(dm, parent); };
  if (!hooks.outputSettings)
    hooks.outputSettings = [](TDmM& dm, int reportNumber, QWidget* parent) {
      TSprNast window(dm, reportNumber, parent);
      window.exec();
    };
}
