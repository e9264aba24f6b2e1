/*
 * Lays data sets out as text tables, with frame characters or separators, and shows the lines or a
 * text file in the editor window. PrintTableToStrings loads a table definition or builds a default
 * one, normalizes it and sorts the data; Renderer then prepares the header and footer blocks and
 * writes the records between them, in one stretch or in pages of a fixed number of lines. The
 * running sums live in the table's fields and grow as records are written, so a sum row shows the
 * total reached at that point. KeepTablePosition puts the data set's row and order back
 * afterwards.
 */
#include "PrintEditorU.h"

#include "DataSet.h"
#include "EditorForm.h"
#include "GlobalUFormat.h"
#include "GlobalUText.h"
#include "PrintDocFuncs.h"
#include "PrintTableAttributes.h"
#include "QorEditorFrameU.h"
#include "QorInd.h"
#include "QorPage.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace Internal::PrintEditorUImpl {

QString EditorT(const char* text)
{
  return QString::fromUtf8(text);
}

// Frame positions.
enum : int {
  // The order here is the column order of FrameChars, and fPositions must stay last because it
  // gives the size of that table's rows.
  fTopLeft, fTopRight, fBottomLeft, fBottomRight, fHorizontal, fOuterV, fHeadLeft, fHeadRight,
  fTopJoin, fBottomJoin, fHeadJoin, fRowHorizontal, fInnerV, fRowJoin, fRowLeft, fRowRight, fPositions
};

// The characters of each position for the styles 0 dashed, 1 single,
// 2 mixed, 3 double and 4 none.
const char16_t* const FrameChars[5][fPositions] = {
    {u"-", u"-", u"-", u"-", u"-", u"|", u"-", u"-", u"-", u"-", u"|", u"-", u"|", u"|", u"-", u"-"},
    {u"┌", u"┐", u"└", u"┘", u"─", u"│", u"├", u"┤", u"┬", u"┴", u"┼", u"─", u"│", u"┼", u"├", u"┤"},
    {u"╔", u"╗", u"╚", u"╝", u"═", u"║", u"╠", u"╣", u"╤", u"╧", u"╪", u"─", u"│", u"┼", u"╟", u"╢"},
    {u"╔", u"╗", u"╚", u"╝", u"═", u"║", u"╠", u"╣", u"╦", u"╩", u"╬", u"═", u"║", u"╬", u"╠", u"╣"},
    {u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u""},
};

bool isBreakChar(QChar c)
{
  // WrapCellText may end a line after any of these, and AlignCellLine may put blanks around those
  // that are not spaces.
  static const QString breaks = QStringLiteral(" ~`!@#$%^&*()_-+=[]{}'\"|\\<,>.?/");
  return breaks.contains(c);
}

bool summable(const Field* f)
{
  // The row-number column has no field and so is never summed.
  if (!f)
    return false;
  switch (f->dataType()) {
  case FieldType::SmallInt:
  case FieldType::Integer:
  case FieldType::Word:
  case FieldType::Float:
  case FieldType::Currency:
    return true;
  default:
    return false;
  }
}

QString collapseSpaces(const QString& text)
{
  // "a  b" becomes "a b". Only the space character is collapsed; a tab or line break inside the
  // text stays.
  const QString t = text.trimmed();
  QString out;
  out.reserve(t.size());
  bool space = false;
  for (QChar c : t) {
    if (c == QLatin1Char(' ')) {
      if (space)
        continue;
      space = true;
    } else {
      space = false;
    }
    out.append(c);
  }
  return out;
}

// One row of a table: the lines of each column, already of the row's height
// (framed mode) or as the cells give them (separator mode).
struct Row {
  std::vector<QStringList> cells;
  int height = 1;
};

// A block line: text, or the place of the running sums' row.
struct BlockLine {
  // A SumRow line carries no text. Its text is worked out when the block is written, so one
  // prepared block shows fresh sums on every page.
  enum Kind { Text, SumRow } kind = Text;
  QString text;
  bool bare = false; // written without prefix and suffix
};
using Block = std::vector<BlockLine>;

