/*
 * Changes one field in many grid rows at once, by a formula whose parameter is a constant, another
 * field, a proportional share of a constant or a value from an imported file. The dialog keeps the
 * user's choices in the single record of memBaseFielld; done() checks them, asks for confirmation
 * and calls RunConfirmed. That collects the rows first, as bookmarks with key values, and then
 * visits them under a progress window, editing and posting one at a time. An error in a row is
 * noted and the run goes on, while EMultiEditStop ends it; rows already posted stay changed.
 * Formulas are known by their position in the combo box, so ReFillcbFormula and CalcNewValue have
 * to agree.
 */
#include "QorDBGridMultiEditU.h"

#include "DataSource.h"
#include "GlobalUDataSet.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalUNumbers.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "SqlDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace Internal::QorDBGridMultiEditUImpl {

// A run that cannot go on (the constant to share out, a key not found again).
class EMultiEditStop : public EQorException {
public:
  using EQorException::EQorException;
};

// Stands for the parameter in the formula captions. It is display text; the calculation goes by
// the position of the formula and does not parse it.
const QString kParam = QStringLiteral("\"Параметър\"");

// A number read from a value's text with "." as decimal separator; Null is 0.
double numberOf(const QVariant& v)
{
  // Missing values and blank text count as 0, so a formula such as x + p also works on an empty
  // field. Text that is not a number raises an error, which SetNewValue lists for that row.
  if (!v.isValid() || v.isNull())
    return 0;
  if (v.metaType().id() == QMetaType::Double)
    return v.toDouble();
  const QString text = v.toString().trimmed();
  if (text.isEmpty())
    return 0;
  bool ok = false;
  const double d = StrToFloatQor(text, &ok);
  if (!ok)
    throw EConvertError(QStringLiteral("\"%1\" не е валидно число.").arg(text));
  return d;
}

// The text counterpart of numberOf: Null becomes an empty string, and a double goes through
// FloatToStrQor rather than QVariant's own conversion.
QString textOf(const QVariant& v)
{
  if (!v.isValid() || v.isNull())
    return QString();
  if (v.metaType().id() == QMetaType::Double)
    return FloatToStrQor(v.toDouble());
  return v.toString();
}

// One binder serves all dialogs of the process. Being a local static, it exists from the first
// call on, whatever the order in which other static objects are initialised.
TQorDBGridMultiEdit::TColumnChoiceBinder& columnChoiceBinder()
{
  static TQorDBGridMultiEdit::TColumnChoiceBinder binder;
  return binder;
}

} // namespace Internal::QorDBGridMultiEditUImpl

using namespace Internal::QorDBGridMultiEditUImpl;

