/*
 * Turns rows of a data set into semicolon-separated text and back. Both directions walk the fields
 * by index and skip the same ones, the key and whatever is not of kind Data, so the file's column
 * order follows the field order and the two loops must change together. Writing collects the whole
 * text in memory before the file is touched; reading appends and posts row by row.
 */
#include "ControlRowsFile.h"

#include "AgencyFileWriter.h"
#include "DataSet.h"
#include "GlobalUFiles.h"
#include "GlobalUText.h"
#include "QorException.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace Internal::ControlRowsFileImpl {

bool isKey(const Field* f) { return f->fieldName().compare(QLatin1String("IDKontrol"), Qt::CaseInsensitive) == 0; }

// The column separator or a line break would shift the columns of the file.
QChar refusedChar(const QString& text)
{
  for (const QChar c : text) {
    if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      return c;
    }
  }
  // A null QChar stands for "nothing found"; valueText tests for it with isNull().
  return QChar();
}

QString valueText(const DataSet& row, const Field* f)
{
  if (f->isNull()) {
    return QString();
  }
  if (isIntegerType(f->dataType())) {
    return QString::number(f->asInteger());
  }
  if (f->dataType() == FieldType::Float) {
    return QString::number(f->asFloat(), 'g', 15);
  }
  const QString text = f->asString();
  const QChar bad = refusedChar(text);
  if (!bad.isNull()) {
    throw AgencyFieldRefused(row.recNo(), f->displayLabel(), bad);
  }
  return text;
}

} // namespace Internal::ControlRowsFileImpl

QString MakeControlRowLine(const DataSet& row)
{
  using namespace Internal::ControlRowsFileImpl;
  QString line;
  for (int i = 0; i < row.fieldCount(); ++i) {
    const Field* f = row.field(i);
    if (isKey(f) || f->kind != FieldKind::Data) {
      continue;
    }
    // The separator follows the last value too: an integer 2015 and then a null give "2015;;".
    line += valueText(row, f) + QLatin1Char(';');
  }
  return line;
}

bool WriteControlRowsFile(DataSet& table, const QList<int>& recNos, const QString& path)
{
  const int back = table.recNo();
  QByteArray text;
  // A refused value leaves the data set on its row (the user sees it named).
  for (const int recNo : recNos) {
    table.setRecNo(recNo);
    text += WideStringToString(MakeControlRowLine(table), 1251) + "\r\n";
  }
  if (back > 0) {
    table.setRecNo(back);
  }
  return WriteFileReplacing(path, text).isEmpty();
}

int ImportControlRowsFile(DataSet& table, const QString& path)
{
  using namespace Internal::ControlRowsFileImpl;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EQorException(QStringLiteral("Файлът \"") + path + QStringLiteral("\" не може да бъде отворен!"));
  }
  int appended = 0;
  int lineNo = 0;
  while (!file.atEnd()) {
    ++lineNo;
    QByteArray bytes = file.readLine();
    // Takes off CR LF as well as a bare LF, so that no CR ends up in the last column's value.
    while (bytes.endsWith('\n') || bytes.endsWith('\r')) {
      bytes.chop(1);
    }
    QStringDecoder decoder("windows-1251");
    QString line = decoder.decode(bytes);
    table.append();
    try {
      for (int i = 0; i < table.fieldCount(); ++i) {
        Field* f = table.field(i);
        if (isKey(f) || f->kind != FieldKind::Data) {
          continue;
        }
        // Cuts one value off the front: "2015;;44" gives 2015, then an empty value, then 44, which
        // needs no separator after it. Text left over after the last column is ignored.
        const int end = line.indexOf(QLatin1Char(';'));
        const QString value = end < 0 ? line : line.left(end);
        line = end < 0 ? QString() : line.mid(end + 1);
        if (value.isEmpty()) {
          f->clear();
        } else if (f->dataType() == FieldType::Float) {
          bool ok = false;
          const double d = value.trimmed().toDouble(&ok);
          if (!ok) {
            f->convertError(value);
          }
          f->setAsFloat(d);
        } else {
          f->setAsString(value);
        }
      }
      table.post();
    } catch (const std::exception& e) {
      // The half-filled row is dropped before the error is reported, so the data set isn't left in
      // the middle of an insert.
      table.cancel();
      // The line is named, with what its column could not take.
      const auto* qe = dynamic_cast<const EQorException*>(&e);
      throw EQorException(QStringLiteral("Възникнала е грешка при поглъщане на ред No ") + QString::number(lineNo) +
                          QStringLiteral(":\n") + (qe ? qe->message() : QString::fromUtf8(e.what())));
    }
    ++appended;
  }
  return appended;
}
