/*
 * Shows a DataSet in a table view and keeps the view, the record position and the grid's own
 * options in step. SetDataSource leads to bindModel, which rebuilds the model, the marks and a
 * private listener whenever the data set behind the source is a different one. Option setters
 * store their value and pass it on to the Qt view through applyPlatformOptions or a repaint.
 * Mouse, wheel, focus and drag events add checkbox toggling, row marking, delayed scroll handling
 * and posting on exit. Rows of the view count from 0 and record numbers from 1, so conversions
 * between them add or subtract one.
 */
#include "QorDBGrid.h"
#include "QorDBGridInplaceEditU.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorDBGridFilterU.h"
#include "QorDBGridFindU.h"
#include "QorDBGridStoreState.h"
#include "UStatusBarSec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace Internal::QorDBGridImpl {

// The indicator column: a small triangle on the current row.
class IndicatorHeader : public QHeaderView {
public:
  explicit IndicatorHeader(TQorDBGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid)
  {
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
  }
  // The width comes from the grid, so the header and SetIndicatorColWidth agree on one value.
  QSize sizeHint() const override { return QSize(grid_->IndicatorColWidth(), QHeaderView::sizeHint().height()); }

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
  {
    painter->save();
    painter->fillRect(rect, palette().button());
    painter->setPen(palette().mid().color());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    const DataSet* ds = grid_->GetDataSet();
    // Record 5 is drawn on section 4. A closed data set gets no mark.
    if (ds && ds->active() && ds->recNo() == logicalIndex + 1) {
      const int cx = rect.left() + rect.width() / 2, cy = rect.center().y();
      painter->setPen(Qt::NoPen);
      painter->setBrush(palette().buttonText());
      // A triangle stands for browsing; in other states, such as editing or inserting, a small
      // filled block replaces it.
      if (ds->state() == DataSetState::Browse) {
        const QPoint tri[3] = {QPoint(cx - 2, cy - 4), QPoint(cx - 2, cy + 4), QPoint(cx + 2, cy)};
        painter->drawPolygon(tri, 3);
      } else {
        painter->drawRect(cx - 2, cy - 3, 4, 6);
      }
    }
    painter->restore();
  }

private:
  TQorDBGrid* grid_;
};

} // namespace Internal::QorDBGridImpl

using namespace Internal::QorDBGridImpl;

// The headers are installed first because the connections and applyPlatformOptions below work on
// them. The option values and refValues_ are in place before the Install calls receive the grid.
TQorDBGrid::TQorDBGrid(QWidget* parent) : QTableView(parent)
{
  setItemDelegate(new TQorDBGridDelegate(this));
  setHorizontalHeader(new TQorDBGridTitle(this));
  setVerticalHeader(new IndicatorHeader(this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  // A title click sorts; it does not select the column (nor move the current row).
  disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
  disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TQorDBGrid::titleClicked);
  // The two positions are visual ones, before and after the move. A real move flags the title
  // click that may follow the drag; a title dropped back in its old place does not.
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    if (from != to)
      ignoreNextTitleClick_ = true;
    MoveDraggedColumn(from, to);
  });
  connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, [this] { ignoreNextTitleClick_ = true; });
  // The corner cell opens the grid's menu instead of selecting everything.
  if (auto* corner = findChild<QAbstractButton*>()) {
    // QTableView offers no accessor for its corner button, so it is looked up among the children
    // and remembered for eventFilter.
    corner_ = corner;
    // A field dragged from a cell with Alt and dropped here goes to the field filter.
    corner->setAcceptDrops(true);
    corner->installEventFilter(this);
    // Must come before the connect below, since it drops every connection from the corner to this
    // grid, the new one included.
    disconnect(corner, nullptr, this, nullptr);
    connect(corner, &QAbstractButton::clicked, this, [this] {
      if (verticalHeader()->isVisible())
        OpenGridMenu(QCursor::pos());
    });
  }
  MultiLineTitle = MultiLineTitleInGrids;
  SetQorOptions(DefaultQorDBGridOptions);
  for (const char* name : {"NewRowSelect", "NewRowSelectColor", "NewRowSelectFontColor", "NewRowSelectHighlightColor",
                           "NewRowSelectHighlightFontColor", "NewRowSelectDim"})
    refValues_.insert(QString::fromLatin1(name), QVariant());
  // refValues_ holds a second copy of the six row look settings under their names. The single
  // setters update the field and this copy together; ApplyNewRowSelectLook changes the fields
  // alone.
  refValues_[QStringLiteral("NewRowSelect")] = int(nrs_);
  refValues_[QStringLiteral("NewRowSelectColor")] = nrsColor_;
  refValues_[QStringLiteral("NewRowSelectFontColor")] = nrsFontColor_;
  refValues_[QStringLiteral("NewRowSelectHighlightColor")] = nrsHighlightColor_;
  refValues_[QStringLiteral("NewRowSelectHighlightFontColor")] = nrsHighlightFontColor_;
  refValues_[QStringLiteral("NewRowSelectDim")] = nrsDim_;
  makeGridPopupMenu();
  InstallQorDBGridFilters(this);
  InstallQorDBGridFind(this);
  InstallQorDBGridStoreSettings(this);
  InstallColumnWidthTools();
  RunQorDBGridChoicesInstaller(*this);
}

