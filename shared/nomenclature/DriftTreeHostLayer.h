#pragma once
// The host database side of the group tree (DriftTreeU.h) and of the field
// initialisation of groups (NomFieldInitializeU.h): the Group procedures over
// a nomenclature's three tables, the group filters, the automatic numberings'
// names and the stored field settings. Portable SQL on SQLite and PostgreSQL
// with bound values; table names are derived from the parameters and checked
// (CheckedNomTableName), never taken as text.
//
// The three tables of a nomenclature with groups, for a group key K and a
// nomenclature key E (CreateNomGroupTables makes them):
//   N_K (ID, Name, NormName, Info): the groups; NormName is the name in small
//     letters, so that names among siblings are unique without regard to case;
//   T_K (ID__N_K, ID__N_K__P, VisibleRight): the tree, one row per group with
//     its parent (0 at the top) and its right (0: the parent's right applies);
//   "N_E" ("ID", "Name", "Shif", "Shif2", "ID__N_K"): the elements, each
//     referencing its group; an element table (NomHostLayer.h), so its name
//     and columns are quoted, as the data set writing back to it quotes them.
// Further tables (CreateDriftTreeHostTables, run by CreateHostTables):
//   N_AutoNom (ID, Name): the automatic numberings;
//   Zorv_GF_Filters (ID, Name, NomKind, NomID): the group filters, and
//   Zorv_GF_FilterGroups (ID__Zorv_GF_Filters, GroupID): the groups each
//     filter shows (with their sub-groups);
//   Zorv_FieldSettings (ID, NomKind, NomID, NodeID, Settings): the field
//     initialisation of one group per row (a FieldSettings document); its
//     name is quoted, as the data set writing back to it quotes it;
//   Zorv_UserNomStrFields (ID, NomKind, NomID, Name): the fields of the user
//     nomenclatures (kind 1) and structures (kind 2).
//
// Rights: a group's right is the first VisibleRight other than 0 on the way
// from it to the top; above the top the rights module's right on the object
// kind applies (ExpGetRightValue). Below 2 the operator may edit, 2 hides.
//
// Procedures registered by name (ExecuteStoredProcedure; the result list holds
// the return value, then parameters 1..n with the outputs filled):
//   GroupNodeRightEdit (TableGroup, TableStr, group, RightsObjKind, operator,
//     AddRole, right out, ObjectAddID1..3): parameter 7 the group's right;
//   GroupNodeRightEditWithChildren (TableGroup, TableStr, IDs "1,2", RightsObjKind,
//     operator, AddRole, ObjectAddID1..3): return value 0, or the first group
//     of those subtrees the operator may not edit;
//   GroupCheckCount (TableGroup, TableStr, taken, target, out): parameter 5
//     not 0 when the target lies below the taken group;
//   GroupCheckForDetails (TableGroup, TableStr, TableNom, group, out):
//     parameter 5 the number of elements in the group;
//   GroupAppendNode (TableGroup, TableStr, name, parent, new ID out, info):
//     return value 0 done, 2 a sibling has the name;
//   GroupEditNode (TableGroup, name, group, info): return value 0 or 2;
//   GroupDeleteNode (TableGroup, TableStr, NomKey, group): deletes the group,
//     its sub-groups and their elements; a row elsewhere that references one
//     of them refuses it (a reference error naming that table);
//   GroupCopyNode (TableGroup, TableStr, TableNom, NomKey, taken, target):
//     copies the subtree of the taken group as it stood before the copy, with
//     its elements, under the target; return value 2 (nothing copied) when the
//     target already holds a group of that name;
//   GroupAppendNode and GroupCopyNode are keyed (RegisterKeyedStoredProcedure):
//     a call run again after a reconnection adds nothing more;
//   GroupMoveNode (TableGroup, TableStr, taken, target): a name clash among the
//     new siblings raises "CHECK constraint failed: UniqueGroupName"; a target
//     inside the taken subtree raises too;
//   GroupGetGroupByNomID (TableGroup, TableNom, element, out): parameter 4 the
//     element's group (0 when none);
//   ZorvGetUserNomStrFields (NomKind, NomID): rows ID, Name in ID order;
//   GroupLoadTree (rows; TableGroup, TableStr, RightsObjKind, OperatorID,
//     AddRoleID, GroupFilterID, ObjectAddID1..3): rows "ID__" + TableGroup,
//     "ID__" + TableGroup + "__P", Name, VisibleRight, SubGroups (0/1), by
//     Name; with a group filter the filter's groups and their sub-groups, a
//     group whose parent is not shown standing at the top (parent 0);
//   ZorvSelFieldSettings (rows; NomKind, NomID, NodeID, Null: every group):
//     ID, NomKind, NomID, NodeID, Settings of Zorv_FieldSettings.

#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>

#include <QVariant>

#include <memory>

class TQorStoredProcDataSet;

CORVEX_EXPORT void CreateDriftTreeHostTables(const QSqlDatabase& db);

// Creates N_<groupKey>, T_<groupKey> and N_<nomKey> (ID, Name, Shif, Shif2,
// ID__N_<groupKey>) when they do not exist.
CORVEX_EXPORT void CreateNomGroupTables(const QSqlDatabase& db, const QString& groupKey, const QString& nomKey);
// Only N_<groupKey> and T_<groupKey>, for elements kept elsewhere.
CORVEX_EXPORT void CreateGroupTables(const QSqlDatabase& db, const QString& groupKey);

// An updatable data set over ZorvSelFieldSettings with its parameters set
// (NodeID Null: every group), not opened: deletes and appends are written
// back to Zorv_FieldSettings.
CORVEX_EXPORT std::unique_ptr<TQorStoredProcDataSet> NewFieldSettingsDataSet(const QSqlDatabase& db, int nomKind,
                                                                             int nomID, const QVariant& nodeID);
