/*
 * Shows a data set in a table view with cell editors, remembered column widths, row marks, a
 * rectangular block and a command menu. SetDataSet ties the grid to its data through a model, a
 * bookmark list and a data source whose change events renew the block and the marks. Marks and
 * block corners are kept as bookmarks, with the record numbers for painting derived from them
 * again after changes. Column layout goes through the model's column list, while widths and font
 * colours are kept by lower-case field name and so survive its resets. Menu commands run through
 * runGuarded, which turns exceptions into a message box.
 */
#include "LegacyQorDBGrid.h"
#include "GlobalUFormat.h"

#include "CodeListCombo.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGridHeader.h"
#include "QorException.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace Internal::LegacyQorDBGridImpl {

// The cell editor of an ellipsis column: a line edit and the "..." button.
// Ctrl+Enter in the edit clicks the button.
class EllipsisEditor : public QWidget {
public:
  EllipsisEditor(QWidget* parent, bool readOnly, std::function<void()> click) : QWidget(parent), click_(std::move(click))
  {
    setObjectName(QStringLiteral("EllipsisEditor"));
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit = new QLineEdit(this);
    edit->setFrame(false);
    edit->setReadOnly(readOnly);
    edit->installEventFilter(this);
    button = new QToolButton(this);
    button->setObjectName(QStringLiteral("Ellipsis"));
    button->setText(QStringLiteral("..."));
    // A click on the button leaves the focus in the edit, so pressing it does not count as leaving
    // the cell.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, this, [this] { click_(); });
    row->addWidget(edit, 1);
    row->addWidget(button);
    // The view gives the focus to this widget as the editor; the proxy passes it on to the edit so
    // that typing works at once.
    setFocusProxy(edit);
  }
  QLineEdit* edit;
  QToolButton* button;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == edit && event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // The key is consumed, so the edit does not emit returnPressed, on which createEditor
      // commits and closes the editor.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
        button->click();
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

private:
  std::function<void()> click_;
};

} // namespace Internal::LegacyQorDBGridImpl