// Writes one table into the caller's list. It keeps references to the table and the list, so both
// must outlive it. Call run once per object: buildBlocks appends to the blocks, and the sums in
// the table's fields are not cleared here.
class Renderer {
public:
  Renderer(TPrintTableAttributes& table, DataSet* ds, QStringList& out, const QString& prefix, const QString& suffix,
           int startLine)
      : t(table), ds(ds), out(out), prefix(prefix), suffix(suffix), startLine(startLine)
  {
    // The style indexes FrameChars, so a stored value outside 0 to 4 is pulled into range.
    style = std::clamp(t.Editor.StyleFrame, 0, 4);
    // Separators take effect only without a frame; with any other style the separator setting is
    // ignored.
    separatorMode = t.Editor.Separator && style == 4;
    // A width no page can hold only comes from a damaged definition; it
    // would make lines of gigabytes.
    constexpr int widest = 4096;
    for (const auto& f : t.Fields) {
      if (f->CountSymbol > widest)
        throw EQorException(EditorT("Колона \"%1\" е по-широка от %2 знака!").arg(f->DisplayLabel).arg(widest));
      widths.push_back(f->CountSymbol);
    }
  }

  void run(const QStringList* pre, const QStringList* title, const QStringList* closing, const QStringList* post,
           bool titleFlag, bool closingFlag)
  {
    buildBlocks(pre, title, closing, post, titleFlag, closingFlag);
    // No page length means one unbroken table, without page headers or page footers.
    if (t.Editor.LinesOnPage() > 0)
      paged();
    else
      continuous();
  }

private:
  QString fc(int position) const { return QString::fromUtf16(FrameChars[style][position]); }

  void write(const QString& line) { out.append(prefix + line + suffix); }
  // Fills up a page with lines that carry neither prefix nor suffix.
  void writeBare(int count)
  {
    for (int i = 0; i < count; ++i)
      out.append(QString());
  }
  void writeLines(const QStringList* lines)
  {
    if (lines)
      for (const QString& l : *lines)
        write(l);
  }

  QString rule(int left, int horizontal, int join, int right) const
  {
    // For widths 3 and 2 in the single style a head rule comes out as "├───┼──┤". Joins appear
    // only when column lines are printed, as in rowLines, so rules and rows keep the same length.
    QString line = fc(left);
    const QString h = fc(horizontal);
    for (std::size_t i = 0; i < widths.size(); ++i) {
      if (i > 0 && t.Editor.PrintColumnLines)
        line += fc(join);
      line += h.repeated(std::max(0, widths[i]));
    }
    return line + fc(right);
  }

  void addRule(Block& b, int left, int horizontal, int join, int right) const
  {
    // Without a frame no line is added at all, which keeps the block sizes that paged counts
    // correct.
    if (style == 4)
      return;
    b.push_back({BlockLine::Text, rule(left, horizontal, join, right)});
  }
  void addHeadRule(Block& b) const { addRule(b, fHeadLeft, fHorizontal, fHeadJoin, fHeadRight); }
  // Without a frame this is an empty text, yet the row writers still put out a line for it, and
  // paged counts that line.
  QString rowRule() const { return style == 4 ? QString() : rule(fRowLeft, fRowHorizontal, fRowJoin, fRowRight); }

  // Framed-mode lines of one cell brought to height h.
  QStringList fit(QStringList lines, int width, int hor, int vert, int h) const
  {
    // A column that does not wrap has no say in the row's height, so what exceeds it is dropped.
    if (lines.size() > h)
      lines = lines.mid(0, h);
    for (int i = 0; i < lines.size(); ++i) {
      // The last line of a justified cell is set to the left instead of being stretched, as in a
      // normal paragraph.
      const bool last = i == lines.size() - 1;
      lines[i] = AlignCellLine(lines[i], width, last && hor == 4 ? 1 : hor);
    }
    const int missing = h - int(lines.size());
    if (missing > 0) {
      const QString blank(std::max(0, width), QLatin1Char(' '));
      // 2 puts the text at the bottom, 1 in the middle and anything else at the top. With 3 lines
      // missing, the middle gets 1 blank line above and 2 below.
      const int before = vert == 2 ? missing : vert == 1 ? missing / 2 : 0;
      for (int i = 0; i < before; ++i)
        lines.prepend(blank);
      while (lines.size() < h)
        lines.append(blank);
    }
    return lines;
  }

  QStringList separated(QStringList lines, int width, bool firstColumn) const
  {
    for (QString& l : lines) {
      if (t.Editor.FixedLengthOfFields) {
        // A fixed length cuts longer text and pads shorter text, so that each field starts at a
        // known place.
        l = l.left(std::max(0, width));
        l = l.leftJustified(std::max(0, width), QLatin1Char(' '));
      }
      // With ";" the cells a and b give "a;b;" in the first case and "a;b" in the second.
      if (t.Editor.SeparatorAfterLastField)
        l += t.Editor.SepText;
      else if (!firstColumn)
        l = t.Editor.SepText + l;
    }
    return lines;
  }

