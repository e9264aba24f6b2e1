#pragma once
// Database-layer operations that act on the controls built on it: after an
// edit form wrote a record, the host refreshes the grid's current row,
// keeps the edited record visible through the grid's filters while it is
// re-read and offers to switch the filters off when the record falls outside
// them; after a choice form produced a record ID, the text of the choice that
// asked for it is set.
//
// The row is re-read by the data set's own key with bound values
// (SqlDataSet::refreshRecord); no command text is ever built from key
// values. Other data sets keep their row as it is.

#include "corvex_global.h"

#include <QString>
#include <QVariant>

class QObject;
class TQorChoiceBase;
class TQorDBGrid;

// Refreshes the grid's current row (see the header comment). uniqueTable
// names the table of the record (empty: the data set's update table);
// command is kept for the callers' sake (the data set re-reads itself);
// recordID is the record the filter must let through while the row is
// re-read (-1: the grid's last edited record, or the table's last ID after
// an insert). When the row then falls outside the filter the user is asked
// "Редактирания запис не попада във филтрираната извадка." / "Желаете ли да
// бъде изключен филтъра?": Yes switches the grid's filters off and keeps the
// record current; No lets the filter drop it. An error of the re-read
// propagates after that.
CORVEX_EXPORT void ResyncADODataSet2(TQorDBGrid* grid, const QVariant& keyValues, const QString& uniqueTable,
                                     const QString& command, int recordID);
CORVEX_EXPORT void ResyncADODataSet(TQorDBGrid* grid, const QVariant& keyValues, const QString& uniqueTable,
                                    const QString& command);
// Locates keyValues in keyFields of the grid's data set; a record the filters
// hide asks the same question: Yes switches the filters off and locates
// again, No (and a record that is not there at all) goes to the first record.
CORVEX_EXPORT void LocateFilteredADODataSet(TQorDBGrid* grid, const QString& keyFields, const QVariant& keyValues);

// A grid column choice sets its join text by the ID; an edit's choice object
// sets the display text of its edit; anything else does nothing.
CORVEX_EXPORT void SetDisplayValueBySenderAndID(TQorChoiceBase* sender, int id);
// A TQorEdit shows the display text of the ID; anything else does nothing.
CORVEX_EXPORT void SetDisplayValueBySenderAndID(QObject* sender, int id);
