// Row marks, the block, deleting rows and the marker position of the grid.

#include "BusyCursor.h"
#include "GlobalUMessages.h"
#include "QorDBGrid.h"

#include <QApplication>
#include <QScrollBar>

namespace Internal::QorDBGridMarksImpl {

// Pairs the two calls by scope, so the controls are enabled again on an exception too. It holds a
// reference, so the data set must outlive it.
struct ControlsOff {
  explicit ControlsOff(DataSet& ds) : ds_(ds) { ds_.disableControls(); }
  ~ControlsOff() { ds_.enableControls(); }
  DataSet& ds_;
};

} // namespace Internal::QorDBGridMarksImpl

using namespace Internal::QorDBGridMarksImpl;

void TQorDBGrid::RefreshMarks()
{
  DataSet* ds = GetDataSet();
  if (!marks_ || !ds)
    return;
  if (!ds->active()) {
    // A closed data set has no record numbers to show; the marks themselves are left alone.
    markedRecNos_.clear();
    return;
  }
  // A walk would post a pending edit: the numbers are rebuilt once it is done.
  if (ds->state() != DataSetState::Browse)
    return;
  // The bookmarks are the lasting record of the marks, and markedRecNos_ is derived from them.
  // Bookmarks that no longer lead to a row add no number.
  marks_->refresh();
  std::set<int> recNos;
  if (marks_->count() > 0) {
    DataSetWalk walk(*ds, DataSetWalk::NoBusyCursor);
    for (int i = 0; i < marks_->count(); ++i)
      if (ds->gotoBookmark(marks_->at(i)))
        recNos.insert(ds->recNo());
  }
  // Replaced only after the whole walk, so an exception on the way leaves the old numbers in
  // place.
  markedRecNos_ = std::move(recNos);
  viewport()->update();
}

// Marks or unmarks the data set's current row in this grid and its partners.
void TQorDBGrid::markCurrentRow(bool on)
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || ds->isEmpty())
    return;
  // A partner takes part only if it has marks and shows the same data set. The record number is
  // updated along with the mark, which spares a full RefreshMarks walk per row.
  const auto mark = [on, ds](TQorDBGrid& g) {
    if (!g.marks_ || g.GetDataSet() != ds)
      return;
    g.marks_->setCurrentRowSelected(on);
    if (on)
      g.markedRecNos_.insert(ds->recNo());
    else
      g.markedRecNos_.erase(ds->recNo());
    g.viewport()->update();
  };
  mark(*this);
  forLinked(mark);
}

bool TQorDBGrid::MarkUPLeft()
{
  UnSelect();
  DataSet* ds = GetDataSet();
  block_.LeftCol = currentIndex().column() + IndicatorOffset();
  block_.TopRow = ds ? ds->recNo() : -1;
  // The corners can be set in either order, and the block counts only once both exist and are in
  // order. With the lower right at column 4, record 9, an upper left at column 2, record 5
  // completes it; record 10 would not.
  block_.Marked = block_.RightCol != -1 && block_.BottomRow >= block_.TopRow && block_.RightCol >= block_.LeftCol;
  viewport()->update();
  return block_.Marked;
}

bool TQorDBGrid::MarkDownRight()
{
  UnSelect();
  DataSet* ds = GetDataSet();
  block_.RightCol = currentIndex().column() + IndicatorOffset();
  block_.BottomRow = ds ? ds->recNo() : -1;
  block_.Marked = block_.RightCol != -1 && block_.BottomRow >= block_.TopRow && block_.RightCol >= block_.LeftCol;
  viewport()->update();
  return block_.Marked;
}

void TQorDBGrid::MarckBlock(int left, int top, int right, int bottom)
{
  UnSelect();
  UnMark();
  block_.LeftCol = left + 1;
  block_.TopRow = top;
  block_.RightCol = right + 1;
  block_.BottomRow = bottom;
  block_.Marked = block_.RightCol != -1 && block_.BottomRow >= block_.TopRow && block_.RightCol >= block_.LeftCol;
  viewport()->update();
}

void TQorDBGrid::UnMark()
{
  // A lone corner has Marked false and is kept, waiting for the other one.
  if (!block_.Marked)
    return;
  block_ = TBlock();
  viewport()->update();
}

void TQorDBGrid::UnSelect()
{
  const auto clear = [](TQorDBGrid& g) {
    // Marks are dropped only in grids with multi-selection on; the test is made for each linked
    // grid separately.
    if (!g.newMultiSelect_ || !g.marks_)
      return;
    g.marks_->clear();
    g.markedRecNos_.clear();
    g.viewport()->update();
  };
  clear(*this);
  forLinked(clear);
}

void TQorDBGrid::ClearSelect()
{
  UnMark();
  UnSelect();
  viewport()->update();
}