namespace Legacy {

using Internal::LegacyQorDBGridImpl::EllipsisEditor;

// ---- drawing ----

TQorDBGridDelegate::TQorDBGridDelegate(TQorDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void TQorDBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  // Marks and block use record and column numbers that start at 1, model indexes start at 0.
  const int recNo = index.row() + 1;
  const int colNo = index.column() + 1;
  const bool marked = grid_->newMultiSelect_ && grid_->RowMarked(recNo);
  const bool block = grid_->inBlock(recNo, colNo);
  // An unmarked cell outside the block is left to the standard painting, with at most the text
  // colour of its column changed.
  if (!marked && !block) {
    const QColor fontColor = grid_->ColumnFontColor(index.column());
    if (!fontColor.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem opt = option;
    opt.palette.setColor(QPalette::Text, fontColor);
    QStyledItemDelegate::paint(painter, opt, index);
    return;
  }
  const bool focused = grid_->currentIndex() == index;
  // The block's colours win over those of a marked row, and the current cell's colours win over
  // both.
  QColor back = block ? grid_->BlockColor : grid_->NewMultiSelectColor;
  QColor fore = block ? grid_->BlockFontColor : grid_->NewMultiSelectFontColor;
  if (focused) {
    back = grid_->SelectedCellColor;
    fore = grid_->SelectedCellFontColor;
  }
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // Without the selected state the style does not paint its own highlight over the colour chosen
  // here.
  opt.state &= ~QStyle::State_Selected;
  opt.backgroundBrush = back;
  opt.palette.setColor(QPalette::Text, fore);
  opt.palette.setColor(QPalette::HighlightedText, fore);
  painter->fillRect(option.rect, back);
  QStyledItemDelegate::paint(painter, opt, index);
}

// Returns the field only if a combo can edit it: a lookup field with a lookup data set and a
// single key. A semicolon in keyFields means several keys, which one combo code cannot stand for,
// so such a field gets the default editor.
Field* TQorDBGridDelegate::lookupField(const QModelIndex& index) const
{
  Field* f = grid_->model_ ? grid_->model_->fieldAt(index.column()) : nullptr;
  return f && f->kind == FieldKind::Lookup && f->lookupDataSet && !f->keyFields.contains(QLatin1Char(';')) ? f
                                                                                                       : nullptr;
}

// Picks the stored number and date fields, which are edited as text in a line edit and written
// through TextRole instead of the default editor for their type.
Field* TQorDBGridDelegate::textField(const QModelIndex& index) const
{
  Field* f = grid_->model_ ? grid_->model_->fieldAt(index.column()) : nullptr;
  return f && f->kind == FieldKind::Data && (isNumericType(f->dataType()) || isDateTimeType(f->dataType())) ? f
                                                                                                          : nullptr;
}

QString TQorDBGridDelegate::typedText(Field* typed, const QModelIndex& index) const
{
  DataSet* ds = typed->dataSet();
  const int shownAs = isDateTimeType(typed->dataType()) ? Qt::DisplayRole : Qt::EditRole;
  // Only the data set's current record can give the field's own edit text. For another row the
  // text comes from the model, for dates in display form and for numbers in edit form.
  return ds && ds->recNo() == index.row() + 1 ? typed->editText() : index.data(shownAs).toString();
}

QWidget* TQorDBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
  // The ellipsis is tested first, so a number, date or lookup column with a button still gets the
  // line edit with the button. After it come the text fields, then the lookup combo, then the
  // default editor.
  if (grid_->ColumnHasEllipsis(index.column())) {
    const Field* shown = grid_->model_->fieldAt(index.column());
    // A calculated or lookup field, or a column without a field, cannot take typed text; its
    // button still works.
    const bool readOnly = !shown || shown->kind != FieldKind::Data;
    // The editor's callback may run when the grid is already gone, so it holds a guarded pointer.
    QPointer<TQorDBGrid> grid = grid_;
    auto* editor = new EllipsisEditor(parent, readOnly, [grid] {
      if (grid)
        grid->ClickEditButton();
    });
    // Enter in the inner edit ends the edit like Enter in a plain cell.
    auto* self = const_cast<TQorDBGridDelegate*>(this);
    connect(editor->edit, &QLineEdit::returnPressed, self, [self, editor] {
      emit self->commitData(editor);
      emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    return editor;
  }
  if (textField(index)) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
  }
  Field* f = lookupField(index);
  if (!f) {
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  auto* combo = new TCodeListCombo(parent);
  combo->setFrame(false);
  combo->setItemsFrom(*f->lookupDataSet, f->lookupKeyFields, f->lookupResultField);
  return combo;
}

void TQorDBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  if (auto* ellipsis = dynamic_cast<EllipsisEditor*>(editor)) {
    // A number or date shows the text a plain cell's editor shows.
    Field* typed = textField(index);
    ellipsis->edit->setText(typed ? typedText(typed, index) : index.data(Qt::EditRole).toString());
    // setModelData writes only a modified text, so filling the editor must not count as typing.
    ellipsis->edit->setModified(false);
    return;
  }
  if (Field* typed = textField(index); typed && qobject_cast<QLineEdit*>(editor)) {
    auto* edit = static_cast<QLineEdit*>(editor);
    // A change of the row under an editor whose text was changed keeps the text.
    const QVariant initial = edit->property("initialText");
    if (initial.isValid() && edit->text() != initial.toString())
      return;
    edit->setText(typedText(typed, index));
    // The text is read back from the edit, so the later comparison is with what the edit really
    // holds. setModelData compares with the same property to find out whether the user changed
    // anything.
    edit->setProperty("initialText", edit->text());
    return;
  }
  Field* f = lookupField(index);
  auto* combo = qobject_cast<TCodeListCombo*>(editor);
  if (!f || !combo) {
    // A text typed into the editor stays when the row changes under it (a
    // refused text taken back).
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && line->isModified())
      return;
    QStyledItemDelegate::setEditorData(editor, index);
    return;
  }
  DataSet* ds = f->dataSet();
  const Field* key = ds->findField(f->keyFields);
  // A missing key field or a row past the end gives a null code.
  combo->setCode(key && index.row() < ds->recordCount() ? ds->valueAt(index.row(), key) : QVariant());
  // setModelData compares with this index to recognise a combo nobody touched.
  combo->setProperty("startIndex", combo->currentIndex());
}

// Takes the same cases in the same order as setEditorData and relies on the state left there: the
// modified flag, initialText and startIndex. A case added to one of them needs its counterpart in
// the other.
void TQorDBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  if (auto* ellipsis = dynamic_cast<EllipsisEditor*>(editor)) {
    // Only a typed change of a plain field is written back; a number or
    // date as a plain cell writes its text.
    if (!ellipsis->edit->isReadOnly() && ellipsis->edit->isModified())
      model->setData(index, ellipsis->edit->text(),
                     textField(index) ? int(DataSetTableModel::TextRole) : int(Qt::EditRole));
    return;
  }
  if (textField(index) && qobject_cast<QLineEdit*>(editor)) {
    auto* edit = static_cast<QLineEdit*>(editor);
    // An unchanged text writes nothing; a refused text stays for the next try.
    if (edit->text() != edit->property("initialText").toString() &&
        model->setData(index, edit->text(), DataSetTableModel::TextRole))
      edit->setProperty("initialText", edit->text());
    return;
  }
  Field* f = lookupField(index);
  auto* combo = qobject_cast<TCodeListCombo*>(editor);
  if (!f || !combo) {
    // An untouched text writes nothing: a new row the user did not type into stays untyped.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->isModified())
      return;
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  // An untouched combo writes nothing, so a kept stored key stays as it is.
  if (combo->currentIndex() == combo->property("startIndex").toInt() || combo->showsKeptCode()) {
    return;
  }
  // The lookup field gets the chosen text, not the code; a choice without a code writes a null
  // value.
  model->setData(index, combo->code().isNull() ? QVariant() : QVariant(combo->currentText()));
}

// Switching to another window or opening a popup takes the focus from the editor, and the standard
// filter would then commit and close it. Returning false keeps the edit open and still lets the
// editor see the event.
bool TQorDBGridDelegate::eventFilter(QObject* editor, QEvent* event)
{
  if (event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
      return false;
  }
  return QStyledItemDelegate::eventFilter(editor, event);
}

// ---- construction and data ----

TQorDBGrid::TQorDBGrid(QWidget* parent) : QTableView(parent)
{
  setItemDelegate(new TQorDBGridDelegate(this));
  setHorizontalHeader(new TQorDBGridHeader(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionsClickable(true);
  // Lets a column be narrowed almost to nothing; Qt's own minimum depends on the style.
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TQorDBGrid::titleClicked);
  connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int logical) {
    FitColumn(logical);
    ignoreTitleClick_ = true;
  });
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    ignoreTitleClick_ = true;
    moveDraggedColumn(from, to);
  });
  // Fires for the user's drags and also for setColumnWidth calls; rememberWidth tells them apart
  // by applyingWidths_.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) { rememberWidth(logical, size); });
  buildPopup();
}

