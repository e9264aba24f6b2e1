/*
 * Builds the window that shows a report's work table and parameter table, and sends them on to
 * print and export. CreateTableResult reads the element's XML into a form with two panes, gives
 * each pane its own copy of the data, and hooks buttons, menu items and grid callbacks to the
 * window object; ShowTableResult then runs it modally or leaves it open. Exports go through
 * PrepareExport, which takes the tables as the grids fill them, while blanks are printed from a
 * temporary copy of rows. Copies must be in place before the grid options that look at their
 * fields are set.
 */
#include "SprTableResult.h"

#include "BlankResultSettings.h"
#include "TableResultSettings.h"

#include "DataSource.h"
#include "DriftGridPaneU.h"
#include "ExportFuncU.h"
#include "GlobalDBUFields.h"
#include "GlobalObjectsU.h"
#include "GlobalUDataSet.h"
#include "GlobalUInterface.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "NomFormU.h"
#include "NomResultWindowU.h"
#include "QorDBGrid.h"
#include "QorDBGridFilterU.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>

namespace Internal::SprTableResultImpl {

constexpr int FormNumber = 101;
const QString rollUpLevel = QStringLiteral("RollUpLevel");
const QString rollUpNumber = QStringLiteral("RollUpNumber");
// A prefix rather than a whole name: pivot columns are matched by startsWith, and its length marks
// where the level digits begin.
const QString rollUpField = QStringLiteral("RollUpField");

// The level written in a pivot's roll-up column name "RollUpField<level>PvtDr...";
// -1 when the name holds none.
int levelOfRollUpColumn(const QString& fieldName)
{
  // The level is the text between the prefix and "PvtDr". For "RollUpField2PvtDrX" the prefix
  // takes 11 characters, "PvtDr" is found at 12, and the one character between them gives 2.
  const int end = fieldName.indexOf(QLatin1String("PvtDr"), rollUpField.size());
  if (end < 0)
    return -1;
  bool ok = false;
  const int level = fieldName.mid(rollUpField.size(), end - rollUpField.size()).toInt(&ok);
  // Empty or non-numeric text between the two parts fails the conversion and counts as no level,
  // so "RollUpFieldPvtDr" gives -1.
  return ok ? level : -1;
}

// A text with its own storage.
QString ownCopy(QString text)
{
  // The parameter still shares its characters with the caller's string; detaching forces a buffer
  // of this string's own, which stays valid when the module that supplied the text is unloaded.
  text.detach();
  return text;
}

// True for a table with a level per row or with pivot roll-up columns, the two cases
// DrawRollUpCell can draw. The prefix test is case-sensitive.
bool hasRollUpFields(const DataSet& table)
{
  if (table.findField(rollUpLevel))
    return true;
  for (int i = 0; i < table.fieldCount(); ++i)
    if (table.field(i)->fieldName().startsWith(rollUpField))
      return true;
  return false;
}

// Copies the rows of ds at the bookmarks, in their order, into to (which
// takes ds's fields); ds returns to its row and its controls are enabled
// again, also on an error.
void copyMarkedRows(DataSet& ds, const BookmarkList& marks, MemDataSet& to)
{
  CopyFields(ds, to, true);
  if (!to.active())
    to.open();
  // The bookmark is taken before the loop moves ds. The guard below holds it and ds by reference,
  // so it has to be declared after them and is then destroyed first.
  const Bookmark here = ds.bookmark();
  ds.disableControls();
  struct Restore {
    DataSet& ds;
    const Bookmark& here;
    ~Restore()
    {
      if (!here.isNull())
        ds.gotoBookmark(here);
      ds.enableControls();
    }
  } restore{ds, here};
  for (int m = 0; m < marks.count(); ++m) {
    // A mark whose row can't be reached is skipped, so the copy may hold fewer rows than there are
    // marks.
    if (!ds.gotoBookmark(marks.at(m)))
      continue;
    to.append();
    // Values are matched by field name. A target field that isn't a data field, or has no namesake
    // in ds, is left as append() made it.
    for (int i = 0; i < to.fieldCount(); ++i)
      if (Field* from = ds.findField(to.field(i)->fieldName()); from && to.field(i)->kind == FieldKind::Data)
        to.field(i)->setValue(from->value());
    to.post();
  }
}

TDSetWithDescriptionList described(const QList<DataSet*>& tables)
{
  // The entries keep the order of the tables and carry an empty description.
  TDSetWithDescriptionList list;
  for (DataSet* t : tables)
    list.push_back(std::make_unique<TDSetWithDescription>(t, QString(), false));
  return list;
}

} // namespace Internal::SprTableResultImpl

