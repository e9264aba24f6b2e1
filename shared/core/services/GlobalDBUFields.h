#pragma once
// Field helpers of unit GlobalDBU on the data-set model: creating fields with
// their display settings, applying settings to an existing field, reading and
// adding float values rounded to a field's display format, lookup fields
// filled by the caller's calculation, and copying a data set into a new
// database table.
//
// Fields are added while the data set is closed (DataSet::addField raises
// otherwise). Helpers that take a data set and a field name do nothing when
// either is missing.

#include "DataSet.h"
#include "GlobalDBU.h"
#include "corvex_global.h"

#include <QSqlDatabase>
#include <QVariant>

// A field of the type in dataSet; the display label is set when not empty.
CORVEX_EXPORT Field* CreateField(FieldType type, DataSet* dataSet, const QString& fieldName,
                                 const QString& displayLabel);
// A wide-string field of that size; the display width is set when not 0.
CORVEX_EXPORT Field* CreateWideStringField(DataSet* dataSet, const QString& fieldName, int size,
                                           const QString& displayLabel, int displayWidth = 0);
// A float (date-time) field; the display format is set when not empty.
CORVEX_EXPORT Field* CreateFloatField(DataSet* dataSet, const QString& fieldName, const QString& displayLabel,
                                      const QString& displayFormat = QString());
CORVEX_EXPORT Field* CreateDateTimeField(DataSet* dataSet, const QString& fieldName, const QString& displayLabel,
                                         const QString& displayFormat = QString());
CORVEX_EXPORT Field* CreateIntegerField(DataSet* dataSet, const QString& fieldName, const QString& displayLabel);

// When the field exists: made visible, the display label set, the display
// format set on float, currency, date, time and date-time fields only, and
// the display width set when above 0.
CORVEX_EXPORT void ApplyFieldSettings2(DataSet* dataSet, const QString& fieldName, const QString& displayLabel,
                                       const QString& displayFormat, int displayWidth);
CORVEX_EXPORT void ApplyFieldSettings(DataSet* dataSet, const QString& fieldName, const QString& displayLabel,
                                      const QString& displayFormat);
CORVEX_EXPORT void HideField(DataSet* dataSet, const QString& fieldName);
// The field moved to that index (from 0).
CORVEX_EXPORT void MoveField(DataSet* dataSet, const QString& fieldName, int index);
// The field named name1, else the one named name2, else nullptr.
CORVEX_EXPORT Field* FindFdInDataSet(const DataSet* dataSet, const QString& name1, const QString& name2);

// Assigns a value that is not Null; when the field refuses it (a value of the
// wrong kind), the field becomes Null instead and no error is raised.
CORVEX_EXPORT void SetValueIfNotNull(Field* field, const QVariant& value);
// Null for a Null field (or none), else the value rounded to the field's display format.
CORVEX_EXPORT QVariant GetFloatFdValue(const Field* field);
// Null for a Null field (or none), else the value rounded to a multiple of step.
CORVEX_EXPORT QVariant GetFloatFdValue(const Field* field, double step);
// Adds a numeric field's value to sum. For float and currency fields the value
// and the new sum are rounded to the field's display format; other numeric
// fields are added as they are; no field, a Null or a non-numeric field adds nothing.
CORVEX_EXPORT void IncByFieldValue(double& sum, const Field* field);

// Every lookup field of the wide-string type becomes a calculated field
// (call while the data set is closed), to be filled by CalcWideStrFieldsByLookup.
CORVEX_EXPORT void MakeWideStrLookupToCalculated(DataSet* dataSet);
// Call from the data set's onCalcFields: every calculated wide-string field
// that has a lookup data set takes the lookup result field of the row located
// by its key fields (the lookup set is opened when closed), an empty text when
// none is found or anything fails. Other fields are left alone.
CORVEX_EXPORT void CalcWideStrFieldsByLookup(DataSet* dataSet);

// FieldIsDPField (GlobalDBU.h) for a field's name and display label; false for none.
CORVEX_EXPORT bool FieldIsDPField(const Field* field);

// Creates tableName with one column per field of dataSet and copies its rows
// (DataSetToTable of GlobalDBU.h, temporary likewise). The data set is walked
// from its first record and left at its end.
CORVEX_EXPORT void DataSetToTable(const QSqlDatabase& db, DataSet& dataSet, const QString& tableName,
                                  bool temporary = false);
