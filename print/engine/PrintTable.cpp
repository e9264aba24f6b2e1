/*
 * Prints a data set as a bordered table, on the page canvas or as lines of text. SetDataSet has to
 * come first, as it creates the definition that the other methods read. PrintToReport then picks
 * and places the columns, measures the heading and prints the records one after another, each as
 * empty boxes with the texts set over them. PrintRecord decides when a page is full and BreakPage
 * closes it and repeats the heading, while the running sums stay in the columns. Font, tabs and y
 * live on the shared canvas, so a step that changes them must leave them right for the next.
 */
#include "PrintTable.h"

#include "GlobalUDataSet.h"
#include "GlobalUFormat.h"
#include "GlobalUNumbers.h"
#include "GlobalUText.h"
#include "MemDataSet.h"
#include "PrintDocFuncs.h"
#include "PrintEditorU.h"
#include "PrintTableAttributes.h"
#include "PrintTextBox.h"
#include "PrintValues.h"

#include <cmath>

namespace Internal::PrintTableImpl {

constexpr double kTabMargin = 3;  // mm, the tab stops' inner margin
constexpr double kCellInset = 1;  // mm between a tab's end and its cell text
constexpr int kAllSides = QorPageTab::AllSides;

// Integer, float and currency fields: right-aligned by default and summed.
bool IsNumberField(const Field* field)
{
  if (!field)
    return false;
  const FieldType type = field->dataType();
  return isIntegerType(type) || type == FieldType::Float || type == FieldType::Currency;
}

QorTextAlign Justify(int align)
{
  switch (align) {
  case 2:
    return QorTextAlign::Center;
  case 3:
    return QorTextAlign::Right;
  case 4:
    return QorTextAlign::Block;
  default:
    return QorTextAlign::Left;
  }
}

int TextBoxAlign(int align)
{
  switch (align) {
  case 2:
    return paCenter;
  case 3:
    return paRight;
  case 4:
    return paBlock;
  default:
    return paLeft;
  }
}

QorPagePen BorderPen(const TBorders& borders)
{
  QorPagePen pen;
  pen.color = DescriptionColor(borders.PenColor);
  QorPageSetPenStyle(pen, borders.PenStyle);
  pen.width = 1;
  pen.mode = QorPagePen::Copy;
  return pen;
}

// Restores the definition's sort and the canvas's font when it goes out of
// scope, also after an error.
struct OutputGuard {
  const TPrintTableAttributes* definition;
  DataSet* dataSet;
  ~OutputGuard()
  {
    // A destructor may run while another exception is on its way, and a second one leaving it
    // would end the program.
    try {
      definition->ResetSort(dataSet);
    } catch (...) {
    }
  }
};

} // namespace Internal::PrintTableImpl

using namespace Internal::PrintTableImpl;

QColor RollUpLevelColor(int level)
{
  static const QColor colors[4] = {QColor(223, 223, 223), QColor(254, 248, 226), QColor(213, 250, 211),
                                   QColor(254, 222, 218)};
  return level >= 0 && level <= 3 ? colors[level] : QColor(Qt::black);
}

TPrintTable::TPrintTable(const TPrintContext& context) : TPrintObj(context) {}

TPrintTable::~TPrintTable()
{
  // The position goes back while controls are still disabled, so that attached controls do not
  // follow the jump.
  if (dataSet_) {
    if (!saved_.isNull() && dataSet_->active())
      dataSet_->gotoBookmark(saved_);
    dataSet_->enableControls();
  }
}

void TPrintTable::SetDataSet(DataSet* dataSet)
{
  if (dataSet_) {
    if (!saved_.isNull() && dataSet_->active())
      dataSet_->gotoBookmark(saved_);
    // Cleared so that a bookmark of the old data set is not applied to the new one, which may be
    // null or inactive.
    saved_ = Bookmark();
    dataSet_->enableControls();
  }
  dataSet_ = dataSet;
  if (dataSet_) {
    dataSet_->disableControls();
    if (dataSet_->active())
      saved_ = dataSet_->bookmark();
  }
  // A definition belongs to its data set, so settings made on the earlier one are gone after this
  // call.
  definition_ = std::make_unique<TPrintTableAttributes>(dataSet_);
}

