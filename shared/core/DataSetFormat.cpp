/*
 * Turns field values and day numbers into display text and rounds numbers to a format or a step. A
 * number format is used only for its count of decimals, which formatDecimals extracts for both
 * FieldDisplayText and DataSetRoundToFormat, so shown and rounded values agree.
 */
#include "DataSetFormat.h"

#include <cmath>

namespace Internal::DataSetFormat {

// Digits after the decimal point of a number format's first section; -1 without a point.
int formatDecimals(const QString& format)
{
  const QString section = format.section(QLatin1Char(';'), 0, 0);
  const qsizetype dot = section.indexOf(QLatin1Char('.'));
  // A non-empty section without a point gives 0, so "0" rounds to whole numbers; -1 is left for an
  // empty section and means no rounding.
  if (dot < 0)
    return section.isEmpty() ? -1 : 0;
  int n = 0;
  for (qsizetype i = dot + 1; i < section.size(); ++i) {
    const QChar c = section.at(i);
    // Both placeholders count alike and the first other character ends the count: "#,##0.0#;-0.0"
    // gives 2.
    if (c == QLatin1Char('0') || c == QLatin1Char('#'))
      ++n;
    else
      break;
  }
  return n;
}

double roundHalfAway(double value, int decimals)
{
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  // A small nudge keeps 2.675 (held as 2.67499...) rounding up as written.
  const double r = std::round(scaled + (scaled >= 0 ? 1e-9 : -1e-9));
  return r / scale;
}

} // namespace Internal::DataSetFormat

QString PlainDateTimeText(FieldType type, double dayNumber)
{
  const QDateTime dt = DateTimeFromDayNumber(dayNumber);
  if (type == FieldType::Date)
    return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
  if (type == FieldType::Time)
    return dt.time().toString(QStringLiteral("HH:mm:ss"));
  // For the remaining types a time of exactly midnight is left out, so only the date is shown.
  if (dt.time().msecsSinceStartOfDay() == 0)
    return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
  return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString FieldDisplayText(const Field& field)
{
  if (field.isNull())
    return QString();
  const FieldType t = field.dataType();
  if (field.displayFormat.isEmpty() || !(isNumericType(t) && !isIntegerType(t)))
    return field.asString();
  const int decimals = Internal::DataSetFormat::formatDecimals(field.displayFormat);
  if (decimals < 0)
    return field.asString();
  // The format's grouping is not applied: 1234.5 with "#,##0.00" gives "1234.50".
  return QString::number(Internal::DataSetFormat::roundHalfAway(field.asFloat(), decimals), 'f', decimals);
}

double DataSetRoundToFormat(double value, const QString& format)
{
  if (format.isEmpty())
    return value;
  const int decimals = Internal::DataSetFormat::formatDecimals(format);
  if (decimals < 0)
    return value;
  return Internal::DataSetFormat::roundHalfAway(value, decimals);
}

double DataSetRoundToStep(double value, double step)
{
  if (step == 0)
    return value;
  const double q = value / step;
  // Rounds to the nearest multiple: 1.23 with step 0.05 is 24.6 steps, so 25 steps or 1.25.
  return std::round(q + (q >= 0 ? 1e-9 : -1e-9)) * step;
}
