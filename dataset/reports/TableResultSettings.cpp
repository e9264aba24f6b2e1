/*
 * Turns the settings of a table result into XML text and back, and lets an operator edit them in a
 * dialog. LoadFromXML parses the text into a TTableResultElement, then spreads it over the
 * controls and the in-memory table memBlanks; SaveToXML collects the same value again and
 * serialises it. The grid, the popup menu and the blank designer all work on the current row of
 * memBlanks, so that row is the state they share. A row still being typed reaches the table when
 * accept() posts it, so the text is best taken after the dialog was confirmed.
 */
#include "TableResultSettings.h"

#include "BlankResultSettings.h"

#include "DataSource.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "QorDBGridFilterU.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace Internal::TableResultSettingsImpl {

// The Boolean attributes in the order written, with their members.
struct BoolAttribute {
  const char* name;
  // A pointer to member lets FromXML and ToXML run one loop over the table below instead of naming
  // each flag twice.
  bool TTableResultElement::*member;
};
// A new flag needs an entry here to be read and written, and also a check box with its lines in
// LoadFromXML and SaveToXML; otherwise saving from the dialog puts the struct's default back.
constexpr BoolAttribute boolAttributes[] = {
    {"NotModal", &TTableResultElement::NotModal},
    {"RollUpColors", &TTableResultElement::RollUpColors},
    {"SumRowOnExport", &TTableResultElement::SumRowOnExport},
    {"ExpBlank", &TTableResultElement::ExpBlank},
    {"ExpEditor", &TTableResultElement::ExpEditor},
    {"ExpExcel", &TTableResultElement::ExpExcel},
    {"ExpOpenOffice", &TTableResultElement::ExpOpenOffice},
    {"ExpHTML", &TTableResultElement::ExpHTML},
    {"DenySort", &TTableResultElement::DenySort},
    {"FieldsVisibilityGroupRollUp", &TTableResultElement::FieldsVisibilityGroupRollUp},
};

// Never returns null: a failed parse becomes an EQorException carrying the parser's message. The
// caller owns the tree. Both directions use it, so ToXML can throw as well when a stored
// description is not well-formed.
std::unique_ptr<QorXmlNode> parseElement(const QString& xml)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml.toUtf8(), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  return root;
}

// An empty attribute counts as a missing one.
QString textOr(const QorXmlNode* node, const QString& name, const QString& absent)
{
  // A cleared name therefore does not survive a round trip: DisplayName="" is written, and the
  // next read gives the default name again.
  const QString text = node->attribute(name);
  return text.isEmpty() ? absent : text;
}

// A whole number; absent when missing or empty, 0 when it is no whole number.
int intOr(const QorXmlNode* node, const QString& name, int absent)
{
  // Trimming makes a value of blanks only count as absent. For ID with default 1: "" gives 1, " 12
  // " gives 12, and "abc" gives 0.
  const QString text = node->attribute(name).trimmed();
  return text.isEmpty() ? absent : text.toInt();
}

// These three serve as column names of memBlanks, and fName and fTypeID also as attribute names in
// the XML; changing one of those two changes the stored format too.
const QString fName = QStringLiteral("Name");
const QString fTypeID = QStringLiteral("TypeID");
const QString fDescription = QStringLiteral("Description");

} // namespace Internal::TableResultSettingsImpl

using namespace Internal::TableResultSettingsImpl;

TTableResultElement TTableResultElement::FromXML(const QString& xml)
{
  TTableResultElement element;
  // Returns before parsing, because an empty text stands for a new element and must not raise the
  // XML error.
  if (xml.trimmed().isEmpty())
    return element;
  // The tree must live to the end of the method: list, node and print below are plain pointers
  // into it, and only copied strings go into the element. The root's tag and its OperationIdx are
  // not checked.
  const std::unique_ptr<QorXmlNode> root = parseElement(xml);
  element.DisplayName = textOr(root.get(), QStringLiteral("DisplayName"), element.DisplayName);
  element.ID = intOr(root.get(), QStringLiteral("ID"), element.ID);
  // Each member still holds its struct default at this point and is handed in as the fallback
  // value, so the defaults are kept in one place, the struct.
  for (const BoolAttribute& a : boolAttributes)
    element.*a.member = GetValueByXMLBool(root.get(), QLatin1String(a.name), element.*a.member);
  if (const QorXmlNode* list = root->firstChildElement(QStringLiteral("BlankList"))) {
    for (const QorXmlNode* node : list->childElements()) {
      if (node->name() != QLatin1String("Blank"))
        continue;
      TTableResultBlank blank;
      blank.Name = textOr(node, fName, blank.Name);
      blank.TypeID = intOr(node, fTypeID, blank.TypeID);
      // Only the first child element is taken, whatever its tag; it is kept as text, so this class
      // needs no knowledge of the print description's structure. Without a child the description
      // stays empty.
      if (const QorXmlNode* print = node->firstChildElement())
        blank.Description = print->toString();
      element.Blanks.push_back(blank);
    }
  }
  return element;
}

