#pragma once
// The host tables and procedures of the views of use (NomViewOfUseU.h), in
// portable SQL on SQLite and PostgreSQL with bound values.
//
// Tables (made by the creator "NomViewsOfUse" that CreateHostTables runs),
// one per kind of nomenclature, each with ID, the nomenclature's key column,
// Name, XMLDesc (the ViewOfUse document) and Formula:
//   kind 0 Zorv_SNViewsOfUse (ID__N_StandartNom),
//   kind 1 Struct_UNViewsOfUse (ID__N_UserNom),
//   kind 2 Struct_USViewsOfUse (ID__N_UserStr).
//
// Procedures registered by name (result list: the return value, then 1..n):
//   "ZorvAddViewOfUse" (kind, nomenclature, view ID, name, XML, formula,
//     ID out): view ID 0 adds a view, another changes that view (a view not
//     there raises); parameter 7 the stored view's ID; keyed
//     (RegisterKeyedStoredProcedure): a call run again after a reconnection
//     adds no second view;
//   "ZorvGetViewOfUse" (kind, nomenclature, view ID, name out, XML out,
//     formula out): the stored view (Null outputs for a view not there);
//   "ZorvDelViewOfUse" (kind, view ID): removes the view;
//   "ZorvSNGetAddFieldName" (additional-field ID): return value the column
//     name the views give that field of a standard nomenclature (its stored
//     FieldName, else "UF" + TableName + ID), Null for an unknown field.
// Procedures returning rows (TQorStoredProcDataSet):
//   "ZorvSelNom" (@NomKind, @NomID, @Kind, @ID, @RightsObjKind, @OperatorID,
//     @AddRoleID): the columns of the nomenclature's element table; @Kind 3
//     returns no rows, any other kind the rows (only the element @ID when it
//     is above 0);
//   "StructGetFields" (key, table, key column): the rows of the table whose
//     key column equals the key (the names are checked plain identifiers).

#include "corvex_global.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

CORVEX_EXPORT void CreateNomViewOfUseHostTables(const QSqlDatabase& db);

// The table and key column of the views of a kind; false for another kind.
CORVEX_EXPORT bool NomViewOfUseTable(int nomKind, QString& table, QString& keyColumn);

// ZorvAddViewOfUse: the stored view's ID.
CORVEX_EXPORT int ZorvAddViewOfUse(const QSqlDatabase& db, int nomKind, int nomID, int viewID, const QString& name,
                                   const QString& xml, const QString& formula);

struct TNomViewOfUseRow {
  int id = 0;
  QString name;
  QString xml;
  QString formula;
};
// The views of the nomenclature in ID order.
CORVEX_EXPORT QList<TNomViewOfUseRow> NomViewsOfUse(const QSqlDatabase& db, int nomKind, int nomID);

// The additional field of a standard nomenclature that a view names by its
// column: the Zorv_SNAddFields row whose "UF" + TableName + ID, or the same
// + "Name", equals the name (letter case ignored).
struct TNomAddFieldFormulaInfo {
  bool found = false;
  bool calc = false;
  QString formula;
  int fieldType = 0;
  QVariant nomenklatura;
  QString tableName;
  int id = 0;
};
CORVEX_EXPORT TNomAddFieldFormulaInfo FindSNAddFieldByColumn(const QSqlDatabase& db, const QString& fieldName);

// ZorvSNGetAddFieldName.
CORVEX_EXPORT QVariant ZorvSNGetAddFieldName(const QSqlDatabase& db, int fieldID);
