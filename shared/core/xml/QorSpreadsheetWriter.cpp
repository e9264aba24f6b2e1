/*
 * Makes spreadsheets in two ways: it streams cells into a new .xlsx (through libxlsxwriter) or
 * .ods (as XML put together here), or it copies an existing workbook's zip entry by entry with one
 * sheet rebuilt from a QorSheetModel. Streaming goes open, addSheet, cells in ascending row and
 * column order, then finish, which renames a temporary file to the target. The streaming calls
 * share Impl, where the first failure is kept as the reason and turns later cell writes into
 * refusals. The copying path uses none of that state: it works through free functions that read
 * XML tokens and pass on what they do not replace.
 */
#include "QorSpreadsheetWriter.h"

#include "DataSetField.h"
#include "GlobalUFiles.h"
#include "QorSheetModel.h"
#include "QorWorkbook.h"
#include "QorXmlNode.h"
#include "SheetDates.h"
#include "SystemErrorText.h"
#include "GlobalUFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QHash>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace Internal::QorSpreadsheetWriterImpl {

// An .xlsx cell holds at most this many characters of text.
constexpr qsizetype kXlsxCellTextMax = 32767;

// A text longer than an .xlsx cell holds, said with its cell (row 0: none).
QString xlsxTextTooLong(int r, int c)
{
  const QString cell = r > 0 ? QStringLiteral("клетка (%1, %2): ").arg(r).arg(c) : QString();
  return cell + QStringLiteral("текстът е по-дълъг от %1 знака, колкото побира клетка на .xlsx").arg(kXlsxCellTextMax);
}

// Why a number cell cannot be written: its value is no number (NaN, an infinity).
QString NoNumberText(int row, int column, double value)
{
  // The text has no full stop and no capital, because writeSheetModel sets it inside a sentence of
  // its own, while writeNumber hands it to fail as the reason.
  return QStringLiteral("клетка (%1, %2): стойността \"%3\" не е число").arg(row).arg(column).arg(FloatToStrQor(value));
}

// These URIs are both written and compared: declareMissing holds them against the URIs an existing
// file binds to its prefixes, so one differing character would make a bound prefix count as
// missing.
const QString NsOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString NsStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString NsText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString NsTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString NsFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString NsNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString NsOf = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:of:1.2");

