// Keyboard and mouse of the legacy grid: the command table, the own row
// marking keys, cell clicks, F2 editing and the mouse wheel.
#include "LegacyQorDBGrid.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace Internal::LegacyQorDBGridKeys {

bool isKeyC(int key)
{
  // The C key in the Latin and the two Cyrillic layouts (Ц, Ъ).
  return key == Qt::Key_C || key == 0x0426 || key == 0x042A || key == 0x0446 || key == 0x044A;
}

bool isKeyV(int key)
{
  // The V key in the Latin and the two Cyrillic layouts (Ж, Э).
  return key == Qt::Key_V || key == 0x0416 || key == 0x042D || key == 0x0436 || key == 0x044D;
}

// Latin G and the Cyrillic Г, capital and small.
bool isKeyG(int key) { return key == Qt::Key_G || key == 0x0413 || key == 0x0433; }

} // namespace Internal::LegacyQorDBGridKeys

namespace Legacy {

// Runs the command bound to a key and returns true when the key is used up. A key whose command is
// switched off returns false and goes on to the later steps of keyPressEvent.
bool TQorDBGrid::runKeyCommand(QKeyEvent* event)
{
  using namespace Internal::LegacyQorDBGridKeys;
  const int key = event->key();
  // Other modifiers, such as the keypad flag, are masked out so that they do not spoil the exact
  // comparisons below.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Shift is allowed here, so Shift+F5 inserts like F5. Ctrl has to stand alone, because
  // Ctrl+Shift+F7 is a command of its own further down.
  const bool plain = mods == Qt::NoModifier || mods == Qt::ShiftModifier;
  const bool ctrl = mods == Qt::ControlModifier;
  const bool alt = mods == Qt::AltModifier || mods == (Qt::AltModifier | Qt::ShiftModifier);
  const bool active = ds_ && ds_->active();

  // Alt+G is used up even without an active data set, so it does not reach the view.
  if (mods == Qt::AltModifier && isKeyG(key)) {
    if (active) {
      GoToRow();
    }
    return true;
  }
  if (plain) {
    switch (key) {
    case Qt::Key_F3:
      if (keyEnabled(dgkF3)) {
        SendToReports(false);
        return true;
      }
      break;
    case Qt::Key_F5:
      // On a read-only grid the key is not taken and passes on, unlike Ctrl+F6 below, which is
      // taken while DeleteMarkedAndBlock itself refuses.
      if (keyEnabled(dgkF5) && !readOnly_) {
        InsertRecord();
        return true;
      }
      break;
    case Qt::Key_F6:
      if (keyEnabled(dgkF6) && !readOnly_) {
        DeleteCurrent();
        return true;
      }
      break;
    case Qt::Key_F7:
      if (keyEnabled(dgkF7)) {
        BlockStart();
        return true;
      }
      break;
    case Qt::Key_F8:
      if (keyEnabled(dgkF8)) {
        BlockEnd();
        return true;
      }
      break;
    case Qt::Key_F9:
      if (keyEnabled(dgkF9)) {
        CopyAndPasteRows();
        return true;
      }
      break;
    case Qt::Key_F10:
      if (keyEnabled(dgkF10)) {
        ChooseFields();
        return true;
      }
      break;
    default: break;
    }
  }
  if (ctrl) {
    if (key == Qt::Key_1 && keyEnabled(dgkCtrl1)) {
      ColumnSum();
      return true;
    }
    if (isKeyC(key) && keyEnabled(dgkCtrC)) {
      FillRowBuffer();
      return true;
    }
    if (isKeyV(key) && keyEnabled(dgkCtrV)) {
      PasteRows();
      return true;
    }
    if (key == Qt::Key_F && Filtrate) {
      QuickFilter();
      return true;
    }
    switch (key) {
    case Qt::Key_F2:
      if (keyEnabled(dgkCtrlF2)) {
        SendToReports(true);
        return true;
      }
      break;
    case Qt::Key_F3:
      if (keyEnabled(dgkCtrlF3) && !readOnly_) {
        ClearCell();
        return true;
      }
      break;
    case Qt::Key_F4:
      if (keyEnabled(dgkCtrlF4)) {
        CopyCell();
        return true;
      }
      break;
    case Qt::Key_F5:
      if (keyEnabled(dgkCtrlF5) && !readOnly_) {
        PasteCell();
        return true;
      }
      break;
    case Qt::Key_F6:
      if (keyEnabled(dgkCtrlF6)) {
        DeleteMarkedAndBlock();
        return true;
      }
      break;
    case Qt::Key_F7:
      // Export has priority on this key; pasting gets it only when dgkCtrlF7 is off.
      if (keyEnabled(dgkCtrlF7)) {
        ExportRows(false);
        return true;
      }
      // Without the export key, Ctrl with the F7 key code pastes rows.
      if (keyEnabled(dgkCtrV)) {
        PasteRows();
        return true;
      }
      break;
    default: break;
    }
  }
  if (mods == (Qt::ShiftModifier | Qt::ControlModifier) && key == Qt::Key_F7 && keyEnabled(dgkCtrlF7)) {
    ExportRows(true);
    return true;
  }
  if (alt) {
    if (key == Qt::Key_F4 && keyEnabled(dgkAltF4)) {
      RemoveMarksAndBlock();
      return true;
    }
    if (key == Qt::Key_F5 && keyEnabled(dgkAltF5)) {
      FillBlockFromCell();
      return true;
    }
  }
  return false;
}

// Offers the key to one stage after another: the ellipsis button, Escape on an untyped row, the
// command table, the F2 typing block, the marking keys and at last the table view. The order
// matters, since a stage that uses the key ends the handling.
void TQorDBGrid::keyPressEvent(QKeyEvent* event)
{
  // The shift state as the key press leaves it: pressing a modifier key
  // itself counts that modifier as held.
  lastShift_ = event->modifiers();
  if (event->key() == Qt::Key_Control) {
    lastShift_ |= Qt::ControlModifier;
  } else if (event->key() == Qt::Key_Shift) {
    lastShift_ |= Qt::ShiftModifier;
  } else if (event->key() == Qt::Key_Alt) {
    lastShift_ |= Qt::AltModifier;
  }
  if (!ds_) {
    QTableView::keyPressEvent(event);
    return;
  }
  // Ctrl+Enter on a column with the ellipsis button clicks it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & Qt::ControlModifier) && ColumnHasEllipsis(currentIndex().column())) {
    ClickEditButton();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      DataSetTableModel::EndUntypedRow(*this)) {
    event->accept();
    return;
  }
  // A command that raised counts as run: the key does not go on to the view.
  bool ran = true;
  runGuarded([&] { ran = runKeyCommand(event); });
  if (ran) {
    // A command ends a marking gesture begun with a held key, so the next plain click does not
    // toggle or extend.
    markMode_ = MarkMode::None;
    event->accept();
    return;
  }
  // F2 editing: typing does not start an edit while the data set is browsed.
  if (keyEnabled(dgkF2) && ds_->state() != DataSetState::Edit && ds_->state() != DataSetState::Insert) {
    const QString text = event->text();
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      const ushort ch = text.at(0).unicode();
      // Stops Backspace (8), printable ASCII and characters from the Cyrillic range upwards. Enter
      // (13), Tab (9) and Escape (27) fall outside and still reach the view.
      if (ch == 8 || (ch >= 32 && ch <= 126) || ch >= 0x0400) {
        event->accept();
        return;
      }
    }
  }
  if (newMultiSelect_) {
    markingKeys(event);
    if (event->isAccepted()) {
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

// Marks rows from the keyboard. Ctrl+A alone is accepted here; the arrow keys mark a row and stay
// ignored, so the caller passes them on to the view for the usual move.
void TQorDBGrid::markingKeys(QKeyEvent* event)
{
  // Key events arrive accepted by default, and the caller tests isAccepted, so the flag has to be
  // cleared first.
  event->ignore();
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (!ds_->active() || ds_->isEmpty()) {
    return;
  }
  if (mods == Qt::ControlModifier && event->key() == Qt::Key_A) {
    markClick(MarkMode::All);
    event->accept();
    return;
  }
  const bool down = event->key() == Qt::Key_Down;
  const bool up = event->key() == Qt::Key_Up;
  if ((down || up) && (mods == Qt::AltModifier || mods == Qt::ShiftModifier)) {
    const int step = down ? 1 : -1;
    const int here = ds_->recNo();
    const int there = here + step;
    // There is no neighbour above the first or below the last record, so nothing is marked at the
    // ends.
    if (there >= 1 && there <= ds_->recordCount()) {
      if (mods == Qt::AltModifier) {
        // Toggle the current row when the neighbour is marked, else the neighbour.
        ds_->setRecNo(there);
        if (marks_->currentRowSelected()) {
          ds_->setRecNo(here);
          marks_->setCurrentRowSelected(!marks_->currentRowSelected());
        } else {
          marks_->setCurrentRowSelected(true);
          ds_->setRecNo(here);
        }
      } else {
        ds_->setRecNo(there);
        marks_->setCurrentRowSelected(true);
        // Sent while the data set still stands on the newly marked row, so a directly connected
        // listener reads that row. The -1 says that no column was clicked.
        emit cellClicked(-1);
        ds_->setRecNo(here);
      }
      refreshMarkCache();
    }
  }
  // Remembered for a mouse click made while the key is held; keyReleaseEvent sets it back.
  if (mods == Qt::ControlModifier) {
    markMode_ = MarkMode::Toggle;
  } else if (mods == Qt::ShiftModifier) {
    markMode_ = MarkMode::Range;
  }
}

// A release of whatever key ends the marking mode and the remembered shift state. F2 starts
// editing here, on release and not on press.
void TQorDBGrid::keyReleaseEvent(QKeyEvent* event)
{
  markMode_ = MarkMode::None;
  if (event->key() == Qt::Key_F2 && keyEnabled(dgkF2) && !readOnly_ && ds_ && ds_->active()) {
    // A refused edit is dropped silently, so the shift state is still reset and the view still
    // gets the event.
    try {
      ds_->edit();
      // Only numeric fields open the cell editor at once, with the old value selected so that
      // typing replaces it. Other fields just put the data set into edit.
      if (Field* f = SelectedField(); f && isNumericType(f->dataType())) {
        edit(currentIndex());
        if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(currentIndex()))) {
          editor->selectAll();
        }
      }
    } catch (...) {
    }
  }
  lastShift_ = Qt::NoModifier;
  QTableView::keyReleaseEvent(event);
}

void TQorDBGrid::mousePressEvent(QMouseEvent* event)
{
  // The view goes first, so the clicked cell is already current when markClick works on the row.
  QTableView::mousePressEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid() || event->button() != Qt::LeftButton) {
    return;
  }
  if (newMultiSelect_) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Begins with the mode left by the keyboard; modifiers held during the click override it, and
    // Ctrl wins over Shift.
    MarkMode mode = markMode_;
    if (mods & Qt::ControlModifier) {
      mode = MarkMode::Toggle;
    } else if (mods & Qt::ShiftModifier) {
      mode = MarkMode::Range;
    }
    markClick(mode);
  }
  markMode_ = MarkMode::None;
  emit cellClicked(index.column());
}

// With an active data set the wheel moves the current record by one per event instead of scrolling
// the view; turning it up goes to the previous record.
void TQorDBGrid::wheelEvent(QWheelEvent* event)
{
  if (ds_ && ds_->active()) {
    event->angleDelta().y() > 0 ? ds_->prior() : ds_->next();
    event->accept();
    return;
  }
  QTableView::wheelEvent(event);
}

} // namespace Legacy