  // texts: one per column; wrapAll: every column counts for the height
  // (captions); centred: captions and numbers.
  Row makeRow(const QStringList& texts, bool wrapAll, bool centred) const
  {
    // Two passes are needed: the height is known only after every column has been wrapped, and fit
    // then brings each cell to it. There must be one text per column, since the index is also used
    // for the widths and the fields.
    Row row;
    std::vector<QStringList> wrapped;
    int h = 0;
    for (std::size_t i = 0; i < std::size_t(texts.size()); ++i) {
      wrapped.push_back(WrapCellText(texts[int(i)], widths[i]));
      if (wrapAll || t.Fields[i]->WordWrap)
        h = std::max(h, int(wrapped.back().size()));
    }
    // A row takes one line even when no column counts for its height.
    row.height = std::max(h, 1);
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
      if (separatorMode) {
        row.cells.push_back(separated(wrapped[i], widths[i], i == 0));
      } else {
        const int hor = centred ? 2 : t.Fields[i]->HorAlign;
        const int vert = centred ? 1 : t.Fields[i]->VertAlign;
        row.cells.push_back(fit(wrapped[i], widths[i], hor, vert, row.height));
      }
    }
    return row;
  }

  // A one-line row of texts with the columns' alignments (sum rows).
  Row makeSumRow(const QStringList& texts) const
  {
    // Sums are not wrapped: with a frame, a sum wider than its column is cut to the width.
    Row row;
    for (std::size_t i = 0; i < std::size_t(texts.size()); ++i) {
      const QStringList one{texts[int(i)]};
      if (separatorMode)
        row.cells.push_back(separated(one, widths[i], i == 0));
      else
        row.cells.push_back(fit(one, widths[i], t.Fields[i]->HorAlign, t.Fields[i]->VertAlign, 1));
    }
    return row;
  }

  QStringList rowLines(const Row& row) const
  {
    QStringList lines;
    const int h = separatorMode ? (row.cells.empty() ? 1 : int(row.cells.front().size())) : row.height;
    for (int line = 0; line < h; ++line) {
      // With style 4 the frame characters are empty, so the line is just its cells set one after
      // another.
      QString text = fc(fOuterV);
      for (std::size_t c = 0; c < row.cells.size(); ++c) {
        if (c > 0 && t.Editor.PrintColumnLines)
          text += fc(fInnerV);
        if (line < row.cells[c].size())
          text += row.cells[c][line];
      }
      lines << text + fc(fOuterV);
    }
    return lines;
  }

  QStringList captions() const
  {
    QStringList texts;
    for (const auto& f : t.Fields) {
      QString label = f->DisplayLabel;
      // The definition's own caption wins; the field's label only fills in for an empty one.
      if (label.isEmpty() && f->field)
        label = f->field->displayLabel();
      texts << collapseSpaces(TransText(label, t.TextTransformType));
    }
    return texts;
  }

  QStringList numbers() const
  {
    QStringList texts;
    for (std::size_t i = 0; i < t.Fields.size(); ++i)
      texts << QString::number(i + 1);
    return texts;
  }

  QStringList recordTexts(int rowNumber, bool hasRecord) const
  {
    QStringList texts;
    for (const auto& f : t.Fields) {
      // A column without a field shows the row number, even when there is no record to print.
      if (!f->field)
        texts << QString::number(rowNumber);
      else if (!hasRecord)
        texts << QString();
      else if (f->field->dataType() == FieldType::WideString)
        texts << collapseSpaces(f->field->asString());
      else
        texts << collapseSpaces(f->field->displayText());
    }
    return texts;
  }

  QString sumText(const TPrintField& f) const { return TableSumText(f); }

  QString sumLine() const
  {
    QStringList texts;
    for (const auto& f : t.Fields)
      texts << sumText(*f);
    // The sums are read at this moment, so the call has to come after the last record that should
    // count has been written.
    return rowLines(makeSumRow(texts)).value(0);
  }

  void addSums() { AddRecordToTableSums(t, ds); }

  void addRowLines(Block& b, const QStringList& texts, bool centred) const
  {
    // Here every column counts for the height, so long captions wrap instead of being cut.
    for (const QString& l : rowLines(makeRow(texts, true, centred)))
      b.push_back({BlockLine::Text, l});
  }

  // Prepares four blocks: the start of the table, the top of each further page, the bottom of a
  // page that is followed by another, and the end of the table. Each block line is one output
  // line, so a block's size is also its height.
  void buildBlocks(const QStringList* pre, const QStringList* title, const QStringList* closing,
                   const QStringList* post, bool titleFlag, bool closingFlag)
  {
    const auto addList = [](Block& b, const QStringList* lines) {
      if (lines)
        for (const QString& l : *lines)
          b.push_back({BlockLine::Text, l});
    };
    const auto& h = t.Header;
    addList(firstHeader, pre);
    // The flag concerns the first page alone; further pages repeat the title whenever there is
    // one. The closing lines follow the same pattern: always under a page footer, by flag at the
    // end.
    if (titleFlag)
      addList(firstHeader, title);
    addRule(firstHeader, fTopLeft, fHorizontal, fTopJoin, fTopRight);
    if (h.Print_Antetka) {
      addRowLines(firstHeader, captions(), true);
      addHeadRule(firstHeader);
    }
    if (h.Print_Antetka_Number) {
      addRowLines(firstHeader, numbers(), true);
      addHeadRule(firstHeader);
    }

    addList(pageHeader, title);
    addRule(pageHeader, fTopLeft, fHorizontal, fTopJoin, fTopRight);
    if (h.Print_Antetka_NewPage) {
      addRowLines(pageHeader, captions(), true);
      addHeadRule(pageHeader);
    }
    if (h.Print_Antetka_Number_NewPage) {
      addRowLines(pageHeader, numbers(), true);
      addHeadRule(pageHeader);
    }
    // Brings the sums over from the previous pages: when this block is written, the first row of
    // the new page has not been added yet.
    if (h.Print_Prenos) {
      pageHeader.push_back({BlockLine::SumRow, QString()});
      addHeadRule(pageHeader);
    }

    if (t.Footer.Print_SumRow_PageFooter) {
      addHeadRule(pageFooter);
      pageFooter.push_back({BlockLine::SumRow, QString()});
    }
    addRule(pageFooter, fBottomLeft, fHorizontal, fBottomJoin, fBottomRight);
    addList(pageFooter, closing);

    if (t.Footer.Print_SumRow) {
      addHeadRule(finalFooter);
      finalFooter.push_back({BlockLine::SumRow, QString()});
    }
    addRule(finalFooter, fBottomLeft, fHorizontal, fBottomJoin, fBottomRight);
    if (closingFlag)
      addList(finalFooter, closing);
    addList(finalFooter, post);
  }

  void writeBlock(const Block& b)
  {
    for (const BlockLine& l : b)
      write(l.kind == BlockLine::SumRow ? sumLine() : l.text);
  }

  void writeRow(const QStringList& lines)
  {
    for (const QString& l : lines)
      write(l);
    // The record counts only after its lines are written, so a footer covers just the rows above
    // it. The data set must still stand on that record, which is why callers move on afterwards.
    addSums();
  }

  QStringList currentRow(int number) const { return rowLines(makeRow(recordTexts(number, !ds->isEmpty()), false, false)); }

  void continuous()
  {
    writeBlock(firstHeader);
    int number = 0;
    for (ds->first(); !ds->eof();) {
      writeRow(currentRow(++number));
      // Moving on before the rule is written shows whether another row follows, so rules appear
      // only between rows. An empty data set gets its header and footer alone.
      ds->next();
      if (t.Editor.PrintRowLines && !ds->eof())
        write(rowRule());
    }
    writeBlock(finalFooter);
  }

  void paged()
  {
    const int L = t.Editor.LinesOnPage();
    // Brings the start line into 0 to L-1, also for a negative one: -1 with 60 lines gives 59.
    // Zero means that the table starts at the top of a page.
    const int s = ((startLine % L) + L) % L;
    const int first = int(firstHeader.size());
    const int pageFoot = int(pageFooter.size());
    const int finalFoot = int(finalFooter.size());
    const int pageHead = int(pageHeader.size());
    // A page holds a header, at least one row and a footer, or the table
    // cannot be printed in pages of L lines at all.
    const auto mustFit = [L](int header, int rowLines, int footer) {
      if (header + rowLines + footer > L)
        throw EQorException(EditorT("Страница от %1 реда не побира заглавната част, един ред от таблицата и долната "
                                    "част на страницата (%2 реда)!")
                                .arg(L)
                                .arg(header + rowLines + footer));
    };
    ds->first();
    int number = 1;
    QStringList row = currentRow(number);
    // With one record or none there is a single row, and the final footer follows at once, so no
    // page footer is needed.
    if (ds->recordCount() <= 1) {
      mustFit(first, int(row.size()), finalFoot);
      // A table that does not fit on the rest of the page starts on the next one. With L 60, s 50
      // and 12 lines to print, the 10 remaining lines are left empty.
      if (s != 0 && L - s <= int(row.size()) + first + finalFoot)
        writeBare(L - s);
      writeBlock(firstHeader);
      writeRow(row);
      writeBlock(finalFooter);
      return;
    }
    // Checked before anything is written, so that a page that is too short raises an error without
    // leaving half a table in the list.
    mustFit(first, int(row.size()), pageFoot);
    // Later rows are not known yet, so one line stands in for them; the real height is checked
    // when a row opens a page.
    mustFit(pageHead, 1, pageFoot);
    int need = int(row.size()) + first + pageFoot;
    if (s != 0 && L - s <= need)
      writeBare(L - s);
    writeBlock(firstHeader);
    writeRow(row);
    // From here on p is the number of lines taken on the current page.
    int p = int((out.size() + startLine) % L);
    for (ds->next(); !ds->eof(); ds->next()) {
      row = currentRow(++number);
      // The last row is followed by the final footer, which may be taller than a page footer, so
      // it needs its own reckoning.
      const bool last = ds->recNo() == ds->recordCount();
      // A row is accepted only together with the footer that may have to follow it. With L 60, p
      // 55, a row of 2 lines, a footer of 3 and a rule, need is 6 while 5 lines are left, so the
      // row goes to a new page.
      need = int(row.size()) + (last ? finalFoot : pageFoot) + (t.Editor.PrintRowLines ? 1 : 0);
      if (L - p < need) {
        mustFit(pageHead, int(row.size()), last ? finalFoot : pageFoot);
        writeBlock(pageFooter);
        // Blank lines complete the page so that the next header falls on its first line: p 55 and
        // a footer of 3 lines leave 2 to fill.
        const int rest = (p + pageFoot) % L;
        if (rest != 0)
          writeBare(L - rest);
        writeBlock(pageHeader);
        writeRow(row);
        p = (pageHead + int(row.size())) % L;
      } else {
        // Written only when the row stays on the same page; at the top of a new one the page
        // header stands above the row instead.
        if (t.Editor.PrintRowLines) {
          write(rowRule());
          ++p;
        }
        writeRow(row);
        p += int(row.size());
      }
    }
    writeBlock(finalFooter);
  }

  TPrintTableAttributes& t;
  DataSet* ds;
  QStringList& out;
  const QString prefix;
  const QString suffix;
  const int startLine;
  int style = 2;
  bool separatorMode = false;
  // Column widths in characters, in the order of the table's fields.
  std::vector<int> widths;
  Block firstHeader, pageHeader, pageFooter, finalFooter;
};


