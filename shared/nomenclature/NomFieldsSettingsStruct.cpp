// The user-structure members of NomFieldsSettingsU.h.
#include "NomFieldsSettingsU.h"

#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "NomFieldsSettingsSteps.h"
#include "SqlDataSet.h"

#include <QHash>

#include <memory>

namespace Internal::NomFieldsSettingsStructImpl {

// The caption suffixes of the split structure columns; the one latest in
// this list that the name holds decides.
struct TSplit {
  const char* keyword;
  const char* suffix;
};
constexpr TSplit splits[] = {
    {"BeginDebit", " НС ДТ"},   {"BeginCredit", " НС КТ"},   {"IncomeDebit", " Об. ДТ"}, {"IncomeCredit", " Об. КТ"},
    {"EndDebit", " КС ДТ"},     {"EndCredit", " КС КТ"},     {"OborotDebit", " Об. ДТ"}, {"OborotCredit", " Об. КТ"},
    {"SaldoDebit", " ТС ДТ"},   {"SaldoCredit", " ТС КТ"},
};

struct TStructDesc {
  int type = 0;
  QString name;
  QString accuracy;
  int nomenklatura = 0;
};

bool isFloat(const Field* f) { return f->dataType() == FieldType::Float || f->dataType() == FieldType::Currency; }

// The ID text of a structure column "P<digits>..." and its caption suffix.
void splitColumn(const QString& name, QString& idText, QString& suffix)
{
  // The caller must pass suffix in empty: it is written only on a match, and the test after the
  // first loop reads it.
  const QString rest = name.mid(1);
  // There is no break, so a later match overwrites an earlier one. "P12BeginDebit" leaves
  // "12BeginDebit", matches at 2 and gives ID text "12" with suffix " НС ДТ".
  for (const TSplit& s : splits) {
    const qsizetype at = rest.indexOf(QLatin1String(s.keyword));
    if (at >= 0) {
      idText = rest.left(at);
      suffix = QString::fromUtf8(s.suffix);
    }
  }
  // Each split keyword also ends in "Debit" or "Credit". Without this return the next loop would
  // find "Debit" at 7 in "12BeginDebit" and cut the ID text to "12Begin", which toColumnID
  // rejects.
  if (!suffix.isEmpty())
    return;
  for (const auto& [keyword, caption] : {std::pair{"Debit", " дебит"}, std::pair{"Credit", " кредит"}}) {
    const qsizetype at = rest.indexOf(QLatin1String(keyword));
    if (at >= 0) {
      idText = rest.left(at);
      suffix = QString::fromUtf8(caption);
      return;
    }
  }
  idText = rest;
}

// The whole text must be a number: an empty text or one with letters left over throws, and the
// message names the field at fault.
int toColumnID(const QString& text, const QString& fieldName)
{
  bool ok = false;
  const int id = text.toInt(&ok);
  if (!ok)
    throw EConvertError(QStringLiteral("\"%1\" не е валидно цяло число (поле %2).").arg(text, fieldName));
  return id;
}

} // namespace Internal::NomFieldsSettingsStructImpl

using namespace Internal::NomFieldsSettingsStructImpl;