using namespace Internal::SprTableResultImpl;

// ---- panes ----

TDriftSprPane::TDriftSprPane(QWidget* host, const QString& className, const QString& name, const QString& caption,
                             const QRect& floatRect)
{
  // The form is a child of host, so Qt deletes it together with host; the pane keeps plain
  // pointers to it and its widgets and doesn't delete them.
  Form = new QWidget(host, Qt::Tool);
  // The two panes keep their states apart under their own class names.
  Form->setProperty("FormClassName", className);
  Form->setObjectName(name);
  Form->setWindowTitle(caption);
  Form->resize(522, 307);
  const TDriftGridParts parts = BuildDriftGridPane(Form, nullptr);
  QorDBGrid1 = parts.grid;
  QorDBGrid1->SetReadOnly(true);
  ds = parts.source;
  // The guard turns null if the data source is destroyed first, which is how the destructor knows
  // whether it may still touch it.
  dsGuard_ = ds;
  UStatusBarSec1 = parts.bar;
  popup_ = parts.popup;
  StoreForm1 = new TStoreForm(Form);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  Form->setGeometry(floatRect);
}

// The pane's widgets belong to the host form and may outlive the pane: the
// source lets go of the pane's table first.
TDriftSprPane::~TDriftSprPane()
{
  if (dsGuard_)
    dsGuard_->setDataSet(nullptr);
}

// Hiding affects the copy alone, so the table passed in keeps its visible flags. Names the copy
// doesn't have are ignored.
void TDriftSprPane::ShowCopyOf(DataSet& table, const QStringList& hidden)
{
  auto copy = std::make_unique<MemDataSet>();
  copy->name = table.name;
  copy->loadFromDataSet(table, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                   MemDataSet::LoadRecords);
  for (const QString& name : hidden)
    if (Field* f = copy->findField(name))
      f->visible = false;
  if (!copy->active())
    copy->open();
  copy->first();
  // The source is switched to the new copy before table_ is replaced: the assignment below frees
  // the previous copy, and the source must no longer point at it by then.
  ds->setDataSet(copy.get());
  table_ = std::move(copy);
}

TDriftSprTable::TDriftSprTable(QWidget* host, const QRect& floatRect)
    : TDriftSprPane(host, QStringLiteral("TDriftSprTable"), QStringLiteral("DriftSprTable"), QStringLiteral("Табличен резултат"), floatRect)
{
  const QStyle* style = QApplication::style();
  // The position in this list is the glyph number used when the buttons and menu items are built,
  // so the order can't change without changing those numbers.
  for (QStyle::StandardPixmap icon : {QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogContentsView,
                                      QStyle::SP_FileDialogListView, QStyle::SP_ComputerIcon, QStyle::SP_DriveHDIcon,
                                      QStyle::SP_FileIcon})
    ImageList1 << style->standardIcon(icon);
}

