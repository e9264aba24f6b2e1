// The data-set model against SQLite doing the same work on the same rows in
// the same run. SQLite is driven through its C interface with prepared
// statements (sqlite3_prepare_v2 / bind / step), on the in-memory database
// the model reads through Qt SQL. Both sides read every result row; the first
// iteration of every benchmark compares the two sides' results and stops the
// program when they differ. Every benchmark reports ours_ms, sqlite_ms and
// ratio = ours / SQLite (goal: ratio <= 1), in CPU time of the thread.
#include "DataSource.h"
#include "GlobalUDataSet.h"
#include "MemDataSet.h"
#include "SqlDataSet.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

// CPU time of this thread (user and system), so the figures hold on a shared machine.
struct Clock {
  // Only the difference of two readings means anything. Time the thread spends waiting or sleeping
  // is not counted, nor is work done on another thread.
  static double now()
  {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds become one double: 2 s and 500,000,000 ns give 2.5.
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }
};
// The start comes first and the end second; swapped arguments give a negative time.
double seconds(double a, double b) { return b - a; }

// Ends the process at once without unwinding, so code after a call may rely on the condition
// having held; the Stmt constructor, for one, needs no failed state.
[[noreturn]] void differ(const char* what, const std::string& detail)
{
  std::fprintf(stderr, "\nRESULTS DIFFER in %s: %s\n", what, detail.c_str());
  std::abort();
}

// The caller builds the detail string even when the check passes, a cost to keep in mind when
// placing a per-row check inside a timed span.
void check(bool same, const char* what, const std::string& detail = {})
{
  if (!same)
    differ(what, detail);
}

// ---- the rows -----------------------------------------------------------------

struct Row {
  // Runs from 1 to n in insertion order. The ID sum in BM_Append, the tie order of the sorts and
  // the rowid lookup of BM_BookmarkRoundTrips depend on that.
  int id;
  QString code, name;
  QDate born;
  QDateTime created;
  double amount, qty;
  int count;
  bool flag;
  qint64 big;
};

// The seed is fixed, so one build makes the same rows for the same n on each run, and a smaller
// set is the beginning of a larger one. Adding, removing or moving a gen() call changes the values
// drawn after it.
std::vector<Row> makeRows(int n)
{
  std::mt19937 gen(12345);
  static const char16_t* syllables[] = {u"ан", u"бо", u"ви", u"гер", u"да", u"ел", u"жо", u"ка", u"ло", u"ми",
                                        u"Ne", u"ro", u"St", u"Ив", u"Пе", u"ра", u"тов", u"ска", u"ли", u"на"};
  std::vector<Row> rows(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Row& r = rows[std::size_t(i)];
    r.id = i + 1;
    // Seven digits padded with zeros after the C: 42 becomes "C0000042", 8 characters, within the
    // field's 10. Codes are drawn at random and may repeat, so a search by code has to settle on
    // the first match.
    r.code = QStringLiteral("C%1").arg(int(gen() % 10000000), 7, 10, QLatin1Char('0'));
    // Three to six syllables of two or three letters give 6 to 18 characters, well inside the 40
    // of the Name field.
    const int parts = 3 + int(gen() % 4);
    for (int p = 0; p < parts; ++p)
      r.name += QString::fromUtf16(syllables[gen() % 20]);
    // Offsets 0 to 19999 cover 1 January 1950 to October 2004. With 100,000 rows about five share
    // each date, so the date sort has many ties to order.
    r.born = QDate(1950, 1, 1).addDays(qint64(gen() % 20000));
    // Times are whole seconds from 00:00:00 to 23:59:59; the milliseconds are zero.
    r.created = QDateTime(QDate(2020, 1, 1).addDays(qint64(gen() % 1500)), QTime(0, 0).addSecs(int(gen() % 86400)));
    // Hundredths from 0 to 9999.99. The filter expression's bound of 9900 therefore lets through
    // about one row in a hundred.
    r.amount = double(gen() % 1000000) / 100.0;
    // Hundredths from 0 to 999.99, so the filters' bound of 500 splits the rows roughly in half.
    r.qty = double(gen() % 100000) / 100.0;
    r.count = int(gen() % 1000);
    r.flag = gen() % 2;
    // Widened to 64 bits before the multiplication. The product reaches about 4.29e12, so a path
    // that narrows it to 32 bits fails the value comparison.
    r.big = qint64(gen()) * 1000;
  }
  return rows;
}

// The data's own size: int, date, date-time, 2 doubles, int, bool, int64 and
// the two texts in UTF-16.
double dataBytesPerRow(const std::vector<Row>& rows)
{
  // The fixed part is 49 bytes. If codes and names together average 18 characters, the result is
  // 49 + 36 = 85 bytes. The rows must not be empty, as the average divides by their count.
  double chars = 0;
  for (const Row& r : rows)
    chars += r.code.size() + r.name.size();
  return 4 + 8 + 8 + 16 + 4 + 1 + 8 + 2 * chars / double(rows.size());
}

// Borrowed pointers into one data set, in the column order of table T; this struct frees nothing.
struct Fields {
  Field *id, *code, *name, *born, *created, *amount, *qty, *count, *flag, *big;
};

// A braced list is evaluated from left to right, so the fields are added in this order. sameLoad
// and sameTextDateLoad pair field i with column i of SELECT *, so the order here must stay that of
// the CREATE TABLE statements. The callers run this before open().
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

// Days since 30 December 1899, which is day 0: 1 January 1900 gives 2 and 1 January 1950 gives
// 18264.
double dayNumber(QDate d) { return double(QDate(1899, 12, 30).daysTo(d)); }
// The time is added as a fraction of a day: 06:00 is 21,600,000 of 86,400,000 ms, so it adds 0.25.
double dayNumber(const QDateTime& t) { return dayNumber(t.date()) + t.time().msecsSinceStartOfDay() / 86400000.0; }

// Works through the DataSet base, so the same calls fill the memory data set and post through the
// SQL ones. The data set must be open and f must come from define() on that same data set. One
// append, ten assignments and one post make a row.
void appendAll(DataSet& ds, const Fields& f, const std::vector<Row>& rows)
{
  for (const Row& r : rows) {
    ds.append();
    f.id->setAsInteger(r.id);
    f.code->setAsString(r.code);
    f.name->setAsString(r.name);
    // The conversion to a day number happens here, inside the caller's timed span; insertAllC
    // converts inside its span too, so both sides pay for it.
    f.born->setAsDayNumber(dayNumber(r.born));
    f.created->setAsDayNumber(dayNumber(r.created));
    f.amount->setAsFloat(r.amount);
    f.qty->setAsFloat(r.qty);
    f.count->setAsInteger(r.count);
    f.flag->setAsBoolean(r.flag);
    f.big->setAsInteger(r.big);
    ds.post();
  }
}

// ---- SQLite through its C interface ---------------------------------------------

