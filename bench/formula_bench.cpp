// A ten-operator formula compiled once and run over 1 000 000 rows, the
// words answered from the current row as a host data set would; and the
// formula "A + B * 2 - C / 4 + D * 3" (six operators) over the field values
// of 1 000 000 rows of a data set, its words answered through the numeric
// path and, for comparison, through their texts. Both runs' sums are
// compared with the same expression computed directly in C++.
#include "MemDataSet.h"
#include "dxfExplorer.h"

#include <cstdio>
#include <cstdlib>

#include <QLocale>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cmath>
#include <ctime>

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

struct FieldRows {
  MemDataSet ds;
  Field* f[4];
  double direct = 0; // the expression summed over the rows in C++
};

FieldRows& fieldRows()
{
  static FieldRows* rows = [] {
    auto* r = new FieldRows;
    const char* names[4] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
      r->f[i] = r->ds.addField(QString::fromLatin1(names[i]), i == 3 ? FieldType::Integer : FieldType::Float);
    r->ds.open();
    for (int i = 0; i < Rows; ++i) {
      const double a = (i % 1000) * 0.01, b = (i % 37) - 18.5, c = (i % 101) * 0.25;
      const int d = i % 9;
      r->ds.append();
      r->f[0]->setAsFloat(a);
      r->f[1]->setAsFloat(b);
      r->f[2]->setAsFloat(c);
      r->f[3]->setAsInteger(d);
      r->ds.post();
      r->direct += a + b * 2 - c / 4 + d * 3;
    }
    return r;
  }();
  return *rows;
}