// Bits above the lower 24 are dropped and the hex digits are padded to six, so 255 gives "#0000ff"
// and 0 gives "#000000".
QString colorText(int rgb) { return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

// Called before the first start element, so QXmlStreamWriter puts the declarations on the element
// that comes next. Elements and attributes written by URI afterwards get these prefixes, which are
// also the literal ones in the row fragments of the streamed sheets.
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
  // The text format has a data style of its own kind, whose only content is the cell's text.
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
  // Plain digit patterns are settled here, before the date letters are looked for. "#,##0.00" has
  // its point at index 5 of 8 characters, which gives 8 - 5 - 1 = 2 decimal places; its integer
  // part "#,##0" holds one "0", so one integer digit is the least shown, and its comma switches
  // grouping on.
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
  // A code that is neither a digit pattern nor holds a date letter, such as "0%", gets no data
  // style. Nothing has been written into x by then, so the caller only has to leave out the
  // reference to the style.
  if (!dateLetters.match(upper).hasMatch())
    return false;
  // Date and time codes: runs of one letter become the parts; "MM" after an
  // hour or before seconds is minutes; anything else is literal text.
  struct Part {
    // Empty for literal text; otherwise the local name of the element in the number namespace
    // ("day", "minutes"). The writing loop below tells the two sorts of part apart by this alone.
    QString element;
    bool isLong = false;
    QString text;
  };
  std::vector<Part> parts;
  // Decides between date-style and time-style. The parts are collected first because the enclosing
  // element has to be named before the first of them is written, and a day may come after the
  // hours.
  bool hasDate = false;
  bool lastWasHour = false;
  // Each turn takes one run of equal characters. "DD.MM.YYYY" gives day (long), ".", month (long),
  // "." and year (long). Runs are found in the upper-cased code, but literal text is cut from the
  // code itself and so keeps its case.
  for (int i = 0; i < upper.size();) {
    const QChar c = upper.at(i);
    int n = 1;
    while (i + n < upper.size() && upper.at(i + n) == c)
      ++n;
    Part p;
    if (c == QLatin1Char('D') || c == QLatin1Char('Y') || c == QLatin1Char('M') || c == QLatin1Char('H') ||
        c == QLatin1Char('S')) {
      // Two letters make a day, month, hour, minute or second long (with a leading zero). A year
      // needs three or more: "YY" is the short year and "YYYY" the long one.
      p.isLong = n >= 2 && c != QLatin1Char('Y');
      if (c == QLatin1Char('Y'))
        p.isLong = n >= 3;
      if (c == QLatin1Char('M')) {
        const QString rest = upper.mid(i + n).trimmed();
        // In "HH:MM" the hour flag is still set when M is reached, and in "MM:SS" the rest begins
        // with ":S", so both give minutes. In "DD.MM.YYYY HH:MM" the first MM has neither sign and
        // is the month, the second is minutes.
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
      // H sets the flag, M and S clear it, D and Y leave it as it was. Separators do not come
      // through this branch, which is why the flag survives the colon between the hour and the
      // minutes.
      lastWasHour = c == QLatin1Char('H') || (lastWasHour && c != QLatin1Char('M') && c != QLatin1Char('S'));
      if (c == QLatin1Char('M') || c == QLatin1Char('S'))
        lastWasHour = false;
      if (c == QLatin1Char('H'))
        lastWasHour = true;
    } else {
      // Quotes and backslashes only mark literal text in the Excel code, so they are dropped. A
      // run made of nothing else leaves an empty text part, which shows nothing.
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
  // The part before the reference keeps out the tail of a longer name and anything after a point
  // or a closing bracket; the part after it keeps out function names that look like a cell, so
  // LOG10 in "LOG10(A1)" stays while A1 is taken. Group 1 is the first cell with its "$" signs,
  // group 2 the colon with the second cell.
  static const QRegularExpression ref(
      QStringLiteral("(?<![A-Za-z0-9_.\\]])(\\$?[A-Za-z]{1,3}\\$?[0-9]+)(:(\\$?[A-Za-z]{1,3}\\$?[0-9]+))?(?![A-Za-z0-9_(])"));
  QString out = QStringLiteral("of:");
  int i = 0;
  while (i < formula.size()) {
    // Quoted strings are copied untouched, so commas and cell-like words inside them keep their
    // meaning; the replacements further down see only the text between strings.
    if (formula.at(i) == QLatin1Char('"')) {
      int j = formula.indexOf(QLatin1Char('"'), i + 1);
      // Two quotes in a row stand for one quote inside the string, so the search goes on behind
      // them: in "a""b" with its outer quotes the end is the last quote and not the one after a.
      while (j >= 0 && j + 1 < formula.size() && formula.at(j + 1) == QLatin1Char('"'))
        j = formula.indexOf(QLatin1Char('"'), j + 2);
      // An unclosed quote takes the rest of the formula as string, which also ends the loop.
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
    // OpenFormula separates arguments with semicolons.
    plain.replace(QLatin1Char(','), QLatin1Char(';'));
    plain.replace(ref, QStringLiteral("[.\\1\\2]"));
    // The replacement before this turns B2:B4 into [.B2:B4]; here the second cell gets its point
    // too, giving [.B2:.B4]. Single cells have no colon inside the brackets and do not match.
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
  // The first failure's text; errorText puts it under message, the caller's own line.
  QString reason;
  QString target;
  // The file really written, beside the target and under another name. It removes itself on
  // destruction unless finish has renamed it and switched that off.
  std::unique_ptr<QTemporaryFile> part;
  // Index 0 is the default style, so a style number of 0 means no formatting in both kinds of
  // file. For an .xlsx the list runs parallel to formats, which gets its entries only while the
  // workbook is open: open comes before addStyle.
  std::vector<QorCellStyle> styles{QorCellStyle()};
  bool failed = false;
  bool opened = false;

  // Per sheet.
  int row = 0;
  // With row, the last cell placed on the sheet; 0 stands for none yet. place compares the next
  // cell with the pair, and odsMoveTo works out the gaps from it.
  int column = 0;
  // The widest text noted for each column, in characters, with column 1 at index 0; 0 means
  // nothing noted.
  std::vector<double> widths;
  std::vector<double> fixedWidths;
  std::vector<int> columnStyles;
  int sheets = 0;

  // .xlsx
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  std::vector<lxw_format*> formats;
  // The buffers of the sheets' row files (constant-memory mode); they
  // outlive the workbook, whose closing writes them out.
  static constexpr std::size_t RowBufferSize = 256 * 1024;
  std::vector<std::unique_ptr<char[]>> rowBuffers;

  // .ods: each sheet's rows streamed into a temporary file.
  struct OdsSheet {
    QString name;
    // Holds only table-row elements, without a root or declarations, so it is not a document by
    // itself. writeOds copies it into content.xml behind the table's columns, which cannot be
    // written earlier because their widths depend on all the rows.
    std::unique_ptr<QTemporaryFile> rows;
    std::vector<double> widths;
    std::vector<int> columnStyles;
  };
  std::vector<OdsSheet> odsSheets;
  std::unique_ptr<QXmlStreamWriter> rowXml;
  // Whether a table-row start tag in rowXml still waits for its end. odsMoveTo closes it when the
  // row changes and closeSheet at the end of the sheet.
  bool rowOpen = false;

  // Only the first reason is kept, as later failures tend to follow from it. It returns false so
  // that callers can report and return in one statement.
  bool fail(const QString& why)
  {
    if (!failed)
      reason = why;
    failed = true;
    return false;
  }

  // The target could not be written: the system's error (errno at the
  // failure) names the cause when there is one.
  bool failWriting(int error)
  {
    return fail(error ? QStringLiteral("файлът \"%1\" не може да бъде записан: %2").arg(target, SystemErrorText(error))
                      : QStringLiteral("файлът \"%1\" не може да бъде записан").arg(target));
  }

  // A cell or the workbook that libxlsxwriter could not write: its error
  // said in Bulgarian, with the cell when there is one (row 0: none) and
  // the system's error (errno at the failure) for a file it could not write.
  bool failXlsx(lxw_error e, int r = 0, int c = 0, int error = 0)
  {
    const QString cell = r > 0 ? QStringLiteral("клетка (%1, %2): ").arg(r).arg(c) : QString();
    switch (e) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
      return fail(xlsxTextTooLong(r, c));
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return fail(cell + SystemErrorText(ENOMEM));
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      // These codes concern a file rather than a cell. When the system left no error number, EIO
      // stands in, so the message still names a cause.
      return failWriting(error ? error : EIO);
    default:
      // Any other code with a system error at hand is told as a failed write; without one, the
      // library's own number and text are given.
      if (error)
        return failWriting(error);
      return fail(
          cell +
          QStringLiteral("грешка %1 при записа на .xlsx (%2)").arg(int(e)).arg(QString::fromUtf8(lxw_strerror(e))));
    }
  }

  // A cell's text in UTF-8 for libxlsxwriter, as QString::toUtf8 writes it,
  // in a buffer kept from cell to cell instead of an allocation per cell.
  // A text with a surrogate takes toUtf8 itself (utf8OfAny): it writes a
  // lone one as '?'; utf8Of is for a text without one.
  QByteArray utf8;
  QStringEncoder utf8Encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};

  const char* utf8OfAny(const QString& text)
  {
    utf8 = text.toUtf8();
    return utf8.constData();
  }

  const char* utf8Of(const QString& text)
  {
    // The extra byte is for the terminating zero. The buffer only grows, so its size says nothing
    // about the current text, whose end is that zero; the pointer returned holds until the next
    // text is converted.
    const qsizetype room = utf8Encoder.requiredSpace(text.size()) + 1;
    if (utf8.size() < room)
      utf8.resize(room);
    *utf8Encoder.appendToBuffer(utf8.data(), text) = '\0';
    return utf8.constData();
  }

  // Style 0 and numbers outside the list give null, which libxlsxwriter takes as the default
  // format.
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

  // A positive fixed width wins. Otherwise the widest noted text gets 2 characters of room and is
  // held to 255, so 10 becomes 12 and 400 becomes 255. The result 0 means that nothing is known
  // about the column.
  double finalWidth(int col) const
  {
    if (col <= int(fixedWidths.size()) && fixedWidths[size_t(col - 1)] > 0)
      return fixedWidths[size_t(col - 1)];
    const double w = col <= int(widths.size()) ? widths[size_t(col - 1)] : 0;
    return w > 0 ? std::min(255.0, w + 2) : 0;
  }

  // The three lists grow independently: a column may have a style or a fixed width without a
  // single cell, and must still be written.
  int columnsUsed() const
  {
    return int(std::max({widths.size(), fixedWidths.size(), columnStyles.size()}));
  }

  // Moves to (r, c), refusing a cell before the last one written.
  bool place(int r, int c)
  {
    if (failed || !opened || sheets == 0)
      return false;
    // The last row and column of an .xlsx sheet, applied to an .ods as well, so both kinds take
    // the same cells.
    if (r < 1 || c < 1 || r > 1048576 || c > 16384)
      return fail(QStringLiteral("клетка извън листа (%1, %2)").arg(r).arg(c));
    // After (3, 4) the cells (3, 5) and (4, 1) are accepted, while (3, 4) again, (3, 2) and (2, 9)
    // are refused. Both the .ods stream and libxlsxwriter's constant-memory mode depend on this
    // order, because rows already written out cannot be reopened.
    if (r < row || (r == row && c <= column))
      return fail(QStringLiteral("клетка (%1, %2) след (%3, %4)").arg(r).arg(c).arg(row).arg(column));
    // Must run before row and column take their new values, since the gap is the distance from the
    // old position.
    if (format == Format::Ods)
      odsMoveTo(r, c);
    row = r;
    column = c;
    return true;
  }

  // Brings the row stream to just before cell (r, c): it ends the open row, fills skipped rows and
  // cells with repeated empty ones, and leaves the new row open. OpenDocument cells carry no
  // address, so each position left out has to be counted.
  void odsMoveTo(int r, int c)
  {
    QXmlStreamWriter& x = *rowXml;
    if (r != row) {
      if (rowOpen)
        x.writeEndElement();
      rowOpen = false;
      // The number of whole rows skipped. Going from row 2 to row 6 gives 3, and the first cell of
      // a sheet in row 1 gives 0. One row element with a repeat count stands for all of them.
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
      // A new row begins before its first column, so the column gap below counts from there:
      // starting at column 4 gives 3 empty cells.
      column = 0;
    }
    const int gap = c - column - 1;
    if (gap > 0) {
      // The empty element stays open for attributes until something else is written, which is why
      // the repeat count can follow it.
      x.writeEmptyElement(QStringLiteral("table:table-cell"));
      if (gap > 1)
        x.writeAttribute(QStringLiteral("table:number-columns-repeated"), QString::number(gap));
    }
  }

  // Opens a cell and leaves it open, so the caller can add value attributes and paragraphs and
  // must write the end element. The "ce" names have to agree with those writeOds gives the styles.
  void odsStartCell(int style, const QString& valueType)
  {
    QXmlStreamWriter& x = *rowXml;
    x.writeStartElement(QStringLiteral("table:table-cell"));
    if (style > 0)
      x.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("ce%1").arg(style));
    if (!valueType.isEmpty())
      x.writeAttribute(QStringLiteral("office:value-type"), valueType);
  }

  // Ends the current sheet while its widths and column styles are still there. It is called by
  // addSheet before these are cleared, and by finish for the last sheet.
  void closeSheet()
  {
    if (sheets == 0)
      return;
    if (format == Format::Xlsx) {
      for (int c = 1; c <= columnsUsed(); ++c) {
        const int style = c <= int(columnStyles.size()) ? columnStyles[size_t(c - 1)] : 0;
        const double w = finalWidth(c);
        // Widths are handed over only now, when the longest text of each column is known;
        // libxlsxwriter writes them when the workbook closes. A column with a style but no width
        // is given the default width, because the call sets both together.
        if (w > 0 || style > 0)
          worksheet_set_column(sheet, lxw_col_t(c - 1), lxw_col_t(c - 1), w > 0 ? w : LXW_DEF_COL_WIDTH,
                               xlsxFormat(style));
      }
    } else {
      if (rowOpen)
        rowXml->writeEndElement();
      rowOpen = false;
      // The writer goes first, so nothing more can be added to the fragment once it is flushed.
      rowXml.reset();
      OdsSheet& s = odsSheets.back();
      for (int c = 1; c <= columnsUsed(); ++c)
        s.widths.push_back(finalWidth(c));
      s.columnStyles = columnStyles;
      // The flush brings a full disk to light here, at the sheet it belongs to, and finish then
      // does not go on to build the package.
      if (!s.rows->flush())
        failWriting(errno);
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
  // Reached with a workbook when finish was not called. Closing frees it and writes into the
  // temporary file; this happens in the destructor's body, while d and the row buffers
  // libxlsxwriter still uses exist.
  if (d->book)
    workbook_close(d->book);
}

// Every name that does not end in .ods, also one without an extension, counts as .xlsx.
QorSpreadsheetWriter::Format QorSpreadsheetWriter::formatOfFile(const QString& fileName)
{
  return fileName.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive) ? Format::Ods : Format::Xlsx;
}

bool QorSpreadsheetWriter::open(const QString& fileName, qint64 expectedRows)
{
  // Made absolute at once, so a later change of the working directory does not move the place
  // finish renames to.
  d->target = QFileInfo(fileName).absoluteFilePath();
  const QString folder = QFileInfo(d->target).absolutePath();
  if (!QDir().mkpath(folder))
    return d->fail(QStringLiteral("папката \"%1\" не може да бъде създадена").arg(folder));
  // The temporary file lies in the target's own folder, so that the rename in finish stays within
  // one file system and does not have to copy.
  d->part = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + QFileInfo(d->target).fileName() +
                                             QStringLiteral(".XXXXXX.part"));
  if (!d->part->open())
    return d->failWriting(errno);
  // Opening made the file and fixed its name. It is closed again because libxlsxwriter and minizip
  // open it themselves by that name.
  d->part->close();
  if (d->format == Format::Xlsx) {
    lxw_workbook_options options{};
    // Above the threshold libxlsxwriter keeps only the current row in memory and puts finished
    // rows into a temporary file, which asks for cells in ascending order; place sees to that.
    options.constant_memory = expectedRows > ConstantMemoryRows ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    d->book = workbook_new_opt(QFile::encodeName(d->part->fileName()).constData(), &options);
    if (!d->book)
      return d->fail(QStringLiteral("файлът \"%1\" не може да бъде създаден").arg(d->target));
    // Entry 0 is the default style, so style numbers can be used as indexes here directly.
    d->formats.assign(1, nullptr);
  }
  d->opened = true;
  return true;
}

// Returns the number of an equal style when there is one, so asking repeatedly for the same look
// adds nothing to the file. A new style for an open .xlsx is turned into a library format at once;
// an .ods style is written only by writeOds.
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
    // A negative colour means none; 0 is a real colour, black. The same test is used in writeOds.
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
  // Comes before the resets below, because closing the previous sheet reads its widths and column
  // styles.
  d->closeSheet();
  d->row = 0;
  d->column = 0;
  d->widths.clear();
  d->fixedWidths.clear();
  d->columnStyles.clear();
  ++d->sheets;
  if (d->format == Format::Xlsx) {
    // A null name lets libxlsxwriter choose the next default name; the .ods branch makes one
    // itself from the sheet count.
    d->sheet = workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (!d->sheet)
      return d->fail(QStringLiteral("листът \"%1\" не може да бъде добавен").arg(name));
    // In constant-memory mode libxlsxwriter writes the sheet's rows into a
    // temporary file through the C library's buffer of one page: a write
    // call per 4 KiB, and as many reads when the rows are copied into the
    // worksheet part at the end. A buffer of our own, kept until the workbook
    // is closed, makes them a few; the text written is the same.
    if (d->sheet->optimize_tmpfile) {
      d->rowBuffers.push_back(std::make_unique_for_overwrite<char[]>(Impl::RowBufferSize));
      std::setvbuf(d->sheet->optimize_tmpfile, d->rowBuffers.back().get(), _IOFBF, Impl::RowBufferSize);
    }
    return true;
  }
  Impl::OdsSheet s;
  s.name = name.isEmpty() ? QStringLiteral("Sheet%1").arg(d->sheets) : name;
  s.rows = std::make_unique<QTemporaryFile>();
  if (!s.rows->open())
    return d->failWriting(errno);
  // The fragment is copied into content.xml, whose root declares the
  // prefixes it uses by their literal names.
  d->rowXml = std::make_unique<QXmlStreamWriter>(s.rows.get());
  // rowXml holds a plain pointer to the temporary file. Moving the sheet into the list, or the
  // list growing later, moves only the owning pointer and not the file object, so the writer's
  // device stays valid.
  d->odsSheets.push_back(std::move(s));
  return true;
}

// Columns count from 1 and the setting belongs to the current sheet: addSheet clears it, so the
// call comes after addSheet and before the next sheet or finish. Columns jumped over get style 0,
// meaning none.
void QorSpreadsheetWriter::setColumnStyle(int column, int style)
{
  if (column < 1)
    return;
  if (int(d->columnStyles.size()) < column)
    d->columnStyles.resize(size_t(column), 0);
  d->columnStyles[size_t(column - 1)] = style;
}

// A width of 0 or less leaves the column to its measured width. As with the style, it must be set
// between addSheet and the end of that sheet.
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
  // Control characters have no place in a cell's XML: both kinds leave them
  // out. One look over the text finds whether it holds a control character,
  // a line feed, a tab or a surrogate; a text without any (nearly every one)
  // is written as it stands.
  const bool asItStands =
      std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.isSurrogate(); });
  QString cleaned;
  if (!asItStands) {
    cleaned = text;
    // Line feeds and tabs stay. A text that came here only because of a surrogate loses nothing,
    // but it still takes the slower conversion below.
    cleaned.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'); });
  }
  const QString& clean = asItStands ? text : cleaned;
  // The length counts UTF-16 units of the whole text, so a cell of several lines counts as if they
  // stood side by side.
  d->noteWidth(column, clean.size());
  if (d->format == Format::Xlsx) {
    const lxw_error e =
        worksheet_write_string(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                               asItStands ? d->utf8Of(clean) : d->utf8OfAny(clean), d->xlsxFormat(style));
    return e == LXW_NO_ERROR || d->failXlsx(e, row, column);
  }
  d->odsStartCell(style, QStringLiteral("string"));
  // Line feeds become paragraphs, as the cell shows them.
  for (const QString& line : clean.split(QLatin1Char('\n')))
    d->rowXml->writeTextElement(QStringLiteral("text:p"), line);
  d->rowXml->writeEndElement();
  return true;
}

