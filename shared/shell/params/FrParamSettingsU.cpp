/*
 * Edits the settings of one parameter: the fields common to all types, plus a sub-frame that is
 * replaced whenever the type changes. LoadByXML fills ParamObj and copies it to the controls;
 * PrepareXML copies the controls back and returns the XML. The type has to be set before a
 * sub-frame can be loaded, because choosing it is what builds the sub-frame. The sub-frames read
 * and write their own part of ParamObj through LoadFrom and StoreTo, and report the user's edits
 * to the frame through modified.
 */
#include "FrParamSettingsU.h"

#include "DataSource.h"
#include "DateByFormulaU.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalUFormat.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "QorEditU.h"
#include "QorException.h"
#include "SqlDataSet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Internal::FrParamSettingsUImpl {

// Swallows the characters a rule refuses; backspace and keys without text pass.
class KeyFilter : public QObject {
public:
  // The edit is the parent, so the filter dies with it and callers need not keep the pointer.
  KeyFilter(QLineEdit* edit, bool (*allowed)(const QString&, QChar)) : QObject(edit), edit_(edit), allowed_(allowed)
  {
    edit->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched != edit_ || event->type() != QEvent::KeyPress)
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Ctrl combinations and Enter give no text or a control character, so they go on to the edit
    // as usual. Text put in by setText raises no key press and does not meet the rule.
    if (text.size() != 1 || key->key() == Qt::Key_Backspace || !text.at(0).isPrint())
      return false;
    // The rule gets the text as it stood before the key, without the cursor position or selection.
    // Returning true stops the key from reaching the edit.
    return !allowed_(edit_->text(), text.at(0));
  }

private:
  QLineEdit* edit_;
  bool (*allowed_)(const QString&, QChar);
};

QLineEdit* lineEdit(const QString& text, QWidget* parent)
{
  auto* e = new QLineEdit(text, parent);
  return e;
}

} // namespace Internal::FrParamSettingsUImpl

using namespace Internal::FrParamSettingsUImpl;

// Lets the user type masks such as "0.00". In an empty edit the point is refused and "0" passes;
// after "0" a second zero is refused, but the point passes; after "0." further zeros are free and
// a second point is refused.
bool FormatKeyAllowed(const QString& text, QChar key)
{
  if (key == u'\b')
    return true;
  if (key == u'.')
    return !text.contains(QLatin1Char('.')) && text.contains(QLatin1Char('0'));
  if (key == u'0')
    return text.contains(QLatin1Char('.')) || text.indexOf(QLatin1Char('0')) != 0;
  return false;
}

// Digits pass anywhere and one point is allowed, even as the first character. Whether the result
// is a number is settled in StoreTo.
bool AccuracyKeyAllowed(const QString& text, QChar key)
{
  if (key == u'\b' || (key >= u'0' && key <= u'9'))
    return true;
  return key == u'.' && !text.contains(QLatin1Char('.'));
}

bool LengthKeyAllowed(const QString&, QChar key) { return key == u'\b' || (key >= u'0' && key <= u'9'); }

// --- sub-frames

TFrParamSettingsForType::TFrParamSettingsForType(TFrParamSettings* owner) : QWidget(owner), owner_(owner) {}

// The sub-frames' one way to report a change; the owner keeps the flag and calls OnModify.
void TFrParamSettingsForType::modified() { owner_->SetModified(true); }

TFrParamSettingsForTypeFloat::TFrParamSettingsForTypeFloat(TFrParamSettings* owner) : TFrParamSettingsForType(owner)
{
  auto* l = new QFormLayout(this);
  edFormat = lineEdit(QStringLiteral("0.00"), this);
  edAccuracy = lineEdit(QStringLiteral("0.01"), this);
  l->addRow(QStringLiteral("Формат"), edFormat);
  l->addRow(QStringLiteral("Точност"), edAccuracy);
  new KeyFilter(edFormat, &FormatKeyAllowed);
  new KeyFilter(edAccuracy, &AccuracyKeyAllowed);
  // textEdited is emitted for the user's edits and not for setText, so LoadFrom does not mark the
  // frame as modified by filling these edits.
  connect(edFormat, &QLineEdit::textEdited, this, &TFrParamSettingsForTypeFloat::modified);
  connect(edAccuracy, &QLineEdit::textEdited, this, &TFrParamSettingsForTypeFloat::modified);
}

