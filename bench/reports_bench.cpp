// Calculated fields of a user report over 100 000 rows, against the formula
// interpreter alone executing the same program 100 000 times with its words
// answered from an array (as formula_bench does). Both are measured in the
// same run; the report's calculation must reach at least a third of the
// interpreter's rate (the benchmark fails with an error otherwise).
//
// The run of a report (conditions, order and totals; then grouping) over
// 200 000 rows of 10 fields, against MemDataSet::sortBy alone sorting the
// same rows by the same fields in the same run: the run must reach at least
// half the sort's rate, the grouped run must take at most twice its time.
//
// The text outputs over 100 000 rows of 8 fields, each against its base in
// the same run: the text table at no less than half the rate of a plain loop
// joining the same cell texts with "|"; the paged text within 1.5 times the
// text table; the printed report within twice the page layer alone drawing
// the same lines.
//
// A report with a condition, a grouping and totals over 100 000 and
// 1 000 000 rows against SQLite's GROUP BY of the same rows (see
// BM_GroupedReportAgainstSqlite; at most 0.8 of SQLite's time).
//
// The spreadsheet export of 100 000 rows of 10 fields within 1.5 times the
// spreadsheet writer alone writing the same cells; the text-file lines at no
// less than half the rate of the text table over the same rows.
#include "BenchSupport.h"
#include "DataSetFormat.h"
#include "ExpressionCalc.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "PagedText.h"
#include "ReportPageSetup.h"
#include "ReportGrouping.h"
#include "ReportRun.h"
#include "SqlDataSet.h"
#include "ReportTextTable.h"
#include "dxfExplorer.h"
#include "GlobalUFiles.h"
#include "QorSpreadsheetWriter.h"
#include "ReportProgress.h"
#include "TExcelExp.h"
#include "TextFileLines.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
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

  // One untimed run first: the process's first result table of this size
  // faults its fresh memory in page by page (about twice the warm run on this
  // machine); the figures are those of the runs after it.
  TExpressionCalc().Calculate(input, structure);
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

constexpr int RunRows = 200000;

// One field definition of a description, visible, 20 wide, numbered after
// the ones before; a summed one has its number negated as its tag.
void addFieldRef(TSprDescription& d, const char* name, int type, bool summed)
{
  auto f = std::make_unique<TFieldRef>();
  f->Name = QLatin1String(name);
  f->FieldType = type;
  f->Width = 20;
  f->Visible = true;
  f->Number = d.Fields.Count() + 1;
  f->Tag = summed ? -f->Number : f->Number;
  d.Fields.Add(std::move(f));
}

// Ten definitions: Kind, Name, Town (texts), Qty (summed integer), Price,
// Amount (floats), Day (date), Code, Year (integers), Note (text).
void describe(TSprDescription& d, bool grouped)
{
  const struct {
    const char* name;
    int type;
    bool sum;
  } defs[] = {{"Kind", 7, false}, {"Name", 7, false}, {"Town", 7, false}, {"Qty", 4, true}, {"Price", 10, false},
              {"Amount", 10, true}, {"Day", 5, false}, {"Code", 4, false}, {"Year", 4, false}, {"Note", 7, false}};
  for (const auto& def : defs)
    addFieldRef(d, def.name, def.type, def.sum);
  auto condition = [&](const char* field, int op, const char* value) {
    auto c = std::make_unique<TCondition>();
    if (field)
      c->SetField(d.Fields.FindByFieldName(QLatin1String(field)));
    c->Operator = op;
    if (value)
      c->Value = QString::fromUtf8(value);
    d.Conditions.Add(std::move(c));
  };
  condition("Qty", 2, "10");
  condition(nullptr, 7, nullptr);
  condition("Kind", 4, "X");
  if (grouped) {
    auto g = std::make_unique<TGroupBy>();
    g->SetField(d.Fields.FindByFieldName(QStringLiteral("Town")));
    d.GroupBy.Add(std::move(g));
    auto c = std::make_unique<TSprTables>();
    c->Kind = 1;
    c->TableFieldNameForFmla = QStringLiteral("Total");
    c->SetField(d.Fields.FindByFieldName(QStringLiteral("Amount")));
    d.TableColumns.Add(std::move(c));
  }
  for (const char* name : {"Name", "Day"}) {
    auto o = std::make_unique<TOrderBy>();
    o->SetField(d.Fields.FindByFieldName(QLatin1String(name)));
    o->Ascending = name[0] == 'N';
    d.OrderBy.Add(std::move(o));
  }
  d.RebuildResultTable();
}

