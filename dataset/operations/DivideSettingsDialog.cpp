/*
 * Edits the settings of a Divide step and previews its result. LoadSettings spreads the XML over
 * the widgets and StoreSettings gathers them back through Data; tryAccept puts that text in
 * Settings and closes the dialog. The preview commands go through the same stored text, run the
 * split on tables of their own and hand these to the result window or the blank editor. modified_
 * decides whether closing asks a question, and filling_ keeps programmatic changes from setting
 * it. Detail tabs, their titles and the list of table names in memTable are kept in step by
 * rebuildTables.
 */
#include "DivideSettingsDialog.h"

#include "DataSource.h"
#include "DivideResultForm.h"
#include "ExportFuncWrappers.h"
#include "GlobalUMessages.h"
#include "GroupSetData.h"
#include "GroupSettingsDialog.h"
#include "IndFormU.h"
#include "OperationFrame.h"
#include "QorDBGrid.h"
#include "QorInd.h"
#include "QorListView.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Internal::DivideSettingsDialogImpl {

const QString DefaultTitle = QStringLiteral("Детайлна таблица");

// The number of a detail tab from its name "TabSheet_<n>".
int tabNumber(const QWidget* page) { return page->objectName().section(QLatin1Char('_'), 1).toInt(); }

} // namespace Internal::DivideSettingsDialogImpl

using namespace Internal::DivideSettingsDialogImpl;

