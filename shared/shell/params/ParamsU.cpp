/*
 * Turns a settings document into a TParamObj and back, derives the value a report receives from a
 * key and a text, and runs the dialog in which the user picks them. LoadByXML fills the settings,
 * GetInitValueTextForSet gives the starting text, ChoiceParamValue replaces the key and text held
 * by its caller, and SetValue makes CurrentValue of them. A choice alone leaves CurrentValue as it
 * was, so the caller must pass the result on to SetValue. The dialogs are reached through one
 * replaceable TParamChoosers pointer shared by all callers.
 */
#include "ParamsU.h"

#include "DataSetField.h"
#include "DateByFormulaU.h"
#include "DateFormU.h"
#include "ExportFuncWrappers.h"
#include "MemDataSet.h"
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "GlobalUFormat.h"
#include "GlobalUNumbers.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "NomFieldsSettingsUNames.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"

#include <QApplication>

#include <memory>

namespace Internal::ParamsUImpl {

// The index is the type number stored in the settings documents, so the order must not change; a
// new type goes at the end together with a larger TypeCount.
const char* const TypeNames[TParamObj::TypeCount + 1] = {"",
                                                         "Цяло число",
                                                         "Реално число",
                                                         "Дата",
                                                         "Час",
                                                         "Дата и час",
                                                         "Текст",
                                                         "Стандартна номенклатура",
                                                         "Потребителска номенклатура",
                                                         "Потребителска структура",
                                                         "Договор (ЧР)",
                                                         "Път до директория",
                                                         "Път до файл",
                                                         "Оператор",
                                                         "Елемент от справка",
                                                         "Да/Не"};

// Blanks and control characters off both ends (every character up to the blank).
QString trimBlanks(const QString& text)
{
  // The second loop stops at b, so a text of blanks only gives an empty string. A no-break space
  // (0xA0) lies above 0x20 and stays, unlike with QString::trimmed.
  qsizetype b = 0, e = text.size();
  while (b < e && text.at(b).unicode() <= 0x20)
    ++b;
  while (e > b && text.at(e - 1).unicode() <= 0x20)
    --e;
  return text.mid(b, e - b);
}

bool isNullOrEmpty(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

TParamChoosers& defaultChoosers()
{
  static TParamChoosers choosers;
  return choosers;
}

// Not owned here: an object put in place must live until it is replaced or nullptr brings the
// default back.
TParamChoosers* currentChoosers = nullptr;

// The time of a chooser's start: the text read as that kind, or now (today
// for a date) with the seconds set to 0.
QDateTime startMoment(const QString& text, FieldType type)
{
  double day = 0;
  if (Internal::DataSetField::parseDateTime(text, type, &day)) {
    QDate date;
    QTime time;
    Internal::DataSetField::splitDayNumber(day, &date, &time);
    return WallClockDateTime(date, time);
  }
  // Reached when the text does not parse as the wanted kind, so a chooser still opens on a
  // sensible moment: at 14:37:52 a time chooser starts from 14:37:00.
  const QDateTime now = WallClockOf(QorNow());
  if (type == FieldType::Date)
    return WallClockDateTime(now.date());
  const QTime time(now.time().hour(), now.time().minute());
  // A plain time is put on the zero day instead of today, so that it carries no calendar date.
  return WallClockDateTime(type == FieldType::Time ? DateTimeDayZero() : now.date(), time);
}

} // namespace Internal::ParamsUImpl

using namespace Internal::ParamsUImpl;

QString TParamObj::TypeName(int type)
{
  return type >= 1 && type <= TypeCount ? QString::fromUtf8(TypeNames[type]) : QString();
}

QString TParamObj::KeyText(const QVariant& key) { return key.isNull() ? QString() : key.toString(); }

bool TParamObj::IsChosenOnly(int type) { return (type >= 7 && type <= 10) || (type >= 13 && type <= 15); }

bool TParamObj::HasChooser(int type) { return (type >= 3 && type <= 5) || (type >= 7 && type <= 15); }

// Serves both the constructor and LoadByXML, so these are also the values a parameter keeps for
// attributes its document does not have.
void TParamObj::Initialize()
{
  CurrentValue = QVariant();
  DisplayName.clear();
  Type = 0;
  Format = QStringLiteral("0.00");
  Accuracy = 0.01;
  DateFormulaXML.clear();
  Length = 50;
  NomID = 0;
  NomGFID = 0;
  IDAsResult = false;
  SprID = 0;
  SprFieldName.clear();
  Multy = false;
  Required = false;
  Visible = true;
  StoreValue = false;
  InitValueKey = QVariant();
  InitValueText.clear();
  UseLastValue = false;
  LastKey = QVariant();
  LastText.clear();
}

void TParamObj::LoadByXML(const QString& xml)
{
  // Resetting before parsing means nothing of an earlier parameter survives. A malformed document
  // therefore leaves the defaults behind, not the former settings, when the exception is raised.
  Initialize();
  if (xml.isEmpty())
    return;
  QString error;
  const auto root = QorXmlNode::parse(TextFromPreparedXML(xml), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  const QorXmlNode* n = root.get();
  DisplayName = GetValueByXML(n, QStringLiteral("DisplayName"), DisplayName).toString();
  Type = GetValueByXMLInt(n, QStringLiteral("Type"), Type);
  Format = GetValueByXML(n, QStringLiteral("Format"), Format).toString();
  bool ok = false;
  const double accuracy = GetValueByXMLFloat(n, QStringLiteral("Accuracy"), Accuracy).toDouble(&ok);
  // Accuracy changes only when the attribute gave a number; otherwise the 0.01 set by Initialize
  // stays.
  if (ok)
    Accuracy = accuracy;
  Length = GetValueByXMLInt(n, QStringLiteral("Length"), Length);
  NomID = GetValueByXMLInt(n, QStringLiteral("NomID"), NomID);
  NomGFID = GetValueByXMLInt(n, QStringLiteral("NomGFID"), NomGFID);
  IDAsResult = GetValueByXMLBool(n, QStringLiteral("IDAsResult"), IDAsResult);
  SprID = GetValueByXMLInt(n, QStringLiteral("SprID"), SprID);
  SprFieldName = GetValueByXML(n, QStringLiteral("SprFieldName"), SprFieldName).toString();
  Multy = GetValueByXMLBool(n, QStringLiteral("Multy"), Multy);
  Required = GetValueByXMLBool(n, QStringLiteral("Required"), Required);
  Visible = GetValueByXMLBool(n, QStringLiteral("Visible"), Visible);
  StoreValue = GetValueByXMLBool(n, QStringLiteral("StoreValue"), StoreValue);
  // An empty key attribute is "no key".
  const QString key = GetValueByXML(n, QStringLiteral("InitValueKey")).toString();
  // The key comes back as text even if it was an integer when written: 12 returns as "12". The
  // toInt calls in ChoiceParamValue accept both forms, and a list such as "4,7" can only be text.
  InitValueKey = key.isEmpty() ? QVariant() : QVariant(key);
  InitValueText = GetValueByXML(n, QStringLiteral("InitValueText"), InitValueText).toString();
  // The formula is held as the text of its whole element, which PrepareXML later inserts as a
  // block without looking into it.
  if (const QorXmlNode* formula = n->firstChildElement(QStringLiteral("DateByFormula")))
    DateFormulaXML = formula->toString();
}

QString TParamObj::PrepareXML() const
{
  QorXmlNode n(QStringLiteral("ParamSettings"));
  n.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  n.setAttribute(QStringLiteral("Type"), Type);
  // Type-specific settings are written only for the types that use them. A Format set under type 2
  // is thus dropped when the parameter is saved as type 6, and the next load gives "0.00" again.
  if (Type == 2) {
    n.setAttribute(QStringLiteral("Format"), Format);
    n.setAttribute(QStringLiteral("Accuracy"), Accuracy);
  }
  if (Type == 6)
    n.setAttribute(QStringLiteral("Length"), Length);
  if (Type >= 7 && Type <= 9) {
    n.setAttribute(QStringLiteral("NomID"), NomID);
    n.setAttribute(QStringLiteral("NomGFID"), NomGFID);
  }
  if ((Type >= 7 && Type <= 10) || Type == 13)
    n.setAttribute(QStringLiteral("IDAsResult"), IDAsResult);
  if (Type == 14) {
    n.setAttribute(QStringLiteral("SprID"), SprID);
    n.setAttribute(QStringLiteral("SprFieldName"), SprFieldName);
  }
  n.setAttribute(QStringLiteral("Multy"), Multy);
  n.setAttribute(QStringLiteral("Required"), Required);
  n.setAttribute(QStringLiteral("Visible"), Visible);
  n.setAttribute(QStringLiteral("StoreValue"), StoreValue);
  n.setAttribute(QStringLiteral("InitValueKey"), TParamObj::KeyText(InitValueKey));
  n.setAttribute(QStringLiteral("InitValueText"), InitValueText);
  if ((Type == 3 || Type == 5) && !DateFormulaXML.isEmpty())
    AddBlockXMLInNode(&n, DateFormulaXML);
  return n.toString();
}

bool TParamObj::SetValue(const QVariant& key, const QString& text)
{
  CurrentValue = QVariant();
  // The input is remembered before any check, so a refused text can be shown to the user again
  // through UseLastValue.
  LastKey = key;
  LastText = text;
  const QString trimmed = trimBlanks(text);
  const QVariant textValue = trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
  // These types can give either half of the pair: with key 12 and text "Bolt" the value is 12 when
  // IDAsResult is set and "Bolt" otherwise. Type 15 below gives the key whatever IDAsResult says.
  if ((Type >= 7 && Type <= 10) || Type == 13)
    CurrentValue = IDAsResult ? key : textValue;
  else if (Type == 15)
    CurrentValue = key;
  else if (Type >= 1 && Type <= 14)
    CurrentValue = textValue;
  // The cut comes after trimming, so blanks in front do not use up the length: with Length 5, "
  // abcdefg" becomes "abcde".
  if (Type == 6 && !CurrentValue.isNull())
    CurrentValue = CurrentValue.toString().left(Length);
  // Whether a value must be present is not decided here; the dialog checks Required separately
  // once all its values are set.
  if (isNullOrEmpty(CurrentValue))
    return true;
  const QString value = CurrentValue.toString();
  double day = 0;
  // From here on the text is checked against the type. For types 1 and 3 to 5 CurrentValue stays
  // the trimmed text, and when false is returned it still holds the refused text, so a caller must
  // look at the result before using it.
  switch (Type) {
  case 1: {
    bool ok = false;
    // The whole text must be a decimal integer that fits in 64 bits: "42" passes, while "4.2" and
    // "9223372036854775808" are refused.
    value.toLongLong(&ok);
    return ok;
  }
  case 2: {
    bool ok = false;
    const double number = StrToFloatQor(TypedNumberText(value), &ok);
    if (!ok)
      return false;
    // Type 2 is the one type whose text is replaced by a converted value, a double rounded with
    // Accuracy.
    CurrentValue = RoundToNumber(number, Accuracy);
    return true;
  }
  case 3:
    return Internal::DataSetField::parseDateTime(value, FieldType::Date, &day);
  case 4:
    return Internal::DataSetField::parseDateTime(value, FieldType::Time, &day);
  case 5:
    return Internal::DataSetField::parseDateTime(value, FieldType::DateTime, &day);
  default:
    return true;
  }
}

QString TParamObj::GetInitValueTextForSet() const
{
  if (Type < 3 || Type > 5 || DateFormulaXML.isEmpty())
    return InitValueText;
  // Today is read once and serves as both the starting date and the reference day, so the two
  // cannot differ around midnight. When the formula gives no result, the fixed initial text is
  // used.
  const QDate today = QorToday();
  QDateTime date = WallClockDateTime(today);
  if (!GetDateByFormula(DateFormulaXML, date, today))
    return InitValueText;
  if (Type == 3)
    return FormatDateTime(QStringLiteral("dd.mm.yyyy"), date);
  // In these formats nn is the minutes, because mm is the month.
  if (Type == 4)
    return FormatDateTime(QStringLiteral("hh:nn:ss"), date);
  return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), date);
}

