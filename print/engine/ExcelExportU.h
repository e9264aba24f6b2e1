#pragma once
// The grids' export of one or several data sets to a new spreadsheet file,
// .xlsx or .ods, through the one spreadsheet writer (QorSpreadsheetWriter.h),
// left in the user's export folder as "Експорт_<n>.xlsx"/".ods" (the first
// free n) and opened with the desktop's program. No spreadsheet program is
// driven; nothing the user had is overwritten.
//
// What a sheet holds, from the top: the free lines before (above every
// sheet's table with one sheet per table, else above the first), then per
// table a caption row with the visible fields' display labels (bold, centred,
// on RGB(255, 204, 0)), one row per record, a sum row of "=SUM" formulas of
// the numeric columns on RGB(220, 220, 220) when the export settings allow it
// and the table has more than one record, one empty row before the next
// table on the same sheet, and the free lines after below the last table.
// Values keep their kinds: numbers as numbers, dates and times as dates with
// the column's format, other values as texts; a text beginning with "=" is a
// formula, "=HYPERLINK" ones underlined in RGB(5, 99, 193). Column formats:
// .xlsx float, date and time columns their display format, every other
// column "@"; .ods float columns their display format, dates and times their
// upper-case display format (defaults "DD.MM.YYYY", "HH:MM:SS", and for a
// date-time column "DD.MM.YYYY HH:MM:SS" only when its first record has a
// time), other numeric columns none, the rest "@". Columns are sized to
// their longest text.
//
// Every data set is read from its first record and left on its record with
// its controls enabled, also after an error.

#include "lumeno_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DataSet;

// Runs read with the data set's controls disabled, then returns the data set
// to the record it was on; its controls are enabled again also after an error.
LUMENO_EXPORT void ReadKeepingRecord(DataSet* dataSet, const std::function<void()>& read);

enum class SpreadsheetTarget { Excel, Calc };

// The cells of one block of an .xlsx export: a table of more rows (its
// caption row counted) than fit one block asks the user about buffering.
inline constexpr int SpreadsheetBufferCells = 1500000;

struct SpreadsheetExportRequest {
  QList<DataSet*> tables;
  QStringList linesBefore;
  QStringList linesAfter;
  bool sheetPerTable = false;
  QString exportSettings;
  SpreadsheetTarget target = SpreadsheetTarget::Excel;
  // Asked before each record besides the progress window's stop button.
  std::function<bool()> stopRequested{};
  // The cells of one block (SpreadsheetBufferCells unless a caller sets less).
  int bufferCells = SpreadsheetBufferCells;
};

// Writes and opens the workbook. A file that cannot be written or opened
// shows "Грешка в инициализацията на MS EXCEL!" with the reason (.xlsx) or
// "Грешка в инициализацията на OpenOffice Calc!" (.ods) and gives an empty
// path. The user's stop keeps what was written: .xlsx adds "Процесът е
// прекъснат!" below the table and goes on with caption rows only; .ods opens
// what it has and then raises "Процесът е прекъснат от потребителя!".
// Returns the file written.
LUMENO_EXPORT QString ExportTablesToSpreadsheet(const SpreadsheetExportRequest& request);
