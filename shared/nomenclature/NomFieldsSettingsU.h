#pragma once
// The field-setting presets of the nomenclatures and of the host's views:
// before a data set reaches a grid, a chooser or a report, a preset makes its
// useful columns visible with Bulgarian captions (and formats and widths) and
// hides the technical ones. All are made of the steps of
// NomFieldsSettingsSteps.h over the tables of NomFieldsSettingsTables.h; a
// field the data set lacks is skipped. They never open, close or scroll the
// data set. The presets that read the host database (on PackAdoConnection,
// tables of NomFieldsSettingsHostLayer.h) free their query before an error
// reaches the caller; the fields handled before it keep their settings.

#include "DataSet.h"
#include "corvex_global.h"

#include <QString>
#include <QStringList>

class TQorStoredProcDataSet;

// ---- Plain presets (one row per element); the single step "show a field"
// is ApplyFieldSettings of GlobalDBUFields.h ----
// Each plain preset captions its ID columns, hides every field and shows its
// listed columns.
CORVEX_EXPORT void ApplyStokiFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyNMesFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyMeasureFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyContrFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplySpecObFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyObektiFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyTemplateFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyPeopleFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyValutiFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyTypeStateFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyMOLFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyBankaFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyPayKindFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyFactKindFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyAnalitFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplySPlanFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyAParkFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyTypeAccStateFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyDAFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyDocReviewFieldSettings(DataSet* dataSet);

// ---- View presets: a nomenclature's columns under a column prefix beside
// other data. Each shows its fields with prefix + caption, hides its ID
// columns when hideIDs, then applies the additional fields of its standard
// nomenclature. Other fields are left as they were.
CORVEX_EXPORT void ApplyStokiViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);
CORVEX_EXPORT void ApplyContrViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);
CORVEX_EXPORT void ApplyObektiViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);
CORVEX_EXPORT void ApplyPeopleViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);
CORVEX_EXPORT void ApplyAnalitViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);
CORVEX_EXPORT void ApplyAParkViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);
// Document kinds over unprefixed names; no additional fields.
CORVEX_EXPORT void ApplyDocKindFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);

// ---- Additional fields described in the database ----
// Of a standard nomenclature (Zorv_SNAddFields): type 5 and 6 rows give an ID
// field (caption prefix + Name + " - ID", hidden with hideIDs) and a name
// field named after it with "Name" + suffix (caption prefix + Name, the row's
// Format); type 2 rows their Format; Invisible hides. Last the technical
// column TableName + "IDForAddFields" + suffix is hidden. Nothing for a null
// data set.
CORVEX_EXPORT void ApplySNViewAddFieldsFieldSettings2(DataSet* dataSet, int nomNumber, bool hideIDs,
                                                      const QString& prefix, const QString& suffix);
CORVEX_EXPORT void ApplySNViewAddFieldsFieldSettings(DataSet* dataSet, int nomNumber, bool hideIDs,
                                                     const QString& prefix);
// Of a common table (Zorv_Tables, Zorv_TableAddFields); table 1 (batches of
// goods) also shows its three Partida columns.
CORVEX_EXPORT void ApplyTableViewAddFieldsFieldSettings(DataSet* dataSet, int tableID, bool hideIDs,
                                                        const QString& prefix);

// ---- User nomenclatures and structures: fields "P" + column ID ----
// Every field hidden, GroupName "Група", then each "P" field captioned from
// its description row (D_UN_Desc, D_US_Desc). A field that begins with "P"
// without a number after it is left alone.
CORVEX_EXPORT void ApplyUNFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyUSFieldSettings(DataSet* dataSet);

// The preset of a nomenclature by kind and number: kind 1 ApplyUNFieldSettings,
// kind 2 ApplyUSFieldSettings; kind 0 the plain preset of the number (when it
// has one), then the common module's standard fields of the number and, for
// the numbers with additional fields, its additional fields.
CORVEX_EXPORT void ApplyNomFieldsSettings(DataSet* dataSet, int nomKind, int nomNumber);

