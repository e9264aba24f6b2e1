#pragma once
// The exports of Gravik ("Gravik.dll": libGravik.so in the program folder),
// the dataset operations. Each operation is a pair: a settings dialog that
// edits the operation's settings element and returns true on OK (the text is
// then replaced), and an apply function that performs it on data sets.
// This one header is included by the library, by the report runner and by
// every stand-in library of the tests, so a signature that differs anywhere
// fails to compile.
//
// Arguments: the source, parameter and destination data sets belong to the
// caller; MemDataSet where the operation needs an in-memory table (it sorts
// or loads it). A settings text is an XML element named after the operation;
// an empty text or another root gives empty settings, a text that is not
// well-formed XML raises the parser's error. addParams holds name=value
// lines (FieldsAddCharacteristicsType). indicator may be nullptr: no
// progress and no stopping. structureOnly: the destination gets its fields
// and no rows.
//
// Errors of an apply function (a formula error, a missing field, a parser
// error) are not caught: they reach the caller, which reports them.
//
// A library that does not hold an export yet simply lacks its symbol: the
// binder reports it.

#include "gravik_global.h"

#include <QString>

#include <memory>
#include <vector>

class DataSet;
class MemDataSet;
class TQorInd;
class TSaveBMObj;

// The saved positions of a report run, owned by the runner.
using TSaveBMObjList = std::vector<std::unique_ptr<TSaveBMObj>>;

extern "C" {
// Fields: choose, rename and format the source's fields and add calculated ones.
GRAVIK_EXPORT bool DataSetFieldsSettings(DataSet* source, DataSet* params, QString& settings,
                                         const QString& addParams);
GRAVIK_EXPORT void FillDataSetBySettings(DataSet* source, DataSet* params, const QString& settings,
                                         DataSet* destination, TQorInd* indicator, bool structureOnly);
// GroupBy (the binder's own signatures, ExportFuncTable.h).
GRAVIK_EXPORT bool DataSetGroupSettings(MemDataSet* source, QString& groupXML, bool showAggregateOptions);
GRAVIK_EXPORT void FillDataSetByGroupSettings(MemDataSet* source, const QString& groupXML, MemDataSet* destination,
                                              TQorInd* indicator);
// GroupBy with subtotals.
GRAVIK_EXPORT bool DataSetGroupWithRollUpSettings(MemDataSet* source, QString& settings);
GRAVIK_EXPORT void FillDataSetByGroupWithRollUpSettings(MemDataSet* source, const QString& settings,
                                                        DataSet* destination, TQorInd* indicator);
// Params: destination becomes the new parameter data set.
GRAVIK_EXPORT bool ParamsSettings(DataSet* params, DataSet* source, QString& settings, const QString& addParams);
GRAVIK_EXPORT void FillParamsBySettings(DataSet* params, DataSet* source, const QString& settings,
                                        DataSet* destination, TQorInd* indicator, bool structureOnly);
// Filter (the last flag is not read).
GRAVIK_EXPORT bool DataSetFilterSettings(DataSet* source, DataSet* params, QString& settings,
                                         const QString& addParams);
GRAVIK_EXPORT void FillDataSetByFilterSettings(DataSet* source, DataSet* params, const QString& settings,
                                               MemDataSet* destination, TQorInd* indicator, bool unused);
// Divide (destination and the flag are not used).
GRAVIK_EXPORT bool DataSetDivideSettings(DataSet* source, DataSet* params, QString& settings,
                                         const QString& reportName, int sourceTag, const QString& addParams);
GRAVIK_EXPORT void FillDataSetByDivideSettings(DataSet* source, DataSet* params, const QString& settings,
                                               DataSet* destination, TQorInd* indicator, bool unused,
                                               const QString& reportName, int sourceTag);
// UnRoll.
GRAVIK_EXPORT bool DataSetUnRollSettings(DataSet* source, QString& settings, const QString& addParams);
GRAVIK_EXPORT void FillDataSetByUnRollSettings(DataSet* source, const QString& settings, MemDataSet* destination,
                                               TQorInd* indicator, bool structureOnly);
// Menu of sub-reports.
GRAVIK_EXPORT bool DataSetMenuSettings(DataSet* source, DataSet* params, QString& settings);
GRAVIK_EXPORT void FillDataSetByMenuSettings(DataSet* source, DataSet* params, const QString& settings,
                                             const QString& addParams, TQorInd* indicator);
// Saved positions: step is the step's index in the report, caption its caption.
GRAVIK_EXPORT void FillDataSetBySaveBMSettings(TSaveBMObjList* positions, MemDataSet*& source, MemDataSet*& params,
                                               int step, const QString& caption, bool returning);
GRAVIK_EXPORT void FillDataSetByGoToBMSettings(TSaveBMObjList* positions, const QString& caption, int& step,
                                               TQorInd* indicator);
// Private procedure.
GRAVIK_EXPORT bool DataSetPrivateProcSettings(QString& settings);
GRAVIK_EXPORT void FillDataSetByPrivateProcSettings(DataSet* source, DataSet* params, const QString& settings,
                                                    MemDataSet* destination);
// Sort.
GRAVIK_EXPORT bool DataSetSortFieldsSettings(DataSet* source, QString& settings);
GRAVIK_EXPORT void SortDataSetBySortFieldsSettings(MemDataSet* source, const QString& settings);
// PivotTable.
GRAVIK_EXPORT bool DataSetPivotSettings(DataSet* source, QString& settings);
GRAVIK_EXPORT void FillDataSetByPivotSettings(DataSet* source, const QString& settings, DataSet* destination,
                                              TQorInd* indicator, bool structureOnly);
}