void fillSource(MemDataSet& source)
{
  const FieldType types[] = {FieldType::String,  FieldType::String, FieldType::String, FieldType::Integer,
                             FieldType::Float,   FieldType::Float,  FieldType::DateTime, FieldType::Integer,
                             FieldType::Integer, FieldType::String};
  const char* names[] = {"Kind", "Name", "Town", "Qty", "Price", "Amount", "Day", "Code", "Year", "Note"};
  for (int i = 0; i < 10; ++i)
    source.addField(QLatin1String(names[i]), types[i], types[i] == FieldType::String ? 20 : 0);
  source.open();
  const QDate start(2020, 1, 1);
  for (int r = 0; r < RunRows; ++r) {
    source.append();
    source.field(0)->setAsString(QString(QChar(u'A' + r % 24)));
    source.field(1)->setAsString(QStringLiteral("Име %1").arg((r * 7919) % 100003));
    source.field(2)->setAsString(QStringLiteral("Град %1").arg(r % 250));
    source.field(3)->setAsInteger(r % 50);
    source.field(4)->setAsFloat((r % 1000) * 0.25);
    source.field(5)->setAsFloat((r % 313) * 1.5);
    source.field(6)->setAsDateTime(QDateTime(start.addDays(r % 1500), QTime(0, 0)));
    source.field(7)->setAsInteger(r);
    source.field(8)->setAsInteger(2000 + r % 25);
    source.field(9)->setAsString(QStringLiteral("Бележка"));
    source.post();
  }
}

// The run of one description against the sort of the same rows.
void runAgainstSort(benchmark::State& state, bool grouped)
{
  MemDataSet source;
  fillSource(source);
  // One untimed run and sort first: the process's first tables of this size
  // fault their fresh memory in page by page (the first sort takes several
  // times the later ones); the figures are those of the runs after them.
  {
    TSprDescription d;
    describe(d, grouped);
    TRepDog().RunDescription(d, source);
    source.sortBy(QStringLiteral("Name;Day:D"));
    source.sortBy(QString());
  }
  double runSeconds = 0, sortSeconds = 0;
  for (auto _ : state) {
    TSprDescription d;
    describe(d, grouped);
    bool ok = false;
    runSeconds += secondsOf([&] { ok = TRepDog().RunDescription(d, source); });
    const int expected = grouped ? 250 + 1 : RunRows * 39 / 50 * 23 / 24;
    if (!ok || std::abs(d.ResultTable()->recordCount() - expected) > RunRows / 100) {
      state.SkipWithError("the run gave an unexpected number of rows");
      return;
    }
    source.sortBy(QString());
    sortSeconds += secondsOf([&] { source.sortBy(QStringLiteral("Name;Day:D")); });
    benchmark::DoNotOptimize(source.recordCount());
    source.sortBy(QString());
  }
  const double ratio = runSeconds / sortSeconds;
  state.counters["run_ms"] = 1000 * runSeconds / double(state.iterations());
  state.counters["sort_ms"] = 1000 * sortSeconds / double(state.iterations());
  state.counters["run/sort"] = ratio;
  std::fprintf(stderr, "%s: run %.1f ms, sort %.1f ms, run/sort %.2f\n", grouped ? "grouped" : "ordered",
               1000 * runSeconds / double(state.iterations()), 1000 * sortSeconds / double(state.iterations()), ratio);
  if (ratio > 2)
    state.SkipWithError(grouped ? "the grouped run takes more than twice the sort"
                                : "the run goes at less than half the sort's rate");
}

void BM_ReportRunAgainstSort(benchmark::State& state) { runAgainstSort(state, false); }
void BM_GroupedRunAgainstSort(benchmark::State& state) { runAgainstSort(state, true); }

BENCHMARK(BM_ReportRunAgainstSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupedRunAgainstSort)->Unit(benchmark::kMillisecond)->Iterations(3);

// A user report with a condition, a grouping and totals over the source
// rows, against SQLite running the same query over the same rows (in-memory
// database, C interface, prepared statement), once in SQLite's own text
// order (the goal) and once with the report's case-sensitive text order
// registered as the collation MODEL. Rows: ID, a department text
// ("Отдел 0000" to "Отдел 0999"), a year (3), a month (12) and an amount with
// two decimals, seeded. The report: the rows with Amount > 1000, grouped by
// Dept and Year with the sum of Amount and the count of rows (both summed by
// the totals row). The first iteration compares both sides' rows in order
// (every group key, sum and count, and the totals) and stops with "RESULTS
// DIFFER" when they differ. Goal at 1 000 000 rows: ours at most 0.8 of
// SQLite's time.

[[noreturn]] void resultsDiffer(const char* what, int row)
{
  std::fprintf(stderr, "\nRESULTS DIFFER: %s (row %d)\n", what, row);
  std::abort();
}

int modelCollation(void*, int na, const void* a, int nb, const void* b)
{
  return DataSet::compareText(QStringView(static_cast<const char16_t*>(a), na / 2),
                              QStringView(static_cast<const char16_t*>(b), nb / 2), true);
}

struct GroupedRow {
  QString dept; // empty in the totals row
  qint64 year = 0;
  double sum = 0;
  double count = 0;
  double average = 0; // the report's shape only
};

// The description as the benchmark first made it, or as a report made in the
// editor gives it: the text 40 wide and the other fields 30 (the widths of
// its definition, not the source's), and beside the sum and the count an
// average of the amount ("0.00"), all three summed by the totals row.
enum class GroupedShape { Bench = 0, Report = 1 };