// --- choosers

bool TParamChoosers::getDate(QDateTime& value) { return GetDate(value); }
bool TParamChoosers::getTime(QDateTime& value, const QString& caption) { return GetTime(value, caption); }
bool TParamChoosers::getDateAndTime(QDateTime& value, const QString& caption)
{
  return GetDateAndTime(value, caption);
}
bool TParamChoosers::getElement(int nomKind, int nomID, int& elementID)
{
  return GetElement(nomKind, nomID, QString(), elementID);
}
bool TParamChoosers::getElements(int nomKind, int nomID, QList<int>* ids)
{
  return GetElements(nomKind, nomID, QString(), ids);
}
QString TParamChoosers::elementName(int nomKind, int nomID, int elementID)
{
  return GetElementName(nomKind, nomID, elementID);
}
bool TParamChoosers::oneChoiceDogs(int& contractID, QString& text) { return ExpOneChoiceDogs(contractID, text); }
bool TParamChoosers::selectDirectory(QString& directory)
{
  // File-system folders only, with a status text and validation.
  return SelectDirectoryEx(QApplication::activeWindow(), directory, QStringLiteral("Избор на директория"), QString(),
                           0x25);
}
bool TParamChoosers::openFile(QString& fileName)
{
  // The dialog starts on the present file, and fileName is assigned only after an accepted choice,
  // so a cancel leaves the caller's path unchanged.
  TQorOpenDialog dialog(QApplication::activeWindow());
  dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  fileName = dialog.selectedFiles().constFirst();
  return true;
}

