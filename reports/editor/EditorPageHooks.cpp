/*
 * Keeps one shared set of hooks, created on first use.
 */
#include "EditorPageHooks.h"

TFixedTablesPage::~TFixedTablesPage() = default;

EditorPageHooks& ReportEditorPageHooks() {
  static EditorPageHooks hooks;
  return hooks;
}
