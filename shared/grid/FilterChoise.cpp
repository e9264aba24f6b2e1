/*
 * Runs the composer dialog modally over the grid's data set; without a grid or data set it returns
 * false before building a dialog.
 */
#include "FilterChoise.h"

#include "FilterChU.h"
#include "QorDBGrid.h"

TFilterChoise::TFilterChoise(QObject* parent) : QObject(parent) {}

bool TFilterChoise::Open(TQorDBGrid* grid, QString& filterText)
{
  DataSet* ds = grid ? grid->GetDataSet() : nullptr;
  if (!ds)
    return false;
  TFilterCh dialog(ds, grid->window());
  dialog.SetFilterText(filterText);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  filterText = dialog.FilterText();
  return true;
}
