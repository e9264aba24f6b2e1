/*
 * Converts stored values into the elements of batch documents and moves attached files to and from
 * Base64. The two writers append to the target they are given, so the order of calls sets the
 * order of elements. Read, conversion and file errors are raised as exceptions.
 */
#include "WorkPeriodMonths.h"

#include "GlobalUFiles.h"
#include "QorException.h"
#include "StoredValues.h"
#include "SystemErrorText.h"

#include <QFile>

#include <cerrno>

void WriteDateParts(QorXmlNode* target, const QorXmlNode* source, const QString& attrName, bool force)
{
  const double dayNumber = StoredReal(source, attrName, 0.0);
  QString day, month, year;
  // With force, a missing value counts as day 0 and is written as 30, 12, 1899; without it the
  // three elements stay empty. Conversion comes before the first append, so an unreadable date
  // adds nothing to target.
  if (force || dayNumber > 0) {
    const QDate date = StoredDayToDate(dayNumber, attrName);
    day = QString::number(date.day());
    month = QString::number(date.month());
    year = QString::number(date.year());
  }
  target->appendElement(QStringLiteral("Day"))->setText(day);
  target->appendElement(QStringLiteral("Month"))->setText(month);
  target->appendElement(QStringLiteral("Year"))->setText(year);
}

namespace Internal::WorkPeriodMonthsImpl {
struct MonthColumn {
  const char* element;
  const char* attribute;
  // Text used when the row lacks the attribute; an attribute present but empty is copied as empty.
  const char* missing;
};
// The order here is the order of the elements written.
constexpr MonthColumn kMonthColumns[] = {
    {"SickNumber", "Ord", "0"}, {"Month", "Mesec", ""}, {"Year", "Godina", ""},
    {"FromDay", "OtDen", ""},   {"ToDay", "DoDen", ""}, {"Days", "WorkDay", ""},
};
} // namespace Internal::WorkPeriodMonthsImpl

void WriteMonthList(QorXmlNode* target, const QorXmlNode* source, bool hours)
{
  using namespace Internal::WorkPeriodMonthsImpl;
  const QorXmlNode* list = source ? source->firstChildElement(QStringLiteral("MonthList")) : nullptr;
  if (!list)
    return;
  const QList<QorXmlNode*> rows = list->childElements();
  // The defaults are not used for an empty list, so even SickNumber is left without its "0".
  if (rows.isEmpty()) {
    QorXmlNode* months = target->appendElement(QStringLiteral("Months"));
    for (const MonthColumn& c : kMonthColumns)
      months->appendElement(QString::fromLatin1(c.element));
    if (hours)
      months->appendElement(QStringLiteral("Hours"));
    return;
  }
  for (const QorXmlNode* row : rows) {
    QorXmlNode* months = target->appendElement(QStringLiteral("Months"));
    for (const MonthColumn& c : kMonthColumns)
      months->appendElement(QString::fromLatin1(c.element))
          ->setText(StoredTextOr(row, QString::fromLatin1(c.attribute), QString::fromLatin1(c.missing)));
    if (hours)
      months->appendElement(QStringLiteral("Hours"))->setText(StoredTextOr(row, QStringLiteral("WorkHour")));
  }
}

QByteArray FileToBase64(const QString& fileName)
{
  QFile file(fileName);
  // Cleared because successful calls need not reset errno, and an old value could end up in the
  // error text.
  errno = 0;
  if (!file.open(QIODevice::ReadOnly))
    throw EQorException(QStringLiteral("Файлът „%1“ не може да бъде отворен.").arg(fileName),
                        FileErrorText(file, errno));
  errno = 0;
  const QByteArray bytes = file.readAll();
  // readAll() reports no failure in its result, so only error() tells a failed read from an empty
  // file.
  if (file.error() != QFileDevice::NoError)
    throw EQorException(QStringLiteral("Файлът „%1“ не може да бъде прочетен.").arg(fileName),
                        FileErrorText(file, errno));
  return bytes.toBase64();
}

QByteArray Base64ToFile(const QByteArray& base64, const QString& fileName)
{
  const QByteArray bytes = QByteArray::fromBase64(base64);
  if (fileName.isEmpty())
    return bytes;
  // WriteFileReplacing() returns its error as text, where empty means the file was written.
  const QString error = WriteFileReplacing(fileName, bytes);
  if (!error.isEmpty())
    throw EQorException(error);
  return QByteArray();
}