// Adds one field to dataSet for each characteristic the payroll module returns for the pane's
// table, then appends the module's rows. The caller's dataSet must already have a first field,
// which receives the field name.
void TDriftSprTable::QorDBGrid1GetFieldsAddCharact(DataSet& dataSet)
{
  if (FieldsAddCharacteristicsType != 1 || !Table())
    return;
  // The payroll module may be loaded for this call alone: it stays loaded
  // while its table is read, and every text taken from it is copied, since
  // its texts may live in the module itself. Without it nothing is added.
  void* handle = nullptr;
  void* procedure = nullptr;
  bool loadedHere = false;
  if (!FindDllFunction(QStringLiteral("Plenvar"), "GetPlenvarFieldsAddCharacteristicsInMem", handle, procedure,
                       loadedHere, false))
    return;
  // Declared before chars so that it is destroyed after it: the table returned by the module is
  // gone before the handle is freed. It covers the early returns below as well.
  struct Release {
    void* handle;
    ~Release() { FreeDllHandle(handle); }
  } release{handle};
  const std::unique_ptr<MemDataSet> chars = ExpGetPlenvarFieldsAddCharacteristicsInMem(Table());
  if (!chars || !chars->active())
    return;
  // Without this column the rows can't be tied to fields of the grid, so nothing is added.
  Field* name = chars->findField(QStringLiteral("FieldName"));
  if (!name)
    return;
  std::vector<std::pair<Field*, Field*>> columns; // (characteristic, added field)
  for (int i = 0; i < chars->fieldCount(); ++i) {
    Field* c = chars->field(i);
    // The name column goes into the first field of dataSet below and therefore gets no added
    // field.
    if (c->fieldName().compare(QLatin1String("FieldName"), Qt::CaseInsensitive) == 0)
      continue;
    // The prefix sets these fields apart from those dataSet already has: a characteristic "Code"
    // becomes "AddChar_Code".
    Field* added = CopyFieldDefinition(dataSet, *c, QStringLiteral("AddChar_") + c->fieldName());
    added->setDisplayLabel(ownCopy(c->displayLabel()));
    added->setDisplayWidth(c->displayWidth());
    added->visible = c->visible;
    if (isNumericType(c->dataType()) || isDateTimeType(c->dataType()))
      added->displayFormat = ownCopy(c->displayFormat);
    columns.emplace_back(c, added);
  }
  if (!dataSet.active())
    dataSet.open();
  for (chars->first(); !chars->eof(); chars->next()) {
    dataSet.append();
    dataSet.field(0)->setAsString(ownCopy(name->asString()));
    for (const auto& [from, to] : columns) {
      const QVariant value = from->value();
      // Only texts need their own storage; values of other types are passed on as they are.
      if (value.typeId() == QMetaType::QString)
        to->setAsString(ownCopy(value.toString()));
      else
        to->setValue(value);
    }
    dataSet.post();
  }
}

TDriftSprParams::TDriftSprParams(QWidget* host, const QRect& floatRect)
    : TDriftSprPane(host, QStringLiteral("TDriftSprParams"), QStringLiteral("DriftSprParams"), QStringLiteral("Параметри"), floatRect)
{
}

// ---- the nomenclature object ----

TSprTableResult::TSprTableResult(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel,
                                 QTabWidget* pageControl)
    : TNomResultWindow(owner, nullptr, clientPanel, pageControl)
{
  (void)leftPanel;
  Tag = FormNumber;
  // An owner that is no widget gives null here, and the pane forms are then created without a
  // parent.
  auto* host = qobject_cast<QWidget*>(owner);
  TablePane = std::make_unique<TDriftSprTable>(host, FloatRect);
  ParamsPane = std::make_unique<TDriftSprParams>(host, FloatRect);
}

TSprTableResult::~TSprTableResult() = default;

QList<TNomResultPane> TSprTableResult::ResultPanes() const
{
  return {{TablePane->Form, TablePane->QorDBGrid1, TablePane->StoreForm1},
          {ParamsPane->Form, ParamsPane->QorDBGrid1, ParamsPane->StoreForm1}};
}

