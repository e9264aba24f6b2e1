/*
 * Edits a dataset report as a list of elements, each a record with its settings as XML text, shown
 * one per row. The definition owns the records and the list items only hold pointers to them, so
 * the code keeps the two in step whenever items are added, moved or deleted. Before most editors
 * open, copies of the source and parameter tables are taken and the elements above the edited one
 * are run on them, so the editor sees the tables as they stand at that point. Editors work on a
 * copy of the settings, which is taken over only when confirmed. Changes set a modified flag that
 * drives the save button and the question on closing; saving hands the whole report text to the
 * caller's callback.
 */
#include "SprDescription.h"

#include "BlankResultSettings.h"
#include "BusyCursor.h"
#include "TableResultSettings.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorListView.h"
#include "QorXmlNode.h"
#include "SetDataSetFieldsU.h"
#include "StoreForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace Internal::SprDescriptionImpl {

// The item data under this role is the address of the item's record, stored as an integer in
// column 0.
constexpr int RecordRole = Qt::UserRole;

// The adders in the order of the menu "Ново"; a separator follows the kinds
// marked so.
struct AdderRow {
  // The kind is what the action adds, component becomes the action's object name, and caption is
  // the menu text.
  TSprElementKind kind;
  const char* component;
  const char16_t* caption;
  bool separatorAfter;
};

// Menu order only; it is independent of the order of the kinds, so rows can be moved here without
// touching stored reports.
constexpr std::array<AdderRow, 16> adders = {{
    {TSprElementKind::Fields, "N3", u"Настройка на полета ", false},
    {TSprElementKind::FieldCharacteristics, "N16", u"Характеристики на полета", false},
    {TSprElementKind::Params, "N6", u"Параметри", false},
    {TSprElementKind::Filter, "N7", u"Условия", false},
    {TSprElementKind::GroupBy, "N4", u"Групиране", false},
    {TSprElementKind::Sort, "N15", u"Сортиране", false},
    {TSprElementKind::GroupWithRollUp, "NGroupWithRollUp", u"Междинни резултати", false},
    {TSprElementKind::UnRoll, "N11", u"Разгръщане ", false},
    {TSprElementKind::PivotTable, "NPivotTable", u"Обобщена таблица", false},
    {TSprElementKind::PrivateProc, "N14", u"Индивидуална процедура", true},
    {TSprElementKind::TableResult, "N8", u"Табличен резултат", false},
    {TSprElementKind::BlankResult, "N9", u"Резултат в бланка", false},
    {TSprElementKind::Divide, "Divide1", u"Разделяне по подгрупи", true},
    {TSprElementKind::Menu, "NMenu", u"Меню за избор", false},
    {TSprElementKind::SaveBM, "NSaveBM", u"Запазена позиция", false},
    {TSprElementKind::GoToBM, "NGoToBM", u"Преход към позиция", false},
}};

// The element name and OperationIdx a new element of a kind is written with.
struct ElementRow {
  // The name alone does not identify a kind: GroupBy occurs twice, told apart by the numbers 2 and
  // 13. The number is not the position plus one either: position 7 holds UnRoll with 9.
  const char* name;
  int operationIdx;
};

// By element kind (0 to 15).
constexpr std::array<ElementRow, 16> elementNames = {{
    {"Fields", 1},
    {"GroupBy", 2},
    {"Params", 3},
    {"Filter", 4},
    {"Divide", 5},
    {"TableResult", 6},
    {"ResultBlanka", 7},
    {"UnRoll", 9},
    {"Menu", 10},
    {"SaveBM", 11},
    {"GoToBM", 12},
    {"GroupBy", 13},
    {"PrivateProc", 14},
    {"Sort", 15},
    {"FieldCharacteristics", 16},
    {"PivotTable", 17},
}};

const ElementRow& elementRow(TSprElementKind kind)
{
  // There is no range check: the table must keep one row per kind, in the order of the
  // enumeration's values. A new kind put in the middle without its row would write later kinds
  // under wrong names.
  return elementNames[std::size_t(kind)];
}