TQorDBGrid::~TQorDBGrid()
{
  // Marks are dropped while the model and the data set binding still exist.
  UnMark();
  // Unlink both partners so neither keeps a link to a grid that is gone.
  if (right_ && right_->left_ == this)
    right_->left_ = nullptr;
  if (left_ && left_->right_ == this)
    left_->right_ = nullptr;
  if (source_)
    disconnect(sourceConnection_);
  // The model is a child of the grid and is deleted later by QObject, so the view lets go of it
  // first.
  setModel(nullptr);
}

// ---- data ----

DataSet* TQorDBGrid::GetDataSet() const { return source_ ? source_->dataSet() : nullptr; }

bool TQorDBGrid::DataSetOpen() const
{
  const DataSet* ds = GetDataSet();
  return ds && ds->active();
}

void TQorDBGrid::SetDataSource(DataSource* source)
{
  if (source == source_)
    return;
  if (source_)
    disconnect(sourceConnection_);
  source_ = source;
  if (source_)
    sourceConnection_ = connect(source_, &DataSource::dataSetChanged, this, [this] {
      // The signal also arrives when the same data set merely changed. Rebinding then would throw
      // away columns, marks and sort, so the pointers are compared first.
      if (GetDataSet() != modelDataSet_)
        bindModel();
    });
  bindModel();
  if (statusBar_)
    QMetaObject::invokeMethod(statusBar_, "RefreshAll");
}

// Rebuilds all that depends on the data set. The old model is detached from the view before it is
// deleted, and the connections made to it and to listen_ go away with those objects, so nothing
// needs disconnecting by hand. Without a data set the grid is left with no model, which is why
// other methods test model_ first.
void TQorDBGrid::bindModel()
{
  ClearSelect();
  std::vector<GridColumn> keep;
  setModel(nullptr);
  delete model_;
  model_ = nullptr;
  listen_.reset();
  marks_.reset();
  markedRecNos_.clear();
  anchor_.clear();
  sort_.clear();
  // Stored even when null, so the check in SetDataSource notices a data set that turns up later.
  modelDataSet_ = GetDataSet();
  DataSet* ds = modelDataSet_;
  if (!ds)
    return;
  model_ = new DataSetTableModel(ds, this);
  setModel(model_);
  // Has to follow setModel, which gives the view a new selection model.
  model_->bindSelectionModel(selectionModel());
  model_->setEditingView(this);
  // A reset of the model (a post, a sort, a filter) keeps the selected column.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { columnBeforeReset_ = currentIndex().column(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // Column 0 and "no current cell" (-1) need no restoring. A remembered column past the end is
    // pulled back: 7 with five columns left becomes 4. With no columns the result is -1, which
    // SetSelectedColumn ignores.
    if (columnBeforeReset_ > 0)
      SetSelectedColumn(std::min(columnBeforeReset_, ColumnCount() - 1));
  });
  marks_ = std::make_unique<BookmarkList>(ds);
  // A DataSource of the grid's own, so record and state signals of this data set arrive
  // independently of source_.
  listen_ = std::make_unique<DataSource>(ds);
  connect(listen_.get(), &DataSource::dataSetChanged, this, [this] {
    lastConditionRow_ = -1;
    RefreshMarks();
  });
  // The indicator depends on the state, so it is repainted to switch between triangle and block.
  connect(listen_.get(), &DataSource::stateChanged, this, [this] {
    verticalHeader()->viewport()->update();
    RefreshMarks();
  });
  // No model change goes with a plain move between records, so both the indicator and the cells
  // are repainted to show the new current row.
  connect(listen_.get(), &DataSource::scrolled, this, [this] {
    verticalHeader()->viewport()->update();
    viewport()->update();
  });
  connect(listen_.get(), &DataSource::recordChanged, this, [this] { lastConditionRow_ = -1; });
  applyPlatformOptions();
}