void TFrParamSettingsForTypeFloat::LoadFrom(const TParamObj& param)
{
  edFormat->setText(param.Format);
  edAccuracy->setText(FloatToStrQor(param.Accuracy));
}

void TFrParamSettingsForTypeFloat::StoreTo(TParamObj& param) const
{
  param.Format = edFormat->text();
  bool ok = false;
  const double accuracy = StrToFloatQor(edAccuracy->text(), &ok);
  // Text that does not convert gives 0.01, the same value the edit starts with, instead of an
  // error.
  param.Accuracy = ok ? accuracy : 0.01;
}

TFrParamSettingsForTypeDate::TFrParamSettingsForTypeDate(TFrParamSettings* owner) : TFrParamSettingsForType(owner)
{
  auto* l = new QVBoxLayout(this);
  btnFormula = new QPushButton(QStringLiteral("Настройка за инициализация на дата"), this);
  l->addWidget(btnFormula);
  connect(btnFormula, &QPushButton::clicked, this, [this] {
    // The form works on a copy, so FormulaXML changes and the frame is marked only when it returns
    // true.
    QString formula = FormulaXML;
    if (ShowDateByFormulaForm(formula, this)) {
      FormulaXML = formula;
      modified();
    }
  });
}

void TFrParamSettingsForTypeDate::LoadFrom(const TParamObj& param) { FormulaXML = param.DateFormulaXML; }

void TFrParamSettingsForTypeDate::StoreTo(TParamObj& param) const { param.DateFormulaXML = FormulaXML; }

TFrParamSettingsForTypeText::TFrParamSettingsForTypeText(TFrParamSettings* owner) : TFrParamSettingsForType(owner)
{
  auto* l = new QFormLayout(this);
  edLength = lineEdit(QStringLiteral("50"), this);
  l->addRow(QStringLiteral("Дължина"), edLength);
  new KeyFilter(edLength, &LengthKeyAllowed);
  connect(edLength, &QLineEdit::textEdited, this, &TFrParamSettingsForTypeText::modified);
}

void TFrParamSettingsForTypeText::LoadFrom(const TParamObj& param) { edLength->setText(QString::number(param.Length)); }

// Unlike the accuracy, a bad length is an error. Empty text or digits beyond the range of int make
// toInt fail, and the exception leaves param.Length as it was.
void TFrParamSettingsForTypeText::StoreTo(TParamObj& param) const
{
  bool ok = false;
  const int length = edLength->text().toInt(&ok);
  if (!ok)
    throw EQorException(QStringLiteral("\"%1\" не е валидна дължина!").arg(edLength->text()));
  param.Length = length;
}

TFrParamSettingsForTypeNom::TFrParamSettingsForTypeNom(TFrParamSettings* owner, int type)
    : TFrParamSettingsForType(owner), Type(type), Noms(std::make_unique<SqlDataSet>(PackAdoConnection)),
      GroupFilters(std::make_unique<TQorStoredProcDataSet>(PackAdoConnection))
{
  // The type has to be 7, 8 or 9, which TypeChosen ensures, since type - 7 is the index here: type
  // 8 reads N_UserNom. The same 0 to 2 is passed as @NomKind and to the group filter chooser.
  static const char* const tables[3] = {"N_StandartNom", "N_UserNom", "N_UserStr"};
  Noms->commandText = QStringLiteral("SELECT ID, Name FROM ") + QString::fromLatin1(tables[type - 7]);
  GroupFilters->procedureName = QStringLiteral("ZorvGFSelFilters");
  // The order of these calls matters: NomChosen finds @NomID by its index 2, after the return
  // value and @NomKind. It starts at 0, meaning nothing is chosen.
  AddParameter_DefReturnValue(GroupFilters->parameters);
  AddParameter(GroupFilters->parameters, QStringLiteral("@NomKind"), QMetaType::Int, type - 7,
               TParameterDirection::Input, 0);
  AddParameter(GroupFilters->parameters, QStringLiteral("@NomID"), QMetaType::Int, 0, TParameterDirection::Input, 0);
  auto* l = new QFormLayout(this);
  lblNom = new QLabel(TParamObj::TypeName(type), this);
  ueNom = new TQorEdit(this);
  ueNom->QorEditChoiceObj().ChoiceDataSet = Noms.get();
  ueNom->QorEditChoiceObj().ChoiceKeyField = QStringLiteral("ID");
  ueNom->QorEditChoiceObj().ChoiceDisplayField = QStringLiteral("Name");
  ueGroupFilter = new TQorEdit(this);
  ueGroupFilter->QorEditChoiceObj().ChoiceDataSet = GroupFilters.get();
  ueGroupFilter->QorEditChoiceObj().ChoiceKeyField = QStringLiteral("ID");
  ueGroupFilter->QorEditChoiceObj().ChoiceDisplayField = QStringLiteral("Name");
  ueGroupFilter->SetShowPushBtn(true);
  chIDAsResult = new QCheckBox(QStringLiteral("Използвай ID за резултат"), this);
  l->addRow(lblNom, ueNom);
  l->addRow(QStringLiteral("Филтър по групи"), ueGroupFilter);
  l->addRow(chIDAsResult);
  ueNom->QorEditChoiceObj().AfterChoice = [this](TQorEditChoiceObj&) { NomChosen(); };
  ueNom->QorEditChoiceObj().AfterClear = [this](TQorEditChoiceObj&) { NomChosen(); };
  ueGroupFilter->QorEditChoiceObj().AfterChoice = [this](TQorEditChoiceObj&) { modified(); };
  ueGroupFilter->QorEditChoiceObj().AfterClear = [this](TQorEditChoiceObj&) { modified(); };
  ueGroupFilter->OnPushBtnClick = [this](TQorEdit&) { ChooseGroupFilter(); };
  connect(chIDAsResult, &QCheckBox::clicked, this, &TFrParamSettingsForTypeNom::modified);
}

