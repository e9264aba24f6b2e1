#pragma once
// The report parameters' part of the host database, in portable SQL on SQLite
// and PostgreSQL with bound values (made by CreateParamsHostTables, which
// CreateHostTables runs):
//   N_YesNo (ID, Name): the answers of a "Да/Не" parameter, 0 "НЕ" and 1 "ДА";
//   N_Vaziruv (ID, Name): the user-defined reports a parameter may list;
//   Zorv_GF_Filters (ID, Name, NomKind, NomID): the group filters of the
//     nomenclatures, made here only when its owner has not made it.
// Procedure returning rows (TQorStoredProcDataSet, HostLayerU.h):
//   "ZorvGFSelFilters" (@NomKind, @NomID): ID and Name of the group filters of
//     that nomenclature, by ID.

#include "corvex_global.h"

#include <QSqlDatabase>

CORVEX_EXPORT void CreateParamsHostTables(const QSqlDatabase& db);