// Builds the widgets, then the in-memory tables, then the initial state, and connects the signals
// last. During the set-up no handler runs by itself, which is why cbSourceTypeChange is called
// directly.
TQorDBGridMultiEdit::TQorDBGridMultiEdit(QWidget* owner, TQorDBGrid* grid) : QDialog(owner), grid_(grid)
{
  setWindowTitle(QStringLiteral("Множествена редакция"));
  QFont f(QStringLiteral("Microsoft Sans Serif"), 8);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
  setPalette(pal);
  resize(358, 400);
  setMinimumSize(350, 255);
  field_ = grid_ ? grid_->SelectedField() : nullptr;

  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel(QStringLiteral("Тип на Параметър"), this));
  cbSourceType = new QComboBox(this);
  // The order of the entries has to match TSourceType, because SourceType() casts the index to it.
  cbSourceType->addItems({QStringLiteral("Константа"), QStringLiteral("Поле от таблицата"),
                          QStringLiteral("Пропорционално разпределение на числова константа"),
                          QStringLiteral("Импорт от файл")});
  top->addWidget(cbSourceType);
  gbParams = new QGroupBox(QStringLiteral(" Параметри "), this);
  auto* params = new QVBoxLayout(gbParams);
  // Creates a label and the edit below it. The edit's class is deduced from the member passed in,
  // so the same helper makes combo boxes and the line edit.
  const auto pair = [&](QLabel*& label, const QString& caption, auto*& edit) {
    label = new QLabel(caption, gbParams);
    edit = new std::remove_reference_t<decltype(*edit)>(gbParams);
    params->addWidget(label);
    params->addWidget(edit);
  };
  pair(lblImport, QStringLiteral("Импорт"), udbeImport);
  pair(lblKeyFieldImport, QStringLiteral("Ключово поле (Импорт)"), udbeKeyFieldImport);
  pair(lblKeyFieldData, QStringLiteral("Ключово поле (Данни)"), udbeKeyFieldData);
  pair(lblBaseField, QStringLiteral("Поле"), udbeBaseField);
  pair(lblBaseConst, QStringLiteral("Константа"), EditBaseConst);
  top->addWidget(gbParams);
  chboxUseAsNumeric = new QCheckBox(QStringLiteral("Използвай полето за модификация като числово"), this);
  top->addWidget(chboxUseAsNumeric);
  top->addWidget(new QLabel(QStringLiteral("Формула на промяна"), this));
  cbFormula = new QComboBox(this);
  top->addWidget(cbFormula);
  top->addStretch();
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("Редакция"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  top->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The tables behind the choices.
  for (auto [name, size] : {std::pair{"FdLabel", 50}, std::pair{"FdName", 100}})
    memBaseFielld.addField(QString::fromLatin1(name), FieldType::WideString, size);
  memBaseFielld.addField(QStringLiteral("ImportID"), FieldType::Integer);
  for (auto [name, size] : {std::pair{"ImportName", 50}, std::pair{"ImportKeyFieldName", 50},
                            std::pair{"ImportKeyFieldLabel", 100}, std::pair{"DataKeyFieldName", 50},
                            std::pair{"DataKeyFieldLabel", 100}})
    memBaseFielld.addField(QString::fromLatin1(name), FieldType::WideString, size);
  memChoiceField.addField(QStringLiteral("FdLabel"), FieldType::WideString, 50);
  memChoiceField.addField(QStringLiteral("FdName"), FieldType::WideString, 100)->visible = false;
  memImportFields.addField(QStringLiteral("FdName"), FieldType::WideString, 50)->visible = false;
  memImportFields.addField(QStringLiteral("FdLabel"), FieldType::WideString, 100);
  memBaseFielld.open();
  memChoiceField.open();
  memImportFields.open();
  memNomField.addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
  memNomField.addField(QStringLiteral("Name"), FieldType::WideString, 100);
  nomSource_ = std::make_unique<DataSource>(&memNomField);
  // The labels and names of fields are held whole, however long.
  memChoiceField.fieldByName(QStringLiteral("FdLabel"))->setSizeLimited(false);
  for (const char* name : {"ImportKeyFieldName", "ImportKeyFieldLabel", "DataKeyFieldName", "DataKeyFieldLabel"})
    memBaseFielld.fieldByName(QLatin1String(name))->setSizeLimited(false);
  for (const char* name : {"FdName", "FdLabel"})
    memImportFields.fieldByName(QLatin1String(name))->setSizeLimited(false);
  memChoiceField.fieldByName(QStringLiteral("FdName"))->setSizeLimited(false);
  dsetImports = std::make_unique<SqlDataSet>(PackAdoConnection);
  dsetImports->commandText = QStringLiteral("SELECT ID, Name FROM Admin_Imports");

  // cbSourceTypeChange comes before SetFormVariablesByFieldType: it shows the constant's edit,
  // which the second call hides again if the column has a choice edit of its own.
  cbSourceType->setCurrentIndex(stConstant);
  cbSourceTypeChange();
  SetFormVariablesByFieldType();
  // Offers the visible fields of the data set. The two combo boxes are filled after this loop,
  // since the fill made by cbSourceTypeChange above found the list still empty.
  if (DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr) {
    for (int i = 0; i < ds->fieldCount(); ++i) {
      Field* fd = ds->field(i);
      if (!fd->visible)
        continue;
      memChoiceField.append();
      memChoiceField.fieldByName(QStringLiteral("FdLabel"))->setAsString(fd->displayLabel());
      memChoiceField.fieldByName(QStringLiteral("FdName"))->setAsString(fd->fieldName());
      memChoiceField.post();
    }
  }
  fillFieldCombo(udbeBaseField, memChoiceField);
  fillFieldCombo(udbeKeyFieldData, memChoiceField);
  if (field_)
    EditBaseConst->setText(field_->editText());

  connect(cbSourceType, &QComboBox::currentIndexChanged, this, [this] { cbSourceTypeChange(); });
  connect(chboxUseAsNumeric, &QCheckBox::toggled, this, [this] { chboxUseAsNumericClick(); });
  // activated is emitted for a choice made by the user, not for setCurrentIndex. ChooseBaseField
  // can therefore set the combo box without calling itself again.
  connect(udbeBaseField, &QComboBox::activated, this,
          [this](int i) { ChooseBaseField(udbeBaseField->itemData(i).toString()); });
  connect(udbeKeyFieldData, &QComboBox::activated, this,
          [this](int i) { ChooseDataKeyField(udbeKeyFieldData->itemData(i).toString()); });
  connect(udbeKeyFieldImport, &QComboBox::activated, this,
          [this](int i) { ChooseImportKeyField(udbeKeyFieldImport->itemData(i).toString()); });
  connect(udbeImport, &QComboBox::activated, this,
          [this](int i) { ChooseImport(udbeImport->itemData(i).toInt(), udbeImport->itemText(i)); });
}