// Without a model the columns are not kept for later, so a source with a data set has to be set
// first. The sort is cleared because it refers to the former columns.
void TQorDBGrid::SetColumns(const std::vector<GridColumn>& columns)
{
  if (!model_)
    return;
  sort_.clear();
  model_->setColumns(columns);
}

std::vector<GridColumn> TQorDBGrid::Columns() const { return model_ ? model_->columns() : std::vector<GridColumn>(); }

int TQorDBGrid::ColumnCount() const { return model_ ? model_->columnCount() : 0; }

// The comparison is case sensitive and the first match wins; -1 means not found. Without a model
// the count is 0, so model_ is not touched.
int TQorDBGrid::FindColumnByName(const QString& fieldName) const
{
  for (int c = 0; c < ColumnCount(); ++c)
    if (model_->columnAt(c)->fieldName == fieldName)
      return c;
  return -1;
}

Field* TQorDBGrid::SelectedField() const { return model_ ? model_->fieldAt(currentIndex().column()) : nullptr; }

void TQorDBGrid::SetSelectedColumn(int column)
{
  if (!model_ || column < 0 || column >= model_->columnCount())
    return;
  const DataSet* ds = GetDataSet();
  // Prefers the row of the current record: record 5 gives row 4. If the data set has no position,
  // the view's current row is kept, or row 0 when there is none.
  const int row = ds && ds->active() && ds->recNo() > 0 ? ds->recNo() - 1 : std::max(currentIndex().row(), 0);
  // An empty model has no row 0, so nothing happens there. NoUpdate moves the current cell without
  // selecting it.
  if (row < model_->rowCount())
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::NoUpdate);
}

int TQorDBGrid::IndicatorOffset() const { return (qorOptions_ & QorOpt(udgIndicator)) ? 1 : 0; }

// ---- properties ----

void TQorDBGrid::SetQorOptions(TQorDBGridOptions value)
{
  if (value == qorOptions_)
    return;
  qorOptions_ = value;
  applyPlatformOptions();
}

