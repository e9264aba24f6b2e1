// The exports to files a user opens: a grid table of 200 000 records of 10
// columns to .xlsx (goal: at least 15 000 rows per second with a peak
// resident set of at most 500 MB) and to .ods (goal: at least 10 000 rows
// per second), the HTML page of 100 000 records of 10 columns (goal: at
// least 50 000 rows per second), and the model sheet fill of 2 000 master
// records over a 5-row block holding a 20-row table (goal: at least 10 000
// written rows per second). libxlsxwriter alone writing the same .xlsx
// values (constant-memory mode, the same formats) is the base of the .xlsx
// ratio. The first iteration of each checks its file; the program stops when
// it is not what it must be.
#include "BenchSupport.h"
#include "LibxlsxwriterBench.h"
#include "ExcelExport2U.h"
#include "ExcelExportU.h"
#include "GlobalUFiles.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintEditorUHtml.h"
#include "QorSheetModel.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

constexpr int Columns = 10;

// Ten columns: texts, integers and floats.
std::unique_ptr<MemDataSet> table(int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  for (int c = 0; c < Columns; ++c) {
    const FieldType type = c % 3 == 0 ? FieldType::WideString : c % 3 == 1 ? FieldType::Integer : FieldType::Float;
    Field* f = ds->addField(QStringLiteral("F%1").arg(c), type, type == FieldType::WideString ? 30 : 0);
    f->setDisplayLabel(QStringLiteral("Колона %1").arg(c));
    if (type == FieldType::Float)
      f->displayFormat = QStringLiteral("0.00");
  }
  ds->open();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    for (int c = 0; c < Columns; ++c) {
      Field* f = ds->field(c);
      if (f->dataType() == FieldType::WideString)
        f->setAsString(i % 2 ? QStringLiteral("Пловдив") : QStringLiteral("Велико Търново"));
      else if (f->dataType() == FieldType::Integer)
        f->setAsInteger(i + c);
      else
        f->setAsFloat(i / 8.0);
    }
    ds->post();
  }
  ds->first();
  return ds;
}

// The peak resident set (VmHWM) in MB; resetPeak starts it again from the current size.
void resetPeak()
{
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly))
    f.write("5");
}

double peakMb()
{
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// The export folder of the run, emptied before each export.
QString exportFolder()
{
  static QTemporaryDir dir;
  return dir.path();
}

void clearExports()
{
  QDir dir(exportFolder());
  for (const QString& name : dir.entryList(QDir::Files))
    dir.remove(name);
}

// libxlsxwriter alone: the same caption row, values and formats.
double plainXlsxSeconds(DataSet* ds, const QString& path)
{
  const double start = cpuNow();
  lxw_workbook* wb = BenchSupport::constantMemoryWorkbook(path);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  lxw_format* caption = workbook_add_format(wb);
  format_set_bold(caption);
  format_set_align(caption, LXW_ALIGN_CENTER);
  format_set_bg_color(caption, 0xFFCC00);
  format_set_border(caption, LXW_BORDER_THIN);
  lxw_format* text = workbook_add_format(wb);
  format_set_num_format(text, "@");
  format_set_border(text, LXW_BORDER_THIN);
  lxw_format* number = workbook_add_format(wb);
  format_set_num_format(number, "0.00");
  format_set_border(number, LXW_BORDER_THIN);
  for (int c = 0; c < Columns; ++c)
    worksheet_write_string(ws, 0, lxw_col_t(c), ds->field(c)->displayLabel().toUtf8().constData(), caption);
  const int rows = ds->recordCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < Columns; ++c) {
      Field* f = ds->field(c);
      const QVariant v = ds->valueAt(r, f);
      if (f->dataType() == FieldType::WideString)
        worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(), text);
      else
        worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(),
                               f->dataType() == FieldType::Float ? number : text);
    }
  }
  check(workbook_close(wb) == LXW_NO_ERROR, "libxlsxwriter wrote the workbook");
  return cpuNow() - start;
}

