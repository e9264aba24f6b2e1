#pragma once
// The operators' visual settings in the host database, in portable SQL on
// SQLite and PostgreSQL with bound values (tables made by
// CreateToolBarHostTables, which CreateHostTables runs):
//   OpSet_ToolBar (ID__Operator, Description): one tool-bar document per
//     operator key; -1 is the common default, 0 the row shared by all;
//   OpSet_Desktop (ID__Operator, Picture, Color): the desktop logo (JPEG) and
//     colour per operator key.
// Procedures returning rows (TQorStoredProcDataSet, HostLayerU.h), each open
// for editing its own row:
//   "OpSetSelectToolBar" (@ID__Operator), "OpSetSelectDesktop" (@ID__Operator),
//   "SelectOperators": ID, Name and Picture of the Operators table.
//
// The stores below read the operator's row, else operator -1's, and write
// only the operator's own row; the two "OpSetSelect*" run on the packet
// connection, "SelectOperators" on the main one.

#include "corvex_global.h"

#include <QByteArray>
#include <QImage>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>

CORVEX_EXPORT void CreateToolBarHostTables(const QSqlDatabase& db);

// The key under which visual settings of `operatorKey` are kept: the operator
// an administrator works as for visual settings when both are non-zero.
CORVEX_EXPORT int VisualSettingsOperatorKey(int operatorKey);

// The tool-bar document of the operator key, else of operator -1; false when
// neither has a row.
CORVEX_EXPORT bool LoadToolBarDescription(int operatorKey, QString& text);
// Edits the operator's own row or appends it.
CORVEX_EXPORT void SaveToolBarDescription(int operatorKey, const QString& text);

// The desktop logo (JPEG bytes, empty for none) and colour of the operator
// key, else of operator -1; false when neither has a row.
CORVEX_EXPORT bool LoadDesktopLogo(int operatorKey, QByteArray& jpeg, std::int32_t& color);
// Stores the picture as JPEG at quality 80 (a null image clears it) and the
// colour in the operator's own row.
CORVEX_EXPORT void SaveDesktopLogo(int operatorKey, const QImage& picture, std::int32_t color);
