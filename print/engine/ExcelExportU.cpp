/*
 * Writes the request's data sets into one new spreadsheet file and opens it.
 * ExportTablesToSpreadsheet picks the path, opens the writer, shows the progress window and hands
 * both to an Exporter; its run() lays out sheets, free lines and tables from the top down. Each
 * writing step takes a start row and gives back where it ended, so the row number is the thread
 * that joins them. The stop flag lives in the progress window, and its effect depends on the
 * target: .ods ends at once, .xlsx goes on. The writer must be finished before the file is opened.
 */
#include "ExcelExportU.h"

#include "DataSet.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "PrintDocFuncs.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorSpreadsheetWriter.h"
#include "GlobalUFiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <vector>

namespace Internal::ExcelExportUImpl {

constexpr int CaptionFill = 0xFFCC00;
constexpr int SumFill = 0xDCDCDC;
constexpr int LinkColor = 0x0563C1;

// One visible field with the style numbers its cells can need. They are registered once per table,
// so writing a value only has to choose among them.
struct Column {
  Field* field = nullptr;
  int data = 0;
  int caption = 0;
  int sum = 0;
  int formula = 0;
  int link = 0;
};

// Keeps references to the request, the writer and the progress window, so all three must outlive
// it.
class Exporter {
public:
  Exporter(const SpreadsheetExportRequest& request, QorSpreadsheetWriter& writer, TQorInd& ind)
      : r_(request), w_(writer), ind_(ind), xlsx_(request.target == SpreadsheetTarget::Excel),
        sumWanted_(ExportSumRowWanted(request.exportSettings))
  {
    text_ = w_.addStyle({.numberFormat = QStringLiteral("@")});
  }

  // Writes every table; false when the user stopped an .ods export.
  bool run()
  {
    const int count = int(r_.tables.size());
    // The last row used on the current sheet, while writeLines gives the row below its lines,
    // hence the "- 1". Two lines before: writeLines gives 3, row becomes 2 and the table's caption
    // goes to row 3. With no lines row is 0 and the caption goes to row 1.
    int row = 0;
    for (int i = 0; i < count; ++i) {
      DataSet* ds = r_.tables[i];
      if (i == 0 || r_.sheetPerTable) {
        w_.addSheet(QStringLiteral("Sheet%1").arg(r_.sheetPerTable ? i + 1 : 1));
        row = writeLines(r_.linesBefore, 1) - 1;
      } else {
        row += 1; // one empty row between the tables
      }
      if (!ds)
        continue;
      row = writeTable(ds, i, count, row + 1);
      if (row < 0)
        return false;
      if (i == count - 1 || r_.sheetPerTable)
        row = writeLines(r_.linesAfter, row + 1) - 1;
    }
    return true;
  }

private:
  bool stopped()
  {
    // The caller's answer is latched in the window's flag, so a stop from either source looks the
    // same to writeTable, and the callback is not asked again while the flag is set.
    if (!ind_.Stopped && r_.stopRequested && r_.stopRequested())
      ind_.Stopped = true;
    return ind_.Stopped;
  }

  // Lines from row on, as texts; gives the row below them.
  int writeLines(const QStringList& lines, int row)
  {
    for (const QString& line : lines)
      w_.writeString(row++, 1, line, text_);
    return row;
  }

  QString columnFormat(DataSet* ds, Field* f) const
  {
    // A field's own date or time format goes to .xlsx unchanged and to .ods in upper case,
    // "dd.mm.yyyy" becoming "DD.MM.YYYY".
    const FieldType type = f->dataType();
    const QString own = f->displayFormat;
    if (type == FieldType::Float)
      return own;
    if (type == FieldType::Date)
      return own.isEmpty() ? QStringLiteral("DD.MM.YYYY") : (xlsx_ ? own : own.toUpper());
    if (type == FieldType::Time)
      return own.isEmpty() ? QStringLiteral("HH:MM:SS") : (xlsx_ ? own : own.toUpper());
    if (type == FieldType::DateTime) {
      if (!own.isEmpty())
        return xlsx_ ? own : own.toUpper();
      // The whole column shares one format, so a single value with a time other than midnight, in
      // whichever record, brings the time in. The scan ends at the first such value; invalid
      // values are passed over.
      for (int rec = 0; rec < ds->recordCount(); ++rec) {
        const QVariant v = ds->valueAt(rec, f);
        if (v.isValid() && WallClockOfValue(v).time() != QTime(0, 0))
          return QStringLiteral("DD.MM.YYYY HH:MM:SS");
      }
      return QStringLiteral("DD.MM.YYYY");
    }
    // Float columns have already returned above, so this concerns the other numeric types.
    if (isNumericType(type))
      return xlsx_ ? QStringLiteral("@") : QString();
    return QStringLiteral("@");
  }