// Each description row becomes one field of target, or two for a reference (types 4, 5, 9): a
// visible name field and a hidden integer with the ID. A null argument leaves both data sets
// untouched.
void ApplyStructFieldSettings(DataSet* target, TQorStoredProcDataSet* descriptions, int structID, int mode)
{
  if (!target || !descriptions)
    return;
  // Closed first because it may still hold an earlier structure's rows while its connection and
  // parameters are replaced.
  descriptions->close();
  descriptions->setConnection(PackAdoConnection);
  descriptions->procedureName = QStringLiteral("StructSelUSDesc");
  descriptions->parameters.clear();
  // Slot 0 takes the procedure's return value, so the two inputs start at index 1.
  descriptions->parameters.resize(3);
  descriptions->parameters[0].direction = TParameterDirection::ReturnValue;
  descriptions->parameters[1].value = structID;
  descriptions->parameters[2].value = mode;
  descriptions->open();
  descriptions->first();
  // The fields are looked up once before the loop; each pointer then reads whichever row is
  // current.
  const auto column = [&](const char* name) { return descriptions->fieldByName(QLatin1String(name)); };
  Field* idFd = column("ID");
  Field* typeFd = column("Type");
  Field* nameFd = column("Name");
  Field* accuracyFd = column("Accuracy");
  Field* lengthFd = column("Length");
  Field* nomFd = column("Nomenklatura");
  Field* roFd = column("RO");
  Field* calcFd = column("Calc");
  Field* reqFd = column("Req");
  Field* defaultFd = column("DefaultValue");
  Field* invisibleFd = column("Invisible");
  for (; !descriptions->eof(); descriptions->next()) {
    const int type = typeFd->asInteger();
    // This bound lets the default branch of the switch stand for 4, 5 and 9 alone.
    if (type < 0 || type > 10)
      continue;
    const int id = idFd->asInteger();
    const QString fieldName = QStringLiteral("P") + QString::number(id);
    const QString caption = nameFd->asString();
    const bool reference = type == 4 || type == 5 || type == 9;
    Field* nameField = nullptr;
    // The name field is added before its ID field. A type 4 row with ID 17 gives "Name_P17" with
    // the plain caption, then "P17" with the caption and " - ID".
    if (reference) {
      nameField = target->addField(QStringLiteral("Name_P") + QString::number(id), FieldType::WideString,
                                   type == 9 ? 100 : 70);
      nameField->setDisplayWidth(50);
      nameField->setDisplayLabel(caption);
      // The tag of a name field carries the nomenclature of its row, while the tag of its "P"
      // field carries the type; ApplyStructReflectFieldSettings tags its fields the same way.
      if (type != 9)
        nameField->tag = nomFd->asInteger();
    }
    Field* f = nullptr;
    switch (type) {
    case 0:
      f = target->addField(fieldName, FieldType::Integer);
      break;
    case 1:
      f = target->addField(fieldName, FieldType::Float);
      f->displayFormat = accuracyFd->asString();
      break;
    case 2:
      f = target->addField(fieldName, FieldType::WideString, lengthFd->asInteger());
      break;
    case 3:
      f = target->addField(fieldName, FieldType::DateTime);
      break;
    case 6:
    case 7:
      f = target->addField(fieldName, FieldType::WideMemo);
      f->visible = false;
      // For memo and blob fields the tag is the column ID, not the type as for references.
      f->tag = id;
      break;
    case 8:
      f = target->addField(fieldName, FieldType::Blob);
      f->visible = false;
      f->tag = id;
      break;
    case 10:
      f = target->addField(fieldName, FieldType::Boolean);
      break;
    default: // 4, 5, 9
      f = target->addField(fieldName, FieldType::Integer);
      f->visible = false;
      f->tag = type;
      break;
    }
    f->setDisplayLabel(reference ? caption + QStringLiteral(" - ID") : caption);
    // In other modes the flags below keep the values the field was created with.
    if (mode != 1)
      continue;
    const bool invisible = invisibleFd->asInteger() != 0;
    f->readOnly = f->readOnly || roFd->asInteger() != 0 || calcFd->asInteger() != 0;
    // A column with a default value is not made required: Req 1 with an empty DefaultValue gives
    // true, Req 1 with "0" adds nothing.
    f->required = f->required || (reqFd->asInteger() != 0 && defaultFd->asString().isEmpty());
    // Invisible acts on the field the user sees, which for a reference is the name field, its "P"
    // field being hidden already.
    if (reference) {
      nameField->readOnly = roFd->asInteger() != 0;
      nameField->visible = nameField->visible && !invisible;
    } else {
      // Combined with the old value so that memo and blob fields, hidden above, stay hidden when
      // Invisible is 0.
      f->visible = f->visible && !invisible;
    }
  }
}

