/*
 * Turns a list of data sets with their table definitions into HTML lines, writes them to a file
 * and hands that file to the desktop. ShowTablesAsHtml picks the dpi and calls TablesHtmlLines,
 * which passes one growing list of lines through appendTable for each usable table. There the
 * small style helpers produce CSS text for class names made of table index, column index and row
 * kind, and the rows then refer to those names. The order within a table is fixed: load the
 * definition, normalize, sort, write styles, write rows while summing, and last the sum row.
 */
#include "PrintEditorUHtml.h"

#include "DataSet.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "PrintEditorU.h"
#include "PrintTableAttributes.h"
#include "QorException.h"
#include "GlobalUFiles.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Internal::PrintEditorUHtmlImpl {

// Only the low byte of v counts, so callers can shift a packed colour and pass it without masking.
// The result has two digits: 10 gives "0A".
QString hex2(int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// A larger shade gives a darker grey. Shade 10 is 25.6, rounded to 26, so the level is 229 and the
// colour "#E5E5E5"; shade 0 is white.
QString shadeColor(int shade)
{
  const int level = (255 - int(std::lround(shade * 2.56))) & 0xFF;
  return QLatin1Char('#') + hex2(level) + hex2(level) + hex2(level);
}

// A colour of the definition (red in the low byte) as "#RRGGBB".
QString penColor(int color) { return QLatin1Char('#') + hex2(color) + hex2(color >> 8) + hex2(color >> 16); }

// The bold fragment is also a signal: appendTable searches this text for "font-weight: bold;" to
// decide on the caption style, so both spellings must change together.
QString fontStyle(const TPrintTableFont& f)
{
  QString s = QStringLiteral("font-family: %1; font-size: %2pt;").arg(f.Name).arg(f.Size);
  if (f.Bold)
    s += QStringLiteral(" font-weight: bold; ");
  if (f.Italic)
    s += QStringLiteral(" font-style: italic; ");
  // Underline wins when both flags are set, since the two would write the same CSS property.
  if (f.Underline)
    s += QStringLiteral(" text-decoration: underline; ");
  else if (f.StrikeOut)
    s += QStringLiteral(" text-decoration: line-through; ");
  return s;
}

// The order inside the text matters. The border-style shorthand sets all four sides, so a rule for
// a single side has to come after it, both here and in what appendTable adds.
QString borderText(const TPrintField& f, bool last)
{
  QString b = QStringLiteral("border-width: thin; border-color: ") + penColor(f.Borders.PenColor) + QLatin1Char(';');
  switch (f.Borders.PenStyle) {
  case 1:
    b += QStringLiteral("border-style: dashed; ");
    break;
  case 2:
  case 3:
  case 4:
    b += QStringLiteral("border-style: dotted; ");
    break;
  case 5:
    b += QStringLiteral("border-style: hidden; ");
    break;
  default:
    b += QStringLiteral("border-style: solid; ");
  }
  // Inner columns give up their right edge and the left edge of the next cell draws the line
  // between them. The last column has no neighbour and keeps its own.
  if (!last)
    b += QStringLiteral("border-right-style: hidden; ");
  return b;
}

// HorAlign 0 and values outside the tables add nothing, which leaves the alignment to the browser.
QString alignText(const TPrintField& f)
{
  static const char* hor[] = {"", "text-align: left; ", "text-align: center; ", "text-align: right; ",
                              "text-align: justify; "};
  static const char* vert[] = {"vertical-align: top; ", "vertical-align: middle; ", "vertical-align: bottom; "};
  QString a = QLatin1String(f.HorAlign >= 0 && f.HorAlign <= 4 ? hor[f.HorAlign] : "");
  if (f.VertAlign >= 0 && f.VertAlign <= 2)
    a += QLatin1String(vert[f.VertAlign]);
  return a;
}

// A cell text: escaped, "&nbsp" when blank.
QString cellText(const QString& text)
{
  // Starts true so that an empty text, for which the loop never runs, counts as blank too.
  bool blank = true;
  bool special = false;
  for (const QChar c : text) {
    blank = blank && c.isSpace();
    special = special || c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"');
  }
  if (blank)
    return QStringLiteral("&nbsp");
  // Text without special characters is returned as it is, sparing the escaping pass for ordinary
  // cells.
  return special ? text.toHtmlEscaped() : text;
}

// Adds one table to page. The index t goes into each class name, which keeps the styles of several
// tables on one page apart. The data set is moved and sorted here, so keep is created before
// either happens and holds the state to go back to.
void appendTable(QStringList& page, DataSet* ds, const QString& description, int t, bool first, bool last,
                 const QStringList* before, const QStringList* after, const QString& exportSettings, double dpi)
{
  if (t > 0)
    page << QStringLiteral("</br></br>");
  page << QStringLiteral("<STYLE TYPE=\"text/css\">");
  TPrintTableAttributes table(ds);
  KeepTablePosition keep(ds);
  // A blank description is not an error: the columns then come from the data set itself.
  if (!description.trimmed().isEmpty())
    table.LoadFromXML(description);
  else
    BuildDefaultTableDefinition(table, ds, dpi);
  // Pixel widths for the caption cells, for example 51 at 96 dpi gives 192. The list is filled
  // before NormalizeTableFields runs and is indexed by column afterwards, so it needs an entry for
  // each column that remains.
  std::vector<int> widths;
  for (const auto& f : table.Fields)
    widths.push_back(int(std::lround(f->Width * dpi / 25.5)));
  const QString row1 = shadeColor(table.Rows.Row1Shade);
  const QString row2 = shadeColor(table.Rows.Row2Shade);
  NormalizeTableFields(table, exportSettings);
  keep.sortedBy(&table);
  table.SortDataSet(ds);
  // The rules are wrapped in an HTML comment, the old custom for browsers that do not know STYLE;
  // the wrapper is closed after the last class.
  page << QStringLiteral("<!--");
  const QString style = fontStyle(table.Font);
  const bool sumRow = table.Footer.Print_SumRow;
  // Rows that have another row below them drop their bottom edge, because the top edge of the next
  // row draws that line. It must follow the border text, whose shorthand would otherwise set the
  // edge again.
  const QString hidden = QStringLiteral("border-bottom-style: hidden; ");
  const int columns = int(table.Fields.size());
  for (int c = 0; c < columns; ++c) {
    const TPrintField& f = *table.Fields[size_t(c)];
    const QString p = QStringLiteral(".Cell_%1_%2_").arg(t).arg(c);
    const QString b = borderText(f, c == columns - 1);
    const QString a = alignText(f);
    // Captions are bold and centred whatever the column's alignment; the weight is left out when
    // the table font already brings it.
    QString bold = QStringLiteral(" font-weight: bold; text-align: center;");
    if (style.contains(QLatin1String("font-weight: bold;")))
      bold = QStringLiteral("text-align: center;");
    page << p + QStringLiteral("0{") + style + bold + b + hidden + QStringLiteral(" background-color: #FFCC00 }");
    page << p + QStringLiteral("1{") + style + b + a + hidden + QStringLiteral(" background-color: ") + row1 +
                QLatin1Char('}');
    page << p + QStringLiteral("2{") + style + b + a + hidden + QStringLiteral(" background-color: ") + row2 +
                QLatin1Char('}');
    // Kind 3 has two meanings. With a sum row it is that row's class, without shading; otherwise
    // kinds 3 and 4 are the shaded classes of the last record, which closes the table and so keeps
    // its bottom edge.
    if (sumRow) {
      page << p + QStringLiteral("3{") + style + b + a + QLatin1Char('}');
    } else {
      page << p + QStringLiteral("3{") + style + b + a + QStringLiteral(" background-color: ") + row1 + QLatin1Char('}');
      page << p + QStringLiteral("4{") + style + b + a + QStringLiteral(" background-color: ") + row2 + QLatin1Char('}');
    }
  }
  page << QStringLiteral("--->") << QStringLiteral("</STYLE>") << QStringLiteral("</head>") << QStringLiteral("<body>");
  if (first && before)
    for (const QString& line : *before)
      page << line << QStringLiteral("<br>");
  page << QStringLiteral(
      "    <table border=\"0\" cellspacing=\"0\" align=\"center\" cellpadding=\"0\" class=\"inset\">");
  if (table.Header.Print_Antetka) {
    page << QStringLiteral("<tr>");
    for (int c = 0; c < columns; ++c) {
      const TPrintField& f = *table.Fields[size_t(c)];
      QString label = f.DisplayLabel;
      // The definition's caption comes first, then the field's own label. A column with neither
      // gets a blank cell.
      if (label.isEmpty() && f.field)
        label = f.field->displayLabel();
      // The caption is the last argument put in, so a "%1" inside it is printed and not taken for
      // a placeholder.
      page << QStringLiteral("<th class=\"Cell_%1_%2_0\" width=\"%3\" >%4</th>")
                  .arg(t)
                  .arg(c)
                  .arg(widths[size_t(c)])
                  .arg(cellText(label));
    }
    page << QStringLiteral("</tr>");
  }
  if (table.Header.Print_Antetka_Number) {
    page << QStringLiteral("<tr>");
    // Columns are numbered from 1 while the class names count from 0.
    for (int c = 0; c < columns; ++c)
      page << QStringLiteral("<th class=\"Cell_%1_%2_0\">%3</th>").arg(t).arg(c).arg(c + 1);
    page << QStringLiteral("</tr>");
  }
  // Used to recognise the last record, so it has to equal the number of rows the loop below
  // visits.
  const int n = ds->recordCount();
  // The opening tag of each column's cells by kind (1 to 4), made once.
  std::vector<std::array<QString, 5>> opening(size_t(std::max(columns, 0)));
  for (int c = 0; c < columns; ++c)
    for (int kind = 1; kind <= 4; ++kind)
      opening[size_t(c)][size_t(kind)] = QStringLiteral("<td class=\"Cell_%1_%2_%3\">").arg(t).arg(c).arg(kind);
  // Each record adds its cells plus the opening and closing row tags: 3 columns make 5 entries.
  page.reserve(page.size() + qsizetype(n) * (columns + 2));
  int r = 1;
  for (ds->first(); !ds->eof(); ds->next(), ++r) {
    // Odd rows take the first shade, even rows the second. Without a sum row and with n = 3 the
    // kinds are 1, 2, 3; with n = 4 they are 1, 2, 1, 4. With a sum row only 1 and 2 occur.
    const int kind = (sumRow || r < n) ? (r % 2 ? 1 : 2) : (r % 2 ? 3 : 4);
    page << QStringLiteral("<tr>");
    for (int c = 0; c < columns; ++c) {
      const TPrintField& f = *table.Fields[size_t(c)];
      QString text;
      // A column not bound to a field shows the running row number.
      if (!f.field)
        text = QString::number(r);
      else if (f.field->dataType() == FieldType::WideString)
        text = f.field->asString();
      else
        text = f.field->displayText();
      page << opening[size_t(c)][size_t(kind)] + cellText(text) + QStringLiteral("</td>");
    }
    page << QStringLiteral("</tr>");
    // The totals build up in table as the rows go by, so the sum row can only be written after
    // this loop.
    AddRecordToTableSums(table, ds);
  }
  if (sumRow) {
    page << QStringLiteral("<tr>");
    for (int c = 0; c < columns; ++c)
      page << QStringLiteral("<td class=\"Cell_%1_%2_3\">%3</td>")
                  .arg(t)
                  .arg(c)
                  .arg(cellText(TableSumText(*table.Fields[size_t(c)])));
    page << QStringLiteral("</tr>");
  }
  page << QStringLiteral("    </table>");
  if (last && after)
    for (const QString& line : *after)
      page << line << QStringLiteral("<br>");
  page << QStringLiteral("</body>");
}

} // namespace Internal::PrintEditorUHtmlImpl

