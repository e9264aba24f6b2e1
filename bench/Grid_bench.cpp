// The grid's bulk commands over a memory table of 10 000 and 100 000 rows,
// offscreen: select all (Ctrl+A) and delete the marked rows (Ctrl+Del), and
// the multi-row edit (Ctrl+F8) of one field in every marked row. Each
// iteration starts from a fresh table; the result is checked (no row left,
// every row edited) and the program stops when it is not what it must be.
// Every benchmark reports ms and us_row (CPU time of the thread per row);
// the goal is a time per row at 100 000 rows of at most 1.3 times the time
// per row at 10 000.
#include "BenchSupport.h"
#include "DataSource.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "QorDBGridMultiEditU.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

// ID, Name and Amount; row i: ID i, Name "ред i", Amount i / 4.
std::unique_ptr<MemDataSet> table(int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  Field* id = ds->addField(QStringLiteral("ID"), FieldType::Integer);
  Field* name = ds->addField(QStringLiteral("Name"), FieldType::WideString, 30);
  Field* amount = ds->addField(QStringLiteral("Amount"), FieldType::Float);
  amount->displayFormat = QStringLiteral("0.00");
  ds->open();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    id->setAsInteger(i);
    name->setAsString(QStringLiteral("ред %1").arg(i));
    amount->setAsFloat(i / 4.0);
    ds->post();
  }
  ds->squeeze();
  ds->first();
  return ds;
}

// A grid over the table in a window of its own (not shown: nothing paints).
struct Grid {
  explicit Grid(DataSet* ds) : source(ds)
  {
    grid = new TQorDBGrid(&window);
    grid->resize(800, 400);
    grid->SetDataSource(&source);
    grid->ConfirmDelete = false;
  }
  QWidget window;
  DataSource source;
  TQorDBGrid* grid = nullptr;
};

void report(benchmark::State& state, double total, int rows)
{
  const double perIteration = total / double(state.iterations());
  state.counters["ms"] = perIteration * 1e3;
  state.counters["us_row"] = perIteration * 1e6 / rows;
}

void BM_SelectAllAndDeleteMarked(benchmark::State& state)
{
  const int rows = int(state.range(0));
  double total = 0;
  for (auto _ : state) {
    auto ds = table(rows);
    Grid g(ds.get());
    const double t0 = cpuNow();
    g.grid->SelectAllRows();
    check(g.grid->MarkedCount() == rows, "every row marked");
    g.grid->Delete();
    const double t1 = cpuNow();
    check(ds->recordCount() == 0 && g.grid->MarkedCount() == 0, "every marked row deleted");
    total += t1 - t0;
    state.SetIterationTime(t1 - t0);
  }
  report(state, total, rows);
}

void BM_MultiEditMarked(benchmark::State& state)
{
  const int rows = int(state.range(0));
  double total = 0;
  for (auto _ : state) {
    auto ds = table(rows);
    Grid g(ds.get());
    g.grid->SetSelectedColumn(g.grid->FindColumnByName(QStringLiteral("Amount")));
    const double t0 = cpuNow();
    g.grid->SelectAllRows();
    {
      TQorDBGridMultiEdit dlg(g.grid, g.grid);
      dlg.cbFormula->setCurrentIndex(1); // Amount + parameter
      dlg.EditBaseConst->setText(QStringLiteral("10"));
      dlg.done(QDialog::Accepted);
      check(dlg.PostedRows == rows && dlg.Errors.isEmpty(), "every row posted");
    }
    const double t1 = cpuNow();
    Field* amount = ds->fieldByName(QStringLiteral("Amount"));
    check(ds->valueAt(0, amount).toDouble() == 10.25 && ds->valueAt(rows - 1, amount).toDouble() == rows / 4.0 + 10,
          "every row edited");
    total += t1 - t0;
    state.SetIterationTime(t1 - t0);
  }
  report(state, total, rows);
}

BENCHMARK(BM_SelectAllAndDeleteMarked)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_MultiEditMarked)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
  // The question of the multi-row edit takes its preset answer (Yes).
  return BenchSupport::runOffscreen(argc, argv, [] { QuietProcessing = true; });
}