// source must not be null, since the function grid is built from *source_. Data gets no output
// list, so it can just hold and convert settings; the split itself runs on a separate object in
// preview.
TDivideSettings::TDivideSettings(DataSet* source, DataSet* params, const QString& addParams,
                                 const QString& reportName, int sourceTag, QWidget* parent)
    : QDialog(parent), Data(source, nullptr), source_(source), params_(params), reportName_(reportName),
      sourceTag_(sourceTag), addKind_(FieldsCharacteristicsKind(addParams))
{
  setObjectName(QStringLiteral("DivideSettings"));
  setWindowTitle(QStringLiteral("Настройка за разделяне по подгрупи"));

  // The blanks, the data kinds and the tables a blank may print.
  memBlanks.addField(QStringLiteral("ID"), FieldType::AutoInc)->visible = false;
  memBlanks.addField(QStringLiteral("Name"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Наименование"));
  memBlanks.addField(QStringLiteral("Description"), FieldType::WideMemo)->visible = false;
  memBlanks.addField(QStringLiteral("TableName"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Таблица"));
  Field* typeName = memBlanks.addField(QStringLiteral("TypeName"), FieldType::WideString, 50, FieldKind::Lookup);
  typeName->setDisplayLabel(QStringLiteral("Тип на данни"));
  // TypeName stores nothing: it shows the name that memDataType holds for the row's TypeID, for
  // example "Детайл" for 2.
  typeName->lookupDataSet = &memDataType;
  typeName->keyFields = QStringLiteral("TypeID");
  typeName->lookupKeyFields = QStringLiteral("ID");
  typeName->lookupResultField = QStringLiteral("Name");
  memBlanks.addField(QStringLiteral("TypeID"), FieldType::Integer)->visible = false;
  memDataType.addField(QStringLiteral("ID"), FieldType::Integer);
  memDataType.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  memDataType.open();
  for (const auto& [id, name] : {std::pair{1, QStringLiteral("Мастър")}, std::pair{2, QStringLiteral("Детайл")}}) {
    memDataType.append();
    memDataType.field(0)->setAsInteger(id);
    memDataType.field(1)->setAsString(name);
    memDataType.post();
  }
  memTable.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  memTable.open();
  memBlanks.open();
  // A new blank starts on the master table with type 1. LoadFromXML and CopyBlankRow append rows
  // too and then overwrite these defaults.
  memBlanks.events.onNewRecord = [](DataSet& ds) {
    ds.fieldByName(QStringLiteral("TableName"))->setAsString(DivideMasterTableName());
    ds.fieldByName(QStringLiteral("TypeID"))->setAsInteger(1);
  };
  // A type without an entry in memDataType is emptied before it is stored, so 3 never reaches the
  // table. This also applies to rows loaded from XML.
  memBlanks.events.beforePost = [](DataSet& ds) {
    Field* type = ds.fieldByName(QStringLiteral("TypeID"));
    if (type->asInteger() != 1 && type->asInteger() != 2)
      type->clear();
  };
  // Loading posts a row per blank; filling_ keeps those from counting as changes by the user.
  memBlanks.events.afterPost = [this](DataSet&) {
    if (!filling_)
      modified_ = true;
  };
  memBlanks.events.afterDelete = [this](DataSet&) { modified_ = true; };
  dsBlanks_ = new DataSource(&memBlanks, this);

  // Name, number, result kind and the window's options.
  EditNameOper = new QLineEdit(this);
  EditNameOper->setObjectName(QStringLiteral("EditNameOper"));
  seID = new QSpinBox(this);
  seID->setObjectName(QStringLiteral("seID"));
  // The spin box clamps what it is given, so a loaded number 0 becomes 1 and is stored as 1.
  seID->setRange(1, 9999);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // The order matters: index 0 stands for TypeExit 0, the result window, and index 1 for printing
  // through the blank.
  ComboBox1->addItems({QStringLiteral("Справка"), QStringLiteral("Бланка")});
  btnBlanka = new QPushButton(QStringLiteral("Описание"), this);
  btnBlanka->setObjectName(QStringLiteral("btnBlanka"));
  chbNotModal = new QCheckBox(QStringLiteral("Немодален прозорец"), this);
  chbNotModal->setObjectName(QStringLiteral("chbNotModal"));
  chbDenySort = new QCheckBox(QStringLiteral("Забранено сортиране"), this);
  chbDenySort->setObjectName(QStringLiteral("chbDenySort"));
  auto* top = new QVBoxLayout;
  auto* row1 = new QHBoxLayout;
  row1->addWidget(new QLabel(QStringLiteral("Наименование на операцията:"), this));
  row1->addWidget(EditNameOper, 1);
  row1->addWidget(new QLabel(QStringLiteral("Уникален номер:"), this));
  row1->addWidget(seID);
  top->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(new QLabel(QStringLiteral("Резулта в:"), this));
  row2->addWidget(ComboBox1);
  row2->addWidget(btnBlanka);
  row2->addWidget(chbNotModal);
  row2->addWidget(chbDenySort);
  row2->addStretch(1);
  top->addLayout(row2);

  // Export buttons and blanks.
  PageControl2 = new QTabWidget(this);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  auto* exportPage = new QWidget(PageControl2);
  auto* group = new QGroupBox(QStringLiteral(" Видими бутони за експорт на данни "), exportPage);
  auto* groupLayout = new QHBoxLayout(group);
  // Sets the member through the reference and places the box in the shared group row.
  auto box = [&](QCheckBox*& b, const char* name, const QString& text) {
    b = new QCheckBox(text, group);
    b->setObjectName(QLatin1String(name));
    groupLayout->addWidget(b);
  };
  box(chExpBlank, "chExpBlank", QStringLiteral("Експорт в бланка"));
  box(chExpEditor, "chExpEditor", QStringLiteral("Експорт в редактор"));
  box(chExpExcel, "chExpExcel", QStringLiteral("Експорт в Ексел"));
  box(chExpOpenOffice, "chExpOpenOffice", QStringLiteral("Експорт в OpenOffice"));
  box(chExpHTML, "chExpHTML", QStringLiteral("Експорт в HTML"));
  (new QVBoxLayout(exportPage))->addWidget(group);
  PageControl2->addTab(exportPage, QStringLiteral("Експорт на данни"));
  auto* blanksPage = new QWidget(PageControl2);
  BlanksGrid = new TQorDBGrid(blanksPage);
  BlanksGrid->setObjectName(QStringLiteral("QorDBGrid2"));
  BlanksGrid->SetDataSource(dsBlanks_);
  auto* blanksBar = new TUStatusBarSec(blanksPage, TUStatusBarSec::GridMode);
  blanksBar->SetQorDBGrid(BlanksGrid);
  blanksBar->SetShowDBNavigator(true);
  auto* blanksLayout = new QVBoxLayout(blanksPage);
  blanksLayout->addWidget(BlanksGrid, 1);
  blanksLayout->addWidget(blanksBar);
  PageControl2->addTab(blanksPage, QStringLiteral("Бланки"));
  PageControl2->setMaximumHeight(150);
  BlanksMenu = new QMenu(this);
  QAction* nDescribe = BlanksMenu->addAction(QStringLiteral("Описание"), this, &TDivideSettings::DescribeBlankRow);
  QAction* nCopy = BlanksMenu->addAction(QStringLiteral("Създай копие"), this, &TDivideSettings::CopyBlankRow);
  // Both commands work from the stored current row, so they are off while the table is empty or a
  // row is being edited.
  connect(BlanksMenu, &QMenu::aboutToShow, this, [this, nDescribe, nCopy] {
    const bool stored = memBlanks.state() == DataSetState::Browse && memBlanks.recordCount() > 0;
    nDescribe->setEnabled(stored);
    nCopy->setEnabled(stored);
  });
  BlanksGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position of this signal is relative to the viewport of a scrolling widget, so it is mapped
  // from there and not from the grid.
  connect(BlanksGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { BlanksMenu->exec(BlanksGrid->viewport()->mapToGlobal(p)); });

  // Automatic functions and the function grid.
  chbAutoAgrFunc = new QCheckBox(QStringLiteral("Подразбиращи се агрегатни функции за неопределените полета"), this);
  chbAutoAgrFunc->setObjectName(QStringLiteral("chbAutoAgrFunc"));
  cbAutoAgrFuncSource = new QComboBox(this);
  cbAutoAgrFuncSource->setObjectName(QStringLiteral("cbAutoAgrFuncSource"));
  // The index of the choice is what gets saved as AutoAgrFuncSource; reordering these texts would
  // change the meaning of stored settings.
  cbAutoAgrFuncSource->addItems(
      {QStringLiteral("Не е избран"), QStringLiteral("ТРЗ - Полета"), QStringLiteral("Рекапитулации")});
  auto* autoRow = new QHBoxLayout;
  autoRow->addWidget(chbAutoAgrFunc);
  autoRow->addWidget(new QLabel(QStringLiteral("Източник за агрегатни функции по подразбиране"), this));
  autoRow->addWidget(cbAutoAgrFuncSource, 1);
  // The rest of the dialog relies on the layout of this grid: column 0 keeps the source field name
  // under Qt::UserRole, and column 1 holds a combo box with the function.
  FuncGrid = MakeFunctionGrid(this, *source_, this, [this] {
    if (!filling_)
      modified_ = true;
  });
  FuncGrid->setObjectName(QStringLiteral("QorDBGrid1"));
  FuncGrid->setColumnWidth(0, 260);

  // The detail tabs.
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabMenu = new QMenu(this);
  TabMenu->addAction(QStringLiteral("Добави детайлна таблица"), this, &TDivideSettings::AddDetailTab);
  QAction* n2 = TabMenu->addAction(QStringLiteral("Изтрий детайлна таблица"), this, [this] { RemoveDetailTab(); });
  connect(TabMenu, &QMenu::aboutToShow, this, [this, n2] { n2->setEnabled(PageControl1->count() > 1); });
  PageControl1->tabBar()->installEventFilter(this);
  // AddDetailTab raises the counter first, so the initial tab is TabSheet_1. It also calls
  // rebuildTables, which is why memTable is opened and PageControl1 created before this point.
  lastTab_ = 0;
  AddDetailTab();

  auto* upper = new QWidget(this);
  auto* upperLayout = new QVBoxLayout(upper);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  upperLayout->addLayout(top);
  upperLayout->addWidget(PageControl2);
  upperLayout->addLayout(autoRow);
  upperLayout->addWidget(FuncGrid, 1);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(upper);
  splitter->addWidget(PageControl1);
  QHBoxLayout* buttons = DialogButtonRow(this, btnOK, btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);
  resize(760, 680);

  // textEdited, clicked and activated come from user actions alone and need no filling_ test.
  // valueChanged also fires when LoadSettings sets the number, hence the test there.
  connect(EditNameOper, &QLineEdit::textEdited, this, [this] { modified_ = true; });
  connect(seID, &QSpinBox::valueChanged, this, [this] {
    if (!filling_)
      modified_ = true;
  });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TDivideSettings::ComboBox1Change);
  connect(chbAutoAgrFunc, &QCheckBox::clicked, this, [this] { modified_ = true; });
  connect(cbAutoAgrFuncSource, &QComboBox::activated, this, [this] { modified_ = true; });
  connect(btnBlanka, &QPushButton::clicked, this, &TDivideSettings::btnBlankaClick);
  connect(btnOK, &QPushButton::clicked, this, &TDivideSettings::tryAccept);
  connect(btnCancel, &QPushButton::clicked, this, &TDivideSettings::reject);
  PageControl2->setCurrentIndex(0);
  rebuildTables();
  // Clears the mark that adding the first tab has just set.
  modified_ = false;
}

// The members are destroyed before the base class deletes the child widgets, so the grid has to
// let go of memBlanks while it still exists.
TDivideSettings::~TDivideSettings() { BlanksGrid->SetDataSource(nullptr); }

int TDivideSettings::DetailCount() const { return PageControl1->count(); }

// Takes a tab index and finds the edit by the number in the page's name. Returns nullptr when
// there is no such tab.
QLineEdit* TDivideSettings::DetailEdit(int tab) const
{
  QWidget* page = PageControl1->widget(tab);
  return page ? page->findChild<QLineEdit*>(QStringLiteral("Edit_") + QString::number(tabNumber(page))) : nullptr;
}

TQorListView* TDivideSettings::DetailList(int tab) const
{
  QWidget* page = PageControl1->widget(tab);
  return page ? page->findChild<TQorListView*>(QStringLiteral("ListView_") + QString::number(tabNumber(page))) : nullptr;
}

// The number grows with each call and is not given back on removal, so object names stay unique
// for the life of the dialog. The page and its parts share it, which is how DetailEdit and
// DetailList find them.
void TDivideSettings::AddDetailTab()
{
  const QString n = QString::number(++lastTab_);
  auto* page = new QWidget(PageControl1);
  page->setObjectName(QStringLiteral("TabSheet_") + n);
  auto* panel = new QWidget(page);
  panel->setObjectName(QStringLiteral("Panel_") + n);
  panel->setFixedHeight(41);
  auto* label = new QLabel(QStringLiteral("Наименование на таблицата: "), panel);
  label->setObjectName(QStringLiteral("Label_") + n);
  auto* edit = new QLineEdit(DefaultTitle, panel);
  edit->setObjectName(QStringLiteral("Edit_") + n);
  edit->setMinimumWidth(300);
  // The label keeps its whole caption whatever the font: the edit follows it.
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->setContentsMargins(7, 9, 7, 9);
  panelLayout->addWidget(label);
  panelLayout->addWidget(edit);
  panelLayout->addStretch(1);
  auto* list = new TQorListView(page);
  list->setObjectName(QStringLiteral("ListView_") + n);
  list->AddColumn(QStringLiteral("Поле"), 300);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* menu = new QMenu(list);
  QAction* choose = menu->addAction(QStringLiteral("Избор на полета"), this, &TDivideSettings::ChooseFieldsForCurrent);
  choose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  QAction* remove = menu->addAction(QStringLiteral("Премахване на поле"), this, &TDivideSettings::RemoveSelectedFields);
  remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  QAction* find = menu->addAction(QStringLiteral("Търсене"), list, &TQorListView::Find);
  find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  QAction* findNext = menu->addAction(QStringLiteral("Търси следващ"), list, &TQorListView::FindNext);
  findNext->setShortcut(QKeySequence(Qt::Key_F3));
  // Each tab's list carries the same keys. With the widget context a shortcut answers only in the
  // list that has the focus, and for this the action must be added to the list and not just to its
  // menu.
  for (QAction* a : {choose, remove, find, findNext}) {
    a->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(a);
  }
  list->PopupMenu = menu;
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list, &QWidget::customContextMenuRequested, this, [list, menu](const QPoint& p) {
    menu->exec(list->viewport()->mapToGlobal(p));
  });
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel);
  layout->addWidget(list, 1);
  PageControl1->addTab(page, DefaultTitle);
  // Captures the page and looks up its index at the time of the change, because indexes shift when
  // another tab is removed. StoreSettings takes the title from the tab text set here.
  connect(edit, &QLineEdit::textChanged, this, [this, page](const QString& text) {
    PageControl1->setTabText(PageControl1->indexOf(page), text);
    rebuildTables();
    if (!filling_)
      modified_ = true;
  });
  // The new tab becomes current, and the field commands act on the current tab.
  PageControl1->setCurrentWidget(page);
  rebuildTables();
  if (!filling_)
    modified_ = true;
}

bool TDivideSettings::RemoveDetailTab()
{
  if (PageControl1->count() <= 1)
    return false;
  // Deleting the page also takes its tab out of the tab widget. The count test above ensures that
  // at least one detail table remains.
  delete PageControl1->currentWidget();
  rebuildTables();
  modified_ = true;
  return true;
}

// Rebuilds the whole list: the master name first, then the titles in tab order, so two tabs give
// three rows. It has to run after a tab is added, removed or renamed.
void TDivideSettings::rebuildTables()
{
  memTable.emptyTable();
  memTable.append();
  memTable.field(0)->setAsString(DivideMasterTableName());
  memTable.post();
  for (int i = 0; i < PageControl1->count(); ++i) {
    memTable.append();
    memTable.field(0)->setAsString(PageControl1->tabText(i));
    memTable.post();
  }
}

void TDivideSettings::AddFieldsToCurrent(const QList<Field*>& fields)
{
  if (TQorListView* list = DetailList(PageControl1->currentIndex()))
    addFields(list, fields);
}

// Adds fields the list does not yet hold, comparing names without regard to case. New items are in
// the list at once, so a name repeated within fields is caught as well. The item shows the label
// and keeps the field name under Qt::UserRole, from where it is saved.
void TDivideSettings::addFields(TQorListView* list, const QList<Field*>& fields)
{
  QTreeWidgetItem* last = nullptr;
  for (const Field* f : fields) {
    bool held = false;
    for (int i = 0; i < list->topLevelItemCount() && !held; ++i)
      held = list->topLevelItem(i)->data(0, Qt::UserRole).toString().compare(f->fieldName(), Qt::CaseInsensitive) == 0;
    if (held)
      continue;
    last = new QTreeWidgetItem(list, {f->displayLabel()});
    last->setData(0, Qt::UserRole, f->fieldName());
  }
  // last is set only if something was added; otherwise the selection and modified_ stay as they
  // are.
  if (last) {
    list->clearSelection();
    list->setCurrentItem(last);
    if (!filling_)
      modified_ = true;
  }
}

void TDivideSettings::ChooseFieldsForCurrent()
{
  TQorListView* list = DetailList(PageControl1->currentIndex());
  if (!list)
    return;
  QStringList held;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    held << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
  // The filter offers just the fields missing from the list. An empty answer adds nothing and does
  // not mark the settings as changed.
  AddFieldsToCurrent(ChooseFields(source_, QStringLiteral("Избор на полета"), addKind_, [&held](const Field* f) {
    return !held.contains(f->fieldName(), Qt::CaseInsensitive);
  }));
}

void TDivideSettings::RemoveSelectedFields()
{
  TQorListView* list = DetailList(PageControl1->currentIndex());
  if (!list || list->selectedItems().isEmpty())
    return;
  if (MessageDlgQor(QStringLiteral("Желаете ли да изтриете избраните полета?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) !=
      mrYes)
    return;
  // Taken before the deletion, while the item still has an index.
  int position = list->indexOfTopLevelItem(list->SelectedInOrder().first());
  qDeleteAll(list->selectedItems());
  modified_ = true;
  if (list->topLevelItemCount() == 0)
    return;
  // Keeps the current row near the removed ones. Removing rows 3 and 4 of five (counted from 0)
  // leaves three, so position 3 becomes 2, the last row.
  position = std::min(position, list->topLevelItemCount() - 1);
  list->setCurrentItem(list->topLevelItem(position));
}

// Replaces the content of the list. Names the source does not have are skipped, and the next
// StoreSettings writes the list without them.
void TDivideSettings::fillList(TQorListView* list, const QString& fields)
{
  list->clear();
  QList<Field*> chosen;
  for (const QString& name : fields.split(QLatin1Char(',')))
    if (Field* f = source_->findField(name.trimmed()))
      chosen << f;
  addFields(list, chosen);
}

QString TDivideSettings::RowCaption(int row) const
{
  return static_cast<QComboBox*>(FuncGrid->cellWidget(row, 1))->currentText();
}

void TDivideSettings::SetRowCaption(int row, const QString& caption)
{
  auto* combo = static_cast<QComboBox*>(FuncGrid->cellWidget(row, 1));
  // The comparison ignores case. findText gives -1 for an unknown caption, which is raised to 0,
  // the index LoadSettings uses for a row without a function.
  combo->setCurrentIndex(std::max(0, combo->findText(caption, Qt::MatchFixedString)));
}

// Loads in a fixed order: first Data and the blanks, then the widgets, then the detail tabs, since
// filling the tabs needs Data.Details. The change signals fired on the way find filling_ set; both
// flags are cleared at the end, so a freshly loaded dialog counts as unchanged.
void TDivideSettings::LoadSettings(const QString& settings)
{
  filling_ = true;
  // LoadFromXML appends its rows, so the blanks of earlier settings have to go first.
  memBlanks.emptyTable();
  Data.LoadFromXML(settings, &memBlanks);
  EditNameOper->setText(Data.DisplayName);
  seID->setValue(Data.ID);
  chExpBlank->setChecked(Data.ExpBlank);
  chExpEditor->setChecked(Data.ExpEditor);
  chExpExcel->setChecked(Data.ExpExcel);
  chExpOpenOffice->setChecked(Data.ExpOpenOffice);
  chExpHTML->setChecked(Data.ExpHTML);
  chbNotModal->setChecked(Data.NotModal);
  chbDenySort->setChecked(Data.DenySort);
  chbAutoAgrFunc->setChecked(Data.AutoAgrFunc);
  // A source number outside 0 to 2 has no entry in the list and falls back to the first one.
  cbAutoAgrFuncSource->setCurrentIndex(Data.AutoAgrFuncSource >= 0 && Data.AutoAgrFuncSource <= 2 ? Data.AutoAgrFuncSource : 0);
  TGroupSetData lines(nullptr, nullptr);
  for (const QString& line : Data.MasterLines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Lines without "=" or without a name before it select nothing in the grid.
    if (eq > 0)
      lines.Lines.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
  }
  for (int row = 0; row < FuncGrid->rowCount(); ++row) {
    const int fn = lines.FunctionOf(FuncGrid->item(row, 0)->data(Qt::UserRole).toString());
    // The function number serves directly as the combo index, so the combo entries must follow the
    // numbers, with the empty choice at 0. A negative number, meaning the field has no line, also
    // ends at 0.
    static_cast<QComboBox*>(FuncGrid->cellWidget(row, 1))->setCurrentIndex(fn >= 1 && fn <= agfLast ? fn : 0);
  }
  if (FuncGrid->rowCount() > 0)
    FuncGrid->setCurrentCell(0, 1);
  // Cuts back to one tab from the end; that tab is reused for the first detail.
  while (PageControl1->count() > 1)
    delete PageControl1->widget(PageControl1->count() - 1);
  PageControl1->setCurrentIndex(0);
  for (int i = 0; i < Data.Details.size(); ++i) {
    // A new tab is added at the end and so lands at index i, which the next two calls use.
    if (i > 0)
      AddDetailTab();
    DetailEdit(i)->setText(Data.Details[i].Title);
    fillList(DetailList(i), Data.Details[i].Fields);
  }
  PageControl1->setCurrentIndex(0);
  ComboBox1->setCurrentIndex(Data.TypeExit == 0 ? 0 : 1);
  // The combo signals a change only when its index really differs, so the dependent controls are
  // set explicitly here.
  ComboBox1Change();
  rebuildTables();
  filling_ = false;
  modified_ = false;
}

// Gathers the widgets into Data and returns it as XML. Data.BlankaText is not touched, as it
// belongs to no widget and is changed by the blank editor in btnBlankaClick. Any TypeExit other
// than 0 has become 1 by this point.
QString TDivideSettings::StoreSettings()
{
  Data.TypeExit = ComboBox1->currentIndex() == 0 ? 0 : 1;
  Data.DisplayName = EditNameOper->text();
  Data.ID = seID->value();
  Data.ExpBlank = chExpBlank->isChecked();
  Data.ExpEditor = chExpEditor->isChecked();
  Data.ExpExcel = chExpExcel->isChecked();
  Data.ExpOpenOffice = chExpOpenOffice->isChecked();
  Data.ExpHTML = chExpHTML->isChecked();
  Data.NotModal = chbNotModal->isChecked();
  Data.DenySort = chbDenySort->isChecked();
  Data.AutoAgrFunc = chbAutoAgrFunc->isChecked();
  Data.AutoAgrFuncSource = cbAutoAgrFuncSource->currentIndex();
  Data.MasterLines.clear();
  const QStringList& words = AggregateFuncWords();
  for (int row = 0; row < FuncGrid->rowCount(); ++row) {
    // The grid shows the words, while the settings hold the names at the same index of the second
    // list; the two lists must stay parallel. A caption that is not among the words writes no line
    // for its field.
    const qsizetype k = words.indexOf(RowCaption(row));
    if (k >= 0)
      Data.MasterLines << FuncGrid->item(row, 0)->data(Qt::UserRole).toString() + QLatin1Char('=') +
                              AggregateFuncNames()[k];
  }
  Data.Details.clear();
  for (int i = 0; i < PageControl1->count(); ++i) {
    QStringList names;
    TQorListView* list = DetailList(i);
    for (int k = 0; k < list->topLevelItemCount(); ++k)
      names << list->topLevelItem(k)->data(0, Qt::UserRole).toString();
    // The field names are joined as "a,b", the form PrepareTables and fillList split again.
    Data.Details << TDivideDetail{PageControl1->tabText(i), names.join(QLatin1Char(','))};
  }
  // Brings the blanks table to browse state before SaveToXML reads its rows.
  memBlanks.checkBrowseMode();
  return Data.SaveToXML(&memBlanks);
}

// The number, the export buttons and the window options matter just for the result window, so they
// are disabled for a blank. The button's caption follows the same test that btnBlankaClick uses to
// choose its action.
void TDivideSettings::ComboBox1Change()
{
  const bool window = ComboBox1->currentIndex() == 0;
  btnBlanka->setText(window ? QStringLiteral("Визуализация") : QStringLiteral("Описание"));
  for (QWidget* w : std::initializer_list<QWidget*>{seID, chExpBlank, chExpEditor, chExpExcel, chExpOpenOffice,
                                                    chExpHTML, chbNotModal, chbDenySort})
    w->setEnabled(window);
  if (!filling_)
    modified_ = true;
}

// Goes through the stored XML, so the preview runs on what would be saved and not on the widgets
// directly. The tables are local and freed on return: work must not keep pointers to them. An
// error from storing, splitting or work is shown and leaves the dialog open.
void TDivideSettings::preview(const std::function<void(TDivideSetData&)>& work)
{
  try {
    const QString settings = StoreSettings();
    TDivideTables tables;
    TDivideSetData data(source_, &tables);
    data.LoadFromXML(settings);
    {
      TQorInd ind;
      ind.Start(QStringLiteral("Разделяне по подгрупи"), QString(), 0, 100, true);
      // Stops the indicator also when FillTables throws. The surrounding block ends it before work
      // opens a window.
      struct StopGuard {
        TQorInd& ind;
        ~StopGuard() { ind.Stop(); }
      } stop{ind};
      data.FillTables(&ind);
    }
    // Links each detail to the master row through the field both sides share, which the result
    // window requires. This comes after the split, so the tables are filled while still
    // independent.
    for (const auto& [title, table] : data.NamedTables())
      table->setMaster(data.Master(), data.LinkField(), data.LinkField());
    work(data);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void TDivideSettings::btnBlankaClick()
{
  if (ComboBox1->currentIndex() == 0) {
    preview([this](TDivideSetData& data) {
      ShowDivideResult(data, data.Master(), params_, data.NamedTables(), sourceTag_, seID->value(),
                       QStringLiteral("Резултат - ") + reportName_, EditNameOper->text());
    });
    return;
  }
  preview([this](TDivideSetData& data) {
    // The description comes from the dialog's Data and not from the temporary data. The callback
    // writes the edited text back there, where the next StoreSettings picks it up.
    ExpDescribeBlank(data.Master(), params_, Data.BlankaText, data.NamedTables(),
                     [this](const QString& xml) {
                       Data.BlankaText = xml;
                       modified_ = true;
                       return true;
                     },
                     ExpPrepareBlankAddParams(EditNameOper->text(), QString(), false));
  });
}

void TDivideSettings::DescribeBlankRow()
{
  if (memBlanks.recordCount() == 0)
    return;
  const QString tableName = memBlanks.fieldByName(QStringLiteral("TableName"))->asString();
  const int typeID = memBlanks.fieldByName(QStringLiteral("TypeID"))->asInteger();
  const QString name = memBlanks.fieldByName(QStringLiteral("Name"))->asString();
  const QString description = memBlanks.fieldByName(QStringLiteral("Description"))->asString();
  // The row is remembered because the description is saved later, from the callback, when the
  // cursor may stand elsewhere.
  const Bookmark row = memBlanks.bookmark();
  preview([&](TDivideSetData& data) {
    DataSet* table = nullptr;
    // The master name is tested first, so it wins over a detail with the same title. Among details
    // with equal titles the first one is taken.
    if (tableName == DivideMasterTableName())
      table = data.Master();
    for (const auto& [title, detail] : data.NamedTables())
      if (!table && title == tableName)
        table = detail;
    if (!table) {
      MessageDlgQor(QStringLiteral("Не е открита таблицата с данни!"), mtWarning, mbOK, 0);
      return;
    }
    const TQorSaveCallback store = [this, row](const QString& xml) {
      try {
        if (!memBlanks.gotoBookmark(row))
          throw EQorException(QStringLiteral("Редът на бланката вече не съществува."));
        memBlanks.edit();
        memBlanks.fieldByName(QStringLiteral("Description"))->setAsString(xml);
        memBlanks.post();
        modified_ = true;
        return true;
      } catch (const std::exception& e) {
        // A failure between edit and post would leave the row in edit state; cancelling restores
        // it before the message appears. The false result tells the editor that nothing was
        // stored.
        if (memBlanks.state() != DataSetState::Browse)
          memBlanks.cancel();
        ShowErrorMsg(QStringLiteral("Възникнала е грешка при запис на описание на бланка!"),
                     QString::fromUtf8(e.what()));
        return false;
      }
    };
    const QString addParams = ExpPrepareBlankAddParams(name, QString(), false);
    // Three forms of data: type 2 prints the rows of the table as "Данни" under a one-row helper
    // table, a detail table otherwise goes alone as the main table, and the master goes with its
    // details. pom lives just for the duration of this call.
    if (typeID == 2) {
      MemDataSet pom;
      MakeDetailBlankMaster(pom);
      ExpDescribeBlank(&pom, params_, description, {{QStringLiteral("Данни"), table}}, store, addParams);
    } else if (table != data.Master()) {
      ExpDescribeBlank(table, params_, description, {}, store, addParams);
    } else {
      ExpDescribeBlank(table, params_, description, data.NamedTables(), store, addParams);
    }
  });
}

void TDivideSettings::CopyBlankRow()
{
  if (memBlanks.recordCount() == 0 || memBlanks.state() != DataSetState::Browse)
    return;
  // Read before append, which moves the cursor to the new row. ID is not copied because it is an
  // automatic number, nor is TypeName, which follows from TypeID.
  const QVariantList values{memBlanks.fieldByName(QStringLiteral("Name"))->value(),
                            memBlanks.fieldByName(QStringLiteral("Description"))->value(),
                            memBlanks.fieldByName(QStringLiteral("TableName"))->value(),
                            memBlanks.fieldByName(QStringLiteral("TypeID"))->value()};
  memBlanks.append();
  memBlanks.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Копие на ") + values[0].toString());
  memBlanks.fieldByName(QStringLiteral("Description"))->setValue(values[1]);
  memBlanks.fieldByName(QStringLiteral("TableName"))->setValue(values[2]);
  memBlanks.fieldByName(QStringLiteral("TypeID"))->setValue(values[3]);
  memBlanks.post();
}

// Needs a function on at least one field, even when automatic functions are switched on. Without
// one it warns and the dialog stays open with Settings unchanged.
void TDivideSettings::tryAccept()
{
  bool any = false;
  for (int row = 0; row < FuncGrid->rowCount() && !any; ++row)
    any = !RowCaption(row).isEmpty();
  if (!any) {
    MessageDlgQor(QStringLiteral("Не е избрана функция за нито едно поле!"), mtWarning, mbOK, 0);
    return;
  }
  Settings = StoreSettings();
  accept();
}

void TDivideSettings::reject()
{
  // The base version is called directly for closing, since this override would ask again. Escape
  // and the window's close button also arrive here. Choosing to save runs tryAccept, which can
  // still refuse and keep the dialog open.
  CloseAfterQuestion(modified_, [this] { tryAccept(); }, [this] { QDialog::reject(); });
}

bool TDivideSettings::eventFilter(QObject* watched, QEvent* event)
{
  if (PageControl1 && watched == PageControl1->tabBar() && event->type() == QEvent::ContextMenu) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    // The removal command acts on the current tab, so the tab under the mouse is made current
    // first. Beside the tabs tabAt gives -1 and the current tab stays.
    const int tab = PageControl1->tabBar()->tabAt(e->pos());
    if (tab >= 0)
      PageControl1->setCurrentIndex(tab);
    TabMenu->exec(e->globalPos());
    return true;
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
      FuncGrid && (watched == FuncGrid || qobject_cast<QComboBox*>(watched))) {
    // The key may arrive from a combo box in a row that is not the current one, so the row that
    // holds the combo takes precedence. Delete then resets that row to no function.
    int row = FuncGrid->currentRow();
    for (int r = 0; r < FuncGrid->rowCount(); ++r)
      if (FuncGrid->cellWidget(r, 1) == watched)
        row = r;
    if (row >= 0) {
      SetRowCaption(row, QString());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
