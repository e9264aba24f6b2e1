/*
 * Loads a report description by number, runs it on the data set of the call context and shows the
 * result in a modal window, repeating while the user wants to change the parameters. Each round
 * loads a fresh description, while the last parameter texts are cleared only before the first. A
 * run's success is read from the result table, which TestRunReport removes on failure.
 */
#include "ReportResultRoad.h"

#include "BusyCursor.h"
#include "GlobalUMessages.h"
#include "ObjRefU.h"
#include "ReportCallContext.h"
#include "ReportParams.h"
#include "ReportRun.h"
#include "SqlDataSet.h"
#include "Tsprrez.h"
#include "UdmM.h"

#include <QApplication>

std::unique_ptr<TSprDescription> LoadReportDescription(TDmM& dm, int number)
{
  auto description = std::make_unique<TSprDescription>();
  description->LoadFromTables(dm.definitions(), number);
  description->LoadFixedTable(number);
  return description;
}

bool TestRunReport(TSprDescription& description, DataSet& source, std::unique_ptr<DataSet>* calculatedCache)
{
  TRepDog run;
  if (!run.RunDescription(description, source, calculatedCache)) {
    if (!run.ErrorText().isEmpty())
      ShowErrorMsg(QStringLiteral("Справката не може да бъде изпълнена:\r") + run.ErrorText());
    description.SetResultTable(nullptr); // rows a failed step left are no result
  }
  // Tells whether the report has no parameters, not whether the run succeeded; for that the caller
  // checks ResultTable.
  return description.Params.Count() == 0;
}

void ShowReportResult(TSprDescription& description, QWidget* owner)
{
  // Declared before the window, so the result table is released after the window is destroyed,
  // even when an exception is thrown.
  struct FreeResult {
    TSprDescription& d;
    ~FreeResult() { d.SetResultTable(nullptr); }
  } freeResult{description};
  Tsprrez window(&description, owner);
  window.ShowModal();
}

void PreviewCurrentReport(TDmM& dm, QWidget* owner, const std::function<void(TSprDescription*)>& prepare,
                          std::unique_ptr<DataSet>* calculatedCache)
{
  DataSet* source = CallContext().SourceDataSet;
  if (!source || !dm.spr() || dm.spr()->isEmpty())
    return;
  const int number = dm.spr()->fieldByName(QStringLiteral("Spr"))->asInteger();
  LastParamTexts().clear();
  for (;;) {
    bool noParams = true;
    std::unique_ptr<TSprDescription> description;
    // prepare is called twice a round: with null before loading, then with the loaded description
    // before the run.
    if (prepare)
      prepare(nullptr);
    {
      const BusyCursor cursor;
      description = LoadReportDescription(dm, number);
      if (prepare)
        prepare(description.get());
      noParams = TestRunReport(*description, *source, calculatedCache);
    }
    if (!description->ResultTable())
      return; // the run failed and said why
    ShowReportResult(*description, owner);
    if (noParams ||
        MessageDlgQor(QStringLiteral("Желаете ли да промените параметрите ?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
      return;
  }
}
