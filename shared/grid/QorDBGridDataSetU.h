#pragma once
// The data-set helpers of GlobalUDataSet.h taking a grid: the grid's marked
// rows, marker position and column focus are passed to the one implementation.

#include "GlobalUDataSet.h"
#include "QorDBGrid.h"

// The fieldName value of the row to show once the grid's marked rows (or the current one) are deleted.
CORVEX_EXPORT int GetIDToLocateAfterDelete(TQorDBGrid* grid, DataSet* dataSet, const QString& fieldName);
// The values of the grid's marked rows in marking order joined by ","; the grid's
// screen position is saved before and restored after.
CORVEX_EXPORT QString PrepareIDList(TQorDBGrid* grid, DataSet* dataSet, const QString& fieldName);
// Reports the missing required fields; a visible grid with a column for the first gets the focus on it.
CORVEX_EXPORT void CheckReqFields(DataSet* dataSet, TQorDBGrid* grid);
