#include "IntraStatWorkbook.h"

#include "DataModules.h"
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUFiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace Internal::IntraStatWorkbookImpl {

constexpr char kSheetPart[] = "xl/worksheets/sheet1.xml";
constexpr qint64 kMaxPart = 64LL * 1024 * 1024;

QString& dataFolder()
{
  static QString folder;
  return folder;
}

// "AB12" -> column 28, row 12 (0, 0 when it is not a reference).
void splitRef(const QString& ref, int& column, int& row)
{
  column = 0;
  row = 0;
  int i = 0;
  for (; i < ref.size() && ref[i].isLetter(); ++i) {
    // Past the sheet's last column the reference names no fillable cell.
    if (column <= 16384) {
      column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    }
  }
  row = ref.mid(i).toInt();
}

QString columnName(int column)
{
  QString name;
  for (; column > 0; column = (column - 1) / 26) {
    name.prepend(QChar('A' + (column - 1) % 26));
  }
  return name;
}

struct Cells {
  // row -> column -> value
  QMap<int, QMap<int, XlsxCellValue>> byRow;
};

QString local(const QXmlStreamReader& r)
{
  const QString q = r.qualifiedName().toString();
  const qsizetype colon = q.indexOf(QLatin1Char(':'));
  return colon < 0 ? q : q.mid(colon + 1);
}

QString prefixOf(const QXmlStreamReader& r)
{
  const QString q = r.qualifiedName().toString();
  const qsizetype colon = q.indexOf(QLatin1Char(':'));
  return colon < 0 ? QString() : q.left(colon + 1);
}

qint64 dateSerial(const QDate& date) { return QDate(1899, 12, 30).daysTo(date); }

void writeCell(QXmlStreamWriter& w, const QString& prefix, const XlsxCellValue& cell, const QString& style)
{
  w.writeStartElement(prefix + QStringLiteral("c"));
  w.writeAttribute(QStringLiteral("r"), cell.ref);
  if (!style.isEmpty()) {
    w.writeAttribute(QStringLiteral("s"), style);
  }
  switch (cell.type) {
  case XlsxCellValue::Type::Text:
    w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    w.writeStartElement(prefix + QStringLiteral("is"));
    w.writeStartElement(prefix + QStringLiteral("t"));
    w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    w.writeCharacters(cell.value.toString());
    w.writeEndElement();
    w.writeEndElement();
    break;
  case XlsxCellValue::Type::Number:
    w.writeTextElement(prefix + QStringLiteral("v"), QString::number(cell.value.toLongLong()));
    break;
  case XlsxCellValue::Type::Date:
    w.writeTextElement(prefix + QStringLiteral("v"), QString::number(dateSerial(cell.value.toDate())));
    break;
  }
  w.writeEndElement();
}

void writeRow(QXmlStreamWriter& w, const QString& prefix, int row, const QMap<int, XlsxCellValue>& cells)
{
  w.writeStartElement(prefix + QStringLiteral("row"));
  w.writeAttribute(QStringLiteral("r"), QString::number(row));
  for (const XlsxCellValue& c : cells) {
    writeCell(w, prefix, c, QString());
  }
  w.writeEndElement();
}

// Copies the element the reader stands on (its start tag read) up to its end.
void copyElement(QXmlStreamReader& r, QXmlStreamWriter& w)
{
  w.writeCurrentToken(r);
  int depth = 1;
  while (depth > 0 && !r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      ++depth;
    } else if (r.isEndElement()) {
      --depth;
    }
    w.writeCurrentToken(r);
  }
}

void skipElement(QXmlStreamReader& r)
{
  int depth = 1;
  while (depth > 0 && !r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      ++depth;
    } else if (r.isEndElement()) {
      --depth;
    }
  }
}