// Numeric: true for the numeric path, false for the text path.
void formulaOnFields(benchmark::State& state, bool numeric)
{
  FieldRows& rows = fieldRows();
  TdxfExpressionExplorer ex;
  ex.SetDecimalSeparator(QLatin1Char('.'));
  std::vector<Field*> byWord; // the field of every word index, found once
  const auto fieldOf = [&](int index, const QString& word) -> Field* {
    if (index < 0)
      return rows.ds.findField(word);
    if (std::size_t(index) >= byWord.size())
      byWord.resize(std::size_t(index) + 1, nullptr);
    if (!byWord[std::size_t(index)])
      byWord[std::size_t(index)] = rows.ds.findField(word);
    return byWord[std::size_t(index)];
  };
  if (numeric) {
    ex.OnWordValue = [&](TdxfExpressionExplorer*, int index, const QString& word, double& v) {
      Field* f = fieldOf(index, word);
      if (!f)
        return false;
      v = f->asFloat();
      return true;
    };
  } else {
    ex.OnConvertWord = [&](TdxfExpressionExplorer*, QString& word) {
      if (Field* f = rows.ds.findField(word))
        word = f->asString();
    };
  }
  ex.SetExpressions({QStringLiteral("A + B * 2 - C / 4 + D * 3")});
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (rows.ds.first(); !rows.ds.eof(); rows.ds.next()) {
      ex.Reset();
      ex.Execute();
      sum += ex.GetResult();
    }
  }
  if (std::fabs(sum - rows.direct) > 1e-6 * std::fabs(rows.direct)) {
    std::fprintf(stderr, "\nRESULTS DIFFER: formula %.17g, direct %.17g\n", sum, rows.direct);
    std::abort();
  }
  state.counters["operators/s"] =
      benchmark::Counter(6.0 * double(Rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FormulaOnFieldsNumeric(benchmark::State& state) { formulaOnFields(state, true); }
void BM_FormulaOnFieldsText(benchmark::State& state) { formulaOnFields(state, false); }

// CPU time of this thread (user and system), so the figures hold on a shared machine.
double threadSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The same rows in an in-memory SQLite table, for SQLite's own evaluation of
// the expression.
sqlite3* sqliteRows()
{
  static sqlite3* db = [] {
    FieldRows& rows = fieldRows();
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d, "CREATE TABLE T (A REAL, B REAL, C REAL, D INTEGER); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO T VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
    for (rows.ds.first(); !rows.ds.eof(); rows.ds.next()) {
      for (int i = 0; i < 3; ++i)
        sqlite3_bind_double(ins, i + 1, rows.f[i]->asFloat());
      sqlite3_bind_int(ins, 4, rows.f[3]->asInteger());
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// The numeric path against SQLite evaluating the same expression over the
// same rows (a prepared SELECT of the expression, every row stepped and its
// value summed): ours_ms, sqlite_ms and ratio = ours / SQLite. The sums are
// compared with each other and with direct (the expression in C++) first.
void formulaAgainstSqlite(benchmark::State& state, const QString& formula, const char* sql, double direct,
                          double operators)
{
  FieldRows& rows = fieldRows();
  sqlite3* db = sqliteRows();
  TdxfExpressionExplorer ex;
  ex.SetDecimalSeparator(QLatin1Char('.'));
  std::vector<Field*> byWord;
  ex.OnWordValue = [&](TdxfExpressionExplorer*, int index, const QString& word, double& v) {
    if (index < 0)
      return false;
    if (std::size_t(index) >= byWord.size())
      byWord.resize(std::size_t(index) + 1, nullptr);
    Field*& f = byWord[std::size_t(index)];
    if (!f)
      f = rows.ds.findField(word);
    if (!f)
      return false;
    v = f->asFloat();
    return true;
  };
  ex.SetExpressions({formula});
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
  double ours = 0, lite = 0;
  bool first = true;
  for (auto _ : state) {
    const double t0 = threadSeconds();
    double sum = 0;
    for (rows.ds.first(); !rows.ds.eof(); rows.ds.next()) {
      ex.Reset();
      ex.Execute();
      sum += ex.GetResult();
    }
    const double t1 = threadSeconds();
    double liteSum = 0;
    while (sqlite3_step(q) == SQLITE_ROW)
      liteSum += sqlite3_column_double(q, 0);
    sqlite3_reset(q);
    const double t2 = threadSeconds();
    if (first && (std::fabs(sum - liteSum) > 1e-9 * std::fabs(liteSum) ||
                  std::fabs(sum - direct) > 1e-9 * std::fabs(direct))) {
      std::fprintf(stderr, "\nRESULTS DIFFER: formula %.17g, SQLite %.17g, direct %.17g\n", sum, liteSum, direct);
      std::abort();
    }
    first = false;
    ours += t1 - t0;
    lite += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  sqlite3_finalize(q);
  const double it = double(state.iterations());
  state.counters["ours_ms"] = ours * 1000 / it;
  state.counters["sqlite_ms"] = lite * 1000 / it;
  state.counters["ratio"] = ours / lite;
  state.counters["operators_per_s"] = operators * double(Rows) * it / ours;
}

// Goal: at most 2.
void BM_FormulaAgainstSqlite(benchmark::State& state)
{
  formulaAgainstSqlite(state, QStringLiteral("A + B * 2 - C / 4 + D * 3"), "SELECT A + B * 2 - C / 4 + D * 3 FROM T",
                       fieldRows().direct, 6);
}

// The condition and assignment of BM_FormulaOverRows on field values against
// SQLite's CASE over the same arithmetic (goal: at most 1).
void BM_FormulaIfAndAgainstSqlite(benchmark::State& state)
{
  FieldRows& rows = fieldRows();
  double direct = 0;
  for (rows.ds.first(); !rows.ds.eof(); rows.ds.next()) {
    const double a = rows.f[0]->asFloat(), b = rows.f[1]->asFloat(), c = rows.f[2]->asFloat();
    const double d = rows.f[3]->asFloat();
    direct += (a + b * 2 - c / 4 > 10) && (d < 5) ? a + d * 3 : 0;
  }
  formulaAgainstSqlite(state,
                       QStringLiteral("IF (A + B * 2 - C / 4 > 10) AND (D < 5) THEN Result := A + D * 3 "
                                      "ELSE Result := 0"),
                       "SELECT CASE WHEN A + B * 2 - C / 4 > 10 AND D < 5 THEN A + D * 3 ELSE 0 END FROM T", direct,
                       10);
}

BENCHMARK(BM_FormulaOnFieldsNumeric)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FormulaAgainstSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormulaIfAndAgainstSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormulaOnFieldsText)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