void TQorDBGrid::ChangeRowSelStatus()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || ds->isEmpty() || !marks_)
    return;
  if (QWidget* editor = indexWidget(currentIndex()))
    editor->close();
  UnMark();
  forLinked([](TQorDBGrid& g) { g.UnMark(); });
  // The new state comes from this grid and is applied to its partners as well, so grids that
  // differed agree afterwards.
  const bool on = !marks_->currentRowSelected();
  markCurrentRow(on);
  // Marking a row makes it the start of a later Shift range; unmarking clears the anchor.
  anchor_ = on ? ds->bookmark().toString() : QString();
  forLinked([this](TQorDBGrid& g) { g.anchor_ = anchor_; });
}

void TQorDBGrid::SelRowsByBookmark()
{
  UnMark();
  UnSelect();
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || ds->isEmpty())
    return;
  const Bookmark anchor = Bookmark::fromString(anchor_);
  // With no usable anchor only the current row is toggled, which can also set the anchor for the
  // next range.
  if (anchor_.isEmpty() || !ds->bookmarkValid(anchor)) {
    ChangeRowSelStatus();
    return;
  }
  BusyCursor busy;
  // The walk moves through each row of the range, so the scroll handlers are taken off and put
  // back on both ways out.
  const DataSetEvents saved = ds->events;
  ds->events.beforeScroll = nullptr;
  ds->events.afterScroll = nullptr;
  // This also disables the controls, and LoadMarkerPosition enables them; hence the load in the
  // catch branch too.
  SaveMarkerPosition();
  try {
    const int c = ds->recNo();
    const Bookmark current = ds->bookmark();
    if (ds->gotoBookmark(anchor)) {
      const int a = ds->recNo();
      // The walk goes from the anchor towards the current row. With the anchor at record 8 and the
      // current row at 3 it marks 8 down to 4 and stops on 3, which is marked after the loop.
      if (c < a) {
        while (!ds->bof() && !(ds->bookmark() == current)) {
          markCurrentRow(true);
          ds->prior();
        }
      } else {
        while (!ds->eof() && !(ds->bookmark() == current)) {
          markCurrentRow(true);
          ds->next();
        }
      }
      ds->gotoBookmark(current);
      markCurrentRow(true);
    }
  } catch (...) {
    ds->events.beforeScroll = saved.beforeScroll;
    ds->events.afterScroll = saved.afterScroll;
    LoadMarkerPosition();
    throw;
  }
  ds->events.beforeScroll = saved.beforeScroll;
  ds->events.afterScroll = saved.afterScroll;
  LoadMarkerPosition();
  // The anchor stays for further Shift+clicks.
  forLinked([this](TQorDBGrid& g) { g.anchor_ = anchor_; });
}

void TQorDBGrid::ApplySelRows(bool fromEditor, Qt::KeyboardModifiers modifiers)
{
  // The click must have begun in this grid or come from its editor.
  if (!newMultiSelect_ || !(fromEditor || mouseDownHere_))
    return;
  const Qt::KeyboardModifiers m = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (m == Qt::ControlModifier)
    ChangeRowSelStatus();
  else if (m == Qt::ShiftModifier)
    SelRowsByBookmark();
}

void TQorDBGrid::SelectAllRows()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active())
    return;
  UnMark();
  // The handlers stay off during the walk, and afterScroll is then raised once for the whole move.
  // The position is not restored: the data set is left at its end.
  const DataSetEvents saved = ds->events;
  ds->events.beforeScroll = nullptr;
  ds->events.afterScroll = nullptr;
  {
    BusyCursor busy;
    ControlsOff off(*ds);
    ds->first();
    while (!ds->eof()) {
      markCurrentRow(true);
      ds->next();
    }
  }
  ds->events.beforeScroll = saved.beforeScroll;
  ds->events.afterScroll = saved.afterScroll;
  if (ds->events.afterScroll)
    ds->events.afterScroll(*ds);
  viewport()->update();
}

// Both ends count: records 3 to 7 make 5 rows.
int TQorDBGrid::GetSelectedBlockRowCount() const { return block_.Marked ? block_.BottomRow - block_.TopRow + 1 : 0; }

bool TQorDBGrid::CheckColumnInBlock(int column) const
{
  // The block stores its columns with the indicator offset added, so it is taken off before
  // comparing with a plain column index.
  return block_.Marked && column >= block_.LeftCol - IndicatorOffset() && column <= block_.RightCol - IndicatorOffset();
}

bool TQorDBGrid::CheckColumnInBlock(const QString& fieldName) const
{
  if (!block_.Marked)
    return false;
  const int c = FindColumnByName(fieldName);
  return c >= 0 && CheckColumnInBlock(c);
}

void TQorDBGrid::Delete()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || ds->isEmpty())
    return;
  if (newMultiSelect_ && MarkedCount() > 0)
    DelMultiRow();
  else
    DelRow();
}