// Child widgets are normally destroyed by the QWidget base class, which happens after the members
// of this class are gone. Without the explicit delete the edit would outlive the table it is bound
// to.
TQorDBGridMultiEdit::~TQorDBGridMultiEdit()
{
  // The choice edit is bound to memNomField through NomSource: it goes first.
  delete udbeNomField;
}

void TQorDBGridMultiEdit::SetColumnChoiceBinder(TColumnChoiceBinder binder)
{
  columnChoiceBinder() = std::move(binder);
}

// Rebuilds the choice table with an ID of the given type; a string ID gets a size of 100, other
// types 0. The empty record posted at the end gives the choice edit a row to write into, and
// SetNewValue reads the ID and Name from there.
void TQorDBGridMultiEdit::OpenNomField(FieldType idType)
{
  memNomField.close();
  memNomField.clearFields();
  memNomField.addField(QStringLiteral("ID"), idType, isStringType(idType) ? 100 : 0)->visible = false;
  memNomField.addField(QStringLiteral("Name"), FieldType::WideString, 100);
  memNomField.open();
  memNomField.append();
  memNomField.post();
}

// Asks the registered binder for an edit that suits the field. Without a field, a binder or an
// edit in its answer, the dialog keeps the ordinary constant edit.
void TQorDBGridMultiEdit::bindColumnChoice()
{
  if (!field_ || !columnChoiceBinder())
    return;
  choice_ = columnChoiceBinder()(*this, field_->fieldName());
  if (!choice_.Edit)
    return;
  // In the place and width of the constant's edit.
  udbeNomField = choice_.Edit;
  auto* params = static_cast<QVBoxLayout*>(gbParams->layout());
  params->insertWidget(params->indexOf(EditBaseConst) + 1, udbeNomField);
  udbeNomField->show();
}

TQorDBGridMultiEdit::TSourceType TQorDBGridMultiEdit::SourceType() const
{
  // A combo box without a current entry reports -1, which is treated as the first source type.
  return TSourceType(std::max(0, cbSourceType->currentIndex()));
}

// Decides which set of formulas applies. Both the filling of the combo box and the calculation ask
// here, so a position means the same formula in both.
bool TQorDBGridMultiEdit::numericMode() const
{
  return (field_ && isNumericType(field_->dataType())) || chboxUseAsNumeric->isChecked();
}

// The combo box shows labels and carries the field names as item data. The blank first entry has
// an empty name, which the Choose methods store as Null, that is, "not chosen".
void TQorDBGridMultiEdit::fillFieldCombo(QComboBox* combo, MemDataSet& list)
{
  combo->clear();
  combo->addItem(QString(), QString());
  Field* label = list.fieldByName(QStringLiteral("FdLabel"));
  Field* name = list.fieldByName(QStringLiteral("FdName"));
  for (int r = 0; r < list.recordCount(); ++r)
    combo->addItem(list.valueAt(r, label).toString(), list.valueAt(r, name).toString());
  combo->setCurrentIndex(0);
}

// Writes a name and its label into the one record that holds the choices. The first choice appends
// the record and later ones edit it, so values chosen earlier in other fields remain.
void TQorDBGridMultiEdit::setChoice(const char* nameField, const QVariant& name, const char* labelField,
                                     const QVariant& label)
{
  if (memBaseFielld.isEmpty())
    memBaseFielld.append();
  else
    memBaseFielld.edit();
  memBaseFielld.fieldByName(QString::fromLatin1(nameField))->setValue(name);
  memBaseFielld.fieldByName(QString::fromLatin1(labelField))->setValue(label);
  memBaseFielld.post();
}

void TQorDBGridMultiEdit::ChooseBaseField(const QString& fieldName)
{
  // The base field comes from the imported file when importing and from the grid's data set
  // otherwise, so the label has to be looked up in the matching list.
  MemDataSet& list = SourceType() == stImport ? memImportFields : memChoiceField;
  const QVariant label = fieldName.isEmpty() ? QVariant()
                                              : list.lookup(QStringLiteral("FdName"), {fieldName}, QStringLiteral("FdLabel"));
  setChoice("FdName", fieldName.isEmpty() ? QVariant() : QVariant(fieldName), "FdLabel", label);
  // Brings the combo box into line when the method is called from code and not by the user's
  // choice.
  const int i = udbeBaseField->findData(fieldName);
  if (i >= 0)
    udbeBaseField->setCurrentIndex(i);
}

