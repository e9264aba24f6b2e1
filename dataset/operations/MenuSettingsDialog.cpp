/*
 * Edits a Menu element as a list of captions, with each row carrying its report definition as item
 * data. LoadSettings fills the controls through TMenuSetData, and SaveSettings rebuilds the
 * element from them. The list actions work on the selected rows and keep a row's caption and its
 * definition's Name in step. Every change by the user sets modified_, which decides whether
 * closing without OK asks a question.
 */
#include "MenuSettingsDialog.h"

#include "ExportFuncWrappers.h"
#include "GlobalUMessages.h"
#include "MenuSetData.h"
#include "OperationFrame.h"
#include "QorListView.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Internal::MenuSettingsDialogImpl {

// The data role, in column 0, under which a row holds its definition text.
constexpr int DefinitionRole = Qt::UserRole;

} // namespace Internal::MenuSettingsDialogImpl

using namespace Internal::MenuSettingsDialogImpl;

// The two tables are kept as plain pointers for the report editor, so they must live as long as
// the dialog can open it.
TMenuSettings::TMenuSettings(DataSet* source, DataSet* params, QWidget* parent)
    : QDialog(parent), source_(source), params_(params)
{
  setObjectName(QStringLiteral("MenuSettings"));
  setWindowTitle(QStringLiteral("Настройка на меню за избор"));
  setSizeGripEnabled(true);
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  cbCycle = new QCheckBox(QStringLiteral("Циклично повторение"), this);
  cbCycle->setObjectName(QStringLiteral("cbCycle"));
  cbCycle->setChecked(true);

  ListItems = new TQorListView(this);
  ListItems->setObjectName(QStringLiteral("ListItems"));
  ListItems->headerItem()->setText(0, QStringLiteral("Поле"));
  ListItems->setHeaderHidden(true);
  ListItems->header()->setStretchLastSection(true);
  ListItems->setRootIsDecorated(false);
  ListItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Covers changes made in the list itself, such as reordering by dragging, which pass through
  // none of the dialog's own actions.
  ListItems->OnModify = [this] { modified_ = true; };

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  actAdd = PopupMenu->addAction(QStringLiteral("Добавяне"), this, &TMenuSettings::AddItem);
  actEdit = PopupMenu->addAction(QStringLiteral("Редакция"), this, &TMenuSettings::EditItem);
  actRename = PopupMenu->addAction(QStringLiteral("Преименуване"), this, &TMenuSettings::RenameItem);
  actDelete = PopupMenu->addAction(QStringLiteral("Изтриване"), this, &TMenuSettings::DeleteItems);
  actDelete->setShortcut(QKeySequence(Qt::Key_Delete));
  // The shortcut works only while the list or a child of it has the focus, so Delete in the name
  // field still deletes text. For this the action must also be added to the list, as is done
  // below.
  actDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  actCopy = PopupMenu->addAction(QStringLiteral("Създай копие"), this, &TMenuSettings::CopyItem);
  ListItems->addAction(actDelete);
  ListItems->PopupMenu = PopupMenu;
  connect(PopupMenu, &QMenu::aboutToShow, this, &TMenuSettings::UpdateActions);
  connect(ListItems, &QTreeWidget::itemSelectionChanged, this, &TMenuSettings::UpdateActions);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(QStringLiteral("Наименование на операцията:"), this));
  nameRow->addWidget(EditName, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nameRow);
  layout->addWidget(cbCycle);
  layout->addWidget(ListItems, 1);
  layout->addLayout(DialogButtonRow(this, btnOK, btnCancel));
  resize(420, 360);

  // textEdited and clicked fire for user input only, so the setText and setChecked calls of
  // LoadSettings do not count as changes.
  connect(EditName, &QLineEdit::textEdited, this, [this] { modified_ = true; });
  connect(cbCycle, &QCheckBox::clicked, this, [this] { modified_ = true; });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TMenuSettings::reject);
  UpdateActions();
}

QString TMenuSettings::Definition(const QTreeWidgetItem* item) { return item->data(0, DefinitionRole).toString(); }

// In-place editing is switched off because it would change the caption alone; a rename has to go
// through RenameItem, which updates the definition too.
QTreeWidgetItem* TMenuSettings::appendItem(const TMenuItem& item)
{
  auto* row = new QTreeWidgetItem(ListItems, {item.caption});
  row->setData(0, DefinitionRole, item.definition);
  row->setFlags(row->flags() & ~Qt::ItemIsEditable);
  return row;
}

