#pragma once
// The common frame of the nomenclature window's grid panes: the data grid
// filling the pane (editing on F2 only), under it the record-count status
// bar of the grid ("Брой записи:", "Текущ запис:") with its navigator and
// refresh button, and the grid's own popup menu.

#include "corvex_global.h"

class DataSet;
class DataSource;
class QMenu;
class QWidget;
class TQorDBGrid;
class TUStatusBarSec;

struct TDriftGridParts {
  TQorDBGrid* grid = nullptr;
  TUStatusBarSec* bar = nullptr;
  DataSource* source = nullptr;
  QMenu* popup = nullptr;
};

// Builds the parts into the pane (which owns them) over the data set.
CORVEX_EXPORT TDriftGridParts BuildDriftGridPane(QWidget* pane, DataSet* dataSet);
