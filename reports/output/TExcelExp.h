#pragma once
// The report library's spreadsheet export: one data set into a new workbook,
// .xlsx for Excel or .ods for Calc, through the one spreadsheet writer
// (QorSpreadsheetWriter.h), with lines of text above and below the table.
// No spreadsheet program is driven: the file is written whole into the
// user's export folder under the first free name "Експорт_<n>" (nothing the
// user has is overwritten, nothing is written into a temporary folder) and
// opened with the desktop (ExecuteFile).
//
// Sheet layout, rows counted from 1: the header lines in rows 1..h (texts),
// the title row (the visible fields' display labels, bold, centred, on
// RGB(255, 204, 0)), one row per record, then the footer lines directly
// below. Title and record cells have thin borders. Column formats: .xlsx
// float, date and time columns their display format (without one a date
// column, or a date-time column none of whose values has a time of day, as
// "DD.MM.YYYY", as the grid shows it), whole-number columns
// theirs or "0", every other column "@"; .ods float columns their display
// format, dates and times theirs in capitals, whole numbers none, the rest
// "@". Numbers stay numbers, dates dates, everything else is text; a null
// cell stays empty. Columns are sized to their text.
//
// Progress "Експорт в 'Excel'" or "Експорт в 'OpenOffice'" with the stop
// button "Прекъсване". A stop keeps what was written: .xlsx adds
// "Процесът е прекъснат!" in red bold below it; .ods is opened and then the
// export raises "Процесът е прекъснат от потребителя!". A file that cannot
// be written shows "Грешка в инициализацията на MS EXCEL!" or
// "Грешка в инициализацията на OpenOffice!" with the reason; a file that no
// program opens is kept and the user is told where it was written.
#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

class DataSet;
class ReportProgress;

// Tells the user that the written file at path could not be opened (no
// program opens it) and in which folder it is.
VAZIRUV_EXPORT void SayWhereUnopenedFileIs(const QString& path);

class VAZIRUV_EXPORT TExcelExp {
public:
  enum Target { Excel = 0, Calc = 1 };

  // header and footer may be null; none of them is owned.
  TExcelExp(DataSet* dataSet, const QStringList* header, const QStringList* footer, Target target);

  // The progress to report to; null: the library's progress window.
  ReportProgress* Progress = nullptr;

  // Writes and opens the file; the path written, empty when nothing could
  // be written. The data set is read from its first record and left on its
  // record with its controls enabled, also after an error.
  QString Execute();

  // The caption of the progress and the message of a failed start.
  QString ProgressCaption() const;
  QString StartError() const;

private:
  DataSet* dataSet_;
  QStringList header_;
  QStringList footer_;
  Target target_;
};