// Divide, TableResult and ResultBlanka red; Menu and the positions green;
// the others in the list's navy.
QColor kindColour(TSprElementKind kind)
{
  switch (kind) {
  case TSprElementKind::Divide:
  case TSprElementKind::TableResult:
  case TSprElementKind::BlankResult:
    return QColor(0xFF, 0, 0);
  case TSprElementKind::Menu:
  case TSprElementKind::SaveBM:
  case TSprElementKind::GoToBM:
    return QColor(0, 0x80, 0);
  default:
    return QColor(0, 0, 0x80);
  }
}

// "<prefix> "<kind name>"": the captions of the add and edit dialogs.
QString quotedCaption(const QString& prefix, TSprElementKind kind)
{
  return prefix + QLatin1Char(' ') + QLatin1Char('"') + SprKindName(kind) + QLatin1Char('"');
}

QString displayNameOf(const QString& element)
{
  return ParseSprXML(element)->attribute(QStringLiteral("DisplayName"));
}

// A new element with only its OperationIdx and DisplayName.
std::unique_ptr<QorXmlNode> newElement(TSprElementKind kind, const QString& name)
{
  // The row supplies both the tag and the number, so the two cannot drift apart between the places
  // that create elements.
  const ElementRow& row = elementRow(kind);
  auto element = std::make_unique<QorXmlNode>(QString::fromLatin1(row.name));
  element->setAttribute(QStringLiteral("OperationIdx"), row.operationIdx);
  element->setAttribute(QStringLiteral("DisplayName"), name);
  return element;
}

// A result's settings dialog over the two copies, loaded with the element;
// on OK the element becomes the dialog's text.
template <typename Dialog>
bool editInDialog(DataSet* source, DataSet* params, QString& element, const QString& caption, QWidget* parent)
{
  Dialog dialog(source, params, parent);
  dialog.LoadFromXML(element);
  dialog.setWindowTitle(caption);
  // On cancel the caller's text is left untouched, which lets callers pass their working copy and
  // simply stop on false.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  element = dialog.SaveToXML();
  return true;
}

} // namespace Internal::SprDescriptionImpl

using namespace Internal::SprDescriptionImpl;

bool EditTableResultInDialog(DataSet* source, DataSet* params, QString& element, const QString& caption,
                             QWidget* parent)
{
  // A plain function over the template, so the template and the choice of dialog class stay inside
  // this file.
  return editInDialog<TTableResultSettings>(source, params, element, caption, parent);
}

bool EditBlankResultInDialog(DataSet* source, DataSet* params, QString& element, const QString& caption,
                             QWidget* parent)
{
  return editInDialog<TBlankResultSettings>(source, params, element, caption, parent);
}