// Turns the option bits into settings of the Qt view. It can be called repeatedly, and has to be
// called again after a change to readOnly_ or the options.
void TQorDBGrid::applyPlatformOptions()
{
  const auto has = [this](TQorDBGridOption o) { return (qorOptions_ & QorOpt(o)) != 0; };
  horizontalHeader()->setVisible(has(udgTitles));
  verticalHeader()->setVisible(has(udgIndicator));
  verticalHeader()->setFixedWidth(indicatorColWidth_);
  horizontalHeader()->setSectionResizeMode(has(udgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
  // QTableView has a single switch for its grid lines, so either line option turns it on.
  setShowGrid(has(udgColLines) || has(udgRowLines));
  setTabKeyNavigation(has(udgTabs));
  setSelectionBehavior(has(udgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  // Read-only wins over udgEditing. EditOnKeyPress is read at this moment, so for the triggers a
  // change to it counts from the next call.
  if (readOnly_ || !has(udgEditing))
    setEditTriggers(QAbstractItemView::NoEditTriggers);
  else
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    (EditOnKeyPress ? QAbstractItemView::AnyKeyPressed : QAbstractItemView::NoEditTriggers));
}

void TQorDBGrid::SetKeyOptions(TDBGridKeyOptions value)
{
  keyOptions_ = value;
  FGridPopupMenuPopup();
}

void TQorDBGrid::SetKeyOptions2(TDBGridKeyOptions2 value)
{
  keyOptions2_ = value;
  FGridPopupMenuPopup();
}

void TQorDBGrid::SetReadOnly(bool value)
{
  // The edit triggers are set again in any case, while the menu text and the status bar are
  // touched only on a real change.
  const bool changed = value != readOnly_;
  readOnly_ = value;
  applyPlatformOptions();
  if (!changed)
    return;
  QAction* panel = items_[gcShiftF2];
  panel->setText(value ? QStringLiteral("Визуализация в панел") : QStringLiteral("Редакция в панел"));
  FGridPopupMenuPopup();
  if (statusBar_)
    QMetaObject::invokeMethod(statusBar_, "GridReadOnlyChanged");
}

void TQorDBGrid::SetNewMultiSelect(bool value)
{
  newMultiSelect_ = value;
  // Turning it on discards the marks made so far; turning it off leaves them alone.
  if (value) {
    UnMark();
    viewport()->update();
  }
}

void TQorDBGrid::SetAutoSort(bool value)
{
  autoSort_ = value;
  if (!value)
    ClearSort();
}

void TQorDBGrid::SetIndicatorColWidth(int value)
{
  indicatorColWidth_ = value;
  verticalHeader()->setFixedWidth(value);
}

void TQorDBGrid::SetShowHorizontalScroll(bool on)
{
  setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TQorDBGrid::SetShowVerticalScroll(bool on)
{
  setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Like the setters after it, stores the value, its copy in refValues_ and asks for a repaint.
void TQorDBGrid::SetNewRowSelect(TNewRowSelect v)
{
  nrs_ = v;
  refValues_[QStringLiteral("NewRowSelect")] = int(v);
  viewport()->update();
}

void TQorDBGrid::SetNewRowSelectColor(const QColor& c)
{
  nrsColor_ = c;
  refValues_[QStringLiteral("NewRowSelectColor")] = c;
  viewport()->update();
}

void TQorDBGrid::SetNewRowSelectFontColor(const QColor& c)
{
  nrsFontColor_ = c;
  refValues_[QStringLiteral("NewRowSelectFontColor")] = c;
  viewport()->update();
}

void TQorDBGrid::SetNewRowSelectHighlightColor(const QColor& c)
{
  nrsHighlightColor_ = c;
  refValues_[QStringLiteral("NewRowSelectHighlightColor")] = c;
  viewport()->update();
}

void TQorDBGrid::SetNewRowSelectHighlightFontColor(const QColor& c)
{
  nrsHighlightFontColor_ = c;
  refValues_[QStringLiteral("NewRowSelectHighlightFontColor")] = c;
  viewport()->update();
}

void TQorDBGrid::SetNewRowSelectDim(int v)
{
  // Kept within 0 to 255 before it is stored in either place, so 300 becomes 255 in both.
  nrsDim_ = std::clamp(v, 0, 255);
  refValues_[QStringLiteral("NewRowSelectDim")] = nrsDim_;
  viewport()->update();
}

// Sets the whole look with one repaint and leaves refValues_ as it is, so the values there may
// differ from what is drawn.
void TQorDBGrid::ApplyNewRowSelectLook(TNewRowSelect kind, const QColor& color, const QColor& font,
                                       const QColor& highlight, const QColor& highlightFont, int dim)
{
  nrs_ = kind;
  nrsColor_ = color;
  nrsFontColor_ = font;
  nrsHighlightColor_ = highlight;
  nrsHighlightFontColor_ = highlightFont;
  nrsDim_ = std::clamp(dim, 0, 255);
  viewport()->update();
}

// Asks for the Active group by name, so the answer does not depend on whether the window is
// active.
QColor TQorDBGrid::GridColor() const { return palette().color(QPalette::Active, QPalette::Base); }

void TQorDBGrid::SettingsModified()
{
  if (OnSettingsModified)
    OnSettingsModified(*this);
}

// ---- linked grids ----

void TQorDBGrid::SetLeftQorDBGrid(TQorDBGrid* value)
{
  // A grid cannot be its own neighbour. The links are kept in pairs: if A has B on its left, B has
  // A on its right.
  if (value == left_ || value == this)
    return;
  // Relinking or unlinking clears the former partner's link.
  if (left_ && left_->right_ == this)
    left_->right_ = nullptr;
  left_ = value;
  if (value) {
    // The new neighbour may already have a grid on its right. If C stood right of B and A now
    // takes that place, C loses its left link before B points to A.
    if (value->right_ && value->right_ != this && value->right_->left_ == value)
      value->right_->left_ = nullptr;
    value->right_ = this;
  }
}

// Reaches the direct neighbours only, not the grid itself or grids further along a chain.
void TQorDBGrid::forLinked(const std::function<void(TQorDBGrid&)>& fn)
{
  if (left_)
    fn(*left_);
  if (right_)
    fn(*right_);
}

void TQorDBGrid::refreshLinkedTitles()
{
  forLinked([](TQorDBGrid& g) {
    g.horizontalHeader()->updateGeometry();
    g.horizontalHeader()->viewport()->update();
  });
}

// ---- status bar ----

void TQorDBGrid::SetStatusBar(TUStatusBarSec* bar)
{
  if (bar == statusBar_)
    return;
  TUStatusBarSec* former = statusBar_;
  // The new bar is stored before the former one is told to forget the grid, so a call back from
  // there already finds the new bar. A former bar that now serves another grid is left alone.
  statusBar_ = bar;
  if (former && former->QorDBGrid() == this)
    former->ForgetGrid();
}

TUStatusBarSec* TQorDBGrid::StatusBar() const { return statusBar_; }

void TQorDBGrid::StatusBarButtonsChanged()
{
  if (statusBar_)
    statusBar_->RefreshStatusBarButtons();
}

// ---- fast scroll ----

void TQorDBGrid::TurnOffDataSetAfterScrollEvent()
{
  DataSet* ds = GetDataSet();
  // A second call while the handler is held must do nothing, or it would overwrite the saved
  // handler with the empty one.
  if (!ds || !afterScrollConnected_)
    return;
  heldAfterScroll_ = ds->events.afterScroll;
  ds->events.afterScroll = nullptr;
  afterScrollConnected_ = false;
}

void TQorDBGrid::TurnOnDataSetAfterScrollEvent()
{
  DataSet* ds = GetDataSet();
  if (afterScrollConnected_)
    return;
  // Set before the handler runs, so a nested call from inside it returns at once.
  afterScrollConnected_ = true;
  if (!ds)
    return;
  ds->events.afterScroll = heldAfterScroll_;
  heldAfterScroll_ = nullptr;
  // The handler runs once here in place of the calls held back, and sees the record finally
  // reached.
  if (ds->events.afterScroll)
    ds->events.afterScroll(*ds);
}

// ---- mouse, wheel, focus ----

void TQorDBGrid::mousePressEvent(QMouseEvent* e)
{
  // A negative x means that no field drag is pending. Only Alt with the left button on a cell,
  // with dgkF11 enabled, arms one.
  fieldDragStart_ = QPoint(-1, -1);
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if ((keyOptions_ & KeyOpt(dgkF11)) && e->button() == Qt::LeftButton && mods == Qt::AltModifier &&
      indexAt(e->position().toPoint()).isValid())
    fieldDragStart_ = e->position().toPoint();
  // A left press on the empty area is not passed to the base class; other buttons are passed on
  // wherever they land.
  if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid()) {
    QTableView::mousePressEvent(e);
  } else if (e->button() != Qt::LeftButton) {
    QTableView::mousePressEvent(e);
  }
  mouseDownHere_ = true;
}

void TQorDBGrid::mouseMoveEvent(QMouseEvent* e)
{
  lastMousePos_ = e->position().toPoint();
  // The drag begins after 10 pixels counted as x plus y, so a move of 6 and 4 is enough while a
  // shaky click is not.
  if (fieldDragStart_.x() >= 0 && (e->buttons() & Qt::LeftButton) &&
      (lastMousePos_ - fieldDragStart_).manhattanLength() >= 10) {
    // Cleared before exec, which runs its own event loop, so the same press cannot start a second
    // drag.
    fieldDragStart_ = QPoint(-1, -1);
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The grid's address serves as its identity; eventFilter compares it with its own and does not
    // use it as a pointer.
    mime->setData(QStringLiteral("application/x-harvane-grid-field"), QByteArray::number(quintptr(this)));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
    // The drag takes over the mouse, so the release that normally clears this may not arrive.
    mouseDownHere_ = false;
    return;
  }
  QTableView::mouseMoveEvent(e);
}

void TQorDBGrid::mouseReleaseEvent(QMouseEvent* e)
{
  const QPoint pt = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    DataSet* ds = GetDataSet();
    const QModelIndex cur = currentIndex();
    Field* f = SelectedField();
    // A click toggles a Boolean only in the current cell, when neither grid, column nor field is
    // read-only, and when key press editing is on or the record is already being edited.
    if (BooleanCheckBoxes && ds && ds->active() && !readOnly_ && f && f->dataType() == FieldType::Boolean &&
        cur.isValid() && indexAt(pt) == cur && !model_->columnAt(cur.column())->readOnly && !f->readOnly &&
        (EditOnKeyPress || ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)) {
      const QRect r = visualRect(cur);
      // An 11 by 11 box about the middle of the cell: in a cell 100 wide and 20 high it starts at
      // 44, 5. Clicks beside it toggle nothing.
      const QRect box(r.left() + r.width() / 2 - 6, r.top() + r.height() / 2 - 5, 11, 11);
      if (box.contains(pt)) {
        // The record has to be in edit state before its field is given a value.
        if (ds->state() == DataSetState::Browse)
          ds->edit();
        f->setAsBoolean(!f->asBoolean());
      }
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Ctrl or Shift alone marks rows; both together, or either with Alt, do not match.
    if ((mods == Qt::ControlModifier || mods == Qt::ShiftModifier) && indexAt(pt).isValid())
      ApplySelRows(false, mods);
  }
  QTableView::mouseReleaseEvent(e);
  mouseDownHere_ = false;
}

void TQorDBGrid::wheelEvent(QWheelEvent* e)
{
  // The wheel scrolls only the grid of the active form.
  if (window() != QApplication::activeWindow()) {
    // Accepted so that the event does not travel on to a parent widget.
    e->accept();
    return;
  }
  // Holds the afterScroll handler while the wheel turns. The queued call gives it back when the
  // event loop runs again, and testing afterScrollConnected_ keeps further wheel events from
  // queuing another call meanwhile.
  if (hasFocus() && FastScroll && afterScrollConnected_) {
    TurnOffDataSetAfterScrollEvent();
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (FastScroll)
            TurnOnDataSetAfterScrollEvent();
        },
        Qt::QueuedConnection);
  }
  QTableView::wheelEvent(e);
}

void TQorDBGrid::contextMenuEvent(QContextMenuEvent* e)
{
  // Ctrl always leads to the grid's own menu, even where a PopupMenu is assigned.
  if (e->modifiers() & Qt::ControlModifier) {
    OpenGridMenu(e->globalPos());
    e->accept();
    return;
  }
  if (PopupMenu) {
    PopupMenu->popup(e->globalPos());
    e->accept();
    return;
  }
  QTableView::contextMenuEvent(e);
}

void TQorDBGrid::commitData(QWidget* editor)
{
  // The base method is handed over as a callback instead of being called here; closeEditor works
  // the same way.
  DataSetTableModel::CommitEditor(*this, editor, [this, editor] { QTableView::commitData(editor); });
}

void TQorDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
  DataSetTableModel::CloseEditor(*this, editor, hint, [this, editor, hint] { QTableView::closeEditor(editor, hint); });
}

void TQorDBGrid::focusOutEvent(QFocusEvent* e)
{
  QTableView::focusOutEvent(e);
  // An editor of the grid taking the focus is not leaving the grid; nor is
  // another window taking the activation (the message about the row being
  // posted, a choice): the focus comes back here when it closes, and a post
  // from here would show its message once more.
  if (QWidget* w = QApplication::focusWidget(); w && isAncestorOf(w))
    return;
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
    return;
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || ChoiceInProgress)
    return;
  if (CheckBrowseModeOnExit) {
    // Leaving the grid settles a pending edit. EAbortQor ends quietly and an EQorException is
    // shown; both are caught here because exceptions must not pass through Qt's event handling.
    // OnExit below still runs after either.
    try {
      ds->checkBrowseMode();
    } catch (const EAbortQor&) {
    } catch (const EQorException& ex) {
      ShowExceptionMsg(ex);
    }
  }
  if (OnExit)
    OnExit(*this);
}

