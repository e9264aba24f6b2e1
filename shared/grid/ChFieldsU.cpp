/*
 * Lets the user build an ordered choice of grid fields by copying items from a left list to a
 * right one, then writes that choice back to the grid. fill() loads both lists from the grid and
 * its data set, and the editing methods work on the lists alone. Save() picks the Apply method of
 * the current mode, and that is where the grid changes. The field index held in each item ties the
 * two lists together, so the data set's field order must stay the same while the dialog is open.
 * Buttons, drag and drop, double clicks and keys all lead to the same editing methods.
 */
#include "ChFieldsU.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorDBGridVisibleFieldsU.h"
#include "QorDialogs.h"
#include "QorListView.h"
#include "StoreForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Internal::ChFieldsUImpl {

QString modeCaption(int mode)
{
  switch (mode) {
  case TChFields::mSort: return QStringLiteral("Селекция на полета за сортиране");
  case TChFields::mFilter: return QStringLiteral("Селекция на полета за филтър");
  default: return QStringLiteral("Селекция на видими полета");
  }
}

QString rightHeading(int mode)
{
  switch (mode) {
  case TChFields::mSort: return QStringLiteral("Полета за сортиране");
  case TChFields::mFilter: return QStringLiteral("Полета за филтър");
  default: return QStringLiteral("Видими полета");
  }
}

// The null test sits in the loop condition, so a null data set gives -1 just like an unknown name.
// The comparison is exact, including case.
int fieldIndexOf(const DataSet* ds, const QString& name)
{
  for (int i = 0; ds && i < ds->fieldCount(); ++i)
    if (ds->field(i)->fieldName() == name)
      return i;
  return -1;
}

// ApplyGridSortFields compares the item text with "True" when it reads the direction back, so the
// two must change together.
QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace Internal::ChFieldsUImpl

using namespace Internal::ChFieldsUImpl;

// The font is copied, so the caller's pointer need not outlive the call. A null pointer leaves
// HasFont false and Font at its default.
TFieldData::TFieldData(int index, int width, bool customLook, const QColor& color, const QFont* font)
    : Index(index), Width(width), Color(color), CustomLook(customLook)
{
  if (font) {
    Font = *font;
    HasFont = true;
  }
}

// A null item, or one without stored data, gives a default TFieldData with Index -1, which the
// Apply methods skip.
TFieldData ItemFieldData(const QTreeWidgetItem* item)
{
  return item ? item->data(0, Qt::UserRole).value<TFieldData>() : TFieldData();
}

void SetItemFieldData(QTreeWidgetItem* item, const TFieldData& data)
{
  item->setData(0, Qt::UserRole, QVariant::fromValue(data));
}

