/*
 * Edits the settings of an unroll operation in three nested dialogs. TUnRoll spreads the fields of
 * a data set over two lists backed by Data, TUnRollGroups edits the groups of one unroll field,
 * and TUnRollValues edits the member values of one group. Results travel back up: accepted members
 * go into the working copy work_, save writes the finished groups to the field inside Data, and
 * SaveSettings turns Data into XML. The two inner dialogs show memory tables in a grid, so a row
 * still being edited has to be settled with checkBrowseMode before the tables are read.
 */
#include "UnRollDialogs.h"

#include "ChFormU.h"
#include "DataSet.h"
#include "DataSource.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorDBGrid.h"
#include "QorListView.h"
#include "UStatusBarSec.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Internal::UnRollDialogsImpl {

QAction* menuItem(QMenu* menu, const QString& caption, const QKeySequence& keys, QWidget* owner)
{
  QAction* a = menu->addAction(caption);
  // Only an item with keys is added to the owner as well, because the shortcut context looks for
  // the focus in the widgets that hold the action.
  if (!keys.isEmpty()) {
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
  }
  return a;
}

// A field of the unroll field's class and size, for its value texts.
Field* valueField(MemDataSet& table, const Field& like, const QString& label, int width)
{
  // Both callers add this field before they open the table. The name Values is also what the grid
  // column, the ellipsis button and the locate call in PickValue refer to.
  Field* f = table.addField(QStringLiteral("Values"), like.dataType(), like.size());
  f->setSizeLimited(like.sizeLimited());
  f->setDisplayLabel(label);
  f->setDisplayWidth(width);
  f->displayFormat = like.displayFormat;
  return f;
}

} // namespace Internal::UnRollDialogsImpl

using namespace Internal::UnRollDialogsImpl;

// ---------------------------------------------------------------------------
// TUnRollValues

