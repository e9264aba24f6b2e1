#pragma once
// The host tables and procedures the field-setting presets read
// (NomFieldsSettingsU.h), on SQLite and PostgreSQL, made by the creator
// "NomFieldsSettings" that CreateHostTables runs:
//   Zorv_SNAddFields, Zorv_TableAddFields (made by the host layer) get the
//     columns Format and Invisible (and on Zorv_SNAddFields Calc, Formula,
//     Nomenklatura); their FieldType is read as ID__Zorv_FieldTypes;
//   Zorv_Tables (ID, TableName): the common tables with additional fields;
//   D_UN_Desc (ID, ID__N_UserNom, Type, Name, Accuracy);
//   D_US_Desc gets ID__N_UserStr, Name, Accuracy, Nomenklatura, RO, Calc,
//     Req, DefaultValue, Invisible, NomGroupFilterID (the group filter of a
//     reference field's choices, 0 for none);
//   HR_Dog_AddFields (ID, Name, ID__Zorv_FieldTypes, Format, Invisible),
//   HR_Dog_ExtraPaymentType (ID, Name, ShowInSpr), People_BankTypes (ID,
//   Name), Hon_AddFields (ID, DocType, Name, ID__Zorv_FieldTypes, Format,
//   Invisible), Wemb_FieldDefs (ID, Name, DisplayLabel, ID__Wemb_FieldTypes,
//   Accuracy, ID__Zorv_AggregateFunc).
// Flags are integers 0/1 on both backends.
// Rows procedures (RegisterRowsProcedure): "StructSelUSDesc" (structure ID,
// mode): the structure's descriptions in ID order; "WembSelFieldDefs" (two
// parameters, Null for all): the payroll field definitions in ID order.
//
// The column name a view gives an additional field: of a standard
// nomenclature or a common table the stored FieldName when the row has one,
// else "UF" + the nomenclature's (table's) TableName + ID; of contracts and
// fees "UF" + ID.

#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>

CORVEX_EXPORT void CreateNomFieldsSettingsHostTables(const QSqlDatabase& db);

// The SELECTs of the presets: each returns the additional fields with the
// columns ID, Name, ID__Zorv_FieldTypes, Format, Invisible and FieldName,
// in ID order, and takes the nomenclature number / table ID / DocType as its
// one bound value.
CORVEX_EXPORT QString NomSNAddFieldsSql();
CORVEX_EXPORT QString NomTableAddFieldsSql();
CORVEX_EXPORT QString HRDogAddFieldsSql();
CORVEX_EXPORT QString HonAddFieldsSql();
