// The grid's column tools: fitting widths to the data, the titles or the
// grid's width, removing empty columns, the display widths of the memory
// table, and the commands that open the field chooser (F10, F6, F11), the
// width dialog (Ctrl+F10) and the go-to-position dialog (Alt+G).

#include "ChFieldsU.h"
#include "FieldWidthSetU.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "QorDBGridGoToPosU.h"
#include "QorException.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QGuiApplication>
#include <QHeaderView>

#include <cmath>
#include <memory>

namespace Internal::QorDBGridColumnsImpl {

// The marker position, the scroll events and the cursor of a scan of the
// data set, restored also when the scan fails.
class Scan {
public:
  // The handlers are copied in the initialiser list, before the body clears them. They are cleared
  // before the marker is saved, so the scan's moves do not run the scroll handlers.
  explicit Scan(TQorDBGrid& grid, DataSet& ds) : grid_(grid), ds_(ds), saved_(ds.events)
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ds_.events.beforeScroll = nullptr;
    ds_.events.afterScroll = nullptr;
    grid_.SaveMarkerPosition();
    ds_.disableControls();
  }
  // Returns to the marker while the scroll handlers are still off, then puts them back. The
  // exception is swallowed because one leaving a destructor would end the program. Only the two
  // scroll events are restored; other events keep whatever they hold by then.
  ~Scan()
  {
    ds_.enableControls();
    try {
      grid_.LoadMarkerPosition();
    } catch (...) {
    }
    ds_.events.beforeScroll = saved_.beforeScroll;
    ds_.events.afterScroll = saved_.afterScroll;
    QApplication::restoreOverrideCursor();
  }
  // A copy would undo the same scan twice, including the override cursor, which Qt keeps on a
  // stack.
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;

private:
  TQorDBGrid& grid_;
  DataSet& ds_;
  DataSetEvents saved_;
};

// Zero counts as empty for these types (BCD and auto-increment are not tested).
bool zeroIsEmpty(FieldType t)
{
  switch (t) {
  case FieldType::SmallInt:
  case FieldType::Integer:
  case FieldType::Word:
  case FieldType::Float:
  case FieldType::Currency:
  case FieldType::Date:
  case FieldType::Time:
  case FieldType::DateTime:
  case FieldType::LargeInt: return true;
  default: return false;
  }
}

// Null is tested first, whatever the type. An integer 0 and a text of blanks are empty, while a
// Boolean false counts as a value because its type falls through to the end.
bool valueIsEmpty(const Field& f)
{
  if (f.isNull())
    return true;
  if (zeroIsEmpty(f.dataType()))
    return f.asFloat() == 0;
  if (f.dataType() == FieldType::String || f.dataType() == FieldType::WideString)
    return f.asString().trimmed().isEmpty();
  return false;
}

// Replaces the grid's columns, keeping the widths and the sort entries of
// the columns that stay.
void setColumnsKeeping(TQorDBGrid& grid, const std::vector<GridColumn>& columns)
{
  // Keyed by field name, not by position, so that a column finds its width again after it has
  // moved.
  QHash<QString, int> widths;
  for (int c = 0; c < grid.ColumnCount(); ++c)
    widths.insert(grid.Model()->columnAt(c)->fieldName, grid.columnWidth(c));
  // Names and directions are copied out, so they survive whatever SetColumns does to the sort
  // list.
  std::vector<std::pair<QString, bool>> sort;
  for (const TSortInfo& e : grid.SortList())
    sort.emplace_back(e.FieldName, e.Descending);
  grid.SetColumns(columns);
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    const auto it = widths.constFind(grid.Model()->columnAt(c)->fieldName);
    if (it != widths.constEnd())
      grid.setColumnWidth(c, it.value());
  }
  // Added back in the old order, so the remaining sort columns keep their precedence; a column
  // that is gone is skipped.
  for (const auto& [name, descending] : sort)
    if (grid.FindColumnByName(name) >= 0)
      grid.AddSortColumn(name, descending);
}

} // namespace Internal::QorDBGridColumnsImpl