QFont editorFont(const TPrintTableFont& f)
{
  QorPageFont pf;
  pf.family = f.Name;
  pf.size = f.Size;
  pf.bold = f.Bold;
  pf.italic = f.Italic;
  pf.underline = f.Underline;
  pf.strikeOut = f.StrikeOut;
  return QorPageMetrics::qfont(pf);
}

void caretToStart(TfrmEditor& editor)
{
  QTextCursor start = editor.Frame->RichEdit->textCursor();
  start.movePosition(QTextCursor::Start);
  editor.Frame->RichEdit->setTextCursor(start);
}

} // namespace Internal::PrintEditorUImpl

using namespace Internal::PrintEditorUImpl;

// Notes the row and the order before anything moves the data set, so the object has to be created
// ahead of the sort. The controls stay disabled for as long as it lives.
KeepTablePosition::KeepTablePosition(DataSet* ds) : ds_(ds), mark_(ds->bookmark()), sort_(ds->sortText())
{
  ds_->disableControls();
}

KeepTablePosition::~KeepTablePosition()
{
  // No exception may leave a destructor, least of all while another error is under way. Errors in
  // restoring end here, and the controls are enabled again in either case.
  try {
    if (table_) {
      table_->ResetSort(ds_);
      // The order the rows had before the definition sorted them.
      if (!sort_.isEmpty() && ds_->sortText().isEmpty())
        ds_->sortBy(sort_);
    }
    // The row is sought only after the order has been restored.
    if (!mark_.isNull())
      ds_->gotoBookmark(mark_);
  } catch (...) {
  }
  ds_->enableControls();
}

