#pragma once
// The host database side of the join-structure pane (DriftJoinStrU.h): the
// table of a user structure and its procedures, portable SQL on SQLite and
// PostgreSQL with bound values.
//
// A user structure N keeps its rows in "N_UserStr" + N, made from its
// descriptions in D_US_Desc by CreateUserStructureTable: "ID", "Name" (an
// element table of NomHostLayer.h), one column
// "P" + the description's ID per field (types as the field settings make
// them) and, with groups, "ID__N_GroupUS" + N referencing the groups of
// N_GroupUS + N / T_GroupUS + N (the group tables of DriftTreeHostLayer.h).
// Its names are quoted, as the data set writing back to it quotes them.
//
// Procedures:
//   "UserStr" + N + "SelUserStr" (rows; mode, value, rights object kind,
//     operator, master field): mode 4 the rows whose "P" + master field is
//     the value, mode 3 the one row with that ID; columns ID, with groups
//     RightEdit (the operator's right on the row's group), "ID__N_GroupUS" +
//     N and GroupName, then the "P" columns with "Name_P" + ID after each
//     reference (the element's Name);
//   GroupSelGroup (rows; TableGroup, TableStr, ID, RightsObjKind, OperatorID,
//     AddRoleID): ID, Name of the groups whose right is below 2, by Name;
//   StructUSSelNom (rows; type 0 standard / 1 user nomenclature, number, 0,
//     operator, 0, group filter): ID, Name of its elements by Name;
//   StructUSGetNomFieldNomGroupFilterID (field): return value the field's
//     NomGroupFilterID (0 when none).

#include "corvex_global.h"

#include <QSqlDatabase>

CORVEX_EXPORT void CreateUserStructureTable(const QSqlDatabase& db, int structID, bool withGroups);
// Registers the row procedure of structure N (done by the table's creation
// and by the pane, as the procedure belongs to the structure).
CORVEX_EXPORT void RegisterUserStructureProcedure(int structID);