// The worksheet with the cells replaced; false (error set) on broken XML.
bool rewriteSheet(const QByteArray& in, Cells cells, QByteArray& out, QString& error)
{
  QXmlStreamReader r(in);
  r.setNamespaceProcessing(false);
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(false);
  bool inSheetData = false;
  int lastRow = 0;
  QString prefix;
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError()) {
      break;
    }
    if (r.isStartElement() && local(r) == QLatin1String("sheetData")) {
      inSheetData = true;
      prefix = prefixOf(r);
      w.writeCurrentToken(r);
      continue;
    }
    if (inSheetData && r.isEndElement() && local(r) == QLatin1String("sheetData")) {
      for (auto it = cells.byRow.cbegin(); it != cells.byRow.cend(); ++it) {
        writeRow(w, prefix, it.key(), it.value());
      }
      cells.byRow.clear();
      inSheetData = false;
      w.writeCurrentToken(r);
      continue;
    }
    if (inSheetData && r.isStartElement() && local(r) == QLatin1String("row")) {
      const QStringView attr = r.attributes().value(QStringLiteral("r"));
      const int row = attr.isEmpty() ? lastRow + 1 : attr.toInt();
      lastRow = row;
      // Rows of new cells that come before this one.
      while (!cells.byRow.isEmpty() && cells.byRow.firstKey() < row) {
        writeRow(w, prefix, cells.byRow.firstKey(), cells.byRow.first());
        cells.byRow.remove(cells.byRow.firstKey());
      }
      QMap<int, XlsxCellValue> pending = cells.byRow.take(row);
      // The row as it stands but its "spans" (a hint of its used columns,
      // which new cells may leave).
      w.writeStartElement(r.qualifiedName().toString());
      for (const QXmlStreamAttribute& a : r.attributes()) {
        if (a.qualifiedName() != QLatin1String("spans")) {
          w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        }
      }
      int lastColumn = 0;
      while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement()) {
          for (const XlsxCellValue& c : pending) {
            writeCell(w, prefix, c, QString());
          }
          w.writeCurrentToken(r);
          break;
        }
        if (!r.isStartElement()) {
          w.writeCurrentToken(r);
          continue;
        }
        if (local(r) != QLatin1String("c")) {
          copyElement(r, w);
          continue;
        }
        int column = 0;
        int cellRow = 0;
        const QString ref = r.attributes().value(QStringLiteral("r")).toString();
        splitRef(ref, column, cellRow);
        if (ref.isEmpty()) {
          column = lastColumn + 1;
        }
        lastColumn = column;
        while (!pending.isEmpty() && pending.firstKey() < column) {
          writeCell(w, prefix, pending.first(), QString());
          pending.remove(pending.firstKey());
        }
        if (pending.contains(column)) {
          writeCell(w, prefix, pending.take(column), r.attributes().value(QStringLiteral("s")).toString());
          skipElement(r);
        } else {
          copyElement(r, w);
        }
      }
      continue;
    }
    w.writeCurrentToken(r);
  }
  if (r.hasError()) {
    error = QStringLiteral("Листът на шаблона не може да се прочете: ") + r.errorString();
    return false;
  }
  return true;
}

Cells cellsByRow(const QList<XlsxCellValue>& values)
{
  Cells cells;
  for (const XlsxCellValue& v : values) {
    int column = 0;
    int row = 0;
    splitRef(v.ref, column, row);
    if (column > 0 && column <= 16384 && row > 0) {
      XlsxCellValue c = v;
      c.ref = columnName(column) + QString::number(row);
      cells.byRow[row][column] = c;
    }
  }
  return cells;
}

struct Unzip {
  unzFile f = nullptr;
  ~Unzip()
  {
    if (f) {
      unzClose(f);
    }
  }
};

bool readCurrent(unzFile f, qint64 size, QByteArray& data)
{
  if (size > kMaxPart || unzOpenCurrentFile(f) != UNZ_OK) {
    return false;
  }
  data.resize(size);
  qint64 done = 0;
  bool ok = true;
  while (done < size) {
    const int n = unzReadCurrentFile(f, data.data() + done, unsigned(std::min<qint64>(size - done, 1 << 20)));
    if (n <= 0) {
      ok = false;
      break;
    }
    done += n;
  }
  return unzCloseCurrentFile(f) == UNZ_OK && ok;
}

} // namespace Internal::IntraStatWorkbookImpl

QList<XlsxCellValue> IntraStatWorkbookCells(const IntraStatHeadData& head, const IntraStatDeclaration& declaration,
                                            const IntraStatKind& kind, const QList<IntraStatLine>& lines,
                                            const QDate& today)
{
  using T = XlsxCellValue::Type;
  const IntraStatTotals totals = IntraStatSums(kind, lines);
  QList<XlsxCellValue> cells{{QStringLiteral("F3"), T::Number, declaration.godina},
                             {QStringLiteral("I3"), T::Number, declaration.mesec}};
  if (declaration.tip == 0) {
    cells.append({QStringLiteral("M3"), T::Text, QStringLiteral("Основна")});
  } else if (declaration.tip == 1) {
    cells.append({QStringLiteral("M3"), T::Text, QStringLiteral("Коригираща")});
  }
  cells.append({QStringLiteral("I5"), T::Number, qlonglong(lines.size())});
  const bool opKindZero = !head.kindIdentNoOp.isNull() && head.kindIdentNoOp.toInt() == 0;
  cells.append({opKindZero ? QStringLiteral("A9") : QStringLiteral("A11"), T::Text, head.identNoOp});
  cells.append({QStringLiteral("A13"), T::Text, head.nameOp});
  if (head.hasThirdParty()) {
    cells.append({head.kindIdentNo3.toInt() == 0 ? QStringLiteral("E9") : QStringLiteral("E11"), T::Text, head.identNo3});
    cells.append({QStringLiteral("E13"), T::Text, head.name3});
  }
  cells.append({QStringLiteral("E17"), T::Number, totals.stoinost});
  cells.append({QStringLiteral("E19"), T::Number, totals.statStoinost});
  cells.append({QStringLiteral("E23"), T::Text, head.pplName});
  cells.append({QStringLiteral("E25"), T::Text, head.pplTel});
  cells.append({QStringLiteral("B30"), T::Date, today});
  return cells;
}

