/*
 * Turns an XML document of applications into printed pages and shows them in a preview. Render
 * parses the text once, walks the children of AppInfo and hands each known one to its drawing
 * function, which calls back into the same job for values and for drawing. The getters read from
 * the current application element or from HeadInfo and replace missing values with dots or
 * defaults. The text methods share the vertical position of one canvas: they move down by a step,
 * break the page if needed, then set the style and draw. StartApplication must run first for each
 * application, because page breaks reprint the title and count the page number it sets.
 */
#include "QuillonPrint.h"

#include "GlobalUText.h"
#include "MemDataSet.h"
#include "Nomenclatures.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "QorPagePreview.h"

#include <QDate>

namespace Internal::QuillonPrintImpl {

// Right edge for wrapped text and for the running title and page number.
constexpr double kRightLimit = 195;
// The lowest position at which a line may still be drawn; 280 itself fits, anything greater starts
// a new page.
constexpr double kPageEnd = 280;
// Lies below kPageEnd on purpose of the layout: body lines that pass the page-break check cannot
// reach it.
constexpr double kNumberLine = 285;

} // namespace Internal::QuillonPrintImpl

using namespace Internal::QuillonPrintImpl;

// Day 0 is 30.12.1899, so serial 2 is 01.01.1900 and serial 45292 is 01.01.2024.
QDate DaySerialToDate(qint64 serial)
{
  return QDate(1899, 12, 30).addDays(serial);
}

// Only stores the text; a malformed document is reported by Render, not here.
TQuillonPrint::TQuillonPrint(const QString& xml) : xml_(xml) {}

// The returned reference points to a member, so it is valid only while the job lives. Later calls
// return the same document without drawing again.
const QorPageDocument& TQuillonPrint::Render()
{
  if (rendered_)
    return result_;
  QString error;
  // head_ and application_ point into the tree held by root_, so root_ must not be replaced while
  // they are in use.
  root_ = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(xml_)), &error);
  if (!root_)
    throw EQorException(error.isEmpty() ? QStringLiteral("Невалиден документ за печат.") : error);
  rendered_ = true;
  head_ = root_->firstChildElement(QStringLiteral("HeadInfo"));
  QorXmlNode* info = root_->firstChildElement(QStringLiteral("AppInfo"));
  if (!info)
    return result_;
  // Counts as drawn only once a known element has been met. For the children unknown, Pril9,
  // Pril10 the loop asks for one new page, before Pril10.
  bool drawn = false;
  for (QorXmlNode* app : info->childElements()) {
    const QString name = app->localName();
    const bool known = name == QLatin1String("Pril9") || name == QLatin1String("Pril10") ||
                       name == QLatin1String("Pril11") || name == QLatin1String("Pril12");
    // A new page for every application after the first one drawn (an
    // unknown element before it leaves no blank page).
    if (known && drawn)
      canvas_.newPage();
    drawn = drawn || known;
    // Must be set before the drawing function runs, since AppNode starts every path from it.
    application_ = app;
    if (name == QLatin1String("Pril9"))
      PrintApp9(*this);
    else if (name == QLatin1String("Pril10"))
      PrintApp10(*this);
    else if (name == QLatin1String("Pril11"))
      PrintApp11(*this);
    else if (name == QLatin1String("Pril12"))
      PrintCoverList12(*this);
  }
  // From here on AppNode finds nothing and GetAppValue returns its default.
  application_ = nullptr;
  // Without an application the run has no page at all.
  if (drawn)
    result_ = canvas_.document();
  return result_;
}

// The settings stay on the canvas until changed, so all three are set together; otherwise bold or
// italic from an earlier line would leak into the next.
void TQuillonPrint::setStyle(double size, bool bold, bool italic)
{
  canvas_.setFontSize(size);
  canvas_.setBold(bold);
  canvas_.setItalic(italic);
}

// Restarts the page numbering at 1 for each application. It opens no page itself; Render has done
// that.
void TQuillonPrint::StartApplication(const QString& title)
{
  canvas_.setFont(QStringLiteral("Times New Roman"), 10);
  title_ = title;
  pageNumber_ = 1;
  PrintPageTitle();
}