TSprDescription::TSprDescription(DataSet* source, DataSet* params, TSprSaveCallback onSave, const QString& addParams,
                                 QWidget* parent)
    : QDialog(parent), onSave_(std::move(onSave))
{
  definition_ = std::make_unique<TSprSetData>(source, params, addParams);
  FieldsAddCharacteristicsType = definition_->FieldsAddCharacteristicsType;
  setObjectName(QStringLiteral("SprDescription"));
  setWindowTitle(QStringLiteral("Описание на справка"));
  setSizeGripEnabled(true);

  BitBtn2 = new QPushButton(QStringLiteral("Съхрани"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn3 = new QPushButton(QStringLiteral("Визуализация"), this);
  BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
  CBWithData = new QCheckBox(QStringLiteral("С данни при описание"), this);
  CBWithData->setObjectName(QStringLiteral("CBWithData"));
  BitBtn5 = new QPushButton(QStringLiteral("Изход"), this);
  BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
  // Push buttons in a dialog become automatic defaults, so without this the Enter key in the list
  // could trigger saving or a run.
  for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn5})
    b->setAutoDefault(false);

  ListView1 = new TQorListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({QStringLiteral("Наименование на операцията"), QStringLiteral("Тип на операцията")});
  ListView1->setColumnWidth(0, 250);
  ListView1->setColumnWidth(1, 250);
  ListView1->setHeaderHidden(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setAllColumnsShowFocus(true);
  QPalette palette = ListView1->palette();
  palette.setColor(QPalette::Text, kindColour(TSprElementKind::Fields));
  ListView1->setPalette(palette);
  // Called by the list when its items were changed there. The records are reordered at once, since
  // the preview counts elements by their position in the list.
  ListView1->OnModify = [this] {
    syncOrderFromList();
    SetModified(true);
  };

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  N2 = PopupMenu1->addMenu(QStringLiteral("Ново"));
  N2->setObjectName(QStringLiteral("N2"));
  for (const AdderRow& row : adders) {
    QAction* action = N2->addAction(QString::fromUtf16(row.caption));
    action->setObjectName(QString::fromLatin1(row.component));
    // A copy per pass, captured by value, so each action keeps its own kind after the loop has
    // ended.
    const TSprElementKind kind = row.kind;
    // Slots go through guarded because an exception must not travel back through Qt's event
    // handling.
    connect(action, &QAction::triggered, this, [this, kind] { guarded([this, kind] { AddNew(kind); }); });
    adders_.append({kind, action});
    if (row.separatorAfter)
      N2->addSeparator();
  }
  N1 = PopupMenu1->addAction(QStringLiteral("Редакция"));
  N1->setObjectName(QStringLiteral("N1"));
  connect(N1, &QAction::triggered, this, [this] { guarded([this] { N1Click(); }); });
  N5 = PopupMenu1->addAction(QStringLiteral("Изтриване"));
  N5->setObjectName(QStringLiteral("N5"));
  N5->setShortcut(QKeySequence(Qt::Key_Delete));
  N5->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(N5, &QAction::triggered, this, [this] { guarded([this] { N5Click(); }); });
  NCopy = PopupMenu1->addAction(QStringLiteral("Копирай"));
  NCopy->setObjectName(QStringLiteral("NCopy"));
  connect(NCopy, &QAction::triggered, this, [this] { guarded([this] { NCopyClick(); }); });
  NPaste = PopupMenu1->addAction(QStringLiteral("Постави"));
  NPaste->setObjectName(QStringLiteral("NPaste"));
  connect(NPaste, &QAction::triggered, this, [this] { guarded([this] { NPasteClick(); }); });
  // The shortcut's context is the widgets that own the action, so adding it to the list makes
  // Delete work while the list has the focus, without opening the menu.
  ListView1->addAction(N5);
  ListView1->PopupMenu = PopupMenu1;
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TSprDescription::updateActions);
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TSprDescription::updateActions);

  auto* top = new QHBoxLayout;
  top->addWidget(BitBtn2);
  top->addWidget(BitBtn3);
  top->addWidget(CBWithData);
  top->addStretch();
  top->addWidget(BitBtn5);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(ListView1, 1);
  resize(534, 341);

  connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded([this] { Save(); }); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn3Click(); }); });
  // Goes through closeEvent, and with it through the question about unsaved changes.
  connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
  SetModified(false);
  updateActions();
}

TSprDescription::~TSprDescription() = default;

