/*
 * Builds the common window of a settings dialog: a name box, a caption and value editor, a list of
 * entries and the list's menu. A derived dialog adds its own menu commands, calls finishMenu,
 * fills the rows with addEntryItem and ends loading with clearChanged. Showing an entry runs
 * between beginShow and endShow, and the overrides of the virtual methods move values between the
 * editor and the entries. Two flags carry the change state: shownDiffers_ for the entry now in the
 * editor and sticky_ for what must outlast it. Their union enables btnOK and decides whether
 * reject asks.
 */
#include "SettingsListDialog.h"

#include "GlobalUMessages.h"
#include "OperationFrame.h"
#include "QorListView.h"
#include "QorValueListEditor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TSettingsListDialog::TSettingsListDialog(const QString& objectName, const QString& title,
                                         const QString& listObjectName, const QString& listCaption,
                                         const QString& deleteQuestion, int characteristicsKind, QWidget* parent)
    : QDialog(parent), kind_(characteristicsKind), deleteQuestion_(deleteQuestion)
{
  setObjectName(objectName);
  setWindowTitle(title);

  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Наименование на операцията:"), this));
  top->addWidget(EditName, 1);

  ValueList = new TQorValueListEditor(this);
  ValueList->setObjectName(QStringLiteral("ValueList"));
  ValueList->horizontalHeader()->setStretchLastSection(true);
  ValueList->verticalHeader()->hide();
  ValueList->setColumnWidth(0, 140);
  auto* settingsBox = new QGroupBox(QStringLiteral("Настройки"), this);
  (new QVBoxLayout(settingsBox))->addWidget(ValueList);

  EntryList = new TQorListView(this);
  EntryList->setObjectName(listObjectName);
  EntryList->AddColumn(QString(), 220);
  EntryList->setHeaderHidden(true);
  EntryList->header()->setStretchLastSection(true);
  auto* listBox = new QGroupBox(listCaption, this);
  (new QVBoxLayout(listBox))->addWidget(EntryList);

  auto* splitter = new QSplitter(this);
  splitter->addWidget(settingsBox);
  splitter->addWidget(listBox);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  layout->addLayout(DialogButtonRow(this, btnOK, btnCancel));
  resize(680, 440);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));

  // textEdited reports typing only, so a name set by code during loading does not count as a
  // change.
  connect(EditName, &QLineEdit::textEdited, this, &TSettingsListDialog::markChanged);
  // The lambda puts off the virtual call until the click, when the derived dialog that implements
  // keepChanges exists.
  connect(btnOK, &QPushButton::clicked, this, [this] { keepChanges(); });
  connect(btnCancel, &QPushButton::clicked, this, &TSettingsListDialog::reject);
}

TSettingsListDialog::~TSettingsListDialog() = default;

QAction* TSettingsListDialog::addMenuItem(const QString& caption, const QKeySequence& keys,
                                          const std::function<void()>& command)
{
  QAction* a = PopupMenu->addAction(caption, this, command);
  a->setShortcut(keys);
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The action belongs to the list as well as to the menu: with this shortcut context the keys
  // work only while a widget holding the action, or a child of it, has the focus.
  EntryList->addAction(a);
  return a;
}

// Must run once before UpdateActions or clearChanged, because both use the three actions created
// here. Commands that should stand above these in the menu are added earlier with addMenuItem.
void TSettingsListDialog::finishMenu()
{
  actDelete = addMenuItem(QStringLiteral("Изтриване"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                          [this] { DeleteSelected(); });
  PopupMenu->addSeparator();
  actFind = PopupMenu->addAction(QStringLiteral("Търсене"), EntryList, &TQorListView::Find);
  actFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  actFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  EntryList->addAction(actFind);
  actFindNext = PopupMenu->addAction(QStringLiteral("Търси следващ"), EntryList, &TQorListView::FindNext);
  actFindNext->setShortcut(QKeySequence(Qt::Key_F3));
  actFindNext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  EntryList->addAction(actFindNext);
  EntryList->PopupMenu = PopupMenu;
  connect(PopupMenu, &QMenu::aboutToShow, this, &TSettingsListDialog::UpdateActions);
}

QTreeWidgetItem* TSettingsListDialog::addEntryItem(const QString& caption, const void* entry, int index)
{
  auto* item = new QTreeWidgetItem;
  item->setText(0, caption);
  // The row keeps only the entry's address as an integer and does not own the entry; entryOfItem
  // turns it back into a pointer.
  item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(entry)));
  if (index < 0)
    EntryList->addTopLevelItem(item);
  else
    EntryList->insertTopLevelItem(index, item);
  return item;
}