// The number of characters value has when written with 15 significant digits, equal to the size of
// QString::number(value, 'g', 15) that the .ods branch of writeNumber uses. The faster ways below
// only spare making that text for each cell, so a change to one of them has to keep the lengths
// equal.
int QorSpreadsheetWriter::numberTextLength(double value)
{
  // Qt's 'g' with 15 digits and printf's "%.15g" choose the same form and
  // drop the same zeros; std::to_chars writes that form without a locale or
  // an allocation. Qt writes a negative zero as "0"; infinities and NaN go
  // through Qt's own text.
  if (value == 0)
    return 1;
  // A whole number below 10^15 is written with every digit: its length is
  // that of the digits, and of the sign.
  const double magnitude = std::fabs(value);
  // -120 starts at 2 for the sign and one digit, and the two divisions down to 1 bring it to 4.
  if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
    auto whole = std::uint64_t(magnitude);
    int length = value < 0 ? 2 : 1;
    for (; whole >= 10; whole /= 10)
      ++length;
    return length;
  }
  if (!std::isfinite(value))
    return int(QString::number(value, 'g', 15).size());
  // A value from 1 to below 10^15 is written in fixed form with its digits
  // rounded to 15: the digits are those of the nearest whole number to the
  // value scaled by the 10^places the integer digits leave, less the zeros
  // at its end. The scaled product is rounded, but it is below 2^50, where
  // every whole number and half is a double: rounding keeps it on the same
  // side of a half, so its nearest whole number is that of the exact product
  // unless its fraction is a half. Such a value (a tie or next to one), and
  // one that rounds up to a 16th digit, takes the general way below.
  if (magnitude >= 1 && magnitude < 1e15) {
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int digits = 1;
    while (magnitude >= powers[digits])
      ++digits;
    // For 12.5 there are 2 integer digits and so 13 places; the scaled value is 125000000000000.
    // Twelve zeros at its end are dropped, which leaves 1 place, and the length is 2 + 1 + 1 for
    // the point, that is 4.
    const int places = 15 - digits;
    const double scaled = magnitude * powers[places];
    const double below = std::floor(scaled);
    const double fraction = scaled - below;
    if (fraction != 0.5) {
      auto rounded = std::uint64_t(below) + (fraction > 0.5 ? 1 : 0);
      // 9.999999999999999 scaled by 10^14 rounds up to 10^15, which has 16 digits. The count of
      // integer digits would then be wrong, so such a value goes on to the general way.
      if (rounded < std::uint64_t(1e15)) {
        int kept = places;
        for (; kept > 0 && rounded % 10 == 0; --kept)
          rounded /= 10;
        return (value < 0 ? 1 : 0) + digits + (kept > 0 ? kept + 1 : 0);
      }
    }
  }
  // A value exactly halfway between two texts of 15 digits (its 16th digit a
  // 5 and nothing after it, as 2806639164096305 or 2^-22) is rounded up by Qt
  // and to the even digit by std::to_chars: such a value (its 16th and 17th
  // digits "50") takes Qt's own text. Only a value of at most 23 binary
  // places can be one: an odd multiple of 2^-n has n digits after the point
  // and, from n = 24 on, more than 16 significant digits.
  char buffer[32];
  int exponent = 0;
  // The significand as a whole number of 53 bits. Its trailing zero bits tell how many binary
  // places the value really has: 0.375 has exponent -1 and 51 trailing zeros, and -1 - 53 + 51 =
  // -3 means 3 places. Zero returned at the top, so a set bit is there to be found.
  const auto mantissa = std::uint64_t(std::ldexp(std::frexp(magnitude, &exponent), 53));
  if (exponent - 53 + std::countr_zero(mantissa) >= -23) {
    std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 16);
    // In the scientific form the first digit is at index 0 and the point at index 1, so from the
    // second on, the n-th digit stands at index n. Indexes 16 and 17 are therefore the 16th and
    // 17th digits.
    if (buffer[16] == '5' && buffer[17] == '0')
      return int(QString::number(value, 'g', 15).size());
  }
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return int(r.ptr - buffer);
}

bool QorSpreadsheetWriter::writeNumber(int row, int column, double value, int style)
{
  if (!d->place(row, column))
    return false;
  // Neither format has a cell value for them: a spreadsheet program would
  // read the text written as a string or refuse the file.
  if (!std::isfinite(value))
    return d->fail(Internal::QorSpreadsheetWriterImpl::NoNumberText(row, column, value));
  if (d->format == Format::Xlsx) {
    // Only the length is needed here, as libxlsxwriter makes the number's text itself.
    d->noteWidth(column, numberTextLength(value));
    const lxw_error e =
        worksheet_write_number(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value, d->xlsxFormat(style));
    return e == LXW_NO_ERROR || d->failXlsx(e, row, column);
  }
  // One text serves as both the stored value and the measure of the width, so an .ods keeps 15
  // significant digits of a number.
  const QString text = QString::number(value, 'g', 15);
  d->noteWidth(column, text.size());
  d->odsStartCell(style, QStringLiteral("float"));
  d->rowXml->writeAttribute(QStringLiteral("office:value"), text);
  d->rowXml->writeEndElement();
  return true;
}

