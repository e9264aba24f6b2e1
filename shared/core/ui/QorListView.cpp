/*
 * Builds a flat, multi-column list on QTreeWidget with tickable cells, reordering of rows and a
 * text search. A tick is held in the item's own text: the delegate reads it to paint the box, and
 * a mouse release over the same rectangle rewrites it. SelectedInOrder supplies both the rows to
 * move and the starting row of a search. The dialog's button, the menu and F3 all search through
 * FindDialogFind. A drop passes AcceptsDrag and then DragDrop, which reorders the rows when the
 * list is its own source and afterwards informs the owner.
 */
#include "QorListView.h"

#include "GlobalUInterface.h"
#include "GlobalUMessages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Internal::QorListViewImpl {

// Ignores case but not spaces, so "TRUE" matches and " True" does not. An empty text is neither
// true nor false, and a click therefore leaves such a cell alone.
bool isTrueText(const QString& text) { return text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0; }
bool isFalseText(const QString& text) { return text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0; }

} // namespace Internal::QorListViewImpl

using namespace Internal::QorListViewImpl;

// ---- find dialog ----

TQorListFindDialog::TQorListFindDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FindDialog"));
  setWindowTitle(QStringLiteral("Търсене"));
  auto* main = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Търси:"), this));
  Edit = new QLineEdit(this);
  Edit->setObjectName(QStringLiteral("Edit"));
  row->addWidget(Edit, 1);
  main->addLayout(row);
  auto* dir = new QGroupBox(QStringLiteral("Посока"), this);
  auto* dirLayout = new QHBoxLayout(dir);
  RBUp = new QRadioButton(QStringLiteral("Нагоре"), dir);
  RBUp->setObjectName(QStringLiteral("RBUp"));
  RBDown = new QRadioButton(QStringLiteral("Надолу"), dir);
  RBDown->setObjectName(QStringLiteral("RBDown"));
  RBDown->setChecked(true);
  dirLayout->addWidget(RBUp);
  dirLayout->addWidget(RBDown);
  main->addWidget(dir);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnFind = new QPushButton(QStringLiteral("Търси следващ"), this);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnFind);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  // The search does not close the dialog, so the button can be pressed again for the next hit. An
  // empty text is dropped here without a message.
  connect(btnFind, &QPushButton::clicked, this, [this] {
    if (OnFind && !FindText().isEmpty())
      OnFind();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TQorListFindDialog::FindText() const { return Edit->text(); }
void TQorListFindDialog::SetFindText(const QString& text) { Edit->setText(text); }
bool TQorListFindDialog::Down() const { return RBDown->isChecked(); }
// Both buttons share the group box and exclude each other, so checking one clears the other.
// Unchecking the current one would not select its counterpart.
void TQorListFindDialog::SetDown(bool down) { (down ? RBDown : RBUp)->setChecked(true); }

// ---- delegate ----

TQorListViewDelegate::TQorListViewDelegate(TQorListView* list) : QStyledItemDelegate(list), list_(list) {}

void TQorListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
  const int c = index.column();
  if (!list_->ColumnCheckBox(c)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The cell is white with the box centred in it; its text is not drawn.
  painter->fillRect(option.rect, Qt::white);
  QStyle* style = list_->style();
  const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list_);
  const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, list_);
  QStyleOptionButton box;
  // CheckBoxRect repeats this centring for the mouse. Change both together, or clicks will no
  // longer fall on the drawn box.
  box.rect = QRect(option.rect.left() + (option.rect.width() - w) / 2,
                   option.rect.top() + (option.rect.height() - h) / 2, w, h);
  box.state = QStyle::State_Enabled |
              (isTrueText(index.data(Qt::DisplayRole).toString()) ? QStyle::State_On : QStyle::State_Off);
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, list_);
  if (list_->OnCustomDrawSubItemNew)
    list_->OnCustomDrawSubItemNew(painter, list_->itemFromIndex(index), c, option.rect);
}

// ---- list view ----