TFrParamSettingsForTypeNom::~TFrParamSettingsForTypeNom()
{
  // The edits are child widgets and outlive the members Noms and GroupFilters, so their pointers
  // to these data sets are cleared first.
  ueNom->QorEditChoiceObj().ChoiceDataSet = nullptr;
  ueGroupFilter->QorEditChoiceObj().ChoiceDataSet = nullptr;
}

// Runs when a choice is made or cleared in ueNom. A group filter belongs to one choice, so the old
// filter is dropped, and the list is closed so that the next opening reads with the new @NomID.
void TFrParamSettingsForTypeNom::NomChosen()
{
  ueGroupFilter->KeyValue = QVariant();
  ueGroupFilter->clear();
  GroupFilters->close();
  GroupFilters->parameters[2].value = ueNom->KeyValue.isNull() ? 0 : ueNom->KeyValue.toInt();
  modified();
}

void TFrParamSettingsForTypeNom::ChooseGroupFilter()
{
  const int nom = ueNom->KeyValue.isNull() ? 0 : ueNom->KeyValue.toInt();
  // Without a choice in ueNom there is nothing to filter, so the button does nothing.
  if (nom <= 0)
    return;
  int id = ueGroupFilter->KeyValue.isNull() ? 0 : ueGroupFilter->KeyValue.toInt();
  if (!ExpOneChoiceGroupFilters(id, Type - 7, nom, QString()))
    return;
  // Closing the list first keeps the lookup of the new id from using rows read before the chooser
  // ran, which may not contain it.
  GroupFilters->close();
  ueGroupFilter->SetKeyAndDisplayValue(id);
}

void TFrParamSettingsForTypeNom::LoadFrom(const TParamObj& param)
{
  // ueNom comes first because NomChosen clears the group filter and sets the @NomID by which the
  // filter list is read. In the reverse order the loaded filter would be lost.
  if (param.NomID > 0)
    ueNom->SetKeyAndDisplayValue(param.NomID);
  // The filter is loaded only when ueNom did take a key, as it has no meaning alone.
  if (param.NomGFID > 0 && !ueNom->KeyValue.isNull())
    ueGroupFilter->SetKeyAndDisplayValue(param.NomGFID);
  chIDAsResult->setChecked(param.IDAsResult);
}

void TFrParamSettingsForTypeNom::StoreTo(TParamObj& param) const
{
  // An empty choice is stored as 0, which LoadFrom reads as nothing to set.
  param.NomID = ueNom->KeyValue.isNull() ? 0 : ueNom->KeyValue.toInt();
  param.NomGFID = ueGroupFilter->KeyValue.isNull() ? 0 : ueGroupFilter->KeyValue.toInt();
  param.IDAsResult = chIDAsResult->isChecked();
}

