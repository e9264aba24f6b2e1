/*
 * Splits a source table by stored settings and hands the master and its linked detail tables
 * either to printing or to a result window. The tables live only for the duration of the call.
 */
#include "DivideStep.h"

#include "DataSet.h"
#include "DivideResultForm.h"
#include "DivideSetData.h"
#include "ExportFuncWrappers.h"
#include "GlobalVariablesU.h"
#include "IndFormU.h"
#include "MemDataSet.h"
#include "QorInd.h"

void RunDivideStep(DataSet* source, DataSet* params, const QString& settings, TQorInd* indicator,
                   const QString& reportName, int sourceTag)
{
  TDivideTables tables;
  TDivideSetData data(source, &tables);
  data.LoadFromXML(settings);
  // Declared after tables and data, so it is destroyed before them: the details let go of their
  // master while it still exists, on the early return and on an exception too.
  struct Restore {
    TDivideTables& tables;
    TQorInd* indicator;
    ~Restore()
    {
      for (std::size_t i = 1; i < tables.size(); ++i)
        tables[i]->setMaster(nullptr, QString(), QString());
      if (indicator && indicator->window())
        indicator->Show();
    }
  } restore{tables, indicator};
  data.FillTables(indicator);
  if (indicator && indicator->window())
    indicator->Hide();
  const TNamedTables named = data.NamedTables();
  // The same field name serves both sides of the link, so each detail follows the master's current
  // row.
  for (const auto& [title, table] : named)
    table->setMaster(data.Master(), data.LinkField(), data.LinkField());
  if (data.TypeExit != 0) {
    ExpStartPrint(data.Master(), params, data.BlankaText, named,
                  ExpPrepareBlankAddParams(data.DisplayName, QString(), false));
    return;
  }
  if (!QuietProcessing)
    ShowDivideResult(data, data.Master(), params, named, sourceTag, data.ID,
                     QStringLiteral("Резултат - ") + reportName, data.DisplayName);
}