bool QorSpreadsheetWriter::writeDateTime(int row, int column, const QDateTime& value, int style)
{
  // An invalid date becomes an empty cell that keeps its style.
  if (!value.isValid())
    return writeBlank(row, column, style);
  if (d->format == Format::Xlsx) {
    // A day the 1900 date system has no serial for is written as its text.
    if (const std::optional<double> serial = SheetSerialOf(value))
      return writeNumber(row, column, *serial, style);
    return writeString(row, column, SheetTextOfDateTime(value), style);
  }
  // The cell is placed only here and not at the top: the calls above place it themselves, and
  // placing the same cell twice is refused.
  if (!d->place(row, column))
    return false;
  d->noteWidth(column, 19);
  d->odsStartCell(style, QStringLiteral("date"));
  d->rowXml->writeAttribute(QStringLiteral("office:date-value"), OdsDateValue(value));
  d->rowXml->writeEndElement();
  return true;
}

bool QorSpreadsheetWriter::writeTime(int row, int column, QTime time, int style)
{
  if (!time.isValid())
    return writeBlank(row, column, style);
  // The time as a fraction of a day: 06:00 is 21600000 ms of 86400000, written as 0.25. The style
  // has to show it as a time.
  if (d->format == Format::Xlsx)
    return writeNumber(row, column, time.msecsSinceStartOfDay() / 86400000.0, style);
  // An .ods takes the time as a moment on 30 December 1899, the usual day zero of spreadsheets, so
  // it goes through the same date cell as any other moment.
  return writeDateTime(row, column, WallClockDateTime(QDate(1899, 12, 30), time), style);
}

// Writes the formula and, when given, its last result, which a reader can show without computing.
// The formula comes in spreadsheet notation with its "="; only the .ods branch translates it.
bool QorSpreadsheetWriter::writeFormula(int row, int column, const QString& formula, int style,
                                        std::optional<double> value)
{
  if (!d->place(row, column))
    return false;
  // The result's length is not known, so the formula's own length serves as the width, up to 12
  // characters, to keep a long formula from stretching the column.
  d->noteWidth(column, std::min<qsizetype>(formula.size(), 12));
  // A kept value that is no number is kept as the error a spreadsheet
  // program gives such a result (an .ods keeps none: its readers compute the
  // formula).
  const bool noNumber = value && !std::isfinite(*value);
  if (noNumber && d->format == Format::Ods)
    value.reset();
  if (d->format == Format::Xlsx) {
    const QByteArray text = formula.toUtf8();
    const lxw_error e = noNumber ? worksheet_write_formula_str(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                               text.constData(), d->xlsxFormat(style), "#NUM!")
                        : value ? worksheet_write_formula_num(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                            text.constData(), d->xlsxFormat(style), *value)
                              : worksheet_write_formula(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                        text.constData(), d->xlsxFormat(style));
    return e == LXW_NO_ERROR || d->failXlsx(e, row, column);
  }
  // The value type goes out only together with a value; without one the cell holds just the
  // formula.
  d->odsStartCell(style, value ? QStringLiteral("float") : QString());
  if (value)
    d->rowXml->writeAttribute(QStringLiteral("office:value"), QString::number(*value, 'g', 15));
  d->rowXml->writeAttribute(QStringLiteral("table:formula"), openFormula(formula));
  d->rowXml->writeEndElement();
  return true;
}

// An empty cell that carries a style. It notes no width, and libxlsxwriter leaves out a blank cell
// that has no format.
bool QorSpreadsheetWriter::writeBlank(int row, int column, int style)
{
  if (!d->place(row, column))
    return false;
  if (d->format == Format::Xlsx) {
    const lxw_error e =
        worksheet_write_blank(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), d->xlsxFormat(style));
    return e == LXW_NO_ERROR || d->failXlsx(e, row, column);
  }
  d->odsStartCell(style, QString());
  d->rowXml->writeEndElement();
  return true;
}

namespace Internal::QorSpreadsheetWriterImpl {

// Writes one whole entry from memory, compressed unless store is set. The conditions run in order,
// so a failed step leaves out those after it and the caller gets false.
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
  // Turns false at the first failed write. writeOds checks it in its loops to stop copying rows
  // into an entry that can no longer be completed.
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

// Has to name each part writeOds puts in the package besides the mimetype and the manifest itself;
// a new part needs an entry here.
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
  // An error number left by an earlier call would otherwise be reported as the cause of a failure
  // here.
  errno = 0;
  zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  if (!zip)
    return failWriting(errno);
  // OpenDocument wants the mimetype as the first entry and uncompressed, so that the file's kind
  // can be read at a fixed place.
  bool ok = zipPart(zip, "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true) &&
            zipPart(zip, "META-INF/manifest.xml", Manifest);
  if (ok) {
    // styles.xml holds just the Default cell style, the parent that the styles in content.xml
    // name.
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
    // Starts at 1 because style 0 is the default, for which cells carry no style name. The data
    // style is written before the cell style that refers to it, and is named only when
    // writeDataStyle really wrote one.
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
        // Names a column style by sheet and column, both from 1: the third column of the second
        // sheet is "co2_3". The table-column elements below have to build the same name.
        x.writeAttribute(NsStyle, QStringLiteral("name"), QStringLiteral("co%1_%2").arg(si + 1).arg(c + 1));
        x.writeAttribute(NsStyle, QStringLiteral("family"), QStringLiteral("table-column"));
        x.writeStartElement(NsStyle, QStringLiteral("table-column-properties"));
        // A column without a known width is taken as 10 characters. At 0.21 cm each that makes
        // 2.100cm, and a width of 12 makes 2.520cm.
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
        // Each column gets its own element even when neighbours look alike, so the position in the
        // list is the column number.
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
        // Goes straight to the device, past the XML writer, because the fragment is finished
        // markup and would be escaped if written as text. Its prefixes are bound by
        // declareNamespaces on the root.
        dev.write(chunk);
      }
      x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    ok = dev.ok && !x.hasError();
    // The entry is closed first and the flag tested second, so closing also happens after a failed
    // write.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  }
  // Taken before zipClose, whose own calls could overwrite the error number of the failure that
  // came first.
  const int cause = errno;
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  return ok || failWriting(cause ? cause : errno);
}

// Ends the last sheet, completes the temporary file and gives it the target's name. On any failure
// the temporary file is removed and the target is left as it was. It works once per open:
// afterwards opened is false and another call reports that no file is open.
bool QorSpreadsheetWriter::finish()
{
  if (!d->opened)
    return d->fail(QStringLiteral("няма отворен файл"));
  // A workbook needs at least one sheet, so an empty one is added when the caller made none.
  if (d->sheets == 0 && !d->failed)
    addSheet(QString());
  d->closeSheet();
  d->opened = false;
  if (d->format == Format::Xlsx) {
    // A file that cannot be written leaves its system error behind.
    errno = 0;
    // Closing frees the workbook also when it fails, so the pointer is cleared whatever the
    // result; otherwise the destructor would close it a second time. It is called after an earlier
    // failure too, since nothing else frees it.
    const lxw_error e = workbook_close(d->book);
    const int cause = errno;
    d->book = nullptr;
    if (e != LXW_NO_ERROR)
      d->failXlsx(e, 0, 0, cause);
  } else if (!d->failed) {
    d->writeOds(d->part->fileName());
  }
  // An existing file is not replaced: the check stands just before the rename and turns it into a
  // failure with its own text.
  if (!d->failed && QFileInfo::exists(d->target))
    d->fail(QStringLiteral("файлът \"%1\" вече съществува").arg(d->target));
  if (!d->failed && !d->part->rename(d->target))
    d->failWriting(errno);
  if (d->failed) {
    d->part->remove();
    return false;
  }
  // After the rename the object stands for the target itself, and its automatic removal would
  // delete the finished file.
  d->part->setAutoRemove(false);
  return true;
}

QString QorSpreadsheetWriter::errorText() const
{
  if (d->reason.isEmpty())
    return d->message;
  return d->message + QLatin1Char('\n') + d->reason;
}

namespace Internal::QorSpreadsheetWriterImpl {

// The same rule as in writeString: control characters other than line feed and tab are dropped, as
// XML 1.0 does not allow them.
QString cleanCellText(const QString& text)
{
  QString clean = text;
  clean.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'); });
  return clean;
}

// Letters work as base 26 without a zero, hence the minus 1 in both steps. For 28, 27 % 26 = 1
// gives B and 27 / 26 = 1 leaves column 1, which gives A in front: "AB". Column 26 gives "Z" and
// ends there.
QString xlsxColumnName(int column)
{
  QString name;
  for (; column > 0; column = (column - 1) / 26)
    name.prepend(QChar('A' + (column - 1) % 26));
  return name;
}

// The prefix comes with its colon, or empty when there is none, so callers can put it before a
// local name as it is: "x:sheetData" gives "x:" and from it "x:row".
QString prefixOf(const QXmlStreamReader& r)
{
  const QString q = r.qualifiedName().toString();
  const qsizetype colon = q.indexOf(QLatin1Char(':'));
  return colon < 0 ? QString() : q.left(colon + 1);
}

// Writes the token the reader stands on as the file has it. The reader runs
// without namespace processing, so names keep their prefixes and namespace
// declarations come as attributes.
void copyToken(const QXmlStreamReader& r, QXmlStreamWriter& w)
{
  switch (r.tokenType()) {
  case QXmlStreamReader::StartDocument:
    // The standalone mark has its own form of writeStartDocument, so it is kept only by asking for
    // it here. A file without an XML declaration gets version 1.0.
    if (r.isStandaloneDocument())
      w.writeStartDocument(r.documentVersion().isEmpty() ? QStringLiteral("1.0") : r.documentVersion().toString(), true);
    else
      w.writeStartDocument(r.documentVersion().isEmpty() ? QStringLiteral("1.0") : r.documentVersion().toString());
    break;
  case QXmlStreamReader::EndDocument:
    w.writeEndDocument();
    break;
  case QXmlStreamReader::StartElement:
    w.writeStartElement(r.qualifiedName().toString());
    for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations())
      w.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix().toString(),
                       ns.namespaceUri().toString());
    for (const QXmlStreamAttribute& a : r.attributes())
      w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    break;
  case QXmlStreamReader::EndElement:
    w.writeEndElement();
    break;
  case QXmlStreamReader::Characters:
    if (r.isCDATA())
      w.writeCDATA(r.text().toString());
    else
      w.writeCharacters(r.text().toString());
    break;
  case QXmlStreamReader::Comment:
    w.writeComment(r.text().toString());
    break;
  case QXmlStreamReader::DTD:
    w.writeDTD(r.text().toString());
    break;
  case QXmlStreamReader::EntityReference:
    w.writeEntityReference(r.name().toString());
    break;
  case QXmlStreamReader::ProcessingInstruction:
    w.writeProcessingInstruction(r.processingInstructionTarget().toString(), r.processingInstructionData().toString());
    break;
  default:
    break;
  }
}

