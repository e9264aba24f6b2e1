// The dataset operations' grouping, subtotals, sort, pivot, unroll, filter and division against SQLite doing
// the same on the same rows (in-memory database, C interface, the model's
// case-sensitive text order registered as the collation MODEL). Rows: 1 000
// departments, 3 years, 12 months, amounts with two decimals, seeded (and a
// day of the year derived from the ID); the
// first iteration compares both sides' results and stops with "RESULTS
// DIFFER" when they differ.
#include "DivideSetData.h"
#include "BenchSupport.h"

#include "DataSet.h"
#include "GravikExports.h"
#include "MemDataSet.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sys/resource.h>

namespace {

using BenchSupport::cpuNow;
using BenchSupport::peakKb;

// Being [[noreturn]], it lets callers use it as the last word on a mismatch. The abort ends the
// process at once, without running destructors or printing the remaining figures, so a wrong
// result can't end up among the timings.
[[noreturn]] void differ(const char* what, const char* detail = "")
{
  std::fprintf(stderr, "\nRESULTS DIFFER: %s %s\n", what, detail);
  std::abort();
}

struct Row {
  int id;
  QString dept;
  int year, month;
  double amount;
  // Derived from the ID without drawing from the generator, so the other columns keep their random
  // sequence. The product is taken in 64 bits because 1 000 000 * 7919 doesn't fit an int. The
  // result lies in 1..365: ID 1 gives 7919 % 365 = 254, so day 255.
  int day() const { return 1 + int((qint64(id) * 7919) % 365); }
};

// Owns one prepared statement for the length of a scope. Both failing calls end the program
// through differ, so a constructed object always holds a usable statement. Keep it a local and
// don't copy it, as each copy would finalize the same handle.
class Stmt {
public:
  Stmt(sqlite3* db, const char* sql)
  {
    // The length -1 makes SQLite read the text up to its terminating zero, so the SQL behind the
    // pointer must be zero-terminated.
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
      differ("prepare", sqlite3_errmsg(db));
  }
  ~Stmt() { sqlite3_finalize(s_); }
  // Lets the object be passed straight to the sqlite3_bind_* and sqlite3_column_* functions.
  operator sqlite3_stmt*() const { return s_; }
  // True means a row is ready to be read, false that the statement has finished. Any other code
  // stops the program, so loops over step() need no error check of their own.
  bool step()
  {
    const int rc = sqlite3_step(s_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      differ("step", sqlite3_errmsg(sqlite3_db_handle(s_)));
    return rc == SQLITE_ROW;
  }

private:
  sqlite3_stmt* s_ = nullptr;
};

// SQLite passes the lengths in bytes and the texts without a terminating zero, so each length is
// halved into UTF-16 units: the 10 characters of a department name arrive as 20 bytes. Using the
// model's own comparison makes both sides sort and group alike, which the row by row checks depend
// on.
int modelCollation(void*, int na, const void* a, int nb, const void* b)
{
  return DataSet::compareText(QStringView(static_cast<const char16_t*>(a), na / 2),
                              QStringView(static_cast<const char16_t*>(b), nb / 2), true);
}

// One set of rows and the SQLite table made from them. The connection stays open for as long as
// the process runs, since the benchmarks of one size share it.
struct Fixture {
  std::vector<Row> rows;
  sqlite3* lite = nullptr;
  std::size_t dataBytes = 0;
};

// Builds the rows and the SQLite table for n on the first call and returns the same ones
// afterwards. The benchmarks only read them; each fills its own MemDataSet from rows.
Fixture& fixture(int n)
{
  // The map holds pointers, so a returned reference stays valid when other sizes are added later.
  static std::map<int, std::unique_ptr<Fixture>> made;
  auto& f = made[n];
  if (f)
    return *f;
  f = std::make_unique<Fixture>();
  // The fixed seed gives the same rows in every run, which keeps timings of different runs
  // comparable.
  std::mt19937 gen(20261214);
  for (int i = 0; i < n; ++i) {
    // The order of the draws (department, year, month, amount) is part of the data: braces
    // evaluate their elements from left to right, so moving a draw changes every following row.
    const int dept = int(gen() % 1000);
    // The department number is padded to four digits, so 5 becomes 0005 and text order equals
    // number order. Amounts run from 0.00 to 4999.99, as 499999 / 100 is the largest.
    f->rows.push_back({i + 1, QStringLiteral("Отдел %1").arg(dept, 4, 10, QLatin1Char('0')), 2024 + int(gen() % 3),
                       1 + int(gen() % 12), double(gen() % 500000) / 100.0});
    // The plain size of the values, used as the divisor of the memory counters: 4 for the ID, 20
    // for the ten UTF-16 characters, 4 + 4 for year and month and 8 for the amount make 40 bytes a
    // row, or 4 000 000 for 100 000 rows. The day isn't counted.
    f->dataBytes += 4 + std::size_t(f->rows.back().dept.size()) * 2 + 4 + 4 + 8;
  }
  sqlite3_open(":memory:", &f->lite);
  // Must come before any statement that names MODEL, since preparing SQL with an unknown collation
  // fails.
  sqlite3_create_collation(f->lite, "MODEL", SQLITE_UTF16, nullptr, modelCollation);
  sqlite3_exec(f->lite, "CREATE TABLE T (ID INTEGER, Dept TEXT, Year INTEGER, Month INTEGER, Amount DOUBLE, Day INTEGER)", nullptr,
               nullptr, nullptr);
  // One transaction around all the inserts spares SQLite a commit for each row.
  sqlite3_exec(f->lite, "BEGIN", nullptr, nullptr, nullptr);
  Stmt ins(f->lite, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)");
  for (const Row& r : f->rows) {
    sqlite3_bind_int(ins, 1, r.id);
    // The length is in bytes, hence the doubling. SQLITE_TRANSIENT makes SQLite take its own copy
    // of the text.
    sqlite3_bind_text16(ins, 2, r.dept.utf16(), int(r.dept.size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 3, r.year);
    sqlite3_bind_int(ins, 4, r.month);
    sqlite3_bind_double(ins, 5, r.amount);
    sqlite3_bind_int(ins, 6, r.day());
    // An insert gives no row, so the result is false and ignored; the call still stops the program
    // on an error.
    ins.step();
    // A statement that has been stepped refuses new bindings until it is reset, so the next row's
    // values would otherwise not be taken.
    sqlite3_reset(ins);
  }
  sqlite3_exec(f->lite, "COMMIT", nullptr, nullptr, nullptr);
  return *f;
}

// Gives s the eight fields and one record per row. The field positions set here (0 ID, 1 Dept, 2
// Year, 3 Month, 4 Amount, 5 Avg, 6 Cnt, 7 Day) are relied on by number in the checks and in the
// order of the SQL columns, so a new or moved field needs changes there too. Callers run it before
// they start the clock.
void fill(MemDataSet& s, const std::vector<Row>& rows)
{
  s.addField(QStringLiteral("ID"), FieldType::Integer);
  s.addField(QStringLiteral("Dept"), FieldType::WideString, 20);
  s.addField(QStringLiteral("Year"), FieldType::Integer);
  s.addField(QStringLiteral("Month"), FieldType::Integer);
  s.addField(QStringLiteral("Amount"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  s.addField(QStringLiteral("Avg"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  s.addField(QStringLiteral("Cnt"), FieldType::Integer);
  s.addField(QStringLiteral("Day"), FieldType::Integer);
  s.open();
  s.disableControls();
  for (const Row& r : rows) {
    s.append();
    s.field(0)->setAsInteger(r.id);
    s.field(1)->setAsString(r.dept);
    s.field(2)->setAsInteger(r.year);
    s.field(3)->setAsInteger(r.month);
    s.field(4)->setAsFloat(r.amount);
    // Avg repeats the amount, so one grouping can ask for both the sum and the average of the same
    // value; SQLite's side uses Amount for both.
    s.field(5)->setAsFloat(r.amount);
    // Field 6, Cnt, is skipped and left Null. The unroll and subtotal queries have a literal NULL
    // in its place.
    s.field(7)->setAsInteger(r.day());
    s.post();
  }
  s.enableControls();
  s.squeeze();
}

long rssKb()
{
  std::ifstream f("/proc/self/status");
  std::string key;
  long v = 0;
  // Reads the file word by word until the label, then takes the number behind it, which the kernel
  // gives in kB. Without such a line the result is 0.
  while (f >> key)
    if (key == "VmRSS:" && f >> v)
      return v;
  return 0;
}

// Page faults of this thread so far (first touches of memory).
long minorFaults()
{
  rusage use{};
  // RUSAGE_THREAD limits the count to the calling thread; faults taken by other threads don't
  // appear.
  getrusage(RUSAGE_THREAD, &use);
  return use.ru_minflt;
}

// Takes seconds summed over all iterations, and callers pass rows times iterations to match. So
// the two millisecond counters are totals of the whole run while ours_ns_row is per row: two
// iterations over 100 000 rows that take 0.02 s together give ours_ms 20 and ours_ns_row 100. A
// ratio below 1 means our side was faster.
void report(benchmark::State& st, double ours, double lite, std::size_t rows)
{
  st.counters["ours_ms"] = ours * 1000;
  st.counters["sqlite_ms"] = lite * 1000;
  st.counters["ratio"] = ours / lite;
  st.counters["ours_ns_row"] = ours * 1e9 / double(rows);
}

void BM_Group(benchmark::State& st)
{
  Fixture& fx = fixture(int(st.range(0)));
  const QString settings = QStringLiteral("<GroupBy Version=\"3\"><GroupFields Dept=\"Group By\" Year=\"Group By\" "
                                          "Amount=\"Sum\" Avg=\"Avg\" Cnt=\"Count\"/></GroupBy>");
  double ours = 0, lite = 0, growth = 0;
  bool compared = false;
  for (auto _ : st) {
    MemDataSet s, d;
    fill(s, fx.rows);
    // Hands free heap pages back to the system. Otherwise the grouping could reuse memory left
    // over from filling or from the previous iteration, and its growth would look smaller than it
    // is.
    malloc_trim(0);
    // Writing 5 resets the process's peak resident size to its present size. The temporary stream
    // is closed at the end of the statement, so the reset has been written before the starting
    // size is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = rssKb();
    double t = cpuNow();
    FillDataSetByGroupSettings(&s, settings, &d, nullptr);
    ours += cpuNow() - t;
    // The largest growth of all iterations is kept. The sizes are in kB, hence the factor 1024 to
    // compare with dataBytes.
    growth = std::max(growth, double(peakKb() - before) * 1024.0);
    t = cpuNow();
    // The collation is named in both clauses: in GROUP BY for the same groups, in ORDER BY for the
    // same sequence, because the check pairs row i of one side with row i of the other.
    Stmt q(fx.lite, "SELECT Dept, Year, SUM(Amount), AVG(Amount), COUNT(*) FROM T GROUP BY Dept COLLATE MODEL, Year "
                    "ORDER BY Dept COLLATE MODEL, Year");
    std::vector<std::tuple<QString, int, double, double, int>> got;
    while (q.step())
      got.emplace_back(QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(q, 0))),
                       sqlite3_column_int(q, 1), sqlite3_column_double(q, 2), sqlite3_column_double(q, 3),
                       sqlite3_column_int(q, 4));
    lite += cpuNow() - t;
    // The check stands outside both timed spans, and one comparison is enough because every
    // iteration works on the same rows.
    if (!compared) {
      compared = true;
      if (int(got.size()) != d.recordCount())
        differ("group count");
      for (int i = 0; i < d.recordCount(); ++i) {
        const auto& [dept, year, sum, avg, cnt] = got[std::size_t(i)];
        // The two sides may add the amounts in a different order, so sums may differ by half a
        // cent. The slightly wider 0.0051 also admits an average rounded to two decimals.
        if (d.valueAt(i, d.field(0)).toString() != dept || d.valueAt(i, d.field(1)).toInt() != year ||
            std::fabs(d.valueAt(i, d.field(2)).toDouble() - sum) > 0.005 ||
            std::fabs(d.valueAt(i, d.field(3)).toDouble() - avg) > 0.0051 || d.valueAt(i, d.field(4)).toInt() != cnt)
          differ("group row");
      }
    }
  }
  report(st, ours, lite, fx.rows.size() * st.iterations());
  // Extra peak memory per byte of plain data: 8 000 000 bytes of growth over 4 000 000 bytes of
  // data gives 2.
  st.counters["peak_growth_per_data"] = growth / double(fx.dataBytes);
}

void BM_Subtotals(benchmark::State& st)
{
  Fixture& fx = fixture(int(st.range(0)));
  const QString settings = QStringLiteral("<GroupBy Version=\"3\"><GroupFields Dept=\"Group By\" Year=\"Group By\" "
                                          "Amount=\"Sum\"/></GroupBy>");
  double ours = 0, lite = 0;
  bool compared = false;
  for (auto _ : st) {
    MemDataSet s, d;
    fill(s, fx.rows);
    double t = cpuNow();
    FillDataSetByGroupWithRollUpSettings(&s, settings, &d, nullptr);
    ours += cpuNow() - t;
    t = cpuNow();
    // K marks the kind of row: 3 a source row, 2 a department's year, 1 a department, 0 the grand
    // total. K = 0 is 1 only for the grand total, which puts it last; Year IS NULL puts a
    // department's total after its years; K DESC puts the source rows before their year's
    // subtotal.
    Stmt q(fx.lite,
           "SELECT * FROM (SELECT Dept, Year, Amount, 3 AS K FROM T UNION ALL "
           "SELECT Dept, Year, SUM(Amount), 2 FROM T GROUP BY Dept COLLATE MODEL, Year UNION ALL "
           "SELECT Dept, NULL, SUM(Amount), 1 FROM T GROUP BY Dept COLLATE MODEL UNION ALL "
           "SELECT NULL, NULL, SUM(Amount), 0 FROM T) "
           "ORDER BY K = 0, Dept COLLATE MODEL, Year IS NULL, Year, K DESC");
    int rows = 0;
    double total = 0;
    while (q.step()) {
      ++rows;
      if (sqlite3_column_int(q, 3) == 0)
        total = sqlite3_column_double(q, 2);
    }
    lite += cpuNow() - t;
    if (!compared) {
      compared = true;
      // Only the number of rows and the grand total in the last record are checked here;
      // BM_GrowthSubtotals compares every cell. If all 3 000 pairs of department and year occur,
      // 100 000 rows give 100 000 + 3 000 + 1 000 + 1 = 104 001.
      if (rows != d.recordCount() ||
          std::fabs(d.valueAt(d.recordCount() - 1, d.fieldByName(QStringLiteral("Amount"))).toDouble() - total) > 0.01)
        differ("subtotals");
    }
  }
  report(st, ours, lite, fx.rows.size() * st.iterations());
}

void BM_Sort(benchmark::State& st)
{
  Fixture& fx = fixture(int(st.range(0)));
  const QString settings = QStringLiteral("<Sort><Dept/><Amount Descending=\"True\"/></Sort>");
  double ours = 0, lite = 0;
  bool compared = false;
  for (auto _ : st) {
    MemDataSet s;
    fill(s, fx.rows);
    double t = cpuNow();
    SortDataSetBySortFieldsSettings(&s, settings);
    std::vector<int> ids(std::size_t(s.recordCount()));
    const Field* id = s.field(0);
    // The sorted order is read by mapping each record position through rowAt to its row in the
    // column's storage. Reading i32[i] directly would ignore that mapping. The loop is timed
    // because SQLite's time includes fetching its IDs too.
    for (int i = 0; i < s.recordCount(); ++i)
      ids[std::size_t(i)] = id->column().i32[s.rowAt(i)];
    ours += cpuNow() - t;
    t = cpuNow();
    // rowid settles ties, so rows with the same department and amount are expected in the order
    // they were added. Our sort must be stable to pass.
    Stmt q(fx.lite, "SELECT ID FROM T ORDER BY Dept COLLATE MODEL, Amount DESC, rowid");
    std::vector<int> liteIds;
    liteIds.reserve(fx.rows.size());
    while (q.step())
      liteIds.push_back(sqlite3_column_int(q, 0));
    lite += cpuNow() - t;
    if (!compared) {
      compared = true;
      if (ids != liteIds)
        differ("sort order");
    }
  }
  report(st, ours, lite, fx.rows.size() * st.iterations());
}

// The pivot of Dept by the column fields against SQLite's SUM(CASE ...) per
// column (and per year for the subtotals) grouped by Dept, with the total row.
void pivotBench(benchmark::State& st, const QStringList& columns)
{
  Fixture& fx = fixture(int(st.range(0)));
  QString fieldList;
  for (const QString& c : columns)
    fieldList += QStringLiteral("<Field Name=\"%1\"/>").arg(c);
  const QString settings = QStringLiteral("<PivotTable RowsTotal=\"True\" ColumnsTotal=\"True\"><ColumnFields>%1"
                                          "</ColumnFields><RowFields><Field Name=\"Dept\"/></RowFields><DataFields>"
                                          "<Field Name=\"Amount\"/></DataFields></PivotTable>")
                               .arg(fieldList);
  // The SQL columns in the pivot's order.
  QStringList sums;
  // Two column fields mean Year and Month: 12 months and a subtotal for each of 3 years, then the
  // grand total, 3 * 13 + 1 = 40 columns. Otherwise the field is Day, with 365 + 1 = 366 columns.
  if (columns.size() == 2) {
    for (int y = 2024; y <= 2026; ++y) {
      for (int m = 1; m <= 12; ++m)
        sums << QStringLiteral("SUM(CASE WHEN Year = %1 AND Month = %2 THEN Amount END)").arg(y).arg(m);
      // TOTAL gives 0.0 where SUM gives NULL when nothing matches. So a month or day without
      // amounts is expected to be Null in the pivot, and a total is expected to be a number.
      sums << QStringLiteral("TOTAL(CASE WHEN Year = %1 THEN Amount END)").arg(y);
    }
  } else {
    for (int d = 1; d <= 365; ++d)
      sums << QStringLiteral("SUM(CASE WHEN Day = %1 THEN Amount END)").arg(d);
  }
  sums << QStringLiteral("TOTAL(Amount)");
  // %1 stands in both halves, so the department rows and the total row get the same list of sums.
  // K keeps the total row last.
  const QByteArray sql = QStringLiteral("SELECT * FROM (SELECT 0 AS K, Dept, %1 FROM T GROUP BY Dept COLLATE MODEL "
                                        "UNION ALL SELECT 1, NULL, %1 FROM T) ORDER BY K, Dept COLLATE MODEL")
                             .arg(sums.join(QStringLiteral(", ")))
                             .toUtf8();
  double ours = 0, lite = 0;
  bool compared = false;
  for (auto _ : st) {
    MemDataSet s, d;
    fill(s, fx.rows);
    double t = cpuNow();
    FillDataSetByPivotSettings(&s, settings, &d, nullptr, false);
    ours += cpuNow() - t;
    t = cpuNow();
    Stmt q(fx.lite, sql.constData());
    std::vector<std::vector<double>> got;
    const int n = sqlite3_column_count(q);
    while (q.step()) {
      std::vector<double> row;
      // The first two columns, K and Dept, are passed over. A NULL is kept as NAN so that the
      // check can tell an empty cell from a sum of 0.
      for (int i = 2; i < n; ++i)
        row.push_back(sqlite3_column_type(q, i) == SQLITE_NULL ? NAN : sqlite3_column_double(q, i));
      got.push_back(std::move(row));
    }
    lite += cpuNow() - t;
    if (!compared) {
      compared = true;
      // The pivot has four fields before its sums: level, number, text and Dept, which
      // BM_GrowthPivotMonths spells out in its SQL.
      if (int(got.size()) != d.recordCount() || d.fieldCount() != 4 + int(sums.size()))
        differ("pivot shape");
      // Samples the first, middle and last record, the last being the total row. With 1 000
      // departments there are 1 001 records, so 0, 500 and 1 000 are checked.
      for (int r : {0, d.recordCount() / 2, d.recordCount() - 1})
        for (int i = 0; i < int(sums.size()); ++i) {
          const QVariant ourValue = d.valueAt(r, d.field(4 + i));
          const double theirs = got[std::size_t(r)][std::size_t(i)];
          // An empty cell must be Null on our side as well. The allowance grows with the value
          // because rounding errors do: a total of 250 000 000 may differ by 0.01 + 0.25.
          if (std::isnan(theirs) ? !ourValue.isNull()
                                 : std::fabs(ourValue.toDouble() - theirs) > 0.01 + std::fabs(theirs) * 1e-9)
            differ("pivot cell");
        }
    }
  }
  report(st, ours, lite, fx.rows.size() * st.iterations());
}

void BM_PivotMonths(benchmark::State& st) { pivotBench(st, {QStringLiteral("Year"), QStringLiteral("Month")}); }
void BM_PivotDays(benchmark::State& st) { pivotBench(st, {QStringLiteral("Day")}); }

// Unroll of Amount and Avg by month (24 generated columns), every cell read,
// against SQLite's SELECT of every field with 24 CASE WHEN columns;
// ours_faults counts our part's page faults per iteration.
void BM_Unroll(benchmark::State& st)
{
  Fixture& fx = fixture(int(st.range(0)));
  const QString settings = QStringLiteral("<UnRoll><UnRollFields><F FieldName=\"Month\"/></UnRollFields><ValueFields>"
                                          "<F FieldName=\"Amount\"/><F FieldName=\"Avg\"/></ValueFields></UnRoll>");
  QStringList cases;
  // Amount stands twice because Avg holds the same values, so the second dozen of columns answers
  // for Avg.
  for (const char* value : {"Amount", "Amount"})
    for (int m : {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9}) // the headings' text order
      cases << QStringLiteral("CASE WHEN Month = %1 THEN %2 END").arg(m).arg(QLatin1String(value));
  // The first eight columns follow the source's field order, with Amount again for Avg and NULL
  // for Cnt. The generated columns therefore start at index 8 on both sides.
  const QByteArray sql =
      QStringLiteral("SELECT ID, Dept, Year, Month, Amount, Amount, NULL, Day, %1 FROM T").arg(cases.join(QStringLiteral(", "))).toUtf8();
  double ours = 0, lite = 0, faults = 0;
  bool compared = false;
  for (auto _ : st) {
    MemDataSet s, d;
    fill(s, fx.rows);
    const long faultsBefore = minorFaults();
    double t = cpuNow();
    FillDataSetByUnRollSettings(&s, settings, &d, nullptr, false);
    double ourSum = 0;
    qint64 ourCells = 0;
    // Row by row, as SQLite hands its rows over: each row found once.
    std::vector<const Field::Column*> columns;
    for (int f = 0; f < d.fieldCount(); ++f)
      columns.push_back(&d.field(f)->column());
    const int rows = d.recordCount();
    for (int r = 0; r < rows; ++r) {
      // Looked up once per record and used for all columns, since the columns share the row
      // number.
      const std::size_t row = d.rowAt(r);
      for (std::size_t f = 0; f < columns.size(); ++f) {
        const Field::Column& c = *columns[f];
        if (c.isNull(row))
          continue;
        ++ourCells;
        // Only the generated columns are summed. Every non-null cell is counted, whatever its
        // type.
        if (c.kind == Field::Column::Kind::F64 && f >= 8)
          ourSum += c.f64[row];
      }
    }
    ours += cpuNow() - t;
    // Covers the unroll and the reading of its cells, but not the filling, which ended before
    // faultsBefore was taken.
    faults += double(minorFaults() - faultsBefore);
    t = cpuNow();
    Stmt q(fx.lite, sql.constData());
    double liteSum = 0;
    qint64 liteCells = 0;
    const int n = sqlite3_column_count(q);
    while (q.step())
      for (int i = 0; i < n; ++i) {
        if (sqlite3_column_type(q, i) == SQLITE_NULL)
          continue;
        ++liteCells;
        // Each column is fetched by its type so that SQLite does the work of delivering the value,
        // including the conversion of the text to UTF-16.
        if (i == 1)
          sqlite3_column_text16(q, i);
        else if (i >= 8)
          liteSum += sqlite3_column_double(q, i);
        else
          sqlite3_column_int64(q, i);
      }
    lite += cpuNow() - t;
    if (!compared) {
      compared = true;
      // A row has 7 non-null source fields and a value in 2 of the 24 generated ones, so both
      // sides should count 9 cells a row, 900 000 for 100 000 rows. The sum then catches values
      // that are wrong although the count is right.
      if (d.recordCount() != int(fx.rows.size()) || d.fieldCount() != 8 + 24 || ourCells != liteCells ||
          std::fabs(ourSum - liteSum) > 0.01 + std::fabs(liteSum) * 1e-9)
        differ("unroll cells");
    }
  }
  report(st, ours, lite, fx.rows.size() * st.iterations());
  st.counters["ours_faults"] = faults / double(st.iterations());
}

// Filter: ten departments and an amount bound; the destination takes the
// passing rows with all their fields, SQLite reads the same rows' columns.
void BM_Filter(benchmark::State& st)
{
  Fixture& fx = fixture(int(st.range(0)));
  QStringList depts;
  // Gives the numbers 5, 105 and so on up to 905, written with the same padding as in the fixture.
  // With the amount bound about half a percent of the rows pass, some 500 of 100 000.
  for (int d = 5; d < 1000; d += 100)
    depts << QStringLiteral("'Отдел %1'").arg(d, 4, 10, QLatin1Char('0'));
  const QString condition = QStringLiteral("F.Dept.F IN (%1) and F.Amount.F > 2500").arg(depts.join(u','));
  // The condition goes into a double-quoted XML attribute, so its greater-than sign is escaped.
  // The single quotes around the names can stay as they are.
  const QString settings =
      QStringLiteral("<Filter Version=\"2\"><Line0 Text=\"%1\"/></Filter>").arg(condition.toHtmlEscaped());
  const QByteArray where = QStringLiteral("SELECT ID, Dept, Year, Month, Amount FROM T WHERE Dept IN (%1) AND Amount > 2500")
                               .arg(depts.join(u','))
                               .toUtf8();
  double ours = 0, lite = 0;
  bool compared = false;
  for (auto _ : st) {
    MemDataSet s, p, d;
    fill(s, fx.rows);
    // The second table has no fields and no records; the condition refers only to fields under F.
    p.open();
    double t = cpuNow();
    FillDataSetByFilterSettings(&s, &p, settings, &d, nullptr, false);
    ours += cpuNow() - t;
    t = cpuNow();
    Stmt q(fx.lite, where.constData());
    std::vector<int> liteIds;
    while (q.step()) {
      liteIds.push_back(sqlite3_column_int(q, 0));
      // The values aren't used afterwards, so DoNotOptimize keeps the compiler from dropping the
      // work on them.
      benchmark::DoNotOptimize(sqlite3_column_text16(q, 1));
      benchmark::DoNotOptimize(sqlite3_column_int(q, 2) + sqlite3_column_int(q, 3));
      benchmark::DoNotOptimize(sqlite3_column_double(q, 4));
    }
    lite += cpuNow() - t;
    if (!compared) {
      compared = true;
      std::vector<int> ids;
      for (int i = 0; i < d.recordCount(); ++i)
        ids.push_back(d.valueAt(i, d.field(0)).toInt());
      // An empty result fails as well, since two empty lists would be equal and prove nothing. The
      // IDs are compared in sequence, so the destination must keep the source's order.
      if (ids.empty() || ids != liteIds)
        differ("filter rows");
    }
  }
  report(st, ours, lite, fx.rows.size() * st.iterations());
}

// The division into a master table of Dept, Year groups with the amount's
// sum and one detail table of every row's ID and amount; SQLite gives the
// master by GROUP BY and every row with its group's number (DENSE_RANK) in
// group order.
void BM_Divide(benchmark::State& st)
{
  Fixture& fx = fixture(int(st.range(0)));
  const QString settings = QStringLiteral(
      "<Divide Version=\"2\" TypeExit=\"0\"><MasterTable><Line0 Text=\"Dept=Group By\"/>"
      "<Line1 Text=\"Year=Group By\"/><Line2 Text=\"Amount=Sum\"/></MasterTable><DetailTables>"
      "<Table DisplayName=\"Редове\"><Line0 Text=\"ID,Amount\"/></Table></DetailTables></Divide>");
  double ours = 0, lite = 0, growth = 0;
  bool compared = false;
  for (auto _ : st) {
    MemDataSet s;
    fill(s, fx.rows);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = rssKb();
    double t = cpuNow();
    // Declared before data, which is given its address, so data is destroyed first, while the
    // tables and the source still exist.
    TDivideTables tables;
    TDivideSetData data(&s, &tables);
    // The settings must be loaded before FillTables, which has nothing else to tell it how to
    // divide.
    data.LoadFromXML(settings);
    data.FillTables(nullptr);
    ours += cpuNow() - t;
    growth = std::max(growth, double(peakKb() - before) * 1024.0);
    t = cpuNow();
    Stmt m(fx.lite, "SELECT Dept, Year, SUM(Amount) FROM T GROUP BY Dept COLLATE MODEL, Year "
                    "ORDER BY Dept COLLATE MODEL, Year");
    std::vector<std::tuple<QString, int, double>> masters;
    while (m.step())
      masters.emplace_back(QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(m, 0))),
                           sqlite3_column_int(m, 1), sqlite3_column_double(m, 2));
    // DENSE_RANK numbers the groups from 1 without gaps: if department 0000 has all three years,
    // they get 1, 2 and 3, and the first year of 0001 gets 4. That is the same number the master
    // record should carry.
    Stmt d(fx.lite, "SELECT DENSE_RANK() OVER (ORDER BY Dept COLLATE MODEL, Year), ID, Amount FROM T "
                    "ORDER BY Dept COLLATE MODEL, Year");
    std::vector<int> links;
    links.reserve(fx.rows.size());
    while (d.step())
      links.push_back(sqlite3_column_int(d, 0));
    lite += cpuNow() - t;
    if (!compared) {
      compared = true;
      const MemDataSet& master = *tables[0];
      const MemDataSet& detail = *tables[1];
      if (int(masters.size()) != master.recordCount() || int(links.size()) != detail.recordCount())
        differ("divide counts");
      for (int i = 0; i < master.recordCount(); ++i) {
        const auto& [dept, year, sum] = masters[std::size_t(i)];
        // The master's fields are the group's number counted from 1, then Dept, Year and the sum,
        // so record 0 must hold number 1.
        if (master.valueAt(i, master.field(0)).toInt() != i + 1 || master.valueAt(i, master.field(1)).toString() != dept ||
            master.valueAt(i, master.field(2)).toInt() != year ||
            std::fabs(master.valueAt(i, master.field(3)).toDouble() - sum) > 0.005)
          differ("divide master row");
      }
      // The detail's first field is the number of its master record. The order of rows within one
      // group is left open by the SQL, so only these numbers are compared and not the IDs.
      const Field* link = detail.field(0);
      for (int i = 0; i < detail.recordCount(); ++i)
        if (link->column().i32[detail.rowAt(i)] != links[std::size_t(i)])
          differ("divide detail link");
    }
  }
  report(st, ours, lite, fx.rows.size() * st.iterations());
  st.counters["peak_growth_per_data"] = growth / double(fx.dataBytes);
}


// ---- Growth per row: the same work at 100 000 and at 1 000 000 rows --------
//
// Each measure runs the operation on a freshly filled source and reads every
// cell of its result through the cursor and the fields, in order, as a caller
// does (first(), the fields' typed reads, next() until eof()). Per size: one
// run untimed (its memory faulted in, as in a program that runs its reports
// again and again) whose result is compared cell by cell with SQLite's answer
// to the same question; then kRuns timed runs of each size, the sizes in
// turn, whose reads must give the same digest. SQLite's time is that of its one run (stepping and reading every
// column). growth = our time per row at 1 000 000 / at 100 000 (goal <= 1.3).

constexpr int kRuns = 3;

// What a walk over every cell gives: compared between the runs of one size.
struct Digest {
  double numbers = 0;
  qint64 whole = 0, chars = 0, nulls = 0, rows = 0;
  // The floating sum is compared exactly. That works because each run reads the same values in the
  // same order, and the same additions give the same bits.
  bool operator==(const Digest&) const = default;
};

// The cursor walk over fields (all fields when empty), each read by its type.
Digest readThroughCursor(DataSet& d, std::vector<int> fields)
{
  // The list is a copy of the caller's, so it can be filled in here without changing the measure.
  if (fields.empty())
    for (int f = 0; f < d.fieldCount(); ++f)
      fields.push_back(f);
  // Field pointers and kinds are looked up once before the walk, so that the timed loop consists
  // of cursor steps and reads.
  std::vector<const Field*> read;
  std::vector<Field::Column::Kind> kinds;
  for (int f : fields) {
    read.push_back(d.field(f));
    kinds.push_back(d.field(f)->column().kind);
  }
  Digest g;
  for (d.first(); !d.eof(); d.next()) {
    ++g.rows;
    for (std::size_t i = 0; i < read.size(); ++i) {
      const Field& f = *read[i];
      if (f.isNull()) {
        ++g.nulls;
        continue;
      }
      switch (kinds[i]) {
      case Field::Column::Kind::Str: {
        const QString text = f.asString();
        // The last character's code is added to the length so that texts of equal length still
        // tell apart: a ten-character name ending in 5 gives 10 + 53 = 63.
        g.chars += text.size() + (text.isEmpty() ? 0 : text.back().unicode());
        break;
      }
      case Field::Column::Kind::F64: g.numbers += f.asFloat(); break;
      default: g.whole += f.asLargeInt(); break;
      }
    }
  }
  return g;
}

// The cells of a result for the comparison: Null, a number or a text.
struct Cell {
  bool null = true, text = false;
  double number = 0;
  QString string;
};

// Copies the whole result for the comparison, with the same cursor walk as readThroughCursor. It
// runs only in the untimed part. Unlike there, an empty list means no columns, so the caller has
// to spell out all fields.
std::vector<std::vector<Cell>> cellsThroughCursor(DataSet& d, const std::vector<int>& fields)
{
  std::vector<std::vector<Cell>> out;
  for (d.first(); !d.eof(); d.next()) {
    std::vector<Cell> row;
    for (int f : fields) {
      const Field& field = *d.field(f);
      Cell c;
      c.null = field.isNull();
      // Set from the field's type even for a Null cell, while SQLite's Null cells have text false.
      // compareCells therefore looks at text only when the cells aren't null.
      c.text = isStringType(field.dataType());
      if (!c.null && c.text)
        c.string = field.asString();
      else if (!c.null)
        c.number = field.asFloat();
      row.push_back(std::move(c));
    }
    out.push_back(std::move(row));
  }
  return out;
}

// Steps q and reads every column (timed side); with into, keeps the cells.
void readSqlite(Stmt& q, std::vector<std::vector<Cell>>* into)
{
  const int n = sqlite3_column_count(q);
  while (q.step()) {
    std::vector<Cell> row;
    for (int i = 0; i < n; ++i) {
      Cell c;
      switch (sqlite3_column_type(q, i)) {
      case SQLITE_NULL: break;
      case SQLITE_TEXT: {
        const auto* t = static_cast<const char16_t*>(sqlite3_column_text16(q, i));
        c.null = false;
        c.text = true;
        // The byte count is asked for after the text was fetched as UTF-16, so it is the size of
        // that form; halved, it is the number of characters to copy.
        c.string = QString::fromUtf16(t, sqlite3_column_bytes16(q, i) / 2);
        break;
      }
      // Integers and floating values both end up as a double, as they do in cellsThroughCursor, so
      // the two sides compare as numbers.
      default:
        c.null = false;
        c.number = sqlite3_column_double(q, i);
      }
      row.push_back(std::move(c));
    }
    if (into)
      into->push_back(std::move(row));
  }
}

// Compares position by position, so both sides must have the same row order and the same column
// order. The first difference ends the program with its row and column, counted from 0.
void compareCells(const std::vector<std::vector<Cell>>& ours, const std::vector<std::vector<Cell>>& theirs,
                  const char* what)
{
  if (ours.size() != theirs.size())
    differ(what, QStringLiteral("rows %1 against %2").arg(ours.size()).arg(theirs.size()).toUtf8().constData());
  for (std::size_t r = 0; r < ours.size(); ++r) {
    if (ours[r].size() != theirs[r].size())
      differ(what, "columns");
    for (std::size_t i = 0; i < ours[r].size(); ++i) {
      const Cell& a = ours[r][i];
      const Cell& b = theirs[r][i];
      // Two Nulls are equal whatever else the cells hold. Texts must match exactly and a text
      // never equals a number; numbers may differ by 0.0051, enough for a value rounded to two
      // decimals, plus a share for large sums.
      const bool same = a.null == b.null &&
                        (a.null || (a.text ? b.text && a.string == b.string
                                           : !b.text && std::fabs(a.number - b.number) <= 0.0051 + std::fabs(b.number) * 1e-9));
      if (!same)
        differ(what, QStringLiteral("row %1 column %2: %3 against %4")
                         .arg(r)
                         .arg(i)
                         .arg(a.null ? QStringLiteral("NULL") : a.text ? a.string : QString::number(a.number, 'f', 4))
                         .arg(b.null ? QStringLiteral("NULL") : b.text ? b.string : QString::number(b.number, 'f', 4))
                         .toUtf8()
                         .constData());
    }
  }
}

// One measure: run makes the result from the filled source (the sort's
// result is the source itself) and returns the table the caller reads.
struct GrowthMeasure {
  // The returned reference must be to one of the two arguments, since the caller reads it while
  // both are alive and nothing else keeps the table.
  std::function<DataSet&(MemDataSet& source, MemDataSet& destination)> run;
  std::vector<int> readFields; // empty: all
  QByteArray sql;              // SQLite's result, its columns in the order of readFields
};

// Runs one measure at both sizes. The counters divide by kRuns alone while the times add up over
// the state's iterations, so a measure has to be registered with exactly one iteration.
void growthBench(benchmark::State& st, const GrowthMeasure& m, const char* what)
{
  const int sizes[2] = {100000, 1000000};
  double ours[2] = {0, 0}, lite[2] = {0, 0}, reads[2] = {0, 0};
  Digest first[2];
  for (auto _ : st) {
    for (int s = 0; s < 2; ++s) {
      Fixture& fx = fixture(sizes[s]);
      lite[s] = cpuNow();
      std::vector<std::vector<Cell>> theirs;
      {
        // The inner block finalizes the statement before the clock is read again. SQLite's time
        // also includes building the cells in theirs.
        Stmt q(fx.lite, m.sql.constData());
        readSqlite(q, &theirs);
      }
      lite[s] = cpuNow() - lite[s];
      MemDataSet source, destination;
      fill(source, fx.rows);
      DataSet& result = m.run(source, destination);
      // The untimed run sets the digest that all the timed runs of this size have to reproduce.
      first[s] = readThroughCursor(result, m.readFields);
      std::vector<int> fields = m.readFields;
      if (fields.empty())
        for (int f = 0; f < result.fieldCount(); ++f)
          fields.push_back(f);
      compareCells(cellsThroughCursor(result, fields), theirs, what);
    }
    // The sizes in turn, so that a change of the shared machine's load
    // weighs on both alike.
    for (int run = 0; run < kRuns; ++run)
      for (int s = 0; s < 2; ++s) {
        // Fresh tables for each run, because the sort reorders its source and a second run on the
        // same table would start from sorted rows.
        MemDataSet source, destination;
        fill(source, fixture(sizes[s]).rows);
        const double t = cpuNow();
        DataSet& result = m.run(source, destination);
        const double t2 = cpuNow();
        const Digest g = readThroughCursor(result, m.readFields);
        // ours covers the operation and the reading, reads only the part after t2. The read
        // counters are thus a share of the ns_row ones and not an addition to them.
        ours[s] += cpuNow() - t;
        reads[s] += cpuNow() - t2;
        if (!(g == first[s]))
          differ(what, "the cells read differ between runs");
      }
  }
  double nsRow[2];
  // For example, 0.3 s over three runs at 100 000 rows is 0.1 s a run, or 1 000 ns per row. With 1
  // 300 ns at 1 000 000 rows the growth counter would show 1.3.
  for (int s = 0; s < 2; ++s)
    nsRow[s] = ours[s] / kRuns * 1e9 / double(sizes[s]);
  st.counters["ns_row_100k"] = nsRow[0];
  st.counters["ns_row_1m"] = nsRow[1];
  st.counters["growth"] = nsRow[1] / nsRow[0];
  st.counters["read_100k"] = reads[0] / kRuns * 1e9 / double(sizes[0]);
  st.counters["read_1m"] = reads[1] / kRuns * 1e9 / double(sizes[1]);
  // SQLite ran once per size, so our total is first reduced to one run.
  st.counters["ratio_100k"] = ours[0] / kRuns / lite[0];
  st.counters["ratio_1m"] = ours[1] / kRuns / lite[1];
}

// Pivot of Dept by Year and Month, data Amount, both totals.
void BM_GrowthPivotMonths(benchmark::State& st)
{
  const QString settings = QStringLiteral(
      "<PivotTable RowsTotal=\"True\" ColumnsTotal=\"True\"><ColumnFields><Field Name=\"Year\"/><Field Name=\"Month\"/>"
      "</ColumnFields><RowFields><Field Name=\"Dept\"/></RowFields><DataFields><Field Name=\"Amount\"/></DataFields>"
      "</PivotTable>");
  QStringList sums;
  for (int y = 2024; y <= 2026; ++y) {
    for (int m = 1; m <= 12; ++m)
      sums << QStringLiteral("SUM(CASE WHEN Year = %1 AND Month = %2 THEN Amount END)").arg(y).arg(m);
    sums << QStringLiteral("TOTAL(CASE WHEN Year = %1 THEN Amount END)").arg(y);
  }
  sums << QStringLiteral("TOTAL(Amount)");
  // The pivot's rows: level -1 and no text for a department, level 0 and
  // "Сума Общо" for the total row; every row numbered.
  GrowthMeasure m;
  // The settings are captured by value, so the function object doesn't depend on the local string.
  // readFields stays empty, so all 44 fields are read: four leading ones and the 40 sums.
  m.run = [settings](MemDataSet& s, MemDataSet& d) -> DataSet& {
    FillDataSetByPivotSettings(&s, settings, &d, nullptr, false);
    return d;
  };
  QStringList names, named;
  for (int i = 0; i < int(sums.size()); ++i) {
    // Each sum gets a short name, S0 to S39, because the outer query has to pick the inner query's
    // columns by name.
    names << QStringLiteral("S%1").arg(i);
    named << sums[i] + QStringLiteral(" AS ") + names.back();
  }
  // Passing both lists to one arg call replaces %1 and %2 in a single pass, so the inserted text
  // isn't searched for place markers.
  m.sql = QStringLiteral("SELECT CASE K WHEN 0 THEN -1 ELSE 0 END, ROW_NUMBER() OVER (ORDER BY K, Dept COLLATE MODEL), "
                         "CASE K WHEN 1 THEN 'Сума Общо' END, Dept, %2 FROM (SELECT 0 AS K, Dept, %1 FROM T GROUP BY "
                         "Dept COLLATE MODEL UNION ALL SELECT 1, NULL, %1 FROM T) ORDER BY K, Dept COLLATE MODEL")
              .arg(named.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")))
              .toUtf8();
  growthBench(st, m, "growth: pivot by months");
}

// Sort by Dept and Amount descending; the caller reads seven columns.
void BM_GrowthSort(benchmark::State& st)
{
  const QString settings = QStringLiteral("<Sort><Dept/><Amount Descending=\"True\"/></Sort>");
  GrowthMeasure m;
  m.run = [settings](MemDataSet& s, MemDataSet&) -> DataSet& {
    SortDataSetBySortFieldsSettings(&s, settings);
    // The sort works in place, so the source is the result and the destination stays unused.
    return s;
  };
  // Field 6, Cnt, is left out. The SQL names the same seven columns in this order, with Amount a
  // second time for field 5.
  m.readFields = {0, 1, 2, 3, 4, 5, 7};
  m.sql = "SELECT ID, Dept, Year, Month, Amount, Amount, Day FROM T ORDER BY Dept COLLATE MODEL, Amount DESC, rowid";
  growthBench(st, m, "growth: sort");
}

// A grouping operation (op) by Dept and Year with the functions of the other
// fields (otherFields: their XML attributes) into the destination.
template <typename Destination>
GrowthMeasure grouping(void (*op)(MemDataSet*, const QString&, Destination*, TQorInd*), const QString& otherFields)
{
  const QString settings =
      QStringLiteral("<GroupBy Version=\"3\"><GroupFields Dept=\"Group By\" Year=\"Group By\" %1/></GroupBy>")
          .arg(otherFields);
  GrowthMeasure m;
  // The lambda outlives this function inside the returned measure, so it takes copies of the
  // settings and the function pointer. The destination's type is deduced from op, which lets
  // operations with different destination parameters share this code as long as a MemDataSet
  // pointer converts to them.
  m.run = [settings, op](MemDataSet& s, MemDataSet& d) -> DataSet& {
    op(&s, settings, &d, nullptr);
    return d;
  };
  // sql is still empty here; the caller sets it before handing the measure to growthBench.
  return m;
}

// Grouping by Dept and Year with a sum, an average and a count.
void BM_GrowthGroup(benchmark::State& st)
{
  GrowthMeasure m = grouping(FillDataSetByGroupSettings, QStringLiteral("Amount=\"Sum\" Avg=\"Avg\" Cnt=\"Count\""));
  m.sql = "SELECT Dept, Year, SUM(Amount), AVG(Amount), COUNT(*) FROM T GROUP BY Dept COLLATE MODEL, Year "
          "ORDER BY Dept COLLATE MODEL, Year";
  growthBench(st, m, "growth: grouping");
}

// Subtotals by Dept and Year with the amount's sum: every source row, the
// subtotal rows of both levels and the total, every cell of the 11 fields.
void BM_GrowthSubtotals(benchmark::State& st)
{
  // A year's subtotal row is expected with Dept Null and Year kept, and a department's row with
  // the caption in Dept. The shown columns can't order such rows, so the SQL carries SK and SY as
  // separate keys. ID comes last and keeps source rows of one year in the order they were added.
  GrowthMeasure m = grouping(FillDataSetByGroupWithRollUpSettings, QStringLiteral("Amount=\"Sum\""));
  // Columns: RollUpLevel, RollUpNumber, RollUpInfo, then the source's fields;
  // SK and SY order the rows (Null years after a department's years).
  m.sql = "SELECT L, ROW_NUMBER() OVER (ORDER BY K = 0, SK COLLATE MODEL, SY IS NULL, SY, K DESC, ID), Info, ID, Dept, "
          "Year, Month, Amount, Avg, NULL, Day FROM ("
          "SELECT 3 AS K, -1 AS L, NULL AS Info, Dept AS SK, Year AS SY, ID, Dept, Year, Month, Amount, Amount AS Avg, "
          "Day FROM T UNION ALL "
          "SELECT 2, 2, 'Сума за ' || Dept || '; ' || Year, Dept, Year, NULL, NULL, Year, NULL, SUM(Amount), NULL, NULL "
          "FROM T GROUP BY Dept COLLATE MODEL, Year UNION ALL "
          "SELECT 1, 1, 'Сума за ' || Dept, Dept, NULL, NULL, 'Сума за ' || Dept, NULL, NULL, SUM(Amount), NULL, NULL "
          "FROM T GROUP BY Dept COLLATE MODEL UNION ALL "
          "SELECT 0, 0, 'Сума Общо', NULL, NULL, NULL, NULL, NULL, NULL, SUM(Amount), NULL, NULL FROM T) "
          "ORDER BY K = 0, SK COLLATE MODEL, SY IS NULL, SY, K DESC, ID";
  growthBench(st, m, "growth: subtotals");
}


// The argument becomes st.range(0), the number of rows. The library's own time column also covers
// filling, SQLite and the check, so the counters from report are the ones to read.
void sizes(benchmark::internal::Benchmark* b)
{
  b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK(BM_Group)->Apply(sizes);
BENCHMARK(BM_Subtotals)->Apply(sizes);
BENCHMARK(BM_Sort)->Apply(sizes);
BENCHMARK(BM_PivotMonths)->Apply(sizes);
BENCHMARK(BM_PivotDays)->Apply(sizes);
BENCHMARK(BM_Unroll)->Apply(sizes);
BENCHMARK(BM_Filter)->Apply(sizes);
BENCHMARK(BM_Divide)->Apply(sizes);
// The growth measures take no argument, as growthBench goes through both sizes itself.
BENCHMARK(BM_GrowthPivotMonths)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GrowthSort)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GrowthGroup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GrowthSubtotals)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
