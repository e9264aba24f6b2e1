#include "QorSpreadsheetWriter.h"

#include "DataSetField.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <vector>

namespace Internal::QorSpreadsheetWriterImpl {

const QString NsOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString NsStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString NsText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString NsTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString NsFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString NsNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString NsOf = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:of:1.2");

QString colorText(int rgb) { return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

void declareNamespaces(QXmlStreamWriter& x)
{
  x.writeNamespace(NsOffice, QStringLiteral("office"));
  x.writeNamespace(NsStyle, QStringLiteral("style"));
  x.writeNamespace(NsText, QStringLiteral("text"));
  x.writeNamespace(NsTable, QStringLiteral("table"));
  x.writeNamespace(NsFo, QStringLiteral("fo"));
  x.writeNamespace(NsNumber, QStringLiteral("number"));
  x.writeNamespace(NsOf, QStringLiteral("of"));
}

// An Excel number format as an OpenDocument data style written into x under
// name; false when the code is general (no data style).
bool writeDataStyle(QXmlStreamWriter& x, const QString& name, const QString& code)
{
  if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
    return false;
  if (code == QLatin1String("@")) {
    x.writeStartElement(NsNumber, QStringLiteral("text-style"));
    x.writeAttribute(NsStyle, QStringLiteral("name"), name);
    x.writeEmptyElement(NsNumber, QStringLiteral("text-content"));
    x.writeEndElement();
    return true;
  }
  const QString upper = code.toUpper();
  static const QRegularExpression dateLetters(QStringLiteral("[DYHS]|M"));
  static const QRegularExpression numeric(QStringLiteral("^[#0,]*0?(\\.0+)?$"));
  if (numeric.match(code).hasMatch()) {
    const int dot = code.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? code : code.left(dot);
    x.writeStartElement(NsNumber, QStringLiteral("number-style"));
    x.writeAttribute(NsStyle, QStringLiteral("name"), name);
    x.writeStartElement(NsNumber, QStringLiteral("number"));
    x.writeAttribute(NsNumber, QStringLiteral("decimal-places"), QString::number(dot < 0 ? 0 : code.size() - dot - 1));
    x.writeAttribute(NsNumber, QStringLiteral("min-integer-digits"), QString::number(intPart.count(QLatin1Char('0'))));
    if (intPart.contains(QLatin1Char(',')))
      x.writeAttribute(NsNumber, QStringLiteral("grouping"), QStringLiteral("true"));
    x.writeEndElement();
    x.writeEndElement();
    return true;
  }
  if (!dateLetters.match(upper).hasMatch())
    return false;
  // Date and time codes: runs of one letter become the parts; "MM" after an
  // hour or before seconds is minutes; anything else is literal text.
  struct Part {
    QString element;
    bool isLong = false;
    QString text;
  };
  std::vector<Part> parts;
  bool hasDate = false;
  bool lastWasHour = false;
  for (int i = 0; i < upper.size();) {
    const QChar c = upper.at(i);
    int n = 1;
    while (i + n < upper.size() && upper.at(i + n) == c)
      ++n;
    Part p;
    if (c == QLatin1Char('D') || c == QLatin1Char('Y') || c == QLatin1Char('M') || c == QLatin1Char('H') ||
        c == QLatin1Char('S')) {
      p.isLong = n >= 2 && c != QLatin1Char('Y');
      if (c == QLatin1Char('Y'))
        p.isLong = n >= 3;
      if (c == QLatin1Char('M')) {
        const QString rest = upper.mid(i + n).trimmed();
        const bool minutes =
            lastWasHour || (rest.startsWith(QLatin1Char(':')) && rest.mid(1).startsWith(QLatin1Char('S')));
        p.element = minutes ? QStringLiteral("minutes") : QStringLiteral("month");
      } else {
        p.element = c == QLatin1Char('D')   ? QStringLiteral("day")
                    : c == QLatin1Char('Y') ? QStringLiteral("year")
                    : c == QLatin1Char('H') ? QStringLiteral("hours")
                                            : QStringLiteral("seconds");
      }
      hasDate = hasDate || p.element == QLatin1String("day") || p.element == QLatin1String("year") ||
                p.element == QLatin1String("month");
      lastWasHour = c == QLatin1Char('H') || (lastWasHour && c != QLatin1Char('M') && c != QLatin1Char('S'));
      if (c == QLatin1Char('M') || c == QLatin1Char('S'))
        lastWasHour = false;
      if (c == QLatin1Char('H'))
        lastWasHour = true;
    } else {
      p.text = code.mid(i, n).remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    }
    parts.push_back(p);
    i += n;
  }
  x.writeStartElement(NsNumber, hasDate ? QStringLiteral("date-style") : QStringLiteral("time-style"));
  x.writeAttribute(NsStyle, QStringLiteral("name"), name);
  for (const Part& p : parts) {
    if (p.element.isEmpty()) {
      x.writeTextElement(NsNumber, QStringLiteral("text"), p.text);
      continue;
    }
    x.writeStartElement(NsNumber, p.element);
    if (p.isLong)
      x.writeAttribute(NsNumber, QStringLiteral("style"), QStringLiteral("long"));
    x.writeEndElement();
  }
  x.writeEndElement();
  return true;
}

// A formula in the spreadsheet's own notation ("=SUM(B2:B4)") in the
// OpenFormula notation of the file ("of:=SUM([.B2:.B4])").
QString openFormula(const QString& formula)
{
  static const QRegularExpression ref(
      QStringLiteral("(?<![A-Za-z0-9_.\\]])(\\$?[A-Za-z]{1,3}\\$?[0-9]+)(:(\\$?[A-Za-z]{1,3}\\$?[0-9]+))?(?![A-Za-z0-9_(])"));
  QString out = QStringLiteral("of:");
  int i = 0;
  while (i < formula.size()) {
    if (formula.at(i) == QLatin1Char('"')) {
      int j = formula.indexOf(QLatin1Char('"'), i + 1);
      while (j >= 0 && j + 1 < formula.size() && formula.at(j + 1) == QLatin1Char('"'))
        j = formula.indexOf(QLatin1Char('"'), j + 2);
      if (j < 0)
        j = int(formula.size()) - 1;
      out += formula.mid(i, j - i + 1);
      i = j + 1;
      continue;
    }
    int j = formula.indexOf(QLatin1Char('"'), i);
    if (j < 0)
      j = int(formula.size());
    QString plain = formula.mid(i, j - i);
    plain.replace(QLatin1Char(','), QLatin1Char(';'));
    plain.replace(ref, QStringLiteral("[.\\1\\2]"));
    plain.replace(QRegularExpression(QStringLiteral("\\[\\.([^:\\]]+):([^\\]]+)\\]")), QStringLiteral("[.\\1:.\\2]"));
    out += plain;
    i = j;
  }
  return out;
}

} // namespace Internal::QorSpreadsheetWriterImpl

using namespace Internal::QorSpreadsheetWriterImpl;

struct QorSpreadsheetWriter::Impl {
  Format format;
  QString message;
  QString reason;
  QString target;
  std::unique_ptr<QTemporaryFile> part;
  std::vector<QorCellStyle> styles{QorCellStyle()};
  bool failed = false;
  bool opened = false;