void TSprDescription::guarded(const std::function<void()>& action)
{
  // Shows the error and carries on. Steps done before the exception are not rolled back, so an
  // action has to leave list and records consistent at each point where it may throw.
  try {
    action();
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void TSprDescription::LoadReport(const QString& reportXML)
{
  // Loading appends to the definition, so only records from this position on get an item. With 3
  // records before and 5 after, items are made for positions 3 and 4, and the earlier ones are not
  // listed twice.
  const std::size_t before = definition_->Elements().size();
  definition_->LoadFromXML(reportXML);
  for (std::size_t i = before; i < definition_->Elements().size(); ++i)
    appendItem(definition_->Elements()[i].get());
  setWindowTitle(QStringLiteral("Описание на справка - ") + definition_->ReportName);
  SetModified(false);
}

void TSprDescription::SetModified(bool value)
{
  // The flag and the save button change together here; setting the flag directly would leave the
  // button wrong.
  modified_ = value;
  BitBtn2->setEnabled(value);
}

QAction* TSprDescription::AdderOf(TSprElementKind kind) const
{
  for (const auto& [k, action] : adders_)
    if (k == kind)
      return action;
  // A kind without a menu entry gives nullptr, so callers have to check.
  return nullptr;
}

TSprDescrData* TSprDescription::RecordOf(const QTreeWidgetItem* item)
{
  // The pointer is borrowed from the definition and valid only while the record is there; an item
  // must not outlive its record.
  return reinterpret_cast<TSprDescrData*>(item->data(0, RecordRole).value<quintptr>());
}

QTreeWidgetItem* TSprDescription::appendItem(TSprDescrData* record)
{
  auto* item = new QTreeWidgetItem(ListView1, {record->Caption, record->KindName});
  item->setData(0, RecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(record)));
  // The caption is derived from the DisplayName in the settings, so typing over it in the list
  // would change the display without changing the element.
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  const QColor colour = kindColour(record->Kind);
  item->setForeground(0, colour);
  item->setForeground(1, colour);
  return item;
}

void TSprDescription::appendElement(std::unique_ptr<TSprDescrData> record)
{
  // The item is made while record still owns the object. Moving the unique_ptr afterwards does not
  // change the object's address, so the item's pointer stays good.
  QTreeWidgetItem* item = appendItem(record.get());
  definition_->Elements().push_back(std::move(record));
  ListView1->clearSelection();
  item->setSelected(true);
  // Makes the item current without altering the selection set just before. The selection matters:
  // previewCount takes it to decide how many elements run.
  ListView1->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  SetModified(true);
}

// The definition runs its elements in its own order: after the list moved
// items, the records follow the items.
void TSprDescription::syncOrderFromList()
{
  TSprElements& elements = definition_->Elements();
  // Ownership moves record by record into a new list in item order; the objects themselves stay
  // where they are, so the pointers in the items remain valid. With records A, B, C and items C, A
  // the result is C, A, B.
  TSprElements ordered;
  ordered.reserve(elements.size());
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const TSprDescrData* record = RecordOf(ListView1->topLevelItem(i));
    for (auto& element : elements) {
      // Records already moved out leave null entries behind, which have to be skipped.
      if (element && element.get() == record) {
        ordered.push_back(std::move(element));
        break;
      }
    }
  }
  // An element without an item is never dropped.
  for (auto& element : elements)
    if (element)
      ordered.push_back(std::move(element));
  elements = std::move(ordered);
}

void TSprDescription::updateActions()
{
  const bool any = !ListView1->selectedItems().isEmpty();
  N1->setEnabled(any);
  N5->setEnabled(any);
  NCopy->setEnabled(any);
  // Paste stays enabled whatever the clipboard holds; NPasteClick checks the text when it is used.
  NPaste->setEnabled(true);
}

void TSprDescription::refreshCaption(QTreeWidgetItem* item)
{
  TSprDescrData* record = RecordOf(item);
  // Read back from the settings, because an editor may have changed the DisplayName along with the
  // rest.
  record->Caption = displayNameOf(record->Settings);
  item->setText(0, record->Caption);
}

int TSprDescription::previewCount() const
{
  const QList<QTreeWidgetItem*> selected = ListView1->SelectedInOrder();
  // The index of the first selected item equals the number of elements above it: with the third
  // row selected, 2 elements run. Without a selection all of them run, as for an element about to
  // be added at the end. This relies on list and records having the same order.
  return selected.isEmpty() ? ListView1->topLevelItemCount() : ListView1->indexOfTopLevelItem(selected.first());
}

void TSprDescription::RunStepsAbove(std::unique_ptr<MemDataSet>& source, std::unique_ptr<MemDataSet>& params)
{
  BusyCursor busy;
  // Both tables are passed as owning pointers by reference, so callers must take raw pointers from
  // them only after this call.
  definition_->RunStepsAbove(previewCount(), source, params, CBWithData->isChecked());
}

