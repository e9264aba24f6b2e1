// The data-set model against SQLite (in-memory database, same rows, same
// work, through Qt SQL as the system uses it). Every benchmark reports
// ours_ms, sqlite_ms and ratio = ours / sqlite (goal: ratio <= 1), the
// memory store's bytes per row and the data's own bytes per row.
#include "DataSource.h"
#include "GlobalUDataSet.h"
#include "MemDataSet.h"
#include "SqlDataSet.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Row {
  int id;
  QString code, name;
  QDate born;
  QDateTime created;
  double amount, qty;
  int count;
  bool flag;
  qint64 big;
};

std::vector<Row> makeRows(int n)
{
  std::mt19937 gen(12345);
  static const char16_t* syllables[] = {u"ан", u"бо", u"ви", u"гер", u"да", u"ел", u"жо", u"ка", u"ло", u"ми",
                                        u"Ne", u"ro", u"St", u"Ив", u"Пе", u"ра", u"тов", u"ска", u"ли", u"на"};
  std::vector<Row> rows(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Row& r = rows[std::size_t(i)];
    r.id = i + 1;
    r.code = QStringLiteral("C%1").arg(int(gen() % 10000000), 7, 10, QLatin1Char('0'));
    const int parts = 3 + int(gen() % 4);
    for (int p = 0; p < parts; ++p)
      r.name += QString::fromUtf16(syllables[gen() % 20]);
    r.born = QDate(1950, 1, 1).addDays(qint64(gen() % 20000));
    r.created = QDateTime(QDate(2020, 1, 1).addDays(qint64(gen() % 1500)), QTime(0, 0).addSecs(int(gen() % 86400)));
    r.amount = double(gen() % 1000000) / 100.0;
    r.qty = double(gen() % 100000) / 100.0;
    r.count = int(gen() % 1000);
    r.flag = gen() % 2;
    r.big = qint64(gen()) * 1000;
  }
  return rows;
}

double dataBytesPerRow(const std::vector<Row>& rows)
{
  double chars = 0;
  for (const Row& r : rows)
    chars += r.code.size() + r.name.size();
  // int, date, date-time, 2 doubles, int, bool, int64 + UTF-16 texts
  return 4 + 8 + 8 + 16 + 4 + 1 + 8 + 2 * chars / double(rows.size());
}

struct Fields {
  Field *id, *code, *name, *born, *created, *amount, *qty, *count, *flag, *big;
};

Fields define(DataSet& ds)
{
  return {ds.addField(QStringLiteral("ID"), FieldType::Integer),
          ds.addField(QStringLiteral("Code"), FieldType::String, 10),
          ds.addField(QStringLiteral("Name"), FieldType::WideString, 40),
          ds.addField(QStringLiteral("Born"), FieldType::Date),
          ds.addField(QStringLiteral("Created"), FieldType::DateTime),
          ds.addField(QStringLiteral("Amount"), FieldType::Currency),
          ds.addField(QStringLiteral("Qty"), FieldType::Float),
          ds.addField(QStringLiteral("Cnt"), FieldType::Integer),
          ds.addField(QStringLiteral("Flag"), FieldType::Boolean),
          ds.addField(QStringLiteral("Big"), FieldType::LargeInt)};
}

void appendAll(MemDataSet& ds, const Fields& f, const std::vector<Row>& rows)
{
  for (const Row& r : rows) {
    ds.append();
    f.id->setAsInteger(r.id);
    f.code->setAsString(r.code);
    f.name->setAsString(r.name);
    f.born->setAsDayNumber(DayNumberFromDateTime(r.born.startOfDay()));
    f.created->setAsDayNumber(DayNumberFromDateTime(r.created));
    f.amount->setAsFloat(r.amount);
    f.qty->setAsFloat(r.qty);
    f.count->setAsInteger(r.count);
    f.flag->setAsBoolean(r.flag);
    f.big->setAsInteger(r.big);
    ds.post();
  }
}

void sqliteInsertAll(QSqlDatabase& db, const std::vector<Row>& rows)
{
  QSqlQuery q(db);
  q.exec(QStringLiteral("DROP TABLE IF EXISTS T"));
  q.exec(QStringLiteral("CREATE TABLE T (ID INTEGER, Code VARCHAR(10), Name VARCHAR(40), Born DATE, Created DATETIME, "
                        "Amount DOUBLE, Qty DOUBLE, Cnt INTEGER, Flag BOOLEAN, Big BIGINT)"));
  db.transaction();
  q.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  for (const Row& r : rows) {
    q.bindValue(0, r.id);
    q.bindValue(1, r.code);
    q.bindValue(2, r.name);
    q.bindValue(3, r.born);
    q.bindValue(4, r.created);
    q.bindValue(5, r.amount);
    q.bindValue(6, r.qty);
    q.bindValue(7, r.count);
    q.bindValue(8, r.flag);
    q.bindValue(9, r.big);
    q.exec();
  }
  db.commit();
}