void TQorDBGridMultiEdit::ChooseImport(int importId, const QString& importName)
{
  setChoice("ImportID", importId == 0 ? QVariant() : QVariant(importId), "ImportName", importName);
  memBaseFielldImportIDChange();
}

void TQorDBGridMultiEdit::ChooseImportKeyField(const QString& fieldName)
{
  setChoice("ImportKeyFieldName", fieldName.isEmpty() ? QVariant() : QVariant(fieldName), "ImportKeyFieldLabel",
            memImportFields.lookup(QStringLiteral("FdName"), {fieldName}, QStringLiteral("FdLabel")));
}

void TQorDBGridMultiEdit::ChooseDataKeyField(const QString& fieldName)
{
  setChoice("DataKeyFieldName", fieldName.isEmpty() ? QVariant() : QVariant(fieldName), "DataKeyFieldLabel",
            memChoiceField.lookup(QStringLiteral("FdName"), {fieldName}, QStringLiteral("FdLabel")));
}

// Loads the chosen file into memImportData and rebuilds the list of its fields. Without an ID, or
// if the loading reports failure, the list stays as it was.
void TQorDBGridMultiEdit::memBaseFielldImportIDChange()
{
  const int id = memBaseFielld.isEmpty() ? 0 : memBaseFielld.fieldByName(QStringLiteral("ImportID"))->asInteger();
  if (id == 0)
    return;
  QString params;
  if (!FillMemTblFromFile(&memImportData, id, params))
    return;
  memImportFields.emptyTable();
  for (int i = 0; i < memImportData.fieldCount(); ++i) {
    memImportFields.append();
    memImportFields.fieldByName(QStringLiteral("FdName"))->setAsString(memImportData.field(i)->fieldName());
    memImportFields.fieldByName(QStringLiteral("FdLabel"))->setAsString(memImportData.field(i)->displayLabel());
    memImportFields.post();
  }
  fillFieldCombo(udbeKeyFieldImport, memImportFields);
  // The base field combo box is shared between the source types, so it takes the file's fields
  // just while importing is selected.
  if (SourceType() == stImport)
    fillFieldCombo(udbeBaseField, memImportFields);
}

// Hides every parameter widget and then shows those the source type needs. The base field list is
// reset to the grid's fields first; the import case replaces it with the fields of the file.
void TQorDBGridMultiEdit::cbSourceTypeChange()
{
  for (QWidget* w : gbParams->findChildren<QWidget*>())
    w->hide();
  fillFieldCombo(udbeBaseField, memChoiceField);
  const TSourceType s = SourceType();
  int groupHeight = 63;
  switch (s) {
  case stConstant:
    lblBaseConst->show();
    EditBaseConst->show();
    break;
  case stField:
    lblBaseField->show();
    udbeBaseField->show();
    break;
  case stProportional:
    lblBaseField->show();
    udbeBaseField->show();
    lblBaseConst->show();
    EditBaseConst->show();
    setTabOrder(udbeBaseField, EditBaseConst);
    groupHeight = 103;
    break;
  case stImport:
    for (QWidget* w : std::initializer_list<QWidget*>{lblImport, udbeImport, lblKeyFieldImport, udbeKeyFieldImport,
                                                      lblKeyFieldData, udbeKeyFieldData, lblBaseField, udbeBaseField})
      w->show();
    groupHeight = 189;
    // The list of imports is fetched once, on the first switch to this type with an open
    // connection. A failure is shown, the list keeps its blank entry, and the next switch tries
    // again.
    if (!dsetImports->active() && PackAdoConnection.isValid() && PackAdoConnection.isOpen()) {
      try {
        dsetImports->open();
      } catch (const EQorException& e) {
        ShowExceptionMsg(e);
      }
    }
    udbeImport->clear();
    // The blank entry carries ID 0, which ChooseImport stores as Null.
    udbeImport->addItem(QString(), 0);
    if (dsetImports->active())
      for (dsetImports->first(); !dsetImports->eof(); dsetImports->next())
        udbeImport->addItem(dsetImports->fieldByName(QStringLiteral("Name"))->asString(),
                            dsetImports->fieldByName(QStringLiteral("ID"))->asInteger());
    fillFieldCombo(udbeBaseField, memImportFields);
    break;
  }
  // Earlier choices are dropped.
  memBaseFielld.close();
  memBaseFielld.open();
  gbParams->setMinimumHeight(groupHeight);
  lblBaseField->setText(s == stProportional ? QStringLiteral("Поле (база на пропорция)") : QStringLiteral("Поле"));
  const bool fieldOn = s != stConstant;
  lblBaseField->setEnabled(fieldOn);
  udbeBaseField->setEnabled(fieldOn);
  const bool constOn = s == stConstant || s == stProportional;
  lblBaseConst->setEnabled(constOn);
  EditBaseConst->setEnabled(constOn);
}

