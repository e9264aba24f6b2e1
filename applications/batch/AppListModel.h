#pragma once
// The rows of the application list window and what its commands take
// from them, apart from the window.
//
// Rows (an open in-memory table): ID, DocInfo (the item's information
// line), AppType ("Приложение " and the kind, or "Некоректни/липсващи
// данни"), AppXML (the stored document), AppCode (the kind; 0 when the
// document is unreadable).

#include "quillon_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class DataSet;
class MemDataSet;

QUILLON_EXPORT std::unique_ptr<MemDataSet> NewAppListRows();
// Fills the rows from items 1 to n of the list; takes each item's first
// line (the information line) out of the list.
QUILLON_EXPORT void FillAppListRows(QList<QStringList>& list, MemDataSet& rows);
// The text of a row whose document is unreadable.
QUILLON_EXPORT QString InvalidApplicationText();

// The application list for SendApplications from the given rows (in their
// order): HeadInfo first, then the document of each row whose AppCode is
// above 0. Only the header when there is none.
QUILLON_EXPORT QList<QStringList> AppListSendItems(const QString& headInfo, const QList<QString>& xmls,
                                                   const QList<int>& codes);
// The warning when no row can be written or checked.
QUILLON_EXPORT QString NoDataToSendMessage();

// The numbers of rows of kind 9, 10 and 11.
QUILLON_EXPORT std::array<int, 3> AppListKindCounts(DataSet& rows);

// The PrintApplications document of HeadInfo and the rows' documents
// (rows whose AppCode is not above 0 are left out); empty when none is left.
QUILLON_EXPORT QString BuildPrintApplications(const QString& headInfo, const QList<QString>& xmls,
                                              const QList<int>& codes);
// Whether a row of that kind can be viewed.
QUILLON_EXPORT bool AppListCanView(int appCode);
