/*
 * Lets a grid cell be filled from a pop-up list, writing a key and its name into two fields of the
 * row. The constructor hooks the grid's keys and double click to Open(), which shows the pop-up on
 * the list's matching row. Closing the pop-up leads to closed(), which hands the list's current
 * key to Pick() if a row was chosen. The pop-up and Pick() move the same list cursor, so the
 * list's position carries the choice between them.
 */
#include "GridPairChoice.h"

#include "DataSet.h"
#include "DataSetTableModel.h"
#include "GlobalUMessages.h"
#include "GlobalUVariantList.h"
#include "QorChoiceU.h"
#include "QorDBGrid.h"
#include "QorException.h"

#include <QHeaderView>
#include <QLineEdit>

TGridPairChoice::TGridPairChoice(TQorDBGrid* grid, DataSet* list, const QString& listKey, const QString& listName,
                                 const QList<Column>& columns)
    : QObject(grid), grid_(grid), list_(list), listKey_(listKey), listName_(listName), columns_(columns)
{
  // The name columns change only through the choice.
  std::vector<GridColumn> gridColumns = grid_->Model()->columns();
  for (GridColumn& c : gridColumns) {
    for (const Column& pair : std::as_const(columns_)) {
      if (c.fieldName.compare(pair.displayField, Qt::CaseInsensitive) == 0)
        c.readOnly = true;
    }
  }
  grid_->Model()->setColumns(gridColumns);
  grid_->StateHooks.doAltArrowDownIfQorChoice = [this] { return Open(); };
  grid_->StateHooks.doCtrlEnterIfQorChoice = [this] { return Open(); };
  // Key fields are refused along with the shown ones, since changing one of the pair alone would
  // part the key from its name.
  grid_->StateHooks.choiceForbidsMultiEdit = [this](const QString& fieldName) {
    for (const Column& pair : std::as_const(columns_)) {
      if (fieldName.compare(pair.displayField, Qt::CaseInsensitive) == 0 ||
          fieldName.compare(pair.keyField, Qt::CaseInsensitive) == 0)
        return true;
    }
    return false;
  };
  connect(grid_, &QAbstractItemView::doubleClicked, this, [this] {
    if (CurrentColumn())
      Open();
  });
}

TGridPairChoice::~TGridPairChoice()
{
  if (popup_) {
    // The callback captures this, so it is detached before the pop-up is deleted.
    popup_->OnClose = nullptr;
    delete popup_;
  }
}

// Matches the focused column by its shown field only. The pointer leads into columns_, so it must
// not outlive this object.
const TGridPairChoice::Column* TGridPairChoice::CurrentColumn() const
{
  const QModelIndex current = grid_->currentIndex();
  const Field* f = current.isValid() ? grid_->Model()->fieldAt(current.column()) : nullptr;
  if (!f)
    return nullptr;
  for (const Column& pair : columns_) {
    if (f->fieldName().compare(pair.displayField, Qt::CaseInsensitive) == 0)
      return &pair;
  }
  return nullptr;
}

bool TGridPairChoice::Open()
{
  DataSet* rows = grid_->Model()->dataSet();
  if (popup_ || grid_->ReadOnly() || !CurrentColumn() || !rows || !rows->active() || rows->isEmpty() ||
      !list_->active())
    return false;
  auto* popup = new TQorChoice();
  // closed() still works with the pop-up after it closes and deletes it itself through
  // deleteLater().
  popup->setAttribute(Qt::WA_DeleteOnClose, false);
  popup->SetDataSet(list_);
  // The list shows its names only.
  TVariantList widths;
  widths.Add(listName_, grid_->columnWidth(grid_->currentIndex().column()));
  popup->ApplyChoiceGridFieldsSettings(nullptr, &widths);
  const QRect cell = grid_->visualRect(grid_->currentIndex());
  const QPoint topLeft = grid_->viewport()->mapToGlobal(cell.topLeft());
  popup->SetVisualSettings(TWinRect::FromQRect(QRect(topLeft, cell.size())), 0, true);
  // The list starts on the row's present kind.
  const Field* key = rows->findField(CurrentColumn()->keyField);
  if (key && !key->isNull())
    list_->locate(listKey_, key->value());
  else
    list_->first();
  popup->OnClose = [this](TReturnProcFlag flag) { closed(int(flag)); };
  popup_ = popup;
  popup->show();
  popup->activateWindow();
  popup->ChoiceEdit()->setFocus();
  return true;
}

void TGridPairChoice::closed(int flag)
{
  // A repeated close notice finds popup_ null and does nothing, so one choice is written once.
  TQorChoice* popup = popup_;
  if (!popup)
    return;
  // Switched off before hide(), because hiding the window also deactivates it.
  popup->CloseOnDeactivate = false;
  popup->hide();
  popup->deleteLater();
  popup_ = nullptr;
  grid_->setFocus();
  if (flag != rpfChoice && flag != rpfCtrlChoice)
    return;
  // The list's current row is the one picked.
  const QVariant key = list_->isEmpty() ? QVariant() : list_->fieldByName(listKey_)->value();
  try {
    Pick(key);
  } catch (const EQorException& e) {
    ShowErrorMsg(e.message(), e.details());
  }
}

// Fills both fields as one change. For a browsing row it opens and posts the edit itself; for a
// row already in edit it leaves posting to whoever began it.
bool TGridPairChoice::Pick(const QVariant& key)
{
  const Column* pair = CurrentColumn();
  DataSet* rows = grid_->Model()->dataSet();
  if (!pair || !key.isValid() || !rows || rows->isEmpty() || !list_->locate(listKey_, key))
    return false;
  const QVariant id = list_->fieldByName(listKey_)->value();
  const QString name = list_->fieldByName(listName_)->asString();
  const bool browsing = rows->state() == DataSetState::Browse;
  if (browsing)
    rows->edit();
  try {
    rows->fieldByName(pair->keyField)->setValue(id);
    rows->fieldByName(pair->displayField)->setAsString(name);
    if (browsing)
      rows->post();
  } catch (...) {
    // Only an edit begun here is cancelled, and only if it is still open; the exception then goes
    // on to the caller, and closed() shows it as a message.
    if (browsing && rows->state() != DataSetState::Browse)
      rows->cancel();
    throw;
  }
  return true;
}