// Moving to 10 first matters: PrintRightAt calls CheckPageBreak, which calls this method on a
// break. At 10 the check returns at once, so the two do not go round in a circle.
void TQuillonPrint::PrintPageTitle()
{
  canvas_.setY(10);
  PrintRightAt(title_, 10, kRightLimit, 0, false, false);
}

// Draws on the canvas directly instead of through PrintRightAt: at 285 the page-break check would
// fire and call this method again without end.
void TQuillonPrint::PrintPageNumber()
{
  canvas_.setY(kNumberLine);
  setStyle(12, false, false);
  canvas_.printRight(QString::number(pageNumber_), kRightLimit);
}

// Callers move the cursor first, so the test applies to the line about to be drawn. The number
// goes on the page being left, which means a break never numbers the page it opens.
void TQuillonPrint::CheckPageBreak()
{
  if (canvas_.y() <= kPageEnd)
    return;
  PrintPageNumber();
  canvas_.newPage();
  ++pageNumber_;
  PrintPageTitle();
  // Text resumes 10 below the running title; the step that caused the break is not applied a
  // second time.
  canvas_.setY(canvas_.y() + 10);
}

// The order is fixed: move, check the page, set the style, draw. A page break changes size, bold
// and italic for the number and title, so a style set before the check would be lost.
void TQuillonPrint::PrintLeftAt(const QString& text, double size, double x, double dy, bool bold, bool italic)
{
  canvas_.setY(canvas_.y() + dy);
  // Captions of size 8 skip the check so that they stay under the line they explain. With a line
  // at 278 and a step of 4 the caption is drawn at 282 on the same page.
  if (size != 8)
    CheckPageBreak();
  setStyle(size, bold, italic);
  canvas_.printLeft(text, x);
}

void TQuillonPrint::PrintCenterAt(const QString& text, double size, double x, double dy, bool bold, bool italic)
{
  canvas_.setY(canvas_.y() + dy);
  if (size != 8)
    CheckPageBreak();
  setStyle(size, bold, italic);
  canvas_.printCenter(text, x);
}

// Here x is the right edge of the text. Unlike the left and centred variants, size 8 is not exempt
// from the page-break check.
void TQuillonPrint::PrintRightAt(const QString& text, double size, double x, double dy, bool bold, bool italic)
{
  canvas_.setY(canvas_.y() + dy);
  CheckPageBreak();
  setStyle(size, bold, italic);
  canvas_.printRight(text, x);
}

// The page break is checked once, for the starting position, before the whole block goes to the
// canvas.
void TQuillonPrint::PrintBlockAt(const QString& text, double size, double x, double dy, double width, bool bold,
                                 bool italic)
{
  canvas_.setY(canvas_.y() + dy);
  CheckPageBreak();
  setStyle(size, bold, italic);
  canvas_.printBlock(text, x, width);
}

void TQuillonPrint::PrintWrapped(const QString& text, double size, double x, double dy, bool bold, bool italic)
{
  PrintWrappedIndent(text, size, x, x, dy, bold, italic);
}

