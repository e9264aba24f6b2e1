#include "ImportFields.h"

#include "DataSetField.h"

namespace Internal::ImportFieldsImpl {

int number(const QString& text, bool* ok)
{
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *ok = false;
    return 0;
  }
  return t.toInt(ok);
}

} // namespace Internal::ImportFieldsImpl

QString TakeCommaField(QString& line)
{
  if (line.startsWith(QLatin1Char('"'))) {
    // A quoted field ends at a closing quote followed by a comma.
    const qsizetype close = line.indexOf(QLatin1String("\","), 1);
    if (close > 0) {
      const QString field = line.mid(1, close - 1);
      line.remove(0, close + 2);
      return field;
    }
  }
  const qsizetype comma = line.indexOf(QLatin1Char(','));
  if (comma < 0) {
    return QString();
  }
  QString field = line.left(comma);
  line.remove(0, comma + 1);
  if (field.startsWith(QLatin1Char('"'))) {
    field = field.mid(1, field.size() - 2);
  }
  return field;
}

QString TakeSeparatedField(QString& line, QChar separator)
{
  const qsizetype at = line.indexOf(separator);
  if (at < 0) {
    QString field = line;
    line.clear();
    return field;
  }
  QString field = line.left(at);
  line.remove(0, at + 1);
  return field;
}

QString FixedFieldValue(const QString& line, int start, int length)
{
  const QString value = line.mid(start - 1, length).trimmed();
  return value.isEmpty() ? QString() : value;
}

QDate ParseDotDate(const QString& text)
{
  if (text.isEmpty()) {
    return QDate();
  }
  using Internal::ImportFieldsImpl::number;
  bool okDay = false;
  bool okMonth = false;
  bool okYear = false;
  const int day = number(text.mid(0, 2), &okDay);
  const int month = number(text.mid(3, 2), &okMonth);
  const int year = number(text.mid(6, 4), &okYear);
  const QDate date(year, month, day);
  if (!okDay || !okMonth || !okYear || !date.isValid()) {
    throw EConvertError(QStringLiteral("'%1' не е валидна дата").arg(text));
  }
  return date;
}

QDate DateOfParts(const QString& day, const QString& month, const QString& year)
{
  if (day.isEmpty() || month.isEmpty() || year.isEmpty()) {
    return QDate();
  }
  using Internal::ImportFieldsImpl::number;
  bool okDay = false;
  bool okMonth = false;
  bool okYear = false;
  const QDate date(number(year, &okYear), number(month, &okMonth), number(day, &okDay));
  if (!okDay || !okMonth || !okYear || !date.isValid()) {
    throw EConvertError(QStringLiteral("'%1.%2.%3' не е валидна дата").arg(day, month, year));
  }
  return date;
}

void DosToWinLetters(QByteArray& text)
{
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128 && byte <= 191) {
      c = static_cast<char>(byte + 64);
    }
  }
}
