// Commands of the legacy grid: insert and delete, deleting marked rows and
// the block, column sum, quick filter, go to row, sorting and column fitting.
#include "FieldsChoise.h"
#include "GlobalUMessages.h"
#include "GoToRowU.h"
#include "GridFilter.h"
#include "LegacyQorDBGrid.h"
#include "LegacyQorDBGridGuards.h"
#include "SumaU.h"

#include <QApplication>
#include <QHeaderView>


namespace Legacy {

using Internal::LegacyQorDBGridGuards::ControlsOff;
using Internal::LegacyQorDBGridGuards::Hourglass;

void TQorDBGrid::InsertRecord()
{
  if (ds_ && ds_->active() && !readOnly_) {
    ds_->insert();
  }
}

// Deletes the current row after an optional question. The marks are dropped and the block's
// corners corrected before the delete, while the neighbouring rows can still be reached by number;
// followBlock then places the block by its new corner bookmarks.
void TQorDBGrid::DeleteCurrent()
{
  if (!ds_ || !ds_->active() || ds_->isEmpty() || readOnly_) {
    return;
  }
  {
    ControlsOff off(*ds_);
    if (ConfirmDelete && MessageDlgQor(DeleteMsg, mtConfirmation, mbYes | mbNo, 0, mbNo, mrYes) != mrYes) {
      return;
    }
    const int deleted = ds_->recNo();
    if (marks_) {
      marks_->clear();
    }
    // A corner row of the block that goes hands its corner to the next row
    // inside the block, so that the block loses one row at its end (a block
    // of that one row is cleared). Rows deleted elsewhere move the block
    // with its rows (followBlock).
    if (block_.Active && deleted >= block_.TopY && deleted <= block_.DownY) {
      if (block_.TopY == block_.DownY) {
        ClearBlock();
      } else if (deleted == block_.TopY) {
        // In a block of rows 3 to 6, deleting row 3 takes the bookmark of row 4 as the new top.
        // The data set must then return to row 3, because deleteRecord removes the current record.
        ds_->next();
        blockTop_ = ds_->bookmark();
        ds_->setRecNo(deleted);
      } else if (deleted == block_.DownY) {
        ds_->prior();
        blockDown_ = ds_->bookmark();
        ds_->setRecNo(deleted);
      }
    }
    ds_->deleteRecord();
  }
  followBlock();
  refreshMarkCache();
}

// Asks once for all marked rows. Only a refusal sets stopped, which tells DeleteMarkedAndBlock to
// leave the block alone too. Both hooks run whatever the answer, with zeros in place of block
// corners.
void TQorDBGrid::deleteMarked(bool& stopped)
{
  stopped = false;
  if (BeforeBlockDelete) {
    BeforeBlockDelete(0, 0, 0, 0, *marks_);
  }
  {
    ControlsOff off(*ds_);
    const QString question =
        marks_->count() == 1 ? QStringLiteral("Да бъде ли изтрит маркирания запис?") : DeleteMsgSel;
    if (MessageDlgQor(question, mtConfirmation, mbYes | mbNo, 0, mbNo, mrYes) == mrYes) {
      // The bookmarks are copied first, so the walk does not depend on the marks list while rows
      // disappear.
      const std::vector<Bookmark> rows = [this] {
        std::vector<Bookmark> v;
        for (int i = 0; i < marks_->count(); ++i) {
          v.push_back(marks_->at(i));
        }
        return v;
      }();
      for (const Bookmark& b : rows) {
        if (ds_->gotoBookmark(b)) {
          ds_->deleteRecord();
        }
      }
      marks_->clear();
    } else {
      stopped = true;
    }
  }
  if (AfterBlockDelete) {
    AfterBlockDelete(0, 0, 0, 0, *marks_);
  }
  refreshMarkCache();
}

// Deletes the block's rows after a question, which an empty DeleteMsgBlock turns off. Hooks get
// columns from 0 and rows from 1.
void TQorDBGrid::deleteBlock()
{
  if (!DeleteMsgBlock.isEmpty() && MessageDlgQor(DeleteMsgBlock, mtConfirmation, mbYes | mbNo, 0, mbNo, mrYes) != mrYes) {
    return;
  }
  // ClearBlock runs before AfterBlockDelete, so the old corners are kept here for that hook.
  const Block b = block_;
  if (BeforeBlockDelete) {
    BeforeBlockDelete(b.TopX - 1, b.TopY, b.DownX - 1, b.DownY, *marks_);
  }
  try {
    Hourglass busy;
    ControlsOff off(*ds_);
    ds_->setRecNo(b.TopY);
    // Each delete is expected to bring the following record into the same place, so the loop does
    // not move: rows 3 to 6 mean four deletes at record 3.
    for (int i = 0; i < b.DownY - b.TopY + 1 && !ds_->isEmpty(); ++i) {
      ds_->deleteRecord();
    }
    ds_->prior();
  } catch (...) {
    // Repeats the normal ending, so that BeforeBlockDelete is still matched by AfterBlockDelete
    // before the exception goes on.
    ClearBlock();
    if (ds_->state() == DataSetState::Edit || ds_->state() == DataSetState::Insert) {
      ds_->cancel();
    }
    if (AfterBlockDelete) {
      AfterBlockDelete(b.TopX - 1, b.TopY, b.DownX - 1, b.DownY, *marks_);
    }
    throw;
  }
  ClearBlock();
  if (ds_->state() == DataSetState::Edit || ds_->state() == DataSetState::Insert) {
    ds_->cancel();
  }
  if (AfterBlockDelete) {
    AfterBlockDelete(b.TopX - 1, b.TopY, b.DownX - 1, b.DownY, *marks_);
  }
}

void TQorDBGrid::DeleteMarkedAndBlock()
{
  if (!ds_ || !ds_->active() || readOnly_) {
    return;
  }
  if (marks_->count() > 0) {
    bool stopped = false;
    deleteMarked(stopped);
    if (stopped) {
      return;
    }
  }
  if (block_.Active) {
    deleteBlock();
  }
}

// Sums the block's rows if the current column lies in the block, else the marked rows if no block
// is active, else the whole column. An active block beside the column therefore gives the full sum
// even when rows are marked.
void TQorDBGrid::ColumnSum()
{
  Field* f = SelectedField();
  if (!ds_ || !ds_->active() || !f) {
    return;
  }
  Hourglass busy;
  static const FieldType summable[] = {FieldType::SmallInt, FieldType::Integer, FieldType::Word,
                                       FieldType::Float,    FieldType::Currency, FieldType::LargeInt};
  if (std::find(std::begin(summable), std::end(summable), f->dataType()) == std::end(summable)) {
    MessageDlgQor(QStringLiteral("Полето не подлежи на сумиране!"), mtError, mbOK, 0);
    return;
  }
  double sum = 0;
  const int column = CurrentColumnNumber();
  auto add = [&sum](const QVariant& v) {
    if (v.isValid() && !v.isNull()) {
      sum += v.toDouble();
    }
  };
  if (block_.Active && column >= block_.TopX && column <= block_.DownX) {
    // Block rows count from 1 and valueAt from 0: rows 3 to 5 are read as 2 to 4, without moving
    // the data set.
    for (int r = block_.TopY; r <= std::min(block_.DownY, ds_->recordCount()); ++r) {
      add(ds_->valueAt(r - 1, f));
    }
  } else if (!block_.Active && marks_->count() > 0) {
    // Marks are bookmarks, so here the data set itself has to move. The hourglass is already on,
    // hence NoBusyCursor.
    DataSetWalk walk(*ds_, DataSetWalk::NoBusyCursor);
    for (int i = 0; i < marks_->count(); ++i) {
      if (ds_->gotoBookmark(marks_->at(i))) {
        add(f->value());
      }
    }
  } else {
    for (int r = 0; r < ds_->recordCount(); ++r) {
      add(ds_->valueAt(r, f));
    }
  }
  // Only a Float field with a display format uses FloatText, and a format without a point is
  // replaced by ".". Other sums get 15 significant digits, which hides binary rounding: 0.1 + 0.2
  // shows as 0.3.
  const QString text = f->dataType() == FieldType::Float && !f->displayFormat.isEmpty()
                           ? FloatText(sum, f->displayFormat.contains(QLatin1Char('.')) ? f->displayFormat : QStringLiteral("."))
                           : QString::number(sum, 'g', 15);
  ShowSuma(QStringLiteral("Сума на ") + f->displayLabel(), text);
}

void TQorDBGrid::GoToRow()
{
  if (!ds_ || !ds_->active()) {
    return;
  }
  GoToRowInGrid(*ds_, this);
}

void TQorDBGrid::ChooseFields() { TFieldsChoise().Execute(this); }

void TQorDBGrid::QuickFilter()
{
  if (Filtrate) {
    ShowGridFilter(this);
  }
}

// Joins the current record's displayed texts in capitals. The space before each one keeps the end
// of one column from forming a word with the start of the next.
QString TQorDBGrid::RecordFilterText() const
{
  QString text;
  for (const GridColumn& c : Columns()) {
    Field* f = ds_->findField(c.fieldName);
    if (f) {
      text += QLatin1Char(' ') + f->displayText().toUpper();
    }
  }
  return text;
}

bool TQorDBGrid::FilterAccepts() const { return WordsMatch(FilterWords(filterText_), RecordFilterText()); }

void TQorDBGrid::SetFilterText(const QString& text)
{
  filterText_ = text;
  if (!ds_) {
    return;
  }
  // An empty text re-filters as well (it accepts every record), so that
  // clearing the filter shows the rows again.
  ds_->events.onFilterRecord = FilterHook{this};
  // Switched off and on again so that a filter already running is applied anew with the new text.
  ds_->setFiltered(false);
  ds_->setFiltered(true);
}

// The flag swallows a single click and is then reset; a new press on the titles resets it as well.
void TQorDBGrid::titleClicked(int section)
{
  if (ignoreTitleClick_) {
    ignoreTitleClick_ = false;
    return;
  }
  SortByColumn(section);
}

// With OnSort the handler does the sorting and may change the state through dest. Otherwise a
// memory table is sorted here when SortKBMEMTABLE is set: the first click on a column sorts up
// (1), the second down (2, with ":D" after the field name), the third up again. Another column
// starts at 1.
void TQorDBGrid::SortByColumn(int column)
{
  if (!model_ || !model_->columnAt(column)) {
    return;
  }
  if (OnSort) {
    TQorDBSortDest dest = sortState_;
    OnSort(column, sortColumn_, dest);
    sortColumn_ = column;
    sortState_ = dest;
  } else if (SortKBMEMTABLE && dynamic_cast<MemDataSet*>(ds_)) {
    const bool descending = sortColumn_ == column && sortState_ == 1;
    const QString field = model_->columnAt(column)->fieldName;
    ds_->sortBy(descending ? field + QStringLiteral(":D") : field);
    sortState_ = descending ? 2 : 1;
    sortColumn_ = column;
  }
  horizontalHeader()->viewport()->update();
}

// With Ctrl alone held the column fits its title, otherwise its widest value over all records. A
// title of 60 pixels gives 80 on the sort column; the header takes 17 off for the arrow, so 63
// remain and the caption is not shortened.
void TQorDBGrid::FitColumn(int column)
{
  Field* f = model_ ? model_->fieldAt(column) : nullptr;
  if (!f) {
    return;
  }
  const QFontMetrics fm(font());
  if ((lastShift_ & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier) {
    const int w = std::max(1, fm.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString()));
    setColumnWidth(column, w + (column == sortColumn_ ? 20 : 5));
    return;
  }
  Hourglass busy;
  // Starting at 1 keeps a column without text usable: it becomes 6 pixels wide.
  int widest = 1;
  for (int r = 0; r < ds_->recordCount(); ++r) {
    QString text;
    if (f->dataType() == FieldType::Float) {
      const QVariant v = ds_->valueAt(r, f);
      text = v.isValid() && !v.isNull() ? FloatText(v.toDouble(), f->displayFormat) : QString();
    } else {
      text = ds_->displayTextAt(r, f);
    }
    widest = std::max(widest, fm.horizontalAdvance(text));
  }
  setColumnWidth(column, widest + 5);
}

// FitColumn reads the held keys each time, so with Ctrl alone down all columns fit their titles.
void TQorDBGrid::FitColumnsToData()
{
  for (int c = 0; model_ && c < model_->columnCount(); ++c) {
    FitColumn(c);
  }
}

} // namespace Legacy
