#pragma once
// The nomenclatures' part of the host database (HostLayerU.h): the tables the
// nomenclature framework reads and the procedures that name elements and
// groups, in portable SQL on SQLite and PostgreSQL with bound values.
//
// Tables (made by CreateNomenclatureHostTables, which CreateHostTables runs):
//   N_StandartNom (ID, Name, TableName): the standard nomenclatures by number;
//     TableName is the table of its elements. Row 263 is the common files
//     nomenclature "Файлове" over "N_CommonFiles" ("ID", "Name"), an element
//     table made by CreateNomElementTable.
//   Zorv_CheckConstraints (ID, Name, Description, NomKind, NomID): the named
//     checks of a nomenclature; a check's database constraint is called
//     "CK_NOMCONSTRAINT" + ID.
//   Zorv_DocKindModelRights (DocKindID, OperatorID): the operators who may
//     use the document models of a document kind.
// Every element table has the columns "ID" and "Name". The tables of the
// user nomenclatures and structures are "N_UserNom" + ID and "N_UserStr" + ID.
//
// Element tables are the ones a nomenclature's data set writes back to, and
// the data set quotes its update table and its columns; so the name of an
// element table and its columns are quoted, exactly as spelled, in the
// statement that makes it (CreateNomElementTable, used by
// CreateUserStructureTable and CreateNomGroupTables)
// and in every statement that reads it (QuotedNomTableName).
//
// Procedures registered by name (ExecuteStoredProcedure, GlobalDBU.h), result
// list: the return value, then parameters 1..n:
//   "SPlanSNCalcElement", "StructUNCalcElement", "StructUSCalcElement"
//     (number, element ID): return value the element's Name, Null when none;
//   "ZorvGetStandartNomName" (number): return value the nomenclature's Name;
//   "DocKindHaveModelRight" (document kind, operator, output): parameter 3
//     True when the operator may use the kind's document models;
//   "GroupGetFullGroupName2" (group table, tree table, group ID, output):
//     parameter 4 the group's path from the top, Null for an unknown group.

#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Creates the tables above that do not exist yet and adds row 263 of
// N_StandartNom when it is missing (raises EQorSqlError).
CORVEX_EXPORT void CreateNomenclatureHostTables(const QSqlDatabase& db);

// The name of a table that a procedure derives from its parameters: a plain
// identifier (letters, digits and "_", not starting with a digit); anything
// else raises EQorException "Невалидно име на таблица "<name>"!". Group and
// tree tables (DriftTreeHostLayer.h) are written with such names unquoted, as
// that layer makes them; element tables through QuotedNomTableName.
CORVEX_EXPORT QString CheckedNomTableName(const QString& name);
// The checked name of an element table, quoted by the connection's driver.
CORVEX_EXPORT QString QuotedNomTableName(const QSqlDatabase& db, const QString& name);
// Makes the element table of that (checked) name when it is missing: "ID"
// numbered by the database, "Name" VARCHAR(255), then the further column
// definitions given (quoted names).
CORVEX_EXPORT void CreateNomElementTable(const QSqlDatabase& db, const QString& name,
                                         const QStringList& furtherColumns = {});

// The table of a nomenclature's elements: kind 0 the TableName of its row in
// N_StandartNom (empty when there is none), kind 1 "N_UserNom" + number,
// kind 2 "N_UserStr" + number, empty for any other kind.
CORVEX_EXPORT QString NomElementTableName(const QSqlDatabase& db, int kind, int number);

// The Name of an element of the nomenclature; Null when the nomenclature has
// no table or the element is not there.
CORVEX_EXPORT QVariant NomCalcElementName(const QSqlDatabase& db, int kind, int number, int elementID);

// The Name of the standard nomenclature with this number; Null when none.
CORVEX_EXPORT QVariant ZorvGetStandartNomName(const QSqlDatabase& db, int number);

// The names of the group and of the groups above it, from the top, joined by
// " / "; Null for a group not in the groups table. The tree table holds the
// columns "ID__" + group table and "ID__" + group table + "__P" (0 at the top).
CORVEX_EXPORT QVariant GroupGetFullGroupName2(const QSqlDatabase& db, const QString& groupTable,
                                              const QString& treeTable, int groupID);

// True when Zorv_DocKindModelRights lets the operator use the document
// models of the kind.
CORVEX_EXPORT bool DocKindHaveModelRight(const QSqlDatabase& db, int docKind, int operatorID);
