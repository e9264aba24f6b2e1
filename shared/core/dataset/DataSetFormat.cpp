/*
 * Turns field values and day numbers into text and rounds numbers, handing the actual work to the
 * shared formatter. Day numbers are first split into a calendar date and a time of day, which are
 * then written separately or together. Null fields, empty formats and a zero step return before
 * the formatter is reached.
 */
#include "DataSetFormat.h"

#include "GlobalUFormat.h"
#include "GlobalUNumbers.h"



QString PlainDateTimeText(FieldType type, double dayNumber)
{
  QDate date;
  QTime time;
  Internal::DataSetField::splitDayNumber(dayNumber, &date, &time);
  if (type == FieldType::Date)
    return date.toString(QStringLiteral("dd.MM.yyyy"));
  if (type == FieldType::Time)
    return time.toString(QStringLiteral("HH:mm:ss"));
  // Midnight is tested in milliseconds but written in seconds, so a value 1 ms past midnight still
  // gets the time part " 00:00:00".
  if (time.msecsSinceStartOfDay() == 0)
    return date.toString(QStringLiteral("dd.MM.yyyy"));
  return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

QString FormatDayNumber(const QString& format, double dayNumber)
{
  QDate date;
  QTime time;
  Internal::DataSetField::splitDayNumber(dayNumber, &date, &time);
  return FormatDateTime(format, date, time);
}

QString FieldDisplayText(const Field& field)
{
  if (field.isNull())
    return QString();
  const FieldType t = field.dataType();
  if (field.displayFormat.isEmpty())
    return field.asString();
  if (t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime)
    return FormatDayNumber(field.displayFormat, field.asDayNumber());
  if (isNumericType(t))
    return FormatFloat(field.displayFormat, field.asFloat());
  return field.asString();
}

double DataSetRoundToFormat(double value, const QString& format)
{
  if (format.isEmpty())
    return value;
  return RoundToDisplayFormat(value, format);
}

double DataSetRoundToStep(double value, double step)
{
  if (step == 0)
    return value;
  return RoundToNumber(value, step);
}