bool TParamChoosers::commonOneChoice(int& id, const QString& parameters, const QString& caption, int chooserNo,
                                     DataSet* dataSet)
{
  return CommonNomOneChoice(id, parameters, caption, chooserNo, dataSet);
}

bool TParamChoosers::commonMultiChoice(QList<int>* ids, const QString& parameters, const QString& caption,
                                       int chooserNo, DataSet* dataSet)
{
  return CommonNomMultiChoice(ids, parameters, caption, chooserNo, dataSet);
}

bool TParamChoosers::reportResult(int reportID, MemDataSet* table)
{
  return ExpSprGetTableResult(reportID, table, QString());
}

bool TParamChoosers::chooseReport(int& id)
{
  return NomOneChoice(QByteArrayLiteral("Tarvesk"), QByteArrayLiteral("OneChoiceSpr"), id, QString());
}

TParamChoosers* ParamChoosers() { return currentChoosers ? currentChoosers : &defaultChoosers(); }

void SetParamChoosers(TParamChoosers* choosers) { currentChoosers = choosers; }

// Key and text are both input and output. Each case works on local copies and assigns them only
// after its last check, so a false result leaves the caller's pair as it was. Types 3 to 5, 11, 12
// and 14 replace only the text and leave the key alone; types 1, 2 and 6 have no dialog and end in
// the default branch.
bool ChoiceParamValue(TParamObj* param, QVariant& key, QString& text)
{
  if (!param)
    return false;
  TParamChoosers* c = ParamChoosers();
  switch (param->Type) {
  case 3: {
    QDateTime value = startMoment(text, FieldType::Date);
    if (!c->getDate(value))
      return false;
    text = FormatDateTime(QStringLiteral("dd.mm.yyyy"), value);
    return true;
  }
  case 4: {
    QDateTime value = startMoment(text, FieldType::Time);
    if (!c->getTime(value, QStringLiteral("Избор на час")))
      return false;
    text = FormatDateTime(QStringLiteral("hh:nn:ss"), value);
    return true;
  }
  case 5: {
    QDateTime value = startMoment(text, FieldType::DateTime);
    if (!c->getDateAndTime(value, QStringLiteral("Избор на дата и час")))
      return false;
    text = FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), value);
    return true;
  }
  case 7:
  case 8:
  case 9: {
    // The choosers count the kinds from 0, so types 7, 8 and 9 become 0, 1 and 2.
    const int kind = param->Type - 7;
    if (param->Multy) {
      QList<int> ids;
      if (!c->getElements(kind, param->NomID, &ids))
        return false;
      // New choices are added to what is already held. With text "Bolt", key "4" and the IDs 7 and
      // 9 chosen, the key becomes "4,7,9" and the text gains two names in the same order. An ID
      // chosen again is added again.
      QString names = text;
      QString keys = TParamObj::KeyText(key);
      for (int id : ids) {
        const QString name = c->elementName(kind, param->NomID, id);
        names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + name;
        keys += (keys.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
      }
      text = names;
      key = keys;
      return true;
    }
    // With no key the chooser starts at 0. A list key such as "4,7" does not convert to an integer
    // and gives 0 too.
    int id = key.isNull() ? 0 : key.toInt();
    if (!c->getElement(kind, param->NomID, id))
      return false;
    text = c->elementName(kind, param->NomID, id);
    key = id;
    return true;
  }
  case 10: {
    int id = key.isNull() ? 0 : key.toInt();
    QString shown = text;
    if (!c->oneChoiceDogs(id, shown))
      return false;
    key = id;
    text = shown;
    return true;
  }
  case 11: {
    QString folder = text;
    if (!c->selectDirectory(folder))
      return false;
    text = folder;
    return true;
  }
  case 12: {
    QString file = text;
    if (!c->openFile(file))
      return false;
    text = file;
    return true;
  }
  case 14: {
    // A row of the report's result; the chosen row is the table's current one.
    if (param->SprID <= 0 || param->SprFieldName.isEmpty())
      return false;
    MemDataSet table;
    if (!c->reportResult(param->SprID, &table) || !table.active())
      return false;
    // The field is looked up before any dialog opens, so a wrong field name ends the choice
    // without showing one. The pointer stays in use below: asString reads the table's current row,
    // so its result changes as the row changes.
    const Field* field = table.findField(param->SprFieldName);
    if (!field)
      return false;
    const QString parameters =
        QStringLiteral("ReadOnly=True\r\nNoKeyField=True\r\nAddTag1=") + QString::number(param->SprID);
    const QString caption = QStringLiteral("Избор на елемент от справка");
    if (param->Multy) {
      // The rows are chosen by position (the result has no key field); each
      // chosen row's text is added to what the parameter holds.
      QList<int> positions;
      if (!c->commonMultiChoice(&positions, parameters, caption, 235, &table))
        return false;
      QString texts = text;
      // Positions count from 1: with three rows, 1 to 3 are used and anything else is skipped
      // before setRecNo moves the table.
      for (const int position : positions) {
        if (position < 1 || position > table.recordCount())
          continue;
        table.setRecNo(position);
        texts += (texts.isEmpty() ? QString() : QStringLiteral(",")) + field->asString();
      }
      text = texts;
      return true;
    }
    // The id only fills the call's argument and is not read afterwards. The text comes from the
    // row on which the chooser leaves the table, which is why an empty table is refused even after
    // an accepted dialog.
    int id = 0;
    if (!c->commonOneChoice(id, parameters, caption, 235, &table) || table.isEmpty())
      return false;
    text = field->asString();
    return true;
  }
  case 13:
  case 15: {
    // One row of a list (ID, Name): the operators on the main connection,
    // the answers yes and no on the packet connection.
    const bool op = param->Type == 13;
    SqlDataSet list(op ? MainAdoConnection : PackAdoConnection);
    list.commandText = op ? QStringLiteral("SELECT ID, Name FROM Operators") : QStringLiteral("SELECT ID, Name FROM N_YesNo");
    list.open();
    // The ID is hidden from the user but stays in the list, where locate needs it below.
    list.fieldByName(QStringLiteral("ID"))->visible = false;
    list.fieldByName(QStringLiteral("Name"))->setDisplayLabel(op ? QStringLiteral("Оператор") : QStringLiteral("Да/Не"));
    // Only operators can be chosen several at a time; type 15 takes the single choice below even
    // when Multy is set.
    if (op && param->Multy) {
      // Several operators: each chosen one found in the list adds its name
      // and its ID to what the parameter holds, so a second choice adds more.
      QList<int> ids;
      if (!c->commonMultiChoice(&ids, QStringLiteral("ReadOnly=True"), QStringLiteral("Избор на оператор"), 209,
                                &list))
        return false;
      QString names = text;
      QString keys = TParamObj::KeyText(key);
      for (const int id : ids) {
        // Moving to the row makes Name and ID come from the same record. An ID that is not in the
        // list adds neither, so names and keys stay in step.
        if (!list.locate(QStringLiteral("ID"), id))
          continue;
        names += (names.isEmpty() ? QString() : QStringLiteral(",")) + list.fieldByName(QStringLiteral("Name"))->asString();
        keys += (keys.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
      }
      text = names;
      key = keys;
      return true;
    }
    int id = key.isNull() ? 0 : key.toInt();
    if (!c->commonOneChoice(id, QStringLiteral("ReadOnly=True"),
                            op ? QStringLiteral("Избор на оператор") : QStringLiteral("Избор"), op ? 209 : 236, &list))
      return false;
    // This both confirms that the ID is in the list and moves to its row, from which Name is read.
    // Key and text change only after it succeeds, so for type 15 a choice of 1 gives key 1 with
    // the text "ДА".
    if (!list.locate(QStringLiteral("ID"), id))
      return false;
    key = id;
    text = list.fieldByName(QStringLiteral("Name"))->asString();
    return true;
  }
  default:
    return false;
  }
}
