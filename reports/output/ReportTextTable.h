#pragma once
// The text table of a report: the data set's visible fields as a framed
// monospaced table (title line between rules, one line per record, an
// optional totals line), with the report's top and bottom texts around it.
// It feeds the printed report, the paged text and the blank filler.
//
// A line is "|" followed by each visible field's cell and "|"; a cell is the
// field's text trimmed and cut or filled with blanks to the field's display
// width (numbers right-aligned, the rest left-aligned). Filling blanks and
// rules are cut from the library's 2047 blanks and dashes, so neither is
// ever longer than that.

#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

#include <vector>

class DataSet;
class Field;
class ReportProgress;

// The text trimmed, then cut to width or filled with blanks up to it, on the
// right (leftAligned) or on the left.
VAZIRUV_EXPORT QString PadCell(const QString& text, int width, bool leftAligned);

// The table's width W (1 + the sum of display width + 1 over the visible
// fields) and its title line (each label left-aligned in its width).
struct TextTableHeader {
  int width = 1;
  QString title;
};
VAZIRUV_EXPORT TextTableHeader BuildHeaderLine(const DataSet& dataSet);
// The first width characters of the dashes.
VAZIRUV_EXPORT QString RuleLine(int width);

struct TextTableOptions {
  // The last record is the totals line (not in the one-record view).
  bool totals = false;
  // The intermediate-result rows of the call are framed by rules.
  bool frameMiddleResults = false;
  // The data set is the one-record view (fields type, name, value, dformat).
  bool oneRecordView = false;
  // The progress window is not shown (a direct output).
  bool quiet = false;
};

// Appends the text table to lines. Progress (may be null) gets a job
// "Подготовка за справката" and a position per record; the stop flag ends
// the table after the current record, without the totals line and the
// bottom text. The data set's controls are disabled meanwhile, and it is on
// its first record afterwards (also on error).
VAZIRUV_EXPORT void RenderTextTable(QStringList& lines, DataSet& dataSet, const QStringList* topLines,
                                    const QStringList* bottomLines, const TextTableOptions& options,
                                    ReportProgress* progress = nullptr);

// True when the row identifier is one of the call's intermediate-result
// rows (compared with each entry's absolute value).
VAZIRUV_EXPORT bool IsMiddleResultRow(int rowId);

namespace Internal::ReportTextTableImpl {
// One visible field of a text table, its cell rules taken once.
struct Column {
  Field* field = nullptr;
  int width = 0;
  int index = 0;            // the field's position in the data set
  bool floatType = false;   // float, currency, BCD
  bool dateTime = false;
  bool rightAligned = false;
  bool summed = false;      // Tag below 0
  bool zeroTag = false;     // Tag 0
};
std::vector<Column> visibleColumns(const DataSet& dataSet);
// The row identifier field: RecID, else RecID1, else null.
Field* rowIdField(const DataSet& dataSet);
// The text-table line of the current record; totals: the totals line's rules.
QString tableLine(const std::vector<Column>& columns, bool oneRecordView, Field* typeField, bool totals);
// Disables the data set's controls for the time of a run and leaves it on
// its first record with its controls enabled again, also on error.
class ControlsOff {
public:
  explicit ControlsOff(DataSet& d);
  ~ControlsOff();
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

private:
  DataSet& d_;
};
} // namespace Internal::ReportTextTableImpl
