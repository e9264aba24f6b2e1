/*
 * Turns attribute texts of a stored document into text, numbers, flags and dates. The typed
 * readers go through StoredText(), whose nullopt separates a missing value, which takes the
 * default, from an empty one, which fails to convert. Conversion failures share the message built
 * by StoredValueError().
 */
#include "StoredValues.h"

#include "GlobalUXml.h"

#include <cmath>

std::optional<QString> StoredText(const QorXmlNode* element, const QString& attrName)
{
  if (!element || !element->hasAttribute(attrName))
    return std::nullopt;
  return element->attribute(attrName);
}

QString StoredTextOr(const QorXmlNode* element, const QString& attrName, const QString& defaultText)
{
  const std::optional<QString> text = StoredText(element, attrName);
  return text ? *text : defaultText;
}

QString StoredValueError(const QString& attrName, const QString& text, const QString& expected)
{
  // The three-argument arg() replaces all markers in one pass, so a quoted text that itself
  // contains "%2" stays intact.
  return QStringLiteral("Неправилна стойност „%1“ на „%2“: очаква се %3.").arg(text, attrName, expected);
}

qint64 StoredWhole(const QorXmlNode* element, const QString& attrName, qint64 defaultValue)
{
  const std::optional<QString> text = StoredText(element, attrName);
  if (!text)
    return defaultValue;
  bool ok = false;
  const qint64 value = text->trimmed().toLongLong(&ok, 10);
  if (!ok)
    throw EConvertError(StoredValueError(attrName, *text, QStringLiteral("цяло число")));
  return value;
}

double StoredReal(const QorXmlNode* element, const QString& attrName, double defaultValue)
{
  const std::optional<QString> text = StoredText(element, attrName);
  if (!text)
    return defaultValue;
  const QString t = text->trimmed();
  bool ok = false;
  // QString::toDouble reads the C form (a full stop, no group separators);
  // a comma written by other regional settings is read as the same separator.
  double value = t.toDouble(&ok);
  // Tried only after the plain reading fails: "12,5" becomes 12.5, while "1,234.5" and "1,2,3"
  // stay unreadable and raise the error.
  if (!ok && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
    value = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok || !std::isfinite(value))
    throw EConvertError(StoredValueError(attrName, *text, QStringLiteral("число")));
  return value;
}

bool StoredFlag(const QorXmlNode* element, const QString& attrName)
{
  const std::optional<QString> text = StoredText(element, attrName);
  if (!text)
    return false;
  const std::optional<bool> value = VariantTextToBool(*text);
  if (!value)
    throw EConvertError(StoredValueError(attrName, *text, QStringLiteral("„True“ или „False“")));
  return *value;
}

// Rounds down before the range check, so 45000.75 gives 15.3.2023 and -0.5 gives 29.12.1899.
QDate StoredDayToDate(double dayNumber, const QString& attrName)
{
  // 1.1.0001 and 31.12.9999 as day numbers.
  constexpr double kFirst = -693593.0;
  constexpr double kLast = 2958465.0;
  const double day = std::floor(dayNumber);
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(day >= kFirst && day <= kLast))
    throw EConvertError(StoredValueError(attrName, QString::number(dayNumber, 'g', 15), QStringLiteral("дата")));
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(day));
}