TQorListView::TQorListView(QWidget* parent) : QTreeWidget(parent)
{
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setColumnCount(1);
  setHeaderLabels({QStringLiteral("Поле")});
  setColumnWidth(0, 246);
  // One flag for each column, indexed like the columns. Column 0 exists from the start and its
  // flag stays false.
  checkBox_.assign(1, false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Automatic drag mode; a drop copies nothing itself (the list moves or the owner adds).
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // With a move action Qt's drag code would delete the dragged rows from the source after the
  // drop. MoveFields already deletes the originals itself.
  setDefaultDropAction(Qt::CopyAction);
  setDropIndicatorShown(true);
  setItemDelegate(new TQorListViewDelegate(this));

  findDialog_ = new TQorListFindDialog(this);
  findDialog_->setWindowFlag(Qt::Tool);
  // The dialog is a child of the list, so the captured pointer does not outlive its object.
  findDialog_->OnFind = [this] { FindDialogFind(); };

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("QorListViewPopup"));
  findItem_ = popup_->addAction(QStringLiteral("Търсене"));
  findItem_->setObjectName(QStringLiteral("FN_Find"));
  findItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  findItem_->setShortcutContext(Qt::WidgetShortcut); // shown only; the keys run through ExecuteShortKeys
  findNextItem_ = popup_->addAction(QStringLiteral("Търси следващ"));
  findNextItem_->setObjectName(QStringLiteral("FN_FindNext"));
  findNextItem_->setShortcut(QKeySequence(Qt::Key_F3));
  findNextItem_->setShortcutContext(Qt::WidgetShortcut);
  connect(findItem_, &QAction::triggered, this, &TQorListView::Find);
  connect(findNextItem_, &QAction::triggered, this, &TQorListView::FindNext);
  connect(popup_, &QMenu::aboutToShow, this, &TQorListView::FPopupMenuPopup);
}

// The column count must grow before SetColumnCheckBox is called, because that method ignores an
// index outside the current columns. The first call on a new list returns 1, as column 0 is
// already there.
int TQorListView::AddColumn(const QString& caption, int width, bool checkBox)
{
  const int c = columnCount();
  setColumnCount(c + 1);
  headerItem()->setText(c, caption);
  setColumnWidth(c, width);
  checkBox_.resize(std::size_t(c + 1), false);
  SetColumnCheckBox(c, checkBox);
  return c;
}

void TQorListView::SetColumnCheckBox(int column, bool on)
{
  if (column <= 0 || column >= columnCount())
    return;
  // The flags are brought to the present column count first, since the count can also be changed
  // through the base class without passing AddColumn.
  checkBox_.resize(std::size_t(columnCount()), false);
  checkBox_[std::size_t(column)] = on;
  viewport()->update();
}

// An index out of range gives false instead of reading past the flags, so the delegate and the
// mouse code can ask about whichever column they have.
bool TQorListView::ColumnCheckBox(int column) const
{
  return column > 0 && column < int(checkBox_.size()) && checkBox_[std::size_t(column)];
}

bool TQorListView::CheckHaveCheckBoxColumn() const
{
  for (int c = 1; c < int(checkBox_.size()); ++c)
    if (checkBox_[std::size_t(c)])
      return true;
  return false;
}

// Works in viewport coordinates, the same as the mouse position it is compared with. In a cell 60
// pixels wide with an indicator of 13, the box starts (60 - 13) / 2 = 23 pixels from the cell's
// left edge.
QRect TQorListView::CheckBoxRect(QTreeWidgetItem* item, int column) const
{
  const QRect cell = visualRect(indexFromItem(item, column));
  const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
  const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
  return QRect(cell.left() + (cell.width() - w) / 2, cell.top() + (cell.height() - h) / 2, w, h);
}

// OnModify runs on each call with true, even when the flag was already set. Clearing the flag
// notifies nobody.
void TQorListView::SetModify(bool value)
{
  modify_ = value;
  if (value && OnModify)
    OnModify();
}

// Walks the rows from top to bottom because selectedItems() promises no list order, while moves
// and searches depend on it.
QList<QTreeWidgetItem*> TQorListView::SelectedInOrder() const
{
  QList<QTreeWidgetItem*> out;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->isSelected())
      out.append(topLevelItem(i));
  return out;
}