TFrParamSettingsForTypeSpr::TFrParamSettingsForTypeSpr(TFrParamSettings* owner)
    : TFrParamSettingsForType(owner), Reports(std::make_unique<SqlDataSet>(PackAdoConnection))
{
  Reports->commandText = QStringLiteral("SELECT ID, Name FROM N_Vaziruv");
  auto* l = new QFormLayout(this);
  ueSpr = new TQorEdit(this);
  ueSpr->QorEditChoiceObj().ChoiceDataSet = Reports.get();
  ueSpr->QorEditChoiceObj().ChoiceKeyField = QStringLiteral("ID");
  ueSpr->QorEditChoiceObj().ChoiceDisplayField = QStringLiteral("Name");
  ueField = new TQorEdit(this);
  // Both edits are read-only and filled through their buttons. ueField has no choice list: it
  // holds the plain name of a field.
  for (TQorEdit* e : {ueSpr, ueField}) {
    e->SetReadOnly(true);
    e->SetShowPushBtnAlways(true);
  }
  l->addRow(QStringLiteral("Справка"), ueSpr);
  l->addRow(QStringLiteral("Поле"), ueField);
  // A field name belongs to the report it was picked from, so another report empties it.
  ueSpr->QorEditChoiceObj().AfterChoice = [this](TQorEditChoiceObj&) {
    ueField->clear();
    modified();
  };
  ueSpr->OnPushBtnClick = [this](TQorEdit&) { ChooseReport(); };
  ueField->OnPushBtnClick = [this](TQorEdit&) { ChooseField(); };
}

// The edit is a child widget and outlives Reports, so it has to let go of it here.
TFrParamSettingsForTypeSpr::~TFrParamSettingsForTypeSpr() { ueSpr->QorEditChoiceObj().ChoiceDataSet = nullptr; }

void TFrParamSettingsForTypeSpr::ChooseReport()
{
  int id = ueSpr->KeyValue.isNull() ? 0 : ueSpr->KeyValue.toInt();
  if (!ParamChoosers()->chooseReport(id))
    return;
  // As with the group filters, the list is closed so that the chosen id is looked up afresh.
  Reports->close();
  ueSpr->SetKeyAndDisplayValue(id);
}

// Offers the fields of the chosen report's result and keeps the name of the one picked. The user
// sees display labels, while the field name is what gets stored. It does nothing until a report is
// chosen.
void TFrParamSettingsForTypeSpr::ChooseField()
{
  const int report = ueSpr->KeyValue.isNull() ? 0 : ueSpr->KeyValue.toInt();
  if (report <= 0)
    return;
  MemDataSet result;
  if (!ParamChoosers()->reportResult(report, &result))
    return;
  // The result's fields as rows: ID their index, Name their label.
  MemDataSet fields;
  fields.addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
  fields.addField(QStringLiteral("Name"), FieldType::WideString, 255)->setDisplayLabel(QStringLiteral("Наименование"));
  fields.open();
  for (int i = 0; i < result.fieldCount(); ++i) {
    fields.append();
    fields.fieldByName(QStringLiteral("ID"))->setAsInteger(i);
    fields.fieldByName(QStringLiteral("Name"))->setAsString(result.field(i)->displayLabel());
    fields.post();
  }
  // The ID of a row is the field's index, so the answer leads straight back to the field: with
  // three fields the IDs are 0 to 2, and 2 means result.field(2). The range check also covers a
  // result without fields, where even the starting 0 is out of range.
  int id = 0;
  if (!ParamChoosers()->commonOneChoice(id, QStringLiteral("ReadOnly=True"), QStringLiteral("Избор на поле от справка"),
                                        233, &fields) ||
      id < 0 || id >= result.fieldCount())
    return;
  ueField->setText(result.field(id)->fieldName());
  modified();
}

void TFrParamSettingsForTypeSpr::LoadFrom(const TParamObj& param)
{
  // The report goes first, since its AfterChoice empties ueField; the stored field name is then
  // written over that.
  if (param.SprID > 0)
    ueSpr->SetKeyAndDisplayValue(param.SprID);
  ueField->setText(param.SprFieldName);
}

void TFrParamSettingsForTypeSpr::StoreTo(TParamObj& param) const
{
  param.SprID = ueSpr->KeyValue.isNull() ? 0 : ueSpr->KeyValue.toInt();
  param.SprFieldName = ueField->text();
}

TFrParamSettingsForTypeID::TFrParamSettingsForTypeID(TFrParamSettings* owner) : TFrParamSettingsForType(owner)
{
  auto* l = new QVBoxLayout(this);
  chIDAsResult = new QCheckBox(QStringLiteral("Използвай ID за резултат"), this);
  l->addWidget(chIDAsResult);
  // clicked is not emitted by setChecked, so loading the box does not count as a change.
  connect(chIDAsResult, &QCheckBox::clicked, this, &TFrParamSettingsForTypeID::modified);
}

