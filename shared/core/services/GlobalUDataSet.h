#pragma once
// Data-set helpers of unit GlobalU that work on any data set.
//
// Every helper that walks rows keeps the user's row and detaches the scroll
// handlers, disables controls and shows the busy cursor meanwhile
// (DataSetWalk), restoring all of it also after an error. Rows are visited
// through bookmarks taken before any change, so a helper that edits the
// column a data set is sorted or filtered on still visits every row once.
//
// Where the old helpers took a grid, these take what they used of it: the
// grid's selected-rows list (a BookmarkList) or a callback that focuses a field.

#include "MemDataSet.h"
#include "corvex_global.h"

#include <memory>

class BookmarkList;
class TQorInd;

CORVEX_EXPORT void CopyFields2(const DataSet& source, DataSet& dest, bool all, const QString& prefix);
CORVEX_EXPORT void CopyFields(const DataSet& source, DataSet& dest, bool all);
// Rows changed; 0 unless the data set exists, has the field, is open and has rows.
CORVEX_EXPORT int CutSymbolsFromFieldBeginning(DataSet* dataSet, const QString& fieldName, QChar symbol);
CORVEX_EXPORT int AddSymbolsToFieldBeginning(DataSet* dataSet, const QString& fieldName, QChar symbol);
// Sum of a numeric column, the running sum rounded to the field's own display format after each row.
// The format argument is kept for callers and not used.
CORVEX_EXPORT double GetColumnSum(DataSet* dataSet, const QString& fieldName, const QString& format = QString());
// The fieldName value of the row to show once the selected rows (or the current
// one when none is selected) are deleted; 0 for none. The data set stays there.
CORVEX_EXPORT int GetIDToLocateAfterDelete(const BookmarkList* selected, DataSet* dataSet, const QString& fieldName);
// Reports required fields that are Null or blank text in one warning and
// aborts silently (EAbortQor); focusField (may be empty) gets the first such field.
CORVEX_EXPORT void CheckReqFields(DataSet* dataSet, const std::function<void(Field*)>& focusField = {});
// The fieldName values of the selected rows in selection order, joined by ","; the current
// row's value when nothing is selected.
CORVEX_EXPORT QString PrepareIDList(const BookmarkList* selected, DataSet* dataSet, const QString& fieldName);
// Distributes total over the rows in proportion to the column's values, each share a multiple of step.
CORVEX_EXPORT void ProportionalDistribution(double total, DataSet* dataSet, const QString& fieldName, double step,
                                            double factor);
// A table describing the data set's fields (ID, FieldName, DisplayLabel, Type,
// Visible, Readonly, Required); nullptr without a data set. filter may be empty.
// Kind 1 adds one column "AddChar_" + name per payroll characteristic of the
// fields (Plenvar's ExpGetPlenvarFieldsAddCharacteristicsInMem, keyed by
// FieldName), filled for the fields it describes.
CORVEX_EXPORT std::unique_ptr<MemDataSet> GetDSetFieldsDescriptionInMemTable(
    const DataSet* dataSet, const std::function<bool(const Field*)>& filter = {}, int kind = 0);

// Groups dataSet into dest through Gravik's FillDataSetByGroupSettings:
// groupSettings holds lines "field=aggregate" (e.g. "Code=Group By"); the
// fields it names are copied into a temporary table that is grouped (the lines
// travel as escaped XML text, so "<" or "&" in them stay text). Nothing
// happens when Gravik is missing (the binder reports it).
CORVEX_EXPORT void GroupTable(DataSet* dataSet, const QString& groupSettings, MemDataSet* dest, TQorInd* ind);
// An import definition's rows from its file (Kelmond's FillMemFromFile);
// false when it is missing.
CORVEX_EXPORT bool FillMemTblFromFile(MemDataSet* table, int id, QString& params);
// The name of a nomenclature element: kind 0 by the packet procedure
// "ZorvGetStandartNomName" (empty for Null), kinds 1 and 2 by the
// user-structures module (ExpGetUserNomStrName); empty for other kinds.
CORVEX_EXPORT QString GetNomName(int kind, int id);
// Fills table from an outer data source: kind 1 a stored report's result
// (ExpSprGetTableResult with params), kind 2 an import definition
// (FillMemTblFromFile, without params); false for other kinds.
CORVEX_EXPORT bool OuterDataFillTableBySourceKindAndID(MemDataSet* table, int kind, int id, const QString& params);
// Lets the user choose a source of the kind: kind 1 with Tarvesk's report
// chooser (the name must then be found in N_Vaziruv), kind 2 with the common
// chooser over Admin_Imports ("Избор на източник на данни", chooser 193).
// True with the chosen name and id; false when nothing was chosen.
CORVEX_EXPORT bool OuterDataChoiceSourceIDBySourceKind(int kind, QString& name, int& id);
// Appends (1, "Справка") and (2, "Импорт") to the first two fields; opens the table when closed.
CORVEX_EXPORT void OuterDataFillSourceTypesInMemTable(DataSet& table);
// Name of a stored report (kind 1) or an import definition (kind 2) on the packet connection.
CORVEX_EXPORT QString OuterDataGetSourceName(int kind, int id);
// Operators of the host connection (ID hidden, Name labelled "Оператор").
CORVEX_EXPORT std::unique_ptr<MemDataSet> GetOperatorListInMemTable(bool withInitialOperator, int excludeOperatorID);

// Fills table with a copy of source (structure, field properties, records)
// whose string and wide-string values are transliterated (TransText with
// direction); with withDisplayLabels the display labels too. Null values stay
// Null; fields read-only in the source are filled all the same. The table is
// left on its first record. Nothing happens without both data sets or with a
// direction below 1.
CORVEX_EXPORT void TransDSetData(DataSet* source, MemDataSet* table, bool withDisplayLabels, int direction);

// A whole number written as text (blanks around ignored); any other text
// raises EConvertError.
CORVEX_EXPORT int StrToIntOrRaise(const QString& text);

// The kind of field description that field choosers show: the integer of the
// key FieldsAddCharacteristicsType (name=value lines, the name without regard
// to case) of an additional-parameters text; 0 when the text, the key or its
// value is missing. A value that is no integer raises EConvertError.
CORVEX_EXPORT int FieldsAddCharacteristicsType(const QString& addParams);