// Groups by Dept and Year (keys 2) or by Dept alone; textCondition adds
// "and Dept <> 'Отдел 0007'" to the condition on the amount.
void describeGrouped(TSprDescription& d, int keys = 2, bool textCondition = false,
                     GroupedShape shape = GroupedShape::Bench)
{
  const struct {
    const char* name;
    int type;
  } defs[] = {{"ID", 4}, {"Dept", 7}, {"Year", 4}, {"Month", 4}, {"Amount", 10}};
  for (const auto& def : defs) {
    addFieldRef(d, def.name, def.type, false);
    if (shape == GroupedShape::Report)
      d.Fields.At(d.Fields.Count() - 1)->Width = def.type == 7 ? 40 : 30;
  }
  auto c = std::make_unique<TCondition>();
  c->SetField(d.Fields.FindByFieldName(QStringLiteral("Amount")));
  c->Operator = 2;
  c->Value = QStringLiteral("1000");
  d.Conditions.Add(std::move(c));
  if (textCondition) {
    auto both = std::make_unique<TCondition>();
    both->Operator = 7;
    d.Conditions.Add(std::move(both));
    auto dept = std::make_unique<TCondition>();
    dept->SetField(d.Fields.FindByFieldName(QStringLiteral("Dept")));
    dept->Operator = 4;
    dept->Value = QStringLiteral("Отдел 0007");
    d.Conditions.Add(std::move(dept));
  }
  for (int k = 0; k < keys; ++k) {
    auto g = std::make_unique<TGroupBy>();
    g->SetField(d.Fields.FindByFieldName(QLatin1String(k == 0 ? "Dept" : "Year")));
    d.GroupBy.Add(std::move(g));
  }
  for (const auto& [kind, name] : {std::pair{1, "Total"}, std::pair{3, "Cnt"}, std::pair{2, "Avg"}}) {
    if (kind == 2 && shape != GroupedShape::Report)
      continue;
    auto t = std::make_unique<TSprTables>();
    t->Kind = kind;
    t->Sum = true;
    t->TableFieldNameForFmla = QLatin1String(name);
    t->Tag = d.TableColumns.Count() + 100;
    if (kind == 2)
      t->Format = QStringLiteral("0.00");
    t->SetField(d.Fields.FindByFieldName(QStringLiteral("Amount")));
    d.TableColumns.Add(std::move(t));
  }
  d.RebuildResultTable();
}

struct GroupedFixture {
  MemDataSet source;
  sqlite3* lite = nullptr;
  ~GroupedFixture() { sqlite3_close(lite); }
};

void fillGrouped(GroupedFixture& f, int rows)
{
  MemDataSet& s = f.source;
  s.addField(QStringLiteral("ID"), FieldType::Integer);
  s.addField(QStringLiteral("Dept"), FieldType::String, 20);
  s.addField(QStringLiteral("Year"), FieldType::Integer);
  s.addField(QStringLiteral("Month"), FieldType::Integer);
  s.addField(QStringLiteral("Amount"), FieldType::Float);
  s.open();
  sqlite3_open(":memory:", &f.lite);
  sqlite3_create_collation(f.lite, "MODEL", SQLITE_UTF16, nullptr, modelCollation);
  sqlite3_exec(f.lite, "CREATE TABLE T (ID INTEGER, Dept TEXT, Year INTEGER, Month INTEGER, Amount DOUBLE)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(f.lite, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(f.lite, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr);
  std::mt19937 gen(20261215);
  s.disableControls();
  for (int i = 0; i < rows; ++i) {
    const QString dept = QStringLiteral("Отдел %1").arg(int(gen() % 1000), 4, 10, QLatin1Char('0'));
    const int year = 2024 + int(gen() % 3), month = 1 + int(gen() % 12);
    const double amount = double(gen() % 500000) / 100.0;
    s.append();
    s.field(0)->setAsInteger(i + 1);
    s.field(1)->setAsString(dept);
    s.field(2)->setAsInteger(year);
    s.field(3)->setAsInteger(month);
    s.field(4)->setAsFloat(amount);
    s.post();
    sqlite3_bind_int(ins, 1, i + 1);
    sqlite3_bind_text16(ins, 2, dept.utf16(), int(dept.size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 3, year);
    sqlite3_bind_int(ins, 4, month);
    sqlite3_bind_double(ins, 5, amount);
    if (sqlite3_step(ins) != SQLITE_DONE)
      resultsDiffer("insert", i);
    sqlite3_reset(ins);
  }
  s.enableControls();
  s.squeeze();
  sqlite3_finalize(ins);
  sqlite3_exec(f.lite, "COMMIT", nullptr, nullptr, nullptr);
}

// Our side: the run of the description, every row of its result read.
std::vector<GroupedRow> runGrouped(DataSet& source, int keys = 2, bool textCondition = false,
                                   GroupedShape shape = GroupedShape::Bench)
{
  TSprDescription d;
  describeGrouped(d, keys, textCondition, shape);
  if (!TRepDog().RunDescription(d, source) || !d.HasTotals)
    resultsDiffer("the report run failed or gave no totals", 0);
  const DataSet& g = *d.ResultTable();
  const Field* dept = g.fieldByName(QStringLiteral("Dept"));
  const Field* year = keys > 1 ? g.fieldByName(QStringLiteral("Year")) : nullptr;
  const Field* total = g.fieldByName(QStringLiteral("Total"));
  const Field* cnt = g.fieldByName(QStringLiteral("Cnt"));
  const Field* avg = g.findField(QStringLiteral("Avg"));
  std::vector<GroupedRow> rows(std::size_t(g.recordCount()));
  for (int i = 0; i < g.recordCount(); ++i)
    rows[std::size_t(i)] = {g.valueAt(i, dept).toString(), year ? g.valueAt(i, year).toLongLong() : 0,
                            g.valueAt(i, total).toDouble(), g.valueAt(i, cnt).toDouble(),
                            avg ? g.valueAt(i, avg).toDouble() : 0.0};
  return rows;
}

// The rows of a grouped query (key, Dept, Year, sum, count), the statement finalized.
std::vector<GroupedRow> stepGrouped(sqlite3* lite, sqlite3_stmt* q)
{
  std::vector<GroupedRow> rows;
  int rc = 0;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(q, 1));
    rows.push_back({text ? QString::fromUtf16(text, sqlite3_column_bytes16(q, 1) / 2) : QString(),
                    sqlite3_column_int64(q, 2), sqlite3_column_double(q, 3), sqlite3_column_double(q, 4),
                    sqlite3_column_count(q) > 5 ? sqlite3_column_double(q, 5) : 0.0});
  }
  if (rc != SQLITE_DONE)
    resultsDiffer(sqlite3_errmsg(lite), int(rows.size()));
  sqlite3_finalize(q);
  return rows;
}