void* TSettingsListDialog::entryOfItem(QTreeWidgetItem* item)
{
  return item ? reinterpret_cast<void*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void TSettingsListDialog::selectRow(int index) { SelectListRow(EntryList, index); }

QTreeWidgetItem* TSettingsListDialog::beginShow()
{
  // An edit of the entry being left moves into sticky_ before shownDiffers_ is reset. After
  // editing entry A and selecting B, shownDiffers_ is false but Changed() still returns true.
  if (shownDiffers_)
    sticky_ = true;
  shownDiffers_ = false;
  // Stays true until endShow, so each beginShow needs its endShow, also when it returns nullptr.
  filling_ = true;
  ValueList->setRowCount(0);
  const QList<QTreeWidgetItem*> selected = EntryList->selectedItems();
  return selected.size() == 1 ? selected.first() : nullptr;
}

void TSettingsListDialog::endShow()
{
  filling_ = false;
  updateOK();
}

QToolButton* TSettingsListDialog::addCellButton(int row, const QString& objectName)
{
  // The value cell of the row must exist already, since its flags are changed at once.
  QTableWidgetItem* cell = ValueList->item(row, 1);
  cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
  auto* button = new QToolButton(ValueList);
  button->setObjectName(objectName);
  button->setText(QStringLiteral("..."));
  auto* holder = new QWidget(ValueList);
  auto* h = new QHBoxLayout(holder);
  h->setContentsMargins(0, 0, 0, 0);
  h->addStretch();
  h->addWidget(button);
  ValueList->setCellWidget(row, 1, holder);
  return button;
}

void TSettingsListDialog::markChanged()
{
  sticky_ = true;
  updateOK();
}

void TSettingsListDialog::updateOK() { btnOK->setEnabled(Changed()); }

void TSettingsListDialog::clearChanged()
{
  sticky_ = false;
  shownDiffers_ = false;
  updateOK();
  UpdateActions();
}

void TSettingsListDialog::UpdateActions()
{
  const QList<QTreeWidgetItem*> selected = EntryList->selectedItems();
  const bool any = EntryList->topLevelItemCount() > 0;
  updateEditActions(selected);
  actDelete->setEnabled(!selected.isEmpty());
  actFind->setEnabled(any);
  actFindNext->setEnabled(any && EntryList->GetEnabledFindNext());
}

void TSettingsListDialog::DeleteSelected()
{
  const QList<QTreeWidgetItem*> selected = EntryList->SelectedInOrder();
  if (selected.isEmpty())
    return;
  if (MessageDlgQor(deleteQuestion_, mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  // The order matters: the editor is committed while its entry still exists, the position is read
  // while the rows are still there, and the shown entry is forgotten before removeEntry can take
  // it away.
  commitShown();
  const int position = EntryList->indexOfTopLevelItem(selected.first());
  forgetShown();
  {
    // Keeps the list's signals quiet while rows go one by one, so no handler runs on a
    // half-deleted selection. The block ends before the new row is selected.
    const QSignalBlocker block(EntryList);
    for (QTreeWidgetItem* item : selected) {
      // removeEntry needs the row to find its entry, so the row is deleted after it.
      removeEntry(item);
      delete item;
    }
  }
  // Deleting rows 1 and 3 of five gives position 1 with three rows left, so row 1 is selected.
  // Deleting only row 4 gives min(4, 3) = 3, the new last row; an emptied list gives -1.
  selectRow(std::min(position, EntryList->topLevelItemCount() - 1));
  showSelected();
  UpdateActions();
  markChanged();
}

void TSettingsListDialog::reject()
{
  // Brings in what is still in the editor before Changed() is asked.
  commitShown();
  // The discard branch calls the base reject directly; calling this override again would repeat
  // the question.
  CloseAfterQuestion(Changed(), [this] { keepChanges(); }, [this] { QDialog::reject(); });
}

void TSettingsListDialog::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (EntryList->topLevelItemCount() > 0 && EntryList->selectedItems().isEmpty())
    selectRow(0);
  EntryList->setFocus();
}