  // Per sheet.
  int row = 0;
  int column = 0;
  std::vector<double> widths;
  std::vector<double> fixedWidths;
  std::vector<int> columnStyles;
  int sheets = 0;

  // .xlsx
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  std::vector<lxw_format*> formats;

  // .ods: each sheet's rows streamed into a temporary file.
  struct OdsSheet {
    QString name;
    std::unique_ptr<QTemporaryFile> rows;
    std::vector<double> widths;
    std::vector<int> columnStyles;
  };
  std::vector<OdsSheet> odsSheets;
  std::unique_ptr<QXmlStreamWriter> rowXml;
  bool rowOpen = false;

  bool fail(const QString& why)
  {
    if (!failed)
      reason = why;
    failed = true;
    return false;
  }

  lxw_format* xlsxFormat(int style)
  {
    if (style <= 0 || style >= int(formats.size()))
      return nullptr;
    return formats[size_t(style)];
  }

  void noteWidth(int col, double chars)
  {
    if (int(widths.size()) < col)
      widths.resize(size_t(col), 0);
    widths[size_t(col - 1)] = std::max(widths[size_t(col - 1)], chars);
  }

  double finalWidth(int col) const
  {
    if (col <= int(fixedWidths.size()) && fixedWidths[size_t(col - 1)] > 0)
      return fixedWidths[size_t(col - 1)];
    const double w = col <= int(widths.size()) ? widths[size_t(col - 1)] : 0;
    return w > 0 ? std::min(255.0, w + 2) : 0;
  }