// A column with its own choice edit takes its value from there, so source type, numeric switch and
// formula are locked and no formulas are listed. For a numeric field the switch is disabled as
// well, because numericMode() is true anyway.
void TQorDBGridMultiEdit::SetFormVariablesByFieldType()
{
  if (!HasColumnChoice())
    bindColumnChoice();
  const bool choice = HasColumnChoice();
  const bool numeric = field_ && isNumericType(field_->dataType());
  cbSourceType->setEnabled(!choice);
  chboxUseAsNumeric->setEnabled(!numeric && !choice);
  cbFormula->setEnabled(!choice);
  if (choice)
    EditBaseConst->hide();
  else
    ReFillcbFormula();
}

// The position of each caption is the case number in CalcNewValue: nine numeric formulas, 0 to 8,
// or three for text, 0 to 2. Adding or moving a caption means changing the switch there too.
void TQorDBGridMultiEdit::ReFillcbFormula()
{
  const QString x = QLatin1Char('"') + (field_ ? field_->displayLabel() : QString()) + QLatin1Char('"');
  const QString& p = kParam;
  cbFormula->clear();
  if (numericMode())
    cbFormula->addItems({x + " = " + p, x + " = " + x + " + " + p, x + " = -" + p, x + " = 1 / " + p,
                         x + " = " + x + " - " + p, x + " = " + p + " - " + x, x + " = " + x + " * " + p,
                         x + " = " + x + " / " + p, x + " = " + p + " / " + x});
  else
    cbFormula->addItems({x + " = " + p, x + " = " + x + " + " + p, x + " = " + p + " + " + x});
  cbFormula->setCurrentIndex(0);
}

// An empty constant is accepted and means Null. For proportional sharing some text is required;
// whether it is a number is found out later, in PrepareProporcionArrays.
bool TQorDBGridMultiEdit::CheckRequiredData() const
{
  const auto chosen = [this](const char* name) {
    return !memBaseFielld.isEmpty() && !memBaseFielld.fieldByName(QString::fromLatin1(name))->isNull() &&
           !memBaseFielld.fieldByName(QString::fromLatin1(name))->asString().isEmpty();
  };
  switch (SourceType()) {
  case stConstant: return true;
  case stField: return chosen("FdName");
  case stProportional: return !EditBaseConst->text().isEmpty() && chosen("FdName");
  case stImport:
    return chosen("ImportID") && chosen("ImportKeyFieldName") && chosen("DataKeyFieldName") && chosen("FdName");
  }
  return false;
}

// Marked rows take precedence over a block, and without either the count is 1.
int TQorDBGridMultiEdit::rowCount() const
{
  if (!grid_)
    return 0;
  if (grid_->MarkedCount() > 0)
    return grid_->MarkedCount();
  if (grid_->Block().Marked)
    return grid_->GetSelectedBlockRowCount();
  return 1;
}

// Accepting closes the dialog only after the run. With incomplete data or a refused confirmation
// the method returns without calling QDialog::done, so the dialog stays open with the choices
// intact.
void TQorDBGridMultiEdit::done(int result)
{
  if (result != QDialog::Accepted) {
    QDialog::done(result);
    return;
  }
  if (!CheckRequiredData()) {
    MessageDlgQor(QStringLiteral("Има непопълнени стойности! Моля попълнете всички полета!"), mtWarning, mbOK, 0);
    return;
  }
  const int marked = grid_->MarkedCount();
  const int blockRows = grid_->GetSelectedBlockRowCount();
  if (MessageDlgQor(QStringLiteral("Маркирани са ") + QString::number(std::max(marked, blockRows)) +
                        QStringLiteral(" записа за редакция.\nВНИМАНИЕ! Тази операция е необратима!\n\n"
                                       "Потвърждавате ли редакцията?"),
                    mtWarning, mbYes | mbNo, 0, mbNo, mrYes) != mrYes)
    return;
  RunConfirmed();
  QDialog::done(result);
}

