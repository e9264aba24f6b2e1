// Calculated fields of a user report over 100 000 rows, against the formula
// interpreter alone executing the same program 100 000 times with its words
// answered from an array (as formula_bench does). Both are measured in the
// same run; the report's calculation must reach at least a third of the
// interpreter's rate (the benchmark fails with an error otherwise).
#include "ExpressionCalc.h"
#include "MemDataSet.h"
#include "dxfExplorer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <vector>

namespace {

constexpr int Rows = 100000;
const QString Formula = QStringLiteral("F.A.F + F.B.F * 2 - F.C.F / 4 + F.D.F * 3");

double value(int row, int column)
{
  switch (column) {
  case 0: return (row % 1000) * 0.01;
  case 1: return (row % 37) - 18.5;
  case 2: return (row % 101) * 0.25;
  default: return row % 9;
  }
}

double secondsOf(const std::function<void()>& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CalculatedFieldsAgainstInterpreter(benchmark::State& state)
{
  static const char* names[4] = {"A", "B", "C", "D"};
  MemDataSet input;
  MemDataSet structure;
  structure.addField(QStringLiteral("RecID"), FieldType::AutoInc);
  for (const char* name : names) {
    input.addField(QLatin1String(name), FieldType::Float);
    structure.addField(QLatin1String(name), FieldType::Float);
  }
  structure.addField(QStringLiteral("Total"), FieldType::Float)->constraintMessage = Formula;
  input.open();
  std::vector<std::array<double, 4>> rows(Rows);
  double direct = 0;
  for (int r = 0; r < Rows; ++r) {
    input.append();
    for (int c = 0; c < 4; ++c) {
      rows[std::size_t(r)][std::size_t(c)] = value(r, c);
      input.field(c)->setAsFloat(value(r, c));
    }
    input.post();
    direct += value(r, 0) + value(r, 1) * 2 - value(r, 2) / 4 + value(r, 3) * 3;
  }

  double calcSeconds = 0, interpreterSeconds = 0;
  for (auto _ : state) {
    double sum = 0;
    calcSeconds += secondsOf([&] {
      TExpressionCalc calc;
      auto result = calc.Calculate(input, structure);
      Field* total = result->fieldByName(QStringLiteral("Total"));
      for (result->first(); !result->eof(); result->next())
        sum += total->asFloat();
    });
    if (std::fabs(sum - direct) > 1e-6 * std::fabs(direct)) {
      state.SkipWithError("the calculated fields differ from the direct sum");
      return;
    }

    TdxfExpressionExplorer ex(TExpressionScanner::ReportsLibrary);
    ex.SetDecimalSeparator(QLatin1Char('.'));
    const std::array<double, 4>* current = nullptr;
    ex.OnWordValue = [&](TdxfExpressionExplorer*, int, const QString& word, double& v) {
      v = (*current)[std::size_t(word.at(2).unicode() - u'A')];
      return true;
    };
    ex.SetExpressions({TExpressionCalc::RemoveReferenceEnds(Formula)});
    double check = 0;
    interpreterSeconds += secondsOf([&] {
      for (const auto& row : rows) {
        current = &row;
        ex.Execute();
        check += ex.GetResult();
      }
    });
    benchmark::DoNotOptimize(check);
  }
  const double calcRate = Rows * double(state.iterations()) / calcSeconds;
  const double interpreterRate = Rows * double(state.iterations()) / interpreterSeconds;
  state.counters["calculated rows/s"] = calcRate;
  state.counters["interpreter runs/s"] = interpreterRate;
  state.counters["ratio"] = calcRate / interpreterRate;
  std::fprintf(stderr, "calculated rows/s %.0f, interpreter runs/s %.0f, ratio %.3f\n", calcRate, interpreterRate,
               calcRate / interpreterRate);
  if (calcRate * 3 < interpreterRate)
    state.SkipWithError("calculated fields run below a third of the interpreter's rate");
}

BENCHMARK(BM_CalculatedFieldsAgainstInterpreter)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
