#include "DataSetFormat.h"

#include "GlobalUFormat.h"
#include "GlobalUNumbers.h"



QString PlainDateTimeText(FieldType type, double dayNumber)
{
  const QDateTime dt = DateTimeFromDayNumber(dayNumber);
  if (type == FieldType::Date)
    return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
  if (type == FieldType::Time)
    return dt.time().toString(QStringLiteral("HH:mm:ss"));
  if (dt.time().msecsSinceStartOfDay() == 0)
    return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
  return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString FieldDisplayText(const Field& field)
{
  if (field.isNull())
    return QString();
  const FieldType t = field.dataType();
  if (field.displayFormat.isEmpty())
    return field.asString();
  if (t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime)
    return FormatDateTime(field.displayFormat, field.asDateTime());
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