using namespace Internal::QorDBGridColumnsImpl;

void TQorDBGrid::MoveDraggedColumn(int from, int to)
{
  if (!Model())
    return;
  const std::vector<GridColumn> moved = Model()->takeTitleDrag(*horizontalHeader(), from, to);
  if (moved.empty())
    return;
  // Read before the columns are replaced, so that the selection can follow the dragged column to
  // its new place.
  const int current = SelectedColumn();
  // Hidden columns are remembered by name because setColumnsKeeping carries over widths and
  // sorting but not the hidden state.
  QStringList hidden;
  for (int c = 0; c < ColumnCount(); ++c)
    if (isColumnHidden(c))
      hidden << Model()->columnAt(c)->fieldName;
  setColumnsKeeping(*this, moved);
  for (const QString& name : hidden)
    setColumnHidden(FindColumnByName(name), true);
  if (current == from)
    SetSelectedColumn(to);
}

void TQorDBGrid::LDisplayFormat(double value, const QString& format, QString& text)
{
  // The leading :: is needed: without it the name would resolve to this member and not to the
  // global function.
  text = ::LDisplayFormat(format, value);
}

// Measures the text of every row in the grid's font and adds 5 pixels: texts 40 and 62 pixels wide
// give 67. No rows, or a closed data set, gives 6; a missing data set or field gives 0.
int TQorDBGrid::BestFitColumnData(int column)
{
  DataSet* ds = GetDataSet();
  Field* f = model_ ? model_->fieldAt(column) : nullptr;
  if (!ds || !f)
    return 0;
  int w = 1;
  if (ds->active()) {
    const QFontMetrics fm(font());
    Scan scan(*this, *ds);
    for (ds->first(); !ds->eof(); ds->next()) {
      QString text;
      // Only Float fields are measured in their display format; other types are measured by their
      // plain text.
      if (f->dataType() == FieldType::Float)
        LDisplayFormat(f->asFloat(), f->displayFormat, text);
      else
        text = f->asString();
      w = std::max(w, fm.horizontalAdvance(text));
    }
  }
  return w + 5;
}