bool TSprDescription::makePreview(std::unique_ptr<MemDataSet>& source, std::unique_ptr<MemDataSet>& params)
{
  try {
    // The steps run on copies, so the caller's tables are not the ones being worked on.
    source = definition_->CopyOfSource();
    params = definition_->CopyOfParams();
    RunStepsAbove(source, params);
    return true;
  } catch (const std::exception& e) {
    // Errors are shown here and turned into false; callers just stop and must not report them
    // again.
    ShowExceptionMsg(e);
    return false;
  }
}

int TSprDescription::NewID(TSprElementKind kind)
{
  if (kind == TSprElementKind::Divide)
    return ++SprMaxDivideID;
  if (kind == TSprElementKind::TableResult)
    return ++SprMaxTableResultID;
  // The fixed value for kinds without a counter; the callers here ask only for the two kinds
  // above.
  return 1;
}

void TSprDescription::AddNew(TSprElementKind kind)
{
  // Results take another path: they are added only after their dialog is confirmed, whereas the
  // other kinds are added first and edited afterwards.
  if (kind == TSprElementKind::TableResult || kind == TSprElementKind::BlankResult) {
    addResult(kind);
    return;
  }
  const QString kindName = SprKindName(kind);
  QString name = kindName;
  // Cancelling the name is the only point at which the add can be called off; after that the
  // element stays in the list even if its editor is cancelled.
  if (!InputQueryQor(quotedCaption(QStringLiteral("Добавяне"), kind), QStringLiteral("Наименование"), name))
    return;
  auto record = std::make_unique<TSprDescrData>(kind);
  record->Caption = name;
  record->KindName = kindName;
  const std::unique_ptr<QorXmlNode> element = newElement(kind, name);
  if (kind == TSprElementKind::Divide) {
    // A divide element starts with its own number and the export settings of a fresh record, so
    // that they are in the XML before the editor reads it.
    element->setAttribute(QStringLiteral("ID"), NewID(kind));
    element->setAttribute(QStringLiteral("ExpBlank"), record->ExpBlank);
    element->setAttribute(QStringLiteral("ExpEditor"), record->ExpEditor);
    element->setAttribute(QStringLiteral("ExpExcel"), record->ExpExcel);
    element->setAttribute(QStringLiteral("ExpOpenOffice"), record->ExpOpenOffice);
    element->setAttribute(QStringLiteral("ExpHTML"), record->ExpHTML);
  }
  record->Settings = element->toString();
  // Taken before the move, because record is empty once appendElement has it.
  TSprDescrData* added = record.get();
  appendElement(std::move(record));
  // A position consists of nothing but its name, which has just been entered, so there is no
  // editor to open.
  if (kind == TSprElementKind::SaveBM || kind == TSprElementKind::GoToBM)
    return;
  // The new element is last and selected, so its editor sees the result of all elements above it.
  // Being last also makes the final item the one to refresh.
  if (EditElement(*added))
    refreshCaption(ListView1->topLevelItem(ListView1->topLevelItemCount() - 1));
}

void TSprDescription::addResult(TSprElementKind kind)
{
  std::unique_ptr<MemDataSet> source, params;
  // With nothing selected the preview runs all elements, which fits because the result will be
  // appended at the end.
  ListView1->clearSelection();
  if (!makePreview(source, params))
    return;
  QString element;
  if (kind == TSprElementKind::TableResult) {
    const std::unique_ptr<QorXmlNode> initial = newElement(kind, SprKindName(kind));
    initial->setAttribute(QStringLiteral("ID"), NewID(kind));
    // A new dialog's own choice, which an element without the attribute would not give.
    initial->setAttribute(QStringLiteral("FieldsVisibilityGroupRollUp"), false);
    element = initial->toString();
  } else {
    // Starts from the defaults of the plain value; a blank result carries no ID.
    element = TBlankResultElement().ToXML();
  }
  const QString caption = quotedCaption(QStringLiteral("Добавяне"), kind);
  const bool ok = kind == TSprElementKind::TableResult
                      ? EditTableResultInDialog(source.get(), params.get(), element, caption, this)
                      : EditBlankResultInDialog(source.get(), params.get(), element, caption, this);
  if (!ok)
    return;
  auto record = std::make_unique<TSprDescrData>(kind);
  record->KindName = SprKindName(kind);
  record->Settings = element;
  // Taken from the confirmed text, since the dialog lets the user change the name.
  record->Caption = displayNameOf(element);
  appendElement(std::move(record));
}