void gridExport(benchmark::State& state, SpreadsheetTarget target)
{
  const int rows = 200000;
  auto ds = table(rows);
  const bool xlsx = target == SpreadsheetTarget::Excel;
  bool checked = false;
  double ours = 0, base = 0, peak = 0;
  int runs = 0;
  for (auto _ : state) {
    clearExports();
    resetPeak();
    SpreadsheetExportRequest request;
    request.tables = {ds.get()};
    request.target = target;
    request.exportSettings = QStringLiteral("SumRowOnExport=0");
    const double start = cpuNow();
    const QString path = ExportTablesToSpreadsheet(request);
    ours += cpuNow() - start;
    peak = std::max(peak, peakMb());
    check(!path.isEmpty(), "the grid export wrote its file");
    if (!checked) {
      QorWorkbook book;
      QorSheetModel sheet;
      check(book.open(path, xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods) == QorWorkbook::Status::Ok &&
                book.readSheetModel(QStringLiteral("Sheet1"), sheet) == QorWorkbook::Status::Ok,
            "the exported workbook reads back");
      check(sheet.rowCount() == rows + 1 && sheet.cell(rows + 1, 2).displayText() == QString::number(rows + 1) &&
                sheet.cell(1, 1).displayText() == QStringLiteral("Колона 0"),
            "the exported workbook holds every row");
      checked = true;
    }
    if (xlsx)
      base += plainXlsxSeconds(ds.get(), QDir(exportFolder()).filePath(QStringLiteral("plain.xlsx")));
    ++runs;
  }
  state.counters["rows_per_s"] = double(rows) * runs / ours;
  state.counters["peak_MB"] = peak;
  state.counters["ours_ms"] = ours * 1000 / runs;
  if (xlsx) {
    state.counters["libxlsxwriter_ms"] = base * 1000 / runs;
    state.counters["ratio"] = ours / base;
  }
}

void BM_GridToXlsx(benchmark::State& state) { gridExport(state, SpreadsheetTarget::Excel); }
void BM_GridToOds(benchmark::State& state) { gridExport(state, SpreadsheetTarget::Calc); }

void BM_TablesToHtml(benchmark::State& state)
{
  const int rows = 100000;
  auto ds = table(rows);
  double seconds = 0;
  int runs = 0;
  for (auto _ : state) {
    clearExports();
    TDSetWithDescriptionList tables;
    tables.push_back(std::make_unique<TDSetWithDescription>(ds.get(), QString(), false));
    const double start = cpuNow();
    const QString path = ShowTablesAsHtml(tables, nullptr, nullptr, QString());
    seconds += cpuNow() - start;
    check(!path.isEmpty() && QFileInfo(path).size() > qint64(rows) * Columns * 10, "the HTML page holds every row");
    ++runs;
  }
  state.counters["rows_per_s"] = double(rows) * runs / seconds;
  state.counters["ms"] = seconds * 1000 / runs;
}

// A model of a 5-row block: a title row, two rows of master fields, the
// table's row and a closing row.
QString writeModel(const QString& folder)
{
  const QString path = QDir(folder).filePath(QStringLiteral("model.xlsx"));
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, QStringLiteral("model"));
  check(w.open(path), "the model is written");
  const int bold = w.addStyle({.bold = true, .thinBorder = true});
  w.addSheet(QStringLiteral("Справка"));
  w.writeString(1, 1, QStringLiteral("FH.F0.FH"), bold);
  w.writeString(2, 1, QStringLiteral("F.F0.F"));
  w.writeString(2, 2, QStringLiteral("F.F1.F"));
  w.writeString(3, 1, QStringLiteral("F.F2.F"));
  w.writeString(3, 3, QStringLiteral("F.F3.F"));
  w.writeString(4, 1, QStringLiteral("T_D.Lines.T_D"), bold);
  w.writeString(5, 1, QStringLiteral("Край"));
  check(w.finish(), "the model is written");
  return path;
}

void BM_ModelFill(benchmark::State& state)
{
  const int masters = 2000;
  const int lines = 20;
  auto master = table(masters);
  auto detail = table(lines);
  MemDataSet params;
  params.open();
  QTemporaryDir folder;
  const QString model = writeModel(folder.path());
  const int written = masters * (5 + lines - 1);
  bool checked = false;
  double seconds = 0;
  int runs = 0;
  for (auto _ : state) {
    TExcelExport2 fill;
    fill.SheetName = QStringLiteral("Справка");
    QString out;
    const QString target = QDir(folder.path()).filePath(QStringLiteral("filled.xlsx"));
    const double start = cpuNow();
    fill.FillModel(master.get(), &params, model, target, {{QStringLiteral("Lines"), detail.get()}}, {}, out);
    seconds += cpuNow() - start;
    if (!checked) {
      QorWorkbook book;
      QorSheetModel sheet;
      check(book.open(out, QorWorkbook::Format::Xlsx) == QorWorkbook::Status::Ok &&
                book.readSheetModel(QStringLiteral("Справка"), sheet) == QorWorkbook::Status::Ok,
            "the filled workbook reads back");
      check(sheet.rowCount() == written && sheet.cell(written, 1).displayText() == QStringLiteral("Край") &&
                sheet.cell(4 + lines - 1, 2).displayText() == QString::number(lines + 1),
            "the filled workbook holds every block");
      checked = true;
    }
    ++runs;
  }
  state.counters["written_rows_per_s"] = double(written) * runs / seconds;
  state.counters["ms"] = seconds * 1000 / runs;
}