// Adds words to a line until it would pass kRightLimit, then draws what fitted. The first line
// starts at firstX after a step of dy, later ones at nextX after a step of 5. Each line goes
// through PrintLeftAt, so a long text can continue on a new page.
void TQuillonPrint::PrintWrappedIndent(const QString& text, double size, double firstX, double nextX, double dy,
                                       bool bold, bool italic)
{
  // Needed before measuring, because textWidth depends on the current font.
  setStyle(size, bold, italic);
  if (canvas_.textWidth(text) + firstX <= kRightLimit) {
    PrintLeftAt(text, size, firstX, dy, bold, italic);
    return;
  }
  bool firstLine = true;
  QString line;
  QString rest = text;
  auto printLine = [&](const QString& out) {
    if (firstLine)
      PrintLeftAt(out, size, firstX, dy, bold, italic);
    else
      PrintLeftAt(out, size, nextX, 5, bold, italic);
    firstLine = false;
    setStyle(size, bold, italic);
  };
  while (!rest.isEmpty()) {
    QString word;
    const int space = rest.indexOf(QLatin1Char(' '));
    // A space at the very end stays attached to the last word, so "a b " splits into "a" and "b "
    // and the loop ends without an empty remainder.
    if (space < 0 || space == rest.size() - 1) {
      word = rest;
      rest.clear();
    } else {
      word = rest.left(space);
      rest = rest.mid(space + 1);
    }
    const bool hadWords = !line.isEmpty();
    const QString before = line;
    if (hadWords)
      line += QLatin1Char(' ');
    line += word;
    const double startX = firstLine ? firstX : nextX;
    if (canvas_.textWidth(line) + startX <= kRightLimit)
      continue;
    if (!hadWords && firstLine) {
      // The first word does not follow the label: the text starts on the
      // next line at nextX.
      firstLine = false;
      // The word stays in line and is drawn with the words that follow it, or by the final call
      // after the loop.
      continue;
    }
    if (hadWords) {
      printLine(before);
      // The word that did not fit goes back to the front of the rest and is measured again from
      // nextX. Because line is now empty, the next pass cannot come back to this branch with the
      // same word.
      rest = rest.isEmpty() ? word : word + QLatin1Char(' ') + rest;
      line.clear();
      continue;
    }
    // A single word wider than the whole line is drawn unbroken past the limit; without this the
    // loop would never get beyond it.
    printLine(line);
    line.clear();
  }
  if (!line.isEmpty())
    printLine(line);
}

// Prints a "/" separated list on the current line with the chosen part bold and the others struck
// out. With "a/b/c" and 1, "b" is bold, "a" and "c" are struck. An index outside the list prints
// the text plain, with nothing chosen.
void TQuillonPrint::PrintChoice(const QString& options, int selected, double size, bool italic)
{
  setStyle(size, false, italic);
  const QStringList parts = options.split(QLatin1Char('/'));
  if (selected < 0 || selected >= parts.size()) {
    canvas_.print(options);
    return;
  }
  for (int i = 0; i < parts.size(); ++i) {
    if (i > 0)
      canvas_.print(QStringLiteral("/"));
    const bool chosen = i == selected;
    canvas_.setStrikeOut(!chosen);
    canvas_.setBold(chosen);
    canvas_.print(parts.at(i));
    // Reset after each part so that the slash before the next one is neither struck nor bold, and
    // so that nothing carries over to later text.
    canvas_.setStrikeOut(false);
    canvas_.setBold(false);
  }
}

// The options must name the "yes" answer first: true selects index 0, false index 1.
void TQuillonPrint::PrintYesNo(const QString& options, bool flag, double size, bool italic)
{
  PrintChoice(options, flag ? 0 : 1, size, italic);
}

// Draws a 4 by 4 box that stands on the text line, its bottom 0.35 below it. At y 100 it spans
// 96.35 to 100.35. The cross keeps 0.2 clear of the edges. The cursor does not move, but the pen
// and brush stay changed.
void TQuillonPrint::PrintCheckBox(bool state, double x)
{
  canvas_.setBrush(QorPageBrush{Qt::white, Qt::NoBrush});
  canvas_.setPen(Qt::black, Qt::SolidLine, 10);
  const double bottom = canvas_.y() + 0.35;
  canvas_.rectangle(x, bottom - 4, x + 4, bottom);
  if (state) {
    canvas_.line(x + 0.2, bottom - 3.8, x + 3.8, bottom - 0.2);
    canvas_.line(x + 3.8, bottom - 3.8, x + 0.2, bottom - 0.2);
  }
}

