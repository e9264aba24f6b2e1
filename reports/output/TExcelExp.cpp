/*
 * Writes a data set into a new workbook and opens it with the desktop. Execute works from top to
 * bottom: it settles the folder and file name, opens the writer, registers a style for each
 * visible column, then writes header lines, titles, records and footer lines with a single running
 * row number. Records are read by index through valueAt, and ReportStopped is polled between them.
 * The file is complete only after finish, so opening it comes last.
 */
#include "TExcelExp.h"

#include "DataSet.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "QorSpreadsheetWriter.h"
#include "ReportProgress.h"
#include "ReportProgressWindows.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace Internal::TExcelExpImpl {

constexpr int TitleFill = 0xFFCC00;
constexpr int StopColor = 0xFF0000;

struct Column {
  Field* field = nullptr;
  int style = 0;
};

// True when no value of the date-time column has a time of day: the
// column holds dates, and the grid shows them as dates.
bool holdsDatesOnly(const DataSet& ds, const Field* f)
{
  // Values without a valid date-time are passed over, so a column that has none also counts as
  // dates only. One value at 08:30 is enough to end the scan with false.
  for (int rec = 0; rec < ds.recordCount(); ++rec) {
    const QDateTime v = WallClockOfValue(ds.valueAt(rec, f));
    if (v.isValid() && v.time() != QTime(0, 0))
      return false;
  }
  return true;
}

// The number format of a column (see the header).
QString columnFormat(const DataSet& ds, const Field& f, bool xlsx)
{
  const FieldType t = f.dataType();
  const QString own = f.displayFormat;
  if (t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD)
    return own;
  if (isDateTimeType(t)) {
    // A format of the field's own wins. Without one, the scan of the records runs only for a type
    // that is neither Time nor Date, as the tests before it settle those two.
    QString format = own;
    if (format.isEmpty())
      format = t == FieldType::Time ? QStringLiteral("HH:MM:SS")
               : t == FieldType::Date || holdsDatesOnly(ds, &f) ? QStringLiteral("DD.MM.YYYY")
                                                                 : QStringLiteral("DD.MM.YYYY HH:MM:SS");
    return xlsx ? format : format.toUpper();
  }
  // Whole numbers are numbers: .xlsx shows them by the format "0" (text
  // format would put them on the left as if typed as text); .ods needs none.
  if (isIntegerType(t))
    return xlsx ? (own.isEmpty() ? QStringLiteral("0") : own) : QString();
  return QStringLiteral("@");
}

void writeValue(QorSpreadsheetWriter& w, const DataSet& ds, int rec, int row, int col, const Column& c)
{
  const QVariant v = ds.valueAt(rec, c.field);
  const FieldType t = c.field->dataType();
  if (!v.isValid() || v.isNull())
    w.writeBlank(row, col, c.style);
  else if (isNumericType(t))
    w.writeNumber(row, col, v.toDouble(), c.style);
  else if (t == FieldType::Time)
    w.writeTime(row, col, WallClockOfValue(v).time(), c.style);
  else if (isDateTimeType(t))
    w.writeDateTime(row, col, WallClockOfValue(v), c.style);
  else if (t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo || t == FieldType::WideMemo)
    w.writeString(row, col, v.toString(), c.style);
  else
    w.writeString(row, col, ds.displayTextAt(rec, c.field), c.style);
}

} // namespace Internal::TExcelExpImpl

using namespace Internal::TExcelExpImpl;

void SayWhereUnopenedFileIs(const QString& path)
{
  MessageDlgQor(QStringLiteral("Файлът е записан в \"%1\", но не може да бъде отворен: няма програма за "
                               "отваряне на такива файлове. Отворете го от папката \"%2\".")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
                mtInformation, mbOK, 0);
}

// The header and footer lines are copied, but the data set is only pointed to and must still exist
// when Execute runs.
TExcelExp::TExcelExp(DataSet* dataSet, const QStringList* header, const QStringList* footer, Target target)
    : dataSet_(dataSet), header_(header ? *header : QStringList()), footer_(footer ? *footer : QStringList()),
      target_(target)
{
}

QString TExcelExp::ProgressCaption() const
{
  return QStringLiteral("Експорт в '%1'").arg(target_ == Excel ? QStringLiteral("Excel") : QStringLiteral("OpenOffice"));
}

QString TExcelExp::StartError() const
{
  return target_ == Excel ? QStringLiteral("Грешка в инициализацията на MS EXCEL!")
                          : QStringLiteral("Грешка в инициализацията на OpenOffice!");
}