void TQorDBGrid::commitData(QWidget* editor)
{
  DataSetTableModel::CommitEditor(*this, editor, [this, editor] { QTableView::commitData(editor); });
}

void TQorDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
  DataSetTableModel::CloseEditor(*this, editor, hint, [this, editor, hint] { QTableView::closeEditor(editor, hint); });
}

TQorDBGrid::~TQorDBGrid()
{
  // The order matters: the data set is read from the source before the source goes, and the filter
  // hook is removed last, because that can refilter the data set and send events when neither
  // model nor source listens any more.
  ClearBlock();
  // The data set may outlive the grid (or be gone already: then the source
  // no longer names it).
  DataSet* alive = source_ ? source_->dataSet() : nullptr;
  source_.reset();
  setModel(nullptr);
  delete model_;
  model_ = nullptr;
  removeFilterHook(alive);
}

void TQorDBGrid::removeFilterHook(DataSet* dataSet)
{
  if (!dataSet) {
    return;
  }
  // Only a hook that belongs to this grid is removed; a filter handler set by the program or by
  // another grid stays.
  const auto* hook = dataSet->events.onFilterRecord.target<FilterHook>();
  if (!hook || hook->grid != this) {
    return;
  }
  dataSet->events.onFilterRecord = nullptr;
  // The rows hidden by the hook come back only when the filter runs again.
  if (dataSet->active() && dataSet->filtered()) {
    dataSet->refilter();
  }
}

void TQorDBGrid::SetDataSet(DataSet* dataSet)
{
  if (dataSet == ds_) {
    return;
  }
  ClearBlock();
  // The former data set is asked from the source, not taken from ds_, which may still point to one
  // that has been destroyed.
  DataSet* former = source_ ? source_->dataSet() : nullptr;
  // The view lets go of the model before it is deleted. Marks are dropped as well, since their
  // bookmarks belong to the former data set.
  setModel(nullptr);
  delete model_;
  model_ = nullptr;
  source_.reset();
  removeFilterHook(former);
  marks_.reset();
  markedRecNos_.clear();
  ds_ = dataSet;
  if (!ds_) {
    return;
  }
  model_ = new DataSetTableModel(ds_, this);
  setModel(model_);
  // setModel gives the view a new selection model, so the binding and the connections to it have
  // to follow it and be made again for each data set.
  model_->bindSelectionModel(selectionModel());
  model_->setEditingView(this);
  marks_ = std::make_unique<BookmarkList>(ds_);
  source_ = std::make_unique<DataSource>(ds_);
  source_->addListener(this, [this](DataSource&, DataEvent event) {
    // followBlock and refreshMarkCache walk through the records themselves; while they do,
    // computingMarks_ makes this listener ignore changes, so they do not start each other again.
    if (event == DataEvent::DataSetChange && !computingMarks_) {
      if (marks_ && marks_->refresh()) {
        // rows gone: their marks went with them
      }
      followBlock();
      refreshMarkCache();
    }
  });
  // A move of the record (a find, a go-to, a command of the form) takes the
  // highlight along, so that what the user sees selected is the row that
  // "Редакция" or a delete act on.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    // An already selected cell is left alone, and with multiple selection the user's rows are not
    // touched.
    if (current.isValid() && !MultiSelectOption() && !selectionModel()->isSelected(current)) {
      selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    }
  });
  // A reset of the model (after a post, a filter, a sort) keeps the focused column.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { columnBeforeReset_ = currentIndex().column(); });
  // Widths are set again first, then the focus returns to the data set's record. If the column no
  // longer exists the last one is taken: column index 4 with three columns left gives min(4, 2) =
  // 2.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    applyWidths();
    if (columnBeforeReset_ >= 0 && ds_ && ds_->active() && ds_->recNo() > 0 && model_->columnCount() > 0) {
      selectionModel()->setCurrentIndex(
          model_->index(ds_->recNo() - 1, std::min(columnBeforeReset_, model_->columnCount() - 1)), currentCommand());
    }
  });
  applyWidths();
}