QorPageFont TPrintTable::TableFont(bool bold) const
{
  const TPrintTableFont& f = definition_->Font;
  QorPageFont font;
  font.family = f.Name;
  font.size = f.Size;
  font.bold = f.Bold || bold;
  font.italic = f.Italic;
  font.underline = f.Underline;
  font.strikeOut = f.StrikeOut;
  font.color = DescriptionColor(f.Color);
  return font;
}

void TPrintTable::ApplyTableFont(bool bold)
{
  context_.canvas->setFont(tableFonts_[bold ? 1 : 0]);
}

// The columns hold plain pointers, either into the definition's fields or to the ones created
// here. The caller must therefore keep made alive until the table is printed.
void TPrintTable::MakeColumns(std::vector<std::unique_ptr<TPrintField>>& made)
{
  columns_.clear();
  if (!definition_->Fields.empty()) {
    for (const auto& field : definition_->Fields)
      columns_.push_back({field.get()});
    return;
  }
  // Every field, as wide as its display width in blanks of the canvas font.
  QorPageCanvas* canvas = context_.canvas;
  for (int i = 0; i < dataSet_->fieldCount(); ++i) {
    Field* f = dataSet_->field(i);
    auto column = std::make_unique<TPrintField>(f, false);
    // The width is whole: blanks measuring 17.6 mm plus 2 give 20. A negative display width counts
    // as 0.
    column->Width = int(roundr(canvas->textWidth(QString(qMax(0, f->displayWidth()), QLatin1Char(' '))) + 2));
    column->HorAlign = IsNumberField(f) ? 3 : 1;
    column->DisplayLabel = f->displayLabel();
    columns_.push_back({column.get()});
    made.push_back(std::move(column));
  }
}

void TPrintTable::DropEmptyColumns()
{
  const TPrintRows& rows = definition_->Rows;
  if (!rows.RemNullFields && !rows.RemNullDateFields && !rows.RemNullTextFields)
    return;
  // Which columns can be dropped, and which have shown a value.
  std::vector<char> candidate(columns_.size(), 0);
  std::vector<char> seen(columns_.size(), 0);
  // Counts the candidates that have not shown a value yet. The scan ends when it reaches 0, so the
  // whole data set is read only when some column really is empty.
  int open = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Field* f = columns_[i].field->IsRowNumber ? nullptr : columns_[i].field->field;
    if (!f)
      continue;
    const FieldType type = f->dataType();
    if ((rows.RemNullFields && isNumericType(type)) || (rows.RemNullDateFields && isDateTimeType(type)) ||
        (rows.RemNullTextFields && (type == FieldType::String || type == FieldType::WideString))) {
      candidate[i] = 1;
      ++open;
    }
  }
  for (dataSet_->first(); open > 0 && !dataSet_->eof(); dataSet_->next()) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (!candidate[i] || seen[i])
        continue;
      const Field* f = columns_[i].field->field;
      // A number has to differ from 0 to count, a date only has to be present, and a text must not
      // be empty.
      bool value = false;
      if (!f->isNull()) {
        const FieldType type = f->dataType();
        if (isNumericType(type))
          value = f->asFloat() != 0;
        else if (isDateTimeType(type))
          value = true;
        else
          value = !f->asStringView().isEmpty();
      }
      if (value) {
        seen[i] = 1;
        --open;
      }
    }
  }
  // With no records no candidate has been seen, so all of them are dropped.
  std::vector<Column> kept;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (candidate[i] && !seen[i])
      columnsDropped = true;
    else
      kept.push_back(columns_[i]);
  }
  columns_ = std::move(kept);
  // The scan may have stopped at any record, and the steps after it expect the first.
  dataSet_->first();
}