  int columnsUsed() const
  {
    return int(std::max({widths.size(), fixedWidths.size(), columnStyles.size()}));
  }

  // Moves to (r, c), refusing a cell before the last one written.
  bool place(int r, int c)
  {
    if (failed || !opened || sheets == 0)
      return false;
    if (r < 1 || c < 1 || r > 1048576 || c > 16384)
      return fail(QStringLiteral("клетка извън листа (%1, %2)").arg(r).arg(c));
    if (r < row || (r == row && c <= column))
      return fail(QStringLiteral("клетка (%1, %2) след (%3, %4)").arg(r).arg(c).arg(row).arg(column));
    if (format == Format::Ods)
      odsMoveTo(r, c);
    row = r;
    column = c;
    return true;
  }

  void odsMoveTo(int r, int c)
  {
    QXmlStreamWriter& x = *rowXml;
    if (r != row) {
      if (rowOpen)
        x.writeEndElement();
      rowOpen = false;
      const int gap = r - std::max(row, 0) - 1;
      if (gap > 0) {
        x.writeStartElement(QStringLiteral("table:table-row"));
        if (gap > 1)
          x.writeAttribute(QStringLiteral("table:number-rows-repeated"), QString::number(gap));
        x.writeEmptyElement(QStringLiteral("table:table-cell"));
        x.writeEndElement();
      }
      x.writeStartElement(QStringLiteral("table:table-row"));
      rowOpen = true;
      column = 0;
    }
    const int gap = c - column - 1;
    if (gap > 0) {
      x.writeEmptyElement(QStringLiteral("table:table-cell"));
      if (gap > 1)
        x.writeAttribute(QStringLiteral("table:number-columns-repeated"), QString::number(gap));
    }
  }

  void odsStartCell(int style, const QString& valueType)
  {
    QXmlStreamWriter& x = *rowXml;
    x.writeStartElement(QStringLiteral("table:table-cell"));
    if (style > 0)
      x.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("ce%1").arg(style));
    if (!valueType.isEmpty())
      x.writeAttribute(QStringLiteral("office:value-type"), valueType);
  }

  void closeSheet()
  {
    if (sheets == 0)
      return;
    if (format == Format::Xlsx) {
      for (int c = 1; c <= columnsUsed(); ++c) {
        const int style = c <= int(columnStyles.size()) ? columnStyles[size_t(c - 1)] : 0;
        const double w = finalWidth(c);
        if (w > 0 || style > 0)
          worksheet_set_column(sheet, lxw_col_t(c - 1), lxw_col_t(c - 1), w > 0 ? w : LXW_DEF_COL_WIDTH,
                               xlsxFormat(style));
      }
    } else {
      if (rowOpen)
        rowXml->writeEndElement();
      rowOpen = false;
      rowXml.reset();
      OdsSheet& s = odsSheets.back();
      for (int c = 1; c <= columnsUsed(); ++c)
        s.widths.push_back(finalWidth(c));
      s.columnStyles = columnStyles;
      if (!s.rows->flush())
        fail(s.rows->errorString());
    }
  }

  bool writeOds(const QString& path);
};