// Skips the element the reader stands on (its start read) up to its end.
void skipElement(QXmlStreamReader& r)
{
  // Ends with the reader on the element's end tag, which is thereby used up: the caller goes on
  // with the next token, and writes an end element itself if it wrote the start. Broken XML makes
  // atEnd true and ends the loop, leaving the error for the caller to find.
  int depth = 1;
  while (depth > 0 && !r.atEnd()) {
    r.readNext();
    if (r.isStartElement())
      ++depth;
    else if (r.isEndElement())
      --depth;
  }
}

// Copies the element the reader stands on (its start read) up to its end.
void copyElement(QXmlStreamReader& r, QXmlStreamWriter& w)
{
  copyToken(r, w);
  // The end tag is copied as well, so the writer is back at the depth it had before the element.
  int depth = 1;
  while (depth > 0 && !r.atEnd()) {
    r.readNext();
    if (r.isStartElement())
      ++depth;
    else if (r.isEndElement())
      --depth;
    copyToken(r, w);
  }
}

// The style a cell is written with: a derived style the file cannot hold
// (an .xlsx without styles part) falls back to its base.
int writtenStyle(const QorSheetModel& model, int style, bool derivedWritten)
{
  // With 10 formats in the file, style 12 is the third derived style; if the derived ones are not
  // written, its base is used instead. A number beyond the derived list gives -1, no style.
  const int first = model.firstDerivedStyle();
  if (style >= first && !derivedWritten) {
    const auto& derived = model.derivedStyles();
    return style - first < int(derived.size()) ? derived[std::size_t(style - first)].base : -1;
  }
  return style;
}

bool writeXlsxRows(QXmlStreamWriter& w, const QString& prefix, const QorSheetModel& model, bool derivedWritten,
                   QString& error)
{
  for (int r = 1; r <= model.rowCount(); ++r) {
    const QorSheetRow& row = model.rows[std::size_t(r - 1)];
    // Rows with neither cells nor attributes are left out. The written r attribute carries the
    // real number, so the following rows keep their places.
    if (row.cells.empty() && row.attributes.isEmpty())
      continue;
    w.writeStartElement(prefix + QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("r"), QString::number(r));
    for (const auto& [name, value] : row.attributes)
      w.writeAttribute(name, value);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const QorSheetCell& cell = row.cells[c];
      const int style = writtenStyle(model, cell.style, derivedWritten);
      // An empty cell is written only for its style; gaps need no filler because each cell carries
      // its address.
      if (cell.isEmpty() && style < 0)
        continue;
      w.writeStartElement(prefix + QStringLiteral("c"));
      w.writeAttribute(QStringLiteral("r"), xlsxColumnName(int(c) + 1) + QString::number(r));
      if (style >= 0)
        w.writeAttribute(QStringLiteral("s"), QString::number(style));
      switch (cell.kind) {
      case QorSheetCell::Kind::Empty:
        break;
      case QorSheetCell::Kind::Number:
        // 17 significant digits bring a double back exactly, so a number the caller did not touch
        // is not changed by the copy.
        w.writeTextElement(prefix + QStringLiteral("v"), QString::number(cell.number, 'g', 17));
        break;
      case QorSheetCell::Kind::Boolean:
        // Attributes have to be written before the first child element, which closes the start
        // tag; that is why the type precedes the value in each case.
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
        w.writeTextElement(prefix + QStringLiteral("v"), cell.number != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        break;
      case QorSheetCell::Kind::Error:
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("e"));
        w.writeTextElement(prefix + QStringLiteral("v"), cell.text);
        break;
      case QorSheetCell::Kind::Formula:
        // Drops the leading "=", which the f element does without: "=SUM(A1:A3)" is stored as
        // "SUM(A1:A3)". No result is stored, so it has to be computed when the file is opened.
        w.writeTextElement(prefix + QStringLiteral("f"), cleanCellText(cell.text.mid(1)));
        break;
      // Strings stand in the cell itself, so the workbook's shared string table need not be
      // changed. Date and Time cells, which are .ods kinds, would be written here as their text.
      default: {
        const QString text = cleanCellText(cell.text);
        // Measured after cleaning, so characters that are not written do not count towards the
        // limit.
        if (text.size() > kXlsxCellTextMax) {
          error = xlsxTextTooLong(r, int(c) + 1);
          return false;
        }
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        w.writeStartElement(prefix + QStringLiteral("is"));
        w.writeStartElement(prefix + QStringLiteral("t"));
        // Without this, spaces at the start and end of the text could be lost when the file is
        // read.
        w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w.writeCharacters(text);
        w.writeEndElement();
        w.writeEndElement();
        break;
      }
      }
      w.writeEndElement();
    }
    w.writeEndElement();
  }
  return true;
}

// The worksheet part with its rows replaced by the model's (the used-range
// hint left out: the reader of the file works it out).
bool rewriteXlsxSheet(const QByteArray& in, const QorSheetModel& model, bool derivedWritten, QByteArray& out,
                      QString& error)
{
  QXmlStreamReader r(in);
  // Names then come with their prefixes as written and go out the same way; the writer would
  // otherwise declare namespaces under prefixes of its own.
  r.setNamespaceProcessing(false);
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(false);
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError())
      break;
    if (r.isStartElement() && r.name() == QLatin1String("dimension")) {
      skipElement(r);
      continue;
    }
    if (r.isStartElement() && r.qualifiedName().endsWith(QLatin1String("sheetData"))) {
      // The start tag is copied with its attributes, the model's rows follow, the old content is
      // skipped and the end tag is written by hand because skipElement has used it up. The prefix
      // is read before skipping, while the reader still stands on the start tag.
      copyToken(r, w);
      if (!writeXlsxRows(w, prefixOf(r), model, derivedWritten, error))
        return false;
      skipElement(r);
      w.writeEndElement();
      continue;
    }
    copyToken(r, w);
  }
  if (r.hasError()) {
    error = QStringLiteral("sheet: ") + r.errorString();
    return false;
  }
  return true;
}