void TQorDBGrid::SetColumns(const std::vector<GridColumn>& columns)
{
  if (!model_) {
    return;
  }
  if (!columns.empty()) {
    model_->setColumns(columns);
    return;
  }
  // An empty list stands for the default layout: a plain column for each visible field, in data
  // set order.
  std::vector<GridColumn> all;
  for (int i = 0; i < ds_->fieldCount(); ++i) {
    if (ds_->field(i)->visible) {
      GridColumn c;
      c.fieldName = ds_->field(i)->fieldName();
      all.push_back(c);
    }
  }
  model_->setColumns(all);
}

void TQorDBGrid::moveDraggedColumn(int from, int to)
{
  if (!model_)
    return;
  const std::vector<GridColumn> moved = model_->takeTitleDrag(*horizontalHeader(), from, to);
  if (moved.empty())
    return;
  // Read before setColumns, which resets the model. If the dragged column was the current one, the
  // focus follows it to its new place; the number passed on starts at 1, hence to + 1.
  const int current = currentIndex().column();
  // The widths stay with their fields (widths_), set again on the reset.
  model_->setColumns(moved);
  if (current == from)
    SetCurrentColumnNumber(to + 1);
}

void TQorDBGrid::SetEllipsisButton(const QString& fieldName)
{
  if (!model_)
    return;
  // Works on a copy of the columns, which is handed back only if a name matched, so an unknown
  // field name causes no reset.
  std::vector<GridColumn> columns = model_->columns();
  bool changed = false;
  for (GridColumn& c : columns) {
    if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
      c.buttonStyle = GridColumn::ButtonStyle::Ellipsis;
      changed = true;
    }
  }
  if (changed)
    model_->setColumns(columns);
}

bool TQorDBGrid::ColumnHasEllipsis(int column) const
{
  const GridColumn* c = model_ ? model_->columnAt(column) : nullptr;
  return c && c->buttonStyle == GridColumn::ButtonStyle::Ellipsis;
}

bool TQorDBGrid::ClickEditButton()
{
  // The signal is sent only for a current cell in an ellipsis column; the result tells the caller
  // whether there was a button to click.
  if (!currentIndex().isValid() || !ColumnHasEllipsis(currentIndex().column()))
    return false;
  emit EditButtonClick();
  return true;
}

std::vector<GridColumn> TQorDBGrid::Columns() const { return model_ ? model_->columns() : std::vector<GridColumn>(); }

Field* TQorDBGrid::SelectedField() const { return model_ ? model_->fieldAt(currentIndex().column()) : nullptr; }

// Column numbers start at 1, so 0 is free to mean that no cell is current.
int TQorDBGrid::CurrentColumnNumber() const { return currentIndex().isValid() ? currentIndex().column() + 1 : 0; }

void TQorDBGrid::SetCurrentColumnNumber(int number)
{
  if (!model_ || number < 1 || number > model_->columnCount()) {
    return;
  }
  // The row follows the data set's current record, so changing the column does not move to another
  // record. Without a record the view's current row is used, or row 0 when it has none.
  const int row = ds_ && ds_->active() && ds_->recNo() > 0 ? ds_->recNo() - 1 : std::max(currentIndex().row(), 0);
  selectionModel()->setCurrentIndex(model_->index(row, number - 1), currentCommand());
}

QItemSelectionModel::SelectionFlags TQorDBGrid::currentCommand() const
{
  // With the platform's multiple selection a move of the current cell keeps
  // the rows the user selected.
  return MultiSelectOption() ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect;
}

void TQorDBGrid::rememberWidth(int column, int width)
{
  // Widths set by applyWidths are not remembered; otherwise a default width would be kept as if
  // the user had chosen it.
  if (applyingWidths_ || !model_) {
    return;
  }
  if (const GridColumn* c = model_->columnAt(column)) {
    widths_.insert(c->fieldName.toLower(), width);
  }
}

void TQorDBGrid::applyWidths()
{
  if (!model_) {
    return;
  }
  // setColumnWidth emits sectionResized, so the flag has to cover the whole loop.
  applyingWidths_ = true;
  // Digits are wider than the font's average character: a code filling its
  // field (an EGN, a number) shows whole.
  const int charWidth = std::max(fontMetrics().averageCharWidth(), fontMetrics().horizontalAdvance(QLatin1Char('0')));
  for (int c = 0; c < model_->columnCount(); ++c) {
    const GridColumn* col = model_->columnAt(c);
    const auto it = widths_.constFind(col->fieldName.toLower());
    if (it != widths_.cend()) {
      setColumnWidth(c, *it);
    } else {
      // As wide as the field's display width, and at least as wide as its
      // title (up to the widest column), so a short field ("Инициали") keeps
      // a readable caption.
      const int chars = model_->headerData(c, Qt::Horizontal, DataSetTableModel::WidthRole).toInt();
      const QString title = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      const int titleWidth = horizontalHeader()->fontMetrics().horizontalAdvance(title) + 8;
      // With a charWidth of 7, a display width of 2 and a title 60 pixels wide, the field asks for
      // 3 * 7 + 8 = 29, the title for 60 + 8 = 68, and the column gets 68. The limit for a long
      // title is 60 * 7 + 8 = 428.
      setColumnWidth(c, std::max(std::clamp(chars, 3, 60) * charWidth + 8, std::min(titleWidth, 60 * charWidth + 8)));
    }
  }
  applyingWidths_ = false;
}