void TSprDescription::N1Click()
{
  const QList<QTreeWidgetItem*> selected = ListView1->SelectedInOrder();
  if (selected.isEmpty())
    return;
  // With several items selected only the first one is edited. The caption is refreshed only after
  // a confirmed edit.
  if (EditElement(*RecordOf(selected.first())))
    refreshCaption(selected.first());
}

bool TSprDescription::EditElement(TSprDescrData& element)
{
  // Each branch returns true only after it has replaced the settings and set the modified flag, so
  // callers need to do no more than refresh the caption.
  switch (element.Kind) {
  case TSprElementKind::SaveBM:
  case TSprElementKind::GoToBM:
    return editPosition(element);
  case TSprElementKind::FieldCharacteristics:
    return editFieldCharacteristics(element);
  case TSprElementKind::TableResult:
  case TSprElementKind::BlankResult:
    return editResult(element);
  default:
    return editWithGravik(element);
  }
}

bool TSprDescription::editWithGravik(TSprDescrData& element)
{
  std::unique_ptr<MemDataSet> source, params;
  // An individual procedure is edited without tables, so no steps are run for it and both pointers
  // stay null; its branch below passes only the text.
  if (element.Kind != TSprElementKind::PrivateProc && !makePreview(source, params))
    return false;
  // The editors change this copy. The element gets it only after a confirmed edit, so cancelling
  // or an exception leaves its settings alone.
  QString x = element.Settings;
  const QString addParams = definition_->GetAddParamsText();
  MemDataSet* s = source.get();
  MemDataSet* p = params.get();
  bool ok = false;
  switch (element.Kind) {
  case TSprElementKind::Fields:
    ok = GravikExport<DataSetFieldsSettingsProc>("DataSetFieldsSettings")(s, p, x, addParams);
    break;
  case TSprElementKind::GroupBy:
    ok = ExpDataSetGroupSettings(s, x, true);
    break;
  case TSprElementKind::Params:
    // The parameters table comes first here and the source second, the reverse of the field and
    // filter editors.
    ok = GravikExport<ParamsSettingsProc>("ParamsSettings")(p, s, x, addParams);
    break;
  case TSprElementKind::Filter:
    ok = GravikExport<DataSetFilterSettingsProc>("DataSetFilterSettings")(s, p, x, addParams);
    break;
  case TSprElementKind::Divide:
    ok = GravikExport<DataSetDivideSettingsProc>("DataSetDivideSettings")(s, p, x, definition_->ReportName,
                                                                          definition_->Source()->tag, addParams);
    break;
  case TSprElementKind::UnRoll:
    ok = GravikExport<DataSetUnRollSettingsProc>("DataSetUnRollSettings")(s, x, addParams);
    break;
  case TSprElementKind::Menu:
    // This editor has no argument for the tag, unlike the divide editor, so the preview copy is
    // given the tag of the definition's source.
    s->tag = definition_->Source()->tag;
    ok = GravikExport<DataSetMenuSettingsProc>("DataSetMenuSettings")(s, p, x);
    break;
  case TSprElementKind::GroupWithRollUp:
    ok = GravikExport<DataSetGroupWithRollUpSettingsProc>("DataSetGroupWithRollUpSettings")(s, x);
    break;
  case TSprElementKind::PrivateProc:
    ok = GravikExport<DataSetPrivateProcSettingsProc>("DataSetPrivateProcSettings")(x);
    break;
  case TSprElementKind::Sort:
    ok = GravikExport<DataSetSortFieldsSettingsProc>("DataSetSortFieldsSettings")(s, x);
    break;
  case TSprElementKind::PivotTable:
    ok = GravikExport<DataSetPivotSettingsProc>("DataSetPivotSettings")(s, x);
    break;
  default:
    return false;
  }
  if (!ok)
    return false;
  element.Settings = x;
  SetModified(true);
  return true;
}

