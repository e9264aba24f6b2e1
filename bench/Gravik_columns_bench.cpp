// Results with many columns: the data-set model's field creation and the
// unroll that makes its generated columns.
//
// BM_AddFields/N: N fields added to a closed table, then the table opened
// (the work an unroll or a pivot does before its first row). ns_per_field,
// CPU time of the thread, the least of five iterations, stays about flat
// from 10 000 to 90 000 fields when fields are made in linear time: growth
// = ns per field at N / ns per field at 10 000 is near 1 for linear
// creation and N / 10 000 (4 and 9) where the name index was rebuilt at
// every field.
//
// BM_UnRollTwoFieldsOf/V: an unroll over V rows whose two unroll fields hold
// V values each (V * V generated columns) and one value field: 120 values
// make 14 400 columns and are filled; 300 values (90 000 columns) are past
// the stated size and refused before any column is made. The time is the
// whole call, the value scan included.
#include "DataSet.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "QorException.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

// CPU time of this thread in nanoseconds, so the figures hold on a shared machine.
double cpuNow()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

double nsPerField(int n)
{
  const double start = cpuNow();
  MemDataSet d;
  for (int i = 0; i < n; ++i)
    d.addField(QStringLiteral("F_%1").arg(i + 1), FieldType::Float);
  d.open();
  const double ns = cpuNow() - start;
  if (d.fieldCount() != n || !d.findField(QStringLiteral("f_%1").arg(n)))
    std::abort();
  return ns / n;
}

void BM_AddFields(benchmark::State& st)
{
  const int n = int(st.range(0));
  static std::map<int, double> perField; // the last run's ns per field, by count
  double best = 0; // the least of the iterations: the one least disturbed by other work
  for (auto _ : st) {
    const double ns = nsPerField(n);
    best = best == 0 ? ns : std::min(best, ns);
  }
  perField[n] = best;
  st.counters["ns_per_field"] = best;
  if (perField.count(10000))
    st.counters["growth"] = best / perField[10000];
}
BENCHMARK(BM_AddFields)->Arg(10000)->Arg(40000)->Arg(90000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UnRollTwoFieldsOf(benchmark::State& st)
{
  const int v = int(st.range(0));
  MemDataSet s;
  Field* a = s.addField(QStringLiteral("A"), FieldType::Integer);
  Field* b = s.addField(QStringLiteral("B"), FieldType::Integer);
  Field* amount = s.addField(QStringLiteral("Amount"), FieldType::Float);
  s.open();
  s.appendRows(std::size_t(v), [&](MemDataSet::RowWriter& w) {
    for (int k = 0; k < v; ++k) {
      const std::size_t row = w.append();
      w.setValue(row, a, k);
      w.setValue(row, b, (k * 7) % v);
      w.setValue(row, amount, double(k));
    }
  });
  const QString settings = QStringLiteral(
      "<UnRoll DisplayName=\"\" OperationIdx=\"9\"><UnRollFields><Field_1 FieldName=\"A\"/><Field_2 FieldName=\"B\"/>"
      "</UnRollFields><ValueFields><Field_1 FieldName=\"Amount\"/></ValueFields></UnRoll>");
  bool refused = false;
  int columns = 0;
  for (auto _ : st) {
    MemDataSet d;
    try {
      FillDataSetByUnRollSettings(&s, settings, &d, nullptr, false);
      columns = d.fieldCount();
    } catch (const EQorException& e) {
      refused = true;
      std::fprintf(stderr, "%d values: %s\n", v, e.message().toUtf8().constData());
    }
  }
  st.counters["columns"] = columns;
  st.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(BM_UnRollTwoFieldsOf)->Arg(120)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