void TPrintTable::Layout()
{
  TPrintTableAttributes& d = *definition_;
  const int count = int(columns_.size());
  double tableWidth = 0;
  // A column takes its width plus 2 mm, the 1 mm inset on both sides: three columns of 30 make 96
  // mm.
  for (const Column& c : columns_)
    tableWidth += c.field->Width + 2;
  const double space = d.EndX - d.BeginX;
  d.Offset = 0;
  // From BeginX 10 to EndX 200, a table of 96 mm is moved by 94 when aligned right and by 47 when
  // centred. One that fills the space or exceeds it starts at BeginX.
  if (tableWidth < space) {
    if (d.Align == QLatin1String("Right"))
      d.Offset = int(d.EndX - tableWidth - d.BeginX);
    else if (d.Align == QLatin1String("Center"))
      d.Offset = int(d.EndX - tableWidth - d.BeginX) / 2;
  }
  for (Column& c : columns_)
    c.extra = 0;
  if (d.Align == QLatin1String("Block")) {
    // Each column gets its share of what is still left, so rounding is passed on and evened out by
    // the last one. Widths 30 and 60 in a space of 190 leave 186: the first gets 32 extra, the
    // second 64, and 62 + 124 is 186 again. The extra is negative when the table is too wide, so
    // Block also shrinks columns.
    double spaceLeft = space - 2.0 * count;
    double widthsLeft = 0;
    for (const Column& c : columns_)
      widthsLeft += c.field->Width;
    for (Column& c : columns_) {
      // Widths still to place adding up to 0 get no extra width.
      c.extra = widthsLeft != 0 ? double(roundr(c.field->Width * (spaceLeft / widthsLeft - 1))) : 0;
      widthsLeft -= c.field->Width;
      spaceLeft -= c.field->Width + c.extra;
    }
  }
  double x = d.BeginX + d.Offset;
  for (Column& c : columns_) {
    c.left = x;
    // Keeps at least 3 mm for the text, also after Block has shrunk the column.
    if (c.field->Width + c.extra < 3)
      c.extra = 3 - c.field->Width;
    int align = c.field->HorAlign;
    // An alignment of 0 means automatic: row numbers and number fields go right, the rest left.
    if (align == 0)
      align = c.field->IsRowNumber || IsNumberField(c.field->field) ? 3 : 1;
    c.align = align;
    x += c.field->Width + c.extra + 2;
  }
}

void TPrintTable::SetTabs(bool heading, int sides, int shadeValue, const QColor& shadeColor, bool recordsCondition)
{
  QorPageCanvas* canvas = context_.canvas;
  canvas->clearTabs();
  const bool hasRecords = dataSet_->recordCount() > 0;
  // Adds up the same widths as Layout, so a tab begins at its column's left, where the cell texts
  // are placed.
  double x = definition_->BeginX + definition_->Offset;
  for (const Column& c : columns_) {
    const TBorders& borders = heading ? c.field->BordersAntetka : c.field->Borders;
    QorPageTab tab;
    tab.pos = x;
    tab.width = c.field->Width + c.extra + 2;
    tab.margin = kTabMargin;
    tab.justify = heading ? QorTextAlign::Center : Justify(c.align);
    // With recordsCondition set, an empty data set gets no borders, whatever the column asks for.
    tab.sides = borders.DrawBorder && (!recordsCondition || hasRecords) ? sides : QorPageTab::NoSides;
    tab.shade = shadeValue;
    tab.shadeColor = shadeColor;
    tab.pen = BorderPen(borders);
    canvas->addTab(tab);
    x += tab.width;
  }
}

QString TPrintTable::HeadingText(const Column& column) const
{
  if (!column.field->DisplayLabel.isEmpty())
    return column.field->DisplayLabel;
  return column.field->field ? column.field->field->displayLabel() : QString();
}

QString TPrintTable::CellText(const Column& column, int rowNumber) const
{
  if (column.field->IsRowNumber)
    return QString::number(rowNumber);
  const Field* f = column.field->field;
  if (!f || f->isNull())
    return QString();
  return FieldText(*f);
}

int TPrintTable::CountCellLines(const Column& column, const QString& text)
{
  if (!column.field->WordWrap)
    return 1;
  TPrintTextBox box(context_, true);
  // The edges must equal those in PrintCellBox; otherwise the text would wrap differently from the
  // lines counted here and the row would have the wrong height.
  box.beginX = column.left + kCellInset;
  box.endX = column.left + column.field->Width + column.extra + 2 - kCellInset;
  box.align = TextBoxAlign(column.align);
  ApplyTableFont();
  box.font = context_.canvas->font();
  box.ParseText(text);
  // An empty text still takes one line.
  return qMax(1, box.CountLines());
}

