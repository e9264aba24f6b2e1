/*
 * Turns the XML text of additional parameters into a list and back, builds data set fields from
 * that list, and asks the user for one parameter's value. PrepareAddParamFields reads the text
 * with ReadAddParams, rebuilds the prefixed fields and leaves one posted record;
 * ChooseAddParamValue works apart from it and hands its result back as text. The type number
 * steers both, picking the field class in one and the dialog in the other, so the caption list and
 * both switches must agree on the same numbers. Nothing is remembered between calls.
 */
#include "AddParams.h"

#include "DataSet.h"
#include "DateFormU.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "GlobalUFormat.h"
#include "GlobalVariablesU.h"
#include "NomFieldsSettingsUNames.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"

#include <QApplication>

#include <map>

namespace Internal::AddParamsImpl {

// Shared by addParamField, which writes it, and IsAddParamField, which tests for it: that is how
// the fields of one run are found and removed in the next. ID 7 gives AP_7.
const QString kPrefix = QStringLiteral("AP_");

// An attribute that is present but not a whole number falls back like a missing one: a Length of
// "abc" reads as 100, while " 50 " is trimmed and reads as 50.
int intAttribute(const QorXmlNode* node, const QString& name, int absent)
{
  if (!node->hasAttribute(name))
    return absent;
  bool ok = false;
  const int value = node->attribute(name).trimmed().toInt(&ok);
  return ok ? value : absent;
}

// "TRUE" and " 1 " count as true; other texts, such as "2" or an empty one, are false.
bool truthAttribute(const QorXmlNode* node, const QString& name)
{
  const QString value = node->attribute(name).trimmed();
  return value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

// Reading does not undo this, so an empty NomID comes back as "0" after being written and read
// again.
QString zeroWhenEmpty(const QString& value) { return value.isEmpty() ? QStringLiteral("0") : value; }

// The field a parameter's type makes; nullptr for a type without one.
Field* addParamField(DataSet& dataSet, const TAddParam& p)
{
  // The field name rests on the ID alone, so IDs have to differ within one element; a parameter
  // without an ID gets AP_0.
  const QString name = kPrefix + QString::number(p.id);
  Field* f = nullptr;
  switch (p.type) {
  case 1:
    f = dataSet.addField(name, FieldType::Integer);
    break;
  case 2:
    f = dataSet.addField(name, FieldType::Float);
    // The format is used for real numbers only; the other types ignore it.
    f->displayFormat = p.format;
    break;
  case 3:
    f = dataSet.addField(name, FieldType::Date);
    break;
  case 4:
    f = dataSet.addField(name, FieldType::Time);
    break;
  case 5:
    f = dataSet.addField(name, FieldType::DateTime);
    break;
  default:
    // These types share a text field because the choosers return names and paths, not keys. Type
    // 0, which a missing Type attribute gives, falls through and gets no field.
    if (p.type >= 6 && p.type <= 13)
      f = dataSet.addField(name, FieldType::WideString, p.length);
    break;
  }
  if (f)
    f->setDisplayLabel(p.name.isEmpty() ? DefaultAddParamLabel() : p.name);
  return f;
}

// Format letters for FormatDateTime, where mm is the month and nn the minutes. The Qt patterns in
// startValue write the same layout as MM and mm, so the two sets cannot be swapped.
const QString kDateFormat = QStringLiteral("dd.mm.yyyy");
const QString kTimeFormat = QStringLiteral("hh:nn:ss");

// The start of a date or time dialog: the value as a date-time (a text in the
// host's formats), else now with the seconds 0 (today at midnight for a date).
QDateTime startValue(const QVariant& value, int type)
{
  // The value in the wall-clock form: a stored date or time the local clock
  // skips is offered as it is.
  QDateTime start = WallClockOfValue(value);
  // The value did not convert as a date-time, so its text is tried in the layouts that
  // ChooseAddParamValue writes.
  if (!start.isValid()) {
    const QString text = value.toString().trimmed();
    // Without a space this is -1, and both left and mid then return the whole text; the test for
    // space > 0 below keeps that case from passing as a date with a time. "05.03.2024 14:30:00"
    // splits at 10.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QDate bothDate = QDate::fromString(text.left(space), QStringLiteral("dd.MM.yyyy"));
    const QTime bothTime = QTime::fromString(text.mid(space + 1), QStringLiteral("HH:mm:ss"));
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    // A second try, so that a time typed without seconds, such as 14:30, is accepted too.
    if (!time.isValid())
      time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (space > 0 && bothDate.isValid() && bothTime.isValid())
      start = WallClockDateTime(bothDate, bothTime);
    else if (date.isValid())
      start = WallClockDateTime(date);
    else if (time.isValid())
      start = WallClockDateTime(DateTimeDayZero(), time);
  }
  if (start.isValid())
    return start;
  // Reached for an empty or unreadable value. The two-argument QTime drops the seconds, so
  // 14:37:52 is offered as 14:37:00.
  const QDateTime now = WallClockOf(QorNow());
  const QTime minutes(now.time().hour(), now.time().minute());
  switch (type) {
  case 3:
    return WallClockDateTime(now.date());
  case 4:
    return WallClockDateTime(DateTimeDayZero(), minutes);
  default:
    return WallClockDateTime(now.date(), minutes);
  }
}

// An element of the nomenclature (kind 0 standard, 1 user nomenclature, 2
// user structure) and number through the nomenclatures' element chooser;
// true with the generated name of the chosen element.
bool chooseNomenclatureElement(int kind, int nomID, const QString& parameters, QString& name)
{
  // The ID serves just to look up the name; the caller gets the name alone, and name is not
  // written when the choice is cancelled.
  int elementID = 0;
  if (!GetElement(kind, nomID, parameters, elementID))
    return false;
  name = GetElementName(kind, nomID, elementID);
  return true;
}

// Operators by name from the main connection in the common chooser.
bool chooseOperator(QVariant& value)
{
  // Owned here and kept until the end of the function: the chooser works on these rows through a
  // raw pointer, and the locate afterwards searches them again for the name.
  std::unique_ptr<SqlDataSet> operators =
      CreateAdoDataSetByCommand(MainAdoConnection, QStringLiteral("SELECT ID, Name FROM Operators"));
  HideField(operators.get(), QStringLiteral("ID"));
  ApplyFieldSettings(operators.get(), QStringLiteral("Name"), QStringLiteral("Оператор"), QString());
  int id = 0;
  if (!CommonNomOneChoice(id, QStringLiteral("ReadOnly=True"), QStringLiteral("Избор на оператор"), 209,
                          operators.get()))
    return false;
  // An ID that is not among the rows counts as no choice, and value stays as it was.
  if (!operators->locate(QStringLiteral("ID"), id))
    return false;
  value = operators->fieldByName(QStringLiteral("Name"))->asString();
  return true;
}

} // namespace Internal::AddParamsImpl

// A caption's index plus one is its type number, so reordering the list would mislabel stored
// parameters. A new type goes at the end, together with its cases in addParamField and
// ChooseAddParamValue.
QStringList AddParamTypeCaptions()
{
  return {QStringLiteral("Цяло число"),
          QStringLiteral("Реално число"),
          QStringLiteral("Дата"),
          QStringLiteral("Час"),
          QStringLiteral("Дата и час"),
          QStringLiteral("Текст"),
          QStringLiteral("Стандартна номенклатура"),
          QStringLiteral("Потребителска номенклатура"),
          QStringLiteral("Потребителска структура"),
          QStringLiteral("Договор (ЧР)"),
          QStringLiteral("Път до директория"),
          QStringLiteral("Път до файл"),
          QStringLiteral("Оператор")};
}

// QList::value returns an empty string for an index out of range: type 0 asks for index -1, type
// 13 for the last index, 12.
QString AddParamTypeCaption(int type) { return AddParamTypeCaptions().value(type - 1); }

QString DefaultAddParamLabel() { return QStringLiteral("Допълнителен параметър"); }

QList<TAddParam> ReadAddParams(const QString& text)
{
  using namespace Internal::AddParamsImpl;
  QList<TAddParam> params;
  if (text.trimmed().isEmpty())
    return params;
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text, &error);
  if (!root)
    throw EQorException(QStringLiteral("Допълнителните параметри не са правилен XML: ") + error);
  // Each child element becomes a parameter whatever its name, and the root's name is not checked
  // either.
  for (const QorXmlNode* node : root->childElements()) {
    TAddParam p;
    p.id = intAttribute(node, QStringLiteral("ID"), 0);
    p.name = node->attribute(QStringLiteral("Name"));
    p.type = intAttribute(node, QStringLiteral("Type"), 0);
    p.nomID = node->attribute(QStringLiteral("NomID"));
    p.nomName = node->attribute(QStringLiteral("NomName"));
    p.filterID = node->attribute(QStringLiteral("FilterID"));
    p.filterName = node->attribute(QStringLiteral("FilterName"));
    // The default from TAddParam holds only when the attribute is absent; a present but empty
    // Format gives an empty format.
    if (node->hasAttribute(QStringLiteral("Format")))
      p.format = node->attribute(QStringLiteral("Format"));
    p.length = intAttribute(node, QStringLiteral("Length"), 100);
    p.req = truthAttribute(node, QStringLiteral("Req"));
    p.init = node->attribute(QStringLiteral("Init"));
    params.append(p);
  }
  return params;
}

