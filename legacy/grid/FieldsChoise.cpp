/*
 * Lets the user pick and order a grid's columns with two lists, then writes the result back to the
 * grid. The window owns the logic: the lists only report drops and focus, and buttons, double
 * clicks and filtered keys lead to the same add, remove and move methods. Items carry a field
 * index and a width, and the field index decides whether a field is already on the right. Nothing
 * reaches the grid until Confirm builds stored columns from the items and calls RestoreColumns.
 */
#include "FieldsChoise.h"

#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "dxfButtons.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace Internal::FieldsChoise {

// A 17 x 17 glyph: a black arrow (or double arrow) on a white, transparent background.
QImage arrowGlyph(int dx, int dy, bool twice)
{
  QImage img(17, 17, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  auto arrow = [&](int offset) {
    QPolygon tri;
    if (dx != 0) {
      // With no offset a right arrow has its tip at x 12 and its base at x 6; a left arrow mirrors
      // this with 4 and 10. Subtracting the offset for the left arrow keeps the pair a mirror
      // image of the right one.
      const int tip = dx > 0 ? 12 + offset : 4 - offset;
      const int base = dx > 0 ? 6 + offset : 10 - offset;
      tri << QPoint(tip, 8) << QPoint(base, 3) << QPoint(base, 13);
    } else {
      const int tip = dy > 0 ? 12 : 4;
      const int base = dy > 0 ? 6 : 10;
      tri << QPoint(8, tip) << QPoint(3, base) << QPoint(13, base);
    }
    p.drawPolygon(tri);
  };
  // A double arrow is two triangles shifted by -3 and 2: to the right they span x 3 to 9 and 8 to
  // 14, so both fit into the 17 pixels.
  arrow(twice ? -3 : 0);
  if (twice) {
    arrow(2);
  }
  return img;
}

} // namespace Internal::FieldsChoise