// The index counts rows as they stand before the move, because the clones go in before the
// originals are deleted. With A B C D, A selected and index 3, the list becomes A B C A D and then
// B C A D. The moved rows are new objects, so item pointers to the originals are invalid
// afterwards.
void TQorListView::MoveFields(int index)
{
  const QList<QTreeWidgetItem*> moved = SelectedInOrder();
  if (moved.isEmpty() || moved.size() == topLevelItemCount())
    return;
  QList<QTreeWidgetItem*> copies;
  for (QTreeWidgetItem* item : moved) {
    QTreeWidgetItem* copy = item->clone(); // caption, data, picture and every sub-item
    // The clamp lets an index beyond the end append: 10 in a list of four rows inserts at 4.
    insertTopLevelItem(std::clamp(index, 0, topLevelItemCount()), copy);
    copies.append(copy);
    ++index;
  }
  for (QTreeWidgetItem* item : moved)
    delete item;
  clearSelection();
  for (QTreeWidgetItem* copy : copies)
    copy->setSelected(true);
  // NoUpdate sets the current row without touching the selection, which would otherwise shrink to
  // this single row.
  if (!copies.isEmpty())
    setCurrentItem(copies.first(), 0, QItemSelectionModel::NoUpdate);
}

QTreeWidgetItem* TQorListView::GetNextItem(QTreeWidgetItem* start, TSearchDirection direction, int states) const
{
  if (states & (isCut | isDropHilited))
    return nullptr;
  const bool down = direction == sdBelow || direction == sdRight;
  const int count = topLevelItemCount();
  // No start gives -1, so the downward walk begins at row 0. An upward walk has nothing before
  // that and ends at once.
  int i = start ? indexOfTopLevelItem(start) : -1;
  if (!down && i < 0)
    return nullptr;
  for (i += down ? 1 : -1; i >= 0 && i < count; i += down ? 1 : -1) {
    QTreeWidgetItem* item = topLevelItem(i);
    // Each requested state must hold, so a row lacking one is skipped. With states 0 the direct
    // neighbour is returned, for example row 1 when going up from row 2.
    if ((states & isSelected) && !item->isSelected())
      continue;
    if ((states & isFocused) && item != currentItem())
      continue;
    return item;
  }
  return nullptr;
}

// ---- search ----

void TQorListView::Find()
{
  findDialog_->show();
  findDialog_->raise();
  findDialog_->Edit->setFocus();
}

void TQorListView::FindNext() { FindDialogFind(); }

bool TQorListView::GetEnabledFindNext() const { return !findDialog_->FindText().isEmpty(); }

// Starts from the first selected row and makes the hit the only selected row, so a repeated search
// continues from the last hit. An empty text is not filtered here; the button handler and the
// enabled state of the menu item do that.
bool TQorListView::FindDialogFind()
{
  if (window() != this && !window()->isVisible())
    window()->show();
  const bool down = findDialog_->Down();
  const QList<QTreeWidgetItem*> selected = SelectedInOrder();
  QTreeWidgetItem* start = selected.isEmpty() ? nullptr : selected.first();
  if (QTreeWidgetItem* item = FindInTreeNext(this, start, findDialog_->FindText(), down)) {
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    setFocus();
    return true;
  }
  MessageDlgQor(down ? QStringLiteral("Не е открит търсения текст от текущия запис надолу!")
                     : QStringLiteral("Не е открит търсения текст от текущия запис нагоре!"),
                mtInformation, mbOK, 0);
  return false;
}

// ---- popup and keys ----

void TQorListView::FPopupMenuPopup() { findNextItem_->setEnabled(GetEnabledFindNext()); }

// The enabled state is otherwise refreshed only when the popup opens, so a key press has to
// refresh it first. F3 with an empty search text then does nothing, yet ExecuteShortKeys still
// reports the key as taken.
void TQorListView::ExecuteMenuItem(QAction* item)
{
  FPopupMenuPopup();
  if (item && item->isVisible() && item->isEnabled())
    item->trigger();
}