QString TSprTableResult::VisualSettingsToXML()
{
  // The root and child names written here are the ones LoadVisualSettingsFromXML looks for, so
  // both methods must change together.
  QorXmlNode root(QStringLiteral("SprTableResultVisualSettings"));
  AppendNomResultCommon(root, *this);
  TablePane->QorDBGrid1->PrepareVisualSettings(*root.appendElement(QStringLiteral("TableDrift")));
  ParamsPane->QorDBGrid1->PrepareVisualSettings(*root.appendElement(QStringLiteral("ParamsDrift")));
  return root.toString();
}

void TSprTableResult::LoadVisualSettingsFromXML(const QString& xml)
{
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml);
  // With no root or a differently named one the defaults are applied and neither grid is touched.
  // In a document that is accepted, a missing grid node just leaves that grid as it is.
  if (!root || root->localName() != QLatin1String("SprTableResultVisualSettings")) {
    DefaultAddDriftSettings();
    return;
  }
  LoadNomResultCommon(*root, *this);
  if (const QorXmlNode* node = root->firstChildElement(QStringLiteral("TableDrift")))
    TablePane->QorDBGrid1->LoadVisualSettings(node);
  if (const QorXmlNode* node = root->firstChildElement(QStringLiteral("ParamsDrift")))
    ParamsPane->QorDBGrid1->LoadVisualSettings(node);
}

// Levels outside 0 to 3 give an invalid colour, which DrawRollUpCell takes as a sign to leave the
// brush alone.
QColor TSprTableResult::RollUpColor(int level)
{
  switch (level) {
  case 0: return QColor(223, 223, 223);
  case 1: return QColor(254, 248, 226);
  case 2: return QColor(213, 250, 211);
  case 3: return QColor(254, 222, 218);
  default: return QColor();
  }
}

// Looks first at the level of the row, then at the column. A row at level 2 is filled with (213,
// 250, 211) and drawn bold; one at level 5 has no colour and is only bold. Selected cells keep
// their selection brush but still turn bold.
void TSprTableResult::DrawRollUpCell(int dataCol, const TGridDrawState& state)
{
  TQorDBGrid* grid = TablePane->QorDBGrid1;
  DataSet* table = grid->GetDataSet();
  if (!table || !state.brush || !state.font || state.row < 0 || state.row >= table->recordCount())
    return;
  auto paint = [&](int level) {
    if (!state.selected)
      if (const QColor color = RollUpColor(level); color.isValid())
        *state.brush = color;
    state.font->setBold(true);
  };
  if (const Field* level = table->findField(rollUpLevel)) {
    // The level is read for the row being drawn, not for the table's current record. A null or
    // negative level means an ordinary row, which falls through to the column test.
    const QVariant value = table->valueAt(state.row, level);
    if (!value.isNull() && value.toInt() >= 0) {
      paint(value.toInt());
      return;
    }
  }
  const Field* field = grid->Model() ? grid->Model()->fieldAt(dataCol) : nullptr;
  if (field && field->fieldName().startsWith(rollUpField)) {
    const int level = levelOfRollUpColumn(field->fieldName());
    // A roll-up column whose name holds no level gives -1: it gets no colour but is still drawn
    // bold.
    if (!state.selected && level >= 0)
      if (const QColor color = RollUpColor(level); color.isValid())
        *state.brush = color;
    state.font->setBold(true);
  }
}

// ---- outputs ----