QString TableSumText(const TPrintField& f)
{
  // Only columns with aggregate function 1 have a sum; the others leave their cell of the sum row
  // empty.
  if (f.AgregatFunction != 1 || !f.field)
    return QString();
  switch (f.field->dataType()) {
  // Currency falls back to two decimals and floats to their plain form when the field has no
  // display format. Whole-number types are written without decimals whatever their format says.
  case FieldType::Currency:
    return f.field->displayFormat.isEmpty() ? FormatFloat(QStringLiteral("0.00"), f.Sum)
                                            : FormatFloat(f.field->displayFormat, f.Sum);
  case FieldType::Float:
    return f.field->displayFormat.isEmpty() ? FloatToStrQor(f.Sum) : FormatFloat(f.field->displayFormat, f.Sum);
  default:
    return FormatFloat(QStringLiteral("0"), f.Sum);
  }
}

void AddRecordToTableSums(TPrintTableAttributes& table, DataSet* ds)
{
  if (ds->isEmpty())
    return;
  for (const auto& f : table.Fields) {
    // A null value leaves the sum as it was.
    if (f->AgregatFunction == 1 && f->field && !f->field->isNull())
      f->Sum += f->field->asFloat();
  }
}


int DefaultColumnWidthMM(int characters, double dpi)
{
  QorPageFont font;
  font.family = QStringLiteral("Courier New");
  font.size = 12;
  // The width in millimetres becomes pixels here and is turned back below, after 4 pixels of
  // margin are added. If a zero were 2.54 mm wide, 96 dpi would make it 9.6 pixels, and 10
  // characters would give (96 + 4) * 25.4 / 96 = 26.46, cut to 26 mm.
  const double zeroPixels = QorPageMetrics::textWidth(font, QStringLiteral("0")) * dpi / 25.4;
  const int width = int(std::trunc((characters * zeroPixels + 4) * 25.4 / dpi));
  return std::max(width, 4);
}