void TQorDBGrid::DelRow()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || ds->isEmpty())
    return;
  const int recNo = ds->recNo();
  // Worked out before the delete, after which the record number may belong to another row.
  const bool inBlock = block_.Marked && recNo >= block_.TopRow && recNo <= block_.BottomRow;
  if (ConfirmDelete && MessageDlgQor(QStringLiteral("Желаете ли да изтриете текущия ред?"), mtConfirmation,
                                     mbYes | mbNo, 0, mbNo, mrYes) != mrYes)
    return;
  try {
    if (OnDelete)
      OnDelete(*this);
    else
      ds->deleteRecord();
  } catch (const EAbortQor&) {
    // An abort cancels quietly, with no message and the block unchanged.
    return;
  } catch (const EQorException& e) {
    ShowExceptionMsg(e);
    return;
  }
  if (inBlock) {
    // Deleting record 5 turns a block of 3 to 7 into 3 to 6; a block of record 5 alone becomes 5
    // to 4 and is no longer marked.
    --block_.BottomRow;
    block_.Marked = block_.BottomRow >= block_.TopRow;
    viewport()->update();
  }
}

void TQorDBGrid::DelMultiRow()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || !marks_)
    return;
  // Refreshed first so that the question counts the current marks.
  marks_->refresh();
  if (ConfirmDelete &&
      MessageDlgQor(QStringLiteral("Маркирани са ") + QString::number(marks_->count()) +
                        QStringLiteral(" реда. Желаете ли да бъдат изтрити?"),
                    mtWarning, mbYes | mbNo, 0, mbNo, mrYes) != mrYes)
    return;
  if (BeforeDeleteMultiRow)
    BeforeDeleteMultiRow(*marks_);
  // A copy is needed because the loop below removes entries from marks_ while it goes through the
  // rows.
  std::vector<Bookmark> rows;
  rows.reserve(std::size_t(marks_->count()));
  for (int i = 0; i < marks_->count(); ++i)
    rows.push_back(marks_->at(i));
  QString failure, details;
  bool aborted = false;
  {
    ControlsOff off(*ds);
    if (!OnDelete) {
      // The data set's own delete takes all rows out in one pass.
      try {
        ds->deleteRecords(rows);
      } catch (const EAbortQor&) {
        aborted = true;
      } catch (const EQorException& e) {
        // The refused row is the first marked row still there; it and the rows after it stay marked.
        for (const Bookmark& b : rows)
          if (ds->gotoBookmark(b)) {
            failure = QStringLiteral("Грешка при изтриване на ред %1!").arg(ds->recNo());
            break;
          }
        details = e.message();
      }
      // Emptied so that the row-by-row loop, meant for OnDelete, has nothing to do after the bulk
      // delete.
      rows.clear();
    }
    for (const Bookmark& b : rows) {
      // A row that is already gone only loses its mark.
      if (!ds->gotoBookmark(b)) {
        marks_->remove(b);
        continue;
      }
      // Taken before the handler runs and counted at that moment: once record 2 is deleted, the
      // former record 5 is reported as 4.
      const int recNo = ds->recNo();
      try {
        OnDelete(*this);
        marks_->remove(b);
      } catch (const EAbortQor&) {
        aborted = true;
        break;
      } catch (const EQorException& e) {
        // The rows not yet deleted stay marked; the message names the row.
        failure = QStringLiteral("Грешка при изтриване на ред %1!").arg(recNo);
        details = QString::fromUtf8(e.what());
        break;
      }
    }
  }
  // Deleted rows shift the record numbers, so they are rebuilt for the marks that remain after an
  // abort or an error.
  RefreshMarks();
  if (aborted)
    return;
  if (!failure.isEmpty()) {
    ShowErrorMsg(failure, details);
    return;
  }
  // Reached only when no delete was aborted or refused, so the closing event gets an emptied mark
  // list.
  marks_->clear();
  markedRecNos_.clear();
  anchor_.clear();
  viewport()->update();
  if (AfterDeleteMultiRow)
    AfterDeleteMultiRow(*marks_);
}

void TQorDBGrid::SaveMarkerPosition()
{
  DataSet* ds = GetDataSet();
  // Only one position is held, so saves must not be nested: two saves would disable the controls
  // twice, while the second load would return without enabling them.
  marker_ = Marker();
  if (!ds)
    return;
  if (ds->active())
    marker_.mark = ds->bookmark();
  marker_.scroll = verticalScrollBar()->value();
  marker_.column = currentIndex().column();
  marker_.saved = true;
  ds->disableControls();
}

void TQorDBGrid::LoadMarkerPosition()
{
  DataSet* ds = GetDataSet();
  if (!ds || !marker_.saved)
    return;
  // A failed move is swallowed so that the controls are still enabled below.
  try {
    if (ds->active() && !marker_.mark.isNull() && ds->bookmarkValid(marker_.mark))
      ds->gotoBookmark(marker_.mark);
  } catch (...) {
  }
  marker_.saved = false;
  ds->enableControls();
  // The record goes back to the same screen row.
  verticalScrollBar()->setValue(marker_.scroll);
  // The column is -1 if no cell was current at the save, and the selection is then left as it is.
  if (marker_.column >= 0)
    SetSelectedColumn(marker_.column);
  marker_.mark = Bookmark();
}
