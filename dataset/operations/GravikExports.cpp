// The exports bound by name. The two the shared library's binder also binds
// itself are checked against its declarations (ExportSignatures.h, made
// global here), the rest against GravikExports.h. Errors of an apply
// function are not caught: they reach the caller, which reports them.
#define HARVANE_EXPORTING_LIBRARY
#include "ExportSignatures.h"

#include "GravikExports.h"

#include "DataSet.h"
#include "MemDataSet.h"
#include "FieldsSetData.h"
#include "FieldsSettingsDialog.h"
#include "GroupSetData.h"
#include "GroupSettingsDialog.h"
#include "OperationFrame.h"
#include "SortFieldsDialog.h"
#include "SortSetData.h"
#include "PivotSetData.h"
#include "PivotSettingsDialog.h"
#include "UnRollDialogs.h"
#include "UnRollSetData.h"
#include "FilterSetData.h"
#include "ParamsSetData.h"
#include "FilterSettings.h"
#include "ParamsSettings.h"
#include "DivideSettingsDialog.h"
#include "DivideStep.h"
#include "MenuSetData.h"
#include "MenuSettingsDialog.h"
#include "PrivateProcSetData.h"
#include "PrivateProcSettings.h"
#include "SavedPositions.h"

#include <QApplication>

#include <memory>

// The C linkage that lets this function be found by its plain name comes from the declaration in
// GravikExports.h. C++ ties the two together by name and parameter types, so a change to either
// must be made in both places; otherwise this becomes a separate overload under a C++ symbol name.
void FillDataSetBySettings(DataSet* source, DataSet* params, const QString& settings, DataSet* destination,
                           TQorInd* indicator, bool structureOnly)
{
  TFieldsSetData data(source, params, destination);
  data.LoadFromXML(settings);
  // The destination's fields are built from the settings just loaded, and the rows need those
  // fields, so the three calls must keep this order. With structureOnly the work ends here and
  // indicator goes unused.
  data.CreateFields();
  if (!structureOnly)
    data.FillRows(indicator);
}