// Surrounds the work with everything that has to be switched off and on again: scroll handlers,
// controls, the MultiEditRunning flag and the cursor. Messages about the outcome are shown before
// the grid is restored.
void TQorDBGridMultiEdit::RunConfirmed()
{
  DataSet* ds = grid_->GetDataSet();
  if (!ds || !ds->active())
    return;
  const Bookmark mark = ds->bookmark();
  const DataSetNotify afterScroll = ds->events.afterScroll, beforeScroll = ds->events.beforeScroll;
  ds->events.afterScroll = nullptr;
  ds->events.beforeScroll = nullptr;
  grid_->MultiEditRunning = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ds->disableControls();
  try {
    DoMultiEdit();
  } catch (...) {
    // The progress window shows what the work raised; nothing may escape the end steps.
  }
  // StopReason tells of a run that was broken off, Errors of single rows that were refused. Both
  // can occur in the same run, and then both messages appear.
  if (!StopReason.isEmpty())
    MessageDlgQor(StopReason + QStringLiteral("\nМножествената редакция е прекъсната. Записани са ") +
                      QString::number(PostedRows) + QStringLiteral(" реда."),
                  mtError, mbOK, 0);
  // The details end with the rows that were changed all the same.
  const QString details = Errors.join(QLatin1Char('\n')) + QStringLiteral("\n\nЗаписани са ") +
                          QString::number(PostedRows) + QStringLiteral(" реда.");
  if (Errors.size() == 1)
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при множествена редакция!"), details);
  else if (Errors.size() > 1)
    ShowErrorMsg(QStringLiteral("Възникнали са ") + QString::number(Errors.size()) +
                     QStringLiteral(" грешки при множествена редакция!"),
                 details);
  try {
    if (ds->bookmarkValid(mark))
      ds->gotoBookmark(mark);
  } catch (...) {
  }
  // Controls are enabled while the scroll handlers are still off, so refreshing the view after the
  // return to the old row does not set them off.
  ds->enableControls();
  ds->events.afterScroll = afterScroll;
  ds->events.beforeScroll = beforeScroll;
  grid_->MultiEditRunning = false;
  grid_->ClearSelect();
  QApplication::restoreOverrideCursor();
}

// Clears the results of an earlier run and collects the rows before the progress window starts,
// because the window needs their number. ind_ points to a local object and is valid only while
// ShowModal runs.
void TQorDBGridMultiEdit::DoMultiEdit()
{
  Errors.clear();
  StopReason.clear();
  PostedRows = 0;
  collectRows();
  // Taken from the rows really collected, which can be fewer than rowCount() if a marked row could
  // not be reached.
  rows_ = int(rowRefs_.size());
  TQorInd ind(this);
  ind_ = &ind;
  QStringList tasks;
  // The preparation is a task of its own, so the editing is task 1 in this case and task 0 in the
  // others. DoMultiEditForModalInd uses the same condition to pick the index.
  if (SourceType() == stProportional && numericMode())
    tasks << QStringLiteral("Подготовка за пропорционално разпределение");
  tasks << QStringLiteral("Множествена редакция");
  ind.SetTasks(tasks);
  ind.SetShowMinimize(true);
  // ShowModal shows the window at once and starts the work when it is shown
  // (a window already shown by Start would never start it).
  ind.Start(QStringLiteral("Множествена редакция"), QStringLiteral("Прекъсване"), 0, rows_, false);
  ind.ShowModal([this] { return DoMultiEditForModalInd(); });
  ind.Stop();
  ind_ = nullptr;
}

// The work done while the progress window is open. It returns false if the user interrupted it or
// an EMultiEditStop ended it; stopping during the preparation means that no row has been changed
// yet.
bool TQorDBGridMultiEdit::DoMultiEditForModalInd()
{
  TQorInd& ind = *ind_;
  try {
    ind.SelectTaskbarItem(0, 1, rows_);
    if (SourceType() == stProportional && numericMode()) {
      if (!PrepareProporcionArrays(ind))
        return false;
      ind.CheckTaskbarItem(0);
      ind.SelectTaskbarItem(1, 1, rows_);
    }
    if (!ind.Stopped) {
      if (grid_->MarkedCount() > 0)
        DoMultiEditForRowSelection(ind);
      else
        DoMultiEditForBlockSelection(ind);
    }
  } catch (const EMultiEditStop& e) {
    StopReason = e.message();
    return false;
  }
  return !ind.Stopped;
}