namespace Legacy {

TChFieldsList::TChFieldsList(TChFieldsComp* owner, QWidget* parent) : QListWidget(parent), owner_(owner)
{
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TChFieldsList::dragEnterEvent(QDragEnterEvent* event)
{
  // A drag from another widget or program gives no TChFieldsList here and is refused, so only
  // items of such lists can be dropped.
  if (qobject_cast<TChFieldsList*>(event->source())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TChFieldsList::dragMoveEvent(QDragMoveEvent* event)
{
  if (qobject_cast<TChFieldsList*>(event->source())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TChFieldsList::dropEvent(QDropEvent* event)
{
  auto* source = qobject_cast<TChFieldsList*>(event->source());
  // The window changes the lists itself, so the drag must not end as a move: after a MoveAction
  // the source view would remove its dragged rows, and the left list would lose fields.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (!source) {
    return;
  }
  QListWidgetItem* under = itemAt(event->position().toPoint());
  // A drop on the empty area gives -1, which AddSelected and MoveSelectedTo both take as the end
  // of the list.
  const int row = under ? this->row(under) : -1;
  // The pair of source and target picks the command. A drop from the left list onto itself matches
  // no branch, so the left list keeps its order.
  if (source == owner_->ListView1 && this == owner_->ListView2) {
    owner_->AddSelected(row);
  } else if (source == owner_->ListView2 && this == owner_->ListView1) {
    owner_->RemoveSelected();
  } else if (source == owner_->ListView2 && this == owner_->ListView2) {
    owner_->MoveSelectedTo(row);
  }
}

void TChFieldsList::focusInEvent(QFocusEvent* event)
{
  QListWidget::focusInEvent(event);
  // Entering a list by keyboard needs a selection for the arrow keys to act on; an existing
  // selection is kept.
  if (count() > 0 && selectedItems().isEmpty()) {
    owner_->selectRow(this, 0);
  }
}

TChFieldsComp::TChFieldsComp(TQorDBGrid* grid, QWidget* parent)
    : QDialog(parent, Qt::Tool), grid_(grid)
{
  using Internal::FieldsChoise::arrowGlyph;
  setObjectName(QStringLiteral("ChFieldsComp"));
  setWindowTitle(QStringLiteral("Селекция на видими полета"));
  setSizeGripEnabled(true);
  auto* label1 = new QLabel(QStringLiteral("Всички полета"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->move(8, 4);
  auto* label2 = new QLabel(QStringLiteral("Видими полета"), this);
  // resizeEvent finds this label by its object name, so the two names must stay equal.
  label2->setObjectName(QStringLiteral("Label2"));
  ListView1 = new TChFieldsList(this, this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView2 = new TChFieldsList(this, this);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  auto picture = [this](const char* name, const QString& hint, const QImage& glyph) {
    auto* b = new TdxfPictureButton(this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->SetGlyph(glyph);
    return b;
  };
  dxfPictureButton6 = picture("dxfPictureButton6", QStringLiteral("Премахване на видимостта на поле"), arrowGlyph(-1, 0, false));
  dxfPictureButton1 = picture("dxfPictureButton1", QStringLiteral("Добавяне на всичките полета като видими"), arrowGlyph(1, 0, true));
  dxfPictureButton2 = picture("dxfPictureButton2", QStringLiteral("Премахване на всички видими полета"), arrowGlyph(-1, 0, true));
  dxfPictureButton5 = picture("dxfPictureButton5", QStringLiteral("Добавяне на едно поле към видимите"), arrowGlyph(1, 0, false));
  dxfPictureButton7 = picture("dxfPictureButton7", QStringLiteral("Преместване на полето нагоре"), arrowGlyph(0, -1, false));
  dxfPictureButton8 = picture("dxfPictureButton8", QStringLiteral("Преместване на полето надолу"), arrowGlyph(0, 1, false));
  auto color = [this](const char* name, const QString& caption) {
    auto* b = new TdxfColorButton(this);
    b->setObjectName(QLatin1String(name));
    b->SetCaption({caption});
    QFont f = b->font();
    f.setBold(true);
    b->SetFont(f);
    b->SetColor(QColor(192, 192, 192));
    return b;
  };
  dxfColorButton1 = color("dxfColorButton1", QStringLiteral("Запис"));
  dxfColorButton2 = color("dxfColorButton2", QStringLiteral("Отказ"));
  // The lambda calls AddSelected with its default of -1, so the button appends at the end instead
  // of inserting before a row.
  connect(dxfPictureButton5, &TdxfButtonBase::clicked, this, [this] { AddSelected(); });
  connect(dxfPictureButton1, &TdxfButtonBase::clicked, this, &TChFieldsComp::AddAll);
  connect(dxfPictureButton6, &TdxfButtonBase::clicked, this, &TChFieldsComp::RemoveSelected);
  connect(dxfPictureButton2, &TdxfButtonBase::clicked, this, &TChFieldsComp::RemoveAll);
  connect(dxfPictureButton7, &TdxfButtonBase::clicked, this, [this] { MoveSelected(-1); });
  connect(dxfPictureButton8, &TdxfButtonBase::clicked, this, [this] { MoveSelected(1); });
  connect(dxfColorButton1, &TdxfButtonBase::clicked, this, &TChFieldsComp::Confirm);
  connect(dxfColorButton2, &TdxfButtonBase::clicked, this, &QDialog::reject);
  connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { AddSelected(); });
  connect(ListView2, &QListWidget::itemDoubleClicked, this, &TChFieldsComp::RemoveSelected);
  // The filter sees the keys before the lists do, so Ctrl with an arrow, or Enter, can be taken as
  // a command of the window.
  ListView1->installEventFilter(this);
  ListView2->installEventFilter(this);
  resize(523, 360);
  fill();
}

// The new item belongs to no list yet; the caller must add it to one, which then owns it. The grid
// must have a data set, because the caption is read from its field.
QListWidgetItem* TChFieldsComp::makeItem(int fieldIndex, int width) const
{
  auto* item = new QListWidgetItem(grid_->GetDataSet()->field(fieldIndex)->displayLabel());
  item->setData(FieldIndexRole, fieldIndex);
  item->setData(WidthRole, width);
  return item;
}

void TChFieldsComp::fill()
{
  // The right list is filled first because the left items look up their widths there. Without a
  // data set both lists stay empty.
  DataSet* ds = grid_->GetDataSet();
  if (!ds) {
    return;
  }
  const QList<TStoredColumn> columns = grid_->StoredColumns();
  for (const TStoredColumn& c : columns) {
    if (Field* f = ds->findField(c.FieldName)) {
      ListView2->addItem(makeItem(f->index(), c.Width));
    }
  }
  for (int i = 0; i < ds->fieldCount(); ++i) {
    if (!ds->field(i)->visible) {
      continue;
    }
    // The column's width is copied to the left item so that it survives a removal: a column 80
    // wide that is removed and added again comes back with 80. A field without a column keeps -1.
    int width = -1;
    for (int r = 0; r < ListView2->count(); ++r) {
      if (ListView2->item(r)->data(FieldIndexRole).toInt() == i) {
        width = ListView2->item(r)->data(WidthRole).toInt();
      }
    }
    ListView1->addItem(makeItem(i, width));
  }
  selectRow(ListView1, 0);
  selectRow(ListView2, 0);
}

void TChFieldsComp::selectRow(QListWidget* list, int row)
{
  // A row out of range, such as -1 for an emptied list, only clears the selection.
  list->clearSelection();
  if (row >= 0 && row < list->count()) {
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
}

// Guards the right list against duplicates by comparing field indexes, not captions, since two
// fields may have the same caption.
bool TChFieldsComp::onRight(int fieldIndex) const
{
  for (int r = 0; r < ListView2->count(); ++r) {
    if (ListView2->item(r)->data(FieldIndexRole).toInt() == fieldIndex) {
      return true;
    }
  }
  return false;
}

void TChFieldsComp::AddSelected(int insertBefore)
{
  // The position advances with each insertion, so the fields keep their order from the left list:
  // with X, Y on the right, insertBefore 1 and A, B selected, the result is X, A, B, Y. Fields
  // already on the right are skipped and do not move.
  int at = insertBefore < 0 ? ListView2->count() : insertBefore;
  for (int r = 0; r < ListView1->count(); ++r) {
    QListWidgetItem* left = ListView1->item(r);
    const int field = left->data(FieldIndexRole).toInt();
    if (left->isSelected() && !onRight(field)) {
      QListWidgetItem* item = makeItem(field, left->data(WidthRole).toInt());
      ListView2->insertItem(at++, item);
      ListView2->scrollToItem(item);
    }
  }
}

void TChFieldsComp::AddAll()
{
  for (int r = 0; r < ListView1->count(); ++r) {
    QListWidgetItem* left = ListView1->item(r);
    const int field = left->data(FieldIndexRole).toInt();
    if (!onRight(field)) {
      ListView2->addItem(makeItem(field, left->data(WidthRole).toInt()));
    }
  }
}

void TChFieldsComp::RemoveSelected()
{
  int last = -1;
  int removed = 0;
  // Going from the bottom up keeps the row numbers still to be visited valid while rows are taken
  // out. takeItem hands the item over, so it has to be deleted here.
  for (int r = ListView2->count() - 1; r >= 0; --r) {
    if (ListView2->item(r)->isSelected()) {
      last = std::max(last, r);
      ++removed;
      delete ListView2->takeItem(r);
    }
  }
  // With five rows and rows 1 and 3 removed, last is 3 and removed is 2, so row 3 - 2 + 1 = 2 is
  // selected, which is the former row 4. An emptied list gives -1, which selects nothing.
  if (removed > 0) {
    // The item now at the place of the last one removed, else the last item.
    selectRow(ListView2, std::min(last - removed + 1, ListView2->count() - 1));
  }
}

// Removes from the right list the field of the left list's current item, so the Left key works
// without changing lists. Other selected left items are not considered.
void TChFieldsComp::RemoveOfLeftSelection()
{
  QListWidgetItem* left = ListView1->currentItem();
  if (!left) {
    return;
  }
  const int field = left->data(FieldIndexRole).toInt();
  for (int r = ListView2->count() - 1; r >= 0; --r) {
    if (ListView2->item(r)->data(FieldIndexRole).toInt() == field) {
      delete ListView2->takeItem(r);
    }
  }
}

void TChFieldsComp::RemoveAll() { ListView2->clear(); }

void TChFieldsComp::MoveSelected(int delta)
{
  QList<int> rows;
  for (int r = 0; r < ListView2->count(); ++r) {
    if (ListView2->item(r)->isSelected()) {
      rows.append(r);
    }
  }
  if (rows.isEmpty()) {
    return;
  }
  // A block without gaps spans as many rows as it has: rows 2, 3, 4 give 4 - 2 + 1 = 3, while rows
  // 2 and 4 give 3 for two rows and are refused.
  if (rows.last() - rows.first() + 1 != rows.size()) {
    MessageDlgQor(QStringLiteral("Изберете последователни полета"), mtInformation, mbOK, 0);
    return;
  }
  if ((delta < 0 && rows.first() == 0) || (delta > 0 && rows.last() == ListView2->count() - 1)) {
    return;
  }
  // The target is the neighbour just outside the block; MoveSelectedTo puts the block on that
  // neighbour's other side, which is a move by one place.
  MoveSelectedTo(delta < 0 ? rows.first() - 1 : rows.last() + 1);
}

void TChFieldsComp::MoveSelectedTo(int row)
{
  QList<QListWidgetItem*> moving;
  int first = -1;
  for (int r = 0; r < ListView2->count(); ++r) {
    if (ListView2->item(r)->isSelected()) {
      moving.append(ListView2->item(r));
      if (first < 0) {
        first = r;
      }
    }
  }
  if (moving.isEmpty() || moving.size() == ListView2->count()) {
    return;
  }
  // The target is kept as an item, not as a row, because taking out the selected items shifts the
  // row numbers. A row out of range means no target and moves the items to the end.
  QListWidgetItem* target = row >= 0 && row < ListView2->count() ? ListView2->item(row) : nullptr;
  if (target && target->isSelected()) {
    return;
  }
  // Items coming from below go before the target, others after it. With A, B, C, D and B selected,
  // row 0 gives B, A, C, D and row 3 gives A, C, D, B.
  const bool fromBelow = target && first > row;
  // Taken items are not deleted; until the next loop inserts them again, only this list of
  // pointers holds them.
  for (QListWidgetItem* item : moving) {
    ListView2->takeItem(ListView2->row(item));
  }
  int at = target ? ListView2->row(target) + (fromBelow ? 0 : 1) : ListView2->count();
  for (QListWidgetItem* item : moving) {
    ListView2->insertItem(at++, item);
    // Taking an item out drops its selection, so it is set again; repeated moves then act on the
    // same block.
    item->setSelected(true);
  }
}

void TChFieldsComp::Confirm()
{
  QListWidget* from = ListView2->count() > 0 ? ListView2 : ListView1;
  QList<TStoredColumn> columns;
  DataSet* ds = grid_->GetDataSet();
  for (int r = 0; r < from->count(); ++r) {
    TStoredColumn c;
    c.FieldName = ds->field(from->item(r)->data(FieldIndexRole).toInt())->fieldName();
    // A width of -1 becomes 0, and RestoreColumns stores only widths above 0, so such a column
    // gets its remembered or default width.
    c.Width = std::max(0, from->item(r)->data(WidthRole).toInt());
    columns.append(c);
  }
  // With true here, RestoreColumns would append the visible fields the user left out.
  grid_->RestoreColumns(columns, false);
  accept();
}

bool TChFieldsComp::eventFilter(QObject* watched, QEvent* event)
{
  // Returning true below consumes the key; whatever is not handled goes on to the list, so plain
  // Up and Down still move its current row.
  if (event->type() != QEvent::KeyPress || (watched != ListView1 && watched != ListView2)) {
    return QDialog::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  const bool left = watched == ListView1;
  switch (key->key()) {
  case Qt::Key_Right:
    if (left) {
      ctrl ? AddAll() : AddSelected();
      return true;
    }
    break;
  case Qt::Key_Left:
    // Ctrl+Left empties the right list from either side, while Ctrl+Right works only from the left
    // list.
    if (ctrl) {
      RemoveAll();
    } else {
      left ? RemoveOfLeftSelection() : RemoveSelected();
    }
    return true;
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (ctrl && !left) {
      MoveSelected(key->key() == Qt::Key_Up ? -1 : 1);
      return true;
    }
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter: Confirm(); return true;
  default: break;
  }
  return QDialog::eventFilter(watched, event);
}

void TChFieldsComp::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  const int w = width();
  const int h = height();
  // At the starting size of 523 x 360 each list is 261 - 90 = 171 wide and 360 - 22 - 60 = 278
  // high, and the right one begins at 523 - 8 - 171 = 344. The lower limits of 40 keep a tiny
  // window from giving negative sizes.
  const int listW = std::max(40, w / 2 - 90);
  const int listTop = 22;
  const int listH = std::max(40, h - listTop - 60);
  ListView1->setGeometry(8, listTop, listW, listH);
  const int middle = 8 + listW + 10;
  const int rightX = w - 8 - listW;
  ListView2->setGeometry(rightX, listTop, listW, listH);
  findChild<QLabel*>(QStringLiteral("Label2"))->move(rightX, 4);
  int y = listTop;
  for (TdxfPictureButton* b : {dxfPictureButton6, dxfPictureButton1, dxfPictureButton2, dxfPictureButton5}) {
    b->move(middle, y);
    y += b->height() + 6;
  }
  y = listTop;
  for (TdxfPictureButton* b : {dxfPictureButton7, dxfPictureButton8}) {
    b->move(rightX - b->width() - 10, y + listH / 2 - b->height());
    y += b->height() + 6;
  }
  const int bw = dxfColorButton1->width();
  // The space beside the two buttons is split into a quarter, a half and a quarter: with w 523 and
  // buttons 100 wide, 323 is free and they stand at 80 and 341.
  const int free = std::max(0, w - 2 * bw);
  dxfColorButton1->move(free / 4, h - 50);
  dxfColorButton2->move(free / 4 + bw + free / 2, h - 50);
}

bool TFieldsChoise::Execute(TQorDBGrid* grid)
{
  // The window reads the fields as soon as it is built, so a missing grid or data set is refused
  // first. When true is returned, Confirm has already changed the grid's columns.
  if (!grid || !grid->GetDataSet()) {
    return false;
  }
  TChFieldsComp window(grid);
  return window.exec() == QDialog::Accepted;
}

} // namespace Legacy