// A model of the given cells (row, column, text), in order.
QString writeCells(const QString& folder, const std::vector<std::tuple<int, int, QString>>& cells)
{
  const QString path = QDir(folder).filePath(QStringLiteral("model.xlsx"));
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, QStringLiteral("model"));
  check(w.open(path), "the model is written");
  w.addSheet(QStringLiteral("Справка"));
  for (const auto& [row, column, text] : cells)
    w.writeString(row, column, text);
  check(w.finish(), "the model is written");
  return path;
}

// The CPU seconds of one fill of the model, over the iterations; the first
// fill's copy is read back (as a data sheet: it may be larger than a model
// may be) and must hold what holds() expects.
double secondsPerFill(benchmark::State& state, DataSet* master, const QString& model, DataSet* lines,
                      const std::function<bool(const QorWorkbookSheet&)>& holds, const char* what)
{
  MemDataSet params;
  params.open();
  const QString target = QFileInfo(model).dir().filePath(QStringLiteral("filled.xlsx"));
  double seconds = 0;
  int runs = 0;
  for (auto _ : state) {
    TExcelExport2 fill;
    fill.SheetName = QStringLiteral("Справка");
    QString out;
    const double start = cpuNow();
    fill.FillModel(master, &params, model, target, {{QStringLiteral("Lines"), lines}}, {}, out);
    seconds += cpuNow() - start;
    if (runs++ == 0) {
      QorWorkbook book;
      QorWorkbookSheet sheet;
      check(book.open(target, QorWorkbook::Format::Xlsx) == QorWorkbook::Status::Ok &&
                book.readSheet(QStringLiteral("Справка"), sheet) == QorWorkbook::Status::Ok && holds(sheet),
            what);
    }
  }
  return seconds / runs;
}

// Growth with the table: one master record, a table of n rows at the top of
// a block of n rows below it (2n written rows). Linear when
// ns_per_written_row stays the same as n grows; a fill that moved the rows
// below for every table row would grow with n.
void BM_ModelFillTableRows(benchmark::State& state)
{
  const int n = int(state.range(0));
  auto master = table(1);
  auto detail = table(n);
  QTemporaryDir folder;
  std::vector<std::tuple<int, int, QString>> cells{{1, 1, QStringLiteral("T_D.Lines.T_D")}};
  for (int r = 2; r <= n + 1; ++r)
    cells.emplace_back(r, 1, QStringLiteral("Край"));
  const double seconds = secondsPerFill(
      state, master.get(), writeCells(folder.path(), cells), detail.get(),
      [n](const QorWorkbookSheet& sheet) {
        return sheet.lastRow() == 2 * n && sheet.cellText(n, 2) == QString::number(n + 1) &&
               sheet.cellText(2 * n, 1) == QStringLiteral("Край");
      },
      "the filled workbook holds the table and the rows below it");
  state.counters["ns_per_written_row"] = seconds * 1e9 / (2.0 * n);
  state.counters["ms"] = seconds * 1000;
}

// Rows beside a wide one: 200 master records over a block of r rows of one
// field each and one row holding a cell in column 16 000 (the model takes
// 16 000 + r places). Linear when ns_per_place stays the same as r grows; a
// fill that visited every row out to the widest one would take r times as
// long.
void BM_ModelFillWideBlock(benchmark::State& state)
{
  const int r = int(state.range(0));
  const int masters = 200;
  auto master = table(masters);
  auto detail = table(1);
  QTemporaryDir folder;
  const int far = 16000;
  std::vector<std::tuple<int, int, QString>> cells{{1, 1, QStringLiteral("F.F0.F")}, {1, far, QStringLiteral("Край")}};
  for (int row = 2; row <= r; ++row)
    cells.emplace_back(row, 1, QStringLiteral("F.F1.F"));
  const double seconds = secondsPerFill(
      state, master.get(), writeCells(folder.path(), cells), detail.get(),
      [r](const QorWorkbookSheet& sheet) {
        return sheet.lastRow() == masters * r && sheet.cellText(masters * r - r + 1, far) == QStringLiteral("Край");
      },
      "the filled workbook holds every block");
  state.counters["ns_per_place"] = seconds * 1e9 / (double(masters) * (far + r));
  state.counters["ms"] = seconds * 1000;
}

BENCHMARK(BM_GridToXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridToOds)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TablesToHtml)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModelFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModelFillTableRows)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModelFillWideBlock)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv, [] {
    // The buffering question of a large table is answered without a window,
    // the files are "opened" by a hook.
    QuietProcessing = true;
    SetExportFolder(exportFolder());
    SetOpenUrlHook([](const QString&) { return true; });
  });
}
