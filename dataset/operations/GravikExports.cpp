// The exports bound by name. The two the shared library's binder also binds
// itself are checked against its declarations (ExportSignatures.h, made
// global here), the rest against GravikExports.h. Errors of an apply
// function are not caught: they reach the caller, which reports them.
#define HARVANE_EXPORTING_LIBRARY
#include "ExportSignatures.h"

#include "GravikExports.h"

#include "DataSet.h"
#include "FieldsSetData.h"
#include "FieldsSettingsDialog.h"
#include "OperationFrame.h"

#include <QApplication>

void FillDataSetBySettings(DataSet* source, DataSet* params, const QString& settings, DataSet* destination,
                           TQorInd* indicator, bool structureOnly)
{
  TFieldsSetData data(source, params, destination);
  data.LoadFromXML(settings);
  data.CreateFields();
  if (!structureOnly)
    data.FillRows(indicator);
}

bool DataSetFieldsSettings(DataSet* source, DataSet* params, QString& settings, const QString& addParams)
{
  const int kind = FieldsCharacteristicsKind(addParams);
  TFieldsSettings dialog(source, params, kind, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.Settings;
  return true;
}
