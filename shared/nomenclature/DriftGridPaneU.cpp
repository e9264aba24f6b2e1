/*
 * Assembles the grid, status bar and popup menu of a grid pane as children of the pane's widget
 * and hands back plain pointers to them. The data source joins the caller's data set to the grid,
 * and the status bar is tied to that same grid. The history items are a separate step, because
 * each needs a handler supplied by the pane.
 */
#include "DriftGridPaneU.h"

#include "DataSource.h"
#include "QorDBGrid.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

TDriftGridParts BuildDriftGridPane(QWidget* pane, DataSet* dataSet)
{
  TDriftGridParts parts;
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  parts.source = new DataSource(dataSet, pane);
  parts.source->setObjectName(QStringLiteral("ds"));
  parts.grid = new TQorDBGrid(pane);
  parts.grid->setObjectName(QStringLiteral("QorDBGrid1"));
  parts.grid->EditOnKeyPress = false;
  parts.grid->SetDataSource(parts.source);
  parts.popup = new QMenu(pane);
  parts.popup->setObjectName(QStringLiteral("PopupMenu1"));
  parts.grid->PopupMenu = parts.popup;
  layout->addWidget(parts.grid, 1);
  parts.bar = new TUStatusBarSec(pane, TUStatusBarSec::GridMode);
  parts.bar->setObjectName(QStringLiteral("UStatusBarSec1"));
  parts.bar->SetQorDBGrid(parts.grid);
  parts.bar->SetShowDBNavigator(true);
  layout->addWidget(parts.bar);
  return parts;
}

void AddDriftHronItems(QMenu* popup, QAction*& nHron, QAction*& nRestore, const std::function<void()>& onPopup,
                       const std::function<void()>& onHron, const std::function<void()>& onRestore)
{
  nHron = popup->addAction(QStringLiteral("Хронология на промени"));
  nHron->setObjectName(QStringLiteral("NHron"));
  nRestore = popup->addAction(QStringLiteral("Възстановяване от Хронология на промени"));
  nRestore->setObjectName(QStringLiteral("NRestore"));
  // The popup is the context object of all three connections, so they end with the menu; whatever
  // the handlers capture must live at least as long.
  QObject::connect(popup, &QMenu::aboutToShow, popup, onPopup);
  QObject::connect(nHron, &QAction::triggered, popup, onHron);
  QObject::connect(nRestore, &QAction::triggered, popup, onRestore);
}
