#pragma once
// The state a grid keeps for its colour rules, named views and identity (not
// exported; the grid makes it on first use).

#include "QorDBGrid.h"
#include "QorXmlNode.h"
#include "dxfExplorer.h"

#include <QAction>
#include <QPointer>

#include <memory>
#include <vector>

struct TQorDBGridStoreState {
  // One interpreter per condition rule, in table order (null: not made).
  std::vector<std::unique_ptr<TdxfExpressionExplorer>> interpreters;
  // The data row the interpreters are evaluated for (from 0).
  int evalRow = -1;
  // The named views document (root "GridViews").
  std::unique_ptr<QorXmlNode> views;
  bool hasBlanks = false;
  bool hasAddIns = false;
  // The separator of the add-ins sub-menu that owns every add-in item.
  QPointer<QAction> addInsSeparator;
  // The separator the add-ins put into the context popup menu.
  QPointer<QAction> contextSeparator;
};

// Binds the grid's colour-rule, views and add-ins commands and state hooks.
void InstallQorDBGridStoreSettings(TQorDBGrid* grid);