QorSpreadsheetWriter::QorSpreadsheetWriter(Format format, const QString& errorMessage) : d(new Impl)
{
  d->format = format;
  d->message = errorMessage;
}

QorSpreadsheetWriter::~QorSpreadsheetWriter()
{
  if (d->book)
    workbook_close(d->book);
}

QorSpreadsheetWriter::Format QorSpreadsheetWriter::formatOfFile(const QString& fileName)
{
  return fileName.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive) ? Format::Ods : Format::Xlsx;
}

bool QorSpreadsheetWriter::open(const QString& fileName, qint64 expectedRows)
{
  d->target = QFileInfo(fileName).absoluteFilePath();
  const QString folder = QFileInfo(d->target).absolutePath();
  if (!QDir().mkpath(folder))
    return d->fail(QStringLiteral("папката \"%1\" не може да бъде създадена").arg(folder));
  d->part = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + QFileInfo(d->target).fileName() +
                                             QStringLiteral(".XXXXXX.part"));
  if (!d->part->open())
    return d->fail(QStringLiteral("файлът \"%1\" не може да бъде записан: %2").arg(d->target, d->part->errorString()));
  d->part->close();
  if (d->format == Format::Xlsx) {
    lxw_workbook_options options{};
    options.constant_memory = expectedRows > ConstantMemoryRows ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    d->book = workbook_new_opt(QFile::encodeName(d->part->fileName()).constData(), &options);
    if (!d->book)
      return d->fail(QStringLiteral("файлът \"%1\" не може да бъде създаден").arg(d->target));
    d->formats.assign(1, nullptr);
  }
  d->opened = true;
  return true;
}

int QorSpreadsheetWriter::addStyle(const QorCellStyle& style)
{
  for (size_t i = 0; i < d->styles.size(); ++i)
    if (d->styles[i] == style)
      return int(i);
  d->styles.push_back(style);
  if (d->book) {
    lxw_format* f = workbook_add_format(d->book);
    if (style.bold)
      format_set_bold(f);
    if (style.centred)
      format_set_align(f, LXW_ALIGN_CENTER);
    if (style.underline)
      format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (style.thinBorder)
      format_set_border(f, LXW_BORDER_THIN);
    if (style.fill >= 0) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, lxw_color_t(style.fill));
    }
    if (style.fontColor >= 0)
      format_set_font_color(f, lxw_color_t(style.fontColor));
    if (!style.numberFormat.isEmpty())
      format_set_num_format(f, style.numberFormat.toUtf8().constData());
    d->formats.push_back(f);
  }
  return int(d->styles.size() - 1);
}

bool QorSpreadsheetWriter::addSheet(const QString& name)
{
  if (d->failed || !d->opened)
    return false;
  d->closeSheet();
  d->row = 0;
  d->column = 0;
  d->widths.clear();
  d->fixedWidths.clear();
  d->columnStyles.clear();
  ++d->sheets;
  if (d->format == Format::Xlsx) {
    d->sheet = workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (!d->sheet)
      return d->fail(QStringLiteral("листът \"%1\" не може да бъде добавен").arg(name));
    return true;
  }
  Impl::OdsSheet s;
  s.name = name.isEmpty() ? QStringLiteral("Sheet%1").arg(d->sheets) : name;
  s.rows = std::make_unique<QTemporaryFile>();
  if (!s.rows->open())
    return d->fail(s.rows->errorString());
  // The fragment is copied into content.xml, whose root declares the
  // prefixes it uses by their literal names.
  d->rowXml = std::make_unique<QXmlStreamWriter>(s.rows.get());
  d->odsSheets.push_back(std::move(s));
  return true;
}

void QorSpreadsheetWriter::setColumnStyle(int column, int style)
{
  if (column < 1)
    return;
  if (int(d->columnStyles.size()) < column)
    d->columnStyles.resize(size_t(column), 0);
  d->columnStyles[size_t(column - 1)] = style;
}

