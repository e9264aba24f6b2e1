/*
 * Edits a list of extra parameters in a grid and turns it into XML text and back. TAddParamsTable
 * keeps the rows in the in-memory table memAddFields; its LoadFromXML fills that table and its
 * SaveToXML writes it out again. TAddParams is the dialog over it: buttons, menus and grid hooks
 * lead to the SetRow methods, which put the current row into edit state and write the chosen
 * number together with its caption. Field change handlers then clear the values that depended on
 * the old choice. Posts and deletes set Modified, which decides whether closing the dialog asks to
 * save.
 */
#include "AddParamsU.h"

#include "AddParams.h"
#include "DataSource.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalUDataSet.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "QorDBNavigator.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"
#include "StoreForm.h"
#include "TemplateDialogParts.h"
#include "UStatusBarSec.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace Internal::AddParamsUImpl {

// An empty label marks a field as internal: it is hidden, as the numeric ID fields are, while a
// labelled one can be shown as a column. The field is returned so that the caller can set further
// properties, such as required.
Field* add(DataSet& ds, const char* name, FieldType type, int size, const QString& label)
{
  Field* f = ds.addField(QString::fromLatin1(name), type, size);
  if (label.isEmpty())
    f->visible = false;
  else
    f->setDisplayLabel(label);
  return f;
}

Field* field(DataSet& ds, const char* name) { return ds.fieldByName(QString::fromLatin1(name)); }

QString text(DataSet& ds, const char* name) { return field(ds, name)->asString(); }

} // namespace Internal::AddParamsUImpl

// Defines both tables and hooks up the row rules before memAddFields is opened, so the handlers
// are in place for the first row.
TAddParamsTable::TAddParamsTable()
{
  using namespace Internal::AddParamsUImpl;
  add(memTypes, "ID", FieldType::Integer, 0, QString());
  add(memTypes, "Name", FieldType::WideString, 50, QStringLiteral("Наименование"));
  memTypes.open();
  FillTypes();

  add(memAddFields, "ID", FieldType::Integer, 0, QString());
  add(memAddFields, "Name", FieldType::WideString, 50, QStringLiteral("Наименование"))->required = true;
  add(memAddFields, "TypeName", FieldType::WideString, 50, QStringLiteral("Тип"))->required = true;
  add(memAddFields, "Type", FieldType::Integer, 0, QString());
  add(memAddFields, "TypeName1", FieldType::WideString, 255, QStringLiteral("Номенклатура / Структура"));
  add(memAddFields, "TypeID1", FieldType::Integer, 0, QString());
  add(memAddFields, "TypeName2", FieldType::WideString, 255, QStringLiteral("Филтър по група"));
  add(memAddFields, "TypeID2", FieldType::Integer, 0, QString());
  add(memAddFields, "Length", FieldType::Integer, 0, QStringLiteral("Дължина"));
  add(memAddFields, "Format", FieldType::WideString, 10, QStringLiteral("Формат"));
  add(memAddFields, "Req", FieldType::Boolean, 0, QStringLiteral("Задължително"));
  add(memAddFields, "Init", FieldType::WideString, 500, QStringLiteral("Инициализираща стойност"));

  // A new type clears the nomenclature; a new nomenclature the filter and
  // the initial value.
  field(memAddFields, "Type")->onChange = [this](Field&) {
    // LoadFromXML writes stored values that already belong together, so the clearing is switched
    // off while it runs.
    if (loading_)
      return;
    field(memAddFields, "TypeID1")->clear();
    field(memAddFields, "TypeName1")->clear();
    field(memAddFields, "TypeID2")->clear();
    field(memAddFields, "TypeName2")->clear();
    field(memAddFields, "Init")->clear();
  };
  // TypeName1 is not cleared here: SetRowNomenclature writes the new name itself right after the
  // ID.
  field(memAddFields, "TypeID1")->onChange = [this](Field&) {
    if (loading_)
      return;
    field(memAddFields, "TypeID2")->clear();
    field(memAddFields, "TypeName2")->clear();
    field(memAddFields, "Init")->clear();
  };
  // Defaults for a new row. Rows appended by LoadFromXML start with them too, but there the stored
  // Format, Length and Req are written over them.
  memAddFields.events.onNewRecord = [](DataSet& ds) {
    field(ds, "Req")->setAsBoolean(false);
    field(ds, "Format")->setAsString(QStringLiteral("0.00"));
    field(ds, "Length")->setAsInteger(100);
  };
  // The required fields are checked before a number is taken, so a row refused by an exception
  // there uses up no ID. A row that already has an ID, such as a loaded one, keeps it.
  memAddFields.events.beforePost = [this](DataSet& ds) {
    CheckReqFields(&ds);
    Field* id = field(ds, "ID");
    if (id->isNull()) {
      ++LastParamID;
      id->setAsInteger(LastParamID);
    }
  };
  // Fires for rows posted during loading as well, which is why LoadFromXML resets Modified at its
  // end.
  memAddFields.events.afterPost = [this](DataSet&) { Modified = true; };
  memAddFields.events.afterDelete = [this](DataSet&) { Modified = true; };
  memAddFields.open();
}