TUnRollValues::TUnRollValues(const TOneField& field, const TGrupa& group, QWidget* parent)
    : QDialog(parent), label_(field.SourceField->displayLabel()), values_(std::make_unique<MemDataSet>()),
      all_(std::make_unique<MemDataSet>()), source_(std::make_unique<DataSource>())
{
  setObjectName(QStringLiteral("UnRollValues"));
  setWindowTitle(QStringLiteral("Избор на ") + label_ + QStringLiteral(" за група \"") + group.Name +
                 QLatin1Char('"'));
  // values_ holds the group's members and is what the user edits; all_ holds the values collected
  // for the field and only serves as the list to pick from.
  Field* value = valueField(*values_, *field.SourceField, QStringLiteral("Стойности за \"") + label_ + QLatin1Char('"'), 200);
  values_->open();
  for (const QString& member : group.Members) {
    values_->append();
    // The members are texts; the field has the source field's type, so the table holds them as
    // typed values.
    value->setAsString(member);
    values_->post();
  }
  values_->first();
  Field* all = valueField(*all_, *field.SourceField, label_, 20);
  all_->open();
  for (const QString& v : field.Values) {
    all_->append();
    all->setAsString(v);
    all_->post();
  }
  all_->first();
  source_->setDataSet(values_.get());

  Grid = new TQorDBGrid(this);
  Grid->setObjectName(QStringLiteral("QorDBGrid1"));
  Grid->SetDataSource(source_.get());
  GridColumn column;
  column.fieldName = QStringLiteral("Values");
  Grid->SetColumns({column});
  Grid->setColumnWidth(Grid->IndicatorOffset(), 300);
  Grid->SetEllipsisButton(QStringLiteral("Values"));
  // Turns on the push button of the cell editor and leaves the other choice as it came; pressing
  // the button runs PickValue.
  Grid->StateHooks.editorChoiceButtons = [](bool&, bool& push) { push = true; };
  Grid->StateHooks.editorPush = [this] { PickValue(); };
  StatusBar = new TUStatusBarSec(this, TUStatusBarSec::GridMode);
  StatusBar->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar->SetQorDBGrid(Grid);
  StatusBar->SetShowDBNavigator(true);
  QHBoxLayout* buttons = DialogButtonRow(this, btnOK, btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addWidget(StatusBar);
  layout->addLayout(buttons);
  resize(420, 380);
  connect(btnOK, &QPushButton::clicked, this, [this] {
    // A value typed or picked but not yet posted has to be settled here, since Members() reads the
    // table's rows after the dialog has been accepted.
    values_->checkBrowseMode();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The child widgets are destroyed by the base class, after the members of this class. Without
// detaching them here they would outlive the source and tables they point to.
TUnRollValues::~TUnRollValues()
{
  Grid->SetDataSource(nullptr);
  StatusBar->SetQorDBGrid(nullptr);
}

QStringList TUnRollValues::Members() const
{
  QStringList out;
  const Field* f = values_->field(0);
  // Rows are read by number, so the current row does not move, and the members come out in table
  // order.
  for (int r = 0; r < values_->recordCount(); ++r)
    out << FieldValueText(*f, values_->rowAt(r));
  return out;
}

void TUnRollValues::PickValue()
{
  Field* cell = values_->field(0);
  TChForm form(this);
  form.setWindowTitle(QStringLiteral("Избор на стойност за \"") + label_ + QLatin1Char('"'));
  form.SetDataSet(all_.get());
  // Opens the chooser on the value the cell already has; an empty table or a null cell has nothing
  // to look for.
  if (!values_->isEmpty() && !cell->isNull())
    all_->locate(QStringLiteral("Values"), cell->value(), LocateOptions{true, false});
  // A new row still empty is dropped when the grid loses the focus to the
  // form: the choice then goes into a new row again.
  const bool newRow = values_->state() == DataSetState::Insert || values_->isEmpty();
  if (form.exec() != QDialog::Accepted || all_->isEmpty())
    return;
  const QVariant chosen = all_->field(0)->value();
  // If the row is still in edit or insert state the value goes straight into it. From browsing, a
  // row has to be opened first: a new one when the choice was made for a new or missing row,
  // otherwise the current one.
  if (values_->state() == DataSetState::Browse) {
    if (newRow)
      values_->append();
    else
      values_->edit();
  }
  // The row is left unposted here; confirming the dialog settles it.
  cell->setValue(chosen);
}

// ---------------------------------------------------------------------------
// TUnRollGroups

TUnRollGroups::TUnRollGroups(TOneField* field, QWidget* parent)
    : QDialog(parent), field_(field), work_(*field), table_(std::make_unique<MemDataSet>()),
      kinds_(std::make_unique<MemDataSet>()), source_(std::make_unique<DataSource>())
{
  setObjectName(QStringLiteral("UnRollGroups"));
  setWindowTitle(QStringLiteral("Определяне на групи за ") + field->SourceField->displayLabel());
  // work_ is a copy, so the caller's field stays untouched until save. The stable sort keeps
  // groups with equal Order in their given sequence.
  std::stable_sort(work_.Groups.begin(), work_.Groups.end(),
                   [](const TGrupa& a, const TGrupa& b) { return a.Order < b.Order; });

  kinds_->addField(QStringLiteral("ID"), FieldType::Integer);
  kinds_->addField(QStringLiteral("Name"), FieldType::WideString, 30);
  kinds_->open();
  // The two kinds stand for the Other flag of a group: 1 is false, 2 is true. Loading and
  // afterPost translate between them with the same numbers.
  for (const auto& [id, name] : {std::pair{1, QStringLiteral("Избраните")}, std::pair{2, QStringLiteral("Всички останали")}}) {
    kinds_->append();
    kinds_->field(0)->setAsInteger(id);
    kinds_->field(1)->setAsString(name);
    kinds_->post();
  }
  table_->addField(QStringLiteral("Name"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Група"));
  table_->addField(QStringLiteral("Kind"), FieldType::Integer)->visible = false;
  // A lookup field stores nothing of its own: it finds the row of kinds_ whose ID equals Kind and
  // shows its Name. The hidden Kind field holds the real value.
  Field* kindName = table_->addField(QStringLiteral("KindName"), FieldType::WideString, 30, FieldKind::Lookup);
  kindName->setDisplayLabel(QStringLiteral("Тип"));
  kindName->lookupDataSet = kinds_.get();
  kindName->keyFields = QStringLiteral("Kind");
  kindName->lookupKeyFields = QStringLiteral("ID");
  kindName->lookupResultField = QStringLiteral("Name");
  // The hidden Order links a table row to its TGrupa in work_. The code below reaches fields by
  // position: 0 Name, 1 Kind, 2 KindName, 3 Order, so adding or moving a field means changing
  // those indexes.
  table_->addField(QStringLiteral("Order"), FieldType::Integer)->visible = false;
  table_->open();
  for (const TGrupa& g : work_.Groups) {
    table_->append();
    table_->field(0)->setAsString(g.Name);
    table_->field(1)->setAsInteger(g.Other ? 2 : 1);
    table_->field(3)->setAsInteger(g.Order);
    table_->post();
    // Remembers the highest number in use, so new rows get free ones: loaded orders 1, 2 and 5
    // make the next new group 6.
    maxOrder_ = std::max(maxOrder_, g.Order);
  }
  table_->first();
  // The events are attached only after the loading loop; otherwise each loaded row would draw a
  // new number and be treated as a user's change. A new row starts as kind 1 with the next number,
  // which is not given out again after a delete.
  table_->events.onNewRecord = [this](DataSet& ds) {
    ds.field(1)->setAsInteger(1);
    ds.field(3)->setAsInteger(++maxOrder_);
  };
  table_->events.afterPost = [this](DataSet& ds) {
    const int order = ds.field(3)->asInteger();
    // A posted row either updates its group or, when its number is unknown, creates one. Members
    // are not touched, so renaming a group or changing its kind keeps its values.
    TGrupa* g = groupOf(order);
    if (!g) {
      work_.Groups.append(TGrupa{});
      g = &work_.Groups.last();
      g->Order = order;
    }
    g->Name = ds.field(0)->asString();
    g->Other = ds.field(1)->asInteger() == 2;
    Modified = true;
  };
  // Runs before the delete because the number can only be read while the row is still there.
  // Modified waits for afterDelete, when the row is really gone.
  table_->events.beforeDelete = [this](DataSet& ds) {
    const int order = ds.field(3)->asInteger();
    work_.Groups.removeIf([order](const TGrupa& g) { return g.Order == order; });
  };
  table_->events.afterDelete = [this](DataSet&) { Modified = true; };
  source_->setDataSet(table_.get());

  Grid = new TQorDBGrid(this);
  Grid->setObjectName(QStringLiteral("QorDBGrid1"));
  Grid->SetDataSource(source_.get());
  StatusBar = new TUStatusBarSec(this, TUStatusBarSec::GridMode);
  StatusBar->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar->SetQorDBGrid(Grid);
  StatusBar->SetShowDBNavigator(true);
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  actAddValues = PopupMenu->addAction(QStringLiteral("Добави стойностите като групи"), this,
                                      &TUnRollGroups::AddValuesAsGroups);
  PopupMenu->addSeparator();
  actChooseValues = PopupMenu->addAction(QStringLiteral("Избор на стойности"), this, &TUnRollGroups::ChooseValues);
  connect(PopupMenu, &QMenu::aboutToShow, this, [this] { actChooseValues->setEnabled(!table_->isEmpty()); });
  Grid->PopupMenu = PopupMenu;
  QHBoxLayout* buttons = DialogButtonRow(this, btnOK, btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addWidget(StatusBar);
  layout->addLayout(buttons);
  resize(460, 380);
  connect(btnOK, &QPushButton::clicked, this, &TUnRollGroups::Confirm);
  connect(btnCancel, &QPushButton::clicked, this, &TUnRollGroups::reject);
  // Building the dialog is not a change by the user, so the flag starts cleared.
  Modified = false;
}

TUnRollGroups::~TUnRollGroups()
{
  Grid->SetDataSource(nullptr);
  StatusBar->SetQorDBGrid(nullptr);
  // The handlers capture this and use work_, so they are dropped before the members begin to go.
  table_->events = DataSetEvents();
}

// Finds a group by its number. The pointer refers into work_.Groups and holds only until a group
// is added or removed, so callers look it up afresh after such steps.
TGrupa* TUnRollGroups::groupOf(int order)
{
  for (TGrupa& g : work_.Groups)
    if (g.Order == order)
      return &g;
  return nullptr;
}

void TUnRollGroups::AddValuesAsGroups()
{
  table_->checkBrowseMode();
  // Sorts a copy, so the collected order in work_.Values stays as it was.
  QStringList sorted = work_.Values;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QString& a, const QString& b) { return DataSet::compareText(a, b) < 0; });
  for (const QString& v : sorted) {
    table_->append();
    table_->field(0)->setAsString(v);
    table_->post();
    // The group exists only after the post: append drew the number in onNewRecord and afterPost
    // created the TGrupa. With maxOrder_ at 2 and the values B and A, group A gets number 3 and
    // group B number 4, each with its own value as the only member.
    if (TGrupa* g = groupOf(table_->field(3)->asInteger()))
      g->Members = {v};
  }
}

void TUnRollGroups::ChooseValues()
{
  // Settles a row still being entered first, because its group comes into being only when the row
  // is posted.
  table_->checkBrowseMode();
  TGrupa* g = table_->isEmpty() ? nullptr : groupOf(table_->field(3)->asInteger());
  if (!g) {
    MessageDlgQor(QStringLiteral("Групата не може да се намери!"), mtError, mbOK, 0);
    return;
  }
  TUnRollValues picker(work_, *g, this);
  if (picker.exec() != QDialog::Accepted)
    return;
  // The group is looked up again after the modal dialog instead of relying on the earlier pointer.
  g = groupOf(table_->field(3)->asInteger());
  if (g)
    g->Members = picker.Members();
  // Members are not part of the table, so no table event notes this change and the flag is set by
  // hand.
  Modified = true;
}

void TUnRollGroups::save()
{
  table_->checkBrowseMode();
  QList<TGrupa> ordered;
  // The rows on screen decide which groups are kept and in what order; valueAt reads them without
  // moving the current row.
  for (int r = 0; r < table_->recordCount(); ++r) {
    const int order = table_->valueAt(r, table_->field(3)).toInt();
    if (const TGrupa* g = groupOf(order)) {
      TGrupa copy = *g;
      // Numbers are closed up from 1: groups numbered 2, 5 and 7 are written as 1, 2 and 3. The
      // copy is renumbered, not the group in work_, because later rows are still matched by the
      // old numbers.
      copy.Order = int(ordered.size()) + 1;
      ordered << copy;
    }
  }
  // The only place where the caller's field is changed; leaving the dialog without saving keeps
  // its old groups.
  field_->Groups = ordered;
  Modified = false;
}

void TUnRollGroups::Confirm()
{
  save();
  accept();
}

void TUnRollGroups::reject()
{
  if (!Modified) {
    QDialog::reject();
    return;
  }
  const int answer = MessageDlgQor(QStringLiteral("Има направени промени!\n\rЖелате ли запис?"), mtConfirmation,
                                   mbYes | mbNo | mbCancel, 0);
  // Yes saves and closes, No closes without writing, and any other answer leaves the dialog open.
  if (answer == mrYes)
    Confirm();
  else if (answer == mrNo)
    QDialog::reject();
}

// ---------------------------------------------------------------------------
// TUnRoll

TUnRoll::TUnRoll(DataSet* source, int kind, QWidget* parent) : QDialog(parent), Data(source, nullptr), kind_(kind)
{
  setObjectName(QStringLiteral("UnRoll"));
  setWindowTitle(QStringLiteral("Настройка за разгръщане"));
  setSizeGripEnabled(true);
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  Pages = new QTabWidget(this);
  auto makeList = [this](const char* name) {
    TQorListView* list = FieldListView(this, name, QAbstractItemView::ExtendedSelection);
    list->DragAccept = daIfSelfSource;
    return list;
  };
  UnRollList = makeList("UnRollList");
  ValueList = makeList("ValueList");
  // The page order matters: ActiveList takes index 0 as the unroll page and any other index as the
  // value page.
  Pages->addTab(UnRollList, QStringLiteral("Полета за разгръщане"));
  Pages->addTab(ValueList, QStringLiteral("Полета за стойности"));
  auto makeMenu = [this](TQorListView* list, bool unroll) {
    auto* menu = new QMenu(this);
    QAction* choose = menuItem(menu, QStringLiteral("Избор на полета"), QKeySequence(Qt::CTRL | Qt::Key_Insert), list);
    connect(choose, &QAction::triggered, this, &TUnRoll::ChooseFields);
    QAction* remove = menuItem(menu, QStringLiteral("Премахване на поле"), QKeySequence(Qt::CTRL | Qt::Key_Delete), list);
    connect(remove, &QAction::triggered, this, &TUnRoll::RemoveFields);
    menu->addSeparator();
    QAction* find = menuItem(menu, QStringLiteral("Търсене"), QKeySequence(Qt::CTRL | Qt::Key_F), list);
    connect(find, &QAction::triggered, list, &TQorListView::Find);
    QAction* next = menuItem(menu, QStringLiteral("Търси следващ"), QKeySequence(Qt::Key_F3), list);
    connect(next, &QAction::triggered, list, &TQorListView::FindNext);
    // Stays null for the value list, which has no groups command; the handler below tests it for
    // that reason.
    QAction* groups = nullptr;
    if (unroll) {
      menu->addSeparator();
      groups = menu->addAction(QStringLiteral("Определяне на групи"), this, &TUnRoll::DefineGroups);
    }
    // The lambda captures the pointers by value, because these locals are gone by the time the
    // menu opens.
    connect(menu, &QMenu::aboutToShow, this, [list, remove, groups] {
      const bool selected = !list->selectedItems().isEmpty();
      remove->setEnabled(selected);
      if (groups)
        groups->setEnabled(selected);
    });
    list->PopupMenu = menu;
    return menu;
  };
  UnRollMenu = makeMenu(UnRollList, true);
  ValueMenu = makeMenu(ValueList, false);
  QHBoxLayout* buttons = DialogButtonRow(this, btnOK, btnCancel);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Наименование на операцията:"), this));
  top->addWidget(EditName, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Pages, 1);
  layout->addLayout(buttons);
  resize(460, 420);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TUnRollSetData::List TUnRoll::listKind(const TQorListView* list) const
{
  return list == UnRollList ? TUnRollSetData::UnRollList : TUnRollSetData::ValueList;
}

TQorListView* TUnRoll::ActiveList() const { return Pages->currentIndex() == 0 ? UnRollList : ValueList; }

void TUnRoll::addEntry(TQorListView* list, const TOneField& field)
{
  auto* item = new QTreeWidgetItem(list, {field.SourceField->displayLabel()});
  // The row refers to the field by pointer, stored as void*. Readers must ask for void* and cast,
  // since a QVariant gives back the type it was given.
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(field.SourceField)));
}

void TUnRoll::LoadSettings(const QString& settings)
{
  // The rows below are added to what the lists already hold, so this is meant for a newly built
  // dialog.
  Data.LoadFromXML(settings);
  EditName->setText(Data.DisplayName);
  for (const TOneField& f : Data.UnRollFields)
    addEntry(UnRollList, f);
  for (const TOneField& f : Data.ValueFields)
    addEntry(ValueList, f);
  Modified = false;
}

QString TUnRoll::SaveSettings()
{
  Data.DisplayName = EditName->text();
  for (TQorListView* list : {UnRollList, ValueList}) {
    // A reference into Data, so the orders set below reach the XML written at the end.
    QList<TOneField>& fields = Data.list(listKind(list));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const auto* f = static_cast<const Field*>(list->topLevelItem(i)->data(0, Qt::UserRole).value<void*>());
      // Dragging rows changes only the list widget, so positions are carried over to Data here.
      // The row at index 0 gets Order 1, whatever place its field has in Data.
      const int at = Data.FieldIndex(f, listKind(list));
      if (at >= 0)
        fields[at].Order = i + 1;
    }
  }
  return Data.SaveToXML();
}

void TUnRoll::ChooseFields()
{
  TQorListView* list = ActiveList();
  bool added = false;
  // The leading colons call the free function, not this method. Its filter offers only fields that
  // are in neither list.
  for (Field* f : ::ChooseFields(Data.source(), QStringLiteral("Избор на полета"), kind_,
                                 [this](const Field* f) { return Data.IsAvailable(f); })) {
    if (!Data.MoveField(f, TUnRollSetData::Available, listKind(list)))
      continue;
    // Data is changed first and the row is made from its last element, the field just moved; a
    // refused move adds no row.
    addEntry(list, Data.list(listKind(list)).last());
    added = true;
  }
  if (!added)
    return;
  list->clearSelection();
  // At least one row was added by this point, so the list has a last item.
  QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
  last->setSelected(true);
  list->setCurrentItem(last);
  Modified = true;
}

void TUnRoll::RemoveFields()
{
  TQorListView* list = ActiveList();
  const QList<QTreeWidgetItem*> selected = list->SelectedInOrder();
  if (selected.isEmpty())
    return;
  // No is the preset button, and any answer but Yes leaves the fields in place.
  if (MessageDlgQor(QStringLiteral("Желаете ли да изтриете избраните полета?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  const int position = list->indexOfTopLevelItem(selected.first());
  for (QTreeWidgetItem* item : selected) {
    auto* f = static_cast<Field*>(item->data(0, Qt::UserRole).value<void*>());
    // The field returns to the available ones, so it can be chosen again. This comes before the
    // delete because the pointer is read from the row.
    Data.MoveField(f, listKind(list), TUnRollSetData::Available);
    delete item;
  }
  const int count = list->topLevelItemCount();
  if (count > 0) {
    // Selects the row that took the first removed one's place: removing rows 1 and 2 of four
    // leaves two rows, and index 1 is the former row 3. If nothing follows, the new last row is
    // used.
    QTreeWidgetItem* focus = list->topLevelItem(std::min(position, count - 1));
    list->clearSelection();
    focus->setSelected(true);
    list->setCurrentItem(focus);
  }
  Modified = true;
}

void TUnRoll::DefineGroups()
{
  const QList<QTreeWidgetItem*> selected = UnRollList->selectedItems();
  if (selected.isEmpty())
    return;
  // With several fields selected, only the first of the returned selection gets its groups edited.
  const auto* f = static_cast<const Field*>(selected.first()->data(0, Qt::UserRole).value<void*>());
  const int at = Data.FieldIndex(f, TUnRollSetData::UnRollList);
  if (at < 0) {
    MessageDlgQor(QStringLiteral("Не може да се намери полето!"), mtError, mbOK, 0);
    return;
  }
  // One scan per dialog; a field chosen after it is scanned on its first groups.
  if (!Data.UnRollFields[at].Collected) {
    Data.CollectValues(true, nullptr);
    ++Scans;
  }
  // The group dialog receives a pointer to the element inside Data and writes the groups there
  // itself when saving, so the result of exec is not needed.
  TUnRollGroups groups(&Data.UnRollFields[at], this);
  groups.exec();
}