// The styles part with the model's derived cell formats appended to cellXfs
// (a link font, a number format), numbered from the model's style count.
bool addXlsxStyles(const QByteArray& in, const QorSheetModel& model, QByteArray& out, QString& error)
{
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(in, &error, QorXmlNode::Comments::Keep);
  if (!root) {
    error = QStringLiteral("styles: ") + error;
    return false;
  }
  // The root's prefix with its colon, or empty. Elements looked up or made below need it, so that
  // they belong to the same namespace as the rest of the part.
  const QString p = root->name().contains(QLatin1Char(':')) ? root->name().section(QLatin1Char(':'), 0, 0) + QLatin1Char(':')
                                                            : QString();
  const auto child = [&](const QString& local, int index) -> QorXmlNode* {
    QorXmlNode* parent = root->firstChildElement(p + local);
    if (!parent) {
      // The sections stand in a fixed order; a missing one goes before the first that follows it.
      static const QStringList order{QStringLiteral("numFmts"), QStringLiteral("fonts"), QStringLiteral("fills"),
                                     QStringLiteral("borders"), QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs")};
      int at = root->childCount();
      for (int i = 0; i < root->childCount(); ++i) {
        const QorXmlNode* n = root->child(i);
        // A section that is not in the list has index -1 and is passed over. A missing numFmts
        // thus goes before fonts, and a section with nothing listed after it goes to the end.
        if (n->isElement() && order.indexOf(n->localName()) > order.indexOf(local)) {
          at = i;
          break;
        }
      }
      parent = root->insertChild(at, std::make_unique<QorXmlNode>(p + local));
    }
    (void)index;
    return parent;
  };
  QorXmlNode* numFmts = child(QStringLiteral("numFmts"), 0);
  QorXmlNode* fonts = child(QStringLiteral("fonts"), 1);
  QorXmlNode* cellXfs = child(QStringLiteral("cellXfs"), 5);
  // Both lists are taken before anything is appended, so a base index or font number means an
  // entry of the source file and not one added in the loop.
  const QList<QorXmlNode*> xfs = cellXfs->childElements();
  const QList<QorXmlNode*> fontList = fonts->childElements();
  // Number formats are numbered in int range: a number beyond it, or one
  // that leaves no room for the formats added, is refused.
  const QString outOfRange = QStringLiteral("Номерът на числов формат \"%1\" в стиловете е извън допустимия обхват.");
  // Numbers below 164 are kept for built-in formats, so the first own one is 164, or one above the
  // highest in the file: 170 gives 171. The counter is 64 bits wide, so adding 1 to the largest
  // int does not overflow.
  qint64 nextFormat = 164;
  QHash<QString, int> formatIds;
  for (const QorXmlNode* f : numFmts->childElements()) {
    const QString text = f->attribute(QStringLiteral("numFmtId"));
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9]+\\s*$"));
    // The pattern tells a number too large even for 64 bits, which is refused, from a text that is
    // no number at all, which is not treated as out of range.
    if ((!ok && number.match(text).hasMatch()) || id > std::numeric_limits<int>::max() || id < std::numeric_limits<int>::min()) {
      error = outOfRange.arg(text);
      return false;
    }
    nextFormat = std::max(nextFormat, id + 1);
    formatIds.insert(f->attribute(QStringLiteral("formatCode")), int(id));
  }
  int fontCount = int(fontList.size());
  for (const QorSheetModel::Derived& d : model.derivedStyles()) {
    std::unique_ptr<QorXmlNode> xf;
    // A derived format starts as a copy of its base, so fill, border and alignment stay. Without a
    // usable base it copies the first format, and only a file without any gets a fresh one.
    if (d.base >= 0 && d.base < xfs.size())
      xf = xfs.at(d.base)->clone();
    else if (!xfs.isEmpty())
      xf = xfs.first()->clone();
    else {
      xf = std::make_unique<QorXmlNode>(p + QStringLiteral("xf"));
      xf->setAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
      xf->setAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
      xf->setAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
      xf->setAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
    }
    if (d.link) {
      const int baseFont = xf->attribute(QStringLiteral("fontId")).toInt();
      // The font is copied and changed under a new number, because other cell formats may share
      // the original. Its own underline and colour are taken out first, so that each occurs once.
      std::unique_ptr<QorXmlNode> font = baseFont >= 0 && baseFont < fontList.size()
                                             ? fontList.at(baseFont)->clone()
                                             : std::make_unique<QorXmlNode>(p + QStringLiteral("font"));
      for (const QString& gone : {QStringLiteral("u"), QStringLiteral("color")})
        while (QorXmlNode* n = font->firstChildElement(p + gone))
          font->takeChild(n);
      font->insertChild(0, std::make_unique<QorXmlNode>(p + QStringLiteral("u")));
      auto color = std::make_unique<QorXmlNode>(p + QStringLiteral("color"));
      color->setAttribute(QStringLiteral("rgb"), QStringLiteral("FF0563C1"));
      font->insertChild(1, std::move(color));
      fonts->appendChild(std::move(font));
      // The appended font's index is the count before it: with 5 fonts in the file the first added
      // one is number 5.
      xf->setAttribute(QStringLiteral("fontId"), fontCount++);
      xf->setAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
    }
    if (!d.numberFormat.isEmpty()) {
      // A code the file already has, or one added for an earlier derived style, is used again, so
      // two styles with "DD.MM.YYYY" share one number format.
      int id = formatIds.value(d.numberFormat, -1);
      if (id < 0) {
        if (nextFormat > std::numeric_limits<int>::max()) {
          error = outOfRange.arg(nextFormat);
          return false;
        }
        id = int(nextFormat++);
        formatIds.insert(d.numberFormat, id);
        QorXmlNode* f = numFmts->appendElement(p + QStringLiteral("numFmt"));
        f->setAttribute(QStringLiteral("numFmtId"), id);
        f->setAttribute(QStringLiteral("formatCode"), d.numberFormat);
      }
      xf->setAttribute(QStringLiteral("numFmtId"), id);
      xf->setAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    }
    // The order of derivedStyles is kept, and it is what makes the cells' numbers right: the
    // derived style i lands at the model's style count plus i, provided that count is the number
    // of formats in this part.
    cellXfs->appendChild(std::move(xf));
  }
  numFmts->setAttribute(QStringLiteral("count"), int(numFmts->childElements().size()));
  fonts->setAttribute(QStringLiteral("count"), fontCount);
  cellXfs->setAttribute(QStringLiteral("count"), int(cellXfs->childElements().size()));
  // The section may have been made above only to be searched. An empty one is taken out again.
  if (numFmts->childElements().isEmpty())
    root->takeChild(numFmts);
  out = root->toDocument();
  return true;
}

// A part of the package without the elements that name the calculation
// chain (its relationship, its content type).
QByteArray withoutCalcChain(const QByteArray& in)
{
  // The calculation chain lists the cells that hold formulas, and replaced rows can make that list
  // wrong; spreadsheet programs build it anew. writeSheetModel drops the part itself, and here the
  // references to it go. A part that does not mention it is returned byte for byte, without a pass
  // through the XML classes.
  if (!in.contains("calcChain"))
    return in;
  QXmlStreamReader r(in);
  r.setNamespaceProcessing(false);
  QByteArray out;
  QXmlStreamWriter w(&out);
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const auto a = r.attributes();
      if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/calcChain")) ||
          a.value(QLatin1String("PartName")).endsWith(QLatin1String("calcChain.xml"))) {
        skipElement(r);
        continue;
      }
    }
    copyToken(r, w);
  }
  // A part that cannot be read as XML is passed on as it came instead of cut off at the error.
  return r.hasError() ? in : out;
}

void writeOdsCell(QXmlStreamWriter& w, const QorSheetModel& model, const QorSheetCell& cell, int style, int repeat)
{
  w.writeStartElement(QStringLiteral("table:table-cell"));
  if (repeat > 1)
    w.writeAttribute(QStringLiteral("table:number-columns-repeated"), QString::number(repeat));
  if (style >= 0) {
    const int first = model.firstDerivedStyle();
    // Numbers below the first derived one are looked up in styleNames; the rest are named by
    // position. With 5 names, style 6 is "QorDerived2". writeOdsDerivedStyles gives the styles the
    // same names.
    w.writeAttribute(QStringLiteral("table:style-name"),
                     style < first ? model.styleNames.value(style) : QStringLiteral("QorDerived%1").arg(style - first + 1));
  }
  switch (cell.kind) {
  case QorSheetCell::Kind::Empty:
    break;
  case QorSheetCell::Kind::Number:
    w.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("float"));
    w.writeAttribute(QStringLiteral("office:value"), QString::number(cell.number, 'g', 17));
    break;
  case QorSheetCell::Kind::Boolean:
    w.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("boolean"));
    w.writeAttribute(QStringLiteral("office:boolean-value"), cell.number != 0 ? QStringLiteral("true") : QStringLiteral("false"));
    break;
  case QorSheetCell::Kind::Date:
    w.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("date"));
    w.writeAttribute(QStringLiteral("office:date-value"), cell.text);
    break;
  case QorSheetCell::Kind::Time:
    w.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("time"));
    w.writeAttribute(QStringLiteral("office:time-value"), cell.text);
    break;
  case QorSheetCell::Kind::Formula:
    // A formula that came from the file already has its namespace and is kept letter for letter;
    // one set by the caller as "=..." is translated. No result is stored with either.
    w.writeAttribute(QStringLiteral("table:formula"),
                     cell.text.startsWith(QLatin1String("of:")) || cell.text.startsWith(QLatin1String("oooc:"))
                         ? cell.text
                         : openFormula(cleanCellText(cell.text)));
    break;
  default: {
    w.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
    for (const QString& line : cleanCellText(cell.text).split(QLatin1Char('\n')))
      w.writeTextElement(QStringLiteral("text:p"), line);
    break;
  }
  }
  w.writeEndElement();
}

void writeOdsRows(QXmlStreamWriter& w, const QorSheetModel& model)
{
  for (const QorSheetRow& row : model.rows) {
    w.writeStartElement(QStringLiteral("table:table-row"));
    for (const auto& [name, value] : row.attributes)
      w.writeAttribute(name, value);
    // A table row has to hold at least one cell, so an empty row gets one without a style.
    if (row.cells.empty())
      writeOdsCell(w, model, QorSheetCell(), -1, 1);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const QorSheetCell& cell = row.cells[c];
      // Runs of empty cells of one style are written once.
      int repeat = 1;
      // Only empty cells are joined, and c moves along with the count: three empty cells of style
      // 2 become one element repeated 3 times, and the loop goes on behind them. Equal cells with
      // content are written one by one.
      if (cell.isEmpty())
        while (c + 1 < row.cells.size() && row.cells[c + 1].isEmpty() && row.cells[c + 1].style == cell.style) {
          ++repeat;
          ++c;
        }
      writeOdsCell(w, model, cell, cell.style, repeat);
    }
    w.writeEndElement();
  }
}

// The namespaces in scope (prefix -> URI) with those the element the reader
// stands on declares added (the reader runs without namespace processing).
QHash<QString, QString> withDeclarations(const QXmlStreamReader& r, QHash<QString, QString> scope)
{
  // The scope is taken by value, so the parent's stays as it is and can be used again when the
  // element ends. Declarations are looked for in both forms in which the reader may give them; 6
  // is the length of "xmlns:".
  for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations())
    scope.insert(ns.prefix().toString(), ns.namespaceUri().toString());
  for (const QXmlStreamAttribute& a : r.attributes()) {
    const QString name = a.qualifiedName().toString();
    if (name.startsWith(QLatin1String("xmlns:")))
      scope.insert(name.mid(6), a.value().toString());
  }
  return scope;
}