TChFields::TChFields(TQorDBGrid* grid, int mode, QWidget* parent)
    : QDialog(parent), grid_(grid), mode_(mode)
{
  setObjectName(QStringLiteral("ChFields"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setProperty("Tag", mode);
  setProperty("HelpContext", 20210);
  setWindowTitle(modeCaption(mode));
  resize(560, 420);

  auto* main = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  main->addLayout(lists, 1);

  auto* leftPanel = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(leftPanel);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  Label1 = new QLabel(QStringLiteral("Всички полета"), leftPanel);
  ListView1 = new TQorListView(leftPanel);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  leftLayout->addWidget(Label1);
  leftLayout->addWidget(ListView1, 1);
  lists->addWidget(leftPanel, 1);

  auto* buttons = new QVBoxLayout;
  const auto button = [this, buttons](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  buttons->addStretch();
  btnAdd = button("btnAdd", QStringLiteral("Добавяне на поле"));
  btnAddAll = button("btnAddAll", QStringLiteral("Добавяне на всички полета"));
  btnRemove = button("btnRemove", QStringLiteral("Премахване на поле"));
  btnRemoveAll = button("btnRemoveAll", QStringLiteral("Премахване на всички полета"));
  btnUp = button("btnUp", QStringLiteral("Преместване нагоре"));
  btnDown = button("btnDown", QStringLiteral("Преместване надолу"));
  btnTable = button("btnTable", QStringLiteral("Табличен избор на видими полета"));
  btnTable->setVisible(mode == mVisible);
  buttons->addStretch();
  lists->addLayout(buttons);

  rightPanel_ = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(rightPanel_);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  Label2 = new QLabel(rightHeading(mode), rightPanel_);
  ListView2 = new TQorListView(rightPanel_);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  chbLockSort = new QCheckBox(QStringLiteral("Заключена сортировка"), rightPanel_);
  chbLockSort->setObjectName(QStringLiteral("chbLockSort"));
  chbLockSort->setVisible(mode == mSort);
  rightLayout->addWidget(Label2);
  rightLayout->addWidget(ListView2, 1);
  rightLayout->addWidget(chbLockSort);
  // The two lists share the width (the right one a little more).
  lists->addWidget(rightPanel_, 1);

  auto* bottom = new QHBoxLayout;
  btnSave = new QPushButton(QStringLiteral("Запис"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnSave->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  bottom->addStretch(1);
  bottom->addWidget(btnSave);
  bottom->addStretch(1);
  bottom->addWidget(btnCancel);
  bottom->addStretch(1);
  main->addLayout(bottom);

  if (mode == mSort) {
    ListView2->setColumnWidth(0, 180);
    ListView2->headerItem()->setText(0, QStringLiteral("Поле"));
    ListView2->AddColumn(QStringLiteral("Низходящ"), 64, true);
    ListView2->setHeaderHidden(false);
    ListView2->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView2->setAllColumnsShowFocus(true);
  }

  // Drag and drop: left onto right adds, right onto left removes, inside the right list moves.
  ListView1->DragAccept = daByEvent;
  // The left list takes drops from the right list alone, since its own order is not part of the
  // choice.
  ListView1->OnDragOver = [this](QWidget* source) { return source == ListView2; };
  ListView1->OnDragDrop = [this](QWidget* source, QTreeWidgetItem*) {
    if (source == ListView2)
      RemoveSelected();
  };
  ListView2->DragAccept = daByEvent;
  ListView2->OnDragOver = [this](QWidget* source) { return source == ListView1 || source == ListView2; };
  // A drop on an item inserts ahead of it, and a drop on empty space has no target and passes -1,
  // which appends. A drop from the right list itself adds nothing here.
  ListView2->OnDragDrop = [this](QWidget* source, QTreeWidgetItem* target) {
    if (source == ListView1)
      AddSelected(target ? ListView2->indexOfTopLevelItem(target) : -1);
  };

  // The lambda discards the bool that clicked() carries. Connected directly, false would convert
  // to index 0 and put the fields at the top instead of the end.
  connect(btnAdd, &QPushButton::clicked, this, [this] { AddSelected(); });
  connect(btnAddAll, &QPushButton::clicked, this, &TChFields::AddAll);
  connect(btnRemove, &QPushButton::clicked, this, &TChFields::RemoveSelected);
  connect(btnRemoveAll, &QPushButton::clicked, this, &TChFields::RemoveAll);
  connect(btnUp, &QPushButton::clicked, this, &TChFields::MoveUp);
  connect(btnDown, &QPushButton::clicked, this, &TChFields::MoveDown);
  connect(btnTable, &QPushButton::clicked, this, &TChFields::TableChoice);
  connect(btnSave, &QPushButton::clicked, this, &TChFields::Save);
  SetDialogAcceptButton(btnSave);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
  connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) {
    // A double click on the "Низходящ" box ticks it; elsewhere it removes.
    if (!ListView2->ColumnCheckBox(column))
      RemoveSelected();
  });
  // Focus, resize and key events of both lists go through eventFilter before the lists handle
  // them.
  for (TQorListView* list : {ListView1, ListView2}) {
    list->installEventFilter(this);
  }

  fill();
  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
}

TChFields::~TChFields() = default;

// The dialog is created without a parent, so nothing else frees it. AddTag1 has to be set before
// the first show, because showEvent loads the stored settings then.
TChFields* TChFields::SetVissibleFields(TQorDBGrid* grid, int addTag1)
{
  auto* f = new TChFields(grid, mVisible, nullptr);
  f->StoreForm1->AddTag1 = addTag1;
  return f;
}

TChFields* TChFields::SetSortFields(TQorDBGrid* grid) { return new TChFields(grid, mSort, nullptr); }

TChFields* TChFields::SetFilterFields(TQorDBGrid* grid) { return new TChFields(grid, mFilter, nullptr); }

// Without a grid or a data set both lists stay empty. Items refer to fields by their index in the
// data set, not by grid column, so hidden or reordered columns do not disturb the match.
void TChFields::fill()
{
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  if (!ds)
    return;
  const auto makeItem = [](const QString& caption, const TFieldData& data) {
    auto* item = new QTreeWidgetItem(QStringList{caption});
    SetItemFieldData(item, data);
    return item;
  };
  DataSetTableModel* model = grid_->Model();
  if (mode_ == mVisible || mode_ == mFilter) {
    for (int i = 0; i < ds->fieldCount(); ++i)
      if (ds->field(i)->visible)
        ListView1->addTopLevelItem(makeItem(ds->field(i)->displayLabel(), TFieldData(i, -1, false, QColor(), nullptr)));
  }
  // The right list starts as the grid's present columns in their order, each with its current
  // width, colour and font. A column whose field is not in the data set is left out.
  if (mode_ == mVisible) {
    for (int c = 0; model && c < grid_->ColumnCount(); ++c) {
      const GridColumn* col = model->columnAt(c);
      const int i = fieldIndexOf(ds, col->fieldName);
      if (i < 0)
        continue;
      ListView2->addTopLevelItem(makeItem(ds->field(i)->displayLabel(),
                                          TFieldData(i, grid_->columnWidth(c), true, col->color,
                                                     col->hasFont ? &col->font : nullptr)));
    }
    // A field removed and added again keeps its look.
    for (int r = 0; r < ListView1->topLevelItemCount(); ++r) {
      // copyToRight copies the left item's data, so the look must be stored on the left as well.
      // Left items without a column keep width -1 and no custom look.
      QTreeWidgetItem* left = ListView1->topLevelItem(r);
      if (QTreeWidgetItem* right = RightItemOf(ItemFieldData(left).Index))
        SetItemFieldData(left, ItemFieldData(right));
    }
  } else if (mode_ == mSort) {
    // In the sort mode the left list comes from the grid's columns instead of from all visible
    // fields. A MemDataSet may sort by a field of any kind, while other data sets offer only
    // fields of kind Data.
    const bool mem = dynamic_cast<MemDataSet*>(ds) != nullptr;
    for (int c = 0; model && c < grid_->ColumnCount(); ++c) {
      const int i = fieldIndexOf(ds, model->columnAt(c)->fieldName);
      // LeftItemOf keeps a field shown by two columns from being listed twice.
      if (i < 0 || (!mem && ds->field(i)->kind != FieldKind::Data) || LeftItemOf(i))
        continue;
      ListView1->addTopLevelItem(makeItem(ds->field(i)->displayLabel(), TFieldData(i, -1, false, QColor(), nullptr)));
    }
    // The right list follows the order of the grid's sort list, since that order decides which
    // field sorts first. Column 1 carries the direction as text.
    for (const TSortInfo& e : grid_->SortList()) {
      const int i = fieldIndexOf(ds, e.FieldName);
      if (i < 0)
        continue;
      QTreeWidgetItem* item = makeItem(ds->field(i)->displayLabel(), TFieldData(i, -1, false, QColor(), nullptr));
      item->setText(1, boolText(e.Descending));
      ListView2->addTopLevelItem(item);
    }
    chbLockSort->setChecked(grid_->SortLocked);
  } else {
    for (const QString& name : grid_->FdFilterFieldNames) {
      const int i = fieldIndexOf(ds, name);
      // Names no longer in the data set and repeated names are dropped, so the list holds each
      // field once.
      if (i >= 0 && !RightItemOf(i))
        ListView2->addTopLevelItem(makeItem(ds->field(i)->displayLabel(), TFieldData(i, -1, false, QColor(), nullptr)));
    }
  }
}

// Matches by field index and not by caption, because two fields may have the same display label.
QTreeWidgetItem* TChFields::RightItemOf(int fieldIndex) const
{
  for (int r = 0; r < ListView2->topLevelItemCount(); ++r)
    if (ItemFieldData(ListView2->topLevelItem(r)).Index == fieldIndex)
      return ListView2->topLevelItem(r);
  return nullptr;
}

QTreeWidgetItem* TChFields::LeftItemOf(int fieldIndex) const
{
  for (int r = 0; r < ListView1->topLevelItemCount(); ++r)
    if (ItemFieldData(ListView1->topLevelItem(r)).Index == fieldIndex)
      return ListView1->topLevelItem(r);
  return nullptr;
}

// The left item stays where it is and the right list gets its own copy with the same field data.
// In the sort mode a new entry starts as ascending. An index below 0 or past the end appends.
QTreeWidgetItem* TChFields::copyToRight(QTreeWidgetItem* left, int index)
{
  auto* item = new QTreeWidgetItem(QStringList{left->text(0)});
  SetItemFieldData(item, ItemFieldData(left));
  if (mode_ == mSort)
    item->setText(1, boolText(false));
  if (index < 0 || index > ListView2->topLevelItemCount())
    ListView2->addTopLevelItem(item);
  else
    ListView2->insertTopLevelItem(index, item);
  return item;
}

// Fields already on the right are skipped and do not advance the index. Example: B and C dropped
// at index 1 into A, D go to rows 1 and 2 and give A, B, C, D. Without the increment C would land
// ahead of B.
void TChFields::AddSelected(int index)
{
  QTreeWidgetItem* last = nullptr;
  for (QTreeWidgetItem* left : ListView1->SelectedInOrder()) {
    if (RightItemOf(ItemFieldData(left).Index))
      continue;
    last = copyToRight(left, index);
    if (index >= 0)
      ++index;
  }
  if (last)
    ListView2->scrollToItem(last);
}

// Adds the missing fields at the end in left-list order. Entries already chosen keep their place
// and, in the sort mode, their direction.
void TChFields::AddAll()
{
  for (int r = 0; r < ListView1->topLevelItemCount(); ++r) {
    QTreeWidgetItem* left = ListView1->topLevelItem(r);
    if (!RightItemOf(ItemFieldData(left).Index))
      copyToRight(left, -1);
  }
}

void TChFields::RemoveSelected()
{
  const QList<QTreeWidgetItem*> selected = ListView2->SelectedInOrder();
  if (selected.isEmpty())
    return;
  // Computes the row that will hold the item after the last removed one. With rows 1 and 4
  // selected it is 4 - 2 + 1 = 3, and old row 5 does sit at row 3 once both are gone. It must be
  // worked out before the items are deleted.
  const int at = ListView2->indexOfTopLevelItem(selected.last()) - int(selected.size()) + 1;
  // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
  for (QTreeWidgetItem* item : selected)
    delete item;
  const int count = ListView2->topLevelItemCount();
  if (count > 0) {
    // The clamp covers a removal at the end of the list, where the computed row no longer exists
    // and the new last row is chosen. Selecting a row lets repeated presses remove one field after
    // another.
    QTreeWidgetItem* next = ListView2->topLevelItem(std::clamp(at, 0, count - 1));
    ListView2->clearSelection();
    ListView2->setCurrentItem(next);
    next->setSelected(true);
  }
}

// A left field that is not chosen gives nullptr, and deleting that does nothing. The left items
// themselves stay.
void TChFields::RemoveLeftSelectedFromRight()
{
  for (QTreeWidgetItem* left : ListView1->SelectedInOrder())
    delete RightItemOf(ItemFieldData(left).Index);
}

void TChFields::RemoveAll() { ListView2->clear(); }

// A selection starting at row 0 returns false without a message, even when it has gaps, because
// that test comes first.
bool TChFields::MoveUp()
{
  const QList<QTreeWidgetItem*> selected = ListView2->SelectedInOrder();
  if (selected.isEmpty())
    return false;
  const int first = ListView2->indexOfTopLevelItem(selected.first());
  const int last = ListView2->indexOfTopLevelItem(selected.last());
  if (first == 0)
    return false;
  // The selection is consecutive when its span equals its size. Rows 2, 3 and 4 give 4 - 2 + 1 = 3
  // and pass; rows 2 and 4 also span 3 but count 2, so they are refused.
  if (last - first + 1 != selected.size()) {
    MessageDlgQor(QStringLiteral("Изберете последователни полета"), mtInformation, mbOK, 0);
    return false;
  }
  ListView2->MoveFields(first - 1);
  return true;
}

bool TChFields::MoveDown()
{
  const QList<QTreeWidgetItem*> selected = ListView2->SelectedInOrder();
  if (selected.isEmpty())
    return false;
  const int first = ListView2->indexOfTopLevelItem(selected.first());
  const int last = ListView2->indexOfTopLevelItem(selected.last());
  // Catches the last row selected on its own. The test of last further down stops a longer block
  // that already touches the bottom, after the check for gaps.
  if (first == ListView2->topLevelItemCount() - 1)
    return false;
  if (last - first + 1 != selected.size()) {
    MessageDlgQor(QStringLiteral("Изберете последователни полета"), mtInformation, mbOK, 0);
    return false;
  }
  if (last == ListView2->topLevelItemCount() - 1)
    return false;
  // The target row is counted with the block still in place. For rows 1 and 2 it is 4, just past
  // row 3, so row 3 ends up above the block.
  ListView2->MoveFields(last + 2);
  return true;
}

// Replaces the grid's columns with the chosen fields and carries the sort over. The sort is copied
// first, while the old columns still stand, and is put back once the new ones and their widths are
// set.
void TChFields::ApplyGridVisibleFields()
{
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  if (!ds)
    return;
  std::vector<std::pair<QString, bool>> sort;
  for (const TSortInfo& e : grid_->SortList())
    sort.emplace_back(e.FieldName, e.Descending);
  const bool filtered = ds->filtered();
  // An empty right list does not mean an empty grid: every field of the left list becomes a column
  // instead.
  TQorListView* from = ListView2->topLevelItemCount() > 0 ? ListView2 : ListView1;
  std::vector<GridColumn> columns;
  std::vector<int> widths;
  for (int r = 0; r < from->topLevelItemCount(); ++r) {
    const TFieldData d = ItemFieldData(from->topLevelItem(r));
    // Guards field() against an item without data or an index past the end of the field list.
    if (d.Index < 0 || d.Index >= ds->fieldCount())
      continue;
    GridColumn c;
    c.fieldName = ds->field(d.Index)->fieldName();
    // Without CustomLook the column keeps the defaults of GridColumn, so a field that had no
    // column before does not get a stored colour or font.
    if (d.CustomLook) {
      c.color = d.Color;
      c.font = d.Font;
      c.hasFont = d.HasFont;
    }
    // Both vectors grow together, so widths[c] belongs to columns[c] even when some items were
    // skipped.
    columns.push_back(c);
    widths.push_back(d.Width);
  }
  // The columns are rebuilt on the whole table; its filter comes back also after a failure.
  ds->setFiltered(false);
  try {
    grid_->SetColumns(columns);
  } catch (...) {
    ds->setFiltered(filtered);
    throw;
  }
  ds->setFiltered(filtered);
  // Widths of 0 or less are not applied, so a newly added field with -1 keeps the width the grid
  // gave it. The second bound covers a grid that ends up with fewer columns than were passed.
  for (int c = 0; c < int(widths.size()) && c < grid_->ColumnCount(); ++c)
    if (widths[std::size_t(c)] > 0)
      grid_->setColumnWidth(c, widths[std::size_t(c)]);
  // A sort field that lost its column is dropped and the others keep their order and direction.
  // With no earlier sort, this step is skipped altogether.
  if (!sort.empty()) {
    grid_->ClearSort();
    for (const auto& [name, descending] : sort)
      if (grid_->FindColumnByName(name) >= 0)
        grid_->AddSortColumn(name, descending);
    grid_->ApplySort();
  }
}

// The old sort is cleared first, so an empty right list leaves the grid unsorted. Entries are
// added from top to bottom, which makes the first row the leading sort field. A field without a
// grid column is passed over.
void TChFields::ApplyGridSortFields()
{
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  if (!ds)
    return;
  grid_->ClearSort();
  for (int r = 0; r < ListView2->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = ListView2->topLevelItem(r);
    const TFieldData d = ItemFieldData(item);
    if (d.Index < 0 || d.Index >= ds->fieldCount())
      continue;
    const QString name = ds->field(d.Index)->fieldName();
    if (grid_->FindColumnByName(name) < 0)
      continue;
    grid_->AddSortColumn(name, item->text(1).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0);
  }
  grid_->SortLocked = chbLockSort->isChecked();
  grid_->ApplySort();
}

// Rebuilds the grid's list of filter field names in right-list order; an empty list clears it. The
// callback, when set, runs after the names are complete so that it sees the new choice.
void TChFields::ApplyGridFilterFields()
{
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  if (!ds)
    return;
  grid_->FdFilterFieldNames.clear();
  for (int r = 0; r < ListView2->topLevelItemCount(); ++r) {
    const TFieldData d = ItemFieldData(ListView2->topLevelItem(r));
    if (d.Index >= 0 && d.Index < ds->fieldCount())
      grid_->FdFilterFieldNames.append(ds->field(d.Index)->fieldName());
  }
  if (grid_->OnRefreshFdFilterInfo)
    grid_->OnRefreshFdFilterInfo(*grid_);
}

// An EQorException is shown and the dialog stays open with its lists intact, so the user can
// correct the choice or cancel. accept() is reached only after the Apply method has returned
// normally.
void TChFields::Save()
{
  try {
    if (mode_ == mVisible)
      ApplyGridVisibleFields();
    else if (mode_ == mSort)
      ApplyGridSortFields();
    else
      ApplyGridFilterFields();
  } catch (const EQorException& e) {
    ShowExceptionMsg(e);
    return;
  }
  accept();
}

// The table works on the two lists of this dialog, so both must outlive it; exec() blocks until it
// closes.
void TChFields::TableChoice()
{
  TQorDBGridVisibleFields table(this, grid_, ListView1, ListView2, StoreForm1->AddTag1);
  table.exec();
}

// Gives the keyboard commands something to act on. An existing selection is left alone, and an
// empty list stays without one.
void TChFields::selectFirstIfNone(TQorListView* list)
{
  if (list->topLevelItemCount() > 0 && list->selectedItems().isEmpty()) {
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
  }
}

// Stored settings are loaded at the first show only, so showing the dialog again does not undo
// changes made since. The rows are selected after that, and the focus starts on the left list.
void TChFields::showEvent(QShowEvent* e)
{
  if (!loaded_) {
    loaded_ = true;
    StoreForm1->Load(OperatorID);
  }
  QDialog::showEvent(e);
  selectFirstIfNone(ListView1);
  selectFirstIfNone(ListView2);
  ListView1->setFocus();
}

// Saving, cancelling and closing the window all pass through here, so the stored settings are
// written even when the choice is discarded. A dialog that was never shown has loaded nothing and
// writes nothing.
void TChFields::done(int result)
{
  if (loaded_)
    StoreForm1->Save(OperatorID);
  QDialog::done(result);
}

void TChFields::layoutColumns()
{
  for (TQorListView* list : {ListView1, ListView2}) {
    if (mode_ == mSort && list == ListView2) {
      int others = 0;
      for (int c = 1; c < list->columnCount(); ++c)
        others += list->columnWidth(c);
      // The field column takes what the other columns leave, less 21 pixels. A list 400 wide with
      // a 64 wide direction column gives 400 - 64 - 21 = 315. The floor of 40 keeps the column
      // visible in a very narrow list.
      list->setColumnWidth(0, std::max(40, list->width() - others - 21));
    } else {
      list->setColumnWidth(0, std::max(40, list->width() - 41));
    }
  }
}

void TChFields::resizeEvent(QResizeEvent* e)
{
  QDialog::resizeEvent(e);
  layoutColumns();
}

// Focus and resize events are only observed and still reach the list. A handled key returns true,
// which keeps the tree from also using it to move its current row or scroll.
bool TChFields::eventFilter(QObject* watched, QEvent* event)
{
  auto* list = qobject_cast<TQorListView*>(watched);
  if (list && event->type() == QEvent::FocusIn)
    selectFirstIfNone(list);
  if (list && event->type() == QEvent::Resize)
    layoutColumns(); // the columns fill their lists
  if (!list || event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  // Dropping the other modifier bits, such as the keypad one, makes the keypad arrows match
  // Qt::NoModifier like the ordinary arrows.
  const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int key = k->key();
  // Enter and Esc go through the buttons, so they take the same path as a mouse click, whichever
  // list has the focus and whatever modifiers are held.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    btnSave->click();
    return true;
  }
  if (key == Qt::Key_Escape) {
    btnCancel->click();
    return true;
  }
  if (list == ListView1) {
    if (key == Qt::Key_Right && m == Qt::NoModifier) {
      AddSelected();
      return true;
    }
    if (key == Qt::Key_Right && m == Qt::ControlModifier) {
      AddAll();
      return true;
    }
    // Left in the left list removes the matching entries on the right, so a choice can be undone
    // without changing the focus.
    if (key == Qt::Key_Left && m == Qt::NoModifier) {
      RemoveLeftSelectedFromRight();
      return true;
    }
  } else {
    if (key == Qt::Key_Left && m == Qt::NoModifier) {
      RemoveSelected();
      return true;
    }
    if (key == Qt::Key_Up && m == Qt::ControlModifier) {
      MoveUp();
      return true;
    }
    if (key == Qt::Key_Down && m == Qt::ControlModifier) {
      MoveDown();
      return true;
    }
  }
  // Ctrl+Left empties the right list from either list, which is why it stands after the branches
  // for each one.
  if (key == Qt::Key_Left && m == Qt::ControlModifier) {
    RemoveAll();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
