#pragma once
// The upgrade of a company database to the current schema (version 26) and
// the copying of the installation's standard tables into a company.
//
// The version lives in table "ver" (one row, field Ver). Each step from the
// stored version up runs in one transaction together with the write of the
// next version number, so a step either completes and is recorded or leaves
// nothing behind; a failed step keeps the version, and the next opening starts
// again at that step, never repeating a completed one.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The stored version (0 when "ver" has no row or an empty value); raises when
// "ver" is missing.
int CompanySchemaVersion(const QSqlDatabase& db);

// Upgrades the open company database (CompanyDatabase()).
bool UpgradeCompanySchema();
// Upgrades the given company database; true when it is at version 26
// afterwards. A failing step shows "Модификацията на версията не е извършена
// успешно!" with the help line and returns false.
bool UpgradeCompanySchema(const QSqlDatabase& db);

// The folders of the installation's standard tables under ProgramFolder.
QString StandardMinOsigDohFolder();  // StandartData/MinOsigDohDravo
QString StandardControlTableFolder(); // StandartData/ControlTable

// The reference tables a standard or payroll folder may supply: PeriodMOD,
// MinOsigDoh, EconomActivity, Professions, IDKontrl, TPDravo, Obl, NMes.
const QStringList& StandardReferenceTables();

// Copies the reference tables of the folder's data.sqlite (only those named
// in Tables when it is not empty) into Target, replacing tables of the same
// names. Any other table of the file (a declaration's, the employer's) is
// left alone, and the tables are made with this program's own definitions
// (the file's table and index statements are never run); the rows are
// copied in the columns both definitions have. Returns the names of the
// tables copied. Runs within the caller's transaction.
QStringList CopyTablesFrom(const QSqlDatabase& target, const QString& sourceFolder, const QStringList& tables = {});

// Copies every standard table into the company folder ProgramFolder/Subfolder;
// nothing when the source is missing.
void CopyStandardMinOsigDoh(const QString& subfolder);
void CopyStandardControlTable(const QString& subfolder);

// Copies PeriodMOD, Professions, MinOsigDoh and EconomActivity from one folder
// of tables into another; false when one of them is missing in the source (the
// others are still copied) or on any error.
bool CopyBasicTables(const QString& sourceFolder, const QString& targetFolder);
