/*
 * Lets the user build an ordered selection from a full list, by buttons, keys, double-clicks or
 * dragging. The window keeps the data in a TSetChoiseList and treats its list widgets as views of
 * it: a command reads the selected rows, uses them directly as indices into the data, changes the
 * data, and rebuilds the chosen widget through refill. Row numbers and data indices must therefore
 * stay equal. The full list is filled once in the constructor and not changed afterwards. Entries
 * are matched by number, so captions may repeat.
 */
#include "SetChoise.h"

#include "GlobalUMessages.h"
#include "QorDialogs.h"

#include <QHBoxLayout>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Internal::SetChoiseImpl {

// selectedItems() promises no row order, so the rows are sorted; RemoveSelected relies on last()
// being the greatest.
QList<int> selectedRows(const QListWidget* list)
{
  QList<int> rows;
  for (const QListWidgetItem* item : list->selectedItems())
    rows << list->row(item);
  std::sort(rows.begin(), rows.end());
  return rows;
}

} // namespace Internal::SetChoiseImpl

// Splits at the first "=" only: "3=A=B" gives number 3 and caption "A=B". A line without "=" is
// read as a number with an empty caption, and a name that is not a number gives 0.
QList<TSetChoiseList::Entry> TSetChoiseList::FromLines(const QStringList& lines)
{
  QList<Entry> entries;
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    Entry e;
    e.number = (eq < 0 ? line : line.left(eq)).trimmed().toInt();
    e.caption = eq < 0 ? QString() : line.mid(eq + 1);
    entries << e;
  }
  return entries;
}

QStringList TSetChoiseList::ChosenLines() const
{
  QStringList lines;
  for (const Entry& e : chosen)
    lines << QString::number(e.number) + QLatin1Char('=') + e.caption;
  return lines;
}

QStringList TSetChoiseList::ChosenCaptions() const
{
  QStringList captions;
  for (const Entry& e : chosen)
    captions << e.caption;
  return captions;
}

bool TSetChoiseList::IsChosen(int number) const
{
  return std::any_of(chosen.begin(), chosen.end(), [number](const Entry& e) { return e.number == number; });
}

// Example: the full list has numbers 1 to 4, chosen holds 2, 4, and indices {2, 0} are added at
// position 1. Sorted to {0, 2}, they make chosen 2, 1, 3, 4 and the result {1, 2}.
QList<int> TSetChoiseList::Add(QList<int> allIndices, int position)
{
  std::sort(allIndices.begin(), allIndices.end());
  QList<int> placed;
  // A position past the end is treated like -1 and appends.
  int at = position < 0 || position > chosen.size() ? int(chosen.size()) : position;
  for (int i : allIndices) {
    // The test runs against the list as it grows, so an index given twice, or a number repeated in
    // the full list, is inserted once. Skipped entries do not advance the insert position.
    if (i < 0 || i >= all.size() || IsChosen(all.at(i).number))
      continue;
    chosen.insert(at, all.at(i));
    placed << at++;
  }
  return placed;
}

// Entries already chosen keep their places; the missing ones are appended in full-list order.
QList<int> TSetChoiseList::AddAll()
{
  QList<int> every;
  for (int i = 0; i < all.size(); ++i)
    every << i;
  return Add(every);
}

// Removes from the highest index down, so that a removal does not shift the indices still to come.
// The indices must be distinct: a repeated one would also take out the entry that moved into its
// place.
void TSetChoiseList::Remove(QList<int> chosenIndices)
{
  std::sort(chosenIndices.begin(), chosenIndices.end(), std::greater<int>());
  for (int i : chosenIndices)
    if (i >= 0 && i < chosen.size())
      chosen.removeAt(i);
}

// Only the sign of delta counts, and it must not be 0. The indices must be valid, as they are not
// checked here. selection is sorted, and changed further only when the result is Moved.
TSetChoiseList::MoveResult TSetChoiseList::Move(QList<int>& selection, int delta)
{
  std::sort(selection.begin(), selection.end());
  if (selection.isEmpty() || selection.size() >= chosen.size())
    return Unchanged;
  for (int i = 1; i < selection.size(); ++i)
    if (selection.at(i) != selection.at(i - 1) + 1)
      return NotConsecutive;
  const int first = selection.first(), last = selection.last();
  if ((delta < 0 && first == 0) || (delta > 0 && last == chosen.size() - 1))
    return Unchanged;
  // Moving the one neighbour across the block is enough to shift the whole block. With A, B, C, D,
  // selection {1, 2} and delta -1, A goes to index 2: the list becomes B, C, A, D and the
  // selection {0, 1}.
  if (delta < 0)
    chosen.move(first - 1, last); // the entry above goes below the block
  else
    chosen.move(last + 1, first); // the entry below goes above the block
  for (int& i : selection)
    i += delta < 0 ? -1 : 1;
  return Moved;
}