void QorSpreadsheetWriter::setColumnWidth(int column, double characters)
{
  if (column < 1)
    return;
  if (int(d->fixedWidths.size()) < column)
    d->fixedWidths.resize(size_t(column), 0);
  d->fixedWidths[size_t(column - 1)] = characters;
}

bool QorSpreadsheetWriter::writeString(int row, int column, const QString& text, int style)
{
  if (!d->place(row, column))
    return false;
  // Control characters have no place in a cell's XML: both kinds leave them out.
  QString clean = text;
  clean.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'); });
  d->noteWidth(column, clean.size());
  if (d->format == Format::Xlsx) {
    const lxw_error e = worksheet_write_string(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                               clean.toUtf8().constData(), d->xlsxFormat(style));
    return e == LXW_NO_ERROR || d->fail(QString::fromUtf8(lxw_strerror(e)));
  }
  d->odsStartCell(style, QStringLiteral("string"));
  // Line feeds become paragraphs, as the cell shows them.
  for (const QString& line : clean.split(QLatin1Char('\n')))
    d->rowXml->writeTextElement(QStringLiteral("text:p"), line);
  d->rowXml->writeEndElement();
  return true;
}

bool QorSpreadsheetWriter::writeNumber(int row, int column, double value, int style)
{
  if (!d->place(row, column))
    return false;
  const QString text = QString::number(value, 'g', 15);
  d->noteWidth(column, text.size());
  if (d->format == Format::Xlsx) {
    const lxw_error e =
        worksheet_write_number(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value, d->xlsxFormat(style));
    return e == LXW_NO_ERROR || d->fail(QString::fromUtf8(lxw_strerror(e)));
  }
  d->odsStartCell(style, QStringLiteral("float"));
  d->rowXml->writeAttribute(QStringLiteral("office:value"), text);
  d->rowXml->writeEndElement();
  return true;
}

bool QorSpreadsheetWriter::writeDateTime(int row, int column, const QDateTime& value, int style)
{
  if (!value.isValid())
    return writeBlank(row, column, style);
  if (d->format == Format::Xlsx)
    return writeNumber(row, column, DayNumberFromDateTime(value), style);
  if (!d->place(row, column))
    return false;
  d->noteWidth(column, 19);
  d->odsStartCell(style, QStringLiteral("date"));
  d->rowXml->writeAttribute(QStringLiteral("office:date-value"),
                            value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
  d->rowXml->writeEndElement();
  return true;
}

bool QorSpreadsheetWriter::writeFormula(int row, int column, const QString& formula, int style)
{
  if (!d->place(row, column))
    return false;
  d->noteWidth(column, std::min<qsizetype>(formula.size(), 12));
  if (d->format == Format::Xlsx) {
    const lxw_error e = worksheet_write_formula(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                formula.toUtf8().constData(), d->xlsxFormat(style));
    return e == LXW_NO_ERROR || d->fail(QString::fromUtf8(lxw_strerror(e)));
  }
  d->odsStartCell(style, QString());
  d->rowXml->writeAttribute(QStringLiteral("table:formula"), openFormula(formula));
  d->rowXml->writeEndElement();
  return true;
}

bool QorSpreadsheetWriter::writeBlank(int row, int column, int style)
{
  if (!d->place(row, column))
    return false;
  if (d->format == Format::Xlsx) {
    const lxw_error e =
        worksheet_write_blank(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), d->xlsxFormat(style));
    return e == LXW_NO_ERROR || d->fail(QString::fromUtf8(lxw_strerror(e)));
  }
  d->odsStartCell(style, QString());
  d->rowXml->writeEndElement();
  return true;
}