// SQLite's side: the groups in order, then the totals row over them.
std::vector<GroupedRow> queryGrouped(sqlite3* lite, bool modelCollation)
{
  static const char* const sql[2] = {
      "WITH G AS MATERIALIZED (SELECT Dept, Year, SUM(Amount) AS S, COUNT(*) AS C FROM T "
      "WHERE Amount > ?1 GROUP BY Dept, Year) "
      "SELECT 0 AS K, Dept, Year, S, C FROM G UNION ALL SELECT 1, NULL, NULL, SUM(S), SUM(C) FROM G "
      "ORDER BY K, Dept, Year",
      "WITH G AS MATERIALIZED (SELECT Dept, Year, SUM(Amount) AS S, COUNT(*) AS C FROM T "
      "WHERE Amount > ?1 GROUP BY Dept COLLATE MODEL, Year) "
      "SELECT 0 AS K, Dept, Year, S, C FROM G UNION ALL SELECT 1, NULL, NULL, SUM(S), SUM(C) FROM G "
      "ORDER BY K, Dept COLLATE MODEL, Year"};
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(lite, sql[modelCollation ? 1 : 0], -1, &q, nullptr) != SQLITE_OK)
    resultsDiffer(sqlite3_errmsg(lite), 0);
  sqlite3_bind_double(q, 1, 1000.0);
  return stepGrouped(lite, q);
}

void compareGrouped(const std::vector<GroupedRow>& ours, const std::vector<GroupedRow>& lite)
{
  if (ours.size() != lite.size() || ours.size() < 2)
    resultsDiffer("row count", int(ours.size()));
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const GroupedRow& a = ours[i];
    const GroupedRow& b = lite[i];
    if (a.dept != b.dept || a.year != b.year)
      resultsDiffer("group key", int(i));
    if (std::fabs(a.sum - b.sum) > 0.005)
      resultsDiffer("sum", int(i));
    if (a.count != b.count)
      resultsDiffer("count", int(i));
    // the report's average is rounded to its two decimals, a half away from
    // zero as a decimal, SQLite's by its double (the totals row sums them)
    if (std::fabs(a.average - b.average) > (i + 1 == ours.size() ? 0.0101 * double(ours.size()) : 0.0101))
      resultsDiffer("average", int(i));
  }
}

