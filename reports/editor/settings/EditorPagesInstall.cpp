#include "EditorPagesInstall.h"

#include "EditorPageHooks.h"
#include "FormulaDialogs.h"
#include "FormulaWords.h"
#include "ObjectEditors.h"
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
  // The fixed table's object editors choose reserved words from the
  // definition editor's list (formula or condition words).
  if (!ReservedWordChooserHook())
    ReservedWordChooserHook() = [](QWidget* owner, bool conditionList) {
      TChop chop(owner);
      chop.Tag = conditionList ? ConditionWordsTag : 1;
      chop.exec();
      return chop.Chosen();
    };
}