// Declares on the element just started each of the prefixes whose
// OpenDocument namespace the scope does not bind to it, so that what the
// writer adds under them is well-formed whatever the model declares.
void declareMissing(QXmlStreamWriter& w, const QHash<QString, QString>& scope, const QStringList& prefixes)
{
  static const QHash<QString, QString> known{{QStringLiteral("office"), NsOffice}, {QStringLiteral("style"), NsStyle},
                                             {QStringLiteral("text"), NsText},     {QStringLiteral("table"), NsTable},
                                             {QStringLiteral("fo"), NsFo}};
  for (const QString& prefix : prefixes) {
    // Has to be called right after the start element, while attributes can still be added. A
    // prefix bound to another URI is declared again too, which holds for this element and what is
    // inside it.
    if (scope.value(prefix) != known.value(prefix))
      w.writeAttribute(QStringLiteral("xmlns:") + prefix, known.value(prefix));
  }
}

// A cell style of the automatic styles, kept to derive styles from.
struct OdsStyle {
  // All attributes in file order, with the namespace declarations and the style's own name and
  // family; writeOdsDerivedStyles leaves out those that it writes itself.
  QList<QPair<QString, QString>> attributes;
  QByteArray inner; // the style's child elements as written
};

// The derived styles, written inside the automatic styles whose namespaces
// in scope are given.
void writeOdsDerivedStyles(QXmlStreamWriter& w, const QorSheetModel& model, const QHash<QString, OdsStyle>& automatic,
                           const QHash<QString, QString>& scope)
{
  const auto& derived = model.derivedStyles();
  for (std::size_t i = 0; i < derived.size(); ++i) {
    const QorSheetModel::Derived& d = derived[i];
    const QString name = QStringLiteral("QorDerived%1").arg(i + 1);
    const QString dataStyle = QStringLiteral("QorDerivedN%1").arg(i + 1);
    // The data style is written on its own with the namespaces it uses declared on it.
    QByteArray dataXml;
    bool hasData = false;
    if (!d.numberFormat.isEmpty()) {
      QXmlStreamWriter data(&dataXml);
      declareNamespaces(data);
      // A general code writes nothing and gives false; the derived style then keeps the data style
      // of its base.
      hasData = writeDataStyle(data, dataStyle, d.numberFormat);
    }
    if (hasData) {
      w.writeCharacters(QString()); // closes an open start tag before the data style
      // Written to the device directly, as finished markup. The data style must stand beside the
      // cell style and not within it, so this happens before the style element is started.
      w.device()->write(dataXml);
    }
    const QString baseName = d.base >= 0 ? model.styleNames.value(d.base) : QString();
    const bool copiesBase = automatic.contains(baseName);
    w.writeStartElement(QStringLiteral("style:style"));
    QStringList wanted{QStringLiteral("style")};
    if (d.link)
      wanted << QStringLiteral("fo");
    if (copiesBase) {
      // A prefix the copied style declares itself stays as it declares it.
      for (const auto& [attr, value] : automatic.value(baseName).attributes) {
        // The copied attributes bring these declarations along further down; declaring them here
        // too would put the same attribute on the element twice, which is not well-formed.
        if (attr.startsWith(QLatin1String("xmlns:")))
          wanted.removeAll(attr.mid(6));
      }
    }
    declareMissing(w, scope, wanted);
    w.writeAttribute(QStringLiteral("style:name"), name);
    w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
    QByteArray inner;
    if (copiesBase) {
      // An automatic style cannot be a parent: its attributes and properties are copied.
      const OdsStyle& base = automatic.value(baseName);
      for (const auto& [attr, value] : base.attributes) {
        // Name and family are already written, and the base's data style gives way when there is a
        // new one, since an attribute may occur only once.
        if (attr != QLatin1String("style:name") && attr != QLatin1String("style:family") &&
            !(hasData && attr == QLatin1String("style:data-style-name")))
          w.writeAttribute(attr, value);
      }
      inner = base.inner;
    } else if (!baseName.isEmpty()) {
      // The name is not among the automatic styles, so it is taken as a common style, which can be
      // a parent and needs no copying.
      w.writeAttribute(QStringLiteral("style:parent-style-name"), baseName);
    }
    if (hasData)
      w.writeAttribute(QStringLiteral("style:data-style-name"), dataStyle);
    static const QString linkAttributes =
        QStringLiteral(" fo:color=\"#0563c1\" style:text-underline-style=\"solid\" style:text-underline-width=\"auto\""
                       " style:text-underline-color=\"font-color\"");
    bool linkWritten = false;
    if (d.link && inner.contains("<style:text-properties")) {
      // The base's text look stays; its colour and underline give way to the link's.
      static const QRegularExpression own(QStringLiteral("\\s(fo:color|style:text-underline-[a-z-]+)=\"[^\"]*\""));
      // The kept children were written by QXmlStreamWriter with double quotes around the values,
      // which is the form the pattern looks for.
      QString text = QString::fromUtf8(inner).remove(own);
      text.replace(QStringLiteral("<style:text-properties"), QStringLiteral("<style:text-properties") + linkAttributes);
      inner = text.toUtf8();
      linkWritten = true;
    }
    if (!inner.isEmpty()) {
      w.writeCharacters(QString()); // closes the start tag before the copied children
      w.device()->write(inner);
    }
    // The base has no text properties to extend, so an element of its own is added behind any
    // copied children.
    if (d.link && !linkWritten) {
      w.writeEmptyElement(QStringLiteral("style:text-properties"));
      w.writeAttribute(QStringLiteral("fo:color"), QStringLiteral("#0563c1"));
      w.writeAttribute(QStringLiteral("style:text-underline-style"), QStringLiteral("solid"));
      w.writeAttribute(QStringLiteral("style:text-underline-width"), QStringLiteral("auto"));
      w.writeAttribute(QStringLiteral("style:text-underline-color"), QStringLiteral("font-color"));
    }
    w.writeEndElement();
  }
}

// content.xml with the rows of the table at tableIndex replaced by the
// model's and the model's derived styles added to the automatic styles.
bool rewriteOdsContent(const QByteArray& in, int tableIndex, const QorSheetModel& model, QByteArray& out,
                       QString& error)
{
  QXmlStreamReader r(in);
  r.setNamespaceProcessing(false);
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(false);
  QHash<QString, OdsStyle> automatic;
  bool inAutomatic = false;
  bool stylesWritten = false;
  // Counts the tables from 0 in document order, to meet the index that the workbook gives for the
  // sheet's name.
  int tableNo = -1;
  // The namespaces in scope of each open element, the document's outside them.
  std::vector<QHash<QString, QString>> scopes(1);
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError())
      break;
    if (r.isStartElement())
      scopes.push_back(withDeclarations(r, scopes.back()));
    // The scope of the element the token starts or ends.
    const QHash<QString, QString> scope = scopes.back();
    if (r.isEndElement() && scopes.size() > 1)
      scopes.pop_back();
    if (r.isStartElement() && r.qualifiedName() == QLatin1String("office:automatic-styles")) {
      inAutomatic = true;
      copyToken(r, w);
      continue;
    }
    if (inAutomatic && r.isStartElement() && r.qualifiedName() == QLatin1String("style:style")) {
      // The main loop will not see this element's end tag, so its scope has to be taken off here
      // or the stack would stay one too deep.
      scopes.pop_back(); // the style is read to its end here
      OdsStyle style;
      for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations())
        style.attributes.append({QStringLiteral("xmlns:") + ns.prefix().toString(), ns.namespaceUri().toString()});
      for (const QXmlStreamAttribute& a : r.attributes())
        style.attributes.append({a.qualifiedName().toString(), a.value().toString()});
      const QString name = r.attributes().value(QLatin1String("style:name")).toString();
      // The style is copied as it stands and its children are kept as text.
      copyToken(r, w);
      QXmlStreamWriter innerWriter(&style.inner);
      int depth = 1;
      while (depth > 0 && !r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
          ++depth;
        else if (r.isEndElement())
          --depth;
        copyToken(r, w);
        // The style's own end tag brings depth to 0 and is kept out, so inner holds just the
        // children and can be put inside another style element.
        if (depth > 0)
          copyToken(r, innerWriter);
      }
      automatic.insert(name, style);
      continue;
    }
    // The derived styles go in at the end of the section, when all automatic styles they may copy
    // have been collected.
    if (inAutomatic && r.isEndElement() && r.qualifiedName() == QLatin1String("office:automatic-styles")) {
      inAutomatic = false;
      writeOdsDerivedStyles(w, model, automatic, scope);
      stylesWritten = true;
      copyToken(r, w);
      continue;
    }
    if (r.isStartElement() && r.qualifiedName() == QLatin1String("office:body") && !stylesWritten &&
        !model.derivedStyles().empty()) {
      // Written before the body, in the scope of the body's parent.
      w.writeStartElement(QStringLiteral("office:automatic-styles"));
      // The top of the stack already belongs to the body, whose start tag is not written yet, so
      // the entry below it is the scope the new section stands in.
      writeOdsDerivedStyles(w, model, automatic, scopes[scopes.size() - 2]);
      w.writeEndElement();
      stylesWritten = true;
    }
    if (r.isStartElement() && r.qualifiedName() == QLatin1String("table:table") && ++tableNo == tableIndex) {
      scopes.pop_back(); // the table is read to its end here
      copyToken(r, w);
      // The rows written name cells, values and paragraphs under these prefixes.
      declareMissing(w, scope, {QStringLiteral("office"), QStringLiteral("table"), QStringLiteral("text")});
      bool rowsWritten = false;
      int depth = 1;
      while (depth > 0 && !r.atEnd()) {
        r.readNext();
        if (r.isEndElement()) {
          --depth;
          // Reached without rows written when the table had none; the model's then go in right
          // before its end tag.
          if (depth == 0 && !rowsWritten)
            writeOdsRows(w, model);
          copyToken(r, w);
          continue;
        }
        const QStringView name = r.name();
        // The first row or group of rows is replaced by all of the model's rows, and the later
        // ones are skipped. What stands before it, such as the columns, is thus copied first and
        // keeps its place.
        if (r.isStartElement() && (name == QLatin1String("table-row") || name == QLatin1String("table-row-group") ||
                                   name == QLatin1String("table-header-rows") || name == QLatin1String("table-rows"))) {
          if (!rowsWritten)
            writeOdsRows(w, model);
          rowsWritten = true;
          // Uses up the element's end tag as well, so depth stays right without a change; the same
          // holds for copyElement below.
          skipElement(r);
          continue;
        }
        if (r.isStartElement()) {
          // Other children are copied whole and not looked into, so rows of a table nested in a
          // drawing are not taken for the sheet's own.
          copyElement(r, w);
          continue;
        }
        copyToken(r, w);
      }
      continue;
    }
    copyToken(r, w);
  }
  if (r.hasError()) {
    error = QStringLiteral("content.xml: ") + r.errorString();
    return false;
  }
  return true;
}