// ---- Personnel views: caption prefix + caption, money formats, IDs hidden.
// Nothing for a null data set.
CORVEX_EXPORT void ApplyHREnterpriseViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRWorkPlaceViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRDogViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRDogViewAddFieldsFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRDogExtraPaymentViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRExtraPaymentForSprFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRDogEndViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRBLViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRAddIncomeViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRTaxReliefViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHRPeopleDocsViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);
CORVEX_EXPORT void ApplyHROtpViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHROvertimeViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);
CORVEX_EXPORT void ApplyHROtpPauseViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHROtpScheduleViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHROtpCompensViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix);

// ---- Payroll and fee views ----
// The payroll sheet: fixed columns, Day1..Day31, the payroll field
// definitions (their accuracies written to accuracies as name=value lines
// when given), the length-of-service bases (all four must exist: the error
// names the missing one), the day columns' get-text handler (every field
// whose name begins with "Day"), the people and personnel views and the bank
// columns per bank type.
CORVEX_EXPORT void ApplyPayRollFieldSettings(DataSet* dataSet, QStringList* accuracies,
                                             const Field::GetTextHandler& dayGetText);
CORVEX_EXPORT void ApplyWembYearlyRecalcFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyHonDogViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHonDogViewAddFieldsFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHonDogFieldSettings(DataSet* dataSet, const QString& namePrefix, const QString& prefix);
CORVEX_EXPORT void ApplyHonHonViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHonHonViewAddFieldsFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyHonHonFieldSettings(DataSet* dataSet, const QString& prefix);

// ---- Documents, processes, fixed assets, restaurants ----
// The columns of document view viewID (N_DocView.Description, root DocView,
// one child per column with DisplayLabel and DisplayFormat): a float column
// gets the child's format or "0.00", other columns none; widths above 100
// become 100. Nothing for a null data set or view 0.
CORVEX_EXPORT void ApplyDocViewFieldSettings(DataSet* dataSet, int viewID, const QString& prefix,
                                             const QString& suffix);
CORVEX_EXPORT void ApplyProcActiveFieldSettings(DataSet* dataSet, int viewID);
CORVEX_EXPORT void ApplyDAViewFieldSettings(DataSet* dataSet, const QString& prefix, const QString& suffix);
CORVEX_EXPORT void ApplyDANalViewFieldSettings(DataSet* dataSet, const QString& prefix);
CORVEX_EXPORT void ApplyWaiterFieldSettings(DataSet* dataSet);

// ---- History data sets by class and number ----
CORVEX_EXPORT void ApplyHronFieldSettings(DataSet* dataSet, int hronClass, int number);
CORVEX_EXPORT void ApplyUNHronFieldSettings(DataSet* dataSet, int userNomID);
CORVEX_EXPORT void ApplyUSHronFieldSettings(DataSet* dataSet, int userStrID);
// The history presets of the standard nomenclatures that class 0 runs by
// number (1 goods, 4 partners, 6 sites, 7 templates, 8 persons, 24 pay kinds,
// 35 analytics, 36 chart of accounts, 50 vehicles, 183 fixed assets).
CORVEX_EXPORT void ApplyStokiHronFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyContrHronFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyObektiHronFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyTemplateHronFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyPeopleHronFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyPayKindHronFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyAnalitHronFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplySPlanHronFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyAParkHronFieldSettings(DataSet* dataSet);
CORVEX_EXPORT void ApplyDAHronFieldSettings(DataSet* dataSet);

// ---- User-structure fields ----
// Creates the fields of structure structID on the closed target from the
// rows of StructSelUSDesc (opened in descriptions, left open after its last row): "P" + ID per column
// (type 0 integer, 1 float with format Accuracy, 2 wide string of Length,
// 3 date-time, 4/5/9 a hidden integer after a "Name_P" wide-string name
// field, 6/7 wide memo, 8 blob, 10 Boolean; a type above 10 is skipped). In
// mode 1 (editing) RO, Calc, Req (without a default) and Invisible are set.
CORVEX_EXPORT void ApplyStructFieldSettings(DataSet* target, TQorStoredProcDataSet* descriptions, int structID,
                                            int mode);
// Captions the accounting reflections' data set from D_US_Desc.
CORVEX_EXPORT void ApplyStructReflectFieldSettings(DataSet* dataSet);