bool TSprDescription::editFieldCharacteristics(TSprDescrData& element)
{
  std::unique_ptr<MemDataSet> source, params;
  if (!makePreview(source, params))
    return false;
  const std::unique_ptr<QorXmlNode> root = ParseSprXML(element.Settings);
  // Only this child is handed to the editor and replaced later; the attributes and other children
  // of the element are kept.
  QorXmlNode* old = root->firstChildElement(QStringLiteral("FieldsSettings"));
  // The editor reports through the callback, and whether it was called is the only sign of a
  // confirmed edit. If it is called more than once, the last text counts.
  bool received = false;
  QString text;
  ShowSetDataSetFields(
      source.get(), old ? old->toString() : QString(),
      [&received, &text](const QString& xml) {
        text = xml;
        received = true;
      },
      QStringLiteral("Caption=Характеристики на полета\r\n") + definition_->GetAddParamsText());
  if (!received)
    return false;
  // The received text is parsed before the old child is taken out, and the element is assigned
  // only at the end, so unreadable text changes nothing.
  std::unique_ptr<QorXmlNode> settings = ParseSprXML(text);
  if (old)
    root->takeChild(old);
  root->appendChild(std::move(settings));
  element.Settings = root->toString();
  SetModified(true);
  return true;
}

bool TSprDescription::editPosition(TSprDescrData& element)
{
  const std::unique_ptr<QorXmlNode> root = ParseSprXML(element.Settings);
  QString name = SprKindName(element.Kind);
  // An element without a DisplayName offers the kind's name, while an empty one is offered as
  // empty.
  if (root->hasAttribute(QStringLiteral("DisplayName")))
    name = root->attribute(QStringLiteral("DisplayName"));
  if (!InputQueryQor(quotedCaption(QStringLiteral("Редакция"), element.Kind), QStringLiteral("Наименование"), name))
    return false;
  // Built anew instead of changing the attribute, so whatever else the old element carried is
  // dropped and only the number and the name remain.
  element.Settings = newElement(element.Kind, name)->toString();
  SetModified(true);
  return true;
}

bool TSprDescription::editResult(TSprDescrData& element)
{
  std::unique_ptr<MemDataSet> source, params;
  if (!makePreview(source, params))
    return false;
  // Same working-copy rule as in editWithGravik: the element changes only when the dialog was
  // confirmed.
  QString x = element.Settings;
  const QString caption = quotedCaption(QStringLiteral("Редакция"), element.Kind);
  const bool ok = element.Kind == TSprElementKind::TableResult
                      ? EditTableResultInDialog(source.get(), params.get(), x, caption, this)
                      : EditBlankResultInDialog(source.get(), params.get(), x, caption, this);
  if (!ok)
    return false;
  element.Settings = x;
  SetModified(true);
  return true;
}

void TSprDescription::N5Click()
{
  if (ListView1->selectedItems().isEmpty())
    return;
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да изтриете избраните елементи?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  TSprElements& elements = definition_->Elements();
  // Runs from the end, because deleting an item shifts only the ones after it. Deleting rows 1 and
  // 3 takes 3 first, and row 1 is still at 1.
  for (int i = ListView1->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* item = ListView1->topLevelItem(i);
    if (!item->isSelected())
      continue;
    // Read before the item is deleted. Deleting the item does not free the record, which the
    // definition owns, so it is removed separately below and no item is left pointing to a
    // destroyed record.
    const TSprDescrData* record = RecordOf(item);
    delete item;
    std::erase_if(elements, [record](const auto& e) { return e.get() == record; });
    SetModified(true);
  }
  updateActions();
}

