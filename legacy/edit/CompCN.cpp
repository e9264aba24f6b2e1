/*
 * Shows a pop-up grid of a data set's records for an edit and narrows it as the user types. The
 * first show puts the window's own filter in front of the data set's handler; keys caught from the
 * grid change the search text and filter again. Enter, double click, Escape and loss of activation
 * all lead to finish(), which tells the edit the outcome, gives the handler back and closes the
 * window. closing_ makes that happen once.
 */
#include "CompCN.h"

#include "GridFilter.h"
#include "LegacyQorDBGrid.h"
#include "LegacyQorEdit.h"
#include "MemDataSet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>

namespace Legacy {

TCompCN::TCompCN(TQorEdit* edit, DataSet* dataSet, QLineEdit* searchControl)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), edit_(edit), ds_(dataSet), search_(searchControl)
{
  setObjectName(QStringLiteral("CompCN"));
  // close() also destroys the window, so a caller must not keep using its pointer afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  grid_ = new TQorDBGrid(this);
  grid_->setObjectName(QStringLiteral("QorDBGrid1"));
  grid_->SetReadOnly(true);
  grid_->SetDataSet(ds_);
  layout->addWidget(grid_);
  grid_->installEventFilter(this);
  connect(grid_, &QAbstractItemView::doubleClicked, this, &TCompCN::PickCurrent);
  savedText_ = edit->Text();
  savedReadOnly_ = edit->ReadOnly();
  resize(278, 130);
}

TCompCN::~TCompCN()
{
  // Covers destruction without finish(): the data set must not keep a handler that captured this
  // object. The edit is not told.
  if (!closing_) {
    closing_ = true;
    if (filterInstalled_ && ds_) {
      ds_->events.onFilterRecord = ownFilter_;
      ds_->setFiltered(false);
    }
  }
}

void TCompCN::Place(const QRect& editRect, const QRect& desktop)
{
  // Columns of 100 and 80 give a width of 225, cut to the desktop's width.
  int width = 45;
  for (int c = 0; c < grid_->model()->columnCount(); ++c) {
    width += grid_->columnWidth(c);
  }
  width = std::min(width, desktop.width());
  resize(width, height());
  // QRect::bottom() is the last row inside, hence the + 1. With the edit on rows 700 to 719, a
  // height of 130 and a desktop 768 high, 720 + 130 does not fit and the list goes above, at 570.
  int top = editRect.bottom() + 1;
  if (top + height() > desktop.bottom() + 1) {
    top = editRect.top() - height();
  }
  int left = std::max(editRect.left(), 0);
  // If it would pass the right side, the list ends where the edit begins: left 900 and width 225
  // on a desktop of 1024 give 675, and never less than 0.
  if (left + width > desktop.right() + 1) {
    left = std::max(std::min(editRect.left(), desktop.width()) - width, 0);
  }
  move(left, top);
}

bool TCompCN::Accepts() const
{
  // The words are read from the search control on every call. A record must match them and also
  // pass the handler that was there before; with no words only that handler counts.
  const QStringList words = FilterWords(search_ ? search_->text() : QString());
  if (!words.isEmpty() && !WordsMatch(words, grid_->RecordFilterText())) {
    return false;
  }
  return !ownFilter_ || ownFilter_(*ds_);
}

void TCompCN::Refilter()
{
  if (!ds_) {
    return;
  }
  // An in-memory table its owner fills and orders is left to the owner: the
  // edit raises OnNeedToFilter. A plain in-memory table has its filtering
  // switched off and on; any other data set is filtered again (and stands
  // on its first record).
  if (dynamic_cast<HostSortedDataSet*>(ds_)) {
    if (edit_) {
      edit_->ListRefilter();
    }
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    if (dynamic_cast<MemDataSet*>(ds_)) {
      ds_->setFiltered(false);
      ds_->setFiltered(true);
    } else {
      ds_->setFiltered(true);
      ds_->refilter();
      ds_->first();
    }
  } catch (...) {
    // Override cursors stack, so each one set needs its restore on the error path too.
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

void TCompCN::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  // A second show must not save this window's own handler as ownFilter_, or Accepts() would call
  // itself without end.
  if (!filterInstalled_ && ds_) {
    filterInstalled_ = true;
    ownFilter_ = ds_->events.onFilterRecord;
    ds_->events.onFilterRecord = [this](DataSet&) { return Accepts(); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ds_->setFiltered(true);
    QApplication::restoreOverrideCursor();
    grid_->SetCurrentColumnNumber(1);
    grid_->setFocus();
  }
}

void TCompCN::changeEvent(QEvent* event)
{
  if (event->type() == QEvent::ActivationChange) {
    // Only a window that has been active can lose activation, so changes before that do not close
    // it.
    if (isActiveWindow()) {
      wasActive_ = true;
    } else if (wasActive_ && !closing_) {
      CloseWithoutPick();
      return;
    }
  }
  QWidget::changeEvent(event);
}

void TCompCN::finish(Result result)
{
  if (closing_) {
    return;
  }
  // Set before the calls below, because closing can change the activation and lead back here.
  closing_ = true;
  result_ = result;
  if (edit_) {
    result == Picked ? edit_->ListPicked() : edit_->ListNotPicked();
  }
  // The edit has been told while the filter was still on. The old handler returns before filtering
  // is switched off, so nothing refers to this window any more.
  if (filterInstalled_ && ds_) {
    ds_->events.onFilterRecord = ownFilter_;
    ds_->setFiltered(false);
  }
  grid_->SetDataSet(nullptr);
  ds_ = nullptr;
  close();
}

void TCompCN::PickCurrent()
{
  // Choosing in an empty list, for instance when no record matches the words, counts as not
  // picked.
  if (ds_ && ds_->recordCount() > 0) {
    finish(Picked);
  } else {
    finish(NotPicked);
  }
}

void TCompCN::CloseWithoutPick() { finish(NotPicked); }

bool TCompCN::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != grid_ || event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: PickCurrent(); return true;
  case Qt::Key_Escape: CloseWithoutPick(); return true;
  case Qt::Key_Backspace:
    if (search_) {
      // The minimum keeps an empty text from being chopped below zero length.
      search_->setText(search_->text().chopped(std::min<qsizetype>(1, search_->text().size())));
    }
    Refilter();
    return true;
  default: break;
  }
  const QString text = key->text();
  // Arrow keys carry no text and control characters are not printable, so they go on to the grid,
  // as do Ctrl and Alt combinations.
  if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    if (search_) {
      search_->setText(search_->text() + text);
    }
    Refilter();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace Legacy
