#include "DataSetTableModel.h"

#include <algorithm>

#include "GlobalUMessages.h"
#include "QorException.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace Internal::DataSetTableModelImpl {

// Watches for the two ways a window could lose what a data grid holds.
// Installed on the windows that hold editing grids: a window that closes (by
// its title bar, a form's own close, the program closing its windows) first
// posts what its grids hold; one refusal keeps it open. A dialog's own OK or
// Cancel is no such close (the dialog eats the close event it sends itself
// before the filters installed earlier see it). Installed on the application:
// Enter that reaches a dialog from a grid's open cell editor, or from a grid
// whose row is in edit, confirms the cell: it never presses the dialog's
// default button, which answers Enter only outside the grid.
class DataGridWatcher : public QObject {
public:
  DataGridWatcher(QObject* parent, bool keys) : QObject(parent), keys_(keys) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (keys_) {
      if (event->type() == QEvent::KeyPress && qobject_cast<QDialog*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && editingGridOf(QApplication::focusWidget())) {
          event->accept();
          return true;
        }
      }
      return false;
    }
    // A grid shown (again) in a window of its own, which may be another one by now.
    if (event->type() == QEvent::Show) {
      if (auto* view = qobject_cast<QAbstractItemView*>(watched); view && view->window() != view)
        view->window()->installEventFilter(this);
      return false;
    }
    if (event->type() == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      return closing(watched, event);
    return false;
  }

private:
  static bool closing(QObject* watched, QEvent* event)
  {
    QList<QPointer<QAbstractItemView>> views;
    for (QAbstractItemView* view : watched->findChildren<QAbstractItemView*>())
      views << view;
    for (const QPointer<QAbstractItemView>& view : views) {
      if (view && !DataSetTableModel::PostEditedRow(*view)) {
        event->ignore();
        return true;
      }
    }
    return false;
  }
  // The data grid the focus is in, when it has a cell editor open or its row in edit.
  static QAbstractItemView* editingGridOf(QWidget* focus)
  {
    for (QWidget* w = focus; w; w = w->parentWidget()) {
      auto* view = qobject_cast<QAbstractItemView*>(w);
      auto* model = view ? qobject_cast<DataSetTableModel*>(view->model()) : nullptr;
      if (!model || !model->isEditingView(view))
        continue;
      DataSet* ds = model->dataSet();
      const bool rowInEdit = ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
      // The focus below the view is in one of its cell editors.
      const bool inEditor = focus != view && focus != view->viewport();
      return inEditor || rowInEdit ? view : nullptr;
    }
    return nullptr;
  }
  bool keys_;
};

// A step on a grid's row (a post, a cancel): false when it was refused, an
// abort silently, any other error after its message.
bool rowStep(const std::function<void()>& step)
{
  try {
    step();
  } catch (const EAbortQor&) {
    return false;
  } catch (const EQorException& e) {
    ShowExceptionMsg(e);
    return false;
  }
  return true;
}

// The watcher of closes, after the one of keys is on the application.
QObject* gridWatcher()
{
  static QPointer<QObject> keys;
  static QPointer<QObject> closes;
  if (!QCoreApplication::instance())
    return nullptr;
  if (!keys) {
    keys = new DataGridWatcher(QCoreApplication::instance(), true);
    QCoreApplication::instance()->installEventFilter(keys);
  }
  if (!closes)
    closes = new DataGridWatcher(QCoreApplication::instance(), false);
  return closes;
}

} // namespace Internal::DataSetTableModelImpl

DataSetTableModel::DataSetTableModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), source_(dataSet)
{
  // The grid's model is a listener of its own data source.
  source_.addListener(this, [this](DataSource&, DataEvent event) {
    switch (event) {
    case DataEvent::DataSetChange: dataSetChanged(); break;
    case DataEvent::RecordChange: recordChanged(); break;
    case DataEvent::Scroll: scrolled(); break;
    case DataEvent::StateChange: {
      DataSet* ds = source_.dataSet();
      editSeen_ = ds && ds->state() == DataSetState::Edit;
      break;
    }
    case DataEvent::UpdateRecord: commitOpenEditor(); break;
    }
  });
  rebuildColumns();
  rows_ = dataSet && dataSet->active() ? dataSet->recordCount() : 0;
}