  std::vector<Column> columnsOf(DataSet* ds)
  {
    std::vector<Column> columns;
    for (int i = 0; i < ds->fieldCount(); ++i) {
      Field* f = ds->field(i);
      if (!f->visible)
        continue;
      Column c;
      c.field = f;
      const QString format = columnFormat(ds, f);
      c.data = w_.addStyle({.thinBorder = true, .numberFormat = format});
      c.caption = w_.addStyle({.bold = true, .centred = true, .thinBorder = true, .fill = CaptionFill,
                               .numberFormat = QStringLiteral("@")});
      // A sum cell shows the field's display format also where the data column itself is "@".
      c.sum = w_.addStyle({.thinBorder = true, .fill = SumFill,
                           .numberFormat = isNumericType(f->dataType()) ? f->displayFormat : QString()});
      c.formula = w_.addStyle({.thinBorder = true, .numberFormat = {}});
      c.link = w_.addStyle({.underline = true, .thinBorder = true, .fontColor = LinkColor, .numberFormat = {}});
      columns.push_back(c);
    }
    return columns;
  }

  // Writes the value of the record's field; a number is added to sum.
  void writeValue(DataSet* ds, int rec, int row, int col, const Column& c, double& sum)
  {
    Field* f = c.field;
    const QVariant v = ds->valueAt(rec, f);
    const FieldType type = f->dataType();
    // Tested before the types, so an empty value keeps its bordered cell and leaves the sum alone:
    // 2, Null, 3 sum to 5.
    if (!v.isValid() || v.isNull()) {
      w_.writeBlank(row, col, c.data);
    } else if (isNumericType(type)) {
      sum += v.toDouble();
      w_.writeNumber(row, col, v.toDouble(), c.data);
    } else if (type == FieldType::Time) {
      // Time fields are taken before the date-time test, so only their time part is written.
      w_.writeTime(row, col, WallClockOfValue(v).time(), c.data);
    } else if (isDateTimeType(type)) {
      w_.writeDateTime(row, col, WallClockOfValue(v), c.data);
    } else if (type == FieldType::String || type == FieldType::WideString) {
      const QString s = v.toString();
      if (s.startsWith(QLatin1Char('=')))
        w_.writeFormula(row, col, s,
                        s.toUpper().startsWith(QLatin1String("=HYPERLINK")) ? c.link : c.formula);
      else
        w_.writeString(row, col, s, c.data);
    } else {
      w_.writeString(row, col, ds->displayTextAt(rec, f), c.data);
    }
  }

  // One table from startRow; gives its last row, or -1 when the user
  // stopped an .ods export.
  int writeTable(DataSet* ds, int index, int count, int startRow)
  {
    const std::vector<Column> columns = columnsOf(ds);
    const int n = ds->recordCount();
    const QString tableText = QStringLiteral("Таблица %1 от %2").arg(index + 1).arg(count);
    if (xlsx_) {
      ind_.SetAdditionalText(tableText);
      const int rows = n + 1;
      // How many rows fit one block: 1500000 cells over 10 columns give 150000 rows, so 149999
      // records and the caption still fit and one record more asks the question. The -1 avoids a
      // division by zero when no field is visible.
      const int block = columns.empty() ? -1 : r_.bufferCells / int(columns.size());
      if (block < rows) {
        ind_.Hide();
        const bool buffered =
            MessageDlgQor(QStringLiteral("Обемът на данните, които искате да експортирате е голям!\r\nЖелаете ли "
                                         "данните да бъдат буферирани при експорта(този метод е по-сигурен, но "
                                         "по-бавен)?"),
                          mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, 0) == mrYes;
        ind_.Show();
        // Both answers write the same file; only the progress text tells them apart.
        if (buffered)
          ind_.SetAdditionalText(tableText + QStringLiteral(" (буфериране)"));
      }
    } else {
      ind_.SetAdditionalText(QStringLiteral("Попълване на данни от - таблица %1/%2").arg(index + 1).arg(count));
    }
    // An empty table still gets the range 1 to 1 instead of an end below its start.
    ind_.InitializeRange(1, std::max(1, n));

    // A column style is set without a row and so concerns the whole column. A table further down a
    // shared sheet must not set it, or it would replace the style chosen for the first table.
    if (startRow == 1 || r_.sheetPerTable)
      for (size_t c = 0; c < columns.size(); ++c)
        w_.setColumnStyle(int(c) + 1, columns[c].data);
    for (size_t c = 0; c < columns.size(); ++c)
      w_.writeString(startRow, int(c) + 1, columns[c].field->displayLabel(), columns[c].caption);

    // Starts on the caption row and is raised before each record, so with the caption in row 3 the
    // first record lands in row 4.
    int row = startRow;
    // Each column's sum as the sum row's formula gives it, written with the
    // formula for the programs that show a file's results without computing.
    std::vector<double> sums(columns.size(), 0.0);
    ReadKeepingRecord(ds, [&] {
      // The stop is asked between records, never within one, so a row once begun gets all its
      // columns.
      for (int rec = 0; rec < n && !stopped(); ++rec) {
        ind_.SetProgress(rec + 1);
        ++row;
        for (size_t c = 0; c < columns.size(); ++c)
          writeValue(ds, rec, row, int(c) + 1, columns[c], sums[c]);
      }
    });

    if (ind_.Stopped && !xlsx_)
      return -1;
    // Kept apart from row because the sum row moves row on, while the formula's range and the stop
    // message are both counted from the last record.
    const int lastData = row;
    if (sumWanted_ && n > 1) {
      ++row;
      for (size_t c = 0; c < columns.size(); ++c) {
        const Column& col = columns[c];
        if (isNumericType(col.field->dataType())) {
          // The column name is asked for with the index from 0, while the writer counts columns
          // from 1. With the caption in row 3 and five records, the second column gets
          // "=SUM(B4:B8)" in row 9.
          const QString x = IntToExcelColumnName(int(c));
          w_.writeFormula(
              row, int(c) + 1,
              QStringLiteral("=SUM(%1%2:%1%3)").arg(x).arg(startRow + 1).arg(std::max(startRow + 1, lastData)), col.sum,
              sums[c]);
        } else {
          w_.writeBlank(row, int(c) + 1, col.sum);
        }
      }
    }
    if (ind_.Stopped) {
      const int bold = w_.addStyle({.bold = true, .fontColor = 0xFF0000, .numberFormat = QStringLiteral("@")});
      // Two below the last record clears the sum row: records to row 8, sum in 9, message in 10.
      // Without a sum row, row 9 stays empty.
      row = lastData + 2;
      w_.writeString(row, 1, QStringLiteral("Процесът е прекъснат!"), bold);
    }
    return row;
  }