// A type's number is its position in the caption list counted from 1, so the first caption gets ID
// 1. The menu of the type button numbers its entries the same way, and the two must stay in step.
void TAddParamsTable::FillTypes()
{
  using namespace Internal::AddParamsUImpl;
  memTypes.emptyTable();
  const QStringList captions = AddParamTypeCaptions();
  for (int i = 0; i < captions.size(); ++i) {
    memTypes.append();
    field(memTypes, "ID")->setAsInteger(i + 1);
    field(memTypes, "Name")->setAsString(captions[i]);
    memTypes.post();
  }
  memTypes.first();
}

// Makes the current row writable, appending one if the table is empty. A row already being edited
// or inserted is left as it is, so its unposted values survive. Nothing is posted here.
void TAddParamsTable::edit()
{
  if (memAddFields.state() == DataSetState::Browse) {
    if (memAddFields.isEmpty())
      memAddFields.append();
    else
      memAddFields.edit();
  }
}

// Appends the parameters read from the text to the rows already present; the table is not emptied
// first. If a row fails, that row is cancelled and the exception passed on, while rows posted
// before it stay.
void TAddParamsTable::LoadFromXML(const QString& text)
{
  using namespace Internal::AddParamsUImpl;
  // Parsed before loading_ is set, so an exception from the reader leaves both the table and the
  // flag untouched.
  const QList<TAddParam> read = ReadAddParams(text);
  loading_ = true;
  try {
    for (const TAddParam& p : read) {
      // Keeps new numbers clear of loaded ones: if LastParamID is 0 and the text holds IDs 2 and
      // 5, it ends at 5 and the next new row gets 6.
      LastParamID = std::max(LastParamID, p.id);
      memAddFields.append();
      field(memAddFields, "ID")->setAsInteger(p.id);
      field(memAddFields, "Name")->setAsString(p.name);
      // A type number without a caption is not taken over; Type and TypeName then stay unset.
      if (!AddParamTypeCaption(p.type).isEmpty()) {
        field(memAddFields, "Type")->setAsInteger(p.type);
        field(memAddFields, "TypeName")->setAsString(AddParamTypeCaption(p.type));
      }
      // An empty ID is skipped so that the integer field stays null; for the filter's ID,
      // ClearRowFilter relies on that null to see that there is nothing to clear.
      if (!p.nomID.isEmpty())
        field(memAddFields, "TypeID1")->setAsString(p.nomID);
      field(memAddFields, "TypeName1")->setAsString(p.nomName);
      if (!p.filterID.isEmpty())
        field(memAddFields, "TypeID2")->setAsString(p.filterID);
      field(memAddFields, "TypeName2")->setAsString(p.filterName);
      field(memAddFields, "Init")->setAsString(p.init);
      field(memAddFields, "Format")->setAsString(p.format);
      field(memAddFields, "Length")->setAsInteger(p.length);
      field(memAddFields, "Req")->setAsBoolean(p.req);
      memAddFields.post();
    }
  } catch (...) {
    if (memAddFields.state() != DataSetState::Browse)
      memAddFields.cancel();
    loading_ = false;
    throw;
  }
  loading_ = false;
  memAddFields.first();
  Modified = false;
}

// Writes the rows in table order, including those a filter hides, then restores the filter and the
// current row.
QString TAddParamsTable::SaveToXML()
{
  using namespace Internal::AddParamsUImpl;
  // Settles a row still being edited before the walk through the table. Posting it runs
  // beforePost, which can refuse it with an exception; at this point the filter and position have
  // not been touched yet.
  memAddFields.checkBrowseMode();
  const bool filtered = memAddFields.filtered();
  memAddFields.setFiltered(false);
  const Bookmark position = memAddFields.bookmark();
  QList<TAddParam> rows;
  for (memAddFields.first(); !memAddFields.eof(); memAddFields.next()) {
    TAddParam p;
    p.id = field(memAddFields, "ID")->asInteger();
    p.name = text(memAddFields, "Name");
    p.type = field(memAddFields, "Type")->asInteger();
    p.nomID = text(memAddFields, "TypeID1");
    p.nomName = text(memAddFields, "TypeName1");
    p.filterID = text(memAddFields, "TypeID2");
    p.filterName = text(memAddFields, "TypeName2");
    p.format = text(memAddFields, "Format");
    p.length = field(memAddFields, "Length")->asInteger();
    p.req = field(memAddFields, "Req")->asBoolean();
    p.init = text(memAddFields, "Init");
    rows.append(p);
  }
  memAddFields.setFiltered(filtered);
  if (!position.isNull())
    memAddFields.gotoBookmark(position);
  return WriteAddParams(rows);
}