void TQorDBGrid::SetReadOnly(bool value)
{
  // The triggers stop editing by key and mouse; the stored flag is what UpdatePopupItems uses to
  // disable the commands that change data.
  readOnly_ = value;
  setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
}

void TQorDBGrid::SetNewMultiSelect(bool value)
{
  newMultiSelect_ = value;
  // Marks, block and the view's multiple selection exclude each other: switching marks on turns
  // the other two off, as SetMultiSelectOption does the other way round.
  if (value && MultiSelectOption()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
  }
  if (value) {
    ClearBlock();
  }
  viewport()->update();
}

void TQorDBGrid::SetMultiSelectOption(bool value)
{
  setSelectionMode(value ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  if (value) {
    newMultiSelect_ = false;
    ClearBlock();
  }
}

// ---- marks ----

void TQorDBGrid::refreshMarkCache()
{
  // Turns the bookmarks into record numbers again after each change, since deleting, inserting or
  // sorting shifts them. The set is emptied first, so without marks nothing stays highlighted.
  markedRecNos_.clear();
  if (!ds_ || !ds_->active() || !marks_ || marks_->count() == 0) {
    viewport()->update();
    return;
  }
  // The loop moves the data set's record, and the flag keeps the listener in SetDataSet from
  // answering that with another refresh. A bookmark that is not found is left out, and an
  // exception ends the loop with the numbers found so far.
  computingMarks_ = true;
  try {
    DataSetWalk walk(*ds_, DataSetWalk::NoBusyCursor);
    for (int i = 0; i < marks_->count(); ++i) {
      if (ds_->gotoBookmark(marks_->at(i))) {
        markedRecNos_.insert(ds_->recNo());
      }
    }
  } catch (...) {
  }
  computingMarks_ = false;
  viewport()->update();
}

void TQorDBGrid::ClearMarks()
{
  if (marks_) {
    marks_->clear();
  }
  refreshMarkCache();
}

void TQorDBGrid::markClick(MarkMode mode)
{
  // Works on the data set's current record, so the clicked row must already be current. An empty
  // data set has no row to mark.
  if (!newMultiSelect_ || !ds_ || !ds_->active() || ds_->isEmpty()) {
    return;
  }
  switch (mode) {
  case MarkMode::Toggle:
    ClearBlock();
    marks_->setCurrentRowSelected(!marks_->currentRowSelected());
    break;
  case MarkMode::Range: {
    ClearBlock();
    DataSetWalk walk(*ds_);
    const Bookmark clicked = ds_->bookmark();
    const int clickedNo = ds_->recNo();
    // Without marks the clicked row becomes the first one, so at(0) below exists and the range is
    // just that row.
    if (marks_->count() == 0) {
      marks_->append(clicked);
    }
    // The last mark in row order.
    Bookmark last = marks_->at(0);
    // The range starts at the lowest marked row, not at the one clicked last: with rows 2 and 7
    // marked, a click on 4 marks 4 to 7 and a click on 10 marks 7 to 10.
    for (int i = 1; i < marks_->count(); ++i) {
      if (ds_->compareBookmarks(marks_->at(i), last) > 0) {
        last = marks_->at(i);
      }
    }
    ds_->gotoBookmark(last);
    const int lastNo = ds_->recNo();
    const int from = std::min(clickedNo, lastNo);
    const int to = std::max(clickedNo, lastNo);
    for (int r = from; r <= to; ++r) {
      ds_->setRecNo(r);
      if (!marks_->currentRowSelected()) {
        marks_->setCurrentRowSelected(true);
      }
    }
    break;
  }
  case MarkMode::All: {
    ClearBlock();
    // Old marks go first, so the loop can set each row without testing whether it is marked.
    marks_->clear();
    DataSetWalk walk(*ds_);
    for (ds_->first(); !ds_->eof(); ds_->next()) {
      marks_->setCurrentRowSelected(true);
    }
    break;
  }
  case MarkMode::Keyboard:
  case MarkMode::None: break;
  }
  refreshMarkCache();
}

// ---- block ----

void TQorDBGrid::computeBlockActive()
{
  // Needs both corners set, -1 being an unset one, and the start neither below nor to the right of
  // the end. A start in row 5 with an end in row 3 is not swapped; the block just stays inactive.
  block_.Active = block_.TopX != -1 && block_.TopY != -1 && block_.DownX != -1 && block_.DownY != -1
                  && block_.TopY <= block_.DownY && block_.TopX <= block_.DownX;
}

// Both edges belong to the block, so equal corners make a block of one cell.
bool TQorDBGrid::inBlock(int recNo, int columnNumber) const
{
  return block_.Active && recNo >= block_.TopY && recNo <= block_.DownY && columnNumber >= block_.TopX
         && columnNumber <= block_.DownX;
}

void TQorDBGrid::followBlock()
{
  // Finding the corners moves the record, which must not happen while a record is being edited or
  // inserted, so the block waits for the next change in browse state.
  if ((blockTop_.isNull() && blockDown_.isNull()) || !ds_ || !ds_->active()
      || ds_->state() != DataSetState::Browse) {
    return;
  }
  // The block marks rows, not row numbers: after rows above it were deleted
  // or inserted, or the order changed, its numbers follow its corner rows; a
  // corner row that is gone or filtered out clears the block.
  int top = block_.TopY;
  int down = block_.DownY;
  bool lost = false;
  computingMarks_ = true;
  try {
    DataSetWalk walk(*ds_, DataSetWalk::NoBusyCursor);
    // A corner not set yet has a null bookmark and keeps its number. For a block over rows 3 to 5,
    // deleting row 1 gives 2 to 4.
    if (!blockTop_.isNull()) {
      lost = !ds_->gotoBookmark(blockTop_);
      top = lost ? -1 : ds_->recNo();
    }
    if (!lost && !blockDown_.isNull()) {
      lost = !ds_->gotoBookmark(blockDown_);
      down = lost ? -1 : ds_->recNo();
    }
  } catch (...) {
    // An exception during the search counts as a lost corner, so the block is cleared rather than
    // left on unproven rows.
    lost = true;
  }
  computingMarks_ = false;
  if (lost) {
    ClearBlock();
    return;
  }
  block_.TopY = top;
  block_.DownY = down;
  // Sorting can put the end row above the start row; the block then turns inactive but keeps its
  // corners, and a later change of order can make it active again.
  computeBlockActive();
}

void TQorDBGrid::ClearBlock()
{
  // Numbers and bookmarks are reset together, because followBlock would otherwise set the rows
  // again from old bookmarks.
  block_ = Block();
  blockTop_ = Bookmark();
  blockDown_ = Bookmark();
  freeRowBuffer();
  viewport()->update();
}

void TQorDBGrid::setBlockCorner(bool start)
{
  if (!ds_ || !ds_->active()) {
    return;
  }
  // Marks and block are not shown together, so setting a corner drops the marks.
  if (newMultiSelect_) {
    ClearMarks();
  }
  freeRowBuffer();
  (start ? block_.TopX : block_.DownX) = CurrentColumnNumber();
  (start ? block_.TopY : block_.DownY) = ds_->recNo();
  (start ? blockTop_ : blockDown_) = ds_->isEmpty() ? Bookmark() : ds_->bookmark();
  // After the first corner alone the block stays inactive; setting the second makes it active,
  // whichever of the two comes first.
  computeBlockActive();
  viewport()->update();
}

void TQorDBGrid::BlockStart() { setBlockCorner(true); }

void TQorDBGrid::BlockEnd() { setBlockCorner(false); }

void TQorDBGrid::RemoveMarksAndBlock()
{
  if (newMultiSelect_) {
    ClearMarks();
  }
  ClearBlock();
}

// ---- IFindTarget ----

int TQorDBGrid::FindRecordCount() const { return ds_ && ds_->active() ? ds_->recordCount() : 0; }
int TQorDBGrid::FindRecNo() const { return ds_ ? ds_->recNo() : 0; }
void TQorDBGrid::FindGoTo(int recNo)
{
  if (ds_ && ds_->active()) {
    ds_->setRecNo(recNo);
  }
}
int TQorDBGrid::FindColumnCount() const { return model_ ? model_->columnCount() : 0; }
bool TQorDBGrid::FindColumnVisible(int column) const { return model_ && model_->columnAt(column); }
QString TQorDBGrid::FindColumnTitle(int column) const
{
  return model_ ? model_->headerData(column, Qt::Horizontal).toString() : QString();
}

QString TQorDBGrid::FloatText(double value, const QString& displayFormat)
{
  return LDisplayFormat(displayFormat, value);
}

QString TQorDBGrid::FindCellText(int column) const
{
  Field* f = model_ ? model_->fieldAt(column) : nullptr;
  if (!f) {
    return QString();
  }
  // Non-null float and currency values are formatted with the field's display format; others use
  // the field's plain text. The value comes from the current record, so a search must call
  // FindGoTo before it reads a row.
  if ((f->dataType() == FieldType::Float || f->dataType() == FieldType::Currency) && !f->isNull()) {
    return FloatText(f->asFloat(), f->displayFormat);
  }
  return f->asString();
}

int TQorDBGrid::FindSelectedColumn() const { return currentIndex().column(); }
// The search counts columns from 0, SetCurrentColumnNumber from 1.
void TQorDBGrid::FindSelectColumn(int column) { SetCurrentColumnNumber(column + 1); }
void TQorDBGrid::FindBeginWalk()
{
  // Walks may be nested: only the outermost begin disables the controls, and only its matching end
  // enables them again. Each begin needs its end, or the controls stay disabled.
  if (ds_ && walkDepth_++ == 0) {
    ds_->disableControls();
  }
}
void TQorDBGrid::FindEndWalk()
{
  if (ds_ && walkDepth_ > 0 && --walkDepth_ == 0) {
    ds_->enableControls();
  }
}
void TQorDBGrid::FindFocus() { setFocus(); }

// ---- IStoreFormGrid ----

QList<TStoredColumn> TQorDBGrid::StoredColumns() const
{
  QList<TStoredColumn> out;
  if (!model_) {
    return out;
  }
  auto tcolor = [](const QColor& c) {
    // The colour is stored as a decimal number with red in the lowest byte: pure red gives 255,
    // pure blue 255 * 65536 = 16711680. A column without a colour gets an empty text.
    return c.isValid() ? QString::number(c.red() | (c.green() << 8) | (c.blue() << 16)) : QString();
  };
  for (int c = 0; c < model_->columnCount(); ++c) {
    const GridColumn* col = model_->columnAt(c);
    TStoredColumn s;
    s.FieldName = col->fieldName;
    s.Width = columnWidth(c);
    s.ButtonStyle = int(col->buttonStyle);
    s.Color = tcolor(col->color);
    s.FontColor = tcolor(fontColors_.value(col->fieldName.toLower()));
    out.append(s);
  }
  return out;
}

bool TQorDBGrid::RestoreColumns(const QList<TStoredColumn>& stored, bool addAllVisibleFields)
{
  if (!ds_ || !model_) {
    return false;
  }
  std::vector<GridColumn> cols;
  QStringList used;
  // Colours and columns are collected apart and put in place only at the end, so a stored field
  // missing from the data set returns false with the grid's present columns and font colours
  // unchanged.
  QHash<QString, QColor> fontColors;
  for (const TStoredColumn& s : stored) {
    Field* f = ds_->findField(s.FieldName);
    if (!f) {
      return false;
    }
    // A field that is now hidden is skipped without failing the whole layout.
    if (!f->visible) {
      continue;
    }
    GridColumn c;
    c.fieldName = f->fieldName();
    // A stored number outside 0 to 2 is brought to the nearest valid style before the cast.
    c.buttonStyle = GridColumn::ButtonStyle(std::clamp(s.ButtonStyle, 0, 2));
    auto qcolor = [](const QString& text) {
      bool ok = false;
      const int color = text.toInt(&ok);
      // Reverses the encoding of StoredColumns: 16711680 gives red 0, green 0, blue 255. Text that
      // is no number, or a negative one, means no colour of its own.
      return ok && color >= 0 ? QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF) : QColor();
    };
    c.color = qcolor(s.Color);
    fontColors.insert(c.fieldName.toLower(), qcolor(s.FontColor));
    // A width of 0 means none was stored, so a width remembered earlier for the field stays in
    // force.
    if (s.Width > 0) {
      widths_.insert(c.fieldName.toLower(), s.Width);
    }
    cols.push_back(c);
    used.append(c.fieldName.toLower());
  }
  // Adds the visible fields not named in the stored layout after the stored ones, so a field new
  // to the data set still appears.
  if (addAllVisibleFields) {
    for (int i = 0; i < ds_->fieldCount(); ++i) {
      Field* f = ds_->field(i);
      if (f->visible && !used.contains(f->fieldName().toLower())) {
        GridColumn c;
        c.fieldName = f->fieldName();
        cols.push_back(c);
      }
    }
  }
  fontColors_ = fontColors;
  // The widths are in widths_ by now, because the reset caused by the new columns already applies
  // them.
  model_->setColumns(cols);
  applyWidths();
  return true;
}