bool TSprTableResult::PrepareExport(QList<DataSet*>& tables, QStringList& linesBefore, QString& settings)
{
  TQorDBGrid* params = ParamsPane->QorDBGrid1;
  TQorDBGrid* table = TablePane->QorDBGrid1;
  for (TQorDBGrid* grid : {params, table})
    if (BookmarkList* marks = grid->SelectedRows())
      marks->refresh();
  // The parameters are filled first, and if that fails the table grid is not filled at all. A
  // false result makes the export commands do nothing.
  if (!params->FillMemTable() || !table->FillMemTable() || !params->MemTable() || !table->MemTable())
    return false;
  tables = {params->MemTable(), table->MemTable()};
  // Filter lines are taken from the table grid alone; filters on the parameters are not reported.
  if (const TQorDBGridFilters* filters = QorDBGridFilters(table))
    filters->GetFiltersList(linesBefore);
  // An empty line separates the filter lines from the first table; without filters none is added.
  if (!linesBefore.isEmpty())
    linesBefore << QString();
  // The setting is written only to switch the sum row off; empty settings leave the exporter to
  // its default.
  settings = SumRowOnExport ? QString() : QStringLiteral("SumRowOnExport=0");
  return true;
}

void TSprTableResult::ExportToBlank()
{
  QList<DataSet*> tables;
  QStringList before;
  QString settings;
  if (PrepareExport(tables, before, settings))
    ExpPrintTablesToBlank(described(tables), before, {}, QString(), settings);
}

void TSprTableResult::ExportToEditor()
{
  QList<DataSet*> tables;
  QStringList before;
  QString settings;
  if (PrepareExport(tables, before, settings))
    ExpPrintTablesToEditor(described(tables), {}, before, {}, {}, true, false, QString(), QString(), settings);
}

// This exporter and the OpenOffice one take the plain tables; the blank, editor and HTML ones need
// them wrapped by described().
void TSprTableResult::ExportToExcel()
{
  QList<DataSet*> tables;
  QStringList before;
  QString settings;
  if (PrepareExport(tables, before, settings))
    ExpExportInExcelMultiTables(tables, before, {}, false, settings);
}

void TSprTableResult::ExportToOpenOffice()
{
  QList<DataSet*> tables;
  QStringList before;
  QString settings;
  if (PrepareExport(tables, before, settings))
    ExpExportInOpenOfficeMultiTables(tables, before, {}, false, settings);
}

void TSprTableResult::ExportToHTML()
{
  QList<DataSet*> tables;
  QStringList before;
  QString settings;
  if (PrepareExport(tables, before, settings))
    ExpPrintTablesToHTML(described(tables), before, {}, settings);
}

void TSprTableResult::PrintBlank(int index)
{
  if (index < 0 || std::size_t(index) >= Blanks.size())
    return;
  const TBlankObj& blank = Blanks[std::size_t(index)];
  DataSet* shown = TablePane->Table();
  if (!shown)
    return;
  const BookmarkList* marks = TablePane->QorDBGrid1->SelectedRows();
  const bool marked = marks && marks->count() > 0;
  // The print works on this local copy, to which master or named points, so it has to live until
  // ExpStartPrint returns.
  MemDataSet rows;
  rows.name = QStringLiteral("memBlank");
  std::unique_ptr<MemDataSet> pom;
  DataSet* master = &rows;
  TNamedTables named;
  // For type 2 the rows are detail data under a separate master. Marked rows replace the full
  // table here too; all rows are taken only when none is marked.
  if (blank.TypeID == 2) {
    if (marked)
      copyMarkedRows(*shown, *marks, rows);
    else
      rows.loadFromDataSet(*shown, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                       MemDataSet::LoadRecords);
    pom = CreateBlankResultMaster();
    master = pom.get();
    named.append({QStringLiteral("Данни"), &rows});
  } else if (marked) {
    copyMarkedRows(*shown, *marks, rows);
  } else {
    CopyFields(*shown, rows, true);
    rows.open();
    // An empty table has no current row to copy; the blank is then printed over a table with the
    // right fields and no rows.
    if (!shown->isEmpty()) {
      rows.append();
      for (int i = 0; i < rows.fieldCount(); ++i)
        if (rows.field(i)->kind == FieldKind::Data)
          rows.field(i)->setValue(shown->fieldByName(rows.field(i)->fieldName())->value());
      rows.post();
    }
  }
  if (!rows.active())
    rows.open();
  rows.first();
  const QString addParams = ExpPrepareBlankAddParams(blank.Name, QString(), false);
  ExpStartPrint(master, ParamsPane->Table(), blank.Description, named, addParams);
}