QString WriteAddParams(const QList<TAddParam>& params)
{
  using namespace Internal::AddParamsImpl;
  QorXmlNode root(QStringLiteral("AddParams"));
  for (const TAddParam& p : params) {
    QorXmlNode* node = root.appendElement(QStringLiteral("Param"));
    node->setAttribute(QStringLiteral("ID"), p.id);
    node->setAttribute(QStringLiteral("Name"), p.name);
    node->setAttribute(QStringLiteral("Type"), p.type);
    node->setAttribute(QStringLiteral("NomID"), zeroWhenEmpty(p.nomID));
    node->setAttribute(QStringLiteral("NomName"), p.nomName);
    node->setAttribute(QStringLiteral("FilterID"), zeroWhenEmpty(p.filterID));
    node->setAttribute(QStringLiteral("FilterName"), p.filterName);
    node->setAttribute(QStringLiteral("Format"), p.format);
    node->setAttribute(QStringLiteral("Length"), p.length);
    // Spelled the way truthAttribute reads it back.
    node->setAttribute(QStringLiteral("Req"), p.req ? QStringLiteral("True") : QStringLiteral("False"));
    node->setAttribute(QStringLiteral("Init"), p.init);
  }
  return root.toString() + QStringLiteral("\r\n");
}

// Looks at the prefix alone, in exact letter case; what follows need not be a number.
bool IsAddParamField(const QString& fieldName)
{
  return fieldName.startsWith(Internal::AddParamsImpl::kPrefix);
}