void TSprDescription::NCopyClick()
{
  // The wrapper's tag is the mark by which NPasteClick recognises the text. Only the settings go
  // into it, in the order of the list, so captions and kinds are derived again on pasting.
  QorXmlNode root(QStringLiteral("SprElements"));
  for (const QTreeWidgetItem* item : ListView1->SelectedInOrder())
    root.appendChild(ParseSprXML(RecordOf(item)->Settings));
  CopyWideStringToClipBoard(root.toString());
}

void TSprDescription::NPasteClick()
{
  // The text must begin with exactly this tag; other clipboard content, even with a leading blank,
  // is ignored without a message.
  const QString text = QGuiApplication::clipboard()->text();
  if (!text.startsWith(QLatin1String("<SprElements>")))
    return;
  const std::unique_ptr<QorXmlNode> root = ParseSprXML(text);
  const QList<QorXmlNode*> children = root->childElements();
  if (!children.isEmpty())
    SetModified(true); // also when an element further on cannot be read
  for (const QorXmlNode* child : children) {
    const std::size_t before = definition_->Elements().size();
    definition_->AddElement(*child);
    // An element may be read without a record being added, so the item is made only when the count
    // has grown. Each item follows its record at once, so if a later child throws, the ones before
    // it are complete.
    if (definition_->Elements().size() > before)
      appendItem(definition_->Elements().back().get());
  }
}

bool TSprDescription::Save()
{
  // The report text is written in record order, so the records must follow the list first.
  syncOrderFromList();
  const QString text = definition_->SaveToXML();
  // Without a callback, or when it returns false, the report counts as not stored and the modified
  // flag stays set.
  const bool stored = onSave_ && onSave_(text);
  if (stored)
    SetModified(false);
  return stored;
}

void TSprDescription::BitBtn3Click()
{
  // A run takes the records in their own order, just as saving does; unsaved changes take part and
  // stay marked as modified.
  syncOrderFromList();
  definition_->Run(true, nullptr);
}

bool TSprDescription::FormCloseQuery()
{
  if (!modified_)
    return true;
  switch (MessageDlgQor(QStringLiteral("Желаете ли да запишете направените промени?"), mtConfirmation,
                        mbYes | mbNo | mbCancel, 0, mrNone)) {
  case mrYes: {
    // Stays false when saving throws, since guarded shows the error and returns normally. The
    // window then remains open and the changes are not lost.
    bool saved = false;
    guarded([this, &saved] { saved = Save(); });
    return saved;
  }
  case mrNo:
    return true;
  default:
    return false;
  }
}

void TSprDescription::reject()
{
  // Escape arrives here directly and has to ask. During closeEvent the question has already been
  // answered, and closing_ keeps it from being asked again.
  if (closing_ || FormCloseQuery())
    QDialog::reject();
}

void TSprDescription::closeEvent(QCloseEvent* event)
{
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // QDialog's close handling calls reject on a visible dialog, so the flag must be set around
  // exactly this call and cleared again for the next attempt.
  closing_ = true;
  QDialog::closeEvent(event);
  closing_ = false;
}

void ShowSprDescription(DataSet* source, DataSet* params, const QString& reportXML, const TSprSaveCallback& onSave,
                        const QString& addParams)
{
  TSprDescription window(source, params, onSave, addParams, QApplication::activeWindow());
  window.LoadReport(reportXML);
  TStoreForm* store = nullptr;
  if (WenloHaveConnection()) {
    // A child of the window, so it is deleted together with it.
    store = new TStoreForm(&window);
    store->SaveOptions = TSaveOptions{soForm, soCheckBoxes};
    store->Load(OperatorID);
  }
  window.exec();
  // Runs after the dialog has ended, however it was closed, so the window's form and check box
  // state is kept even when the report's changes were discarded.
  if (store)
    store->Save(OperatorID);
}
