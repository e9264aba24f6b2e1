#pragma once
// The report-definition editor's fixed-table tab and its output settings
// window live in folders of their own (fixed/, settings/). The editor reaches
// them through these hooks, which the library's entry installs, so that the
// editor window builds and tests without them.

#include "vaziruv_global.h"

#include <functional>
#include <memory>

class QWidget;
class TDmM;

// The page of the tab "Фиксирани таблици", owned by the editor.
class VAZIRUV_EXPORT TFixedTablesPage {
public:
  virtual ~TFixedTablesPage();
  // The tab's widget (owned by the page; the editor puts it into its tab).
  virtual QWidget* Widget() = 0;
  // (Re)loads the fixed table of the given report: at creation and whenever
  // another report becomes current.
  virtual void SetReport(int reportNumber) = 0;
  // The tab is left: saves the fixed table of the current report.
  virtual void Leave() = 0;
  // "  Активна": the editor's test run applies the fixed table only then.
  virtual bool Active() const = 0;
};

struct EditorPageHooks {
  // Makes the fixed-table page over the editor's data module.
  std::function<std::unique_ptr<TFixedTablesPage>(TDmM& dm, QWidget* parent)> fixedTablesPage;
  // The output settings window of one report, modal over parent.
  std::function<void(TDmM& dm, int reportNumber, QWidget* parent)> outputSettings;
};
VAZIRUV_EXPORT EditorPageHooks& ReportEditorPageHooks();