int TQorDBGrid::BestFitColumnTitle(int column)
{
  if (!model_ || !model_->columnAt(column))
    return 0;
  // The title is measured in the header's font, which may differ from the font of the cells.
  const QFontMetrics fm(horizontalHeader()->font());
  int t = fm.horizontalAdvance(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  if (t < 2)
    t = 1;
  // A sorted column gets Displace + 17 in place of the usual 5: a 50-pixel title with Displace 8
  // needs 75, an unsorted one 55.
  const TSortInfo* e = FindColumnSortInfo(column);
  return t + (e ? e->Displace + 17 : 5);
}

// Kind 0 fits the data, 1 the title and 2 the wider of both; another kind leaves the width alone.
// FN_CtrlF10Click passes the dialog's item index straight in, so the two numberings must agree.
void TQorDBGrid::BestFitColumn(int column, int kind)
{
  if (column < 0 || column >= ColumnCount())
    return;
  switch (kind) {
  case 0: setColumnWidth(column, BestFitColumnData(column)); break;
  case 1: setColumnWidth(column, BestFitColumnTitle(column)); break;
  case 2: setColumnWidth(column, std::max(BestFitColumnData(column), BestFitColumnTitle(column))); break;
  default: break;
  }
}

// Kinds 0 and 2 walk the whole data set once per column, so the time grows with rows times
// columns.
void TQorDBGrid::BestFitColumns(int kind)
{
  for (int c = 0; c < ColumnCount(); ++c)
    BestFitColumn(c, kind);
}

void TQorDBGrid::FitColumnsToClientWidth()
{
  const int n = ColumnCount();
  if (n == 0)
    return;
  const bool indicator = verticalHeader()->isVisible();
  // The client width holds the indicator column, which the view keeps beside its viewport.
  const int client = viewport()->width() + (indicator ? verticalHeader()->width() : 0);
  // What is left to share out after one pixel per column and, when shown, the indicator column
  // with its own pixel.
  long long a = client - n - (indicator ? indicatorColWidth_ + 1 : 0);
  long long s = 0;
  for (int c = 0; c < n; ++c)
    s += columnWidth(c);
  if (s <= 0)
    return; // nothing to scale by: the widths stay
  // Each column takes its share of what remains, so rounding errors do not add up. With 300 pixels
  // for widths 100, 200 and 300, the steps are 100*300/600 = 50, 200*250/500 = 100 and 300*150/300
  // = 150, which fill the 300 exactly.
  for (int c = 0; c < n; ++c) {
    const int w = columnWidth(c);
    // The remaining width reaches 0 early when the last columns have zero width, and this test
    // avoids dividing by it.
    const int nw = s > 0 ? int(std::round(double(w) * double(a) / double(s))) : 0;
    setColumnWidth(c, std::max(0, nw));
    a -= nw;
    s -= w;
  }
}

bool TQorDBGrid::DefaultColumns() const { return !model_ || model_->defaultColumns(); }

void TQorDBGrid::HideEmptyColumns()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || ColumnCount() <= 1)
    return;
  // Asked before the Scan is made, so the wait cursor does not cover the question.
  if (MessageDlgQor(QStringLiteral("Желаете ли да скриете празните и нулеви полета?"), mtConfirmation, mbYes | mbNo,
                    0) != mrYes)
    return;
  Scan scan(*this, *ds);
  if (DefaultColumns()) {
    // The columns become persistent with the current visible fields.
    std::unique_ptr<TChFields> chooser(TChFields::SetVissibleFields(this, ChFieldsTag));
    // The chooser is not shown: its save button is clicked from code to store the fields it lists.
    chooser->btnSave->click();
    if (AfterChoiceVisibleFields)
      AfterChoiceVisibleFields(*this);
  }
  // The index moves on only past a kept column, since after a removal the next one slides into its
  // place: with B of A, B, C removed at 1, C is tested at 1. The last column stays even if it is
  // empty, so a data set without rows ends with one column.
  int c = 0;
  while (c < ColumnCount() && ColumnCount() > 1) {
    Field* f = model_->fieldAt(c);
    // Stays true for a column without a field, which is therefore removed as well.
    bool empty = true;
    if (f) {
      for (ds->first(); !ds->eof(); ds->next())
        if (!valueIsEmpty(*f)) {
          empty = false;
          break;
        }
    }
    if (!empty) {
      ++c;
      continue;
    }
    const GridColumn* gone = model_->columnAt(c);
    std::vector<GridColumn> columns;
    for (const GridColumn& col : model_->columns())
      if (&col != gone)
        columns.push_back(col);
    setColumnsKeeping(*this, columns);
  }
}

void TQorDBGrid::CalcFieldWidthMemTable(DataSet& memTable)
{
  const QFontMetrics fm(font());
  // At least 1, because it is the divisor below.
  const int charWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
  for (int c = 0; c < ColumnCount(); ++c) {
    Field* f = memTable.findField(model_->columnAt(c)->fieldName);
    // Turns pixels into characters, rounding after 3 pixels are taken off: a 100-pixel column with
    // 8-pixel digits gives (100 + 4 - 3) / 8 = 12.
    if (f)
      f->setDisplayWidth((columnWidth(c) + charWidth / 2 - 0 - 3) / charWidth);
  }
}

void TQorDBGrid::InstallColumnWidthTools()
{
  QHeaderView* h = horizontalHeader();
  h->setMinimumSectionSize(1);
  // The view's own fit on a double click would compete with BestFitColumn for the same width.
  disconnect(h, &QHeaderView::sectionHandleDoubleClicked, this, &QTableView::resizeColumnToContents);
  connect(h, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
    // A plain double click fits the data, and one with Ctrl held fits the title.
    BestFitColumn(column, (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) ? 1 : 0);
    SettingsModified();
  });
}