void BuildDefaultTableDefinition(TPrintTableAttributes& table, DataSet* ds, double dpi)
{
  table.Font = TPrintTableFont{QStringLiteral("Courier New"), 12, false, false, false, false, 0};
  table.TableName = EditorT("Временна таблица");
  table.BeginX = 10;
  table.Rows.Row1Shade = 0;
  table.Rows.Row2Shade = 10;
  table.TextTransformType = 0;
  table.SortFields.clear();
  bool anySum = false;
  for (int i = 0; i < ds->fieldCount(); ++i) {
    Field* f = ds->field(i);
    if (!f->visible)
      continue;
    TPrintField* column = table.AddField(f);
    column->WordWrap = true;
    // 0 leaves the choice open until NormalizeTableFields picks a side by the field's type.
    column->HorAlign = 0;
    column->VertAlign = 0;
    column->AgregatFunction = summable(f) ? 1 : 0;
    anySum = anySum || column->AgregatFunction == 1;
    column->Width = DefaultColumnWidthMM(f->displayWidth(), dpi);
  }
  table.Header = TPrintHeader{true, false, false, false, false};
  // With a single record the sum row would merely repeat it.
  table.Footer.Print_SumRow = anySum && ds->recordCount() > 1;
  table.Footer.Print_SumRow_PageFooter = false;
  table.Editor.StyleFrame = 2;
  table.Editor.PrintRowLines = false;
  table.Editor.PrintColumnLines = true;
  // Selects the unbroken layout in Renderer.
  table.Editor.SetLinesOnPage(0);
}

void NormalizeTableFields(TPrintTableAttributes& table, const QString& exportSettings)
{
  bool anySum = false;
  for (const auto& f : table.Fields) {
    // A definition may ask for the sum of a text column or of one without a field; such a request
    // is dropped, so the sum functions meet only summable fields.
    if (f->AgregatFunction != 1 || !summable(f->field))
      f->AgregatFunction = 0;
    anySum = anySum || f->AgregatFunction == 1;
    if (f->HorAlign == 0) {
      const bool numeric = !f->field || isNumericType(f->field->dataType());
      // Numbers, including the row-number column, go to the right and the rest to the left. This
      // has to happen before rendering, because AlignCellLine centres a cell whose alignment is
      // still 0.
      f->HorAlign = numeric ? 3 : 1;
    }
  }
  // With nothing to add up, the sum rows would be empty lines.
  if (!anySum) {
    table.Header.Print_Prenos = false;
    table.Footer.Print_SumRow = false;
    table.Footer.Print_SumRow_PageFooter = false;
  }
  // The export setting removes the sum row at the end of the table only; those at page breaks
  // stay.
  if (!ExportSumRowWanted(exportSettings))
    table.Footer.Print_SumRow = false;
}

