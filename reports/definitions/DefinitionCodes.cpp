/*
 * Maps the numeric codes of report definitions to their Bulgarian captions, builds labels for
 * report groups, and turns data set field types into codes of the same field type list. The code
 * lists are the single source: the text lookup searches them, so a new pair is found without
 * further changes. No state is kept between calls.
 */
#include "DefinitionCodes.h"

#include "DataSetField.h"

QList<QPair<int, QString>> DefinitionCodes(DefinitionCodeList list)
{
  switch (list) {
  case DefinitionCodeList::YesNo:
    return {{1, QStringLiteral("НЕ")}, {2, QStringLiteral("ДА")}};
  case DefinitionCodeList::FieldType:
    return {{4, QStringLiteral("Цяло число")},
            {5, QStringLiteral("Дата")},
            {7, QStringLiteral("Текст")},
            {9, QStringLiteral("Номер")},
            {10, QStringLiteral("Дробно число")}};
  // Codes have gaps (7 and 9 here), so look them up by value, not by list position.
  case DefinitionCodeList::ColumnKind:
    return {{1, QStringLiteral("Сума")},        {2, QStringLiteral("Средно")},  {3, QStringLiteral("Брой")},
            {4, QStringLiteral("Минимално")},   {5, QStringLiteral("Максимално")}, {6, QStringLiteral("Смятащо се")},
            {8, QStringLiteral("Номер")},       {10, QStringLiteral("Първи")},  {11, QStringLiteral("Последен")}};
  case DefinitionCodeList::Condition:
    return {{1, QStringLiteral(" = ")}, {2, QStringLiteral(" > ")},  {3, QStringLiteral(" < ")},
            {4, QStringLiteral("< >")}, {5, QStringLiteral("ИМА")},  {6, QStringLiteral(". .")},
            {7, QStringLiteral(" И ")}, {8, QStringLiteral("ИЛИ")},  {9, QStringLiteral("НЕ ")},
            {10, QStringLiteral(" ( ")}, {11, QStringLiteral(" ) ")}, {12, QStringLiteral("КАТО")},
            {13, QStringLiteral("ВЪВ")}, {14, QStringLiteral(">=")},  {15, QStringLiteral("<=")}};
  }
  return {};
}

// An unknown code gives an empty string.
QString DefinitionCodeText(DefinitionCodeList list, int code)
{
  for (const auto& [c, text] : DefinitionCodes(list)) {
    if (c == code) {
      return text;
    }
  }
  return QString();
}

QString ReportGroupLabel(int group, const QString& reportName, const std::function<QString(int archive)>& archiveName)
{
  // Must precede the range test below, which 500000 also passes and would treat as archive 300000.
  if (group == 500000) {
    return QStringLiteral("Потр.Хр.: ") + reportName;
  }
  // The archive number is the offset from 200000: group 200003 asks archiveName for 3. Without a
  // callback the name stays empty.
  if (group >= 200001) {
    const QString archive = archiveName ? archiveName(group - 200000) : QString();
    return QStringLiteral("Потр.Хр. по ") + archive + QStringLiteral(": ") + reportName;
  }
  return QString();
}

int ReportFieldTypeCode(FieldType type)
{
  switch (type) {
  case FieldType::Date:
  case FieldType::DateTime:
    return 5;
  case FieldType::String:
  case FieldType::WideString:
    return 7;
  case FieldType::Float:
  case FieldType::Currency:
    return 10;
  case FieldType::SmallInt:
  case FieldType::Word:
  case FieldType::Integer:
  case FieldType::LargeInt:
  case FieldType::AutoInc:
    return 4;
  // 0 is in no FieldType pair, so its caption comes out empty.
  default:
    return 0;
  }
}