void TPrintTable::PrintEmptyLines(int lines, bool heading, int shadeValue, const QColor& shadeColor)
{
  QorPageCanvas* canvas = context_.canvas;
  const bool sidesOnly = !heading && !definition_->Editor.PrintRowLines;
  SetTabs(heading, kAllSides, shadeValue, shadeColor, !heading);
  for (int line = 0; line < lines; ++line) {
    // Only the first line draws a top and only the last a bottom, so a row of three lines looks
    // like one box. Without row lines both are left out and just the sides remain.
    const bool top = !sidesOnly && line == 0;
    const bool bottom = !sidesOnly && line == lines - 1;
    for (std::size_t i = 0; i < columns_.size(); ++i)
      canvas->printNextTab(QString(), -1, -1, top ? -1 : 0, bottom ? -1 : 0);
    NewLine();
  }
}

void TPrintTable::PrintCell(const Column& column, const QString& text, double top, int rowLines, int cellLines,
                            bool bold)
{
  QorPageCanvas* canvas = context_.canvas;
  const double lineHeight = canvas->lineHeight();
  // With a line height of 5 mm, a two-line cell in a four-line row starts 5 mm down when centred
  // and 10 mm down at the bottom.
  double y = top;
  if (column.field->VertAlign == 1)
    y = top + (rowLines - cellLines) * lineHeight / 2;
  else if (column.field->VertAlign == 2)
    y = top + (rowLines - cellLines) * lineHeight;
  canvas->setY(y);
  PrintCellBox(column, text, bold, 0, 0);
}

void TPrintTable::PrintCellBox(const Column& column, const QString& text, bool bold, int skipLines, double maxHeight)
{
  // One box is reused from cell to cell. It is taken out of cellBox_ while it prints, so after an
  // exception the next cell gets a new box and not a half-used one.
  std::unique_ptr<TPrintTextBox> box = std::move(cellBox_);
  if (!box)
    box = std::make_unique<TPrintTextBox>(context_, true);
  box->beginX = column.left + kCellInset;
  box->endX = column.left + column.field->Width + column.extra + 2 - kCellInset;
  box->align = TextBoxAlign(column.align);
  box->textTransformType = textTransformType;
  // The box puts its font on the canvas first.
  box->font = tableFonts_[bold ? 1 : 0];
  // Set on every call, because the reused box still carries the values of the cell before.
  box->skipLines = skipLines;
  box->maxHeight = maxHeight;
  // Without word wrap the cell was counted as one line, so the height is capped to keep further
  // lines out of the row below.
  if (!column.field->WordWrap)
    box->maxHeight = 1;
  const QString shown = textTransformType == 1 || textTransformType == 2 ? TransText(text, textTransformType) : text;
  box->PrintInColor(shown, definition_->Font.Color);
  cellBox_ = std::move(box);
}

void TPrintTable::PrintCellPart(const Column& column, const QString& text, double top, int rowLines, int first,
                                int count, bool bold)
{
  QorPageCanvas* canvas = context_.canvas;
  const double lineHeight = canvas->lineHeight();
  const int offset = CellOffset(column, rowLines);
  const int from = std::max(first, offset);
  const int to = std::min(first + count, offset + column.cellLines);
  if (from >= to)
    return;
  canvas->setY(top + (from - first) * lineHeight);
  // Half a line less than the full height, so that rounding cannot let one more line in.
  PrintCellBox(column, text, bold, from - offset, (to - from - 0.5) * lineHeight);
}

// Works in whole lines, so a split row can break between them: 5 lines with 2 in the cell give 1
// when centred, where PrintCell would move by 1.5.
int TPrintTable::CellOffset(const Column& column, int rowLines)
{
  if (column.field->VertAlign == 1)
    return (rowLines - column.cellLines) / 2;
  if (column.field->VertAlign == 2)
    return rowLines - column.cellLines;
  return 0;
}

void TPrintTable::AddToSum(Column& column) const
{
  const Field* f = column.field->field;
  // A null adds nothing, and only columns marked in PrintToReport take part.
  if (column.sums && column.field->AgregatFunction == 1 && f && !f->isNull())
    column.sum += f->asFloat();
}