namespace Internal::QorSpreadsheetWriterImpl {

bool zipPart(zipFile zip, const char* name, const QByteArray& data, bool store = false)
{
  zip_fileinfo info{};
  return zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, store ? 0 : Z_DEFLATED,
                               store ? 0 : Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
         (data.isEmpty() || zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK) &&
         zipCloseFileInZip(zip) == ZIP_OK;
}

// A QIODevice that writes into the open zip entry.
class ZipEntryDevice : public QIODevice {
public:
  explicit ZipEntryDevice(zipFile zip) : zip_(zip) { QIODevice::open(QIODevice::WriteOnly); }
  bool ok = true;

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override
  {
    if (zipWriteInFileInZip(zip_, data, unsigned(len)) != ZIP_OK) {
      ok = false;
      return -1;
    }
    return len;
  }

private:
  zipFile zip_;
};

const char* Manifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
)";

} // namespace Internal::QorSpreadsheetWriterImpl

bool QorSpreadsheetWriter::Impl::writeOds(const QString& path)
{
  zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  if (!zip)
    return fail(QStringLiteral("файлът \"%1\" не може да бъде създаден").arg(target));
  bool ok = zipPart(zip, "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true) &&
            zipPart(zip, "META-INF/manifest.xml", Manifest);
  if (ok) {
    QByteArray styles;
    QXmlStreamWriter x(&styles);
    x.writeStartDocument();
    declareNamespaces(x);
    x.writeStartElement(NsOffice, QStringLiteral("document-styles"));
    x.writeAttribute(NsOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    x.writeStartElement(NsOffice, QStringLiteral("styles"));
    x.writeStartElement(NsStyle, QStringLiteral("style"));
    x.writeAttribute(NsStyle, QStringLiteral("name"), QStringLiteral("Default"));
    x.writeAttribute(NsStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    ok = zipPart(zip, "styles.xml", styles);
  }
  zip_fileinfo info{};
  ok = ok && zipOpenNewFileInZip64(zip, "content.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
  if (ok) {
    ZipEntryDevice dev(zip);
    QXmlStreamWriter x(&dev);
    x.writeStartDocument();
    declareNamespaces(x);
    x.writeStartElement(NsOffice, QStringLiteral("document-content"));
    x.writeAttribute(NsOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    x.writeStartElement(NsOffice, QStringLiteral("automatic-styles"));
    for (size_t i = 1; i < styles.size(); ++i) {
      const QorCellStyle& s = styles[i];
      const QString dataStyle = QStringLiteral("N%1").arg(i);
      const bool hasData = writeDataStyle(x, dataStyle, s.numberFormat);
      x.writeStartElement(NsStyle, QStringLiteral("style"));
      x.writeAttribute(NsStyle, QStringLiteral("name"), QStringLiteral("ce%1").arg(i));
      x.writeAttribute(NsStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
      x.writeAttribute(NsStyle, QStringLiteral("parent-style-name"), QStringLiteral("Default"));
      if (hasData)
        x.writeAttribute(NsStyle, QStringLiteral("data-style-name"), dataStyle);
      x.writeStartElement(NsStyle, QStringLiteral("table-cell-properties"));
      if (s.fill >= 0)
        x.writeAttribute(NsFo, QStringLiteral("background-color"), colorText(s.fill));
      if (s.thinBorder)
        x.writeAttribute(NsFo, QStringLiteral("border"), QStringLiteral("0.06pt solid #000000"));
      x.writeEndElement();
      if (s.centred) {
        x.writeStartElement(NsStyle, QStringLiteral("paragraph-properties"));
        x.writeAttribute(NsFo, QStringLiteral("text-align"), QStringLiteral("center"));
        x.writeEndElement();
      }
      x.writeStartElement(NsStyle, QStringLiteral("text-properties"));
      if (s.bold)
        x.writeAttribute(NsFo, QStringLiteral("font-weight"), QStringLiteral("bold"));
      if (s.underline) {
        x.writeAttribute(NsStyle, QStringLiteral("text-underline-style"), QStringLiteral("solid"));
        x.writeAttribute(NsStyle, QStringLiteral("text-underline-width"), QStringLiteral("auto"));
        x.writeAttribute(NsStyle, QStringLiteral("text-underline-color"), QStringLiteral("font-color"));
      }
      if (s.fontColor >= 0)
        x.writeAttribute(NsFo, QStringLiteral("color"), colorText(s.fontColor));
      x.writeEndElement();
      x.writeEndElement();
    }
    for (size_t si = 0; si < odsSheets.size(); ++si) {
      const OdsSheet& sheetRows = odsSheets[si];
      for (size_t c = 0; c < sheetRows.widths.size(); ++c) {
        x.writeStartElement(NsStyle, QStringLiteral("style"));
        x.writeAttribute(NsStyle, QStringLiteral("name"), QStringLiteral("co%1_%2").arg(si + 1).arg(c + 1));
        x.writeAttribute(NsStyle, QStringLiteral("family"), QStringLiteral("table-column"));
        x.writeStartElement(NsStyle, QStringLiteral("table-column-properties"));
        const double chars = sheetRows.widths[c] > 0 ? sheetRows.widths[c] : 10;
        x.writeAttribute(NsStyle, QStringLiteral("column-width"), QStringLiteral("%1cm").arg(chars * 0.21, 0, 'f', 3));
        x.writeEndElement();
        x.writeEndElement();
      }
    }
    x.writeEndElement(); // automatic-styles
    x.writeStartElement(NsOffice, QStringLiteral("body"));
    x.writeStartElement(NsOffice, QStringLiteral("spreadsheet"));
    for (size_t si = 0; si < odsSheets.size() && dev.ok; ++si) {
      OdsSheet& sheetRows = odsSheets[si];
      x.writeStartElement(NsTable, QStringLiteral("table"));
      x.writeAttribute(NsTable, QStringLiteral("name"), sheetRows.name);
      for (size_t c = 0; c < sheetRows.widths.size(); ++c) {
        x.writeEmptyElement(NsTable, QStringLiteral("table-column"));
        x.writeAttribute(NsTable, QStringLiteral("style-name"), QStringLiteral("co%1_%2").arg(si + 1).arg(c + 1));
        const int style = c < sheetRows.columnStyles.size() ? sheetRows.columnStyles[c] : 0;
        if (style > 0)
          x.writeAttribute(NsTable, QStringLiteral("default-cell-style-name"), QStringLiteral("ce%1").arg(style));
      }
      if (sheetRows.widths.empty())
        x.writeEmptyElement(NsTable, QStringLiteral("table-column"));
      // Closes the start tag before the raw rows are copied behind it.
      x.writeCharacters(QString());
      sheetRows.rows->seek(0);
      while (!sheetRows.rows->atEnd() && dev.ok) {
        const QByteArray chunk = sheetRows.rows->read(1 << 20);
        if (chunk.isEmpty())
          break;
        dev.write(chunk);
      }
      x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    ok = dev.ok && !x.hasError();
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  }
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  return ok || fail(QStringLiteral("файлът \"%1\" не може да бъде записан").arg(target));
}

bool QorSpreadsheetWriter::finish()
{
  if (!d->opened)
    return d->fail(QStringLiteral("няма отворен файл"));
  if (d->sheets == 0 && !d->failed)
    addSheet(QString());
  d->closeSheet();
  d->opened = false;
  if (d->format == Format::Xlsx) {
    const lxw_error e = workbook_close(d->book);
    d->book = nullptr;
    if (e != LXW_NO_ERROR)
      d->fail(QString::fromUtf8(lxw_strerror(e)));
  } else if (!d->failed) {
    d->writeOds(d->part->fileName());
  }
  if (!d->failed && QFileInfo::exists(d->target))
    d->fail(QStringLiteral("файлът \"%1\" вече съществува").arg(d->target));
  if (!d->failed && !d->part->rename(d->target))
    d->fail(QStringLiteral("файлът \"%1\" не може да бъде записан: %2").arg(d->target, d->part->errorString()));
  if (d->failed) {
    d->part->remove();
    return false;
  }
  d->part->setAutoRemove(false);
  return true;
}

QString QorSpreadsheetWriter::errorText() const
{
  if (d->reason.isEmpty())
    return d->message;
  return d->message + QLatin1Char('\n') + d->reason;
}