// Writing Type triggers its change handler, which clears the nomenclature, the filter and the
// initial value of the old type. An unknown type returns before edit(), so it neither opens nor
// appends a row.
void TAddParamsTable::SetRowType(int type)
{
  using namespace Internal::AddParamsUImpl;
  const QString caption = AddParamTypeCaption(type);
  if (caption.isEmpty())
    return;
  edit();
  field(memAddFields, "TypeName")->setAsString(caption);
  field(memAddFields, "Type")->setAsInteger(type);
}

// A changed TypeID1 drops the group filter and the initial value through its handler, since both
// were chosen for the previous nomenclature.
void TAddParamsTable::SetRowNomenclature(int id, const QString& name)
{
  using namespace Internal::AddParamsUImpl;
  edit();
  field(memAddFields, "TypeID1")->setAsInteger(id);
  field(memAddFields, "TypeName1")->setAsString(name);
}

// TypeID2 has no change handler, so the initial value stays when the filter changes.
void TAddParamsTable::SetRowFilter(int id, const QString& name)
{
  using namespace Internal::AddParamsUImpl;
  edit();
  field(memAddFields, "TypeID2")->setAsInteger(id);
  field(memAddFields, "TypeName2")->setAsString(name);
}

// Returns early when there is no filter, because edit() would otherwise append a row to an empty
// table or open the current one for no change.
void TAddParamsTable::ClearRowFilter()
{
  using namespace Internal::AddParamsUImpl;
  if (memAddFields.isEmpty() || field(memAddFields, "TypeID2")->isNull())
    return;
  edit();
  field(memAddFields, "TypeID2")->clear();
  field(memAddFields, "TypeName2")->clear();
}

