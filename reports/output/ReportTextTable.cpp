/*
 * Turns a data set's visible fields into lines of framed text. RenderTextTable drives the work: it
 * measures title and rule, takes each column's cell rules once, then steps the data set record by
 * record while tableLine formats whichever record is current. PadCell brings titles and cells to
 * the same widths, which keeps the frame straight. The rows to frame come from the shared call
 * context, and the shared stop flag is read before each record.
 */
#include "ReportTextTable.h"

#include "DataSet.h"
#include "DataSetFormat.h"
#include "ReportCallContext.h"
#include "ReportProgress.h"
#include "ReportTextHelpers.h"

#include <QSet>

#include <cstdlib>

// With width 5, "abc" becomes "abc" and two blanks, or two blanks and "abc"; with width 2 it
// becomes "ab".
QString PadCell(const QString& text, int width, bool leftAligned)
{
  const QString t = text.trimmed();
  // Needed before the cut below: QString::left with a negative count returns the whole text, not
  // an empty one.
  if (width <= 0)
    return QString();
  if (t.size() >= width)
    return t.left(width);
  const QString fill = FillSpaces().left(width - int(t.size()));
  return leftAligned ? t + fill : fill + t;
}

QString RuleLine(int width) { return RuleDashes().left(std::max(0, width)); }

TextTableHeader BuildHeaderLine(const DataSet& dataSet)
{
  TextTableHeader h;
  h.title = QStringLiteral("|");
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    const Field* f = dataSet.field(i);
    if (!f->visible)
      continue;
    // The 1 is the closing bar of the cell. Widths 5 and 8 give 1 + 6 + 9 = 16, which is the
    // length of the title too.
    h.width += f->displayWidth() + 1;
    h.title += PadCell(f->displayLabel(), f->displayWidth(), true);
    h.title += QLatin1Char('|');
  }
  return h;
}

bool IsMiddleResultRow(int rowId)
{
  for (int entry : CallContext().MiddleResultRows)
    if (std::abs(entry) == rowId)
      return true;
  return false;
}

namespace Internal::ReportTextTableImpl {

std::vector<Column> visibleColumns(const DataSet& dataSet)
{
  std::vector<Column> columns;
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    Field* f = dataSet.field(i);
    if (!f->visible)
      continue;
    Column c;
    c.field = f;
    c.width = f->displayWidth();
    c.index = i;
    c.floatType = isNumericType(f->dataType()) && !isIntegerType(f->dataType());
    c.dateTime = isDateTimeType(f->dataType());
    c.rightAligned = isNumericType(f->dataType());
    c.summed = f->tag < 0;
    c.zeroTag = f->tag == 0;
    columns.push_back(c);
  }
  return columns;
}

Field* rowIdField(const DataSet& dataSet)
{
  Field* f = dataSet.findField(QStringLiteral("RecID"));
  return f ? f : dataSet.findField(QStringLiteral("RecID1"));
}

QString tableLine(const std::vector<Column>& columns, bool oneRecordView, Field* typeField, bool totals)
{
  bool numericRow = false;
  if (oneRecordView && typeField) {
    const QString type = typeField->asString();
    numericRow = type == QLatin1String("I") || type == QLatin1String("F");
  }
  QString line;
  line.reserve(1 + int(columns.size()) * 12);
  line += QLatin1Char('|');
  for (const Column& c : columns) {
    QString text;
    // In the totals line a column with tag 0 stays blank even when the record holds a value for
    // it.
    if (totals && (c.zeroTag || c.field->isNull()))
      text.clear();
    else if (c.field->isNull())
      text.clear();
    else if (c.floatType || (c.dateTime && !totals))
      text = FieldDisplayText(*c.field);
    else
      text = c.field->asString();
    bool left = !c.rightAligned;
    // Here alignment follows the record's type, not the column: with type "I" or "F" the fields
    // other than 0 and 2 go right; with another type, or no type field, everything goes left.
    if (oneRecordView)
      left = c.index == 0 || c.index == 2 || !numericRow;
    line += PadCell(text, c.width, left);
    line += QLatin1Char('|');
  }
  return line;
}

ControlsOff::ControlsOff(DataSet& d) : d_(d) { d_.disableControls(); }
ControlsOff::~ControlsOff()
{
  d_.first();
  d_.enableControls();
}

} // namespace Internal::ReportTextTableImpl

void RenderTextTable(QStringList& lines, DataSet& dataSet, const QStringList* topLines, const QStringList* bottomLines,
                     const TextTableOptions& options, ReportProgress* progress)
{
  using namespace Internal::ReportTextTableImpl;
  bool stopped = false;
  {
    ControlsOff off(dataSet);
    if (topLines)
      lines += *topLines;
    const TextTableHeader header = BuildHeaderLine(dataSet);
    const QString rule = RuleLine(header.width);
    lines << rule << header.title << rule;

    const std::vector<Column> columns = visibleColumns(dataSet);
    Field* typeField = options.oneRecordView ? dataSet.findField(QStringLiteral("type")) : nullptr;
    Field* rowId = options.frameMiddleResults ? rowIdField(dataSet) : nullptr;
    // Built once, so that each record costs one lookup; the absolute value lets an entry of -7
    // match row 7.
    QSet<int> middleRows;
    if (rowId)
      for (int entry : CallContext().MiddleResultRows)
        middleRows.insert(std::abs(entry));
    const bool totals = options.totals && !options.oneRecordView;

    dataSet.first();
    // With totals, 10 records give n = 9: the loop leaves out the last one, which is written after
    // it as the totals line.
    int n = dataSet.recordCount();
    if (totals && n > 0)
      --n;
    // Without a progress object the flag is cleared here, since one left set by an earlier run
    // would end the loop before its first record.
    if (progress)
      progress->begin(QStringLiteral("Подготовка за справката"), !options.quiet);
    else
      SetReportStopped(false);
    // True while the last line written is already a rule, so that the table is not closed twice.
    bool endedOnRule = false;
    lines.reserve(lines.size() + n + 8);
    for (int i = 0; i < n && !ReportStopped(); ++i) {
      if (progress)
        progress->setPercent(i * 100 / n);
      const bool middle = rowId && !rowId->isNull() && middleRows.contains(rowId->asInteger());
      if (middle)
        lines << rule;
      lines << tableLine(columns, options.oneRecordView, typeField, false);
      endedOnRule = middle;
      if (middle)
        lines << rule;
      dataSet.next();
    }
    if (progress)
      progress->end();
    if (!endedOnRule)
      lines << rule;
    stopped = ReportStopped();
    if (totals && !stopped && dataSet.recordCount() > 0) {
      dataSet.last();
      lines << tableLine(columns, false, nullptr, true) << rule;
    }
  }
  if (!stopped && bottomLines)
    lines += *bottomLines;
}