// Unlike Move, accepts a selection with gaps and gathers it into one block. With A to E, selection
// {0, 1} and position 3, target becomes 4 and before 2; the removal leaves C, D, E, and the block
// goes in at 2: C, D, A, B, E, selection {2, 3}.
TSetChoiseList::MoveResult TSetChoiseList::MoveTo(QList<int>& selection, int position)
{
  std::sort(selection.begin(), selection.end());
  if (selection.isEmpty() || selection.size() >= chosen.size())
    return Unchanged;
  int target = position < 0 || position >= chosen.size() ? int(chosen.size()) : position;
  if (position >= 0 && selection.first() < position)
    ++target; // one place further when the selection lies before it
  QList<Entry> moved;
  int before = 0; // selected entries above the target
  for (int i : selection) {
    moved << chosen.at(i);
    if (i < target)
      ++before;
  }
  // Highest index first, so the remaining indices stay right while entries are taken out.
  QList<int> reversed = selection;
  std::reverse(reversed.begin(), reversed.end());
  for (int i : reversed)
    chosen.removeAt(i);
  // target was counted in the list before the removal, so the removed entries above it are
  // subtracted. The limit is needed when position is at or past the end, where the extra step
  // would point one beyond the last place.
  target = std::min(target - before, int(chosen.size()));
  selection.clear();
  for (const Entry& e : moved) {
    chosen.insert(target, e);
    selection << target++;
  }
  return Moved;
}

TSetChoise::TSetChoise(QWidget* owner, const QStringList& all, const QStringList& chosen) : QDialog(owner)
{
  setWindowTitle(QStringLiteral("Селекция на видими полета"));
  list_.all = TSetChoiseList::FromLines(all);
  list_.chosen = TSetChoiseList::FromLines(chosen);
  AllCaption = new QLabel(QStringLiteral("Всички полета"), this);
  ChosenCaption = new QLabel(QStringLiteral("Видими полета"), this);
  AllList = new QListWidget(this);
  ChosenList = new QListWidget(this);
  // The filter goes on both objects because key presses reach the list itself, while drag and drop
  // events reach its viewport.
  for (QListWidget* list : {AllList, ChosenList}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->installEventFilter(this);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(this);
  }
  auto tool = [this](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
  };
  btnAdd = tool("btnAdd", QStringLiteral(">"), QStringLiteral("Добавяне на едно поле към видимите"));
  btnAddAll = tool("btnAddAll", QStringLiteral(">>"), QStringLiteral("Добавяне на всичките полета като видими"));
  btnRemove = tool("btnRemove", QStringLiteral("<"), QStringLiteral("Премахване на видимостта на поле"));
  btnRemoveAll = tool("btnRemoveAll", QStringLiteral("<<"), QStringLiteral("Премахване на всички видими полета"));
  btnUp = tool("btnUp", QStringLiteral("↑"), QStringLiteral("Преместване на полето нагоре"));
  btnDown = tool("btnDown", QStringLiteral("↓"), QStringLiteral("Преместване на полето надолу"));
  btnOk = new QPushButton(QStringLiteral("Запис"), this);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  connect(btnAdd, &QToolButton::clicked, this, [this] { AddSelected(); });
  connect(btnAddAll, &QToolButton::clicked, this, [this] { AddAll(); });
  connect(btnRemove, &QToolButton::clicked, this, [this] { RemoveSelected(); });
  connect(btnRemoveAll, &QToolButton::clicked, this, [this] { RemoveAll(); });
  connect(btnUp, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
  connect(btnDown, &QToolButton::clicked, this, [this] { MoveSelected(1); });
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOk);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(AllList, &QListWidget::itemDoubleClicked, this, [this] { AddSelected(); });
  connect(ChosenList, &QListWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });

  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(AllCaption);
  left->addWidget(AllList);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  for (QToolButton* b : {btnAdd, btnAddAll, btnRemove, btnRemoveAll, btnUp, btnDown})
    buttons->addWidget(b);
  buttons->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(ChosenCaption);
  right->addWidget(ChosenList);
  lists->addLayout(left, 1);
  lists->addLayout(buttons);
  lists->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnOk);
  bottom->addWidget(btnCancel);
  bottom->addStretch();
  auto* main = new QVBoxLayout(this);
  main->addLayout(lists);
  main->addLayout(bottom);
  resize(560, 400);
  // Adds the captions in the order of list_.all, which makes a widget row the index of its entry.
  for (const TSetChoiseList::Entry& e : list_.all)
    AllList->addItem(e.caption);
  refill({});
  if (AllList->count() > 0)
    AllList->setCurrentRow(0);
}

// Rebuilds the chosen widget from list_ and selects the given rows. Clearing drops the old
// selection, so callers pass the rows to be selected afterwards; a row that does not exist is
// skipped.
void TSetChoise::refill(const QList<int>& select)
{
  ChosenList->clear();
  for (const TSetChoiseList::Entry& e : list_.chosen)
    ChosenList->addItem(e.caption);
  for (int i : select)
    if (QListWidgetItem* item = ChosenList->item(i)) {
      item->setSelected(true);
      ChosenList->scrollToItem(item);
    }
  // NoUpdate moves the current row without touching the selection; a plain setCurrentRow would
  // reduce a selection of several rows to one.
  if (!select.isEmpty())
    ChosenList->setCurrentRow(select.last(), QItemSelectionModel::NoUpdate);
}

