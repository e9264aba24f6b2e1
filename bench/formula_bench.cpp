// A ten-operator formula compiled once and run over 1 000 000 rows, the
// words answered from the current row as a host data set would.
#include "dxfExplorer.h"

#include <QLocale>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace {

constexpr int Rows = 1000000;

struct Row {
  std::array<double, 4> values;
};

void BM_FormulaOverRows(benchmark::State& state)
{
  TdxfExpressionExplorer ex;
  ex.SetDecimalSeparator(QLatin1Char('.'));
  ex.SetFunctionNameList({QStringLiteral("Round"), QStringLiteral("Abs")});
  static const QString names[4] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                   QStringLiteral("D")};
  const Row* current = nullptr;
  ex.OnConvertWord = [&current](TdxfExpressionExplorer*, QString& word) {
    for (int i = 0; i < 4; ++i)
      if (word == names[i]) {
        word = QString::number(current->values[size_t(i)], 'g', QLocale::FloatingPointShortest);
        return;
      }
  };
  ex.OnFunctionPerforming = [](TdxfExpressionExplorer*, const QString& name, double& p) {
    p = name == QLatin1String("ABS") ? std::abs(p) : std::round(p);
  };
  // + * - / > AND < + * :=  (ten operators)
  ex.SetExpressions({QStringLiteral("IF (a + b * 2 - c / 4 > 10) AND (d < 5) THEN Result := a + d * 3 "
                                    "ELSE Result := 0")});
  std::vector<Row> rows(1000);
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i] = {{double(i % 17), double(i % 13) + 0.5, double(i % 7), double(i % 9)}};
  double sum = 0;
  for (auto _ : state) {
    for (int r = 0; r < Rows; ++r) {
      current = &rows[size_t(r) % rows.size()];
      ex.Reset();
      ex.Execute();
      sum += ex.GetResult();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["rows/s"] = benchmark::Counter(double(Rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FormulaOverRows)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