bool TQorListView::ExecuteShortKeys(int key, Qt::KeyboardModifiers modifiers)
{
  // Drops the other modifier bits, such as the keypad flag, which would make the exact comparisons
  // below fail. Ctrl+Shift+F still does not count as Ctrl+F.
  const Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (!PopupMenu) {
    if (key == Qt::Key_F3 && m == Qt::NoModifier) {
      ExecuteMenuItem(findNextItem_);
      return true;
    }
    if (key == Qt::Key_F && m == Qt::ControlModifier) {
      ExecuteMenuItem(findItem_);
      return true;
    }
  }
  // Stands outside the PopupMenu test, so Ctrl+A works with an owner's menu too.
  if (key == Qt::Key_A && m == Qt::ControlModifier && selectionMode() == QAbstractItemView::ExtendedSelection) {
    selectAll();
    return true;
  }
  return false;
}

void TQorListView::keyPressEvent(QKeyEvent* event)
{
  if (ExecuteShortKeys(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void TQorListView::contextMenuEvent(QContextMenuEvent* event)
{
  if (PopupMenu) {
    PopupMenu->popup(event->globalPos());
    return;
  }
  popup_->popup(event->globalPos());
}

void TQorListView::mousePressEvent(QMouseEvent* event) { QTreeWidget::mousePressEvent(event); }

void TQorListView::mouseReleaseEvent(QMouseEvent* event)
{
  // The base class finishes its own handling first, so the owner's OnMouseUpNew sees the settled
  // selection and the flipped text.
  QTreeWidget::mouseReleaseEvent(event);
  OnMouseUpIn(event);
}

void TQorListView::OnMouseUpIn(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  QTreeWidgetItem* item = CheckHaveCheckBoxColumn() ? itemAt(p) : nullptr;
  if (item) {
    for (int c = 1; c < columnCount(); ++c) {
      // The hit area is 2 pixels smaller on each side than the box: a 13 by 13 indicator reacts
      // within 9 by 9.
      if (!ColumnCheckBox(c) || !CheckBoxRect(item, c).adjusted(2, 2, -2, -2).contains(p))
        continue;
      // A text that is no Boolean text stays as it is.
      const QString text = item->text(c);
      if (isTrueText(text))
        item->setText(c, QStringLiteral("False"));
      else if (isFalseText(text))
        item->setText(c, QStringLiteral("True"));
    }
  }
  if (OnMouseUpNew)
    OnMouseUpNew(event);
}

// ---- drag and drop ----

bool TQorListView::AcceptsDrag(QWidget* source) const
{
  if (DragAccept == daIfSelfSource)
    return source == this;
  return OnDragOver && OnDragOver(source);
}

void TQorListView::dragEnterEvent(QDragEnterEvent* event)
{
  if (AcceptsDrag(qobject_cast<QWidget*>(event->source()))) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TQorListView::dragMoveEvent(QDragMoveEvent* event)
{
  // Asked again for each move event, so OnDragOver can run many times during one drag and should
  // be quick and free of side effects.
  if (AcceptsDrag(qobject_cast<QWidget*>(event->source()))) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

// The base handler is not called, so Qt inserts no rows of its own and DragDrop alone decides what
// changes.
void TQorListView::dropEvent(QDropEvent* event)
{
  QWidget* source = qobject_cast<QWidget*>(event->source());
  if (!AcceptsDrag(source)) {
    event->ignore();
    return;
  }
  // A copy action: the dragging list removes nothing itself.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  DragDrop(source, itemAt(event->position().toPoint()));
}

void TQorListView::DragDrop(QWidget* source, QTreeWidgetItem* target)
{
  if (source == this && target) {
    const QList<QTreeWidgetItem*> selected = SelectedInOrder();
    QTreeWidgetItem* sel = selected.isEmpty() ? nullptr : selected.first();
    const int targetIndex = indexOfTopLevelItem(target);
    const int selIndex = sel ? indexOfTopLevelItem(sel) : -1;
    if (sel && targetIndex != selIndex) {
      // Going down, the row after the target is used, as the originals above it are still in
      // place. In A B C D, dropping A on C passes 3 and gives B C A D; dropping D on B passes 1
      // and gives A D B C.
      MoveFields(selIndex < targetIndex ? targetIndex + 1 : targetIndex);
      // The selection is read again because MoveFields replaced the selected items with clones.
      const QList<QTreeWidgetItem*> now = SelectedInOrder();
      if (OnSelectItem && !now.isEmpty())
        OnSelectItem(now.first(), true);
      SetModify(true);
    }
  }
  if (OnDragDrop)
    OnDragDrop(source, target);
}