QStringList WrapCellText(const QString& text, int width)
{
  if (width <= 0 || text.size() <= width)
    return {text};
  QStringList lines;
  QString rest = text;
  while (rest.size() > width) {
    // The text ends exactly at the edge, so the space after it is swallowed: "abc de" at width 3
    // gives "abc" and "de".
    if (rest.at(width) == QLatin1Char(' ')) {
      lines << rest.left(width);
      rest = rest.mid(width + 1);
    } else if (isBreakChar(rest.at(width - 1))) {
      // A break character in the last place stays on its line: "ab-cd" at width 3 gives "ab-" and
      // "cd".
      lines << rest.left(width);
      rest = rest.mid(width);
    } else {
      // Goes back to the nearest break character and cuts behind it: "ab cdef" at width 5 gives
      // "ab " and "cdef". A word without one is cut hard at the width. Either way at least one
      // character is taken, so the loop ends.
      int at = width - 1;
      while (at >= 0 && !isBreakChar(rest.at(at)))
        --at;
      const int cut = at >= 0 ? at + 1 : width;
      lines << rest.left(cut);
      rest = rest.mid(cut);
    }
  }
  lines << rest;
  return lines;
}

QString AlignCellLine(const QString& line, int width, int align)
{
  QString text = line.trimmed();
  // Text that is too long is cut whatever the alignment, so a cell never pushes the frame out of
  // line.
  if (text.size() > width)
    return text.left(std::max(0, width));
  int n = width - int(text.size());
  if (n == 0)
    return text;
  const QString sp(1, QLatin1Char(' '));
  switch (align) {
  case 1:
    return text + QString(n, QLatin1Char(' '));
  case 3:
    return QString(n, QLatin1Char(' ')) + text;
  case 0:
  case 2:
    // An odd blank goes to the right: "ab" at width 5 gets 1 before and 2 after.
    return QString(n / 2, QLatin1Char(' ')) + text + QString(n - n / 2, QLatin1Char(' '));
  case 4: {
    // One space after every space the line holds, pass after pass.
    const auto spacePass = [&] {
      int placed = 0;
      for (int i = 0; i < text.size() && n > 0; ++i) {
        if (text.at(i) == QLatin1Char(' ')) {
          text.insert(i + 1, QLatin1Char(' '));
          // Steps over the blank just inserted; otherwise the pass would put all its blanks into
          // the first gap.
          ++i;
          --n;
          ++placed;
        }
      }
      return placed;
    };
    // "a b c" at width 8 lacks 3 blanks: the first pass widens both gaps by one, and the loop
    // below gives the last blank to the first gap.
    int placed = spacePass();
    if (n > 0) {
      // Blanks that are still missing go around punctuation, before it and then after it: "a,b" at
      // width 5 becomes "a , b".
      for (int i = 0; i < text.size() && n > 0; ++i) {
        if (text.at(i) != QLatin1Char(' ') && isBreakChar(text.at(i))) {
          text.insert(i, QLatin1Char(' '));
          ++i;
          --n;
          ++placed;
          if (n > 0) {
            text.insert(i + 1, QLatin1Char(' '));
            ++i;
            --n;
          }
        }
      }
    }
    // A single word offers no place to stretch, so it is padded on the right.
    if (placed == 0)
      return text + QString(n, QLatin1Char(' '));
    while (n > 0) {
      if (spacePass() == 0) {
        text += QString(n, QLatin1Char(' '));
        break;
      }
    }
    return text;
  }
  default:
    return text;
  }
}

void PrintTableToStrings(DataSet* ds, QStringList& lines, const QStringList* preLines, const QStringList* titleLines,
                         const QStringList* closingLines, const QStringList* postLines, bool titleFlag,
                         bool closingFlag, const QString& linePrefix, const QString& lineSuffix,
                         const QString& description, int startLine, TPrintTableFont* font,
                         const QString& exportSettings)
{
  TPrintTableAttributes table(ds);
  // Declared after the table and so destroyed before it: its destructor still uses the table to
  // take the sort back, also when the code below raises.
  KeepTablePosition keep(ds);
  if (!description.trimmed().isEmpty()) {
    table.LoadFromXML(description);
    if (table.Fields.empty())
      throw EQorException(EditorT("Дефиницията на таблицата няма колони!"));
  } else {
    BuildDefaultTableDefinition(table, ds);
  }
  if (font)
    *font = table.Font;
  NormalizeTableFields(table, exportSettings);
  // The guard is told of the table before the sort starts, so that a sort that fails halfway is
  // undone too.
  keep.sortedBy(&table);
  table.SortDataSet(ds);
  ds->first();
  Renderer(table, ds, lines, linePrefix, lineSuffix, startLine)
      .run(preLines, titleLines, closingLines, postLines, titleFlag, closingFlag);
}