  const SpreadsheetExportRequest& r_;
  QorSpreadsheetWriter& w_;
  TQorInd& ind_;
  bool xlsx_;
  bool sumWanted_;
  int text_ = 0;
};

} // namespace Internal::ExcelExportUImpl

using namespace Internal::ExcelExportUImpl;

void ReadKeepingRecord(DataSet* ds, const std::function<void()>& read)
{
  // Taken before read can move the data set; a null bookmark means there is no record to go back
  // to.
  const Bookmark mark = ds->bookmark();
  ds->disableControls();
  try {
    read();
  } catch (...) {
    ds->enableControls();
    throw;
  }
  // The return to the record happens while the controls are still disabled, so they do not follow
  // the move.
  if (!mark.isNull())
    ds->gotoBookmark(mark);
  ds->enableControls();
}

QString ExportTablesToSpreadsheet(const SpreadsheetExportRequest& request)
{
  const bool xlsx = request.target == SpreadsheetTarget::Excel;
  const QString startError = xlsx ? QStringLiteral("Грешка в инициализацията на MS EXCEL!")
                                  : QStringLiteral("Грешка в инициализацията на OpenOffice Calc!");
  // Shows the failure and gives the empty path, so a caller can return its result directly. The
  // reason is shown for .xlsx only; .ods shows just the fixed text.
  const auto failStart = [&](const QString& reason) {
    if (xlsx)
      ShowErrorMsg(startError, reason);
    else
      MessageDlgQor(startError, mtError, TMsgDlgButtons(mbOK), 0);
    return QString();
  };
  QString reason;
  const QString folder = ExportFolder(&reason);
  if (folder.isEmpty())
    return failStart(reason);
  const QString path =
      FirstFreeFileName(folder, QStringLiteral("Експорт_"), xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".ods"));
  // The row count announced to the writer: each table's records plus two, for the caption and a
  // possible sum row. A table of 10 records counts 12, a null one nothing. The free lines are not
  // counted.
  qint64 rows = 0;
  for (DataSet* ds : request.tables)
    rows += ds ? ds->recordCount() + 2 : 0;
  QorSpreadsheetWriter writer(xlsx ? QorSpreadsheetWriter::Format::Xlsx : QorSpreadsheetWriter::Format::Ods,
                              startError);
  // section(..., 1) drops the first line of the error text and keeps the rest, because failStart
  // shows its own heading.
  if (!writer.open(path, rows))
    return failStart(writer.errorText().section(QLatin1Char('\n'), 1));

  TQorInd ind;
  ind.Start(QStringLiteral("Експорт в '%1'").arg(xlsx ? QStringLiteral("Excel") : QStringLiteral("OpenOffice Calc")),
            QStringLiteral("Прекъсване"), 0, 100, true);
  bool complete = true;
  try {
    Exporter exporter(request, writer, ind);
    complete = exporter.run();
  } catch (...) {
    // The progress window is closed before the exception travels on to the caller.
    ind.Stop();
    throw;
  }
  ind.Stop();
  // Reached after a stop too, so the rows written until then end up in the file.
  if (!writer.finish())
    return failStart(writer.errorText().section(QLatin1Char('\n'), 1));
  // Here failStart serves only for its message; its empty result is ignored and the path is
  // returned, since the file exists.
  if (ExecuteFile(path, QString(), QString(), 1) != 33) {
    // The file stays in the export folder for the user to open.
    failStart(QStringLiteral("Файлът \"%1\" не може да бъде отворен.").arg(path));
    return path;
  }
  // Raised last, when the partial .ods file is already finished and opened. The caller then gets
  // the exception instead of the path.
  if (!complete)
    throw EQorException(QStringLiteral("Процесът е прекъснат от потребителя!"));
  return path;
}