bool TQorDBGrid::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == corner_ && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                             event->type() == QEvent::Drop)) {
    // Enter and move events derive from QDropEvent, so one cast serves all three types.
    auto* de = static_cast<QDropEvent*>(event);
    const QByteArray from = de->mimeData()->data(QStringLiteral("application/x-harvane-grid-field"));
    // Only a drag of this grid's own field is taken.
    if (from.isEmpty() || from.toULongLong() != quintptr(this) || de->source() != this) {
      event->ignore();
      return true;
    }
    // Enter and move must be accepted too, otherwise Qt would not deliver the drop. The command
    // itself runs on the drop alone.
    de->acceptProposedAction();
    mouseDownHere_ = false;
    if (event->type() == QEvent::Drop)
      ExecuteCommand(gcCtrlF11);
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

bool TQorDBGrid::GetOverActiveRecord(int row) const
{
  const DataSet* ds = GetDataSet();
  return ds && ds->active() && ds->recNo() == row + 1;
}

QRect TQorDBGrid::GetGlobRect() const
{
  const QRect r = visualRect(currentIndex());
  // For placing popups: the size is unchanged and only the corner is moved to screen coordinates.
  return QRect(viewport()->mapToGlobal(r.topLeft()), r.size());
}

int TQorDBGrid::GetCurrentRow() const
{
  const int top = rowAt(0);
  const int cur = currentIndex().row();
  if (cur < 0)
    return 0;
  // Position within the visible part, with the title counted as a row: top row 10, current row 12
  // and visible titles give 3. An empty view reports -1 as its top, which is taken as 0.
  return cur - std::max(top, 0) + (horizontalHeader()->isVisible() ? 1 : 0);
}

int TQorDBGrid::GetVisibleRowCount() const
{
  // At least 1, to avoid dividing by zero. A partly visible last row is not counted: a height of
  // 205 with rows of 20 gives 10, plus one for visible titles.
  const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  return viewport()->height() / rowHeight + (horizontalHeader()->isVisible() ? 1 : 0);
}

void TQorDBGrid::SetEllipsisButton(const QString& fieldName)
{
  if (!model_)
    return;
  std::vector<GridColumn> cols = model_->columns();
  for (GridColumn& c : cols)
    if (c.fieldName == fieldName) {
      c.buttonStyle = GridColumn::ButtonStyle::Ellipsis;
      // Goes to the model directly and not through SetColumns, which would clear the sort. Only
      // the first column with the name is changed, and an unknown name changes nothing.
      model_->setColumns(cols);
      return;
    }
}
