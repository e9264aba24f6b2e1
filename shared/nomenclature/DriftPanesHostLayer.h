#pragma once
// The host database side of the attachment and characteristic panes
// (DriftAttachU.h, DriftCharactU.h) and of the add-in detail list
// (NomAddDetailsU.h): portable SQL on SQLite and PostgreSQL with bound values.
//
// Tables (CreateDriftPanesHostTables, run by CreateHostTables); the tables a
// pane writes back to are quoted, as the data set writing to them quotes them:
//   "Zorv_Attach" (ID, NID, Name, FileName, FileContent): the files attached
//     to elements; FileContent holds the file as a zlib stream (BLOB/BYTEA);
//   "N_StokiCharact", "N_SPlanCharact", "N_AParkCharact" (ID, NID, Kind,
//     Value): the characteristics of goods, accounts and vehicles;
//   Zorv_AddInDetails (ID, Name, Command, NomKind, NomID): the add-in panes
//     registered for a nomenclature;
//   Zorv_JoinStr (ID, NomKind, NomID, ID__N_UserStr, ID__D_US_Desc, Name,
//     Visible): the user structures joined to a nomenclature by one of
//     their fields.
//
// Procedures returning rows (RegisterRowsProcedure):
//   ZorvSelAttach (NID): ID, NID, Name, FileName of the element's files;
//   ZorvSelAttachContent (ID): ID, FileName, FileContent (at most one row);
//   StokiSelCharact, SPlanSelCharact, AParkSelCharact (NID): ID, NID, Kind,
//     Value by ID; with "Kinds" appended (no parameter): the kinds used, as
//     Kind; with "Values" appended (Kind): the values used with that kind, as
//     Value;
//   ZorvSelStNomJoinStr (number), StructSelVisibleUserNomJoinStr (ID): ID,
//     ID__N_UserStr, ID__D_US_Desc, Name of the structures joined to a
//     standard (the visible ones to a user) nomenclature.

#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

class TQorStoredProcDataSet;

CORVEX_EXPORT void CreateDriftPanesHostTables(const QSqlDatabase& db);

// A data set over a procedure of the list above with one integer parameter
// "@ID" (Null), writing back to the table by ID when one is given; not
// opened. An empty procedure name gives a data set without parameters.
CORVEX_EXPORT std::unique_ptr<TQorStoredProcDataSet> NewDriftPaneDataSet(const QSqlDatabase& db,
                                                                         const QString& procedure,
                                                                         const QString& updateTable,
                                                                         bool withParameter = true);