void DataSetTableModel::rebuildColumns()
{
  shown_.clear();
  DataSet* ds = dataSet();
  if (defaultColumns_) {
    columns_.clear();
    for (int i = 0; ds && i < ds->fieldCount(); ++i)
      if (ds->field(i)->visible) {
        GridColumn c;
        c.fieldName = ds->field(i)->fieldName();
        columns_.push_back(c);
      }
  }
  for (const GridColumn& c : columns_)
    if (c.visible)
      shown_.emplace_back(&c, ds ? ds->findField(c.fieldName) : nullptr);
  fieldsVersion_ = ds ? ds->fieldsVersion() : -1;
}

void DataSetTableModel::refreshFields() const
{
  const DataSet* ds = source_.dataSet();
  if (!ds || ds->fieldsVersion() == fieldsVersion_)
    return;
  for (auto& [c, f] : shown_)
    f = ds->findField(c->fieldName);
  fieldsVersion_ = ds->fieldsVersion();
}

void DataSetTableModel::setColumns(const std::vector<GridColumn>& columns)
{
  resetRows([this, &columns] {
    columns_ = columns;
    defaultColumns_ = false;
    rebuildColumns();
  });
  scrolled();
}

void DataSetTableModel::resetRows(const std::function<void()>& change)
{
  // A reset hides the views' open editors; one that has the focus hands it
  // on as Tab does, and its view moves its current cell: no move of the
  // user's, so the data set's cursor stays where it is (a new row in it
  // stays too).
  // The views' current cell comes back to the cursor's row in the column it
  // was in (or the last one left).
  const int column = selection_ ? selection_->currentIndex().column() : -1;
  const bool syncing = syncing_;
  syncing_ = true;
  beginResetModel();
  change();
  endResetModel();
  const DataSet* ds = dataSet();
  const int row = ds && ds->active() ? ds->recNo() - 1 : -1;
  if (selection_ && column >= 0 && row >= 0 && row < rows_ && !shown_.empty())
    selection_->setCurrentIndex(index(row, std::min(column, int(shown_.size()) - 1)), QItemSelectionModel::NoUpdate);
  syncing_ = syncing;
}

Field* DataSetTableModel::fieldAt(int column) const
{
  refreshFields();
  return column >= 0 && column < int(shown_.size()) ? shown_[std::size_t(column)].second : nullptr;
}

const GridColumn* DataSetTableModel::columnAt(int column) const
{
  return column >= 0 && column < int(shown_.size()) ? shown_[std::size_t(column)].first : nullptr;
}