void BM_GroupedReportAgainstSqlite(benchmark::State& state)
{
  const int rows = int(state.range(0));
  const bool modelCollation = state.range(1) != 0;
  GroupedFixture f;
  fillGrouped(f, rows);
  // One untimed run of each side first: the process's first tables of this
  // size fault their fresh memory in page by page.
  compareGrouped(runGrouped(f.source), queryGrouped(f.lite, modelCollation));
  double ours = 0, lite = 0;
  bool compared = false;
  for (auto _ : state) {
    double t = BenchSupport::cpuNow();
    const std::vector<GroupedRow> a = runGrouped(f.source);
    ours += BenchSupport::cpuNow() - t;
    t = BenchSupport::cpuNow();
    const std::vector<GroupedRow> b = queryGrouped(f.lite, modelCollation);
    lite += BenchSupport::cpuNow() - t;
    if (!compared) {
      compareGrouped(a, b);
      compared = true;
    }
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = 1000 * ours / n;
  state.counters["sqlite_ms"] = 1000 * lite / n;
  state.counters["ratio"] = ours / lite;
  std::fprintf(stderr, "grouped report, %d rows, %s: ours %.1f ms, SQLite %.1f ms, ratio %.3f\n", rows,
               modelCollation ? "COLLATE MODEL" : "binary", 1000 * ours / n, 1000 * lite / n, ours / lite);
}

BENCHMARK(BM_GroupedReportAgainstSqlite)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"rows", "model_collation"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(3);

// ---- the user report over rows read from the database

// The source as a user report meets it: an SqlDataSet opened over the SQLite
// table with no field definitions (texts as loaded: wide strings of the
// loaded size), or a memory table with wide-string texts. The description
// gives Dept a width of its own (20; in the report's shape 40, the numbers
// 30), conditions on an amount and on the text, and groups by Dept, or by
// Dept and Year, with the sum and the count (in the report's shape also the
// average), the totals row summing the groups.
enum class GroupedSource { WideMemory = 1, SqlRows = 2 };

std::vector<GroupedRow> queryOverRows(sqlite3* lite, int keys, GroupedShape shape = GroupedShape::Bench)
{
  static const char* const sql[4] = {
      "WITH G AS MATERIALIZED (SELECT Dept, 0 AS Year, SUM(Amount) AS S, COUNT(*) AS C FROM T "
      "WHERE Amount > ?1 AND Dept <> ?2 GROUP BY Dept) "
      "SELECT 0 AS K, Dept, Year, S, C FROM G UNION ALL SELECT 1, NULL, 0, SUM(S), SUM(C) FROM G "
      "ORDER BY K, Dept",
      "WITH G AS MATERIALIZED (SELECT Dept, Year, SUM(Amount) AS S, COUNT(*) AS C FROM T "
      "WHERE Amount > ?1 AND Dept <> ?2 GROUP BY Dept, Year) "
      "SELECT 0 AS K, Dept, Year, S, C FROM G UNION ALL SELECT 1, NULL, NULL, SUM(S), SUM(C) FROM G "
      "ORDER BY K, Dept, Year",
      "WITH G AS MATERIALIZED (SELECT Dept, 0 AS Year, SUM(Amount) AS S, COUNT(*) AS C, "
      "ROUND(AVG(Amount), 2) AS A FROM T WHERE Amount > ?1 AND Dept <> ?2 GROUP BY Dept) "
      "SELECT 0 AS K, Dept, Year, S, C, A FROM G UNION ALL SELECT 1, NULL, 0, SUM(S), SUM(C), SUM(A) FROM G "
      "ORDER BY K, Dept",
      "WITH G AS MATERIALIZED (SELECT Dept, Year, SUM(Amount) AS S, COUNT(*) AS C, "
      "ROUND(AVG(Amount), 2) AS A FROM T WHERE Amount > ?1 AND Dept <> ?2 GROUP BY Dept, Year) "
      "SELECT 0 AS K, Dept, Year, S, C, A FROM G UNION ALL SELECT 1, NULL, NULL, SUM(S), SUM(C), SUM(A) FROM G "
      "ORDER BY K, Dept, Year"};
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(lite, sql[(keys > 1 ? 1 : 0) + (shape == GroupedShape::Report ? 2 : 0)], -1, &q,
                         nullptr) != SQLITE_OK)
    resultsDiffer(sqlite3_errmsg(lite), 0);
  sqlite3_bind_double(q, 1, 1000.0);
  const QString skipped = QStringLiteral("Отдел 0007");
  sqlite3_bind_text16(q, 2, skipped.utf16(), int(skipped.size() * 2), SQLITE_TRANSIENT);
  return stepGrouped(lite, q);
}

struct OverRowsFixture {
  QSqlDatabase db;
  sqlite3* lite = nullptr;
  std::unique_ptr<DataSet> source;
};