int TPrintTable::LinesLeft() const

{
  const QorPageCanvas* canvas = context_.canvas;
  const double room = canvas->bottomLimit() - canvas->y();
  if (room <= 0)
    return 0;
  // A line counts when it begins above the bottom limit: 12 mm at 5 mm a line give 3. The small
  // subtraction keeps a quotient such as 2.0000000001 from being rounded up to 3.
  return int(std::ceil(room / canvas->lineHeight() - 1e-9));
}

int TPrintTable::LinesBelowPageHeading() const
{
  const QorPageCanvas* canvas = context_.canvas;
  const double room = canvas->bottomLimit() - canvas->page().margins.top();
  const int lines = room <= 0 ? 0 : int(std::ceil(room / canvas->lineHeight() - 1e-9));
  const TPrintHeader& header = definition_->Header;
  // Subtracts what BreakPage puts on top of a new page. A heading printed only on new pages is a
  // single line; 50 lines less a heading of 3, the number row and the carried sum leave 45.
  const int heading = header.Print_Antetka ? headLines_ : header.Print_Antetka_NewPage ? 1 : 0;
  const int numbers = header.Print_Antetka_Number || header.Print_Antetka_Number_NewPage ? 1 : 0;
  const int carry = header.Print_Prenos ? 1 : 0;
  return lines - heading - numbers - carry;
}

void TPrintTable::StartNewPage()
{
  context_.canvas->newPage();
  // The rows rely on the table's font, whatever the page change left on the canvas.
  ApplyTableFont();
}

void TPrintTable::BreakPage()
{
  // The order is fixed: the old page is closed with its sum before the canvas moves on, and the
  // carried sum follows the repeated heading. The last call also leaves the tabs set for rows.
  PrintEnd(1);
  StartNewPage();
  context_.canvas->clearTabs();
  PrintHeading(true);
  PrintNumberRow(true);
  PrintEnd(2);
}

void TPrintTable::PrintSplitRecord(const std::vector<QString>& texts, int rowLines, int shadeValue,
                                   const QColor& shadeColor, bool bold)
{
  QorPageCanvas* canvas = context_.canvas;
  const int sumLine = definition_->Footer.Print_SumRow_PageFooter ? 1 : 0;
  // At least one line goes out per round, so the loop ends even without room. For a row of 100
  // lines with 40 left and a page sum, the first part is 38; with 45 lines left on the next page
  // it is 43, and 19 remain.
  for (int done = 0;;) {
    // The page keeps a line below the part for its end, as for any row.
    const int part = std::min(rowLines - done, std::max(1, LinesLeft() - 1 - sumLine));
    const double top = canvas->y();
    PrintEmptyLines(part, false, shadeValue, shadeColor);
    const double below = canvas->y();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      PrintCellPart(columns_[i], texts[i], top, rowLines, done, part, bold);
      // Counted before this page's sum row when its first line stands here.
      const int offset = CellOffset(columns_[i], rowLines);
      if (offset >= done && offset < done + part)
        AddToSum(columns_[i]);
    }
    // The texts have moved y and the font; the next page end or row has to start right below the
    // boxes.
    canvas->setY(below);
    ApplyTableFont();
    done += part;
    if (done >= rowLines)
      return;
    BreakPage();
  }
}

void TPrintTable::PrintHeading(bool newPage)
{
  const TPrintHeader& header = definition_->Header;
  if (!header.Print_Antetka && !(newPage && header.Print_Antetka_NewPage))
    return;
  QorPageCanvas* canvas = context_.canvas;
  if (!header.Print_Antetka) {
    // One line of boxes open at the bottom.
    SetTabs(true, QorPageTab::LeftSide | QorPageTab::TopSide | QorPageTab::RightSide, 0, Qt::black, false);
    for (std::size_t i = 0; i < columns_.size(); ++i)
      canvas->printNextTab(QString());
    NewLine();
    return;
  }
  const double top = canvas->y();
  PrintEmptyLines(headLines_, true, 0, Qt::black);
  const double below = canvas->y();
  const int pages = canvas->pageCount();
  for (const Column& c : columns_) {
    // Headings are centred on a copy, so the column keeps its own alignment for the records.
    Column centred = c;
    centred.align = 2;
    PrintCell(centred, HeadingText(c), top, headLines_, c.headLines, false);
  }
  // The saved y belongs to the page it was taken on, so it is used only when the texts caused no
  // page change.
  if (canvas->pageCount() == pages)
    canvas->setY(below);
  ApplyTableFont();
}