bool DataSetFieldsSettings(DataSet* source, DataSet* params, QString& settings, const QString& addParams)
{
  const int kind = FieldsCharacteristicsKind(addParams);
  // The active window becomes the dialog's parent, which keeps the dialog above it. Qt returns
  // nullptr when the application has no active window, and the dialog is then a top-level one.
  TFieldsSettings dialog(source, params, kind, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  // exec() runs its own event loop until the dialog closes, so source and params must stay alive
  // for that whole time. Cancelling returns before the assignment below, which leaves the caller's
  // text as it was.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.Settings;
  return true;
}

void FillDataSetByGroupSettings(MemDataSet* source, const QString& groupXML, MemDataSet* destination,
                                TQorInd* indicator)
{
  // There is no structureOnly here: a call creates the fields and goes straight on to the rows.
  TGroupSetData data(source, destination);
  data.LoadFromXML(groupXML);
  data.CreateFields();
  data.FillRows(indicator);
}

void FillDataSetByGroupWithRollUpSettings(MemDataSet* source, const QString& settings, DataSet* destination,
                                          TQorInd* indicator)
{
  // The third argument sets this use of the class apart from plain grouping. CreateFields is not
  // called from here; FillRollUp is the single step after loading.
  TGroupSetData data(source, destination, true);
  data.LoadFromXML(settings);
  data.FillRollUp(indicator);
}

void SortDataSetBySortFieldsSettings(MemDataSet* source, const QString& settings)
{
  // Sorting has no destination: the caller's own table is reordered. source is dereferenced, so it
  // must not be null.
  ApplySortSettings(*source, settings);
}

bool DataSetGroupSettings(MemDataSet* source, QString& groupXML, bool showAggregateOptions)
{
  // The same dialog class serves both kinds of grouping. The second argument is false here and
  // true for grouping with subtotals, which also fixes the aggregate options flag to false.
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
  // exec() hides the dialog without destroying it, so its state can still be read here.
  settings = dialog.SaveSettings();
  return true;
}

void FillDataSetByUnRollSettings(DataSet* source, const QString& settings, MemDataSet* destination,
                                 TQorInd* indicator, bool structureOnly)
{
  TUnRollSetData data(source, destination);
  data.LoadFromXML(settings);
  // The flag is handed on instead of being tested here, so Fill itself has to tell a
  // structure-only run from a full one.
  data.Fill(indicator, structureOnly);
}

void FillDataSetByPivotSettings(DataSet* source, const QString& settings, DataSet* destination, TQorInd* indicator,
                                bool structureOnly)
{
  // The groupings sort an in-memory table in place: another kind of source
  // is grouped through a copy of its rows.
  MemDataSet* table = dynamic_cast<MemDataSet*>(source);
  // Declared outside the if, and before data, so that the copy outlives the object that works on
  // it through the plain pointer table.
  std::unique_ptr<MemDataSet> copy;
  // The cast also gives null for a null source, which the copy below would then dereference, so
  // source must be a real data set.
  if (!table) {
    copy = std::make_unique<MemDataSet>();
    copy->loadFromDataSet(*source, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords);
    table = copy.get();
  }
  // When source is already a MemDataSet, table is the caller's own object and its row order can
  // change. When a copy was made, the sorting touches just the copy.
  TPivotSetData data(table, destination);
  data.LoadFromXML(settings);
  data.Fill(indicator, structureOnly);
}

bool DataSetPivotSettings(DataSet* source, QString& settings)
{
  TPivotSettings dialog(source, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.Settings;
  return true;
}

bool DataSetUnRollSettings(DataSet* source, QString& settings, const QString& addParams)
{
  const int kind = FieldsCharacteristicsKind(addParams);
  TUnRoll dialog(source, kind, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.SaveSettings();
  return true;
}

void FillDataSetByFilterSettings(DataSet* source, DataSet* params, const QString& settings, MemDataSet* destination,
                                 TQorInd* indicator, bool /*unused*/)
{
  TFilterSetData data(source, params, destination);
  data.LoadFromXML(settings);
  // The last parameter is unnamed because it has no effect: passing true still applies the filter
  // in full.
  data.Apply(indicator);
}

void FillParamsBySettings(DataSet* params, DataSet* source, const QString& settings, DataSet* destination,
                          TQorInd* indicator, bool structureOnly)
{
  // The destination comes second here and source last, unlike this function's own parameter order.
  // All three are DataSet pointers, so the compiler would accept a swap silently.
  TParamsSetData data(params, destination, source);
  data.LoadFromXML(settings);
  data.CreateFields();
  if (!structureOnly)
    data.AskValues(indicator);
}

bool DataSetFilterSettings(DataSet* source, DataSet* params, QString& settings, const QString& addParams)
{
  const int kind = FieldsCharacteristicsKind(addParams);
  TFilterSettings dialog(source, params, kind, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.SaveSettings();
  return true;
}

bool ParamsSettings(DataSet* params, DataSet* source, QString& settings, const QString& addParams)
{
  const int kind = FieldsCharacteristicsKind(addParams);
  TParamsSettings dialog(params, source, kind, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.SaveSettings();
  return true;
}


void FillDataSetByDivideSettings(DataSet* source, DataSet* params, const QString& settings, DataSet* /*destination*/,
                                 TQorInd* indicator, bool /*unused*/, const QString& reportName, int sourceTag)
{
  // No destination is passed on, so the caller must not expect rows in the data set it supplied.
  RunDivideStep(source, params, settings, indicator, reportName, sourceTag);
}

bool DataSetDivideSettings(DataSet* source, DataSet* params, QString& settings, const QString& reportName,
                           int sourceTag, const QString& addParams)
{
  // addParams goes in as raw text, not parsed into a kind as in the other dialogs. It stands
  // before reportName, and both are strings, so a mix-up would still compile.
  TDivideSettings dialog(source, params, addParams, reportName, sourceTag, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.Settings;
  return true;
}

bool DataSetMenuSettings(DataSet* source, DataSet* params, QString& settings)
{
  TMenuSettings dialog(source, params, QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.SaveSettings();
  return true;
}

void FillDataSetByMenuSettings(DataSet* source, DataSet* params, const QString& settings, const QString& addParams,
                               TQorInd* indicator)
{
  RunMenuStep(source, params, settings, addParams, indicator);
}

void FillDataSetBySaveBMSettings(TSaveBMObjList* positions, MemDataSet*& source, MemDataSet*& params, int step,
                                 const QString& caption, bool returning)
{
  // Both pointers must be non-null. Although they arrive by reference, the step receives the
  // tables themselves, so the caller's pointers are not reseated here.
  SaveBMStep(positions, *source, *params, step, caption, returning);
}

void FillDataSetByGoToBMSettings(TSaveBMObjList* positions, const QString& caption, int& step, TQorInd* indicator)
{
  // step is a reference, so the signature allows a new step index to be handed back to the caller;
  // the saving counterpart takes its step by value.
  GoToBMStep(positions, caption, step, indicator);
}

bool DataSetPrivateProcSettings(QString& settings)
{
  TPrivateProcSettings dialog(QApplication::activeWindow());
  dialog.LoadSettings(settings);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.SaveSettings();
  return true;
}

void FillDataSetByPrivateProcSettings(DataSet* source, DataSet* params, const QString& settings,
                                      MemDataSet* destination)
{
  TPrivateProcSetData data;
  data.LoadFromXML(settings);
  // The data sets are supplied at this call, not to the constructor as in most operations here.
  // With no indicator parameter, the caller cannot show progress or stop the run through one.
  data.Apply(source, params, destination);
}