using DataSetFieldsSettingsProc = decltype(DataSetFieldsSettings);
using FillDataSetBySettingsProc = decltype(FillDataSetBySettings);
using DataSetGroupSettingsProc = decltype(DataSetGroupSettings);
using FillDataSetByGroupSettingsProc = decltype(FillDataSetByGroupSettings);
using DataSetGroupWithRollUpSettingsProc = decltype(DataSetGroupWithRollUpSettings);
using FillDataSetByGroupWithRollUpSettingsProc = decltype(FillDataSetByGroupWithRollUpSettings);
using ParamsSettingsProc = decltype(ParamsSettings);
using FillParamsBySettingsProc = decltype(FillParamsBySettings);
using DataSetFilterSettingsProc = decltype(DataSetFilterSettings);
using FillDataSetByFilterSettingsProc = decltype(FillDataSetByFilterSettings);
using DataSetDivideSettingsProc = decltype(DataSetDivideSettings);
using FillDataSetByDivideSettingsProc = decltype(FillDataSetByDivideSettings);
using DataSetUnRollSettingsProc = decltype(DataSetUnRollSettings);
using FillDataSetByUnRollSettingsProc = decltype(FillDataSetByUnRollSettings);
using DataSetMenuSettingsProc = decltype(DataSetMenuSettings);
using FillDataSetByMenuSettingsProc = decltype(FillDataSetByMenuSettings);
using FillDataSetBySaveBMSettingsProc = decltype(FillDataSetBySaveBMSettings);
using FillDataSetByGoToBMSettingsProc = decltype(FillDataSetByGoToBMSettings);
using DataSetPrivateProcSettingsProc = decltype(DataSetPrivateProcSettings);
using FillDataSetByPrivateProcSettingsProc = decltype(FillDataSetByPrivateProcSettings);
using DataSetSortFieldsSettingsProc = decltype(DataSetSortFieldsSettings);
using SortDataSetBySortFieldsSettingsProc = decltype(SortDataSetBySortFieldsSettings);
using DataSetPivotSettingsProc = decltype(DataSetPivotSettings);
using FillDataSetByPivotSettingsProc = decltype(FillDataSetByPivotSettings);