void TPrintTable::PrintNumberRow(bool newPage)
{
  const TPrintHeader& header = definition_->Header;
  if (!header.Print_Antetka_Number && !(newPage && header.Print_Antetka_Number_NewPage))
    return;
  QorPageCanvas* canvas = context_.canvas;
  SetTabs(true, kAllSides, shade, Qt::black, false);
  // Numbers the columns that are printed, so dropped ones leave no gap.
  for (std::size_t i = 0; i < columns_.size(); ++i)
    canvas->printNextTab(QString::number(i + 1));
  NewLine();
}

bool TPrintTable::HasRollUp(int& level) const
{
  if (!definition_->Rows.RollUpColors)
    return false;
  // A missing or null level, a text that is no integer, or a level outside 0 to 3 makes the record
  // an ordinary row.
  const Field* f = dataSet_->findField(QStringLiteral("RollUpLevel"));
  if (!f || f->isNull())
    return false;
  bool ok = false;
  level = f->asString().trimmed().toInt(&ok);
  return ok && level >= 0 && level <= 3;
}

bool TPrintTable::RecordIsEmpty() const
{
  // A record is empty when its numeric fields are all null or 0; texts and dates are not looked
  // at. On an error it counts as not empty and is printed.
  try {
    bool numeric = false;
    const auto nonZero = [&numeric](const Field* f) {
      if (!isNumericType(f->dataType()))
        return false;
      numeric = true;
      return !f->isNull() && f->asFloat() != 0;
    };
    if (definition_->Fields.empty()) {
      for (int i = 0; i < dataSet_->fieldCount(); ++i) {
        if (nonZero(dataSet_->field(i)))
          return false;
      }
    } else {
      for (const auto& column : definition_->Fields) {
        // The row-number column holds no value of the record.
        if (column->IsRowNumber)
          continue;
        // A column without a data field cannot be judged, so the record is kept.
        if (!column->field)
          return false;
        if (nonZero(column->field))
          return false;
      }
    }
    // A record without numeric fields is normally kept, since nothing shows it to be empty; once
    // empty columns have been dropped it counts as empty too.
    return numeric || columnsDropped;
  } catch (...) {
    return false;
  }
}

void TPrintTable::PrintSumRow()
{
  QorPageCanvas* canvas = context_.canvas;
  SetTabs(false, kAllSides, shade, Qt::black);
  for (const Column& c : columns_) {
    // Columns without a sum are stepped through as well, so the boxes run across the whole table.
    canvas->tab();
    if (!c.sums)
      continue;
    const Field* f = c.field->field;
    const bool isFloat = f && (f->dataType() == FieldType::Float || f->dataType() == FieldType::Currency);
    QString text = isFloat ? FormatFloat(f->displayFormat, c.sum) : FormatFloat(QStringLiteral("0"), c.sum);
    const QString measured = isFloat ? text : FloatToStrQor(c.sum);
    const double room = c.field->Width + c.extra + 2;
    // A sum wider than its column is shown as "#" signs, as many as fit but at least one, because
    // cut-off digits would read as another number.
    if (canvas->textWidth(measured) >= room) {
      text = QStringLiteral("##########");
      while (text.size() > 1 && canvas->textWidth(text) >= room)
        text.chop(1);
    }
    const double right = c.left + room - kCellInset;
    switch (c.align) {
    case 1:
      canvas->printLeft(text, c.left + kCellInset);
      break;
    case 2:
      canvas->printCenter(text, c.left + room / 2);
      break;
    default:
      canvas->printRight(text, right);
      break;
    }
  }
  NewLine();
}