// Moves the cursor down 35 in all when no page break intervenes: 10, 5, 5, 5 and 10.
void TQuillonPrint::PrintAddressee(const QString& cityRow)
{
  PrintLeftAt(QStringLiteral("ДО"), 12, 110, 10, true);
  PrintLeftAt(QStringLiteral("ДИРЕКТОРА НА"), 12, 110, 5, true);
  PrintLeftAt(QStringLiteral("ТЕРИТОРИАЛНОТО ПОДЕЛЕНИЕ НА"), 12, 110, 5, true);
  PrintLeftAt(QStringLiteral("Dravo"), 12, 110, 5, true);
  PrintLeftAt(cityRow, 12, 110, 10, true);
}

// Draws three rows at a fixed height and marks the one whose index equals code; a code outside 0
// to 2 leaves all three boxes empty. The last row neither moves down nor clears the tabs, so the
// canvas is left on it.
void TQuillonPrint::PrintOperationBoxes(int code)
{
  canvas_.setBold(false);
  canvas_.setItalic(false);
  canvas_.clearTabs();
  canvas_.setY(30);
  const QString rows[] = {QStringLiteral("  ПРЕДСТАВЯНЕ"), QStringLiteral("  КОРЕКЦИЯ"), QStringLiteral("  ЗАЛИЧАВАНЕ")};
  for (int row = 0; row < 3; ++row) {
    canvas_.addTab({15, false, QorTextAlign::Left, 35, 0, QorPageTab::AllSides, 0});
    canvas_.addTab({0, true, QorTextAlign::Center, 5, 0, QorPageTab::AllSides, 0});
    canvas_.printNextTab(rows[row]);
    canvas_.printNextTab(code == row ? QStringLiteral("Х") : QString());
    if (row < 2) {
      canvas_.lineDown();
      canvas_.clearTabs();
    }
  }
}

