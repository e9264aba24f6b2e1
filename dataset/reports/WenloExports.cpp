// The exports of Wenlo bound by name (ExportFuncTable.h), defined against the
// binder's own declarations (ExportSignatures.h, made global here). Errors of
// a report text (not well-formed XML, an OperationIdx that is no integer)
// reach the caller; errors of the steps are shown by the run itself.
#define HARVANE_EXPORTING_LIBRARY
#include "ExportSignatures.h"

#include "MemDataSet.h"
#include "SprDescription.h"
#include "SprSetData.h"

void StartSpr(DataSet* source, DataSet* params, const QString& reportXML, const QString& addParams)
{
  TSprSetData report(source, params, addParams);
  report.LoadFromXML(reportXML);
  report.Run(true, nullptr);
}

void FillSprForOutDataSet(DataSet* source, DataSet* params, MemDataSet* output, const QString& reportXML)
{
  TSprSetData report(source, params, QString());
  report.LoadFromXML(reportXML);
  report.Run(false, output);
}

void SetHaveConnection() { SetWenloHaveConnection(); }

void DescribeSpr2(DataSet* source, DataSet* params, const QString& reportXML, const TQorSaveCallback& saveCallback,
                  const QString& addParams)
{
  ShowSprDescription(source, params, reportXML, saveCallback, addParams);
}

void DescribeSpr(DataSet* source, DataSet* params, const QString& reportXML, const TQorSaveCallback& saveCallback)
{
  DescribeSpr2(source, params, reportXML, saveCallback, QString());
}
