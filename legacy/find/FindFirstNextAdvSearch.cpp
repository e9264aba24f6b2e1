// The three searches of the find bar: in the current column, in all visible
// columns and in the column titles. No search wraps around.
#include "FindFirstNextAdv.h"

#include "FNAnimateU.h"
#include "GlobalUMessages.h"

#include <QCoreApplication>

namespace Legacy {

// The cast goes across from QWidget to the interface; null, or a widget that does not implement
// it, leaves the bar without a grid.
void TFindFirstNextAdv::SetDbGrid(QWidget* grid) { grid_ = dynamic_cast<IFindTarget*>(grid) ? grid : nullptr; }

// grid_ turns null when the grid is destroyed, so the target is asked for anew rather than stored.
IFindTarget* TFindFirstNextAdv::target() const { return grid_ ? dynamic_cast<IFindTarget*>(grid_.data()) : nullptr; }

void TFindFirstNextAdv::showFindForm()
{
  if (showFindForm_ && findForm_) {
    findForm_->show();
    // Painted at once, because the search loop that follows would hold back an ordinary paint
    // event.
    findForm_->repaint();
  }
}

void TFindFirstNextAdv::hideFindForm()
{
  if (findForm_) {
    findForm_->hide();
  }
}

// Lets a cancel request from the progress window arrive during a walk. Without the window option
// no events are processed, and the walk runs to its end.
void TFindFirstNextAdv::processPending()
{
  if (showFindForm_) {
    QCoreApplication::processEvents();
  }
}

bool TFindFirstNextAdv::matches(const QString& value) const
{
  return Matches(value, text_, options_.StringKindFind, options_.CaseSensitive);
}

void TFindFirstNextAdv::notFound(TFindDirection direction)
{
  IFindTarget* t = target();
  const QString title = t && t->FindSelectedColumn() >= 0 ? t->FindColumnTitle(t->FindSelectedColumn()) : QString();
  MessageDlgQor(NotFoundMessage(options_.KindFind, direction, title), mtInformation, mbOK, 0);
}

// Prepares the text once for all comparisons, runs the search for the chosen place and then gives
// the grid the focus, whether or not anything was found.
void TFindFirstNextAdv::Search(TFindDirection direction)
{
  update();
  cancelled_ = false;
  text_ = PrepareText(edit_->text(), options_.CaseSensitive);
  switch (options_.KindFind) {
  case kfInCol: searchInColumn(direction); break;
  case kfAll: searchAll(direction); break;
  case kfField: searchTitles(direction); break;
  }
  if (IFindTarget* t = target()) {
    t->FindFocus();
  }
}

void TFindFirstNextAdv::searchInColumn(TFindDirection direction)
{
  emit BeforeStartSearch();
  IFindTarget* t = target();
  const int count = t ? t->FindRecordCount() : 0;
  const int column = t ? t->FindSelectedColumn() : -1;
  if (count > 0 && column >= 0 && !text_.isEmpty()) {
    const int start = t->FindRecNo();
    const bool forward = direction == fdFirst || direction == fdNext;
    // First and Last include the end records, while Next and Prev leave out the current one. With
    // 10 records and the current one 4, Next starts at 5 and Prev at 3; from record 10 Next starts
    // at 11, so the loop does not run and the search ends as not found.
    int rec = direction == fdFirst ? 1 : direction == fdLast ? count : direction == fdNext ? start + 1 : start - 1;
    bool found = false;
    t->FindBeginWalk();
    showFindForm();
    for (; rec >= 1 && rec <= count && !cancelled_; rec += forward ? 1 : -1) {
      t->FindGoTo(rec);
      if (matches(t->FindCellText(column))) {
        found = true;
        break;
      }
      processPending();
    }
    t->FindEndWalk();
    hideFindForm();
    // A match leaves the grid on its record. Otherwise the starting record is restored, and a
    // cancelled search ends without a message.
    if (!found) {
      t->FindGoTo(start);
      if (!cancelled_) {
        notFound(direction);
      }
    }
  }
  // Sent even when the walk was skipped, so each BeforeStartSearch has its partner.
  emit AfterEndSearch();
}

void TFindFirstNextAdv::searchAll(TFindDirection direction)
{
  IFindTarget* t = target();
  const int count = t ? t->FindRecordCount() : 0;
  if (count == 0 || text_.isEmpty()) {
    return;
  }
  QList<int> columns;
  for (int c = 0; c < t->FindColumnCount(); ++c) {
    if (t->FindColumnVisible(c)) {
      columns.append(c);
    }
  }
  if (columns.isEmpty()) {
    return;
  }
  const int startRec = t->FindRecNo();
  const int startCol = t->FindSelectedColumn();
  // A position in the list of visible columns, not a column number; it is -1 when the selected
  // column is hidden or none is selected.
  const qsizetype selected = columns.indexOf(startCol);
  const bool forward = direction == fdFirst || direction == fdNext;
  // Which columns of one record to test, in order; the current record of Next
  // and Prev only the part right (left) of the selected column.
  auto columnOrder = [&](bool partial) {
    QList<int> order;
    if (forward) {
      for (qsizetype i = partial ? selected + 1 : 0; i < columns.size(); ++i) {
        order.append(columns[i]);
      }
    } else {
      for (qsizetype i = partial ? selected - 1 : columns.size() - 1; i >= 0; --i) {
        order.append(columns[i]);
      }
    }
    return order;
  };
  int rec = direction == fdFirst ? 1 : direction == fdLast ? count : startRec;
  bool partial = direction == fdNext || direction == fdPrev;
  int foundCol = -1;
  t->FindBeginWalk();
  showFindForm();
  for (; rec >= 1 && rec <= count && !cancelled_ && foundCol < 0; rec += forward ? 1 : -1) {
    t->FindGoTo(rec);
    // Without a visible selected column there is no place to continue from, so the current record
    // is skipped; a position of -1 would make Next test all of it.
    const QList<int> order = partial && selected < 0 ? QList<int>() : columnOrder(partial);
    partial = false;
    for (int c : order) {
      if (matches(t->FindCellText(c))) {
        foundCol = c;
        break;
      }
      processPending();
      // Leaves only the column loop; the condition of the record loop then ends the walk.
      if (cancelled_) {
        break;
      }
    }
  }
  t->FindEndWalk();
  hideFindForm();
  if (foundCol >= 0) {
    t->FindSelectColumn(foundCol);
    return;
  }
  // Nothing was found or the user cancelled, so both the record and the column go back to where
  // they were.
  t->FindGoTo(startRec);
  t->FindSelectColumn(startCol);
  if (!cancelled_) {
    notFound(direction);
  }
}

// Moves over column titles only, so it works without any records and leaves the current record
// alone.
void TFindFirstNextAdv::searchTitles(TFindDirection direction)
{
  IFindTarget* t = target();
  if (!t || text_.isEmpty()) {
    return;
  }
  const int n = t->FindColumnCount();
  const int selected = t->FindSelectedColumn();
  const bool forward = direction == fdFirst || direction == fdNext;
  // With 5 columns and the last one (4) selected, Next starts at 5 and finds nothing. With none
  // selected (-1), Next starts at column 0 and Prev has nothing to test.
  int c = direction == fdFirst ? 0 : direction == fdLast ? n - 1 : direction == fdNext ? selected + 1 : selected - 1;
  for (; c >= 0 && c < n; c += forward ? 1 : -1) {
    if (t->FindColumnVisible(c) && matches(t->FindColumnTitle(c))) {
      t->FindSelectColumn(c);
      return;
    }
  }
  if (!cancelled_) {
    notFound(direction);
  }
}

} // namespace Legacy