// Draws the header and always eight rows: missing ones are empty boxes, and elements after the
// eighth are not printed. Layout 0 has working hours and daily time, layout 1 working hours only,
// any other value neither.
void TQuillonPrint::PrintWorkDayTable(const QorXmlNode* firstRow, int layout)
{
  // Keeps each layout centred at about 105: widths of 110, 75 and 60 start at 50, 68 and 75.
  const double left = (layout == 0 ? 35 : layout == 1 ? 53 : 60) + 15;
  struct Column {
    double width;
    const char* lines[3];
  };
  QList<Column> columns = {{10, {"", "Месец", ""}},
                           {20, {"", "Година", ""}},
                           {10, {"", "От ден", ""}},
                           {10, {"До ден", "вклю-", "чително"}},
                           {10, {"", "Работни", "дни"}}};
  if (layout == 0 || layout == 1)
    columns.append({15, {"", "Работни", "часове"}});
  if (layout == 0)
    columns.append({35, {"Дневно раб. вр. по", "правоотношението на лицето за", "месеца в часове"}});

  // The header is three lines of 7 pt high; the rows, one line of 10 pt
  // each, start where it ends. A table whose rows would pass the page end
  // starts on a new page, with the page number and the running title as
  // every page break of the application (header and eight rows always fit
  // one page).
  QorPageFont headerFont = canvas_.font();
  headerFont.size = 7;
  QorPageFont rowFont = canvas_.font();
  rowFont.size = 10;
  const double headerHeight = 3 * QorPageMetrics::lineHeight(headerFont);
  // The cursor marks the text baseline, so the ascent is taken off to get the top of the header
  // before its height is added.
  const auto rowsTop = [&] { return canvas_.y() - QorPageMetrics::ascent(headerFont) + headerHeight; };
  if (rowsTop() + 8 * QorPageMetrics::lineHeight(rowFont) > kPageEnd) {
    // Puts the cursor just past the limit so that CheckPageBreak is certain to break.
    canvas_.setY(kPageEnd + 1);
    CheckPageBreak();
  }
  // Taken after a possible break and before the header is drawn, since both move the cursor.
  const double firstRowTop = rowsTop();

  // Header: each column one box over three lines, its top, left and right
  // sides 10 units wide, its bottom with the current pen.
  canvas_.setFontSize(7);
  canvas_.clearTabs();
  for (int i = 0; i < columns.size(); ++i)
    canvas_.addTab({left, i > 0, QorTextAlign::Center, columns[i].width, 0, QorPageTab::AllSides, 0});
  for (int line = 0; line < 3; ++line) {
    for (const Column& c : columns)
      canvas_.printNextTab(QString::fromUtf8(c.lines[line]), 10, 10, line == 0 ? 10 : 0, line == 2 ? -1 : 0);
    canvas_.lineDown();
  }

  // Rows: one 5 mm box per character; the daily working time of layout 0 in
  // a 5 mm box between two shaded 15 mm boxes.
  canvas_.setFontSize(10);
  canvas_.clearTabs();
  // Converts the top of the first row back to a baseline. The font size must already be 10, as the
  // ascent is that of the current font.
  canvas_.setY(firstRowTop + canvas_.ascent());
  struct Field {
    const char* attr;
    int length;
  };
  // Each length is the number of 5 mm boxes and must match the header widths above: Mesec 2 × 5 =
  // 10, Godina 4 × 5 = 20, WorkHour 3 × 5 = 15.
  QList<Field> fields = {{"Mesec", 2}, {"Godina", 4}, {"OtDen", 2}, {"DoDen", 2}, {"WorkDay", 2}};
  if (layout == 0 || layout == 1)
    fields.append({"WorkHour", 3});
  bool firstTab = true;
  auto addBox = [&](double width, int shade) {
    canvas_.addTab({left, !firstTab, QorTextAlign::Center, width, 0, QorPageTab::AllSides, shade});
    firstTab = false;
  };
  for (const Field& f : fields) {
    for (int i = 0; i < f.length; ++i)
      addBox(5, 0);
  }
  if (layout == 0) {
    addBox(15, 10);
    addBox(5, 0);
    addBox(15, 10);
  }

  const QorXmlNode* row = firstRow;
  for (int r = 0; r < 8; ++r) {
    const int bottom = r == 7 ? 10 : -1;
    for (const Field& f : fields) {
      const QString attr = QString::fromLatin1(f.attr);
      QString value;
      const bool present = row && row->hasAttribute(attr);
      // Pads with zeros and cuts to exactly the number of boxes, so value.at(i) below stays in
      // range: "5" in two boxes becomes "05", "123" becomes "12".
      if (present)
        value = row->attribute(attr).rightJustified(f.length, QLatin1Char('0'), true);
      for (int i = 0; i < f.length; ++i)
        canvas_.printNextTab(present ? QString(value.at(i)) : QString(), i == 0 ? 10 : -1,
                             i == f.length - 1 ? 10 : -1, -1, bottom);
    }
    if (layout == 0) {
      const QString daily = row ? row->attribute(QStringLiteral("DnRabVr")) : QString();
      canvas_.printNextTab(QString(), 10, -1, -1, bottom);
      canvas_.printNextTab(daily.left(1), -1, -1, -1, bottom);
      canvas_.printNextTab(QString(), -1, 10, -1, bottom);
    }
    canvas_.lineDown();
    if (row) {
      const QorXmlNode* parent = row->parent();
      const QList<QorXmlNode*> siblings = parent ? parent->childElements() : QList<QorXmlNode*>();
      // Goes to the next sibling whatever its element name, so the rows must follow one another
      // directly under their parent. After the last one row becomes null and the remaining rows
      // are drawn empty.
      const qsizetype at = siblings.indexOf(const_cast<QorXmlNode*>(row));
      row = at >= 0 && at + 1 < siblings.size() ? siblings.at(at + 1) : nullptr;
    }
  }
  canvas_.clearTabs();
}

// Follows a comma-separated path from the current application, taking the first matching child at
// each step: "A, B" gives the first B inside the first A. An empty path is the application itself;
// a missing step gives null.
QorXmlNode* TQuillonPrint::AppNode(const QString& path) const
{
  QorXmlNode* node = application_;
  if (!node || path.isEmpty())
    return node;
  for (const QString& step : path.split(QLatin1Char(','))) {
    node = node->firstChildElement(step.trimmed());
    if (!node)
      return nullptr;
  }
  return node;
}