void ApplyStructReflectFieldSettings(DataSet* dataSet)
{
  if (!dataSet)
    return;
  // ApplyFieldSettings also shows a field, so these three ID captions are set before
  // HideAllFields; set after it, the ID columns would stay on show.
  ApplyFieldSettings(dataSet, QStringLiteral("ID__N_AccSubKind1"), QStringLiteral("Отчетна група (Стопанска област) - ID"),
                     QString());
  ApplyFieldSettings(dataSet, QStringLiteral("ID__N_AccSubKind2"), QStringLiteral("Проект - ID"), QString());
  ApplyFieldSettings(dataSet, QStringLiteral("ID__N_AccSubKind3"), QStringLiteral("Разпоредител - ID"), QString());
  HideAllFields(dataSet);
  QHash<int, TStructDesc> desc;
  {
    // Reads the descriptions of every structure, since the fields may belong to several. The block
    // frees the query before any field is handled.
    const std::unique_ptr<SqlDataSet> q = CreatePackAdoDataSetByCommand(
        QStringLiteral("SELECT \"ID\", \"Type\", \"Name\", \"Accuracy\", \"Nomenklatura\" FROM \"D_US_Desc\""));
    for (q->first(); !q->eof(); q->next())
      desc.insert(q->field(0)->asInteger(), {q->field(1)->asInteger(), q->field(2)->asString(),
                                             q->field(3)->asString(), q->field(4)->asInteger()});
  }
  static const char* const shown[][2] = {
      {"StrGroupName", "Група"},
      {"SPlanGroupName", "Сметка - име на група"},
      {"SPlanFullGroupName", "Сметка - пълно име на група"},
      {"SPlanNum", "Сметка - номер"},
      {"SPlanNum2", "Сметка - номер 2"},
      {"SPlanName", "Сметка - наименование"},
      {"SPlanName2", "Сметка - наименование 2"},
      {"SPlanNomTypeName", "Сметка - тип"},
      {"SPlanAnalitName1", "Сметка - първа аналитичност"},
      {"SPlanAnalitName2", "Сметка - втора аналитичност"},
      {"JoinStrElementName1", "Разпределение - елемент 1"},
      {"JoinStrElementName2", "Разпределение - елемент 2"},
      {"TypeAccState", "Тип счетоводно състояние"},
  };
  for (const auto& s : shown)
    ApplyFieldSettings(dataSet, QLatin1String(s[0]), QString::fromUtf8(s[1]), QString());
  ApplyFieldSettings2(dataSet, QStringLiteral("AccSubKind1Name"), QStringLiteral("Отчетна група (Стопанска област)"),
                      QString(), 30);
  ApplyFieldSettings2(dataSet, QStringLiteral("AccSubKind2Name"), QStringLiteral("Проект"), QString(), 30);
  ApplyFieldSettings2(dataSet, QStringLiteral("AccSubKind3Name"), QStringLiteral("Разпоредител"), QString(), 30);
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    Field* f = dataSet->field(i);
    const QString name = f->fieldName();
    // The digit test keeps names such as "PartidaID" away from toColumnID, which would throw on
    // them.
    if (name.size() >= 2 && name.at(0) == QLatin1Char('P') && name.at(1).isDigit()) {
      QString idText;
      QString suffix;
      splitColumn(name, idText, suffix);
      const auto d = desc.constFind(toColumnID(idText, name));
      // Other types stay hidden here; 4 and 5 are shown through their "Name_P" field below.
      if (d == desc.cend() || !((d->type >= 0 && d->type <= 3) || d->type == 10))
        continue;
      f->visible = true;
      f->setDisplayLabel(d->name + suffix);
      // The field's own data type decides, so a described float that arrives as another type gets
      // no format.
      if (isFloat(f))
        f->displayFormat = d->accuracy;
      f->tag = d->type;
    } else if (name.startsWith(QLatin1String("Name_P")) && name.size() > 6 && name.at(6).isDigit()) {
      bool ok = false;
      // Unlike the "P" branch, a bad number is not an error: "Name_P12x" is skipped and stays
      // hidden.
      const int id = name.mid(6).toInt(&ok);
      const auto d = ok && id > 0 ? desc.constFind(id) : desc.cend();
      if (d == desc.cend() || (d->type != 4 && d->type != 5))
        continue;
      // The ID field may be absent from the data set; when present it gets only the tag and
      // remains hidden.
      if (Field* p = dataSet->findField(QStringLiteral("P") + QString::number(id)))
        p->tag = d->type;
      ApplyFieldSettings2(dataSet, name, d->name, QString(), 50);
      f->tag = d->nomenklatura;
    } else if (name.startsWith(QLatin1String("UserStr"))) {
      // Skips the seven letters of "UserStr" and one character more, so "UserStr_15" looks up 15.
      // What remains must be a number, or toColumnID throws.
      const auto d = desc.constFind(toColumnID(name.mid(8), name));
      if (d == desc.cend())
        continue;
      ApplyFieldSettings(dataSet, name, d->name, isFloat(f) ? d->accuracy : QString());
    }
  }
}
