// The workbook reader on the program's own large export: 100 000 rows of 35
// amounts written by its spreadsheet writer, as .xlsx and as .ods, read back
// whole with the program's own read memory (QorWorkbook::MaxReadMemory).
// Prints read_ms (CPU time of the thread) and peak_mb (the rise of the
// process's peak resident set over the read) per format; every iteration
// checks that every cell came back.
#include "BenchSupport.h"
#include "DataSetField.h"
#include "GlobalUFormat.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

constexpr int Rows = 100000;
constexpr int Columns = 35;

double amount(int row, int column) { return 1000 + (qint64(row) * Columns + column) / 100.0; }

// The export, written once per format.
QString exportOf(bool xlsx)
{
  static QTemporaryDir folder;
  const QString path = folder.path() + (xlsx ? QStringLiteral("/big.xlsx") : QStringLiteral("/big.ods"));
  if (QFileInfo::exists(path))
    return path;
  QorSpreadsheetWriter w(xlsx ? QorSpreadsheetWriter::Format::Xlsx : QorSpreadsheetWriter::Format::Ods,
                         QStringLiteral("big"));
  check(w.open(path, Rows) && w.addSheet(QStringLiteral("S")), "the export is opened");
  const int style = w.addStyle({.numberFormat = QStringLiteral("#,##0.00")});
  for (int r = 1; r <= Rows; ++r)
    for (int c = 1; c <= Columns; ++c)
      check(w.writeNumber(r, c, amount(r, c), style), "an amount is written");
  check(w.finish(), "the export is written");
  return path;
}

void BM_ProgramsOwnExportReadBack(benchmark::State& state)
{
  const bool xlsx = state.range(0) == 1;
  const QString path = exportOf(xlsx);
  double ms = 0;
  long peakMb = 0;
  for (auto _ : state) {
    // Memory the allocator kept from the last read is given back first, so
    // that this read's rise is seen.
    ::malloc_trim(0);
    BenchSupport::resetPeakKb();
    const long before = BenchSupport::peakKb();
    const double start = cpuNow();
    {
      QorWorkbook book;
      QorWorkbookSheet sheet;
      QString error;
      check(book.open(path, xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods, &error) ==
                    QorWorkbook::Status::Ok &&
                book.readSheet(QStringLiteral("S"), sheet, &error) == QorWorkbook::Status::Ok,
            "the export is read back");
      check(sheet.cellCount() == qint64(Rows) * Columns &&
                sheet.cellText(Rows, Columns) == FloatToStrQor(amount(Rows, Columns)) &&
                sheet.cellText(1, 1) == FloatToStrQor(amount(1, 1)),
            "every cell is read back");
    }
    ms = (cpuNow() - start) * 1000;
    peakMb = (BenchSupport::peakKb() - before) / 1024;
    state.SetIterationTime(ms / 1000);
  }
  state.SetLabel(xlsx ? "xlsx" : "ods");
  state.counters["read_ms"] = ms;
  state.counters["peak_mb"] = double(peakMb);
}

} // namespace

BENCHMARK(BM_ProgramsOwnExportReadBack)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