bool FillXlsxTemplate(const QString& templatePath, const QString& target, const QList<XlsxCellValue>& values,
                      QString* error)
{
  using namespace Internal::IntraStatWorkbookImpl;
  const auto fail = [&](const QString& text) {
    if (error) {
      *error = text;
    }
    return false;
  };
  const Cells cells = cellsByRow(values);
  Unzip in;
  in.f = unzOpen64(QFile::encodeName(templatePath).constData());
  if (!in.f) {
    return fail(QStringLiteral("Шаблонът \"%1\" не е работна книга.").arg(QDir::toNativeSeparators(templatePath)));
  }
  // The zip is written into a temporary file beside the target and takes its name when complete.
  const QString written = WriteFileReplacing(target, [&](QFile& file, QString& message) {
    zipFile zf = zipOpen64(QFile::encodeName(file.fileName()).constData(), APPEND_STATUS_CREATE);
    if (!zf) {
      message = QStringLiteral("Файлът \"%1\" не може да се запише.").arg(QDir::toNativeSeparators(target));
      return false;
    }
    bool ok = true;
    bool sheetFound = false;
    for (int rc = unzGoToFirstFile(in.f); ok && rc == UNZ_OK; rc = unzGoToNextFile(in.f)) {
      unz_file_info64 info{};
      char name[1024];
      if (unzGetCurrentFileInfo64(in.f, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
        ok = false;
        message = QStringLiteral("Шаблонът не може да се прочете.");
        break;
      }
      QByteArray data;
      if (!readCurrent(in.f, qint64(info.uncompressed_size), data)) {
        ok = false;
        message = QStringLiteral("Шаблонът не може да се прочете.");
        break;
      }
      if (qstrcmp(name, kSheetPart) == 0) {
        sheetFound = true;
        QByteArray sheet;
        if (!rewriteSheet(data, cells, sheet, message)) {
          ok = false;
          break;
        }
        data = sheet;
      }
      zip_fileinfo zi{};
      zi.dosDate = info.dosDate;
      ok = zipOpenNewFileInZip64(zf, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                                 data.size() > 0xffffffffLL) == ZIP_OK &&
           zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())) == ZIP_OK &&
           zipCloseFileInZip(zf) == ZIP_OK;
      if (!ok) {
        message = QStringLiteral("Файлът \"%1\" не може да се запише.").arg(QDir::toNativeSeparators(target));
      }
    }
    ok = zipClose(zf, nullptr) == ZIP_OK && ok;
    if (ok && !sheetFound) {
      ok = false;
      message = QStringLiteral("Шаблонът няма лист \"Sheet1\".");
    }
    return ok;
  });
  return written.isEmpty() ? true : fail(written);
}

bool RewriteXlsxSheet(const QByteArray& sheet, const QList<XlsxCellValue>& cells, QByteArray& out, QString* error)
{
  using namespace Internal::IntraStatWorkbookImpl;
  QString message;
  out.clear();
  const bool ok = rewriteSheet(sheet, cellsByRow(cells), out, message);
  if (!ok && error) {
    *error = message;
  }
  return ok;
}

QString IntraStatDataFolder()
{
  const QString& folder = Internal::IntraStatWorkbookImpl::dataFolder();
  return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void SetIntraStatDataFolder(const QString& folder) { Internal::IntraStatWorkbookImpl::dataFolder() = folder; }

QString WriteIntraStatWorkbook(const IntraStatKind& kind, const IntraStatDeclaration& declaration, int exportNo)
{
  const QString templatePath = QDir(IntraStatDataFolder()).filePath(kind.templateFile);
  if (!QFileInfo(templatePath).isFile()) {
    MessageDlgQor(QStringLiteral("Липсва шаблонът \"") + QDir::toNativeSeparators(templatePath) + QStringLiteral("\"!"),
                  mtError, mbOK, 0, mrOk);
    return QString();
  }
  const QSqlDatabase db = CompanyDatabase();
  const QList<IntraStatLine> lines = IntraStatLines(db, kind, exportNo);
  const QList<XlsxCellValue> cells =
      IntraStatWorkbookCells(ReadIntraStatHeadData(db), declaration, kind, lines, QorToday());
  QString error;
  const QString folder = ExportFolder(&error);
  if (folder.isEmpty()) {
    MessageDlgQor(error, mtError, mbOK, 0, mrOk);
    return QString();
  }
  // The user's export folder keeps every workbook: an earlier one is never replaced.
  const QFileInfo t(templatePath);
  const QString target =
      FirstFreeFileName(folder, t.completeBaseName() + QLatin1Char('_') + IntraStatDeclarationCode(declaration, kind.letter),
                        QLatin1Char('.') + t.suffix(), 0);
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool filled = FillXlsxTemplate(templatePath, target, cells, &error);
    QApplication::restoreOverrideCursor();
    if (!filled) {
      MessageDlgQor(error, mtError, mbOK, 0, mrOk);
      return QString();
    }
  }
  if (ExecuteFile(target, QString(), QString(), 1) <= 32) {
    MessageDlgQor(QStringLiteral("Грешка в инициализацията на MS EXCEL!"), mtError, mbOK, 0, mrOk);
  }
  return target;
}