struct Fixture {
  std::vector<Row> rows;
  MemDataSet mem;
  Fields f;
  QSqlDatabase db;
};

Fixture& fixture(int n)
{
  static std::map<int, std::unique_ptr<Fixture>> all;
  auto& slot = all[n];
  if (!slot) {
    slot = std::make_unique<Fixture>();
    slot->rows = makeRows(n);
    slot->f = define(slot->mem);
    slot->mem.open();
    appendAll(slot->mem, slot->f, slot->rows);
    slot->mem.squeeze();
    slot->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench%1").arg(n));
    slot->db.setDatabaseName(QStringLiteral(":memory:"));
    slot->db.open();
    sqliteInsertAll(slot->db, slot->rows);
  }
  return *slot;
}

void report(benchmark::State& st, double ours, double lite, Fixture* fx = nullptr)
{
  const double it = double(st.iterations());
  st.counters["ours_ms"] = ours / it * 1000;
  st.counters["sqlite_ms"] = lite / it * 1000;
  st.counters["ratio"] = lite > 0 ? ours / lite : 0;
  if (fx) {
    st.counters["store_B_per_row"] = double(fx->mem.storeBytes()) / double(fx->rows.size());
    st.counters["data_B_per_row"] = dataBytesPerRow(fx->rows);
  }
}

int stepAll(QSqlQuery& q)
{
  int n = 0;
  while (q.next()) {
    benchmark::DoNotOptimize(q.value(0));
    ++n;
  }
  return n;
}

void BM_Append(benchmark::State& st)
{
  Fixture& fx = fixture(int(st.range(0)));
  double ours = 0, lite = 0;
  for (auto _ : st) {
    MemDataSet ds;
    const Fields f = define(ds);
    ds.open();
    const auto t0 = Clock::now();
    appendAll(ds, f, fx.rows);
    const auto t1 = Clock::now();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("append"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    const auto t2 = Clock::now();
    sqliteInsertAll(db, fx.rows);
    const auto t3 = Clock::now();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("append"));
    ours += seconds(t0, t1);
    lite += seconds(t2, t3);
    st.SetIterationTime(seconds(t0, t1));
  }
  report(st, ours, lite, &fx);
}

template <typename Ours, typename Lite> void compare(benchmark::State& st, Ours ours, Lite lite, bool memory = false)
{
  Fixture& fx = fixture(int(st.range(0)));
  double o = 0, l = 0;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    ours(fx);
    const auto t1 = Clock::now();
    lite(fx);
    const auto t2 = Clock::now();
    o += seconds(t0, t1);
    l += seconds(t1, t2);
    st.SetIterationTime(seconds(t0, t1));
  }
  report(st, o, l, memory ? &fx : nullptr);
}

void sqliteSelect(Fixture& fx, const QString& sql)
{
  QSqlQuery q(fx.db);
  q.setForwardOnly(true);
  q.exec(sql);
  benchmark::DoNotOptimize(stepAll(q));
}

void BM_SortString(benchmark::State& st)
{
  compare(
      st,
      [](Fixture& fx) {
        fx.mem.sortBy(QStringLiteral("Name"));
        fx.mem.first();
        benchmark::DoNotOptimize(fx.f.id->asInteger());
      },
      [](Fixture& fx) { sqliteSelect(fx, QStringLiteral("SELECT ID FROM T ORDER BY Name COLLATE NOCASE")); });
  fixture(int(st.range(0))).mem.sortBy(QString());
}

void BM_SortDate(benchmark::State& st)
{
  compare(
      st,
      [](Fixture& fx) {
        fx.mem.sortBy(QStringLiteral("Born"));
        fx.mem.first();
        benchmark::DoNotOptimize(fx.f.id->asInteger());
      },
      [](Fixture& fx) { sqliteSelect(fx, QStringLiteral("SELECT ID FROM T ORDER BY Born")); });
  fixture(int(st.range(0))).mem.sortBy(QString());
}

void BM_FilterCallback(benchmark::State& st)
{
  compare(
      st,
      [](Fixture& fx) {
        Field* qty = fx.f.qty;
        fx.mem.events.onFilterRecord = [qty](DataSet&) { return qty->asFloat() > 500; };
        fx.mem.setFiltered(true);
        benchmark::DoNotOptimize(fx.mem.recordCount());
        fx.mem.setFiltered(false);
      },
      [](Fixture& fx) { sqliteSelect(fx, QStringLiteral("SELECT ID FROM T WHERE Qty > 500")); });
  fixture(int(st.range(0))).mem.events.onFilterRecord = nullptr;
}