// One database per size, filled once through the C interface; the source is
// opened over it (the SqlDataSet) or copied from it (the memory table).
OverRowsFixture& overRowsFixture(int rows, GroupedSource kind)
{
  static std::map<std::pair<int, int>, std::unique_ptr<OverRowsFixture>> all;
  auto& slot = all[{rows, int(kind)}];
  if (slot)
    return *slot;
  slot = std::make_unique<OverRowsFixture>();
  OverRowsFixture& f = *slot;
  const QString name = QStringLiteral("overrows%1_%2").arg(rows).arg(int(kind));
  f.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  f.db.setDatabaseName(QStringLiteral(":memory:"));
  f.db.open();
  const QVariant h = f.db.driver()->handle();
  if (qstrcmp(h.typeName(), "sqlite3*") != 0)
    resultsDiffer("not a SQLite connection", 0);
  f.lite = *static_cast<sqlite3* const*>(h.constData());
  sqlite3_create_collation(f.lite, "MODEL", SQLITE_UTF16, nullptr, modelCollation);
  sqlite3_exec(f.lite, "CREATE TABLE T (ID INTEGER, Dept TEXT, Year INTEGER, Month INTEGER, Amount DOUBLE)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(f.lite, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(f.lite, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr);
  std::mt19937 gen(20261217);
  for (int i = 0; i < rows; ++i) {
    const QString dept = QStringLiteral("Отдел %1").arg(int(gen() % 1000), 4, 10, QLatin1Char('0'));
    sqlite3_bind_int(ins, 1, i + 1);
    sqlite3_bind_text16(ins, 2, dept.utf16(), int(dept.size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 3, 2024 + int(gen() % 3));
    sqlite3_bind_int(ins, 4, 1 + int(gen() % 12));
    sqlite3_bind_double(ins, 5, double(gen() % 500000) / 100.0);
    if (sqlite3_step(ins) != SQLITE_DONE)
      resultsDiffer("insert", i);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(f.lite, "COMMIT", nullptr, nullptr, nullptr);
  auto sql = std::make_unique<SqlDataSet>(f.db);
  sql->commandText = QStringLiteral("SELECT * FROM T");
  sql->open();
  if (kind == GroupedSource::SqlRows) {
    f.source = std::move(sql);
    return f;
  }
  auto mem = std::make_unique<MemDataSet>();
  mem->addField(QStringLiteral("ID"), FieldType::Integer);
  mem->addField(QStringLiteral("Dept"), FieldType::WideString, 20);
  mem->addField(QStringLiteral("Year"), FieldType::Integer);
  mem->addField(QStringLiteral("Month"), FieldType::Integer);
  mem->addField(QStringLiteral("Amount"), FieldType::Float);
  mem->open();
  mem->disableControls();
  for (sql->first(); !sql->eof(); sql->next()) {
    mem->append();
    for (int c = 0; c < 5; ++c)
      mem->field(c)->setValue(sql->field(c)->value());
    mem->post();
  }
  mem->enableControls();
  mem->squeeze();
  f.source = std::move(mem);
  return f;
}

// The report over a source read from the database against SQLite's GROUP BY
// of the same table (its own binary order: the texts differ only in their
// digits, so both orders agree); goal at most 0.30 of SQLite's time at
// 1 000 000 rows, in the benchmark's first shape and in the report's
// (shape:1, GroupedShape::Report: the widths of the description, 40 and 30,
// and the average beside the sum and the count).
void BM_GroupedReportOverSqlRows(benchmark::State& state)
{
  const int rows = int(state.range(0));
  const int keys = int(state.range(1));
  const GroupedShape shape = GroupedShape(state.range(3));
  OverRowsFixture& f = overRowsFixture(rows, GroupedSource(state.range(2)));
  compareGrouped(runGrouped(*f.source, keys, true, shape), queryOverRows(f.lite, keys, shape));
  double ours = 0, lite = 0;
  for (auto _ : state) {
    double t = BenchSupport::cpuNow();
    const std::vector<GroupedRow> a = runGrouped(*f.source, keys, true, shape);
    ours += BenchSupport::cpuNow() - t;
    t = BenchSupport::cpuNow();
    const std::vector<GroupedRow> b = queryOverRows(f.lite, keys, shape);
    lite += BenchSupport::cpuNow() - t;
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = 1000 * ours / n;
  state.counters["sqlite_ms"] = 1000 * lite / n;
  state.counters["ratio"] = ours / lite;
}

BENCHMARK(BM_GroupedReportOverSqlRows)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"rows", "keys", "source", "shape"})
    ->Args({100000, 2, 2, 0})
    ->Args({1000000, 1, 2, 0})
    ->Args({1000000, 2, 2, 0})
    ->Args({1000000, 2, 1, 0})
    ->Args({100000, 1, 2, 1})
    ->Args({1000000, 1, 2, 1})
    ->Args({1000000, 2, 2, 1})
    ->Iterations(3);

// The grouping step alone (the rows that passed the conditions sorted by the
// group fields, then one pass folding each group), per row at 100 000 and
// 1 000 000 rows: the cost per row should stay flat as the rows grow.
void BM_GroupingPerRow(benchmark::State& state)
{
  const int rows = int(state.range(0));
  GroupedFixture f;
  fillGrouped(f, rows);
  double spent = 0, passed = 0;
  for (auto _ : state) {
    TSprDescription d;
    describeGrouped(d);
    TSprRunSteps::ApplyConditions(d, f.source);
    passed = double(d.ResultTable()->recordCount());
    const double t = BenchSupport::cpuNow();
    TGroupByNavObjectList::ApplyGrouping(d);
    spent += BenchSupport::cpuNow() - t;
    if (d.ResultTable()->recordCount() < 2)
      resultsDiffer("no groups", 0);
  }
  const double n = double(state.iterations());
  state.counters["ms"] = 1000 * spent / n;
  state.counters["ns_row"] = 1e9 * spent / n / passed;
}

BENCHMARK(BM_GroupingPerRow)->Unit(benchmark::kMillisecond)->ArgName("rows")->Arg(100000)->Arg(1000000)->Iterations(3);

constexpr int TextRows = 100000;

// Name, Town, Kind, Note (texts), Qty, Code (integers), Price, Amount
// (floats "0.00", Amount summed); with dayAndRate also Day (date) and Rate
// (float "0.000").
void fillTextSource(MemDataSet& d, bool dayAndRate = false)
{
  const FieldType types[] = {FieldType::String,  FieldType::String,  FieldType::String, FieldType::String,
                             FieldType::Integer, FieldType::Integer, FieldType::Float,  FieldType::Float};
  const char* names[] = {"Name", "Town", "Kind", "Note", "Qty", "Code", "Price", "Amount"};
  const int widths[] = {20, 12, 3, 10, 5, 8, 10, 12};
  for (int i = 0; i < 8; ++i) {
    Field* f = d.addField(QLatin1String(names[i]), types[i], types[i] == FieldType::String ? 30 : 0);
    f->setDisplayWidth(widths[i]);
    if (types[i] == FieldType::Float)
      f->displayFormat = QStringLiteral("0.00");
  }
  d.field(7)->tag = -1;
  if (dayAndRate) {
    d.addField(QStringLiteral("Day"), FieldType::Date)->displayFormat = QStringLiteral("dd.mm.yyyy");
    d.addField(QStringLiteral("Rate"), FieldType::Float)->displayFormat = QStringLiteral("0.000");
  }
  d.open();
  for (int r = 0; r < TextRows; ++r) {
    d.append();
    d.field(0)->setAsString(QStringLiteral("Име %1").arg((r * 7919) % 100003));
    d.field(1)->setAsString(QStringLiteral("Град %1").arg(r % 250));
    d.field(2)->setAsString(QString(QChar(u'A' + r % 24)));
    d.field(3)->setAsString(QStringLiteral("Бележка"));
    d.field(4)->setAsInteger(r % 50);
    d.field(5)->setAsInteger(r);
    d.field(6)->setAsFloat((r % 1000) * 0.25);
    d.field(7)->setAsFloat((r % 313) * 1.5);
    if (dayAndRate) {
      d.field(8)->setValue(QDate(2026, 1, 1).addDays(r % 365));
      d.field(9)->setAsFloat(r * 0.001);
    }
    d.post();
  }
}

// The cell texts joined with "|", one line per row: the base of the text table.
double plainJoinSeconds(DataSet& d)
{
  return secondsOf([&] {
    QStringList lines;
    lines.reserve(d.recordCount());
    for (d.first(); !d.eof(); d.next()) {
      QString line;
      for (int i = 0; i < d.fieldCount(); ++i) {
        const Field* f = d.field(i);
        line += QLatin1Char('|');
        line += f->dataType() == FieldType::Float ? FieldDisplayText(*f) : f->asString();
      }
      lines << line;
    }
    benchmark::DoNotOptimize(lines.size());
  });
}

void report(benchmark::State& state, const char* what, const char* base, double seconds, double baseSeconds,
            double limit, const char* error)
{
  const double ratio = seconds / baseSeconds;
  state.counters["ms"] = 1000 * seconds / double(state.iterations());
  state.counters["base_ms"] = 1000 * baseSeconds / double(state.iterations());
  state.counters["ratio"] = ratio;
  std::fprintf(stderr, "%s %.1f ms, %s %.1f ms, ratio %.2f\n", what, 1000 * seconds / double(state.iterations()), base,
               1000 * baseSeconds / double(state.iterations()), ratio);
  if (ratio > limit)
    state.SkipWithError(error);
}

void BM_TextTableAgainstPlainJoin(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d);
  double tableSeconds = 0, joinSeconds = 0;
  for (auto _ : state) {
    QStringList lines;
    tableSeconds += secondsOf([&] { RenderTextTable(lines, d, nullptr, nullptr, {}); });
    if (lines.size() != TextRows + 4) {
      state.SkipWithError("the text table has an unexpected number of lines");
      return;
    }
    joinSeconds += plainJoinSeconds(d);
  }
  report(state, "text table", "plain join", tableSeconds, joinSeconds, 2,
         "the text table goes at less than half the rate of the plain join");
}

void BM_PagedTextAgainstTextTable(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d);
  PagedTextSettings s;
  s.formatExit = true;
  s.rowCount = 60;
  s.sumRed = true;
  s.beginSumRed = true;
  s.endPages = true;
  s.endFromPages = true;
  double pagedSeconds = 0, tableSeconds = 0;
  for (auto _ : state) {
    QStringList paged, table;
    pagedSeconds += secondsOf([&] { MakeFormattedText(paged, d, {}, {}, s); });
    tableSeconds += secondsOf([&] { RenderTextTable(table, d, nullptr, nullptr, {}); });
    if (paged.size() < TextRows) {
      state.SkipWithError("the paged text is short");
      return;
    }
  }
  report(state, "paged text", "text table", pagedSeconds, tableSeconds, 1.5,
         "the paged text takes more than 1.5 times the text table");
}

