// The exports bound by name. The two the shared library's binder also binds
// itself are checked against its declarations (ExportSignatures.h, made
// global here), the rest against GravikExports.h. Errors of an apply
// function are not caught: they reach the caller, which reports them.
#define HARVANE_EXPORTING_LIBRARY
#include "ExportSignatures.h"

#include "GravikExports.h"

#include "DataSet.h"
#include "DivideSettingsDialog.h"
#include "DivideStep.h"
#include "MemDataSet.h"
#include "FieldsSetData.h"
#include "FieldsSettingsDialog.h"
#include "GroupSetData.h"
#include "GroupSettingsDialog.h"
#include "OperationFrame.h"
#include "SortFieldsDialog.h"
#include "SortSetData.h"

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

void FillDataSetByGroupSettings(MemDataSet* source, const QString& groupXML, MemDataSet* destination,
                                TQorInd* indicator)
{
  TGroupSetData data(source, destination);
  data.LoadFromXML(groupXML);
  data.CreateFields();
  data.FillRows(indicator);
}

void FillDataSetByGroupWithRollUpSettings(MemDataSet* source, const QString& settings, DataSet* destination,
                                          TQorInd* indicator)
{
  TGroupSetData data(source, destination, true);
  data.LoadFromXML(settings);
  data.FillRollUp(indicator);
}

void SortDataSetBySortFieldsSettings(MemDataSet* source, const QString& settings)
{
  ApplySortSettings(*source, settings);
}

bool DataSetGroupSettings(MemDataSet* source, QString& groupXML, bool showAggregateOptions)
{
  TGroupSettings dialog(source, false, showAggregateOptions, QApplication::activeWindow());
  dialog.LoadSettings(groupXML);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  groupXML = dialog.Settings;
  return true;
}

bool DataSetGroupWithRollUpSettings(MemDataSet* source, QString& settings)
{
  TGroupSettings dialog(source, true, false, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.Settings;
  return true;
}

bool DataSetSortFieldsSettings(DataSet* source, QString& settings)
{
  TSortFieldsSettings dialog(source, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.SaveSettings();
  return true;
}

void FillDataSetByDivideSettings(DataSet* source, DataSet* params, const QString& settings, DataSet* /*destination*/,
                                 TQorInd* indicator, bool /*unused*/, const QString& reportName, int sourceTag)
{
  RunDivideStep(source, params, settings, indicator, reportName, sourceTag);
}

bool DataSetDivideSettings(DataSet* source, DataSet* params, QString& settings, const QString& reportName,
                           int sourceTag, const QString& addParams)
{
  TDivideSettings dialog(source, params, addParams, reportName, sourceTag, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.Settings;
  return true;
}