TAddParams::TAddParams(QWidget* owner) : QDialog(owner), source_(std::make_unique<DataSource>(&params.memAddFields))
{
  setObjectName(QStringLiteral("AddParams"));
  setWindowTitle(QStringLiteral("Допълнителни параметри"));
  resize(900, 380);
  grid = new TQorDBGrid(this);
  grid->setObjectName(QStringLiteral("grid"));
  grid->BooleanCheckBoxes = true;
  grid->SetDataSource(source_.get());
  std::vector<GridColumn> columns;
  for (const char* name : {"Name", "TypeName", "TypeName1", "TypeName2", "Length", "Format", "Req", "Init"}) {
    GridColumn column;
    column.fieldName = QString::fromLatin1(name);
    // These two names come from choosers that also store the matching ID; typed text would leave
    // the name and the ID disagreeing.
    const QByteArray n(name);
    // The type is chosen from its drop-down list, never typed.
    column.readOnly = n == "TypeName1" || n == "TypeName2";
    if (n == "TypeName" || n == "TypeName1" || n == "TypeName2" || n == "Init")
      column.buttonStyle = GridColumn::ButtonStyle::Ellipsis;
    columns.push_back(column);
  }
  grid->SetColumns(columns);
  // The buttons of the current column's cell editor: the type's drop-down
  // list and the initial value's chooser.
  const auto inColumn = [this](const char* name) {
    const Field* f = grid->SelectedField();
    return f && f->fieldName() == QLatin1String(name);
  };
  grid->StateHooks.editorChoiceButtons = [inColumn](bool& dropDown, bool& push) {
    dropDown = inColumn("TypeName");
    push = inColumn("Init");
  };
  grid->StateHooks.editorPush = [this] { InitButtonClick(); };
  grid->StateHooks.editorDropDown = [this, inColumn] {
    if (inColumn("TypeName"))
      ShowTypeList();
  };
  grid->StateHooks.doAltArrowDownIfQorChoice = [this, inColumn] {
    if (!inColumn("TypeName"))
      return false;
    ShowTypeList();
    return true;
  };
  // Typed keys and pastes do not change the type's text.
  grid->StateHooks.editorChoiceKey = [inColumn](QLineEdit&, int, const QString&) { return inColumn("TypeName"); };
  grid->StateHooks.editorChoicePaste = [inColumn](QLineEdit&) { return inColumn("TypeName"); };
  // The filter column is read-only, so Backspace and Delete remove the filter as a whole, its ID
  // and its name together. The key is then set to 0 to mark it as used.
  grid->OnKeyDownNew = [this](TQorDBGrid&, int& key, Qt::KeyboardModifiers) {
    const Field* f = grid->SelectedField();
    if (f && f->fieldName() == QLatin1String("TypeName2") && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
      params.ClearRowFilter();
      key = 0;
    }
  };

  statusBar = new TUStatusBarSec(this);
  statusBar->setSizeGripEnabled(false);
  statusBar->SetDataSource(source_.get());
  auto* navigator = new TQorDBNavigator(this);
  navigator->SetDataSource(source_.get());

  auto* typeButton = new QPushButton(QStringLiteral("Тип..."), this);
  typeButton->setObjectName(QStringLiteral("btnType"));
  auto* typeMenu = new QMenu(typeButton);
  const QStringList captions = AddParamTypeCaptions();
  for (int i = 0; i < captions.size(); ++i) {
    // A separate constant for each pass, captured by value, so every menu entry keeps its own type
    // number.
    const int type = i + 1;
    typeMenu->addAction(captions[i], this, [this, type] { params.SetRowType(type); });
  }
  typeButton->setMenu(typeMenu);
  auto* nomButton = new QPushButton(QStringLiteral("Номенклатура / Структура..."), this);
  nomButton->setObjectName(QStringLiteral("btnNom"));
  auto* filterButton = new QPushButton(QStringLiteral("Филтър по група..."), this);
  filterButton->setObjectName(QStringLiteral("btnFilter"));
  auto* initButton = new QPushButton(QStringLiteral("Инициализираща стойност..."), this);
  initButton->setObjectName(QStringLiteral("btnInit"));
  connect(nomButton, &QPushButton::clicked, this, [this] { NomButtonClick(); });
  connect(filterButton, &QPushButton::clicked, this, [this] { FilterButtonClick(); });
  connect(initButton, &QPushButton::clicked, this, [this] { InitButtonClick(); });
  auto* tools = new QHBoxLayout;
  tools->addWidget(typeButton);
  tools->addWidget(nomButton);
  tools->addWidget(filterButton);
  tools->addWidget(initButton);
  tools->addStretch();

  TemplateDialogParts::NewOkCancelButtons(this, btnOK, btnCancel, QStringLiteral("Промени"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(statusBar, 1);
  bottom->addWidget(navigator);
  bottom->addWidget(btnOK);
  bottom->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  // With the default constraint the layout would impose its own minimum size on the dialog.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addLayout(tools);
  layout->addWidget(grid, 1);
  layout->addLayout(bottom);
  TemplateDialogParts::KeepFormState(this);
}

// The grid and the status bar are child widgets, destroyed by the base class after this class's
// members are gone. Detaching them here keeps them from reaching a data source that no longer
// exists.
TAddParams::~TAddParams()
{
  grid->SetDataSource(nullptr);
  statusBar->SetDataSource(nullptr);
}

// Returns false when saving is aborted, for example by a refused row; AddParamsText then keeps its
// previous value. Other exceptions pass through to the caller.
bool TAddParams::SaveToXML()
{
  try {
    AddParamsText = params.SaveToXML();
  } catch (const EAbortQor&) {
    return false;
  }
  return true;
}

void TAddParams::ShowTypeList()
{
  using namespace Internal::AddParamsUImpl;
  params.FillTypes();
  QMenu list(this);
  list.setObjectName(QStringLiteral("TypeList"));
  // With no rows the current type is 0, which matches no entry because types start at 1; choosing
  // one then makes SetRowType append the first row.
  const int current = params.memAddFields.isEmpty() ? 0 : field(params.memAddFields, "Type")->asInteger();
  for (params.memTypes.first(); !params.memTypes.eof(); params.memTypes.next()) {
    const int type = field(params.memTypes, "ID")->asInteger();
    QAction* item = list.addAction(text(params.memTypes, "Name"));
    item->setData(type);
    item->setCheckable(true);
    item->setChecked(type == current);
  }
  const QAction* chosen = nullptr;
  // The menu runs inside exec() below, so the captured local is still alive when the signal
  // arrives. The chosen action belongs to the menu and must be read before this method returns.
  connect(&list, &QMenu::triggered, this, [&chosen](QAction* item) { chosen = item; });
  const QRect cell = grid->visualRect(grid->currentIndex());
  list.exec(grid->viewport()->mapToGlobal(cell.bottomLeft()));
  if (!chosen)
    return;
  // The open cell editor would write its old text back.
  grid->HideEditor();
  params.SetRowType(chosen->data().toInt());
}

// Only types 7 to 9 refer to a table. The range check also guards the array index: type 8 gives
// index 1, N_UserNom.
void TAddParams::NomButtonClick()
{
  using namespace Internal::AddParamsUImpl;
  DataSet& rows = params.memAddFields;
  if (rows.isEmpty())
    return;
  static const char* const kTables[] = {"N_StandartNom", "N_UserNom", "N_UserStr"};
  const int type = field(rows, "Type")->asInteger();
  if (type < 7 || type > 9)
    return;
  std::unique_ptr<SqlDataSet> noms = CreatePackAdoDataSetByCommand(
      QStringLiteral("SELECT ID, Name FROM %1").arg(QLatin1String(kTables[type - 7])));
  HideField(noms.get(), QStringLiteral("ID"));
  ApplyFieldSettings(noms.get(), QStringLiteral("Name"), QStringLiteral("Наименование"), QString());
  // Goes in as the current choice and comes back as the new one. The name is then looked up by
  // that ID, and if no such row is found the parameter stays unchanged.
  int id = field(rows, "TypeID1")->asInteger();
  if (CommonNomOneChoice(id, QStringLiteral("ReadOnly=True"), QStringLiteral("Избор на номенклатура/ структура"), 207,
                         noms.get()) &&
      noms->locate(QStringLiteral("ID"), id))
    params.SetRowNomenclature(id, noms->fieldByName(QStringLiteral("Name"))->asString());
  noms->close();
}

// Needs a nomenclature chosen first, because the filters offered belong to it. The type is passed
// on counted from 0: type 9 with nomenclature 15 asks for kind 2 and ID 15.
void TAddParams::FilterButtonClick()
{
  using namespace Internal::AddParamsUImpl;
  DataSet& rows = params.memAddFields;
  if (rows.isEmpty())
    return;
  const int type = field(rows, "Type")->asInteger();
  const int nomID = field(rows, "TypeID1")->asInteger();
  if (type < 7 || type > 9 || nomID <= 0)
    return;
  int filterID = field(rows, "TypeID2")->asInteger();
  if (!ExpOneChoiceGroupFilters(filterID, type - 7, nomID, QString()))
    return;
  const QString name =
      ExecutePackStoredProcedure(QStringLiteral("ZorvGFGetFilterName"), {filterID}, 0).toString();
  params.SetRowFilter(filterID, name);
}

// Types 1, 2 and 6 open no chooser here. For the others the current text is the starting value,
// and the row is opened for editing only once a value has been chosen, so cancelling leaves it
// unmodified.
void TAddParams::InitButtonClick()
{
  using namespace Internal::AddParamsUImpl;
  DataSet& rows = params.memAddFields;
  if (rows.isEmpty())
    return;
  const int type = field(rows, "Type")->asInteger();
  if (type == 1 || type == 2 || type == 6)
    return;
  QVariant value = text(rows, "Init");
  if (!ChooseAddParamValue(type, field(rows, "TypeID1")->asInteger(), field(rows, "TypeID2")->asInteger(), value))
    return;
  if (rows.state() == DataSetState::Browse)
    rows.edit();
  field(rows, "Init")->setAsString(value.toString());
}

// Handles both OK and cancelling, since QDialog's accept and reject end here. Returning without
// calling QDialog::done keeps the dialog open, which happens when saving is aborted or the
// question is answered with Cancel.
void TAddParams::done(int result)
{
  if (result == QDialog::Accepted) {
    if (!SaveToXML())
      return;
    QDialog::done(result);
    return;
  }
  // Modified is set by posting or deleting, so a row still being typed has to be counted here or
  // its values would be dropped without a question.
  if (params.memAddFields.modified() || params.memAddFields.state() != DataSetState::Browse)
    params.Modified = true;
  if (params.Modified) {
    const int answer = MessageDlgQor(QStringLiteral("Желаете ли да запазите направените промени?"), mtConfirmation,
                                     TMsgDlgButtons(mbYes) | mbNo | mbCancel, 0);
    if (answer == mrCancel)
      return;
    if (answer == mrYes) {
      if (!SaveToXML())
        return;
      // Answering Yes turns a cancel into an accept, so the caller sees the same result as after
      // OK, with AddParamsText filled.
      QDialog::done(QDialog::Accepted);
      return;
    }
  }
  // A row can still be open here after the changes were declined; it is discarded rather than
  // posted.
  if (params.memAddFields.state() != DataSetState::Browse)
    params.memAddFields.cancel();
  QDialog::done(result);
}
