#pragma once
// Host-database side of the form-state store: the three procedures the store
// calls ("OpSetGetStoreFormID", "OpSetSelectStoreFormDet",
// "OpSetSelectStoreFormDock") as C++ functions over a Qt SQL connection, the
// writes the store makes on their rows, and the creation of their tables.
//
// Tables (identifiers quoted, values always bound; SQL runs on SQLite and
// PostgreSQL):
//   "OpSet_StoreForm"      master row per (operator, form class, tag, three extra tags)
//                          with the server flags "PrivateSettings", "SaveSettings";
//   "OpSet_StoreFormDet"   detail rows: "ID__OpSet_StoreForm", "Kind", "Info" (text);
//   "OpSet_StoreFormDock"  dock rows: "ID__OpSet_StoreForm", "QorDockPanelName", "Info" (bytes).
// Every function returns false (or nullopt) on any database failure, a closed
// or invalid connection or missing tables; none of them throws.

#include "corvex_global.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// Creates the three tables (and their key indexes) when they do not exist.
CORVEX_EXPORT bool CreateStoreFormTables(QSqlDatabase db);

// "OpSetGetStoreFormID": finds the master row of the key. App 0 looks only;
// App 1 (save) and 2 (forced save) create the row when it is missing.
// Out: ID (0 when nothing is stored), PrivateSettings and SaveSettings as the
// master row holds them (left as given when there is no row). FormClassN is
// cut to its 50 characters.
CORVEX_EXPORT bool OpSetGetStoreFormID(QSqlDatabase db, int op, const QString& formClassN, int tag,
                                       int addTag1, int addTag2, int addTag3, QVariant& id,
                                       const QVariant& app, QVariant& privateSettings,
                                       QVariant& saveSettings);

struct StoreFormDetRow {
  qint64 rowId = 0; // own key of the row: rows are "first" in this order
  int masterId = 0; // ID__OpSet_StoreForm
  int kind = 0;
  QString info;
};

struct StoreFormDockRow {
  qint64 rowId = 0;
  int masterId = 0;
  QString qorDockPanelName;
  QByteArray info;
};

// "OpSetSelectStoreFormDet": the detail rows of one master row, in row order.
CORVEX_EXPORT std::optional<QList<StoreFormDetRow>> OpSetSelectStoreFormDet(QSqlDatabase db, int id);
// "OpSetSelectStoreFormDock": the dock-panel rows of one master row, in row order.
CORVEX_EXPORT std::optional<QList<StoreFormDockRow>> OpSetSelectStoreFormDock(QSqlDatabase db, int id);

// Stores one kind's text under a master row: the first row of that kind gets
// a non-empty text or is deleted for an empty one; without such a row a
// non-empty text is appended and an empty one does nothing.
CORVEX_EXPORT bool StoreFormDetStoreKind(QSqlDatabase db, int masterId, int kind, const QString& text);

// Stores a dock panel's layout: updates the row of that panel name or appends one.
CORVEX_EXPORT bool StoreFormDockStorePanel(QSqlDatabase db, int masterId, const QString& panelName,
                                           const QByteArray& layout);
