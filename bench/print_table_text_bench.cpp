// The framed text table and the clipboard text: 100 000 records of 10
// columns rendered continuously and in pages of 60 lines (goal: at least
// 50 000 records per second each), 200 000 lines put into the offscreen
// editor window (goal: at least 40 000 lines per second), and the clipboard
// text of 100 000 records of 10 columns (goal: at least 100 000 rows per
// second). The first iteration of each checks its result; the program stops
// when it is not what it must be.
#include "BenchSupport.h"
#include "EditorExportU.h"
#include "EditorForm.h"
#include "MemDataSet.h"
#include "PrintEditorU.h"
#include "PrintTableAttributes.h"
#include "QorEditorFrameU.h"

#include <QTextDocument>
#include <QTextEdit>

#include <memory>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

// Ten columns: texts, integers and floats over rows rows.
std::unique_ptr<MemDataSet> table(int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  for (int c = 0; c < 10; ++c) {
    // The remainder of c by 3 picks the type: columns 0, 3, 6 and 9 are texts, 1, 4 and 7
    // integers, 2, 5 and 8 floats.
    const FieldType type = c % 3 == 0 ? FieldType::WideString : c % 3 == 1 ? FieldType::Integer : FieldType::Float;
    Field* f = ds->addField(QStringLiteral("F%1").arg(c), type, type == FieldType::WideString ? 30 : 0);
    f->setDisplayWidth(type == FieldType::WideString ? 14 : 8);
    if (type == FieldType::Float)
      f->displayFormat = QStringLiteral("0.00");
  }
  ds->open();
  // Rows count from 1, so odd ones hold the shorter town name and even ones the longer, whose 14
  // characters just fill the display width set above. Floats step by an eighth: row 1 gives 0.125,
  // one decimal more than the "0.00" format shows.
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    for (int c = 0; c < 10; ++c) {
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
  // Appending leaves the cursor on the newest row, so it goes back to the start before the table
  // is handed out.
  ds->first();
  return ds;
}

// With linesOnPage 0 the description stays empty and the table is rendered without a definition; a
// positive value builds the default definition, sets the page length and turns on the two print
// flags.
void renderRun(benchmark::State& state, int linesOnPage)
{
  const int rows = 100000;
  auto ds = table(rows);
  QString description;
  if (linesOnPage > 0) {
    // The attributes live only in this block; the renderer gets them as XML text.
    TPrintTableAttributes t(ds.get());
    BuildDefaultTableDefinition(t, ds.get());
    t.Editor.SetLinesOnPage(linesOnPage);
    t.Header.Print_Prenos = true;
    t.Footer.Print_SumRow_PageFooter = true;
    description = t.SaveToXML();
  }
  bool checked = false;
  for (auto _ : state) {
    QStringList lines;
    // Only the rendering lies between the two clock readings, so building the table and checking
    // the lines don't count.
    const double t0 = cpuNow();
    PrintTableToStrings(ds.get(), lines, nullptr, nullptr, nullptr, nullptr, false, false, QString(), QString(),
                        description, 1, nullptr, QString());
    state.SetIterationTime(cpuNow() - t0);
    if (!checked) {
      // A lower bound, because rules and captions add lines to the 100 000 records.
      check(lines.size() >= rows, "a line per record");
      check(lines.last().startsWith(QStringLiteral("╚")), "the bottom rule last");
      checked = true;
    }
  }
  // kIsRate divides the total by the measured time: 3 iterations make 300 000 records over the sum
  // of their manual times.
  state.counters["records_per_s"] =
      benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TableContinuous(benchmark::State& state) { renderRun(state, 0); }
void BM_TablePaged60(benchmark::State& state) { renderRun(state, 60); }

void BM_EditorFill(benchmark::State& state)
{
  const int count = 200000;
  QStringList lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i)
    lines << QStringLiteral("║Велико Търново│%1│   12.50║").arg(i, 8);
  TPrintTableFont font{QStringLiteral("Courier New"), 12, false, false, false, false, 0};
  for (auto _ : state) {
    // A new editor for each iteration keeps earlier lines out of the count; its construction and
    // destruction are untimed.
    TfrmEditor editor;
    const double t0 = cpuNow();
    const int added = FillEditorLines(editor, lines, font);
    state.SetIterationTime(cpuNow() - t0);
    // An empty QTextDocument already has one block, so equality also shows that no blank block
    // remains before or after the lines.
    check(added == count && editor.Frame->RichEdit->document()->blockCount() == count, "every line in the editor");
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ClipboardText(benchmark::State& state)
{
  const int rows = 100000;
  auto ds = table(rows);
  for (auto _ : state) {
    const double t0 = cpuNow();
    const QString text = DataSetClipboardText(ds.get(), true);
    state.SetIterationTime(cpuNow() - t0);
    // Each line must end in CR LF, the last included: 100 000 records and the captions give 100
    // 001. No cell text contains a line break that would upset the count.
    check(text.count(QStringLiteral("\r\n")) == rows + 1, "a line per record and the captions");
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// UseManualTime makes the library use the values given to SetIterationTime.
BENCHMARK(BM_TableContinuous)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TablePaged60)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ClipboardText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