// ---- commands ----

void TQorDBGrid::FN_F10Click()
{
  std::unique_ptr<TChFields> chooser(TChFields::SetVissibleFields(this, ChFieldsTag));
  if (chooser->exec() == QDialog::Accepted) {
    if (AfterChoiceVisibleFields)
      AfterChoiceVisibleFields(*this);
    SettingsModified();
  }
}

void TQorDBGrid::FN_F6Click()
{
  std::unique_ptr<TChFields> chooser(TChFields::SetSortFields(this));
  if (chooser->exec() == QDialog::Accepted)
    SettingsModified();
}

void TQorDBGrid::FN_F11Click()
{
  // The filter goes to ReceivingGrid(), which may be another grid than this one, and accepting it
  // does not mark the settings as modified.
  std::unique_ptr<TChFields> chooser(TChFields::SetFilterFields(ReceivingGrid()));
  chooser->exec();
}

void TQorDBGrid::FN_CtrlF10Click()
{
  TFieldWidthSet dlg(nullptr);
  dlg.chbMultiLineTitle->setChecked(MultiLineTitle);
  dlg.chbMultiLineTitle->setVisible(true);
  // Nothing is preselected, so the user can change just the multi-line title and leave the widths
  // as they are.
  dlg.SetItemIndex(-1);
  if (dlg.exec() != QDialog::Accepted)
    return;
  if (dlg.chbMultiLineTitle->isChecked() != MultiLineTitle) {
    MultiLineTitle = dlg.chbMultiLineTitle->isChecked();
    horizontalHeader()->updateGeometry();
    updateGeometries();
    viewport()->update();
    horizontalHeader()->viewport()->update();
    // The second table view, where there is one, has its own header and needs the same refresh to
    // match.
    if (left_) {
      left_->horizontalHeader()->updateGeometry();
      left_->updateGeometries();
      left_->viewport()->update();
      left_->horizontalHeader()->viewport()->update();
    }
  }
  const int item = dlg.ItemIndex();
  if (item >= 0 && item <= 2)
    BestFitColumns(item);
  else if (item == 3)
    FitColumnsToClientWidth();
  SettingsModified();
}

void TQorDBGrid::FN_AltGClick()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active())
    return;
  TQorDBGridGoToPos dlg(nullptr);
  dlg.SetRowCount(ds->recordCount());
  dlg.SetRowNo(ds->recNo());
  dlg.memChoiceField->open();
  dlg.memBaseFielld->open();
  // Gives the dialog one choice per column, while memBaseFielld holds a single row with the chosen
  // field: the current column going in, the user's choice coming out.
  for (int c = 0; c < ColumnCount(); ++c) {
    dlg.memChoiceField->append();
    dlg.memChoiceField->fieldByName(QStringLiteral("FdName"))->setAsString(model_->columnAt(c)->fieldName);
    dlg.memChoiceField->fieldByName(QStringLiteral("FdLabel"))->setAsString(ColumnTitle(c));
    dlg.memChoiceField->post();
  }
  dlg.memBaseFielld->append();
  const GridColumn* selected = model_->columnAt(currentIndex().column());
  dlg.memBaseFielld->fieldByName(QStringLiteral("FdName"))->setAsString(selected ? selected->fieldName : QString());
  dlg.memBaseFielld->post();
  if (dlg.exec() != QDialog::Accepted)
    return;
  const QString name = dlg.memBaseFielld->fieldByName(QStringLiteral("FdName"))->asString();
  if (!name.isEmpty())
    SetSelectedColumn(FindColumnByName(name));
  // The column is chosen before the move and selected again after it, so that the new row keeps
  // the same column.
  ds->setRecNo(dlg.GetRowNo());
  SetSelectedColumn(currentIndex().column());
}

void TQorDBGrid::FN_AltF10Click() { HideEmptyColumns(); }