void BM_PrintedReportAgainstPageLayer(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d);
  QStringList lines;
  RenderTextTable(lines, d, nullptr, nullptr, {});
  const ReportPageSetup setup;
  double reportSeconds = 0, layerSeconds = 0;
  for (auto _ : state) {
    int pages = 0;
    reportSeconds += secondsOf([&] { pages = PrintTextReport(lines, setup).pageCount(); });
    layerSeconds += secondsOf([&] {
      QorPageCanvas c;
      c.setOrientation(QPageLayout::Landscape);
      c.setMargins(8, 10, 20, 10);
      c.setFont(QStringLiteral("Courier New"), 8);
      double y = 10 + c.ascent();
      for (const QString& line : lines) {
        if (y > 200) {
          c.newPage();
          y = 10 + c.ascent();
        }
        c.setY(y);
        c.printLeft(line, 8);
        y += 17 * 25.4 / 96;
      }
      benchmark::DoNotOptimize(c.pageCount());
    });
    if (pages < lines.size() / 45) {
      state.SkipWithError("the printed report has too few pages");
      return;
    }
  }
  report(state, "printed report", "page layer", reportSeconds, layerSeconds, 2,
         "the printed report takes more than twice the page layer alone");
}

BENCHMARK(BM_TextTableAgainstPlainJoin)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PagedTextAgainstTextTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintedReportAgainstPageLayer)->Unit(benchmark::kMillisecond)->Iterations(2);