QColor TQorDBGrid::ColumnFontColor(int column) const
{
  const GridColumn* c = model_ ? model_->columnAt(column) : nullptr;
  return c ? fontColors_.value(c->fieldName.toLower()) : QColor();
}

void TQorDBGrid::SetColumnFontColor(const QString& fieldName, const QColor& color)
{
  // An invalid colour removes the entry, and the column goes back to the normal text colour.
  if (color.isValid()) {
    fontColors_.insert(fieldName.toLower(), color);
  } else {
    fontColors_.remove(fieldName.toLower());
  }
  viewport()->update();
}

QRect TQorDBGrid::GetCurrentCellScreenRect() const
{
  // visualRect counts from the viewport's corner, so only the top left point needs mapping to the
  // screen; the size stays.
  const QRect r = visualRect(currentIndex());
  return QRect(viewport()->mapToGlobal(r.topLeft()), r.size());
}

// ---- popup menu ----

void TQorDBGrid::buildPopup()
{
  popup_ = new QMenu(this);
  // Each item goes with its key: the key option that enables it (-1: none),
  // whether it changes data (then a read-only grid disables it) and whether
  // it needs Filtrate.
  auto add = [this](const QString& text, const QKeySequence& keys, int option, bool changesData, auto slot) {
    // The shortcut is set to show the key beside the text, and each command is wrapped in
    // runGuarded so that its exceptions do not leave the menu's slot.
    QAction* a = popup_->addAction(text);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetShortcut); // the keys run through keyPressEvent
    connect(a, &QAction::triggered, this, [this, slot] { runGuarded(slot); });
    popupItems_.push_back(PopupItem{a, option, changesData, false});
    return a;
  };
  add(QStringLiteral("Отиди на ред"), QKeySequence(Qt::ALT | Qt::Key_G), -1, false, [this] { GoToRow(); });
  add(QStringLiteral("Нов запис"), QKeySequence(Qt::Key_F5), dgkF5, true, [this] { InsertRecord(); });
  add(QStringLiteral("Изтриване на записа"), QKeySequence(Qt::Key_F6), dgkF6, true, [this] { DeleteCurrent(); });
  popup_->addSeparator();
  add(QStringLiteral("Начало на блок"), QKeySequence(Qt::Key_F7), dgkF7, false, [this] { BlockStart(); });
  add(QStringLiteral("Край на блок"), QKeySequence(Qt::Key_F8), dgkF8, false, [this] { BlockEnd(); });
  add(QStringLiteral("Премахване на маркировката и блока"), QKeySequence(Qt::ALT | Qt::Key_F4), dgkAltF4, false,
      [this] { RemoveMarksAndBlock(); });
  add(QStringLiteral("Изтриване на маркираните редове и блока"), QKeySequence(Qt::CTRL | Qt::Key_F6), dgkCtrlF6, false,
      [this] { DeleteMarkedAndBlock(); });
  popup_->addSeparator();
  add(QStringLiteral("Копиране на редове"), QKeySequence(Qt::CTRL | Qt::Key_C), dgkCtrC, false, [this] { FillRowBuffer(); });
  add(QStringLiteral("Поставяне на редове"), QKeySequence(Qt::CTRL | Qt::Key_V), dgkCtrV, false, [this] { PasteRows(); });
  add(QStringLiteral("Дублиране на редове"), QKeySequence(Qt::Key_F9), dgkF9, false, [this] { CopyAndPasteRows(); });
  add(QStringLiteral("Копиране на клетка"), QKeySequence(Qt::CTRL | Qt::Key_F4), dgkCtrlF4, false, [this] { CopyCell(); });
  add(QStringLiteral("Поставяне на клетка"), QKeySequence(Qt::CTRL | Qt::Key_F5), dgkCtrlF5, true, [this] { PasteCell(); });
  add(QStringLiteral("Изчистване на клетка"), QKeySequence(Qt::CTRL | Qt::Key_F3), dgkCtrlF3, true, [this] { ClearCell(); });
  add(QStringLiteral("Попълване на блока"), QKeySequence(Qt::ALT | Qt::Key_F5), dgkAltF5, false, [this] { FillBlockFromCell(); });
  popup_->addSeparator();
  add(QStringLiteral("Сума на колоната"), QKeySequence(Qt::CTRL | Qt::Key_1), dgkCtrl1, false, [this] { ColumnSum(); });
  add(QStringLiteral("Филтър"), QKeySequence(Qt::CTRL | Qt::Key_F), -1, false, [this] { QuickFilter(); });
  // Marks the item added last, so this line must stay directly after the one that adds the filter
  // command.
  popupItems_.back().needsFiltrate = true;
  add(QStringLiteral("Видими полета"), QKeySequence(Qt::Key_F10), dgkF10, false, [this] { ChooseFields(); });
  connect(popup_, &QMenu::aboutToShow, this, &TQorDBGrid::UpdatePopupItems);
  UpdatePopupItems();
}