// Remembers the rows before the first change, since posting a new value may move a row, for
// instance when the data is sorted by that field. Walking by position during the edit could then
// skip rows or meet them twice.
void TQorDBGridMultiEdit::collectRows()
{
  rowRefs_.clear();
  DataSet* ds = grid_->GetDataSet();
  keyField_ = ds->findField(grid_->KeyFieldName);
  const auto take = [this, ds] { rowRefs_.push_back({ds->bookmark(), keyField_ ? keyField_->value() : QVariant()}); };
  const int rows = rowCount();
  rowRefs_.reserve(std::size_t(rows));
  if (grid_->MarkedCount() > 0) {
    // A mark whose bookmark can no longer be reached is left out without a message.
    for (int i = 0; i < grid_->MarkedCount(); ++i)
      if (ds->gotoBookmark(grid_->SelectedRows()->at(i)))
        take();
    return;
  }
  ds->first();
  // TopRow counts from 1: for a block starting at row 3 the move is 2 from the first record, which
  // lands on the third. The loop also ends at the end of the data if the block is longer.
  ds->moveBy(grid_->Block().TopRow - 1);
  for (int i = 0; i < rows && !ds->eof(); ++i) {
    take();
    ds->next();
  }
}

// The bookmark is tried first and its key compared, because a bookmark may lead to a different row
// after changes. If the key differs, the row is searched by key. Rows without a key rely on the
// bookmark alone, and a row that is not found ends the whole run.
void TQorDBGridMultiEdit::gotoRow(int index)
{
  DataSet* ds = grid_->GetDataSet();
  const TRowRef& ref = rowRefs_[std::size_t(index)];
  if (keyField_ && !ref.key.isNull()) {
    if (ds->gotoBookmark(ref.mark) && keyField_->value() == ref.key)
      return;
    if (!ds->locate(grid_->KeyFieldName, ref.key))
      throw EMultiEditStop(QStringLiteral("Неуспешно локализиране на запис по ключово поле (") + grid_->KeyFieldName +
                           QStringLiteral(")!"));
    return;
  }
  if (!ds->gotoBookmark(ref.mark))
    throw EMultiEditStop(QStringLiteral("Неуспешно локализиране на запис!"));
}

void TQorDBGridMultiEdit::DoMultiEditForRowSelection(TQorInd& ind)
{
  for (int i = 0; i < rows_; ++i) {
    gotoRow(i);
    SetNewValue(i);
    ind.SetProgress(i + 1);
    // The interruption is tested after a row is finished, so no row is left half edited and those
    // already posted remain.
    if (ind.Stopped)
      return;
  }
}

// A block needs no walk of its own, because collectRows has already turned it into the same list
// of rows.
void TQorDBGridMultiEdit::DoMultiEditForBlockSelection(TQorInd& ind) { DoMultiEditForRowSelection(ind); }

// Splits the constant among the rows in proportion to their base field. The first pass adds up the
// bases, the second computes the shares; the shares are kept by row index for CalcNewValue.
bool TQorDBGridMultiEdit::PrepareProporcionArrays(TQorInd& ind)
{
  DataSet* ds = grid_->GetDataSet();
  bool ok = false;
  double c = StrToFloatQor(EditBaseConst->text(), &ok);
  if (!ok)
    throw EMultiEditStop(QStringLiteral("Константата \"%1\" не е число!").arg(EditBaseConst->text()));
  bases_.assign(std::size_t(rows_), 0);
  shares_.assign(std::size_t(rows_), 0);
  if (grid_->MarkedCount() == 0 && !grid_->Block().Marked)
    return true;
  Field* base = ds->fieldByName(memBaseFielld.fieldByName(QStringLiteral("FdName"))->asString());
  double total = 0;
  ind.SetAdditionalText(QStringLiteral("1 от 2"));
  for (int i = 0; i < rows_; ++i) {
    gotoRow(i);
    // A row whose base is Null counts as 0 and so takes no part of the constant.
    const double b = base->isNull() ? 0 : base->asFloat();
    bases_[std::size_t(i)] = b;
    total += b;
    ind.SetProgress(i + 1);
    if (ind.Stopped)
      return false;
  }
  ind.SetAdditionalText(QStringLiteral("2 от 2"));
  for (int i = 0; i < rows_; ++i) {
    double share = 0;
    // Each share is taken from what is left, so rounding differences are absorbed by later rows.
    // With 100, bases 1, 2, 3 and two decimals: 100 / 6 gives 16.67, then 83.33 / 5 * 2 gives
    // 33.33, then 50 / 3 * 3 gives 50, together 100. If the bases add up to 0, the shares stay 0
    // and nothing is divided.
    if (total != 0) {
      share = RoundToDisplayFormat(c / total * bases_[std::size_t(i)], field_->displayFormat);
      c -= share;
      total -= bases_[std::size_t(i)];
    }
    shares_[std::size_t(i)] = share;
    ind.SetProgress(i + 1);
    if (ind.Stopped)
      return false;
  }
  return true;
}