QString TTableResultElement::ToXML() const
{
  QorXmlNode root(QStringLiteral("TableResult"));
  root.setAttribute(QStringLiteral("OperationIdx"), 6);
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root.setAttribute(QStringLiteral("ID"), ID);
  for (const BoolAttribute& a : boolAttributes)
    root.setAttribute(QLatin1String(a.name), this->*a.member);
  if (!Blanks.empty()) {
    QorXmlNode* list = root.appendElement(QStringLiteral("BlankList"));
    for (const TTableResultBlank& blank : Blanks) {
      QorXmlNode* node = list->appendElement(QStringLiteral("Blank"));
      node->setAttribute(fName, blank.Name);
      node->setAttribute(fTypeID, blank.TypeID);
      // The text is parsed again so that it nests as a real element instead of escaped text, which
      // is the form FromXML expects. The new tree is handed over to the blank's node.
      if (!blank.Description.isEmpty())
        node->appendChild(parseElement(blank.Description));
    }
  }
  return root.toString();
}

// The order matters here: fields and event handlers are set up before the tables open, and the
// tables are open before the stored grid settings are loaded.
TTableResultSettings::TTableResultSettings(DataSet* source, DataSet* params, QWidget* parent)
    : QDialog(parent), source_(source), params_(params)
{
  setObjectName(QStringLiteral("TableResultSettings"));
  setWindowTitle(QStringLiteral("Настройка на табличен резултат"));

  // The blanks and their two data kinds.
  memDataType.name = QStringLiteral("memDataType");
  memDataType.addField(QStringLiteral("ID"), FieldType::Integer);
  memDataType.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  // Fills the two fixed types whenever the table opens, so the handler has to be in place before
  // memDataType.open() below.
  memDataType.events.afterOpen = [](DataSet& ds) {
    for (const auto& [id, name] : {std::pair{1, QStringLiteral("Мастър")}, std::pair{2, QStringLiteral("Детайл")}}) {
      ds.append();
      ds.field(0)->setAsInteger(id);
      ds.field(1)->setAsString(name);
      ds.post();
    }
  };
  memBlanks.name = QStringLiteral("memBlanks");
  // Besides numbering the rows, the hidden ID tells stored rows from new ones: it is filled in
  // beforePost, and the menu handlers refuse a row where it is still null.
  memBlanks.addField(QStringLiteral("ID"), FieldType::AutoInc)->visible = false;
  Field* name = memBlanks.addField(fName, FieldType::WideString, 50);
  name->setDisplayLabel(QStringLiteral("Наименование"));
  name->setDisplayWidth(30);
  memBlanks.addField(fDescription, FieldType::WideMemo)->visible = false;
  memBlanks.addField(fTypeID, FieldType::Integer)->visible = false;
  // A lookup column stores nothing itself: TypeID 2 finds the row with ID 2 in memDataType and
  // shows its Name, "Детайл". A cleared TypeID finds no row.
  Field* typeName = memBlanks.addField(QStringLiteral("TypeName"), FieldType::WideString, 50, FieldKind::Lookup);
  typeName->setDisplayLabel(QStringLiteral("Тип на данни"));
  typeName->setDisplayWidth(20);
  typeName->lookupDataSet = &memDataType;
  typeName->keyFields = fTypeID;
  typeName->lookupKeyFields = QStringLiteral("ID");
  typeName->lookupResultField = QStringLiteral("Name");
  // Rows the operator adds start as type 1. While LoadFromXML runs the default is held back, since
  // it sets the type from the XML itself.
  memBlanks.events.onNewRecord = [this](DataSet& ds) {
    if (!loading_)
      ds.fieldByName(fTypeID)->setAsInteger(1);
  };
  // A row gets its number when it is first stored; a type the lookup table
  // does not hold is cleared (and written as 0).
  memBlanks.events.beforePost = [this](DataSet& ds) {
    // Counts up from 0, so the first row gets 1. The counter is not reset when LoadFromXML empties
    // the table: after loading two blanks twice, the second pair gets 3 and 4.
    if (Field* id = ds.fieldByName(QStringLiteral("ID")); id->isNull())
      id->setAsInteger(++lastBlankID_);
    Field* type = ds.fieldByName(fTypeID);
    // With TypeID 7, locate finds nothing and the field is cleared; SaveToXML then reads the null
    // as 0. Loading that 0 again clears the field once more, so the result is stable.
    if (!type->isNull() && !memDataType.locate(QStringLiteral("ID"), type->asInteger()))
      type->clear();
  };
  dsBlanks_ = new DataSource(&memBlanks, this);

  // Name, number and the window's options.
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  seID = new QSpinBox(this);
  seID->setObjectName(QStringLiteral("seID"));
  // The spin box clamps what LoadFromXML sets: an ID of 0 becomes 1 and 12000 becomes 9999, and
  // SaveToXML writes the clamped number.
  seID->setRange(1, 9999);
  seID->setValue(1);
  // The box is taken by reference to the pointer, so the call assigns the dialog's member itself;
  // the parent passed in owns the widget.
  auto check = [](QCheckBox*& box, const char* objectName, const QString& text, bool on, QWidget* parent) {
    box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(objectName));
    box->setChecked(on);
  };
  check(chbNotModal, "chbNotModal", QStringLiteral("Немодален прозорец"), false, this);
  check(chbRollUpColors, "chbRollUpColors", QStringLiteral("Оцветяване при ползване на междинни резултати"), true,
        this);
  check(chbSumRowOnExport, "chbSumRowOnExport", QStringLiteral("Сумарен ред при експорт"), true, this);
  check(chbDenySort, "chbDenySort", QStringLiteral("Забранено сортиране"), false, this);
  check(chbFieldsVisibilityGroupRollUp, "chbFieldsVisibilityGroupRollUp",
        QStringLiteral("Видимост на служебни полета от Междинни резултати"), false, this);

  auto* top = new QGridLayout;
  auto* nameLabel = new QLabel(QStringLiteral("Наименование на операцията"), this);
  nameLabel->setBuddy(EditName);
  auto* idLabel = new QLabel(QStringLiteral("Уникален номер за визуални настройки"), this);
  idLabel->setBuddy(seID);
  top->addWidget(nameLabel, 0, 0, 1, 2);
  top->addWidget(EditName, 1, 0, 1, 2);
  top->addWidget(idLabel, 2, 0);
  top->addWidget(seID, 2, 1);
  int row = 3;
  for (QCheckBox* box : {chbNotModal, chbRollUpColors, chbSumRowOnExport, chbDenySort, chbFieldsVisibilityGroupRollUp})
    top->addWidget(box, row++, 0, 1, 2);

  // The pages: export buttons first, then the blanks.
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* exportPage = new QWidget(PageControl1);
  exportPage->setObjectName(QStringLiteral("tsExport"));
  auto* group = new QGroupBox(QStringLiteral(" Видими бутони за експорт на данни "), exportPage);
  auto* groupLayout = new QVBoxLayout(group);
  check(chbExpBlank, "chbExpBlank", QStringLiteral("Експорт в бланка"), true, group);
  check(chbExpEditor, "chbExpEditor", QStringLiteral("Експорт в редактор"), true, group);
  check(chbExpExcel, "chbExpExcel", QStringLiteral("Експорт в Ексел"), true, group);
  check(chbExpOpenOffice, "chbExpOpenOffice", QStringLiteral("Експорт в OpenOffice"), true, group);
  check(chbExpHTML, "chbExpHTML", QStringLiteral("Експорт в HTML"), true, group);
  for (QCheckBox* box : {chbExpBlank, chbExpEditor, chbExpExcel, chbExpOpenOffice, chbExpHTML})
    groupLayout->addWidget(box);
  groupLayout->addStretch();
  (new QVBoxLayout(exportPage))->addWidget(group);
  PageControl1->addTab(exportPage, QStringLiteral("Експорт на данни"));

  auto* blanksPage = new QWidget(PageControl1);
  blanksPage->setObjectName(QStringLiteral("tsBlanks"));
  QorDBGrid1 = new TQorDBGrid(blanksPage);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetDataSource(dsBlanks_);
  auto* bar = new TUStatusBarSec(blanksPage, TUStatusBarSec::GridMode);
  bar->setObjectName(QStringLiteral("UStatusBarSec1"));
  bar->SetQorDBGrid(QorDBGrid1);
  bar->SetShowDBNavigator(true);
  auto* blanksLayout = new QVBoxLayout(blanksPage);
  blanksLayout->setContentsMargins(0, 0, 0, 0);
  blanksLayout->addWidget(QorDBGrid1, 1);
  blanksLayout->addWidget(bar);
  PageControl1->addTab(blanksPage, QStringLiteral("Бланки"));
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  NDescribe = PopupMenu1->addAction(QStringLiteral("Описание"), this, &TTableResultSettings::NDescribeClick);
  NDescribe->setObjectName(QStringLiteral("NDescribe"));
  PopupMenu1->addSeparator();
  NCopy = PopupMenu1->addAction(QStringLiteral("Създай копие"), this, &TTableResultSettings::NCopyClick);
  NCopy->setObjectName(QStringLiteral("NCopy"));
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TTableResultSettings::PopupMenu1Popup);
  QorDBGrid1->PopupMenu = PopupMenu1;

  btnOK = new QPushButton(QStringLiteral("Потвърди"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Откажи"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // accept() is virtual, so this connection runs the override below, which posts the open row
  // first. Cancelling goes straight to QDialog::reject and posts nothing.
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(buttons);

  // The blank grid's settings per operator, over its open table; "Експорт на
  // данни" shows first.
  memDataType.open();
  memBlanks.open();
  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  StoreForm1->SaveOptions = TSaveOptions{soQorDBGrids};
  StoreForm1->Load(OperatorID);
  PageControl1->setCurrentIndex(0);

  // The size must be set before the move, which uses it: for 431 by 439, rect().center() is (215,
  // 219), and subtracting it from the screen's centre gives the top left corner.
  resize(431, 439);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TTableResultSettings::~TTableResultSettings()
{
  // Saved while the grid is still bound to its table, then the grid is detached. The member tables
  // are destroyed before the base class deletes the child widgets, so a bound grid would outlive
  // its data.
  StoreForm1->Save(OperatorID);
  QorDBGrid1->SetDataSource(nullptr);
}

void TTableResultSettings::LoadFromXML(const QString& xml)
{
  // Parsed before anything is touched: if the text is malformed, the exception leaves the controls
  // and the rows as they were.
  const TTableResultElement element = TTableResultElement::FromXML(xml);
  EditName->setText(element.DisplayName);
  seID->setValue(element.ID);
  chbNotModal->setChecked(element.NotModal);
  chbRollUpColors->setChecked(element.RollUpColors);
  chbSumRowOnExport->setChecked(element.SumRowOnExport);
  chbDenySort->setChecked(element.DenySort);
  chbFieldsVisibilityGroupRollUp->setChecked(element.FieldsVisibilityGroupRollUp);
  chbExpBlank->setChecked(element.ExpBlank);
  chbExpEditor->setChecked(element.ExpEditor);
  chbExpExcel->setChecked(element.ExpExcel);
  chbExpOpenOffice->setChecked(element.ExpOpenOffice);
  chbExpHTML->setChecked(element.ExpHTML);

  // Drops a row still being edited, so that the table is emptied from a settled state and no
  // half-typed row is carried over.
  memBlanks.cancel();
  memBlanks.emptyTable();
  loading_ = true;
  // Lowers the flag on every way out, also when a post throws; left raised, it would keep later
  // new rows from getting their default type.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{loading_};
  for (const TTableResultBlank& blank : element.Blanks) {
    memBlanks.append();
    memBlanks.fieldByName(fName)->setAsString(blank.Name);
    memBlanks.fieldByName(fTypeID)->setAsInteger(blank.TypeID);
    if (!blank.Description.isEmpty())
      memBlanks.fieldByName(fDescription)->setAsString(blank.Description);
    // Posting runs beforePost, so loaded rows are numbered and their types checked just like typed
    // ones.
    memBlanks.post();
  }
  memBlanks.first();
}

QString TTableResultSettings::SaveToXML() const
{
  TTableResultElement element;
  element.DisplayName = EditName->text();
  element.ID = seID->value();
  element.NotModal = chbNotModal->isChecked();
  element.RollUpColors = chbRollUpColors->isChecked();
  element.SumRowOnExport = chbSumRowOnExport->isChecked();
  element.DenySort = chbDenySort->isChecked();
  element.FieldsVisibilityGroupRollUp = chbFieldsVisibilityGroupRollUp->isChecked();
  element.ExpBlank = chbExpBlank->isChecked();
  element.ExpEditor = chbExpEditor->isChecked();
  element.ExpExcel = chbExpExcel->isChecked();
  element.ExpOpenOffice = chbExpOpenOffice->isChecked();
  element.ExpHTML = chbExpHTML->isChecked();
  // Every row counts, also those the grid's filters hide.
  if (TQorDBGridFilters* filters = QorDBGridFilters(QorDBGrid1))
    filters->TurnOffFilters();
  // Rows are read by index, which leaves the operator's current row alone. The loop comes after
  // the filters are off, since the count has to include the hidden rows. A row still in edit is
  // not posted here; accept() does that.
  const Field* name = memBlanks.fieldByName(fName);
  const Field* type = memBlanks.fieldByName(fTypeID);
  const Field* description = memBlanks.fieldByName(fDescription);
  for (int r = 0; r < memBlanks.recordCount(); ++r) {
    TTableResultBlank blank;
    blank.Name = memBlanks.valueAt(r, name).toString();
    blank.TypeID = memBlanks.valueAt(r, type).toInt();
    blank.Description = memBlanks.valueAt(r, description).toString();
    element.Blanks.push_back(blank);
  }
  return element.ToXML();
}

void TTableResultSettings::accept()
{
  // A blank row still in edit is posted (or refused) before the dialog closes.
  memBlanks.checkBrowseMode();
  // Reached only if the open row could be posted; an exception from checkBrowseMode leaves the
  // dialog open with the row still there to correct.
  QDialog::accept();
}

bool TTableResultSettings::DescriptionSaved(const QString& description)
{
  try {
    memBlanks.edit();
    memBlanks.fieldByName(fDescription)->setAsString(description);
    memBlanks.post();
    return true;
  } catch (const std::exception& e) {
    // A refused post leaves the row in edit, and cancel brings back the old description. If edit()
    // itself failed, the table may still be browsing and there is nothing to cancel.
    if (memBlanks.state() != DataSetState::Browse)
      memBlanks.cancel();
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при запис на описание на бланка!"), QString::fromUtf8(e.what()));
    return false;
  }
}

void TTableResultSettings::NDescribeClick()
{
  // Nothing to describe in an empty table or on a row not yet posted, which has no number.
  if (memBlanks.recordCount() == 0 || memBlanks.fieldByName(QStringLiteral("ID"))->isNull())
    return;
  const bool detail = memBlanks.fieldByName(fTypeID)->asInteger() == 2;
  // Declared at method level because master may point into it: the one-row table has to live until
  // ExpDescribeBlank returns.
  std::unique_ptr<MemDataSet> pom;
  DataSet* master = source_;
  TNamedTables named;
  // For type 2 the report's rows move from the master's place to the named table "Данни". Every
  // other type, a cleared one included, describes the rows directly as master.
  if (detail) {
    pom = CreateBlankResultMaster();
    master = pom.get();
    named.append({QStringLiteral("Данни"), source_});
  }
  const QString addParams = ExpPrepareBlankAddParams(memBlanks.fieldByName(fName)->asString(), QString(), false);
  // The designer gets the description as text and hands the edited one back through
  // DescriptionSaved, which writes to whichever row is current at that moment.
  ExpDescribeBlank(master, params_, memBlanks.fieldByName(fDescription)->asString(), named,
                   [this](const QString& text) { return DescriptionSaved(text); }, addParams);
}

void TTableResultSettings::NCopyClick()
{
  if (memBlanks.recordCount() == 0 || memBlanks.fieldByName(QStringLiteral("ID"))->isNull())
    return;
  // All values are taken before append(), because after it the fields belong to the new row.
  // Description and type travel as QVariant, so a null stays null.
  const QString name = memBlanks.fieldByName(fName)->asString();
  const QVariant description = memBlanks.fieldByName(fDescription)->value();
  const QVariant type = memBlanks.fieldByName(fTypeID)->value();
  memBlanks.append();
  memBlanks.fieldByName(fName)->setAsString(QStringLiteral("Копие на ") + name);
  memBlanks.fieldByName(fDescription)->setValue(description);
  memBlanks.fieldByName(fTypeID)->setValue(type);
  // The ID is not copied, so beforePost gives the copy its own number.
  memBlanks.post();
}

void TTableResultSettings::PopupMenu1Popup()
{
  // Stricter than the checks in the two click handlers: a stored row that is being edited also
  // disables both items until it is posted or cancelled. The count is tested first, so the ID is
  // read only when there is a row.
  const bool stored = memBlanks.recordCount() > 0 && memBlanks.state() == DataSetState::Browse &&
                      !memBlanks.fieldByName(QStringLiteral("ID"))->isNull();
  NDescribe->setEnabled(stored);
  NCopy->setEnabled(stored);
}