class Stmt {
public:
  // The length of -1 makes SQLite read the text up to its terminating zero. The tables it names
  // must already exist, as preparing resolves them; a failure ends the program.
  Stmt(sqlite3* db, const char* sql)
  {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
      differ("prepare", sqlite3_errmsg(db));
  }
  // Finalizing belongs to this object, so keep one Stmt per statement and pass it by reference. It
  // must go out of scope before its connection is closed.
  ~Stmt() { sqlite3_finalize(s_); }
  // Lets a Stmt stand directly as the first argument of the sqlite3_bind and sqlite3_column calls.
  operator sqlite3_stmt*() const { return s_; }
  // True when a row is ready to read, false when the statement has finished, as it does at once
  // for an INSERT or UPDATE. Any other code ends the program.
  bool step()
  {
    const int rc = sqlite3_step(s_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      differ("step", sqlite3_errmsg(sqlite3_db_handle(s_)));
    return rc == SQLITE_ROW;
  }
  // A statement that was stepped must be reset before it takes new values. sqlite3_reset keeps the
  // old bindings, so they are cleared separately; a parameter that is not bound for the next row
  // is then NULL instead of a leftover.
  void reset()
  {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

private:
  sqlite3_stmt* s_ = nullptr;
};

// Binds a row's numbers (columns 6 to 10) after its texts and dates, and inserts it.
void insertNumbersOf(Stmt& ins, const Row& r)
{
  // SQLite counts parameters from 1, so 6 is Amount in both the T and the PC column order. The
  // caller must have bound 1 to 5 for this row already.
  sqlite3_bind_double(ins, 6, r.amount);
  sqlite3_bind_double(ins, 7, r.qty);
  sqlite3_bind_int(ins, 8, r.count);
  sqlite3_bind_int(ins, 9, r.flag ? 1 : 0);
  sqlite3_bind_int64(ins, 10, r.big);
  ins.step();
  // Leaves the ten parameters NULL and the statement ready for the next row.
  ins.reset();
}

// For statements whose rows nobody reads. SQLite allocates a message only on failure, where the
// program ends, so there is nothing to free on the normal path.
void execC(sqlite3* db, const char* sql)
{
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
    differ("exec", err ? err : sql);
}

void bindText(sqlite3_stmt* s, int i, const QString& t)
{
  // The length is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the text
  // during the call, which is needed because callers pass temporaries such as the result of
  // toString().
  sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
}

// The text order of the model, so both sides sort texts the same way.
int modelCollation(void*, int na, const void* a, int nb, const void* b)
{
  // SQLite passes lengths in bytes and texts without a terminator, so each length is halved to
  // UTF-16 units and the texts are viewed in place, without a copy.
  return DataSet::compareText(QStringView(static_cast<const char16_t*>(a), na / 2),
                              QStringView(static_cast<const char16_t*>(b), nb / 2));
}

// The rows into table T; with textDates into TD, the dates as the Qt driver
// writes them (ISO texts: "yyyy-MM-dd" and "yyyy-MM-ddTHH:mm:ss.zzz"), as
// they are in the company databases.
void insertAllC(sqlite3* db, const std::vector<Row>& rows, bool textDates = false)
{
  // The table is dropped and made again, so a second call replaces the rows instead of adding to
  // them, and the rowids start at 1 again.
  const std::string t = textDates ? "TD" : "T";
  execC(db, ("DROP TABLE IF EXISTS " + t).c_str());
  execC(db, ("CREATE TABLE " + t +
             " (ID INTEGER, Code VARCHAR(10), Name VARCHAR(40), Born DATE, Created DATETIME, "
             "Amount DOUBLE, Qty DOUBLE, Cnt INTEGER, Flag BOOLEAN, Big BIGINT)")
                .c_str());
  // One transaction around the whole load; otherwise each INSERT would be a transaction of its
  // own.
  execC(db, "BEGIN");
  // Prepared once after the table exists and reused for each row, so the SQL is parsed a single
  // time.
  Stmt ins(db, ("INSERT INTO " + t + " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").c_str());
  for (const Row& r : rows) {
    sqlite3_bind_int(ins, 1, r.id);
    bindText(ins, 2, r.code);
    bindText(ins, 3, r.name);
    if (textDates) {
      bindText(ins, 4, r.born.toString(Qt::ISODate));
      bindText(ins, 5, r.created.toString(Qt::ISODateWithMs));
    } else {
      // DATE and DATETIME columns have numeric affinity in SQLite, so a REAL that is a whole
      // number is stored as INTEGER. A Born of 18264.0 comes back as the integer 18264, while a
      // Created of 43831.25 stays REAL. This is why liteLoad asks for the storage class of each
      // value.
      sqlite3_bind_double(ins, 4, dayNumber(r.born));
      sqlite3_bind_double(ins, 5, dayNumber(r.created));
    }
    insertNumbersOf(ins, r);
  }
  execC(db, "COMMIT");
}

// The connection must be open. The returned handle still belongs to Qt's connection and must not
// be closed here. Sharing it is what lets both sides see the same rows, since each separate
// ":memory:" connection has a database of its own.
sqlite3* handleOf(const QSqlDatabase& db)
{
  const QVariant h = db.driver()->handle();
  // The type name is checked before the cast, because constData() gives an untyped pointer to the
  // stored sqlite3 pointer.
  if (qstrcmp(h.typeName(), "sqlite3*") != 0)
    differ("handle", "not a SQLite connection");
  return *static_cast<sqlite3* const*>(h.constData());
}

// ---- fixture ------------------------------------------------------------------------

struct Fixture {
  // Kept after loading: the benchmarks use these rows as input, for expected values and for the
  // row count.
  std::vector<Row> rows;
  MemDataSet mem;
  // Points into mem, so it is usable only with this fixture's own data set.
  Fields f;
  QSqlDatabase db;
  // Borrowed from db's driver by handleOf.
  sqlite3* lite = nullptr;
};

// Built on the first call for a size and kept until the program ends, so later benchmarks of that
// size reuse it. Because it is shared, a benchmark that sorts or filters mem has to undo that
// before it returns.
Fixture& fixture(int n)
{
  static std::map<int, std::unique_ptr<Fixture>> all;
  auto& slot = all[n];
  if (!slot) {
    slot = std::make_unique<Fixture>();
    slot->rows = makeRows(n);
    // The steps depend on each other: fields first, then open, then the rows, and squeeze once no
    // more rows follow.
    slot->f = define(slot->mem);
    slot->mem.open();
    appendAll(slot->mem, slot->f, slot->rows);
    slot->mem.squeeze();
    // The size is part of the connection name, as Qt replaces an existing connection when a name
    // is used again.
    slot->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench%1").arg(n));
    slot->db.setDatabaseName(QStringLiteral(":memory:"));
    slot->db.open();
    slot->lite = handleOf(slot->db);
    // A collation belongs to one connection and must be registered before a statement that names
    // MODEL is prepared on it. The aligned variant guarantees pointers that modelCollation may
    // read as char16_t.
    sqlite3_create_collation(slot->lite, "MODEL", SQLITE_UTF16_ALIGNED, nullptr, modelCollation);
    insertAllC(slot->lite, slot->rows);
  }
  return *slot;
}

// Takes total seconds over the iterations and reports the mean in milliseconds. With 0.4 s against
// 0.5 s over two iterations it gives 200, 250 and a ratio of 0.8. A zero SQLite time gives ratio 0
// instead of a division by zero.
void report(benchmark::State& st, double ours, double lite)
{
  const double it = double(st.iterations());
  st.counters["ours_ms"] = ours / it * 1000;
  st.counters["sqlite_ms"] = lite / it * 1000;
  st.counters["ratio"] = lite > 0 ? ours / lite : 0;
}

// Runs ours and SQLite's side once per iteration; Same(first ours result,
// first SQLite result) is checked after the first iteration.
template <typename Ours, typename Lite, typename Same>
void compare(benchmark::State& st, const char* what, Ours ours, Lite lite, Same same)
{
  // Fetched before the loop, so building the fixture on its first use stays out of the measured
  // times.
  Fixture& fx = fixture(int(st.range(0)));
  double o = 0, l = 0;
  bool first = true;
  for (auto _ : st) {
    // Three readings bound two adjacent spans: t1 ends ours and starts SQLite's. Each span
    // includes building its result, and the comparison comes after t2.
    const auto t0 = Clock::now();
    auto a = ours(fx);
    const auto t1 = Clock::now();
    auto b = lite(fx);
    const auto t2 = Clock::now();
    if (first)
      same(a, b, what);
    first = false;
    o += seconds(t0, t1);
    l += seconds(t1, t2);
    // Only our time goes to the library, so its own time column shows the model; SQLite's time
    // appears in the counters alone.
    st.SetIterationTime(seconds(t0, t1));
  }
  report(st, o, l);
}

// Order counts: the same IDs in another sequence are a difference. The sizes are compared first
// because the loop indexes b by a's length.
void sameIds(const std::vector<int>& a, const std::vector<int>& b, const char* what)
{
  check(a.size() == b.size(), what, std::to_string(a.size()) + " against " + std::to_string(b.size()) + " rows");
  for (std::size_t i = 0; i < a.size(); ++i)
    check(a[i] == b[i], what, "row " + std::to_string(i));
}

// The statement must have the ID as its first column. Space for all rows is reserved up front,
// also when a filter returns fewer, so the vector does not regrow while the clock runs.
std::vector<int> liteIds(Fixture& fx, const char* sql)
{
  Stmt s(fx.lite, sql);
  std::vector<int> out;
  out.reserve(fx.rows.size());
  while (s.step())
    out.push_back(sqlite3_column_int(s, 0));
  return out;
}

// Reads by position, counted from 0, in the order and selection the data set has at that moment.
// Callers must therefore collect the IDs before they lift a sort or a filter. The reservation
// matches the one in liteIds.
std::vector<int> ourIds(MemDataSet& ds, Field* id)
{
  std::vector<int> out;
  out.reserve(std::size_t(ds.recordCount()));
  for (int r = 0; r < ds.recordCount(); ++r)
    out.push_back(ds.valueAt(r, id).toInt());
  return out;
}

// ---- benchmarks -------------------------------------------------------------------

// Process memory: resident size now and the peak since the last reset.
struct Memory {
  long rss = 0, peak = 0; // kB
};

// Reads the status text word by word; when a key matches, the next word is its number. An entry
// that is not found leaves its figure at 0.
Memory memoryNow()
{
  Memory m;
  std::ifstream f("/proc/self/status");
  std::string key;
  long v = 0;
  while (f >> key) {
    if (key == "VmRSS:" && f >> v)
      m.rss = v;
    else if (key == "VmHWM:" && f >> v)
      m.peak = v;
  }
  return m;
}

void resetPeak()
{
  // Free heap pages go back to the system first, so that the peak restarts from a resident size
  // without them and the next allocations show up as growth.
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Fills a new data set and a new SQLite database with the fixture's rows in each iteration. The
// model's span covers the rows and the squeeze, but not the field definitions or open(); SQLite's
// covers making the table, the inserts and the commit.
void BM_Append(benchmark::State& st)
{
  Fixture& fx = fixture(int(st.range(0)));
  double ours = 0, lite = 0, growth = 0, peak = 0, store = 0;
  for (auto _ : st) {
    // Must come before the first reading: it sets the peak back, so that the later peak belongs to
    // this iteration.
    resetPeak();
    const Memory before = memoryNow();
    auto ds = std::make_unique<MemDataSet>();
    const Fields f = define(*ds);
    ds->open();
    const auto t0 = Clock::now();
    appendAll(*ds, f, fx.rows);
    ds->squeeze();
    const auto t1 = Clock::now();
    const Memory after = memoryNow();
    growth += double(after.rss - before.rss) * 1024;
    // The peak is measured from the resident size at the start, so it includes what was allocated
    // and freed again while appending.
    peak += double(after.peak - before.rss) * 1024;
    store += double(ds->storeBytes());
    // A separate connection for each iteration, not the fixture's, so that table T of the fixture
    // stays as it is.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    const auto t2 = Clock::now();
    insertAllC(db, fx.rows);
    const auto t3 = Clock::now();
    {
      // The inner block finalizes this statement before sqlite3_close, which refuses to close a
      // connection that still has statements.
      Stmt count(db, "SELECT COUNT(*), SUM(ID), SUM(Amount) FROM T");
      count.step();
      check(sqlite3_column_int(count, 0) == ds->recordCount(), "append", "row counts");
      // IDs 1 to n add up to n(n + 1) / 2. For 100,000 rows that is 5,000,050,000, beyond 32 bits,
      // hence the 64-bit column read and the qint64 product.
      check(sqlite3_column_int64(count, 1) == qint64(ds->recordCount()) * (ds->recordCount() + 1) / 2, "append",
            "ID sums");
    }
    sqlite3_close(db);
    ours += seconds(t0, t1);
    lite += seconds(t2, t3);
    st.SetIterationTime(seconds(t0, t1));
  }
  report(st, ours, lite);
  const double it = double(st.iterations());
  const double rows = double(fx.rows.size());
  st.counters["data_B_row"] = dataBytesPerRow(fx.rows);
  st.counters["rss_B_row"] = growth / it / rows;
  st.counters["peak_B_row"] = peak / it / rows;
  // How many times the rows' own size the process needed at its highest: a peak of 170 bytes a row
  // over 85 bytes of data gives 2.
  st.counters["peak_ratio"] = peak / it / rows / dataBytesPerRow(fx.rows);
  // What the store itself counts (columns, texts, row lists), the rest of
  // the growth being the allocator's.
  st.counters["store_B_row"] = store / it / rows;
}

void BM_SortText(benchmark::State& st)
{
  // The same order on both sides: the model's text comparison is SQLite's
  // collation here, ties by insertion (ID).
  compare(
      st, "sort by text",
      [](Fixture& fx) {
        // The sort is cleared first, so each iteration sorts from insertion order and not from the
        // result of the previous one. It also makes the ties comparable with SQLite's second key,
        // ID.
        fx.mem.sortBy(QString());
        fx.mem.sortBy(QStringLiteral("Name"));
        return ourIds(fx.mem, fx.f.id);
      },
      [](Fixture& fx) { return liteIds(fx, "SELECT ID FROM T ORDER BY Name COLLATE MODEL, ID"); }, sameIds);
  // The data set is shared with the other benchmarks of this size. The filters compare against a
  // SQLite scan without ORDER BY and the bookmarks against rowids, so both need insertion order
  // back.
  fixture(int(st.range(0))).mem.sortBy(QString());
}

void BM_SortDate(benchmark::State& st)
{
  compare(
      st, "sort by date",
      [](Fixture& fx) {
        // Clearing first matters doubly here: with so many equal dates, the order left by an
        // earlier sort could show among the ties.
        fx.mem.sortBy(QString());
        fx.mem.sortBy(QStringLiteral("Born"));
        return ourIds(fx.mem, fx.f.id);
      },
      [](Fixture& fx) { return liteIds(fx, "SELECT ID FROM T ORDER BY Born, ID"); }, sameIds);
  fixture(int(st.range(0))).mem.sortBy(QString());
}

void BM_FilterCallback(benchmark::State& st)
{
  compare(
      st, "filter",
      [](Fixture& fx) {
        // The callback gets no row as an argument that it uses; it reads the value through the
        // field, which follows the record being tested. The pointer is copied into the lambda, so
        // the handler does not depend on this local variable.
        Field* qty = fx.f.qty;
        // Set before the filter is switched on, so that the filter has its handler from the first
        // record.
        fx.mem.events.onFilterRecord = [qty](DataSet&) { return qty->asFloat() > 500; };
        fx.mem.setFiltered(true);
        // Collected while the filter is on, and copied into a vector of their own, so lifting the
        // filter does not affect the result.
        std::vector<int> ids = ourIds(fx.mem, fx.f.id);
        // Switched off before the handler is removed, and both inside the timed span. The next
        // benchmark finds the shared data set unfiltered.
        fx.mem.setFiltered(false);
        fx.mem.events.onFilterRecord = nullptr;
        return ids;
      },
      [](Fixture& fx) { return liteIds(fx, "SELECT ID FROM T WHERE Qty > 500"); }, sameIds);
}

// Latin words of mixed letter case with many repeats (a tenth of the rows
// share a word with others), in a data set of their own and in table L:
// SQLite's NOCASE folds exactly the Latin letters the model folds, so both
// sides give one order, ties by ID.
struct LatinWords {
  MemDataSet mem;
  Field *id = nullptr, *word = nullptr;
};

// One set of words for each fixture, found by the fixture's address. That key stays valid because
// fixtures are kept until the program ends. Table L is made in the fixture's own database.
LatinWords& latinWords(Fixture& fx)
{
  static std::map<Fixture*, std::unique_ptr<LatinWords>> all;
  auto& slot = all[&fx];
  if (!slot) {
    slot = std::make_unique<LatinWords>();
    slot->id = slot->mem.addField(QStringLiteral("ID"), FieldType::Integer);
    slot->word = slot->mem.addField(QStringLiteral("Word"), FieldType::String, 40);
    slot->mem.open();
    static const char* syllables[] = {"an", "Bo", "vi", "GER", "da", "El", "jo", "KA", "lo", "Mi",
                                      "ne", "Ro", "st", "iV", "pe", "RA", "tov", "Ska", "li", "NA"};
    std::mt19937 gen(54321);
    execC(fx.lite, "DROP TABLE IF EXISTS L");
    execC(fx.lite, "CREATE TABLE L (ID INTEGER, Word VARCHAR(40))");
    execC(fx.lite, "BEGIN");
    // Prepared after CREATE TABLE, since the table must exist by then.
    Stmt ins(fx.lite, "INSERT INTO L VALUES (?, ?)");
    for (std::size_t i = 0; i < fx.rows.size(); ++i) {
      std::string w;
      // Two to six syllables, so at most 18 letters. The generator is separate from the one in
      // makeRows, so changes there leave these words as they are.
      const int parts = 2 + int(gen() % 5);
      for (int p = 0; p < parts; ++p)
        w += syllables[gen() % 20];
      slot->mem.append();
      // The same number goes to both sides as the ID, counted from 1, so insertion order and ID
      // order agree and ties can be compared.
      slot->id->setAsInteger(int(i) + 1);
      slot->word->setAsString(QString::fromLatin1(w));
      slot->mem.post();
      sqlite3_bind_int(ins, 1, int(i) + 1);
      // The letters are plain ASCII, so the byte length is the letter count and UTF-8 equals
      // Latin-1. SQLite must copy the text because w is destroyed at the end of this pass.
      sqlite3_bind_text(ins, 2, w.data(), int(w.size()), SQLITE_TRANSIENT);
      ins.step();
      ins.reset();
    }
    execC(fx.lite, "COMMIT");
    slot->mem.squeeze();
  }
  return *slot;
}

void BM_SortNoCase(benchmark::State& st)
{
  latinWords(fixture(int(st.range(0)))); // made before the clocks run
  compare(
      st, "sort without letter case",
      [](Fixture& fx) {
        // Only a map lookup at this point, as the words already exist.
        LatinWords& l = latinWords(fx);
        l.mem.sortBy(QString());
        l.mem.sortBy(QStringLiteral("Word"));
        return ourIds(l.mem, l.id);
      },
      [](Fixture& fx) { return liteIds(fx, "SELECT ID FROM L ORDER BY Word COLLATE NOCASE, ID"); },
      sameIds);
  latinWords(fixture(int(st.range(0)))).mem.sortBy(QString());
}

// The filter's text evaluated by the model row by row against SQLite's WHERE.
void BM_FilterExpression(benchmark::State& st)
{
  compare(
      st, "filter expression",
      [](Fixture& fx) {
        // AND binds tighter than OR, so this reads (Qty > 500 AND Cnt < 300) OR Amount >= 9900,
        // and the model must give it the same precedence as SQLite. A row with Qty 200, Cnt 900
        // and Amount 9950 passes through the last part alone. About 16 rows in 100 pass.
        fx.mem.setFilterText(QStringLiteral("Qty > 500 AND Cnt < 300 OR Amount >= 9900"));
        fx.mem.setFiltered(true);
        std::vector<int> ids = ourIds(fx.mem, fx.f.id);
        // Filter off first, then its text removed, so that later benchmarks start from the full
        // set.
        fx.mem.setFiltered(false);
        fx.mem.setFilterText(QString());
        return ids;
      },
      [](Fixture& fx) { return liteIds(fx, "SELECT ID FROM T WHERE Qty > 500 AND Cnt < 300 OR Amount >= 9900"); },
      sameIds);
}

void BM_ColumnSum(benchmark::State& st)
{
  compare(
      st, "column sum", [](Fixture& fx) { return GetColumnSum(&fx.mem, QStringLiteral("Amount")); },
      [](Fixture& fx) {
        Stmt s(fx.lite, "SELECT SUM(Amount) FROM T");
        s.step();
        return sqlite3_column_double(s, 0);
      },
      [](double a, double b, const char* what) {
        // The sums may differ in their last bits, depending on how each side adds the doubles, so
        // they are compared relative to their size. For 100,000 rows the sum is near 5e8, which
        // allows a difference of about 0.5.
        check(std::fabs(a - b) <= 1e-9 * std::fabs(b), what, std::to_string(a) + " against " + std::to_string(b));
      });
}

void BM_Locate(benchmark::State& st)
{
  // Ten codes from the last tenth of the rows; no index on either side.
  compare(
      st, "locate",
      [](Fixture& fx) {
        std::vector<int> ids;
        // With 100,000 rows k = 1 takes the code at index 99,000 and k = 10 the one at 90,000.
        // When an earlier row has the same code, both sides must report that earlier row.
        for (int k = 1; k <= 10; ++k) {
          const bool found =
              fx.mem.locate(QStringLiteral("Code"), fx.rows[fx.rows.size() - std::size_t(k) * fx.rows.size() / 100].code);
          // 0 stands for not found; it cannot be mistaken for a row, as IDs start at 1.
          ids.push_back(found ? fx.f.id->asInteger() : 0);
        }
        return ids;
      },
      [](Fixture& fx) {
        std::vector<int> ids;
        // Prepared once for the ten searches. Ordering by rowid with LIMIT 1 makes the first
        // matching row in insertion order the defined answer.
        Stmt s(fx.lite, "SELECT ID FROM T WHERE Code = ? ORDER BY rowid LIMIT 1");
        for (int k = 1; k <= 10; ++k) {
          bindText(s, 1, fx.rows[fx.rows.size() - std::size_t(k) * fx.rows.size() / 100].code);
          ids.push_back(s.step() ? sqlite3_column_int(s, 0) : 0);
          // Needed before the next code is bound, since after a found row the statement is still
          // in the middle of its scan.
          s.reset();
        }
        return ids;
      },
      sameIds);
}

void BM_BookmarkRoundTrips(benchmark::State& st)
{
  // 100 000 jumps to stored bookmarks of random rows, reading the ID there.
  Fixture& fx = fixture(int(st.range(0)));
  std::mt19937 gen(9);
  // Shared pointers let the lambdas be passed by value without copying 100,000 entries each time.
  auto recs = std::make_shared<std::vector<int>>(100000);
  // Record numbers count from 1, so the range is 1 to n and fits setRecNo as well as SQLite's
  // rowid.
  for (int& r : *recs)
    r = 1 + int(gen() % fx.rows.size());
  auto marks = std::make_shared<std::vector<Bookmark>>();
  // The bookmarks are taken before the clocks run; only the jumps and the reads are measured. The
  // data set must be in insertion order here, so that record r is the row with rowid r.
  for (int r : *recs) {
    fx.mem.setRecNo(r);
    marks->push_back(fx.mem.bookmark());
  }
  compare(
      st, "bookmarks",
      [marks](Fixture& f) {
        // 64 bits wide: 100,000 IDs of up to 1,000,000 can add up to about 1e11.
        qint64 s = 0;
        for (const Bookmark& b : *marks) {
          f.mem.gotoBookmark(b);
          s += f.f.id->asInteger();
        }
        return s;
      },
      [recs](Fixture& f) {
        // T has no key of its own, but its rows went into a new table one after another, so rowid
        // r holds ID r. The lookup goes straight to the row without a scan.
        Stmt q(f.lite, "SELECT ID FROM T WHERE rowid = ?");
        qint64 s = 0;
        for (int r : *recs) {
          sqlite3_bind_int(q, 1, r);
          if (q.step())
            s += sqlite3_column_int(q, 0);
          q.reset();
        }
        return s;
      },
      [](qint64 a, qint64 b, const char* what) { check(a == b, what); });
}

// SQLite's own way to hold a query's rows in memory: typed columns filled
// from the statement (texts as UTF-16 back to back, as the model keeps them).
struct LiteColumns {
  // The outer index is the column. Each inner vector holds only the values of its own storage
  // class, so a position in it is not a row number; sameLoad finds the place by counting along
  // types.
  std::vector<std::vector<qint64>> ints;
  std::vector<std::vector<double>> reals;
  std::vector<std::vector<char16_t>> chars;
  // The end of each text in chars, in UTF-16 units. Text j begins where text j - 1 ends, the first
  // one at 0.
  std::vector<std::vector<std::uint32_t>> ends;
  std::vector<std::vector<std::uint8_t>> types; // SQLite's storage class of every value
  std::size_t rows = 0;
};

LiteColumns liteLoad(sqlite3* db, const char* sql = "SELECT * FROM T")
{
  Stmt s(db, sql);
  const int n = sqlite3_column_count(s);
  LiteColumns c;
  c.ints.resize(std::size_t(n));
  c.reals.resize(std::size_t(n));
  c.chars.resize(std::size_t(n));
  c.ends.resize(std::size_t(n));
  c.types.resize(std::size_t(n));
  while (s.step()) {
    for (int i = 0; i < n; ++i) {
      const std::size_t k = std::size_t(i);
      // Asked before any value is read, because reading a value in another form can convert it and
      // leave the type undefined. The class is taken per value, as one column may mix INTEGER and
      // REAL.
      const int type = sqlite3_column_type(s, i);
      c.types[k].push_back(std::uint8_t(type));
      switch (type) {
      case SQLITE_INTEGER: c.ints[k].push_back(sqlite3_column_int64(s, i)); break;
      case SQLITE_FLOAT: c.reals[k].push_back(sqlite3_column_double(s, i)); break;
      case SQLITE_TEXT: {
        // The pointer is valid only until the next step or conversion, so the characters are
        // copied straight away. The byte count is asked after the text, so that it refers to the
        // UTF-16 form.
        const auto* t = static_cast<const char16_t*>(sqlite3_column_text16(s, i));
        const int bytes = sqlite3_column_bytes16(s, i);
        c.chars[k].insert(c.chars[k].end(), t, t + bytes / 2);
        c.ends[k].push_back(std::uint32_t(c.chars[k].size()));
        break;
      }
      // A NULL stores no value, only its entry in types.
      default: break;
      }
    }
    ++c.rows;
  }
  return c;
}

// Walks the data set and the columns together. For each column three counters tell how many
// integers, reals and texts have been used, since the values are stored without gaps for other
// classes. The data set's fields must stand in the order of the statement's columns.
void sameLoad(SqlDataSet& ds, const LiteColumns& c)
{
  check(std::size_t(ds.recordCount()) == c.rows, "load", "row counts");
  std::vector<std::size_t> ni(std::size_t(ds.fieldCount())), nr(ni.size()), nt(ni.size());
  std::size_t row = 0;
  for (ds.first(); !ds.eof(); ds.next(), ++row) {
    for (int i = 0; i < ds.fieldCount(); ++i) {
      const std::size_t k = std::size_t(i);
      const Field* f = ds.field(i);
      const std::string name = f->fieldName().toStdString() + " row " + std::to_string(row);
      switch (c.types[k][row]) {
      // Also reached by dates without a time part, which SQLite stored as whole numbers.
      case SQLITE_INTEGER: check(f->asLargeInt() == c.ints[k][ni[k]++], "load", name); break;
      // Compared exactly, without a tolerance: both sides read the same stored double, so a single
      // differing bit is an error.
      case SQLITE_FLOAT: check(f->asDayNumber() == c.reals[k][nr[k]++], "load", name); break;
      case SQLITE_TEXT: {
        // For the texts "аб" and "в" the ends are 2 and 3: the first runs from 0 for 2 units, the
        // second from 2 for 1 unit.
        const std::size_t from = nt[k] == 0 ? 0 : c.ends[k][nt[k] - 1];
        const QString t = QString::fromUtf16(c.chars[k].data() + from, qsizetype(c.ends[k][nt[k]] - from));
        ++nt[k];
        check(f->asString() == t, "load", name);
        break;
      }
      default: check(f->isNull(), "load", name); break;
      }
    }
  }
}

void BM_LoadFromSql(benchmark::State& st)
{
  // The model's open of "SELECT * FROM T" (every row into its store) against
  // the same rows stepped through SQLite's C interface into plain columns.
  Fixture& fx = fixture(int(st.range(0)));
  double o = 0, l = 0, growth = 0, peak = 0, store = 0;
  bool first = true;
  for (auto _ : st) {
    resetPeak();
    const Memory before = memoryNow();
    // Opens on the fixture's connection, the one whose handle liteLoad uses, so both read the same
    // table T. It lives to the end of the iteration because sameLoad still reads it after the
    // clocks have stopped.
    auto ds = std::make_unique<SqlDataSet>(fx.db);
    ds->commandText = QStringLiteral("SELECT * FROM T");
    // The fields are set up before open() and outside the timed span.
    define(*ds);
    const auto t0 = Clock::now();
    ds->open();
    const auto t1 = Clock::now();
    const Memory after = memoryNow();
    growth += double(after.rss - before.rss) * 1024;
    peak += double(after.peak - before.rss) * 1024;
    store += double(ds->storeBytes());
    // The C interface starts from a heap given back to the system as well,
    // as the model's load did: else it would reuse the pages the model's
    // growing columns freed while the model faulted its own in afresh.
    malloc_trim(0);
    const auto t2 = Clock::now();
    // Table T is read without ORDER BY on both sides; sameLoad relies on the two scans giving the
    // same row order.
    const LiteColumns c = liteLoad(fx.lite);
    const auto t3 = Clock::now();
    if (first)
      sameLoad(*ds, c);
    first = false;
    o += seconds(t0, t1);
    l += seconds(t2, t3);
    st.SetIterationTime(seconds(t0, t1));
  }
  report(st, o, l);
  const double it = double(st.iterations());
  const double rows = double(fx.rows.size());
  st.counters["data_B_row"] = dataBytesPerRow(fx.rows);
  st.counters["rss_B_row"] = growth / it / rows;
  st.counters["peak_B_row"] = peak / it / rows;
  st.counters["peak_ratio"] = peak / it / rows / dataBytesPerRow(fx.rows);
  // What the store itself counts (columns, texts, row lists), the rest of
  // the growth being the allocator's.
  st.counters["store_B_row"] = store / it / rows;
}

// Every loaded value against the rows it was made from; the dates by their
// day numbers.
void sameTextDateLoad(SqlDataSet& ds, const std::vector<Row>& rows)
{
  check(std::size_t(ds.recordCount()) == rows.size(), "load with text dates", "row counts");
  // The positions are those of define(): 0 is ID, 3 Born, 4 Created and 9 Big.
  const Field* f[10];
  for (int i = 0; i < 10; ++i)
    f[i] = ds.field(i);
  std::size_t k = 0;
  // Row k of the data set is compared with row k of the source, so the table must be read in
  // insertion order.
  for (ds.first(); !ds.eof(); ds.next(), ++k) {
    const Row& r = rows[k];
    const std::string at = "row " + std::to_string(k);
    check(f[0]->asInteger() == r.id && f[1]->asString() == r.code && f[2]->asString() == r.name,
          "load with text dates", at);
    check(f[3]->asDayNumber() == dayNumber(r.born), "load with text dates", "Born " + at);
    // Exact equality: the day number made from the text must be the same double as the one
    // computed from the date and time. The texts carry milliseconds and the times are whole
    // seconds, so the text loses nothing.
    check(f[4]->asDayNumber() == dayNumber(r.created), "load with text dates", "Created " + at);
    check(f[5]->asFloat() == r.amount && f[6]->asFloat() == r.qty && f[7]->asInteger() == r.count &&
              f[8]->asBoolean() == r.flag && f[9]->asLargeInt() == r.big,
          "load with text dates", at);
  }
}

void BM_LoadTextDates(benchmark::State& st)
{
  // The model's open of rows whose dates are ISO texts (each converted to its
  // day number) against SQLite's C interface stepping the same rows into
  // plain columns (the dates as their texts). Goal: ratio <= 0.8.
  Fixture& fx = fixture(int(st.range(0)));
  // Remembers for which sizes TD has been filled. The table stays in the fixture's database, so a
  // repeated run does not load it again.
  static std::map<int, bool> made;
  if (!made[int(st.range(0))]) {
    insertAllC(fx.lite, fx.rows, true);
    made[int(st.range(0))] = true;
  }
  double o = 0, l = 0;
  bool first = true;
  for (auto _ : st) {
    auto ds = std::make_unique<SqlDataSet>(fx.db);
    ds->commandText = QStringLiteral("SELECT * FROM TD");
    define(*ds);
    const auto t0 = Clock::now();
    ds->open();
    const auto t1 = Clock::now();
    const LiteColumns c = liteLoad(fx.lite, "SELECT * FROM TD");
    const auto t2 = Clock::now();
    if (first) {
      // The model is checked against the source rows and not against SQLite's columns, which hold
      // the dates as texts and so cannot be compared directly.
      sameTextDateLoad(*ds, fx.rows);
      check(c.rows == fx.rows.size(), "load with text dates", "SQLite's row count");
    }
    first = false;
    o += seconds(t0, t1);
    l += seconds(t1, t2);
    st.SetIterationTime(seconds(t0, t1));
  }
  report(st, o, l);
}

// Three code lists and a table that names them; the model opens the table
// with three lookup fields, SQLite runs the same rows with three LEFT JOINs
// on the lists' primary keys.
struct LookupFixture {
  QSqlDatabase db;
  sqlite3* lite = nullptr;
  // The lookup fields of BM_OpenWithLookupFields point at these lists, so they have to outlive
  // each data set opened there; the fixture is kept until the program ends.
  MemDataSet lists[3];
};

// Fills each list in the database and in memory from the same loop, so that a code has the same
// name on both sides. Like fixture(), it builds once per size and returns the stored one
// afterwards.
LookupFixture& lookupFixture(int n)
{
  static std::map<int, std::unique_ptr<LookupFixture>> all;
  auto& slot = all[n];
  if (slot)
    return *slot;
  slot = std::make_unique<LookupFixture>();
  LookupFixture& fx = *slot;
  fx.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lookup%1").arg(n));
  fx.db.setDatabaseName(QStringLiteral(":memory:"));
  fx.db.open();
  fx.lite = handleOf(fx.db);
  const int sizes[3] = {300, 5000, 30};
  // One transaction covers the three lists and table R.
  execC(fx.lite, "BEGIN");
  for (int k = 0; k < 3; ++k) {
    const std::string t = "L" + std::to_string(k);
    execC(fx.lite, ("CREATE TABLE " + t + " (Code VARCHAR(10) PRIMARY KEY, Name VARCHAR(40))").c_str());
    Stmt ins(fx.lite, ("INSERT INTO " + t + " VALUES (?, ?)").c_str());
    Field* code = fx.lists[k].addField(QStringLiteral("Code"), FieldType::String, 10);
    Field* name = fx.lists[k].addField(QStringLiteral("Name"), FieldType::WideString, 40);
    fx.lists[k].open();
    for (int i = 1; i <= sizes[k]; ++i) {
      // Multiples of 7 padded to five digits: entry 1 is "00007" and entry 5000 is "35000". The
      // codes are unique within a list, as its primary key requires.
      const QString c = QStringLiteral("%1").arg(i * 7, 5, 10, QLatin1Char('0'));
      const QString nm = QStringLiteral("Наименование %1-%2").arg(k).arg(i);
      bindText(ins, 1, c);
      bindText(ins, 2, nm);
      ins.step();
      ins.reset();
      fx.lists[k].append();
      code->setAsString(c);
      name->setAsString(nm);
      fx.lists[k].post();
    }
  }
  execC(fx.lite, "CREATE TABLE R (ID INTEGER, C0 VARCHAR(10), C1 VARCHAR(10), C2 VARCHAR(10), Amount DOUBLE)");
  Stmt ins(fx.lite, "INSERT INTO R VALUES (?, ?, ?, ?, ?)");
  std::mt19937 gen(3);
  for (int i = 1; i <= n; ++i) {
    sqlite3_bind_int(ins, 1, i);
    // The draw goes two entries past the end of the list, so some codes have no name. In the list
    // of 30 the numbers 31 and 32 give "00217" and "00224", which are not in it, about one row in
    // sixteen. This exercises the lookup that finds nothing.
    for (int k = 0; k < 3; ++k)
      bindText(ins, 2 + k, QStringLiteral("%1").arg(int(1 + gen() % unsigned(sizes[k] + 2)) * 7, 5, 10, QLatin1Char('0')));
    sqlite3_bind_double(ins, 5, double(gen() % 100000) / 100);
    ins.step();
    ins.reset();
  }
  execC(fx.lite, "COMMIT");
  return fx;
}

void BM_OpenWithLookupFields(benchmark::State& st)
{
  const int n = int(st.range(0));
  LookupFixture& fx = lookupFixture(n);
  double o = 0, l = 0;
  bool first = true;
  for (auto _ : st) {
    SqlDataSet ds(fx.db);
    ds.commandText = QStringLiteral("SELECT * FROM R ORDER BY ID");
    // The stored fields come first, in the column order of R; the lookup fields have no column in
    // the statement and follow after them.
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    for (int k = 0; k < 3; ++k)
      ds.addField(QStringLiteral("C%1").arg(k), FieldType::String, 10);
    ds.addField(QStringLiteral("Amount"), FieldType::Float);
    Field* names[3];
    for (int k = 0; k < 3; ++k) {
      names[k] = ds.addField(QStringLiteral("N%1").arg(k), FieldType::WideString, 40, FieldKind::Lookup);
      // Each lookup field takes the code in C0, C1 or C2, searches it in the Code field of its
      // list and shows that list's Name.
      names[k]->lookupDataSet = &fx.lists[k];
      names[k]->keyFields = QStringLiteral("C%1").arg(k);
      names[k]->lookupKeyFields = QStringLiteral("Code");
      names[k]->lookupResultField = QStringLiteral("Name");
    }
    const auto t0 = Clock::now();
    ds.open();
    const auto t1 = Clock::now();
    std::vector<QString> lite;
    lite.reserve(std::size_t(n) * 3);
    {
      // LEFT JOIN keeps the rows whose code is in no list. ORDER BY on both sides makes row r the
      // same row in the check below.
      Stmt s(fx.lite, "SELECT R.ID, R.C0, R.C1, R.C2, R.Amount, L0.Name, L1.Name, L2.Name FROM R "
                      "LEFT JOIN L0 ON L0.Code = R.C0 LEFT JOIN L1 ON L1.Code = R.C1 "
                      "LEFT JOIN L2 ON L2.Code = R.C2 ORDER BY R.ID");
      while (s.step())
        for (int k = 0; k < 3; ++k) {
          // Columns 5 to 7 are the three names. A missing name is NULL and becomes an empty
          // QString, equal to what the model's value gives as text when the lookup finds nothing.
          const auto* t = static_cast<const char16_t*>(sqlite3_column_text16(s, 5 + k));
          lite.push_back(t ? QString::fromUtf16(t, sqlite3_column_bytes16(s, 5 + k) / 2) : QString());
        }
    }
    const auto t2 = Clock::now();
    if (first) {
      check(std::size_t(ds.recordCount()) * 3 == lite.size(), "lookup", "row counts");
      // The names lie row after row, three to a row: row 2, list 1 is at 2 * 3 + 1 = 7.
      for (int r = 0; r < ds.recordCount(); ++r)
        for (int k = 0; k < 3; ++k)
          check(ds.valueAt(r, names[k]).toString() == lite[std::size_t(r) * 3 + std::size_t(k)], "lookup",
                "row " + std::to_string(r));
    }
    first = false;
    o += seconds(t0, t1);
    l += seconds(t1, t2);
    st.SetIterationTime(seconds(t0, t1));
  }
  report(st, o, l);
  // Rows of all iterations over our total time: 100,000 rows twice in 0.5 s give 400,000 a second.
  st.counters["rows_per_s"] = double(n) * double(st.iterations()) / o;
}

void BM_PostToSql(benchmark::State& st)
{
  // Posts through an SQL data set over a table: an insert of each row (10
  // assignments) and then an edit of one field of each row, each post
  // written and the row as the database holds it taken back. SQLite runs
  // the same statements prepared: an INSERT per row, then an UPDATE per row
  // that requires the field's old value.
  const int n = int(st.range(0));
  const std::vector<Row> rows = makeRows(n);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("post%1").arg(n));
  db.setDatabaseName(QStringLiteral(":memory:"));
  db.open();
  sqlite3* lite = handleOf(db);
  const char* columns = " (ID INTEGER PRIMARY KEY, Code VARCHAR(10), Name VARCHAR(40), Born DATE, Created DATETIME, "
                        "Amount DOUBLE, Qty DOUBLE, Cnt INTEGER, Flag BOOLEAN, Big BIGINT)";
  double o = 0, l = 0;
  bool first = true;
  for (auto _ : st) {
    // Both tables are made anew in each iteration, before the clocks run; otherwise the second
    // pass would insert IDs that already exist. The model writes to P and SQLite to PC.
    execC(lite, "DROP TABLE IF EXISTS P");
    execC(lite, "DROP TABLE IF EXISTS PC");
    execC(lite, (std::string("CREATE TABLE P") + columns).c_str());
    execC(lite, (std::string("CREATE TABLE PC") + columns).c_str());
    SqlDataSet ds(db);
    ds.commandText = QStringLiteral("SELECT * FROM P");
    // Names the table that the posts write to and the key by which they find a row.
    ds.updateTable = QStringLiteral("P");
    ds.keyFields = QStringLiteral("ID");
    const Fields f = define(ds);
    ds.open();
    const auto t0 = Clock::now();
    appendAll(ds, f, rows);
    // The second pass changes one field in each row, so it measures an update with a single
    // changed value.
    for (ds.first(); !ds.eof(); ds.next()) {
      ds.edit();
      f.qty->setAsFloat(f.qty->asFloat() + 1);
      ds.post();
    }
    const auto t1 = Clock::now();
    {
      // No transaction is opened around these statements, so each INSERT and UPDATE commits by
      // itself.
      Stmt ins(lite, "INSERT INTO PC VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      for (const Row& r : rows) {
        sqlite3_bind_int(ins, 1, r.id);
        bindText(ins, 2, r.code);
        bindText(ins, 3, r.name);
        bindText(ins, 4, r.born.toString(Qt::ISODate));
        bindText(ins, 5, r.created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        insertNumbersOf(ins, r);
      }
      // The old Qty in the condition means a row is changed only if it still holds the value that
      // was read. It is the double bound at the insert, so the comparison matches exactly.
      Stmt upd(lite, "UPDATE PC SET Qty = ? WHERE ID = ? AND Qty = ?");
      for (const Row& r : rows) {
        sqlite3_bind_double(upd, 1, r.qty + 1);
        sqlite3_bind_int(upd, 2, r.id);
        sqlite3_bind_double(upd, 3, r.qty);
        upd.step();
        upd.reset();
      }
    }
    const auto t2 = Clock::now();
    if (first) {
      QSqlQuery q(db);
      // EXCEPT leaves a row only when the count or the sum of P differs from that of PC, so an
      // empty result means they agree. It also shows that the edits arrived, since each adds 1 to
      // Qty.
      q.exec(QStringLiteral("SELECT COUNT(*), SUM(Qty) FROM P EXCEPT SELECT COUNT(*), SUM(Qty) FROM PC"));
      check(!q.next(), "posts", "the tables differ");
      check(ds.recordCount() == n, "posts", "row count");
    }
    first = false;
    o += seconds(t0, t1);
    l += seconds(t1, t2);
    st.SetIterationTime(seconds(t0, t1));
  }
  report(st, o, l);
}

// The same posts through an SQL data set on the PostgreSQL server that
// HARVANE_TEST_PGSQL names ("host=...;port=...;user=...;dbname=..."), in a
// schema of its own, against libpq doing the same statements prepared once
// (PQprepare, then PQexecPrepared per row with text values): an INSERT per
// row, then an UPDATE per row that requires the field's old value. Reported
// in wall time (a round trip waits for the server) and in the thread's CPU
// time, each with its ratio ours / libpq.
void BM_PostToPostgres(benchmark::State& st)
{
  const QString server = qEnvironmentVariable("HARVANE_TEST_PGSQL");
  if (server.isEmpty()) {
    st.SkipWithError("HARVANE_TEST_PGSQL is not set");
    // After SkipWithError this loop makes no pass.
    for (auto _ : st) {
    }
    return;
  }
  QHash<QString, QString> parts;
  // Splits "host=a;port=5433" into host and port. The value is all that follows the first equals
  // sign, so it may contain further ones.
  for (const QString& part : server.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    parts.insert(part.section(QLatin1Char('='), 0, 0).trimmed(), part.section(QLatin1Char('='), 1).trimmed());
  // The process number keeps the schemas of two runs at the same time apart.
  const QString schema = QStringLiteral("bench_post_%1").arg(QCoreApplication::applicationPid());
  // Both connections get the same search path, so unqualified table names lead to this schema on
  // either side. Raising the message level silences the notices of DROP TABLE IF EXISTS for tables
  // that are not there.
  const QString options = QStringLiteral("options='-c search_path=%1 -c client_min_messages=warning'").arg(schema);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("postpg"));
  db.setHostName(parts.value(QStringLiteral("host")));
  db.setPort(parts.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
  db.setUserName(parts.value(QStringLiteral("user")));
  db.setDatabaseName(parts.value(QStringLiteral("dbname")));
  db.setConnectOptions(options);
  check(db.open(), "postgres", db.lastError().text().toStdString());
  const QByteArray conninfo = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 %5")
                                  .arg(parts.value(QStringLiteral("host")), parts.value(QStringLiteral("port"), QStringLiteral("5432")),
                                       parts.value(QStringLiteral("user")), parts.value(QStringLiteral("dbname")), options)
                                  .toUtf8();
  PGconn* pg = PQconnectdb(conninfo.constData());
  check(PQstatus(pg) == CONNECTION_OK, "postgres", PQerrorMessage(pg));
  // Runs one statement and ends the program on failure. The error message belongs to the
  // connection and not to the result, so it can still be read after PQclear.
  const auto run = [pg](const char* sql) {
    PGresult* r = PQexec(pg, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    check(ok, sql, PQerrorMessage(pg));
  };
  // The search path may name a schema that does not exist yet; it only has to be there before the
  // first table is made.
  run(QStringLiteral("CREATE SCHEMA %1").arg(schema).toUtf8().constData());
  const int n = int(st.range(0));
  const std::vector<Row> rows = makeRows(n);
  const char* columns = " (ID INTEGER PRIMARY KEY, Code VARCHAR(10), Name VARCHAR(40), Born DATE, Created TIMESTAMP, "
                        "Amount DOUBLE PRECISION, Qty DOUBLE PRECISION, Cnt INTEGER, Flag BOOLEAN, Big BIGINT)";
  double oursWall = 0, oursCpu = 0, pqWall = 0, pqCpu = 0;
  // The steady clock never goes backwards, so a change of the system time does not disturb a span.
  const auto wall = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
  for (auto _ : st) {
    // Quoted names keep their capitals in PostgreSQL, unquoted ones are folded to lower case. The
    // model's table is thus "P" with "ID" and "Qty", the other one pc with id and qty, and the
    // closing comparison uses both spellings.
    run("DROP TABLE IF EXISTS \"P\"");
    run("DROP TABLE IF EXISTS PC");
    run("CREATE TABLE \"P\" (\"ID\" INTEGER PRIMARY KEY, \"Code\" VARCHAR(10), \"Name\" VARCHAR(40), \"Born\" DATE, "
        "\"Created\" TIMESTAMP, \"Amount\" DOUBLE PRECISION, \"Qty\" DOUBLE PRECISION, \"Cnt\" INTEGER, "
        "\"Flag\" BOOLEAN, \"Big\" BIGINT)");
    run((std::string("CREATE TABLE PC") + columns).c_str());
    {
      SqlDataSet ds(db);
      ds.commandText = QStringLiteral("SELECT * FROM \"P\"");
      ds.updateTable = QStringLiteral("P");
      ds.keyFields = QStringLiteral("ID");
      const Fields f = define(ds);
      ds.open();
      // Wall and CPU time are read side by side; the difference between the two spans is mostly
      // time spent waiting for the server.
      const double w0 = wall(), c0 = Clock::now();
      appendAll(ds, f, rows);
      for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        f.qty->setAsFloat(f.qty->asFloat() + 1);
        ds.post();
      }
      oursWall += wall() - w0;
      oursCpu += Clock::now() - c0;
    }
    const double w0 = wall(), c0 = Clock::now();
    // Both statements are prepared inside libpq's span, so their round trips count. With no
    // parameter types given, the server infers them from the columns.
    PGresult* prepared = PQprepare(pg, "ins", "INSERT INTO PC VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)", 0, nullptr);
    PQclear(prepared);
    prepared = PQprepare(pg, "upd", "UPDATE PC SET Qty = $1 WHERE ID = $2 AND Qty = $3", 0, nullptr);
    PQclear(prepared);
    for (const Row& r : rows) {
      // These arrays own the texts that values points to, so they must live until PQexecPrepared
      // has returned. Seventeen significant digits bring a double back exactly, which the
      // condition on the old Qty in the update depends on.
      const QByteArray v[] = {QByteArray::number(r.id), r.code.toUtf8(), r.name.toUtf8(), r.born.toString(Qt::ISODate).toUtf8(),
                              r.created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8(),
                              QByteArray::number(r.amount, 'g', 17), QByteArray::number(r.qty, 'g', 17),
                              QByteArray::number(r.count), r.flag ? QByteArray("t") : QByteArray("f"),
                              QByteArray::number(r.big)};
      const char* values[10];
      for (int i = 0; i < 10; ++i)
        values[i] = v[i].constData();
      // Without lengths and formats the values are taken as zero-terminated texts.
      PGresult* res = PQexecPrepared(pg, "ins", 10, values, nullptr, nullptr, 0);
      check(PQresultStatus(res) == PGRES_COMMAND_OK, "libpq insert", PQerrorMessage(pg));
      PQclear(res);
    }
    for (const Row& r : rows) {
      const QByteArray v[] = {QByteArray::number(r.qty + 1, 'g', 17), QByteArray::number(r.id),
                              QByteArray::number(r.qty, 'g', 17)};
      const char* values[3] = {v[0].constData(), v[1].constData(), v[2].constData()};
      PGresult* res = PQexecPrepared(pg, "upd", 3, values, nullptr, nullptr, 0);
      // Exactly one row must have changed, which shows that the ID was found and the old Qty
      // matched. The count comes as text, and wrapping it in a QByteArray compares the characters
      // instead of the pointers.
      check(PQresultStatus(res) == PGRES_COMMAND_OK && QByteArray(PQcmdTuples(res)) == "1", "libpq update",
            PQerrorMessage(pg));
      PQclear(res);
    }
    pqWall += wall() - w0;
    pqCpu += Clock::now() - c0;
    // Prepared names last as long as the connection, so they are released for the next iteration
    // to use again.
    run("DEALLOCATE ins");
    run("DEALLOCATE upd");
    // Row by row (a sum of floating numbers depends on the order of the rows).
    PGresult* same = PQexec(pg, "SELECT 1 FROM \"P\" a FULL JOIN PC b ON a.\"ID\" = b.id WHERE a.\"Qty\" IS "
                                "DISTINCT FROM b.qty OR a.\"Name\" IS DISTINCT FROM b.name OR a.\"Created\" IS "
                                "DISTINCT FROM b.created OR a.\"Big\" IS DISTINCT FROM b.big");
    // The full join also brings up a row that is missing on one side: its columns are NULL there,
    // and IS DISTINCT FROM counts NULL against a value as a difference.
    check(PQntuples(same) == 0, "posts", "the tables differ");
    PQclear(same);
    st.SetIterationTime(oursWall);
  }
  run(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema).toUtf8().constData());
  PQfinish(pg);
  // The order matters to Qt: the connection is closed and the last handle to it released before
  // the name is removed, as removing a connection still in use draws a warning.
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("postpg"));
  const double it = double(st.iterations());
  st.counters["ours_ms"] = oursWall / it * 1000;
  st.counters["libpq_ms"] = pqWall / it * 1000;
  st.counters["ratio"] = pqWall > 0 ? oursWall / pqWall : 0;
  st.counters["ours_cpu_ms"] = oursCpu / it * 1000;
  st.counters["libpq_cpu_ms"] = pqCpu / it * 1000;
  st.counters["cpu_ratio"] = pqCpu > 0 ? oursCpu / pqCpu : 0;
}

// The settings shared by most registrations: both row counts, the time given by SetIterationTime,
// and a fixed two iterations instead of a number the library chooses.
void sizes(benchmark::internal::Benchmark* b)
{
  b->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK(BM_Append)->Apply(sizes);
BENCHMARK(BM_LoadFromSql)->Apply(sizes);
BENCHMARK(BM_LoadTextDates)->Arg(100000)->Arg(200000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortText)->Apply(sizes);
BENCHMARK(BM_SortDate)->Apply(sizes);
BENCHMARK(BM_FilterCallback)->Apply(sizes);
BENCHMARK(BM_SortNoCase)->Apply(sizes);
BENCHMARK(BM_FilterExpression)->Apply(sizes);
BENCHMARK(BM_ColumnSum)->Apply(sizes);
BENCHMARK(BM_Locate)->Apply(sizes);
BENCHMARK(BM_BookmarkRoundTrips)->Apply(sizes);
BENCHMARK(BM_PostToSql)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PostToPostgres)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenWithLookupFields)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
  // Qt SQL loads its drivers as plugins and needs an application object for that, so it is created
  // before any benchmark runs.
  QCoreApplication app(argc, argv);
  // Takes the library's own options, such as a benchmark filter, out of the command line before
  // the run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