void TQorDBGrid::UpdatePopupItems()
{
  for (const PopupItem& item : popupItems_) {
    // An item whose key option is off is hidden altogether. One blocked by a read-only grid or by
    // a missing Filtrate stays visible but disabled.
    const bool keyOn = item.option < 0 || keyEnabled(TDBGridKeyOption(item.option));
    const bool enabled = keyOn && !(item.changesData && readOnly_) && (!item.needsFiltrate || Filtrate);
    item.action->setVisible(keyOn);
    item.action->setEnabled(enabled);
  }
}

void TQorDBGrid::contextMenuEvent(QContextMenuEvent* event)
{
  UpdatePopupItems();
  popup_->exec(event->globalPos());
}

void ShowErrorBox(const std::exception& e)
{
  // Override cursors form a stack, so they are removed until none is left; a busy cursor set by
  // the failed command would otherwise stay over the message box.
  while (QApplication::overrideCursor()) {
    QApplication::restoreOverrideCursor();
  }
  QApplication::beep();
  // An EQorException brings its own message; for other exceptions the bytes of what() are read as
  // UTF-8.
  const auto* qe = dynamic_cast<const EQorException*>(&e);
  MessageDlgQor(qe ? qe->message() : QString::fromUtf8(e.what()), mtError, mbOK, 0);
}

void TQorDBGrid::runGuarded(const std::function<void()>& command)
{
  // EAbortQor ends a command without any message and must be caught before the general handler,
  // which would show a box for it if it derives from std::exception.
  try {
    command();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    // The program's error box; the grid and its window stay.
    ShowErrorBox(e);
  }
}

} // namespace Legacy