using namespace Internal::PrintEditorUHtmlImpl;

// Builds the lines without touching the disk. Entries that are null, have no data set or whose
// data set is not active are passed over, and the index still advances, so class numbers follow
// the position in the list.
QStringList TablesHtmlLines(const TDSetWithDescriptionList& tables, const QStringList* linesBefore,
                            const QStringList* linesAfter, const QString& exportSettings, double dpi)
{
  // The declared charset has to match the encoding ShowTablesAsHtml uses for the bytes.
  QStringList page{QStringLiteral("<html>"), QStringLiteral("<head>"),
                   QStringLiteral("<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">")};
  const int last = int(tables.size()) - 1;
  for (int t = 0; t <= last; ++t) {
    const TDSetWithDescription* item = tables[size_t(t)].get();
    if (!item || !item->dataSet() || !item->dataSet()->active())
      continue;
    appendTable(page, item->dataSet(), item->description(), t, t == 0, t == last, linesBefore, linesAfter,
                exportSettings, dpi);
  }
  return page;
}

QString ShowTablesAsHtml(const TDSetWithDescriptionList& tables, const QStringList* linesBefore,
                         const QStringList* linesAfter, const QString& exportSettings)
{
  // Nothing to show: an empty path is returned and no file is made.
  if (tables.empty())
    return QString();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the usual 96 dpi stands in.
  const double dpi = screen ? screen->logicalDotsPerInch() : 96;
  // The page is complete before a file name is reserved, so an exception while building it leaves
  // no file behind.
  const QStringList page = TablesHtmlLines(tables, linesBefore, linesAfter, exportSettings, dpi);
  QString error;
  const QString folder = ExportFolder(&error);
  if (folder.isEmpty())
    throw EQorException(error);
  const QString path = ReserveFirstFreeFileName(folder, QStringLiteral("TempFile"), QStringLiteral(".html"), 0);
  // Encoded a block of lines at a time: the page is never held whole twice over.
  QByteArray bytes;
  constexpr qsizetype Block = 4096;
  // 10000 lines are encoded as blocks of 4096, 4096 and 1808. CR LF is added here, so the lines
  // themselves carry no line ends.
  for (qsizetype i = 0; i < page.size(); i += Block) {
    QString block;
    for (qsizetype j = i; j < std::min(page.size(), i + Block); ++j)
      block += page.at(j) + QStringLiteral("\r\n");
    bytes += WideStringToCp1251WithRefs(block);
  }
  const QString written = WriteFileReplacing(path, bytes);
  // The returned text is the reason of a failure and empty on success. On failure the reserved
  // name is given up before the exception leaves.
  if (!written.isEmpty()) {
    RemoveKeptFile(path);
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(path), written);
  }
  // A browser that does not start is not reported.
  ExecuteFile(path, QString(), QString(), 1);
  return path;
}