void PrepareAddParamFields(DataSet* dataSet, const QString& text)
{
  using namespace Internal::AddParamsImpl;
  if (!dataSet)
    return;
  // Parsed before the data set is touched, so malformed XML throws while the open record and its
  // fields are still intact.
  const QList<TAddParam> params = ReadAddParams(text);
  if (params.isEmpty())
    return;
  // The values of the current record, by field name.
  std::map<QString, QVariant> kept;
  if (dataSet->active() && !dataSet->isEmpty()) {
    dataSet->checkBrowseMode();
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
      const Field* f = dataSet->field(i);
      // Values of earlier parameter fields are left behind on purpose of the test here: the new
      // fields start from their Init text or empty. The others are kept by name, since removing
      // fields shifts positions.
      if (!IsAddParamField(f->fieldName()))
        kept[f->fieldName()] = f->value();
    }
  }
  dataSet->close();
  // Counts down because a removal moves the later fields forward. Counting up, removing index 2
  // would bring the field from index 3 to 2 and the loop would step over it.
  for (int i = dataSet->fieldCount() - 1; i >= 0; --i) {
    if (IsAddParamField(dataSet->field(i)->fieldName()))
      dataSet->removeField(dataSet->field(i));
  }
  // Initial values wait here until the data set is open and has a record to take them. A parameter
  // whose type makes no field drops out along with its Init.
  std::vector<std::pair<Field*, QString>> initial;
  for (const TAddParam& p : params) {
    Field* f = addParamField(*dataSet, p);
    if (f && !p.init.isEmpty())
      initial.emplace_back(f, p.init);
  }
  dataSet->open();
  dataSet->append();
  for (const auto& [name, value] : kept) {
    if (Field* f = dataSet->findField(name))
      f->setValue(value);
  }
  for (const auto& [field, init] : initial) {
    // The record is posted before the exception goes on, so the caller gets a data set that is not
    // left in the middle of an append and holds what was set up to that point.
    try {
      field->setAsString(init);
    } catch (...) {
      field->clear();
      dataSet->post();
      throw;
    }
  }
  dataSet->post();
}

// In each case value is assigned only after the dialog has been accepted, which is what lets a
// caller ignore it on false.
bool ChooseAddParamValue(int type, int nomID, int filterID, QVariant& value)
{
  using namespace Internal::AddParamsImpl;
  switch (type) {
  case 3:
  case 4:
  case 5: {
    QDateTime chosen = startValue(value, type);
    if (type == 3) {
      if (!GetDate(chosen))
        return false;
      value = FormatDateTime(kDateFormat, chosen.date());
    } else if (type == 4) {
      if (!GetTime(chosen, QStringLiteral("Избор на час")))
        return false;
      value = FormatDateTime(kTimeFormat, chosen);
    } else {
      if (!GetDateAndTime(chosen, QStringLiteral("Избор на дата и час")))
        return false;
      // One space joins the two parts, and startValue splits at the first space, so a chosen text
      // opens the dialog again at the same moment.
      value = FormatDateTime(kDateFormat + u' ' + kTimeFormat, chosen);
    }
    return true;
  }
  case 7:
  case 8:
  case 9: {
    // A filter ID of 5 gives "GroupFilterID=5"; zero or a negative one passes no filter.
    const QString parameters = filterID > 0 ? QStringLiteral("GroupFilterID=") + QString::number(filterID) : QString();
    QString name;
    // Types 7, 8 and 9 become the kinds 0, 1 and 2 that the element chooser expects.
    if (!chooseNomenclatureElement(type - 7, nomID, parameters, name))
      return false;
    value = name;
    return true;
  }
  case 10: {
    int contractID = 0;
    QString text;
    if (!ExpOneChoiceDogs(contractID, text))
      return false;
    value = text;
    return true;
  }
  case 11: {
    QString folder;
    if (!SelectDirectoryEx(QApplication::activeWindow(), folder, QStringLiteral("Избор на директория"), QString()))
      return false;
    value = folder;
    return true;
  }
  case 12: {
    TQorOpenDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    // An accepted dialog with an empty selection is treated as cancelled, which also guards the
    // call of first() below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    value = dialog.selectedFiles().first();
    return true;
  }
  case 13:
    return chooseOperator(value);
  default:
    return false;
  }
}