int DataSetTableModel::shownColumn(int index) const
{
  if (index < 0 || index >= int(columns_.size()) || !columns_[std::size_t(index)].visible)
    return -1;
  return int(std::count_if(columns_.begin(), columns_.begin() + index, [](const GridColumn& c) { return c.visible; }));
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataSetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

int DataSetTableModel::visibleRow(int row) const
{
  const auto [from, to] = before_;
  if (from < 0)
    return row;
  if (row == from)
    return to; // the posted row (-1: gone from the visible rows)
  const int other = row < from ? row : row - 1; // among the rows that stayed
  return to < 0 || other < to ? other : other + 1;
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const
{
  DataSet* ds = dataSet();
  const int row = index.isValid() ? visibleRow(index.row()) : -1;
  if (row < 0 || !ds || !ds->active() || row >= ds->recordCount())
    return QVariant();
  const GridColumn* col = columnAt(index.column());
  const Field* f = fieldAt(index.column());
  if (!f)
    return QVariant();
  const bool boolean = f->dataType() == FieldType::Boolean;
  switch (role) {
  case Qt::DisplayRole: return boolean ? QVariant() : QVariant(ds->displayTextAt(row, f));
  case Qt::EditRole: return ds->valueAt(row, f);
  case Qt::CheckStateRole:
    if (!boolean)
      return QVariant();
    return ds->valueAt(row, f).toBool() ? Qt::Checked : Qt::Unchecked;
  case Qt::TextAlignmentRole: return QVariant::fromValue(f->alignment | Qt::AlignVCenter);
  case Qt::BackgroundRole: return col->color.isValid() ? QVariant(col->color) : QVariant();
  case Qt::FontRole: return col->hasFont ? QVariant(col->font) : QVariant();
  case ButtonStyleRole: return int(col->buttonStyle);
  case WidthRole: return col->width > 0 ? col->width : f->displayWidth();
  default: return QVariant();
  }
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
  const Field* f = fieldAt(index.column());
  const GridColumn* c = columnAt(index.column());
  DataSet* ds = dataSet();
  // A lookup column is edited through its key fields (Field::setValue); a
  // calculated column with a "..." button opens its cell (read-only) for the
  // button, and nothing is written into it.
  const bool editableKind =
      f && (f->kind == FieldKind::Data ||
            (f->kind == FieldKind::Lookup && f->lookupDataSet && !f->keyFields.isEmpty()) ||
            (f->kind == FieldKind::Calculated && c && c->buttonStyle == GridColumn::ButtonStyle::Ellipsis));
  if (f && ds && !ds->readOnly && !c->readOnly && !f->readOnly && editableKind)
    fl |= f->dataType() == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return fl;
}

bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  DataSet* ds = dataSet();
  Field* f = fieldAt(index.column());
  if (!index.isValid() || !ds || !f || f->kind == FieldKind::Calculated ||
      !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
    return false;
  if (role != Qt::EditRole && role != Qt::CheckStateRole && role != TextRole)
    return false;
  inSetData_ = true;
  bool done = false;
  const bool pending = (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert) &&
                       ds->recNo() == index.row() + 1;
  try {
    if (!pending) {
      ds->setRecNo(index.row() + 1);
      ds->edit();
    }
    if (role == Qt::CheckStateRole)
      f->setAsBoolean(value.toInt() == Qt::Checked);
    else if (role == TextRole)
      f->setText(value.toString());
    else
      f->setValue(value);
    if (!pending)
      ds->post();
    done = true;
  } catch (const EAbortQor&) {
  } catch (const EQorException& e) {
    // A row that was in edit before keeps its other changes; only an edit
    // begun here is taken back.
    if (!pending)
      ds->cancel();
    ++writeFailures_;
    ShowExceptionMsg(e);
  }
  inSetData_ = false;
  return done;
}

std::vector<GridColumn> DataSetTableModel::takeTitleDrag(QHeaderView& header, int from, int to)
{
  refreshFields();
  const int count = int(shown_.size());
  if (restoringHeader_ || from == to || from < 0 || to < 0 || from >= count || to >= count)
    return {};
  restoringHeader_ = true;
  header.moveSection(to, from);
  restoringHeader_ = false;
  try {
    commitOpenEditor();
  } catch (const EAbortQor&) {
    return {};
  }
  // Hidden columns keep their places among the others.
  const auto at = [this](int shown) { return std::size_t(shown_[std::size_t(shown)].first - columns_.data()); };
  const std::size_t source = at(from);
  const std::size_t target = at(to);
  std::vector<GridColumn> moved = columns_;
  const GridColumn column = moved[source];
  moved.erase(moved.begin() + std::ptrdiff_t(source));
  moved.insert(moved.begin() + std::ptrdiff_t(target), column);
  return moved;
}

void DataSetTableModel::setEditingView(QAbstractItemView* view)
{
  editingView_ = view;
  QObject* watcher = view ? Internal::DataSetTableModelImpl::gridWatcher() : nullptr;
  if (!watcher)
    return;
  view->installEventFilter(watcher);
  if (view->window() != view)
    view->window()->installEventFilter(watcher);
}

bool DataSetTableModel::PostEditedRow(QAbstractItemView& view)
{
  auto* model = qobject_cast<DataSetTableModel*>(view.model());
  DataSet* ds = model ? model->dataSet() : nullptr;
  if (!ds || !ds->active() || model->editingView_ != &view)
    return true;
  return Internal::DataSetTableModelImpl::rowStep([model, ds] {
    model->commitOpenEditor();
    ds->checkBrowseMode();
  });
}

bool DataSetTableModel::EndUntypedRow(QAbstractItemView& view)
{
  auto* model = qobject_cast<DataSetTableModel*>(view.model());
  DataSet* ds = model ? model->dataSet() : nullptr;
  if (!ds || model->editingView_ != &view || ds->modified() ||
      (ds->state() != DataSetState::Insert && ds->state() != DataSetState::Edit))
    return false;
  return Internal::DataSetTableModelImpl::rowStep([ds] { ds->cancel(); });
}

void DataSetTableModel::commitOpenEditor()
{
  QAbstractItemView* view = editingView_;
  DataSet* ds = dataSet();
  if (!view || !ds)
    return;
  const QModelIndex cur = view->currentIndex();
  QWidget* editor = cur.isValid() ? view->indexWidget(cur) : nullptr;
  // Only an editor on the row being edited: any other would move the cursor.
  if (!editor || cur.model() != this || cur.row() + 1 != ds->recNo())
    return;
  // Kept open a moment ago with a text the field refused (its message shown):
  // it still holds that text, so what waits on it stops without a second message.
  if (editor == keptEditor_)
    throw EAbortQor();
  const int failures = writeFailures_;
  // commitData is the view's protected slot: it hands the editor to the
  // delegate, which writes through setData like Enter does. The editor stays open.
  QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
  if (writeFailures_ != failures)
    throw EAbortQor();
}

void DataSetTableModel::CommitEditor(QAbstractItemView& view, QWidget* editor, const std::function<void()>& commit)
{
  if (auto* model = qobject_cast<DataSetTableModel*>(view.model()))
    model->commitEditor(editor, commit);
  else
    commit();
}

void DataSetTableModel::CloseEditor(QAbstractItemView& view, QWidget* editor, QAbstractItemDelegate::EndEditHint hint,
                                    const std::function<void()>& close)
{
  auto* model = qobject_cast<DataSetTableModel*>(view.model());
  if (model && model->keepRefusedEditor(view, editor, hint))
    return;
  close();
  if (model && hint == QAbstractItemDelegate::RevertModelCache)
    EndUntypedRow(view);
}

void DataSetTableModel::commitEditor(QWidget* editor, const std::function<void()>& commit)
{
  // An editor kept open a moment ago still holds the text just refused: a
  // move away that follows at once (the click whose focus change wrote it)
  // writes it no second time, so the message comes once.
  if (editor && editor == keptEditor_) {
    refusedEditor_ = editor;
    return;
  }
  const int failures = writeFailures_;
  commit();
  if (writeFailures_ == failures || !editor)
    return;
  // The close that ends this commit (Enter, Tab, a move, the focus leaving)
  // comes at once; a later one finds the note gone.
  refusedEditor_ = editor;
  QTimer::singleShot(0, this, [this] { refusedEditor_ = nullptr; });
}

bool DataSetTableModel::keepRefusedEditor(QAbstractItemView& view, QWidget* editor,
                                          QAbstractItemDelegate::EndEditHint hint)
{
  const bool refused = editor && editor == refusedEditor_;
  refusedEditor_ = nullptr;
  if (!refused || hint == QAbstractItemDelegate::RevertModelCache)
    return false;
  const QPersistentModelIndex cell = view.indexAt(editor->geometry().center());
  if (!cell.isValid())
    return false;
  keptEditor_ = editor;
  QTimer::singleShot(0, this, [this] { keptEditor_ = nullptr; });
  if (view.currentIndex() == cell) {
    editor->setFocus();
    return true;
  }
  // A move to another cell (an arrow key, a click) is under way: once it is
  // done, the refused cell becomes current again, its editor focused.
  QPointer<QAbstractItemView> v(&view);
  QPointer<QWidget> e(editor);
  QTimer::singleShot(0, this, [v, e, cell] {
    if (!v || !e || !cell.isValid())
      return;
    v->setCurrentIndex(cell);
    e->setFocus();
  });
  return true;
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation == Qt::Vertical)
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  const GridColumn* c = columnAt(section);
  if (!c)
    return QVariant();
  if (role == Qt::DisplayRole) {
    if (!c->title.isEmpty())
      return c->title;
    const Field* f = fieldAt(section);
    return f ? f->displayLabel() : c->fieldName;
  }
  if (role == WidthRole) {
    const Field* f = fieldAt(section);
    return c->width > 0 ? c->width : (f ? f->displayWidth() : 10);
  }
  return QVariant();
}

void DataSetTableModel::dataSetChanged()
{
  DataSet* ds = dataSet();
  const int count = ds && ds->active() ? ds->recordCount() : 0;
  // A write through the model, a post, or the cancel of an edited row keeps
  // the rows and the columns: the views keep their current cell and editor.
  // A posted row that changed its place moves there, or goes when it left
  // the visible rows; the views' current cell and open editor go with it.
  const DataSet::PostedRow posted = ds ? ds->postedRow() : DataSet::PostedRow{};
  const bool keepsRows =
      (inSetData_ || editSeen_ || posted.from >= 0) && ds && ds->fieldsVersion() == fieldsVersion_;
  if (keepsRows && posted.from >= 0 && posted.from < rows_) {
    // Until the change ends, the rows are shown as they stood before it. A
    // view that moves its current cell off a row that goes moves no cursor:
    // the data set put it on its row already, and the views follow it below.
    const bool syncing = syncing_;
    syncing_ = true;
    if (posted.to >= 0 && posted.to != posted.from && count == rows_) {
      before_ = posted;
      beginMoveRows(QModelIndex(), posted.from, posted.from, QModelIndex(),
                    posted.to > posted.from ? posted.to + 1 : posted.to);
      before_ = {};
      endMoveRows();
    } else if (posted.to < 0 && count == rows_ - 1) {
      before_ = posted;
      beginRemoveRows(QModelIndex(), posted.from, posted.from);
      before_ = {};
      rows_ = count;
      endRemoveRows();
    }
    syncing_ = syncing;
  }
  if (keepsRows && count == rows_) {
    if (rows_ > 0 && !shown_.empty())
      emit dataChanged(index(0, 0), index(rows_ - 1, int(shown_.size()) - 1));
  } else {
    resetRows([this, count] {
      rebuildColumns();
      rows_ = count;
    });
  }
  scrolled();
}

void DataSetTableModel::recordChanged()
{
  DataSet* ds = dataSet();
  if (!ds || ds->recNo() < 1 || ds->recNo() > rows_ || shown_.empty())
    return;
  const int r = ds->recNo() - 1;
  emit dataChanged(index(r, 0), index(r, int(shown_.size()) - 1));
}

void DataSetTableModel::scrolled()
{
  DataSet* ds = dataSet();
  const int row = ds && ds->active() ? ds->recNo() - 1 : -1;
  if (row >= rows_)
    return;
  emit currentRowChanged(row);
  if (!selection_ || syncing_ || row < 0)
    return;
  syncing_ = true;
  const int col = std::max(selection_->currentIndex().column(), 0);
  if (selection_->currentIndex().row() != row)
    selection_->setCurrentIndex(index(row, std::min(col, columnCount() - 1)), QItemSelectionModel::NoUpdate);
  syncing_ = false;
}

void DataSetTableModel::bindSelectionModel(QItemSelectionModel* selection)
{
  selection_ = selection;
  connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    DataSet* ds = dataSet();
    if (syncing_ || !current.isValid() || !ds || !ds->active() || ds->recNo() == current.row() + 1)
      return;
    syncing_ = true;
    try {
      // Away from a row in edit, the row clicked is found by what it holds:
      // the post of that row (or the drop of an untyped new one) that comes
      // first may move the rows.
      const bool editing = ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
      if (!editing || !ds->gotoBookmark(ds->bookmarkAt(current.row())))
        ds->setRecNo(current.row() + 1);
    } catch (const EAbortQor&) {
    } catch (const EQorException& e) {
      ShowExceptionMsg(e);
    }
    syncing_ = false;
    scrolled();
  });
  scrolled();
}