void TMenuSettings::LoadSettings(const QString& settings)
{
  TMenuSetData data(source_, params_);
  data.LoadFromXML(settings);
  ListItems->clear();
  EditName->setText(data.DisplayName);
  cbCycle->setChecked(data.Cycle);
  for (const TMenuItem& item : data.Items)
    appendItem(item);
  // Cleared only after the rows are built, so that filling the list does not leave the dialog
  // marked as changed.
  modified_ = false;
  ListItems->SetModify(false);
  UpdateActions();
}

QString TMenuSettings::SaveSettings() const
{
  TMenuSetData data(source_, params_);
  data.DisplayName = EditName->text();
  data.Cycle = cbCycle->isChecked();
  // The order of the rows becomes the order of the saved items.
  for (int i = 0; i < ListItems->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = ListItems->topLevelItem(i);
    data.Items.append({row->text(0), Definition(row)});
  }
  return data.SaveToXML();
}

// Null for an empty selection and for several rows alike, so the callers do nothing in both cases
// even if their action was enabled.
QTreeWidgetItem* TMenuSettings::singleSelected() const
{
  const QList<QTreeWidgetItem*> selected = ListItems->SelectedInOrder();
  return selected.size() == 1 ? selected.first() : nullptr;
}

void TMenuSettings::UpdateActions()
{
  const int selected = int(ListItems->SelectedInOrder().size());
  actDelete->setEnabled(selected > 0);
  actEdit->setEnabled(selected == 1);
  actRename->setEnabled(selected == 1);
  actCopy->setEnabled(selected == 1);
}

// The editor gets a text marked as coming from a menu, while the row keeps its old definition
// until the editor saves. The callback tests the dialog first, because the row is destroyed
// together with it, and returns false when there is nothing left to save into.
void TMenuSettings::openEditor(QTreeWidgetItem* item)
{
  const QString definition = MenuItemForEditor({item->text(0), Definition(item)});
  QPointer<TMenuSettings> self(this);
  // The item may go while the editor is open only with the dialog itself.
  ExpDescribeSpr(source_, params_, definition, [self, item](const QString& xml) {
    if (!self)
      return false;
    item->setData(0, DefinitionRole, xml);
    self->modified_ = true;
    return true;
  });
}

void TMenuSettings::AddItem()
{
  QString name = MenuItemDefaultName;
  if (!InputQueryQor(QStringLiteral("Добавяне \"%1\"").arg(MenuItemDefaultName), QStringLiteral("Наименование"), name))
    return;
  // The new row starts with a Spravka holding only its Name. SaveSettings can then write the item
  // even when the editor is cancelled.
  QTreeWidgetItem* item = appendItem({name, RenamedDefinition(QStringLiteral("<Spravka/>"), name)});
  // Leaves the new row as the only selected one, so the actions for a single item apply to it.
  ListItems->clearSelection();
  item->setSelected(true);
  ListItems->setCurrentItem(item);
  // Set before the editor opens: the added row is a change whether or not the editor saves.
  modified_ = true;
  openEditor(item);
}

void TMenuSettings::EditItem()
{
  if (QTreeWidgetItem* item = singleSelected())
    openEditor(item);
}

void TMenuSettings::RenameItem()
{
  QTreeWidgetItem* item = singleSelected();
  if (!item)
    return;
  QString name = item->text(0);
  if (!InputQueryQor(QStringLiteral("Преименуване"), QStringLiteral("Наименование"), name))
    return;
  item->setText(0, name);
  // The caption and the definition's Name change together, since only the definition is saved.
  item->setData(0, DefinitionRole, RenamedDefinition(Definition(item), name));
  modified_ = true;
}

void TMenuSettings::DeleteItems()
{
  const QList<QTreeWidgetItem*> selected = ListItems->SelectedInOrder();
  if (selected.isEmpty())
    return;
  // No is the default button, so a stray Enter deletes nothing.
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да изтриете маркираните елементи?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  // Deleting an item also takes it out of the tree. The loop runs over its own list of pointers,
  // which the shrinking tree does not disturb.
  for (auto it = selected.crbegin(); it != selected.crend(); ++it)
    delete *it;
  modified_ = true;
  UpdateActions();
}

void TMenuSettings::CopyItem()
{
  const QTreeWidgetItem* item = singleSelected();
  if (!item)
    return;
  // A row "A" gives "Копие на A", put at the end of the list; the selection stays on the original.
  const QString name = QStringLiteral("Копие на ") + item->text(0);
  appendItem({name, RenamedDefinition(Definition(item), name)});
  modified_ = true;
}

void TMenuSettings::reject()
{
  // Escape and the window's close button also arrive here. Discarding calls QDialog::reject
  // directly, as this class's reject would ask the question again.
  CloseAfterQuestion(modified_, [this] { accept(); }, [this] { QDialog::reject(); },
                     QStringLiteral("Желаете ли да запишете направените промени?"));
}