QStringList PrintTablesToLines(const TDSetWithDescriptionList& tables, const QStringList* preLines,
                               const QStringList* titleLines, const QStringList* closingLines,
                               const QStringList* postLines, bool titleFlag, bool closingFlag,
                               const QString& linePrefix, const QString& lineSuffix, const QString& exportSettings,
                               TPrintTableFont* font)
{
  QStringList lines;
  const int last = int(tables.size()) - 1;
  for (int i = 0; i <= last; ++i) {
    const TDSetWithDescription* item = tables[std::size_t(i)].get();
    if (!item || !item->dataSet() || !item->dataSet()->active())
      continue;
    // The title goes to the first table and the closing lines to the last, while the lines before
    // and after surround every table. Each printed table overwrites the font, so the caller ends
    // up with that of the last one.
    PrintTableToStrings(item->dataSet(), lines, preLines, i == 0 ? titleLines : nullptr,
                        i == last ? closingLines : nullptr, postLines, titleFlag, closingFlag, linePrefix, lineSuffix,
                        item->description(), 1, font, exportSettings);
  }
  return lines;
}

int FillEditorLines(TfrmEditor& editor, const QStringList& lines, const TPrintTableFont& font)
{
  QTextEdit* edit = editor.Frame->RichEdit;
  editor.Frame->SetEditorFont(editorFont(font));
  int added = 0;
  {
    // Keeps the editor's change handlers from running for every inserted chunk.
    const QSignalBlocker block(edit);
    edit->clear();
    TQorInd ind;
    ind.Start(EditorT("Подготовка за визуализация"), EditorT("Прекъсване"), 0, std::max(0, int(lines.size()) - 1), true);
    QTextCursor cursor(edit->document());
    // Groups the insertions into one edit, so the document does not process each chunk as a change
    // of its own.
    cursor.beginEditBlock();
    constexpr int chunk = 1000;
    // Going by chunks lets the progress move and a stop take effect between them: 2500 lines are
    // inserted as 1000, 1000 and 500. After a stop the lines inserted so far stay, and their
    // number is returned.
    for (int at = 0; at < lines.size() && !ind.Stopped; at += chunk) {
      const int count = std::min<int>(chunk, int(lines.size()) - at);
      QString text = lines.mid(at, count).join(QLatin1Char('\n'));
      // The line break goes in front of each later chunk, so the text does not end with an extra
      // empty line.
      if (at > 0)
        text.prepend(QLatin1Char('\n'));
      cursor.insertText(text);
      added += count;
      ind.SetProgress(at + count - 1);
    }
    cursor.endEditBlock();
    ind.Stop();
  }
  editor.Frame->SetEditorFont(editorFont(font));
  // Comes after the text and the font, so that filling the editor does not count as the user's
  // change.
  editor.Frame->SetModified(false);
  caretToStart(editor);
  return added;
}

void ShowTablesInEditor(const TDSetWithDescriptionList& tables, const QStringList* preLines,
                        const QStringList* titleLines, const QStringList* closingLines, const QStringList* postLines,
                        bool titleFlag, bool closingFlag, const QString& linePrefix, const QString& lineSuffix,
                        const QString& exportSettings)
{
  if (tables.empty())
    return;
  TPrintTableFont font;
  const QStringList lines = PrintTablesToLines(tables, preLines, titleLines, closingLines, postLines, titleFlag,
                                               closingFlag, linePrefix, lineSuffix, exportSettings, &font);
  TfrmEditor editor;
  // A fill stopped by the user is shown all the same, with the lines it reached.
  FillEditorLines(editor, lines, font);
  editor.exec();
}

void ShowFileInEditor(const QString& fileName, bool fromDos)
{
  TfrmEditor editor;
  editor.OpenFile(false, fileName);
  if (fromDos) {
    QFile file(fileName);
    // If the file cannot be read again, the editor keeps the text as OpenFile loaded it.
    if (file.open(QIODevice::ReadOnly)) {
      QStringDecoder decode("windows-1251");
      // Two steps: the DOS bytes are first recoded to windows-1251 and then decoded to Unicode,
      // replacing the text loaded above.
      const QString text = decode(DosCyrillicToWindowsCyrillic(file.readAll()));
      const QSignalBlocker block(editor.Frame->RichEdit);
      editor.Frame->RichEdit->setPlainText(text);
    }
  }
  // A fixed-width font keeps the columns and frames of a text table aligned.
  editor.Frame->SetEditorFont(editorFont(TPrintTableFont{QStringLiteral("Courier New"), 12, false, false, false,
                                                         false, 0}));
  editor.SetFileName(editor.Frame->FileName());
  caretToStart(editor);
  editor.Frame->SetModified(false);
  editor.exec();
}