// ---- building and showing ----

TNomForm* CreateTableResult(const QString& elementXML, DataSet* workSource, const QString& caption, int sourceTag,
                            DataSet* workParams, int addCharacteristicsKind)
{
  // The unique_ptr frees the half-built window if a later step throws, for example on malformed
  // element XML; ownership passes to the caller at the end.
  auto form = std::make_unique<TNomForm>(nullptr, NomObjectClass<TSprTableResult>());
  auto* obj = static_cast<TSprTableResult*>(form->NomObject());
  TDriftSprTable& tablePane = *obj->TablePane;
  TDriftSprParams& paramsPane = *obj->ParamsPane;
  TQorDBGrid* tableGrid = tablePane.QorDBGrid1;
  TQorDBGrid* paramsGrid = paramsPane.QorDBGrid1;

  const TTableResultElement element = TTableResultElement::FromXML(elementXML);
  obj->NotModal = element.NotModal;
  obj->RollUpColors = element.RollUpColors;
  obj->SumRowOnExport = element.SumRowOnExport;
  tableGrid->SumRowOnExport = element.SumRowOnExport;
  // Parameters are single values, so their grid exports no sum row whatever the element says.
  paramsGrid->SumRowOnExport = false;

  // The output buttons of the set flags, left to right.
  const QList<QIcon>& glyphs = tablePane.ImageList1;
  // Turns a member function into a button command. The object is captured as a plain pointer, so a
  // command must not run after the window is gone.
  auto command = [obj](void (TSprTableResult::*run)()) { return [obj, run] { (obj->*run)(); }; };
  PrepareNomResultHost(
      *form, {{element.ExpBlank, QStringLiteral("sbExpBlank"), QStringLiteral("Експорт в бланка"), glyphs.value(0),
               command(&TSprTableResult::ExportToBlank)},
              {element.ExpEditor, QStringLiteral("sbExpEditor"), QStringLiteral("Експорт в редактор"), glyphs.value(1),
               command(&TSprTableResult::ExportToEditor)},
              {element.ExpExcel, QStringLiteral("sbExpExcel"), QStringLiteral("Експорт в Ексел"), glyphs.value(2),
               command(&TSprTableResult::ExportToExcel)},
              {element.ExpOpenOffice, QStringLiteral("sbExpOpenOffice"), QStringLiteral("Експорт в OpenOffice"),
               glyphs.value(4), command(&TSprTableResult::ExportToOpenOffice)},
              {element.ExpHTML, QStringLiteral("sbExpHTML"), QStringLiteral("Експорт в HTML"), glyphs.value(3),
               command(&TSprTableResult::ExportToHTML)}});

  // The blanks that have a description.
  for (const TTableResultBlank& blank : element.Blanks) {
    if (blank.Description.isEmpty())
      continue;
    // The index counts the blanks kept, not those in the element. If the second of three has no
    // description, the third gets index 1, matching its place in Blanks.
    const int index = int(obj->Blanks.size());
    obj->Blanks.push_back({blank.Name, blank.TypeID, blank.Description});
    QAction* item = tablePane.PopupMenu1()->addAction(tablePane.ImageList1.value(5), blank.Name);
    item->setData(index);
    // The form as context object ends the connection when the form is destroyed, so the captured
    // pointer isn't used afterwards.
    QObject::connect(item, &QAction::triggered, form.get(), [obj, index] { obj->PrintBlank(index); });
  }

  form->setWindowTitle(caption);
  tablePane.Form->setWindowTitle(element.DisplayName);

  // The keys of the stored state.
  form->StoreForm1->AddTag1 = sourceTag;
  form->StoreForm1->AddTag2 = element.ID;
  for (TDriftSprPane* pane : {static_cast<TDriftSprPane*>(&tablePane), static_cast<TDriftSprPane*>(&paramsPane)}) {
    pane->Form->setProperty("Tag", sourceTag);
    pane->StoreForm1->AddTag1 = element.ID;
  }
  // The third number keeps the two grids apart: with source tag 12 and element ID 3 the keys are
  // "6.1.1.12.3" for the table and "6.1.2.12.3" for the parameters.
  tableGrid->SetUniqueKey(QStringLiteral("6.1.1.%1.%2").arg(sourceTag).arg(element.ID));
  paramsGrid->SetUniqueKey(QStringLiteral("6.1.2.%1.%2").arg(sourceTag).arg(element.ID));

  // The window's own copy of the table.
  tablePane.ShowCopyOf(*workSource, element.FieldsVisibilityGroupRollUp ? QStringList()
                                                                        : QStringList{rollUpLevel, rollUpNumber});
  MemDataSet* table = tablePane.Table();
  if (element.DenySort) {
    tableGrid->SetKeyOptions(tableGrid->KeyOptions() & ~KeyOpt(dgkF6));
    tableGrid->SetAutoSort(false);
  }
  // Tested on the pane's copy, so it must follow ShowCopyOf. A table without roll-up fields gets
  // no handler and is spared the lookup for each cell.
  if (obj->RollUpColors && hasRollUpFields(*table))
    tableGrid->OnDrawColumnCellEnd = [obj](const QRect&, int dataCol, const GridColumn*, const TGridDrawState& state,
                                           bool&) { obj->DrawRollUpCell(dataCol, state); };
  else
    tableGrid->OnDrawColumnCellEnd = nullptr;

  // The parameters, without the company's own data.
  if (workParams) {
    paramsPane.ShowCopyOf(*workParams);
    MemDataSet* params = paramsPane.Table();
    std::vector<GridColumn> columns;
    for (int i = 0; i < params->fieldCount(); ++i) {
      const Field* f = params->field(i);
      // Such fields are left out of the grid's columns but remain in the copied table, which
      // PrintBlank hands to the print.
      if (FieldIsDPField(f))
        continue;
      GridColumn column;
      column.fieldName = f->fieldName();
      column.visible = f->visible;
      columns.push_back(column);
    }
    // Painting is held back while the columns are exchanged, so no half-changed grid is shown.
    paramsGrid->setUpdatesEnabled(false);
    paramsGrid->SetColumns(columns);
    paramsGrid->setUpdatesEnabled(true);
  }

  tablePane.FieldsAddCharacteristicsType = addCharacteristicsKind;
  if (addCharacteristicsKind == 1)
    tableGrid->OnGetFieldsAddCharact = [pane = &tablePane](DataSet& ds) { pane->QorDBGrid1GetFieldsAddCharact(ds); };
  else
    tableGrid->OnGetFieldsAddCharact = nullptr;
  return form.release();
}

TNomForm* ShowTableResult(const QString& elementXML, DataSet* workSource, const QString& caption, int sourceTag,
                          DataSet* workParams, int addCharacteristicsKind)
{
  std::unique_ptr<TNomForm> form(
      CreateTableResult(elementXML, workSource, caption, sourceTag, workParams, addCharacteristicsKind));
  // Needed in both modes, and done before the window is shown.
  form->IncomingInitialization();
  if (static_cast<TSprTableResult*>(form->NomObject())->NotModal) {
    // Both flags are set before show() so that closing the window frees it. The pointer is
    // released only after registration, so an exception up to that point still frees the form.
    form->FreeOnClose = true;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    AddFormToListOfFormsCreatedDuringModalIndProcess(form.get());
    return form.release();
  }
  // exec() returns when the window is closed; the unique_ptr then frees it, and the caller gets
  // nullptr because no window is left.
  form->exec();
  return nullptr;
}