// The kind tells where the table stops: 0 at its end, 1 at the foot of a page that is continued, 2
// under the heading of the next page. Each has its own switch for the sum row.
void TPrintTable::PrintEnd(int kind)
{
  const bool rowLines = definition_->Editor.PrintRowLines;
  SetTabs(false, rowLines ? kAllSides : QorPageTab::TopSide, shade, Qt::black);
  bool printed = false;
  if ((kind == 0 && definition_->Footer.Print_SumRow) || (kind == 1 && definition_->Footer.Print_SumRow_PageFooter) ||
      (kind == 2 && definition_->Header.Print_Prenos)) {
    PrintSumRow();
    printed = true;
  }
  QorPageCanvas* canvas = context_.canvas;
  if (!printed && !rowLines) {
    // The closing row: the top sides under the last row, no new line.
    const double x = canvas->x();
    for (std::size_t i = 0; i < columns_.size(); ++i)
      canvas->tab();
    // Only the lines were wanted, so x goes back to where the next output expects it.
    canvas->setX(x);
  }
  // Leaves the tabs as the following records need them.
  SetTabs(false, rowLines ? kAllSides : QorPageTab::LeftSide | QorPageTab::RightSide, 0, Qt::black);
}

void TPrintTable::PrintRecord(int& rowNumber)
{
  const TPrintRows& rows = definition_->Rows;
  // Returns before the row number is raised, so numbers and alternating shades run on without a
  // gap.
  if (rows.RemNullRecords && RecordIsEmpty())
    return;
  QorPageCanvas* canvas = context_.canvas;
  ApplyTableFont();
  int recordLines = 1;
  std::vector<QString> texts(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    texts[i] = CellText(columns_[i], rowNumber);
    columns_[i].cellLines = CountCellLines(columns_[i], texts[i]);
    recordLines = qMax(recordLines, columns_[i].cellLines);
  }
  const int rowLines = qMax(recordLines, rows.MinLinesInRow ? rows.MinLinesInRowCount : 1);
  const int sumLine = definition_->Footer.Print_SumRow_PageFooter ? 1 : 0;
  // Besides its own lines a row needs one for the page's end and one for the page sum: 3 lines
  // with a sum reserve 5.
  const int reserve = rowLines + 1 + sumLine;
  // A row taller than a page is split; it begins here when one of its lines
  // fits, so no page holds only a heading.
  const bool split = reserve > LinesBelowPageHeading();
  if (LinesLeft() < (split ? 2 + sumLine : reserve))
    BreakPage();
  int shadeValue = rowNumber % 2 == 1 ? rows.Row1Shade : rows.Row2Shade;
  QColor shadeColor = Qt::black;
  int level = 0;
  const bool subtotal = HasRollUp(level);
  if (subtotal) {
    shadeValue = 100;
    shadeColor = RollUpLevelColor(level);
  }
  // Checked again after the break, because LinesBelowPageHeading only estimates and the new page
  // may really have less room.
  if (split || LinesLeft() < reserve) {
    PrintSplitRecord(texts, rowLines, shadeValue, shadeColor, subtotal);
  } else {
    const double top = canvas->y();
    const int pages = canvas->pageCount();
    PrintEmptyLines(rowLines, false, shadeValue, shadeColor);
    const double below = canvas->y();
    for (std::size_t i = 0; i < columns_.size(); ++i)
      PrintCell(columns_[i], texts[i], top, rowLines, columns_[i].cellLines, subtotal);
    if (canvas->pageCount() == pages)
      canvas->setY(below);
    // Added only after printing, so the sum row of a page closed before this record does not
    // include it.
    for (Column& c : columns_)
      AddToSum(c);
  }
  ApplyTableFont();
  ++rowNumber;
}

