// Sorting of the grid: the sort list, title clicks and the three sort kinds
// (memory table, SQL data set, the form's OnSort).

#include "GlobalUMessages.h"
#include "QorDBGrid.h"
#include "SqlDataSet.h"

#include <QApplication>

// Clicking a column title edits the sort list sort_, and ApplySort turns that list into a sort
// string for the data set or for OnSort. The kind returned here steers each step: 1 and 2 sort a
// memory or SQL data set directly, 3 leaves the work to OnSort, and 0 means no sorting. TitleClick
// must change the list before it calls ApplySort, because the string is built from the list alone.
int TQorDBGrid::GetDataSetSortKind() const
{
  const DataSet* ds = GetDataSet();
  if (!ds)
    return 0;
  if (autoSort_ && dynamic_cast<const MemDataSet*>(ds))
    return 1;
  if (autoSort_ && dynamic_cast<const SqlDataSet*>(ds))
    return 2;
  if (!autoSort_ && OnSort)
    return 3;
  return 0;
}

// Empties the list and repaints the titles only; the rows keep their present order because the
// data set is not called.
void TQorDBGrid::ClearSort()
{
  if (GetDataSetSortKind() == 0)
    return;
  sort_.clear();
  horizontalHeader()->viewport()->update();
}

// The result points into sort_, so it is valid only until the list is cleared or grows.
const TSortInfo* TQorDBGrid::FindColumnSortInfo(int column) const
{
  if (!model_)
    return nullptr;
  const GridColumn* c = model_->columnAt(column);
  if (!c)
    return nullptr;
  for (const TSortInfo& e : sort_)
    if (e.FieldName == c->fieldName)
      return &e;
  return nullptr;
}

// Appends to s in list order: A ascending, then B descending, gives "A,B DESC".
void TQorDBGrid::PrepareSortForAdo(QString& s) const
{
  for (const TSortInfo& e : sort_) {
    if (e.FieldName.isEmpty())
      continue;
    if (!s.isEmpty())
      s += QLatin1Char(',');
    s += e.FieldName;
    if (e.Descending)
      s += QStringLiteral(" DESC");
  }
}

// Same walk in the memory table's syntax: A ascending, then B descending, gives "A;B:D".
void TQorDBGrid::PrepareSortForMem(QString& s) const
{
  for (const TSortInfo& e : sort_) {
    if (e.FieldName.isEmpty())
      continue;
    if (!s.isEmpty())
      s += QLatin1Char(';');
    s += e.FieldName;
    if (e.Descending)
      s += QStringLiteral(":D");
  }
}

void TQorDBGrid::ApplySort()
{
  forLinked([](TQorDBGrid& g) {
    g.sort_.clear();
    g.horizontalHeader()->viewport()->update();
  });
  DataSet* ds = GetDataSet();
  QString s;
  // A kind other than 0 implies a data set, so the cases use ds without a null test.
  switch (GetDataSetSortKind()) {
  case 1:
    PrepareSortForMem(s);
    ds->sortBy(s);
    break;
  case 2: {
    PrepareSortForAdo(s);
    const Field* id = ds->findField(QStringLiteral("ID"));
    const bool hasId = id && (id->dataType() == FieldType::Integer || id->dataType() == FieldType::AutoInc ||
                              id->dataType() == FieldType::SmallInt || id->dataType() == FieldType::LargeInt);
    // The ID is read before sortBy so that the same record can be found again afterwards; with no
    // rows it stays null and the cursor goes to the first record.
    const QVariant idValue = hasId && ds->recordCount() > 0 ? id->value() : QVariant();
    ds->sortBy(s);
    try {
      if (hasId && !idValue.isNull())
        ds->locate(QStringLiteral("ID"), idValue);
      else
        ds->first();
    } catch (const EQorException&) {
      ds->first();
    }
    break;
  }
  case 3:
    if (dynamic_cast<MemDataSet*>(ds))
      PrepareSortForMem(s);
    else
      PrepareSortForAdo(s);
    if (OnSort)
      OnSort(s);
    break;
  default: break;
  }
  horizontalHeader()->viewport()->update();
}

void TQorDBGrid::AddSortColumn(const QString& fieldName, bool descending)
{
  for (TSortInfo& e : sort_)
    if (e.FieldName == fieldName) {
      // A column already listed keeps its number and place; only its direction changes.
      e.Descending = descending;
      return;
    }
  TSortInfo e;
  e.No = int(sort_.size()) + 1;
  e.FieldName = fieldName;
  e.Descending = descending;
  e.Displace = fontMetrics().horizontalAdvance(QString::number(e.No)) + 2;
  sort_.push_back(e);
}

void TQorDBGrid::titleClicked(int section)
{
  auto* title = static_cast<TQorDBGridTitle*>(horizontalHeader());
  if (!title->PressedHere())
    return;
  TitleClick(section, title->ClickModifiers());
}

void TQorDBGrid::TitleClick(int column, Qt::KeyboardModifiers modifiers)
{
  if (ignoreNextTitleClick_) {
    ignoreNextTitleClick_ = false;
    return;
  }
  DataSet* ds = GetDataSet();
  const int kind = GetDataSetSortKind();
  if (!SortLocked && ds && ds->active() && kind != 0 && model_ && model_->columnAt(column)) {
    bool sortIt = true;
    try {
      ds->checkBrowseMode();
    } catch (const EAbortQor&) {
      sortIt = false;
    } catch (const EQorException& e) {
      ShowExceptionMsg(e);
      sortIt = false;
    }
    const Field* f = model_->fieldAt(column);
    if (sortIt && kind != 1 && (!f || f->kind != FieldKind::Data)) {
      MessageDlgQor(QStringLiteral("По избраното поле не може да бъде извършена сортировка!"), mtError, mbOK, 0);
      sortIt = false;
    }
    if (sortIt) {
      const QString name = model_->columnAt(column)->fieldName;
      const TSortInfo* e = FindColumnSortInfo(column);
      // With A and B sorted, a plain click on B drops both and starts B ascending, while Ctrl
      // keeps A and flips B. A plain click on the sole sorted column flips it.
      const bool onlyThis = sort_.size() == 1 && e;
      if (!onlyThis && !(modifiers & Qt::ControlModifier)) {
        sort_.clear();
        e = nullptr;
      }
      if (e)
        AddSortColumn(name, !e->Descending);
      else
        AddSortColumn(name, false);
      try {
        ApplySort();
      } catch (const EQorException& ex) {
        ShowExceptionMsg(ex);
      }
      refreshLinkedTitles();
    }
  }
  // Runs even when sorting was refused or failed, but not for a click swallowed by
  // ignoreNextTitleClick_.
  if (OnTitleClick)
    OnTitleClick(column);
}
