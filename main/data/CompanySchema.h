#pragma once
// The tables of the main program's databases: every company table of the
// current schema (version 26) with its fields in order and its indexes, the
// tables of the program folder, and the creation of a new company.
//
// Field types are written as codes: A<n> text of n characters, I integer,
// S short integer, N floating point, D date (ISO text), M<n> memo, + the
// table's auto-increment key. In SQLite: VARCHAR(n), INTEGER, SMALLINT,
// FLOAT, DATE, TEXT and INTEGER PRIMARY KEY AUTOINCREMENT. Index names are
// per table, so an index <i> of table <T> is named "<T>_<i>" in the file.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

inline constexpr int kCurrentCompanyVersion = 26;

struct TableIndexDef {
  const char* name;
  const char* columns; // "Nom, PeriodMOD"
  bool unique;
};

struct TableDef {
  const char* name;
  const char* fields;  // "Bulstat A13, Osig_n A6, ..."
  const char* primary; // columns of the primary key, empty for none
  std::vector<TableIndexDef> indexes;
};

struct FieldDef {
  QString name;
  QString type; // the type code
};

// The definition of a company table (case-insensitive); nullptr when unknown.
const TableDef* FindCompanyTableDef(const QString& table);
// The definition of a program-folder table; nullptr when unknown.
const TableDef* FindProgramTableDef(const QString& table);

// The fields of a definition in their order.
QList<FieldDef> TableFields(const TableDef& def);
QStringList TableFieldNames(const TableDef& def);

// The SQLite column type of a type code.
QString SqlTypeOf(const QString& typeCode, bool primaryAutoInc);

// "create table" for the first FieldCount fields of the definition (all when
// negative), followed by the indexes whose columns all exist; raises on failure.
void CreateTableFromDefinition(const QSqlDatabase& db, const TableDef& def, int fieldCount = -1);
// The same by the company table's name.
void CreateCompanyTable(const QSqlDatabase& db, const QString& table, int fieldCount = -1);
// The same, keeping the fields up to and including LastField.
void CreateCompanyTableUpTo(const QSqlDatabase& db, const QString& table, const QString& lastField);

// "create [unique] index" of one index of a definition.
void CreateIndexFromDefinition(const QSqlDatabase& db, const QString& table, const TableIndexDef& index);
QString SqlIndexName(const QString& table, const QString& index);

// The tables of a new company in the order they are created: on, opt, ver,
// then the data tables from Employer to Declr1_2015, then the three
// income-certificate tables.
QStringList NewCompanyTableOrder();

// Creates every table of a new company in the database (one transaction):
// on, opt, ver holding one row Ver = 26, the data tables, the income-
// certificate tables and the 28 territorial divisions in TPDravo.
void CreateCompanyTables(const QSqlDatabase& db);

// Empties TPDravo and writes the agency's 28 territorial divisions.
void FillTerritorialDivisions(const QSqlDatabase& db);

// Creates Fiddors, then Fiddor, when missing (before the operator reports open them).
void EnsureFiddorTables(const QSqlDatabase& db);

// Creates the missing tables of the program folder: dosts (operators),
// firmi (companies) and par (organisation). The case-insensitive unique keys
// on the password (dosts.Cod) and the subfolder (firmi.Subdir) are kept in the
// columns CodKey and SubdirKey, which writers fill with NormalisedKey().
void CreateProgramTables(const QSqlDatabase& db);

// The form of a text kept in a case-insensitive key column (full Unicode
// case folding); a null value for an empty text.
QVariant NormalisedKey(const QString& text);