void TPrintTable::PrintToReport()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas || !dataSet_ || !dataSet_->active())
    return;
  TPrintTableAttributes& d = *definition_;
  if (dataSet_->recordCount() == 0 && d.Rows.EmptyNotPrint)
    return;
  std::vector<std::unique_ptr<TPrintField>> made;
  MakeColumns(made);
  dataSet_->first();
  // Columns are dropped before Layout, so that their width is shared out among the remaining ones.
  DropEmptyColumns();
  // Created before the sort, so the old order comes back however the printing ends.
  OutputGuard guard{&d, dataSet_};
  Layout();
  d.SortDataSet(dataSet_);
  // Both fonts must be ready before the first call of CountCellLines, which measures with them.
  tableFonts_[0] = TableFont(false);
  tableFonts_[1] = TableFont(true);
  ApplyTableFont();
  headLines_ = 1;
  for (Column& c : columns_) {
    c.headLines = CountCellLines(c, HeadingText(c));
    headLines_ = qMax(headLines_, c.headLines);
  }
  canvas->clearTabs();
  ApplyTableFont();
  // Room for the heading, the number row, the first record and a sum row.
  int firstLines = 1;
  if (!dataSet_->eof()) {
    for (Column& c : columns_)
      firstLines = qMax(firstLines, CountCellLines(c, CellText(c, 1)));
  }
  const int heading = (d.Header.Print_Antetka ? headLines_ : 0) + (d.Header.Print_Antetka_Number ? 1 : 0);
  const int sumLine = d.Footer.Print_SumRow_PageFooter ? 1 : 0;
  // A first record taller than a page begins under the heading here when one
  // of its lines fits: a new page would not hold it either.
  const bool split = firstLines + sumLine + 1 > LinesBelowPageHeading();
  // A heading of 2 lines, the number row, a first record of 3, a page sum and the closing line
  // need 8 lines; with fewer left the table starts on a new page.
  if (LinesLeft() < heading + (split ? 1 : firstLines) + sumLine + 1)
    StartNewPage();
  PrintHeading(false);
  PrintNumberRow(false);
  SetTabs(false, kAllSides, 0, Qt::black);
  for (Column& c : columns_) {
    c.sum = 0;
    // Summing needs both the aggregate function 1 and a number field.
    c.sums = c.field->AgregatFunction == 1 && IsNumberField(c.field->field);
  }
  int rowNumber = 1;
  for (; !dataSet_->eof(); dataSet_->next())
    PrintRecord(rowNumber);
  PrintEnd(0);
}

void TPrintTable::PrintToText(TTextTarget target)
{
  if (!dataSet_ || !dataSet_->active())
    return;
  TPrintTableAttributes& d = *definition_;
  if (dataSet_->recordCount() == 0 && d.Rows.EmptyNotPrint)
    return;
  const auto expand = [&](const QString& text) {
    QString out = ReplaceCodes(text, context_.master, context_.params, context_.variables);
    if (textTransformType > 0)
      out = TransText(out, textTransformType);
    return out;
  };
  const QString before = expand(d.Editor.TextBefore);
  const QString after = expand(d.Editor.TextAfter);
  DataSet* source = dataSet_;
  MemDataSet copy;
  if (textTransformType > 0) {
    // The letters are converted in a copy, so the caller's data stays unchanged.
    TransDSetData(dataSet_, &copy, true, textTransformType);
    source = &copy;
  }
  // The definition is handed on as XML, so this run's conversion is put in for the saving and the
  // definition's own value restored after it.
  const int kept = d.TextTransformType;
  d.TextTransformType = textTransformType;
  const QString xml = d.SaveToXML();
  d.TextTransformType = kept;
  QStringList table;
  TPrintTableFont font = d.Font;
  PrintTableToStrings(source, table, nullptr, nullptr, nullptr, nullptr, false, false, before, after, xml, 1, &font,
                      QString());
  // Guarantees a first line for the code below, which reads it without checking.
  if (table.isEmpty())
    table.append(QString());
  if (target.IsRich()) {
    // The lines in the table's font, in a paragraph indented by BeginX.
    target.SetFont(TableFont());
    target.SetParagraph(qRound(beginX), 0, 0, 0);
    for (qsizetype i = 0; i < table.size(); ++i) {
      if (i > 0)
        target.NewLine();
      target.Write(table.at(i));
    }
    target.NewLine();
    return;
  }
  QStringList& lines = *target.Lines();
  // The first line continues the text already in the last one, and the empty line at the end gives
  // the next element a new line to start on.
  AppendToLastLine(lines, table.first());
  for (qsizetype i = 1; i < table.size(); ++i)
    lines.append(table.at(i));
  lines.append(QString());
}