void TFrParamSettingsForTypeID::LoadFrom(const TParamObj& param) { chIDAsResult->setChecked(param.IDAsResult); }

void TFrParamSettingsForTypeID::StoreTo(TParamObj& param) const { param.IDAsResult = chIDAsResult->isChecked(); }

// --- the frame

TFrParamSettings::TFrParamSettings(QWidget* owner) : QFrame(owner), types_(std::make_unique<MemDataSet>())
{
  types_->addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
  types_->addField(QStringLiteral("Name"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Тип"));
  types_->open();
  // The row's ID is the type number itself, so the edit's key can be used directly as
  // ParamObj.Type.
  for (int type = 1; type <= TParamObj::TypeCount; ++type) {
    types_->append();
    types_->fieldByName(QStringLiteral("ID"))->setAsInteger(type);
    types_->fieldByName(QStringLiteral("Name"))->setAsString(TParamObj::TypeName(type));
    types_->post();
  }

  auto* l = new QFormLayout(this);
  edName = new QLineEdit(this);
  l->addRow(QStringLiteral("Наименование"), edName);
  ueType = new TQorEdit(this);
  ueType->QorEditChoiceObj().ChoiceDataSet = types_.get();
  ueType->QorEditChoiceObj().ChoiceKeyField = QStringLiteral("ID");
  ueType->QorEditChoiceObj().ChoiceDisplayField = QStringLiteral("Name");
  l->addRow(QStringLiteral("Тип"), ueType);
  pnlSubFrame = new QWidget(this);
  auto* sub = new QVBoxLayout(pnlSubFrame);
  sub->setContentsMargins(0, 0, 0, 0);
  pnlSubFrame->hide();
  l->addRow(pnlSubFrame);
  ueInitValue = new TQorEdit(this);
  ueInitValue->SetShowDropDownBtn(false);
  l->addRow(QStringLiteral("Инициализираща стойност"), ueInitValue);
  chRequired = new QCheckBox(QStringLiteral("Задължителен"), this);
  chMulty = new QCheckBox(QStringLiteral("Списъчен"), this);
  chVisible = new QCheckBox(QStringLiteral("Видим"), this);
  chStoreValue = new QCheckBox(QStringLiteral("Съхранява последно избраната стойност"), this);
  for (QCheckBox* c : {chRequired, chMulty, chVisible, chStoreValue}) {
    l->addRow(c);
    connect(c, &QCheckBox::clicked, this, [this] { SetModified(true); });
  }
  chVisible->setChecked(true);
  connect(edName, &QLineEdit::textEdited, this, [this] { SetModified(true); });
  connect(ueInitValue, &QLineEdit::textEdited, this, [this] { SetModified(true); });
  ueType->QorEditChoiceObj().AfterChoice = [this](TQorEditChoiceObj&) { TypeChosen(); };
  ueType->QorEditChoiceObj().AfterClear = [this](TQorEditChoiceObj&) { TypeChosen(); };
  ueInitValue->OnPushBtnClick = [this](TQorEdit&) { ChooseInitValue(); };
  // With no type chosen yet this brings the initial value edit into its starting state. TypeChosen
  // also sets the modified flag, so the flag is reset after it.
  TypeChosen();
  modified_ = false;
}

TFrParamSettings::~TFrParamSettings()
{
  // The edit's choice must not outlive the list it points to.
  ueType->QorEditChoiceObj().ChoiceDataSet = nullptr;
}

// Returns 0 when no type is chosen; real types start at 1.
int TFrParamSettings::GetTypeID() const { return ueType->KeyValue.isNull() ? 0 : ueType->KeyValue.toInt(); }

// OnModify is called each time the flag is set, even if it was set already, and not when it is
// cleared.
void TFrParamSettings::SetModified(bool flag)
{
  modified_ = flag;
  if (flag && OnModify)
    OnModify();
}

// Rebuilds the type-dependent part of the frame. The initial value is dropped because it was
// entered for the previous type, and the old sub-frame is deleted with whatever was typed in it.
// Type 0 and the types without a branch below get no sub-frame, and the panel stays hidden.
void TFrParamSettings::TypeChosen()
{
  ueInitValue->KeyValue = QVariant();
  ueInitValue->clear();
  pnlSubFrame->hide();
  delete SubFrame;
  SubFrame = nullptr;
  const int type = GetTypeID();
  if (type == 2)
    SubFrame = new TFrParamSettingsForTypeFloat(this);
  else if (type == 3 || type == 5)
    SubFrame = new TFrParamSettingsForTypeDate(this);
  else if (type == 6)
    SubFrame = new TFrParamSettingsForTypeText(this);
  else if (type >= 7 && type <= 9)
    SubFrame = new TFrParamSettingsForTypeNom(this, type);
  else if (type == 14)
    SubFrame = new TFrParamSettingsForTypeSpr(this);
  else if (type == 10 || type == 13)
    SubFrame = new TFrParamSettingsForTypeID(this);
  if (SubFrame) {
    // The sub-frame is created with this frame as its parent to record the owner, then moved into
    // the panel. The recorded owner does not change, so modified still reaches this frame.
    SubFrame->setParent(pnlSubFrame);
    pnlSubFrame->layout()->addWidget(SubFrame);
    pnlSubFrame->show();
  }
  ueInitValue->SetReadOnly(TParamObj::IsChosenOnly(type));
  ueInitValue->SetShowPushBtnAlways(TParamObj::HasChooser(type));
  SetModified(true);
}

// Copies ParamObj to the controls. TypeChosen, run on the emptied type, removes any old sub-frame,
// so one present further down was built by the type edit's AfterChoice. A type outside 1 to
// TypeCount leaves the type empty and loads no sub-frame.
void TFrParamSettings::LoadDataFromParamObj()
{
  edName->setText(ParamObj.DisplayName);
  ueType->KeyValue = QVariant();
  ueType->clear();
  TypeChosen();
  if (ParamObj.Type >= 1 && ParamObj.Type <= TParamObj::TypeCount)
    ueType->SetKeyAndDisplayValue(ParamObj.Type);
  if (SubFrame)
    SubFrame->LoadFrom(ParamObj);
  chRequired->setChecked(ParamObj.Required);
  chMulty->setChecked(ParamObj.Multy);
  chVisible->setChecked(ParamObj.Visible);
  chStoreValue->setChecked(ParamObj.StoreValue);
  // The initial value has to come last, because TypeChosen empties it.
  ueInitValue->KeyValue = ParamObj.InitValueKey;
  ueInitValue->setText(ParamObj.InitValueText);
}

// Copies the controls to ParamObj. A sub-frame writes just the members of its own type, so values
// left from another type stay: after a change from float to text, Format and Accuracy keep what
// they held. If the text sub-frame throws for its length, the name and type have already been
// written, but nothing below that call has.
void TFrParamSettings::UpdateParamObjData()
{
  ParamObj.DisplayName = edName->text();
  ParamObj.Type = GetTypeID();
  if (SubFrame)
    SubFrame->StoreTo(ParamObj);
  ParamObj.Multy = chMulty->isChecked();
  ParamObj.Required = chRequired->isChecked();
  ParamObj.Visible = chVisible->isChecked();
  ParamObj.StoreValue = chStoreValue->isChecked();
  ParamObj.InitValueKey = ueInitValue->KeyValue;
  ParamObj.InitValueText = ueInitValue->text();
}

void TFrParamSettings::LoadByXML(const QString& xml)
{
  ParamObj.LoadByXML(xml);
  LoadDataFromParamObj();
  // Filling the controls goes through TypeChosen, which sets the flag, so it is cleared at the
  // end.
  SetModified(false);
}

// Takes the controls' current state into ParamObj first. The modified flag is left alone, and the
// exception for a bad length passes on to the caller.
QString TFrParamSettings::PrepareXML()
{
  UpdateParamObjData();
  return ParamObj.PrepareXML();
}

void TFrParamSettings::ChooseInitValue()
{
  // The chooser works from ParamObj, so edits not yet stored have to be copied there first. They
  // remain in ParamObj even if the choice is then cancelled.
  UpdateParamObjData();
  // The chooser gets copies, so the edit keeps its key and text when it returns false.
  QVariant key = ueInitValue->KeyValue;
  QString text = ueInitValue->text();
  if (!ChoiceParamValue(&ParamObj, key, text))
    return;
  ueInitValue->KeyValue = key;
  ueInitValue->setText(text);
  // setText does not emit textEdited, so the change is reported here.
  SetModified(true);
}
