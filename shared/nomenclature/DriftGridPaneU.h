#pragma once
// The common frame of the nomenclature window's grid panes: the data grid
// filling the pane (editing on F2 only), under it the record-count status
// bar of the grid ("Брой записи:", "Текущ запис:") with its navigator and
// refresh button, and the grid's own popup menu.

#include "corvex_global.h"

#include <functional>

class DataSet;
class DataSource;
class QAction;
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

// The history items "Хронология на промени" (NHron) and "Възстановяване от
// Хронология на промени" (NRestore) of a grid pane's popup, wired to the
// pane's handlers; onPopup runs before the popup shows.
CORVEX_EXPORT void AddDriftHronItems(QMenu* popup, QAction*& nHron, QAction*& nRestore,
                                     const std::function<void()>& onPopup, const std::function<void()>& onHron,
                                     const std::function<void()>& onRestore);
