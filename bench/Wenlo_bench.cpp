// A report's runner against the dataset operations called one after another
// by hand: Filter -> Fields (two formulas) -> GroupBy -> Sort over the same
// rows, the report into an output table (FillSprForOutDataSet), the direct
// side through the four Gravik exports, each result handed to the next step.
// Both libraries are bound by name from the program folder. The first
// iteration compares the two outputs row by row and stops when they differ.
// `ratio` = report / direct; the runner's own cost per step must not grow
// with the rows.
#include "BenchSupport.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "ExportSignatures.h"
#include "GravikExports.h"
#include "MemDataSet.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

// Each settings text is one complete element, so direct() can pass it alone and viaReport() can
// join all four in one parent. The condition sits in an XML attribute, hence the escaped sign.
// With amounts spread evenly from 0.00 to 100.00, about nine rows in ten pass.
const QString filterSettings = QStringLiteral(
    "<Filter OperationIdx=\"4\" DisplayName=\"Условие\" Version=\"2\"><Line0 Text=\"F.Amount.F &gt; 10\"/></Filter>");
// The two formulas add columns to the filtered rows: an Amount of 50 gives Gross 60 and Half 25.
const QString fieldsSettings = QStringLiteral(
    "<Fields OperationIdx=\"1\" DisplayName=\"Полета\" Version=\"2\"><Dept Kind=\"1\"><Propertys DisplayLabel=\"Отдел\"/></Dept>"
    "<Amount Kind=\"1\"><Propertys DisplayLabel=\"Сума\"/></Amount>"
    "<Gross Kind=\"2\" Type=\"1\" DisplayLabel=\"Бруто\"><Propertys DisplayLabel=\"Бруто\"/><Formula><Line0 Text=\"F.Amount * 1.2\"/></Formula></Gross>"
    "<Half Kind=\"2\" Type=\"1\" DisplayLabel=\"Половина\"><Propertys DisplayLabel=\"Половина\"/><Formula><Line0 Text=\"F.Amount / 2\"/></Formula></Half>"
    "</Fields>");
// Gross and Half exist only after the Fields step, so grouping has to follow it.
const QString groupSettings = QStringLiteral(
    "<GroupBy OperationIdx=\"2\" DisplayName=\"Групи\" Version=\"3\">"
    "<GroupFields Dept=\"Group By\" Amount=\"Sum\" Gross=\"Sum\" Half=\"Sum\"/></GroupBy>");
const QString sortSettings =
    QStringLiteral("<Sort OperationIdx=\"15\" DisplayName=\"Ред\"><Gross Descending=\"True\"/></Sort>");

// The fixed seed gives both sizes and repeated runs the same sequence of rows. There are at most
// 1000 departments, so the grouped output stays at 1000 rows or fewer while the input grows.
void makeRows(MemDataSet& s, int count)
{
  s.addField(QStringLiteral("Dept"), FieldType::WideString, 20);
  s.addField(QStringLiteral("Amount"), FieldType::Float);
  s.open();
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> dept(0, 999);
  std::uniform_int_distribution<int> cents(0, 10000);
  for (int i = 0; i < count; ++i) {
    s.append();
    // Padded to four digits: 7 becomes "Отдел 0007".
    s.field(0)->setAsString(QStringLiteral("Отдел %1").arg(dept(random), 4, 10, QLatin1Char('0')));
    s.field(1)->setAsFloat(cents(random) / 100.0);
    s.post();
  }
}

// The lookup goes by name alone, so F must match the export's real signature. The name doubles as
// the message of a failed check.
template <typename F>
F* bound(const char* name)
{
  F* proc = nullptr;
  check(FindDllFunction(QStringLiteral("Gravik.dll"), name, proc), name);
  return proc;
}

// Filtered rows feed the formulas and their result feeds the grouping, which writes straight into
// out; the sort then reorders out in place, so it must come last.
void direct(MemDataSet& s, MemDataSet& out)
{
  MemDataSet filtered, fields, grouped;
  // An open parameter table with one field and no rows; the settings used here refer to no
  // parameter.
  MemDataSet params;
  params.addField(QStringLiteral("N"), FieldType::Integer);
  params.open();
  bound<FillDataSetByFilterSettingsProc>("FillDataSetByFilterSettings")(&s, &params, filterSettings, &filtered,
                                                                        nullptr, false);
  bound<FillDataSetBySettingsProc>("FillDataSetBySettings")(&filtered, &params, fieldsSettings, &fields, nullptr,
                                                            false);
  bound<FillDataSetByGroupSettingsProc>("FillDataSetByGroupSettings")(&fields, groupSettings, &out, nullptr);
  bound<SortDataSetBySortFieldsSettingsProc>("SortDataSetBySortFieldsSettings")(&out, sortSettings);
}

// Joins the same four settings in the order direct() runs them, so both sides do the same work.
void viaReport(MemDataSet& s, MemDataSet& out)
{
  using Proc = decltype(CorvexExports::FillSprForOutDataSet);
  Proc* proc = nullptr;
  check(FindDllFunction(QStringLiteral("Wenlo.dll"), "FillSprForOutDataSet", proc), "FillSprForOutDataSet");
  proc(&s, nullptr, &out,
       QStringLiteral("<Spravka Name=\"Проба\">") + filterSettings + fieldsSettings + groupSettings + sortSettings +
           QStringLiteral("</Spravka>"));
}

// The shape is checked first, so the loops may index b by a's counts. Fields are matched by
// position and values exactly, with no rounding tolerance.
void compare(DataSet& a, DataSet& b)
{
  check(a.recordCount() == b.recordCount() && a.fieldCount() == b.fieldCount(), "the same shape");
  for (int r = 0; r < a.recordCount(); ++r)
    for (int f = 0; f < a.fieldCount(); ++f)
      check(a.valueAt(r, a.field(f)) == b.valueAt(r, b.field(f)), "the same values");
}

void BM_ReportAgainstDirectCalls(benchmark::State& state)
{
  // Built once, outside the timed loop; both sides read this same table.
  MemDataSet s;
  makeRows(s, int(state.range(0)));
  double ours = 0, theirs = 0;
  bool first = true;
  for (auto _ : state) {
    MemDataSet a, b;
    double t0 = cpuNow();
    viaReport(s, a);
    double t1 = cpuNow();
    direct(s, b);
    double t2 = cpuNow();
    ours += t1 - t0;
    theirs += t2 - t1;
    // Runs after t2, so the comparison stays out of the counters, though not out of the
    // benchmark's own time.
    if (first) {
      compare(a, b);
      first = false;
    }
  }
  state.counters["report_s"] = ours / double(state.iterations());
  state.counters["direct_s"] = theirs / double(state.iterations());
  // A quotient of totals over all iterations: 3.3 s against 3.0 s gives 1.1.
  state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_ReportAgainstDirectCalls)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