// The progress of a spreadsheet export without a window.
class SilentProgress : public ReportProgress {
public:
  void setPercent(int) override {}
};

void BM_ExcelExportAgainstWriterAlone(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d, true);
  QTemporaryDir folder;
  SetExportFolder(folder.path());
  SetOpenUrlHook([](const QString&) { return true; });
  double exportSeconds = 0, writerSeconds = 0;
  for (auto _ : state) {
    SilentProgress progress;
    QString path;
    exportSeconds += secondsOf([&] {
      TExcelExp exp(&d, nullptr, nullptr, TExcelExp::Excel);
      exp.Progress = &progress;
      path = exp.Execute();
    });
    if (path.isEmpty()) {
      state.SkipWithError("the export wrote nothing");
      return;
    }
    QFile::remove(path);
    // The same cells, kinds and column formats through the writer alone.
    writerSeconds += secondsOf([&] {
      QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, QStringLiteral("bench"));
      const QString alone = QDir(folder.path()).filePath(QStringLiteral("alone.xlsx"));
      w.open(alone, d.recordCount() + 1);
      w.addSheet(QStringLiteral("Sheet1"));
      std::vector<int> styles;
      for (int c = 0; c < d.fieldCount(); ++c)
        styles.push_back(w.addStyle({.thinBorder = true, .numberFormat = d.field(c)->displayFormat}));
      for (int c = 0; c < d.fieldCount(); ++c)
        w.writeString(1, c + 1, d.field(c)->displayLabel(), styles[c]);
      for (int rec = 0; rec < d.recordCount(); ++rec)
        for (int c = 0; c < d.fieldCount(); ++c) {
          const Field* f = d.field(c);
          const QVariant v = d.valueAt(rec, f);
          if (f->dataType() == FieldType::Date)
            w.writeDateTime(rec + 2, c + 1, WallClockOfValue(v), styles[c]);
          else if (isNumericType(f->dataType()))
            w.writeNumber(rec + 2, c + 1, v.toDouble(), styles[c]);
          else
            w.writeString(rec + 2, c + 1, v.toString(), styles[c]);
        }
      w.finish();
      QFile::remove(alone);
    });
  }
  SetOpenUrlHook(nullptr);
  SetExportFolder(QString());
  report(state, "spreadsheet export", "writer alone", exportSeconds, writerSeconds, 1.5,
         "the spreadsheet export takes more than 1.5 times the writer alone");
}

void BM_TextFileLinesAgainstTextTable(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d);
  TSprDescription description;
  description.Tunes.SetValue(QStringLiteral("FixedLength"), -1);
  description.Tunes.SetValue(QStringLiteral("WithSeparators"), -1);
  description.Tunes.SetValue(QStringLiteral("TextSeparator"), QStringLiteral(";"));
  double fileSeconds = 0, tableSeconds = 0;
  for (auto _ : state) {
    QStringList lines, table;
    fileSeconds += secondsOf([&] { BuildTextFileLines(d, description, lines); });
    tableSeconds += secondsOf([&] { RenderTextTable(table, d, nullptr, nullptr, {}); });
    if (lines.size() != TextRows) {
      state.SkipWithError("the text file has an unexpected number of lines");
      return;
    }
  }
  report(state, "text-file lines", "text table", fileSeconds, tableSeconds, 2,
         "the text-file lines go at less than half the rate of the text table");
}

BENCHMARK(BM_ExcelExportAgainstWriterAlone)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TextFileLinesAgainstTextTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Offscreen: the printed report measures its text with the page layer's fonts.
int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