QVariant TQuillonPrint::GetAppValue(const QString& path, const QString& attr, const QVariant& defaultValue) const
{
  QorXmlNode* node = AppNode(path);
  return node ? GetValueByXML(node, attr, defaultValue) : defaultValue;
}

QString TQuillonPrint::TextOrDots(const QString& text, int count)
{
  return text.isEmpty() ? QString(count, QLatin1Char('.')) : text;
}

QString TQuillonPrint::GetAppText(const QString& path, const QString& attr, int count) const
{
  return TextOrDots(GetAppValue(path, attr).toString(), count);
}

QString TQuillonPrint::GetNodeText(const QorXmlNode* node, const QString& attr, int count)
{
  return TextOrDots(GetValueByXML(node, attr).toString(), count);
}

// The stored value is a day serial: "45292" prints as "01.01.2024 г.". Null, zero or text that is
// not a whole number prints as 15 dots.
QString TQuillonPrint::GetNodeDate(const QorXmlNode* node, const QString& attr, const QVariant& defaultValue)
{
  const QVariant value = GetValueByXML(node, attr, defaultValue);
  bool ok = false;
  const qint64 serial = value.isNull() ? 0 : value.toString().trimmed().toLongLong(&ok);
  if (ok && serial != 0)
    return DaySerialToDate(serial).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" г.");
  return QString(15, QLatin1Char('.'));
}

QString TQuillonPrint::GetAppDate(const QString& path, const QString& attr, const QVariant& defaultValue) const
{
  QorXmlNode* node = AppNode(path);
  if (!node) {
    if (defaultValue.isNull())
      return QString(15, QLatin1Char('.'));
    return GetNodeDate(nullptr, attr, defaultValue);
  }
  return GetNodeDate(node, attr, defaultValue);
}

// Empty parts are skipped together with their separator and prefix, so no label stands without a
// name. A missing element gives empty text, not dots.
QString TQuillonPrint::GetAppAddress(const QString& path) const
{
  QString text;
  const QorXmlNode* node = AppNode(path);
  if (!node)
    return text;
  auto add = [&](const QString& attr, const QString& separator, const QString& prefix) {
    const QString value = GetValueByXML(node, attr).toString();
    if (!value.isEmpty())
      AppendStrWithAddOn(text, value, separator, prefix);
  };
  add(QStringLiteral("City"), QStringLiteral(" "), QString());
  add(QStringLiteral("PostCode"), QStringLiteral(" "), QString());
  add(QStringLiteral("Municipality"), QStringLiteral(", "), QStringLiteral("община "));
  add(QStringLiteral("Area"), QStringLiteral(", "), QStringLiteral("област "));
  add(QStringLiteral("Address"), QStringLiteral(", "), QString());
  return text;
}

QString TQuillonPrint::GetCompanyAddress() const
{
  // The municipality (CompSubRegion) before the region (CompRegion), in the
  // order of a person's address.
  QString text;
  auto add = [&](const QString& attr, const QString& separator, const QString& prefix) {
    const QString value = GetValueByXML(head_, attr).toString();
    if (!value.isEmpty())
      AppendStrWithAddOn(text, value, separator, prefix);
  };
  add(QStringLiteral("CompCity"), QStringLiteral(" "), QString());
  add(QStringLiteral("CompPostCode"), QStringLiteral(" "), QString());
  add(QStringLiteral("CompSubRegion"), QStringLiteral(", "), QStringLiteral("община "));
  add(QStringLiteral("CompRegion"), QStringLiteral(", "), QStringLiteral("област "));
  add(QStringLiteral("CompAddress"), QStringLiteral(", "), QString());
  return text;
}

QString TQuillonPrint::HeadText(const QString& attr, int count) const
{
  return GetNodeText(head_, attr, count);
}

