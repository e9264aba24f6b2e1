/*
 * Cuts the next field off a line of an import file and turns date texts into dates. The versions
 * that take a QStringView do the cutting by moving the caller's view forward; the QString versions
 * run them over a view of the line and then remove the consumed characters from the string itself.
 * A text that cannot become a date is reported by throwing EConvertError, so a caller has to catch
 * it to go on with the next line.
 */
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

namespace Internal::ImportFieldsImpl {

// The first place of C in Text at or after From, -1 when none (fields are
// short: a plain scan beats the library's search set-up).
qsizetype find(QStringView text, char16_t c, qsizetype from)
{
  const char16_t* p = text.utf16();
  for (qsizetype i = from; i < text.size(); ++i) {
    if (p[i] == c) {
      return i;
    }
  }
  return -1;
}

} // namespace Internal::ImportFieldsImpl

QStringView TakeCommaField(QStringView& line)
{
  using Internal::ImportFieldsImpl::find;
  if (line.startsWith(u'"')) {
    // A quoted field ends at a closing quote followed by a comma.
    for (qsizetype close = find(line, u'"', 1); close > 0; close = find(line, u'"', close + 1)) {
      // A quote that no comma follows belongs to the text and the scan goes on: "a "b" c",d gives
      // a "b" c and leaves d.
      if (close + 1 < line.size() && line.at(close + 1) == u',') {
        const QStringView field = line.mid(1, close - 1);
        line = line.mid(close + 2);
        return field;
      }
    }
  }
  const qsizetype comma = find(line, u',', 0);
  if (comma < 0) {
    return QStringView();
  }
  QStringView field = line.left(comma);
  line = line.mid(comma + 1);
  if (field.startsWith(u'"')) {
    field = field.mid(1, field.size() - 2);
  }
  return field;
}

void RequireSeparatedFields(QStringView line, QChar separator)
{
  if (Internal::ImportFieldsImpl::find(line, separator.unicode(), 0) < 0) {
    throw EConvertError(QStringLiteral("Редът не съдържа полетата на вида импорт"));
  }
}

QStringView TakeSeparatedField(QStringView& line, QChar separator)
{
  const qsizetype at = Internal::ImportFieldsImpl::find(line, separator.unicode(), 0);
  if (at < 0) {
    const QStringView field = line;
    line = QStringView();
    return field;
  }
  const QStringView field = line.left(at);
  line = line.mid(at + 1);
  return field;
}

QString TakeCommaField(QString& line)
{
  QStringView rest = line;
  const QStringView view = TakeCommaField(rest);
  // Copied before the line is changed, because the view points into the line's own characters.
  const QString field = view.isNull() ? QString() : view.toString();
  // The rest is a tail of the line, so the difference in length is what was taken: from 12,34 the
  // rest is 34 and 5 - 2 = 3 characters go, the comma among them.
  line.remove(0, line.size() - rest.size());
  return field;
}

QString TakeSeparatedField(QString& line, QChar separator)
{
  QStringView rest = line;
  const QString field = TakeSeparatedField(rest, separator).toString();
  if (rest.isNull()) {
    line.clear();
  } else {
    line.remove(0, line.size() - rest.size());
  }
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
  // "05.03.2015" gives 05, 03 and 2015 by their places; the characters between them are not looked
  // at.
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
      // 128 becomes 192 and 191 becomes 255, so the sum stays within a byte.
      c = static_cast<char>(byte + 64);
    }
  }
}