void BM_ColumnSum(benchmark::State& st)
{
  compare(
      st, [](Fixture& fx) { benchmark::DoNotOptimize(GetColumnSum(&fx.mem, QStringLiteral("Amount"))); },
      [](Fixture& fx) { sqliteSelect(fx, QStringLiteral("SELECT SUM(Amount) FROM T")); });
}

void BM_Locate(benchmark::State& st)
{
  // Ten codes from the last tenth of the rows.
  compare(
      st,
      [](Fixture& fx) {
        for (int k = 1; k <= 10; ++k)
          benchmark::DoNotOptimize(fx.mem.locate(QStringLiteral("Code"), fx.rows[fx.rows.size() - std::size_t(k) * fx.rows.size() / 100].code));
      },
      [](Fixture& fx) {
        QSqlQuery q(fx.db);
        q.prepare(QStringLiteral("SELECT ID FROM T WHERE Code = ? LIMIT 1"));
        for (int k = 1; k <= 10; ++k) {
          q.bindValue(0, fx.rows[fx.rows.size() - std::size_t(k) * fx.rows.size() / 100].code);
          q.exec();
          benchmark::DoNotOptimize(q.next());
        }
      });
}

void BM_BookmarkRoundTrips(benchmark::State& st)
{
  // 100 000 jumps to stored bookmarks of random rows, reading the ID there.
  Fixture& fx = fixture(int(st.range(0)));
  std::mt19937 gen(9);
  std::vector<int> recs(100000);
  for (int& r : recs)
    r = 1 + int(gen() % fx.rows.size());
  std::vector<Bookmark> marks;
  for (int r : recs) {
    fx.mem.setRecNo(r);
    marks.push_back(fx.mem.bookmark());
  }
  compare(
      st,
      [&marks](Fixture& f) {
        qint64 s = 0;
        for (const Bookmark& b : marks) {
          f.mem.gotoBookmark(b);
          s += f.f.id->asInteger();
        }
        benchmark::DoNotOptimize(s);
      },
      [&recs](Fixture& f) {
        QSqlQuery q(f.db);
        q.prepare(QStringLiteral("SELECT ID FROM T WHERE rowid = ?"));
        qint64 s = 0;
        for (int r : recs) {
          q.bindValue(0, r);
          q.exec();
          if (q.next())
            s += q.value(0).toInt();
        }
        benchmark::DoNotOptimize(s);
      });
}

void BM_LoadFromSql(benchmark::State& st)
{
  // SQLite's own way to keep a query's rows in memory is a table made from
  // the query; the plain read of the same rows through Qt is reported too.
  Fixture& fx = fixture(int(st.range(0)));
  double o = 0, l = 0, r = 0;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    {
      SqlDataSet ds(fx.db);
      ds.commandText = QStringLiteral("SELECT * FROM T");
      ds.open();
      benchmark::DoNotOptimize(ds.recordCount());
    }
    const auto t1 = Clock::now();
    {
      QSqlQuery q(fx.db);
      q.exec(QStringLiteral("CREATE TEMP TABLE Copy AS SELECT * FROM T"));
    }
    const auto t2 = Clock::now();
    {
      QSqlQuery q(fx.db);
      q.exec(QStringLiteral("DROP TABLE Copy"));
      q.setForwardOnly(true);
      const auto t3 = Clock::now();
      q.exec(QStringLiteral("SELECT * FROM T"));
      while (q.next())
        for (int c = 0; c < 10; ++c)
          benchmark::DoNotOptimize(q.value(c));
      r += seconds(t3, Clock::now());
    }
    o += seconds(t0, t1);
    l += seconds(t1, t2);
    st.SetIterationTime(seconds(t0, t1));
  }
  report(st, o, l);
  st.counters["sqlite_read_ms"] = r / double(st.iterations()) * 1000;
}

void sizes(benchmark::internal::Benchmark* b)
{
  b->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK(BM_Append)->Apply(sizes);
BENCHMARK(BM_SortString)->Apply(sizes);
BENCHMARK(BM_SortDate)->Apply(sizes);
BENCHMARK(BM_FilterCallback)->Apply(sizes);
BENCHMARK(BM_ColumnSum)->Apply(sizes);
BENCHMARK(BM_Locate)->Apply(sizes);
BENCHMARK(BM_BookmarkRoundTrips)->Apply(sizes);
BENCHMARK(BM_LoadFromSql)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
