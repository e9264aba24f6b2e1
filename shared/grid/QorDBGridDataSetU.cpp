/*
 * Hands the grid's marked rows and column focus to the overloads that do the work.
 */
#include "QorDBGridDataSetU.h"

int GetIDToLocateAfterDelete(TQorDBGrid* grid, DataSet* dataSet, const QString& fieldName)
{
  if (grid)
    grid->RefreshMarks();
  return GetIDToLocateAfterDelete(grid ? grid->SelectedRows() : nullptr, dataSet, fieldName);
}

QString PrepareIDList(TQorDBGrid* grid, DataSet* dataSet, const QString& fieldName)
{
  // The cast selects the BookmarkList overload, since a bare nullptr would fit the grid overload
  // equally well.
  if (!grid || grid->MarkedCount() == 0)
    return PrepareIDList(static_cast<const BookmarkList*>(nullptr), dataSet, fieldName);
  grid->SaveMarkerPosition();
  struct Back {
    TQorDBGrid* g;
    ~Back() { g->LoadMarkerPosition(); }
  } back{grid};
  return PrepareIDList(grid->SelectedRows(), dataSet, fieldName);
}

void CheckReqFields(DataSet* dataSet, TQorDBGrid* grid)
{
  // QPointer turns null if the grid is destroyed, so the callback then does nothing.
  QPointer<TQorDBGrid> g(grid);
  CheckReqFields(dataSet, [g](Field* first) {
    if (!g || !first || !g->isVisible())
      return;
    const int col = g->FindColumnByName(first->fieldName());
    if (col < 0)
      return;
    g->setFocus();
    g->SetSelectedColumn(col);
  });
}