// The entries just added become the selection of the chosen list. If none was added, that list
// ends up with nothing selected.
void TSetChoise::AddSelected() { refill(list_.Add(Internal::SetChoiseImpl::selectedRows(AllList))); }

void TSetChoise::AddAll() { refill(list_.AddAll()); }

void TSetChoise::RemoveSelected()
{
  const QList<int> rows = Internal::SetChoiseImpl::selectedRows(ChosenList);
  if (rows.isEmpty())
    return;
  list_.Remove(rows);
  // Selects the entry that followed the last removed one, so repeated removal walks down the list.
  // Removing rows 1 and 3 of five gives 3 - 2 + 1 = 2, the former row 4. At the end it falls back
  // to the last entry, and with nothing left to -1.
  const int next = std::min(rows.last() - int(rows.size()) + 1, int(list_.chosen.size()) - 1);
  refill(next >= 0 ? QList<int>{next} : QList<int>{});
}

void TSetChoise::RemoveAll()
{
  list_.RemoveAll();
  refill({});
}

void TSetChoise::MoveSelected(int delta)
{
  QList<int> rows = Internal::SetChoiseImpl::selectedRows(ChosenList);
  // Move changes rows to the new positions, so refill keeps the same entries selected and the
  // command can be repeated.
  switch (list_.Move(rows, delta)) {
  case TSetChoiseList::NotConsecutive:
    MessageDlgQor(QStringLiteral("Изберете последователни полета"), mtInformation, mbOK, 0);
    return;
  case TSetChoiseList::Moved: refill(rows); return;
  case TSetChoiseList::Unchanged: return;
  }
}

// Works on the source list's selection, not on the dragged data. Other pairs, such as a drop
// within the full list or a null source, do nothing.
void TSetChoise::DropRows(QListWidget* source, QListWidget* target, int row)
{
  if (source == AllList && target == ChosenList) {
    refill(list_.Add(Internal::SetChoiseImpl::selectedRows(AllList), row));
  } else if (source == ChosenList && target == ChosenList) {
    QList<int> rows = Internal::SetChoiseImpl::selectedRows(ChosenList);
    if (list_.MoveTo(rows, row) == TSetChoiseList::Moved)
      refill(rows);
  } else if (source == ChosenList && target == AllList) {
    RemoveSelected();
  }
}

bool TSetChoise::eventFilter(QObject* watched, QEvent* event)
{
  for (QListWidget* list : {AllList, ChosenList}) {
    if (watched != list->viewport())
      continue;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDropEvent*>(event);
      // Drags that start outside these two lists are refused.
      const bool ours = drag->source() == AllList || drag->source() == ChosenList;
      ours ? drag->acceptProposedAction() : drag->ignore();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      auto* source = qobject_cast<QListWidget*>(drop->source());
      const QListWidgetItem* under = list->itemAt(drop->position().toPoint());
      DropRows(source, list, under ? list->row(under) : -1);
      // A move result would also make the source view delete its selected rows once the drag ends,
      // on top of the rebuild.
      drop->setDropAction(Qt::IgnoreAction); // the lists are rebuilt, not moved by the view
      drop->accept();
      return true;
    }
  }
  if (event->type() != QEvent::KeyPress || (watched != AllList && watched != ChosenList))
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  const bool inAll = watched == AllList;
  switch (key->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: accept(); return true;
  case Qt::Key_Escape: reject(); return true;
  case Qt::Key_Right:
    // Plain Right in the chosen list is not consumed and goes on to the widget.
    ctrl ? AddAll() : (inAll ? AddSelected() : void());
    return ctrl || inAll;
  case Qt::Key_Left:
    if (ctrl) {
      RemoveAll();
    } else if (inAll) {
      // The chosen entry of the selected full-list item.
      const int row = AllList->currentRow();
      // The full-list row is matched to a chosen entry by number, since the two lists are ordered
      // differently.
      if (row >= 0 && row < list_.all.size())
        for (int i = 0; i < list_.chosen.size(); ++i)
          if (list_.chosen.at(i).number == list_.all.at(row).number) {
            list_.Remove({i});
            refill({});
            break;
          }
    } else {
      RemoveSelected();
    }
    return true;
  case Qt::Key_Up:
  case Qt::Key_Down:
    // Without Ctrl, or in the full list, the arrows keep their normal navigation.
    if (ctrl && !inAll) {
      MoveSelected(key->key() == Qt::Key_Up ? -1 : 1);
      return true;
    }
    break;
  default: break;
  }
  return QDialog::eventFilter(watched, event);
}