// Only a null value takes the default. Text must be a whole number after trimming: " 7 " gives 7,
// while "7.5" throws with the value and the attribute name in the message.
int TQuillonPrint::AppInt(const QString& path, const QString& attr, int defaultValue) const
{
  const QVariant value = GetAppValue(path, attr);
  if (value.isNull())
    return defaultValue;
  bool ok = false;
  const int number = value.toString().trimmed().toInt(&ok);
  if (!ok)
    throw EQorException(QStringLiteral("Невалидна стойност „%1“ на %2!").arg(value.toString(), attr));
  return number;
}

QString TQuillonPrint::GetNomName(int kind, const QVariant& value)
{
  bool ok = false;
  // For a null value ok stays false, so the -1 is never looked up.
  const int id = value.isNull() ? -1 : value.toString().trimmed().toInt(&ok);
  std::unique_ptr<MemDataSet> table = NomenclatureTable(kind);
  if (!ok || !table->locate(QStringLiteral("ID"), id))
    return QString();
  return table->fieldByName(QStringLiteral("Name"))->asString();
}

// The stored code is converted first, because its numbering is not used directly as the ID in the
// nomenclature.
QString TQuillonPrint::GetCapacityName(const QVariant& stored)
{
  return GetNomName(nkRequesterKind, RequesterKindFromStored(stored));
}

// Several kinds share one article, for example 4, 22 and 23. Kinds without a case, such as 2 and
// 15, give empty text.
QString TQuillonPrint::GetLeaveArticle(int kind)
{
  switch (kind) {
  case 1: return QStringLiteral("чл. 163, ал. 1");
  case 3: return QStringLiteral("чл. 163, ал. 8");
  case 4: case 22: case 23: return QStringLiteral("чл. 163, ал. 10");
  case 5: return QStringLiteral("чл. 164, ал. 1");
  case 6: return QStringLiteral("чл. 164, ал. 3");
  case 7: return QStringLiteral("чл. 164а, ал.1 и ал. 2");
  case 8: return QStringLiteral("чл. 164б, ал. 1");
  case 9: case 24: return QStringLiteral("чл. 164б, ал. 2");
  case 10: case 21: return QStringLiteral("чл. 164б, ал. 5");
  case 11: case 25: return QStringLiteral("чл. 167, ал. 1");
  case 12: case 17: return QStringLiteral("чл. 167, ал. 2");
  case 13: return QStringLiteral("чл. 163, ал. 7");
  case 14: return QStringLiteral("чл. 164б, ал. 8");
  case 16: return QStringLiteral("чл. 163, ал. 12");
  case 18: return QStringLiteral("чл. 167, ал. 3");
  case 19: return QStringLiteral("чл. 167, ал. 4");
  case 20: return QStringLiteral("чл. 164б, ал. 3");
  default: return QString();
  }
}

// The position in the array is the code, from 0 to 9, so 2 gives "едноличен търговец". An entry
// inserted in the middle would shift the meaning of the codes after it.
QString TQuillonPrint::GetSelfEmployedKind(int kind)
{
  static const char* const kinds[] = {
      "регистриран като упражняващ свободна професия",
      "регистриран като упражняващ занаятчийска дейност",
      "едноличен търговец",
      "собственик на търговско дружество",
      "съдружник в търговско дружество",
      "физическо лице – член на неперсонифицирано дружество",
      "регистриран земеделски стопанин",
      "тютюнопроизводител",
      "лице по чл. 4, ал. 9 от КСО",
      "лице, което се облага по реда на член 26, ал. 7 от ЗДДФЛ",
  };
  if (kind < 0 || kind >= static_cast<int>(std::size(kinds)))
    return QString();
  return QString::fromUtf8(kinds[kind]);
}

void PrintApplicationsXml(const QString& xml, QWidget* parent)
{
  TQuillonPrint job(xml);
  // pages refers to a member of job, so job must outlive the preview. An exception from Render
  // reaches the caller before any window opens.
  const QorPageDocument& pages = job.Render();
  QorPreviewOptions options;
  options.caption = QStringLiteral("Печат на приложения");
  options.size = QSize(850, 1000);
  options.modal = true;
  ShowQorPagePreview(pages, options, parent);
}