// Edits and posts the current row, so gotoRow has to come first. An ordinary error is added to
// Errors and the run goes on; EMultiEditStop is passed up to end it.
void TQorDBGridMultiEdit::SetNewValue(int index)
{
  DataSet* ds = grid_->GetDataSet();
  try {
    ds->edit();
    if (HasColumnChoice()) {
      choice_.Write(memNomField.fieldByName(QStringLiteral("ID"))->value(),
                    memNomField.fieldByName(QStringLiteral("Name"))->value());
    } else {
      const QVariant v = CalcNewValue(index);
      field_->setValue(v);
    }
    ds->post();
    // Reached only after a successful post, so the count shown to the user leaves out refused
    // rows.
    ++PostedRows;
  } catch (const EMultiEditStop&) {
    throw;
  } catch (const std::exception& e) {
    // The row's own cause: the message of the field or handler that refused it.
    const auto* qe = dynamic_cast<const EQorException*>(&e);
    Errors << QStringLiteral("Ред ") + QString::number(ds->recNo()) + QStringLiteral(" Грешка: ") +
                  (qe ? qe->message() : QString::fromUtf8(e.what()));
    // A refused row has to leave the editing state before the run moves on; otherwise moving to
    // the next row would meet the unposted change.
    if (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)
      ds->cancel();
  }
}

// Gets the parameter p from the chosen source and combines it with the field's present value by
// the selected formula. index is the row's place in the collected list and matters only for the
// proportional shares.
QVariant TQorDBGridMultiEdit::CalcNewValue(int index)
{
  DataSet* ds = grid_->GetDataSet();
  const QVariant v = field_->value();
  QVariant p;
  const auto chosen = [this](const char* name) {
    return memBaseFielld.isEmpty() ? QString() : memBaseFielld.fieldByName(QString::fromLatin1(name))->asString();
  };
  switch (SourceType()) {
  case stConstant:
    // An empty constant leaves p Null, which becomes 0 in a numeric formula and an empty string in
    // a text one.
    if (!EditBaseConst->text().isEmpty())
      p = EditBaseConst->text();
    break;
  case stField: p = ds->fieldByName(chosen("FdName"))->value(); break;
  case stProportional: p = shares_.empty() ? 0.0 : shares_[std::size_t(index)]; break;
  case stImport: {
    const QVariant dataKey = ds->fieldByName(chosen("DataKeyFieldName"))->value();
    // Without loaded data, a key or a matching line in the file, the present value is returned, so
    // the row keeps its content.
    if (!memImportData.active() || !dataKey.isValid())
      return v;
    const QVariant found = memImportData.lookup(chosen("ImportKeyFieldName"), {dataKey}, chosen("FdName"));
    if (!found.isValid())
      return v;
    p = found;
    break;
  }
  }
  const int k = cbFormula->currentIndex();
  if (numericMode()) {
    const double x = numberOf(v), q = numberOf(p);
    double r = 0;
    switch (k) {
    case 0: r = q; break;
    case 1: r = x + q; break;
    case 2: r = -q; break;
    case 3: r = 1 / q; break;
    case 4: r = x - q; break;
    case 5: r = q - x; break;
    case 6: r = x * q; break;
    case 7: r = x / q; break;
    case 8: r = q / x; break;
    default: r = x; break;
    }
    // Floating-point division by zero does not throw but gives infinity or NaN: 5 / 0 and 0 / 0
    // are both caught here. The exception lands in the row's error entry and the value is not
    // written.
    if (!std::isfinite(r))
      throw EConvertError(QStringLiteral("Деление на нула!"));
    // Float results are rounded to the field's display format, so that the stored number agrees
    // with the one shown. Other types are passed on as calculated.
    if (field_->dataType() == FieldType::Float)
      r = RoundToDisplayFormat(r, field_->displayFormat);
    return r;
  }
  const QString x = textOf(v), q = textOf(p);
  switch (k) {
  // For a string field the parameter is converted to text, so Null becomes an empty string. Other
  // types receive the value as it is, and Null stays Null.
  case 0: return isStringType(field_->dataType()) ? QVariant(q) : p;
  case 1: return x + q;
  case 2: return q + x;
  default: return v;
  }
}

// ---- from the grid ------------------------------------------------------------------

void TQorDBGrid::MultiEdit()
{
  // The dialog works on the selected field throughout, so without one it is not opened. The marks
  // are refreshed beforehand, because the number of rows and the collection rely on them.
  if (!SelectedField())
    return;
  if (marks_)
    marks_->refresh();
  TQorDBGridMultiEdit dlg(this, this);
  dlg.exec();
}
