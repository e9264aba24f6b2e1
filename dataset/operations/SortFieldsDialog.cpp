/*
 * Lets the user pick and order the sort fields of a data set by moving entries between two lists.
 * Rows in both lists carry the field name under Qt::UserRole, while the caption is only for
 * display; the second column of SortFields holds the descending mark as the text True or False.
 * Buttons, double clicks, keys and drops lead to the same few methods, and additions pass through
 * appendField, which keeps a field from being chosen twice. The chosen list itself is the state:
 * LoadSettings fills it from the XML through TSortSetData, and SaveSettings reads it back row by
 * row.
 */
#include "SortFieldsDialog.h"

#include "DataSet.h"
#include "OperationFrame.h"
#include "GlobalUMessages.h"
#include "QorListView.h"
#include "SortSetData.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Internal::SortFieldsDialogImpl {

QToolButton* toolButton(QWidget* parent, const QString& text, const QString& hint, const char* name)
{
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

TQorListView* fieldList(QWidget* parent, const char* name, bool checkBox)
{
  auto* list = new TQorListView(parent);
  list->setObjectName(QString::fromLatin1(name));
  // The list starts with its one "Поле" column; the box column comes second.
  list->headerItem()->setText(0, QStringLiteral("Поле"));
  list->setColumnWidth(0, 200);
  if (checkBox)
    list->AddColumn(QStringLiteral("Низходящо"), 80, true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setRootIsDecorated(false);
  return list;
}

} // namespace Internal::SortFieldsDialogImpl

using namespace Internal::SortFieldsDialogImpl;

TSortFieldsSettings::TSortFieldsSettings(DataSet* dataSet, QWidget* parent) : QDialog(parent), dataSet_(dataSet)
{
  setObjectName(QStringLiteral("SortFieldsSettings"));
  setWindowTitle(QStringLiteral("Селекция на видими полета"));
  setWindowFlags(windowFlags() | Qt::Tool);
  setSizeGripEnabled(true);

  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  AllFields = fieldList(this, "AllFields", false);
  SortFields = fieldList(this, "SortFields", true);
  btnAdd = toolButton(this, QStringLiteral(">"), QStringLiteral("Добавяне на поле"), "btnAdd");
  btnAddAll = toolButton(this, QStringLiteral(">>"), QStringLiteral("Добавяне на всички полета"), "btnAddAll");
  btnRemove = toolButton(this, QStringLiteral("<"), QStringLiteral("Премахване на поле"), "btnRemove");
  btnRemoveAll = toolButton(this, QStringLiteral("<<"), QStringLiteral("Премахване на всички полета"), "btnRemoveAll");
  btnUp = toolButton(this, QStringLiteral("▲"), QStringLiteral("Преместване нагоре"), "btnUp");
  btnDown = toolButton(this, QStringLiteral("▼"), QStringLiteral("Преместване надолу"), "btnDown");
  QHBoxLayout* bottom = DialogButtonRow(this, btnOK, btnCancel, QStringLiteral("Запис"), QStringLiteral("Отказ"));

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Наименование на операцията:"), this));
  top->addWidget(EditName, 1);
  auto* middleButtons = new QVBoxLayout;
  middleButtons->addStretch();
  for (QToolButton* b : {btnAdd, btnAddAll, btnRemove, btnRemoveAll})
    middleButtons->addWidget(b);
  middleButtons->addStretch();
  auto* moveButtons = new QVBoxLayout;
  moveButtons->addStretch();
  moveButtons->addWidget(btnUp);
  moveButtons->addWidget(btnDown);
  moveButtons->addStretch();
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Всички полета"), this), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Видими полета"), this), 0, 2);
  lists->addWidget(AllFields, 1, 0);
  lists->addLayout(middleButtons, 1, 1);
  lists->addWidget(SortFields, 1, 2);
  lists->addLayout(moveButtons, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(lists, 1);
  layout->addLayout(bottom);
  resize(600, 400);

  // Without a data set the loop does not run and the list stays empty. Hidden fields are left out
  // here, though appendField can still choose one that the settings name.
  for (int i = 0; dataSet_ && i < dataSet_->fieldCount(); ++i) {
    const Field* f = dataSet_->field(i);
    if (!f->visible)
      continue;
    auto* item = new QTreeWidgetItem(AllFields, {f->displayLabel()});
    item->setData(0, Qt::UserRole, f->fieldName());
  }

  connect(btnAdd, &QToolButton::clicked, this, &TSortFieldsSettings::AddSelected);
  connect(btnAddAll, &QToolButton::clicked, this, &TSortFieldsSettings::AddAll);
  connect(btnRemove, &QToolButton::clicked, this, &TSortFieldsSettings::RemoveSelected);
  connect(btnRemoveAll, &QToolButton::clicked, this, &TSortFieldsSettings::RemoveAll);
  connect(btnUp, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
  connect(btnDown, &QToolButton::clicked, this, [this] { MoveSelected(1); });
  connect(AllFields, &QTreeWidget::itemDoubleClicked, this, &TSortFieldsSettings::AddSelected);
  connect(SortFields, &QTreeWidget::itemDoubleClicked, this, &TSortFieldsSettings::RemoveSelected);
  // Both lists send their events through eventFilter first, which is how the keys and the first
  // selection on focus are handled.
  AllFields->installEventFilter(this);
  SortFields->installEventFilter(this);
  // Drops: "Всички полета" takes items of "Видими полета" (they are removed);
  // "Видими полета" takes fields of "Всички полета" (inserted before the
  // item under the drop, at the end below the last) and its own items (the
  // list moves them; below the last item they go to the end).
  AllFields->DragAccept = daByEvent;
  AllFields->OnDragOver = [this](QWidget* source) { return source == SortFields; };
  AllFields->OnDragDrop = [this](QWidget* source, QTreeWidgetItem*) {
    // Deleting a tree item also takes it out of its list, so no separate removal is needed.
    if (source == SortFields)
      qDeleteAll(SortFields->SelectedInOrder());
  };
  SortFields->DragAccept = daByEvent;
  SortFields->OnDragOver = [this](QWidget* source) { return source == SortFields || source == AllFields; };
  SortFields->OnDragDrop = [this](QWidget* source, QTreeWidgetItem* target) {
    if (source == SortFields && !target) {
      SortFields->MoveFields(SortFields->topLevelItemCount());
      return;
    }
    if (source != AllFields)
      return;
    // The insertion point moves on with each field, so the dropped fields keep their order.
    // Dropping X and Y on B in A, B, C starts at 1: X goes to 1, Y to 2, giving A, X, Y, B, C.
    int at = target ? SortFields->indexOfTopLevelItem(target) : SortFields->topLevelItemCount();
    for (QTreeWidgetItem* item : AllFields->SelectedInOrder()) {
      const int before = SortFields->topLevelItemCount();
      appendField(item->data(0, Qt::UserRole).toString(), false);
      // appendField adds at the end or not at all, and the row count tells which. Only a row that
      // was really added is taken from index before and put at the drop point; a field already
      // chosen stays where it is and does not advance at.
      if (SortFields->topLevelItemCount() > before)
        SortFields->insertTopLevelItem(at++, SortFields->takeTopLevelItem(before));
    }
  };
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSortFieldsSettings::LoadSettings(const QString& settings)
{
  // The old content goes first, so empty settings leave an empty name and no chosen fields. Text
  // that is not XML raises from LoadFromXML after this point.
  SortFields->clear();
  EditName->clear();
  if (settings.trimmed().isEmpty())
    return;
  TSortSetData data(dataSet_);
  data.LoadFromXML(settings);
  // The default name is used only when the attribute is missing; a name stored as empty stays
  // empty.
  EditName->setText(data.HasDisplayName ? data.DisplayName : QStringLiteral("Сортиране"));
  for (const TSortField& f : data.Fields)
    appendField(f.name, f.descending);
}

QString TSortFieldsSettings::SaveSettings() const
{
  TSortSetData data(dataSet_);
  data.DisplayName = EditName->text();
  for (int i = 0; i < SortFields->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = SortFields->topLevelItem(i);
    // The box column is read as text, and anything other than True in any letter case counts as
    // ascending.
    data.Fields.append({item->data(0, Qt::UserRole).toString(),
                        item->text(1).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0});
  }
  return data.SaveToXML();
}

bool TSortFieldsSettings::chosen(const QString& name) const
{
  // Compares names without regard to case, so Town and TOWN count as the same field.
  for (int i = 0; i < SortFields->topLevelItemCount(); ++i)
    if (SortFields->topLevelItem(i)->data(0, Qt::UserRole).toString().compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Adds a field at the end of the chosen list, or silently does nothing when there is no data set,
// the data set has no such field, or the field is already chosen. The drop handler relies on this
// and compares the row count before and after.
void TSortFieldsSettings::appendField(const QString& name, bool descending)
{
  const Field* f = dataSet_ ? dataSet_->findField(name) : nullptr;
  if (!f || chosen(f->fieldName()))
    return;
  auto* item = new QTreeWidgetItem(SortFields, {f->displayLabel(), descending ? QStringLiteral("True")
                                                                                 : QStringLiteral("False")});
  // Stores the data set's own spelling of the name, not the one passed in, so later comparisons
  // and the saved XML use one form.
  item->setData(0, Qt::UserRole, f->fieldName());
}

void TSortFieldsSettings::AddSelected()
{
  // Fields come in list order rather than in the order they were clicked; those already chosen are
  // skipped by appendField.
  for (QTreeWidgetItem* item : AllFields->SelectedInOrder())
    appendField(item->data(0, Qt::UserRole).toString(), false);
}

void TSortFieldsSettings::AddAll()
{
  for (int i = 0; i < AllFields->topLevelItemCount(); ++i)
    appendField(AllFields->topLevelItem(i)->data(0, Qt::UserRole).toString(), false);
}

void TSortFieldsSettings::RemoveSelected()
{
  const QList<QTreeWidgetItem*> selected = SortFields->SelectedInOrder();
  if (selected.isEmpty())
    return;
  // The index that the row after the last selected one will have once the selection is gone. With
  // A to E and B and D selected this is 3 - 2 + 1 = 2, and in the remaining A, C, E that is E. It
  // must be worked out before the items are deleted.
  const int last = SortFields->indexOfTopLevelItem(selected.last()) - int(selected.size()) + 1;
  qDeleteAll(selected);
  const int count = SortFields->topLevelItemCount();
  if (count > 0) {
    // When the last row was among those removed there is no following row, so the new last one is
    // taken: removing E from A to E gives min(4, 3) = 3, which is D.
    QTreeWidgetItem* next = SortFields->topLevelItem(std::min(last, count - 1));
    SortFields->setCurrentItem(next);
    next->setSelected(true);
  }
}

void TSortFieldsSettings::RemoveAll() { SortFields->clear(); }

void TSortFieldsSettings::MoveSelected(int step)
{
  const QList<QTreeWidgetItem*> selected = SortFields->SelectedInOrder();
  if (selected.isEmpty())
    return;
  const int first = SortFields->indexOfTopLevelItem(selected.first());
  const int last = SortFields->indexOfTopLevelItem(selected.last());
  // A selection without gaps spans exactly as many rows as it has items: rows 1 to 3 give 3 - 1 +
  // 1 = 3, while rows 1 and 3 also span 3 but count 2.
  if (last - first + 1 != selected.size()) {
    MessageDlgQor(QStringLiteral("Изберете последователни полета"), mtInformation, mbOK, 0);
    return;
  }
  // The block already touches the edge it should move towards, so there is no neighbour to take.
  if ((step < 0 && first == 0) || (step > 0 && last == SortFields->topLevelItemCount() - 1))
    return;
  // The neighbour jumps over the block: the block keeps its order, checks and selection.
  const int from = step < 0 ? first - 1 : last + 1;
  // The target counts after the neighbour has been taken out. For a block at rows 2 and 3, moving
  // up takes row 1, the block slides to 1 and 2, and inserting at 3 lands just behind it. Moving
  // down takes row 4 and inserts it at 2, pushing the block to 3 and 4.
  const int to = step < 0 ? last : first;
  QTreeWidgetItem* neighbour = SortFields->takeTopLevelItem(from);
  SortFields->insertTopLevelItem(to, neighbour);
  // Keeps the neighbour out of the selection, so a repeated move still sees only the original
  // block.
  neighbour->setSelected(false);
}

void TSortFieldsSettings::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Gives each filled list a starting row, so the keys and buttons have something to act on; an
  // existing selection is kept.
  for (TQorListView* list : {AllFields, SortFields})
    if (list->topLevelItemCount() > 0 && list->selectedItems().isEmpty()) {
      list->setCurrentItem(list->topLevelItem(0));
      list->topLevelItem(0)->setSelected(true);
    }
}

bool TSortFieldsSettings::eventFilter(QObject* watched, QEvent* event)
{
  // A list that was empty when the dialog opened, or lost its selection since, gets its first row
  // selected on focus. Returning false lets the list handle the focus event too.
  if (event->type() == QEvent::FocusIn) {
    auto* list = qobject_cast<TQorListView*>(watched);
    if (list && list->topLevelItemCount() > 0 && list->selectedItems().isEmpty()) {
      list->setCurrentItem(list->topLevelItem(0));
      list->topLevelItem(0)->setSelected(true);
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress || (watched != AllFields && watched != SortFields))
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  const bool inAll = watched == AllFields;
  switch (key->key()) {
  case Qt::Key_Right:
    // Returning false passes the key on to the list, which then treats it as usual.
    if (!inAll)
      return false;
    ctrl ? AddAll() : AddSelected();
    return true;
  case Qt::Key_Left:
    // Ctrl+Left is tested before the list is, so it empties the chosen fields from either side.
    if (ctrl) {
      RemoveAll();
    } else if (!inAll) {
      RemoveSelected();
    } else if (QTreeWidgetItem* current = AllFields->currentItem()) {
      // The entry of the field selected in "Всички полета".
      const QString name = current->data(0, Qt::UserRole).toString();
      for (int i = 0; i < SortFields->topLevelItemCount(); ++i)
        if (SortFields->topLevelItem(i)->data(0, Qt::UserRole).toString() == name) {
          // A field is chosen at most once, so the search can stop at the first match. Taking the
          // item out passes its ownership here, hence the delete.
          delete SortFields->takeTopLevelItem(i);
          break;
        }
    }
    // The key is consumed even when nothing was removed, so the list does not react to it as well.
    return true;
  case Qt::Key_Up:
  case Qt::Key_Down:
    // Plain Up and Down stay with the list for moving through its rows.
    if (inAll || !ctrl)
      return false;
    MoveSelected(key->key() == Qt::Key_Up ? -1 : 1);
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter: accept(); return true;
  case Qt::Key_Escape: reject(); return true;
  default: return false;
  }
}