QString TExcelExp::Execute()
{
  if (!dataSet_ || !dataSet_->active())
    return QString();
  const bool xlsx = target_ == Excel;
  const auto failStart = [&](const QString& reason) {
    ShowErrorMsg(StartError(), reason);
    return QString();
  };
  QString reason;
  const QString folder = ExportFolder(&reason);
  if (folder.isEmpty())
    return failStart(reason);
  const QString path =
      FirstFreeFileName(folder, QStringLiteral("Експорт_"), xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".ods"));
  QorSpreadsheetWriter w(xlsx ? QorSpreadsheetWriter::Format::Xlsx : QorSpreadsheetWriter::Format::Ods, StartError());
  const int records = dataSet_->recordCount();
  // The 3 covers the title row and the two rows down to the stop message: 2 header lines, 10
  // records and 1 footer line put that message in row 16 = 10 + 2 + 1 + 3.
  if (!w.open(path, records + header_.size() + footer_.size() + 3) || !w.addSheet(QStringLiteral("Sheet1")))
    return failStart(w.errorText().section(QLatin1Char('\n'), 1));

  std::unique_ptr<Tindf> window;
  ReportProgress* progress = Progress;
  if (!progress) {
    window = std::make_unique<Tindf>(ProgressCaption(), QStringLiteral("Прекъсване"));
    progress = window.get();
  }
  const int text = w.addStyle({.numberFormat = QStringLiteral("@")});
  const int title = w.addStyle({.bold = true, .centred = true, .thinBorder = true, .fill = TitleFill,
                                .numberFormat = QStringLiteral("@")});
  std::vector<Column> columns;
  for (int i = 0; i < dataSet_->fieldCount(); ++i) {
    Field* f = dataSet_->field(i);
    if (f->visible)
      columns.push_back({f, w.addStyle({.thinBorder = true, .numberFormat = columnFormat(*dataSet_, *f, xlsx)})});
  }

  // Rows count from 1. After the header lines row is the title row, and each later line increments
  // it before writing: 2 header lines put the titles in row 3 and the first record in row 4.
  int row = 1;
  for (const QString& line : header_)
    w.writeString(row++, 1, line, text);
  for (size_t c = 0; c < columns.size(); ++c)
    w.writeString(row, int(c) + 1, columns[c].field->displayLabel(), title);
  bool stopped = false;
  progress->begin(ProgressCaption(), true);
  {
    const Bookmark mark = dataSet_->bookmark();
    dataSet_->disableControls();
    struct Restore {
      DataSet* ds;
      Bookmark mark;
      // Runs on an exception too. A failed jump back to the bookmark is swallowed, since an
      // exception leaving a destructor ends the program, and the controls still have to be
      // enabled.
      ~Restore()
      {
        try {
          if (!mark.isNull())
            ds->gotoBookmark(mark);
        } catch (...) {
        }
        ds->enableControls();
      }
    } restore{dataSet_, mark};
    for (int rec = 0; rec < records; ++rec) {
      if (ReportStopped()) {
        stopped = true;
        break;
      }
      ++row;
      for (size_t c = 0; c < columns.size(); ++c)
        writeValue(w, *dataSet_, rec, row, int(c) + 1, columns[c]);
      // The product is taken in 64 bits, as in int it would overflow above 21,474,836 records.
      progress->setPercent(int(qint64(rec + 1) * 100 / records));
    }
    // Catches a stop made during the last record, after the loop's final test.
    if (!stopped && ReportStopped())
      stopped = true;
  }
  progress->end();
  // Destroys only a window made here; progress may point to nothing from now on and must not be
  // used below.
  window.reset();
  if (!(stopped && !xlsx))
    for (const QString& line : footer_)
      w.writeString(++row, 1, line, text);
  if (stopped && xlsx)
    w.writeString(row + 2, 1, QStringLiteral("Процесът е прекъснат!"),
                  w.addStyle({.bold = true, .fontColor = StopColor, .numberFormat = QStringLiteral("@")}));
  if (!w.finish())
    return failStart(w.errorText().section(QLatin1Char('\n'), 1));
  if (ExecuteFile(path, QString(), QString(), 1) != 33)
    SayWhereUnopenedFileIs(path);
  if (stopped && !xlsx)
    throw EQorException(QStringLiteral("Процесът е прекъснат от потребителя!"));
  return path;
}