bool readZipEntry(unzFile f, qint64 size, QByteArray& data)
{
  // Refuses a part larger than the limit before any memory is taken for it.
  if (size > QorWorkbook::MaxPartSize || unzOpenCurrentFile(f) != UNZ_OK)
    return false;
  data.resize(size);
  qint64 done = 0;
  bool ok = true;
  while (done < size) {
    const int n = unzReadCurrentFile(f, data.data() + done, unsigned(std::min<qint64>(size - done, 1 << 20)));
    // The entry ended, or failed to unpack, before giving the size its header states.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += n;
  }
  // Closing comes first in the condition, so it also happens after a failed read. minizip checks
  // the CRC at this point, so damaged data that unpacked to the right length is found here.
  return unzCloseCurrentFile(f) == UNZ_OK && ok;
}

} // namespace Internal::QorSpreadsheetWriterImpl

// Copies the workbook into target with one sheet taken from the model. Entries are read whole,
// changed if they are the sheet, the styles or the package's references, and written in their old
// order. The source is only read; error is set on failure, and may be null.
bool QorSpreadsheetWriter::writeSheetModel(const QorWorkbook& workbook, const QorSheetModel& model,
                                           const QString& target, QString* error)
{
  using namespace Internal::QorSpreadsheetWriterImpl;
  const bool xlsx = model.format == QorSheetModel::Format::Xlsx;
  const QString sheetPart = xlsx ? workbook.sheetPart(model.sheetName) : QStringLiteral("content.xml");
  const QString stylesPart = workbook.stylesPart();
  const int tableIndex = workbook.sheetIndex(model.sheetName);
  // An .xlsx without a styles part has nowhere to put derived formats, so its cells fall back to
  // their base styles; an .ods holds its styles in content.xml itself.
  const bool derivedWritten = !xlsx || !stylesPart.isEmpty();
  const auto fail = [&](const QString& text) {
    if (error)
      *error = text;
    return false;
  };
  if (sheetPart.isEmpty() || tableIndex < 0)
    return fail(QStringLiteral("Листът \"%1\" липсва във файла \"%2\".")
                    .arg(model.sheetName, QDir::toNativeSeparators(workbook.fileName())));
  // A number cell that holds no number has no value in either format, as
  // for writeNumber.
  for (std::size_t r = 0; r < model.rows.size(); ++r) {
    const std::vector<QorSheetCell>& cells = model.rows[r].cells;
    // Checked for the whole model before any file is opened, so a bad number does not begin a
    // copy. The message counts rows and columns from 1, the vectors from 0.
    for (std::size_t c = 0; c < cells.size(); ++c)
      if (cells[c].kind == QorSheetCell::Kind::Number && !std::isfinite(cells[c].number))
        return fail(QStringLiteral("Файлът \"%1\" не може да се запише: %2.")
                        .arg(QDir::toNativeSeparators(target), NoNumberText(int(r) + 1, int(c) + 1, cells[c].number)));
  }
  unzFile in = unzOpen64(QFile::encodeName(workbook.fileName()).constData());
  if (!in)
    return fail(QStringLiteral("Файлът \"%1\" не е работна книга.").arg(QDir::toNativeSeparators(workbook.fileName())));
  const QString unreadable =
      QStringLiteral("Файлът \"%1\" не може да се прочете.").arg(QDir::toNativeSeparators(workbook.fileName()));
  const QString unwritable = QStringLiteral("Файлът \"%1\" не може да се запише.").arg(QDir::toNativeSeparators(target));
  const auto cannotWrite = [&](QString& message) {
    const int cause = errno;
    // With a known cause the sentence's full stop is cut off, and a colon, the cause and a new
    // full stop are added.
    message = cause ? unwritable.chopped(1) + QStringLiteral(": ") + SystemErrorText(cause) + QLatin1Char('.') : unwritable;
  };
  const QString written = WriteFileReplacing(target, [&](QFile& file, QString& message) {
    errno = 0;
    zipFile zf = zipOpen64(QFile::encodeName(file.fileName()).constData(), APPEND_STATUS_CREATE);
    if (!zf) {
      cannotWrite(message);
      return false;
    }
    bool ok = true;
    bool sheetFound = false;
    // The order of the entries is kept, which for an .ods leaves the mimetype first.
    for (int rc = unzGoToFirstFile(in); ok && rc == UNZ_OK; rc = unzGoToNextFile(in)) {
      unz_file_info64 info{};
      char nameBuffer[1024];
      QByteArray data;
      if (unzGetCurrentFileInfo64(in, &info, nameBuffer, sizeof nameBuffer, nullptr, 0, nullptr, 0) != UNZ_OK ||
          !readZipEntry(in, qint64(info.uncompressed_size), data)) {
        message = unreadable;
        ok = false;
        break;
      }
      const QString name = QString::fromUtf8(nameBuffer);
      if (xlsx && name.endsWith(QLatin1String("calcChain.xml")))
        continue;
      QByteArray changed;
      if (name == sheetPart) {
        sheetFound = true;
        ok = xlsx ? rewriteXlsxSheet(data, model, derivedWritten, changed, message)
                  : rewriteOdsContent(data, tableIndex, model, changed, message);
        // On failure this may be an unfinished part, but ok is false then and the loop ends before
        // it is written.
        data = changed;
      } else if (xlsx && name == stylesPart && !model.derivedStyles().empty()) {
        ok = addXlsxStyles(data, model, changed, message);
        data = changed;
      } else if (xlsx && (name.endsWith(QLatin1String(".rels")) || name == QLatin1String("[Content_Types].xml"))) {
        data = withoutCalcChain(data);
      }
      if (!ok)
        break;
      zip_fileinfo zi{};
      // The entry keeps its date and, below, its storing: one that was uncompressed, as the
      // mimetype of an .ods is, stays uncompressed.
      zi.dosDate = info.dosDate;
      const bool store = info.compression_method == 0;
      ok = zipOpenNewFileInZip64(zf, nameBuffer, &zi, nullptr, 0, nullptr, 0, nullptr, store ? 0 : Z_DEFLATED,
                                 store ? 0 : Z_DEFAULT_COMPRESSION, data.size() > 0xffffffffLL) == ZIP_OK &&
           (data.isEmpty() || zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())) == ZIP_OK) &&
           zipCloseFileInZip(zf) == ZIP_OK;
      if (!ok)
        cannotWrite(message);
    }
    // The archive is closed after a failure too. An error at closing gets a message only if there
    // was none before, so the first cause is the one reported.
    if (zipClose(zf, nullptr) != ZIP_OK && ok) {
      cannotWrite(message);
      ok = false;
    }
    // The workbook named a part that the archive did not hold, so the copy would lack the model's
    // data and counts as failed.
    if (ok && !sheetFound) {
      message = QStringLiteral("Листът \"%1\" липсва във файла \"%2\".")
                    .arg(model.sheetName, QDir::toNativeSeparators(workbook.fileName()));
      ok = false;
    }
    return ok;
  });
  unzClose(in);
  // An empty text from WriteFileReplacing is taken as success, and any other is the error to hand
  // on.
  return written.isEmpty() ? true : fail(written);
}

bool QorSpreadsheetWriter::rewriteXlsxSheetPart(const QByteArray& sheetXml, const QorSheetModel& model, QByteArray& out,
                                                QString* error)
{
  QString message;
  out.clear();
  // Only the sheet's XML is made here and no styles part, so derived styles are written as their
  // base. The output is cleared first, and after a failure it may hold the part written up to that
  // point.
  const bool ok = Internal::QorSpreadsheetWriterImpl::rewriteXlsxSheet(sheetXml, model, false, out, message);
  if (!ok && error)
    *error = message;
  return ok;
}
