/*
 * Sets up a blank editor form over a data set and either shows it or starts its fill directly
 * through BlankaLastClick. The data set and print mode must be set before that call.
 */
#include "BlankEntry.h"

#include "ObjRefU.h"
#include "ReForm.h"
#include "TunesKeys.h"

void RunBlankFile(DataSet* dataSet, const QString& blankFile, int mode, double fromDate, double toDate,
                  const BlankTables* tables, const QString& outputFile, QWidget* owner)
{
  TReForm form(owner, tables, blankFile);
  form.SetDataSet(dataSet);
  form.SetFieldsDataSet(dataSet, 1);
  form.SetPeriod(fromDate, toDate);
  // An output file takes precedence: the function returns before mode is looked at.
  if (!outputFile.isEmpty()) {
    form.SetPrintMode(false);
    form.SetOutputFileName(outputFile);
    form.BlankaLastClick();
    return;
  }
  switch (mode) {
  case 0:
    form.exec();
    break;
  case 1:
  case 2:
    form.SetPrintMode(mode == 1);
    form.BlankaLastClick();
    break;
  default:
    break;
  }
}

void DeliverRtfBlank(TSprDescription& description, DataSet& source, QWidget* owner)
{
  TReForm form(owner, &description);
  form.SetDataSet(&source);
  form.SetFieldsDataSet(&source, 1);
  form.SetPrintMode(!description.Tunes.GetBool(QLatin1String(TunesKey::ViewKind)));
  form.BlankaLastClick();
}
