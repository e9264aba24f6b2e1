// Declaration 1 - 2015 over 100 000 generated valid rows of a fresh company
// database, offscreen: opening the current-data form, checking every row,
// writing the agency file and sending (check, file, marking the rows), each
// under the progress window as the user sees it. Each step's result is
// checked once (no findings, one line per row, every row marked) and the
// program stops when it is not what the rows must give.
#include "BenchSupport.h"
#include "DeclrBenchSupport.h"
#include "CompanySchema.h"
#include "DataModules.h"
#include "Declr12015Batches.h"
#include "Declr12015DataForm.h"
#include "Declr12015Writer.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ImportRun.h"
#include "LegacyStoreForm.h"
#include "SqlHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int Rows = 100000;

// CPU time of this thread (user and system), so the figures hold on a shared machine.
struct Clock {
  static double now()
  {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }
};
double seconds(double a, double b) { return b - a; }

void check(bool ok, const char* what)
{
  if (!ok) {
    std::fprintf(stderr, "\nRESULT NOT AS EXPECTED: %s\n", what);
    std::abort();
  }
}

using DeclrBenchSupport::ShownProgress;

struct Company {
  QTemporaryDir dir;
  QString exportFolder;
  Company()
  {
    exportFolder = DeclrBenchSupport::OpenBenchCompany(dir);
    addRows();
  }
  // Valid rows of 2019 with varied names and amounts.
  static void addRows()
  {
    const QVariant h = CompanyDatabase().driver()->handle();
    check(qstrcmp(h.typeName(), "sqlite3*") == 0, "a SQLite company database");
    sqlite3* db = *static_cast<sqlite3* const*>(h.constData());
    static const char* names[] = {"ИВАНОВ", "ПЕТРОВА", "ГЕОРГИЕВ", "ДИМИТРОВА", "СТОЯНОВ", "НИКОЛОВА"};
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into \"Declr1_2015\" (\"Status\", \"ExportNo\", \"F1\", \"F2\", \"F4\", \"F5\", "
                       "\"F6\", \"F7\", \"F8\", \"F20\", \"F36\", \"F37\", \"F56\") "
                       "values (0, 0, ?, 2019, '7501010010', 0, ?, 'ИП', 1, 22, ?, ?, 0)",
                       -1, &s, nullptr);
    for (int i = 0; i < Rows; ++i) {
      sqlite3_bind_int(s, 1, 1 + i % 12);
      sqlite3_bind_text(s, 2, names[i % 6], -1, SQLITE_STATIC);
      sqlite3_bind_double(s, 3, 700 + (i % 5000) * 0.37);
      sqlite3_bind_double(s, 4, 5 + (i % 300) * 0.05);
      check(sqlite3_step(s) == SQLITE_DONE, "insert of a row");
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit of the rows");
  }
};

Company& company()
{
  static Company* c = new Company;
  return *c;
}

void rate(benchmark::State& state, double secondsTotal)
{
  state.counters["rows_per_s"] = double(Rows) * double(state.iterations()) / secondsTotal;
}

void BM_FormOpen(benchmark::State& state)
{
  company();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto form = std::make_unique<TDeclr12015Data>();
    form->show();
    QApplication::processEvents();
    const auto t1 = Clock::now();
    check(form->tblDeclr12015.recordCount() == Rows, "every current row in the form");
    total += seconds(t0, t1);
    state.SetIterationTime(seconds(t0, t1));
  }
  rate(state, total);
}

void BM_Checks(benchmark::State& state)
{
  company();
  TDeclr12015Data form;
  form.show();
  form.makeProgress = [] { return std::make_unique<ShownProgress>(); };
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool clean = form.CheckAllRows(false);
    const auto t1 = Clock::now();
    check(clean, "no findings in valid rows");
    total += seconds(t0, t1);
    state.SetIterationTime(seconds(t0, t1));
  }
  rate(state, total);
}

void BM_Write(benchmark::State& state)
{
  Company& c = company();
  double total = 0;
  for (auto _ : state) {
    const QString path = c.exportFolder + QStringLiteral("/") + Declr12015FileName(2019);
    QFile::remove(path);
    ShownProgress progress;
    QList<int> ids;
    const auto t0 = Clock::now();
    const AgencyWriteResult r = WriteDeclr12015File(0, &ids, &progress);
    const auto t1 = Clock::now();
    check(r == AgencyWriteResult::Written && ids.size() == Rows, "the file written");
    QFile f(path);
    check(f.open(QIODevice::ReadOnly) && f.readAll().count("\r\n") == Rows, "one line per row");
    total += seconds(t0, t1);
    state.SetIterationTime(seconds(t0, t1));
  }
  rate(state, total);
}

// A progress that shows nothing: the send's own work without the window.
class NoProgress : public AgencyProgress {
public:
  void start(const QString&, int) override {}
  bool step(int) override { return true; }
  void finish() override {}
};

// One whole send of the current rows (checks, file, marking) with the given
// progress; the rows are made current again afterwards, outside the time.
double timedSend(Company& c, TDeclr12015Data& form, AgencyProgress& progress)
{
  const int batchNo = GetDeclr12015MaxExportNo(CompanyDatabase()) + 1;
  QFile::remove(c.exportFolder + QStringLiteral("/") + Declr12015FileName(2019));
  Declr12015SendSteps steps;
  steps.checkRows = [&form] { return form.CheckAllRows(false); };
  steps.showErrors = [] {};
  steps.hideErrors = [] {};
  steps.sendDate = [] { return QDate(2020, 2, 10); };
  steps.progress = &progress;
  const auto t0 = Clock::now();
  const Declr12015SendResult r = SendDeclr12015(steps);
  const auto t1 = Clock::now();
  if (r.outcome != SendOutcome::Sent || r.rows != Rows || r.batchNo != batchNo)
    std::fprintf(stderr, "\nsend: outcome %d, %d rows, batch %d (expected %d): %s\n", int(r.outcome), r.rows,
                 r.batchNo, batchNo, qPrintable(QuietProcessingMessage));
  check(r.outcome == SendOutcome::Sent && r.rows == Rows && r.batchNo == batchNo, "the send");
  check(SqlScalar(CompanyDatabase(),
                  QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 1 and \"ExportNo\" = ?"),
                  {batchNo})
                .toInt() == Rows,
        "every row marked sent in its batch");
  ExecSql(CompanyDatabase(), QStringLiteral("update \"Declr1_2015\" set \"Status\" = 0, \"ExportNo\" = 0"));
  form.tblDeclr12015.close();
  form.tblDeclr12015.open();
  check(form.tblDeclr12015.recordCount() == Rows, "every row current again");
  return seconds(t0, t1);
}

// The send as the user runs it, with the progress window shown, against the
// same send with a progress that shows nothing (the peer): the ratio is what
// the window costs, and must not grow with the machine's load. The rows are
// made current again after each send, so the send repeats.
void BM_Send(benchmark::State& state)
{
  Company& c = company();
  TDeclr12015Data form;
  form.show();
  form.makeProgress = [] { return std::make_unique<ShownProgress>(); };
  double shown = 0, quiet = 0;
  for (auto _ : state) {
    ShownProgress progress;
    const double a = timedSend(c, form, progress);
    form.makeProgress = [] { return std::make_unique<NoProgress>(); };
    NoProgress none;
    const double b = timedSend(c, form, none);
    form.makeProgress = [] { return std::make_unique<ShownProgress>(); };
    shown += a;
    quiet += b;
    state.SetIterationTime(a);
  }
  rate(state, shown);
  state.counters["ours_ms"] = shown * 1000 / double(state.iterations());
  state.counters["quiet_ms"] = quiet * 1000 / double(state.iterations());
  state.counters["ratio"] = shown / quiet;
}

// The columns of a Declaration 1 - 2015 line of 2019, in the file's order
// (nullptr: the employer's and the fund's identifiers, not imported).
std::vector<const char*> lineColumns2019()
{
  static const char* names[] = {"F1",  "F2",  nullptr, "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11",
                                "F12", "F13", "F14",   "F15", "F16", "F17", "F18", "KodPrekOsig", "F19", "F20",
                                "F21", "F22", "F23",   "DniNeplOtpOsigStaj", "F24", "F25", "F26", "F27", "F28",
                                "F29", "F30", "F31",   "F32", "F36", "F37", "F38", "F39", "F40", "F41", "F42",
                                "F43", "F44", "F45",   "F46", "F47", "F48", "F49", "F50", "F51", "F54", "F55",
                                "F56", nullptr};
  return {std::begin(names), std::end(names)};
}

// SQLite's own import of the file: each line split at its commas (quoted
// texts decoded from Windows-1251), one prepared insert per line in one
// transaction, into a table made like the company's.
void sqliteImport(sqlite3* db, const QByteArray& file)
{
  const std::vector<const char*> cols = lineColumns2019();
  QByteArray sql = "insert into \"ImportPeer\" (\"Status\", \"ExportNo\"";
  QByteArray marks = "0, 0";
  for (const char* c : cols)
    if (c) {
      sql += QByteArray(", \"") + c + '"';
      marks += ", ?";
    }
  sql += ") values (" + marks + ")";
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), -1, &ins, nullptr);
  QStringDecoder decode("windows-1251");
  const char* p = file.constData();
  const char* end = p + file.size();
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    const char* lineEnd = eol ? eol : end;
    if (lineEnd > p && lineEnd[-1] == '\r')
      --lineEnd;
    int bind = 0;
    for (const char* c : cols) {
      const char* f = p;
      const char* fEnd;
      bool quoted = f < lineEnd && *f == '"';
      if (quoted) {
        fEnd = static_cast<const char*>(std::memchr(f + 1, '"', std::size_t(lineEnd - f - 1)));
        p = fEnd + 1;
        ++f;
      } else {
        fEnd = static_cast<const char*>(std::memchr(f, ',', std::size_t(lineEnd - f)));
        if (!fEnd)
          fEnd = lineEnd;
        p = fEnd;
      }
      if (p < lineEnd && *p == ',')
        ++p;
      if (!c)
        continue;
      ++bind;
      if (fEnd == f)
        sqlite3_bind_null(ins, bind);
      else if (quoted) {
        const QString t = decode(QByteArrayView(f, fEnd - f));
        sqlite3_bind_text16(ins, bind, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
      } else
        sqlite3_bind_text(ins, bind, f, int(fEnd - f), SQLITE_STATIC);
    }
    check(sqlite3_step(ins) == SQLITE_DONE, "SQLite's insert of a line");
    sqlite3_reset(ins);
    p = eol ? eol + 1 : end;
  }
  sqlite3_finalize(ins);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "SQLite's commit");
}

// The peer's table made like the company's table: the same columns, the
// same generated key and the same indexes (what the database maintains per row).
void peerTableLike(const QString& table, const QString& peer)
{
  QSqlQuery q = ExecSql(CompanyDatabase(),
                        QStringLiteral("select \"sql\" from sqlite_master where \"tbl_name\" = ? and \"sql\" is not null "
                                       "order by \"type\" desc"),
                        {table});
  while (q.next()) {
    QString sql = q.value(0).toString();
    sql.replace(QLatin1Char('"') + table + QLatin1Char('"'), QLatin1Char('"') + peer + QLatin1Char('"'));
    sql.replace(QLatin1Char('"') + table + QLatin1Char('_'), QLatin1Char('"') + peer + QLatin1Char('_'));
    sql.replace(QStringLiteral("create table "), QStringLiteral("create table if not exists "), Qt::CaseInsensitive);
    sql.replace(QStringLiteral("create index "), QStringLiteral("create index if not exists "), Qt::CaseInsensitive);
    ExecSql(CompanyDatabase(), sql);
  }
  const QString count = QStringLiteral("select count(*) from sqlite_master where \"tbl_name\" = ?");
  check(SqlScalar(CompanyDatabase(), count, {peer}).toInt() == SqlScalar(CompanyDatabase(), count, {table}).toInt(),
        "the peer's table made like the company's");
}

sqlite3* companyHandle()
{
  const QVariant h = CompanyDatabase().driver()->handle();
  return *static_cast<sqlite3* const*>(h.constData());
}

// The quoted names of the imported columns, comma-separated.
QString columnList(const std::vector<const char*>& columns)
{
  QStringList cols;
  for (const char* col : columns)
    if (col)
      cols << QStringLiteral("\"%1\"").arg(QLatin1String(col));
  return cols.join(QStringLiteral(", "));
}

// Rows of one select that the other lacks.
int rowsMissing(const QString& select, const QString& from)
{
  return SqlScalar(CompanyDatabase(), QStringLiteral("select count(*) from (%1 except %2)").arg(select, from)).toInt();
}

// Each iteration: our import (timed as the iteration, the clearing question
// answered Yes), then the peer's; checks that ours took every line and, in
// the first iteration, that both stored the same; then the counters.
void importAgainstPeer(benchmark::State& state, int lines, const std::function<bool()>& ours,
                       const std::function<void()>& peer, const QString& countOurs, const std::function<bool()>& same)
{
  double oursSeconds = 0, peerSeconds = 0;
  bool first = true;
  for (auto _ : state) {
    ScriptedAnswers::push(mrYes); // the current rows are replaced
    const double t0 = Clock::now();
    const bool imported = ours();
    const double t1 = Clock::now();
    peer();
    const double t2 = Clock::now();
    ScriptedAnswers::clear();
    check(imported, "the import");
    check(SqlScalar(CompanyDatabase(), countOurs).toInt() == lines, "every line imported once");
    if (first)
      check(same(), "the same rows imported by both");
    first = false;
    oursSeconds += seconds(t0, t1);
    peerSeconds += seconds(t1, t2);
    state.SetIterationTime(seconds(t0, t1));
  }
  const double it = double(state.iterations());
  state.counters["ours_ms"] = oursSeconds * 1000 / it;
  state.counters["sqlite_ms"] = peerSeconds * 1000 / it;
  state.counters["ratio"] = oursSeconds / peerSeconds;
  state.counters["rows_per_s"] = double(lines) * it / oursSeconds;
}

// The import of a Declaration 1 - 2015 file (the first lines of the file the
// writer makes of the rows; the argument is their number) into the current
// data, with its progress window, against SQLite's own import of the same
// lines (ours_ms, sqlite_ms, ratio; goal: at most 1.5 at 100 000 lines). The
// first iteration compares every imported value.
void BM_ImportDeclr12015(benchmark::State& state)
{
  Company& c = company();
  const QString written = c.exportFolder + QStringLiteral("/") + Declr12015FileName(2019);
  QFile::remove(written);
  NoProgress none;
  check(WriteDeclr12015File(0, nullptr, &none) == AgencyWriteResult::Written, "the file to import");
  const QString path = c.dir.filePath(QStringLiteral("import.txt"));
  QFile::remove(path);
  check(QFile::copy(written, path), "the file to import copied");
  QFile in(path);
  check(in.open(QIODevice::ReadOnly), "the file to import read");
  const int lines = int(state.range(0));
  QByteArray bytes = in.readAll();
  qsizetype cut = 0;
  for (int n = 0; n < lines; ++n)
    cut = bytes.indexOf('\n', cut) + 1;
  bytes.truncate(cut);
  in.close();
  check(in.open(QIODevice::WriteOnly | QIODevice::Truncate) && in.write(bytes) == bytes.size(), "the lines to import");
  in.close();
  sqlite3* db = companyHandle();
  peerTableLike(QStringLiteral("Declr1_2015"), QStringLiteral("ImportPeer"));
  const QString list = columnList(lineColumns2019());
  importAgainstPeer(
      state, lines, [&] { return ImportDeclr12015File(path, kImportWindows); },
      [&] {
        ExecSql(CompanyDatabase(), QStringLiteral("delete from \"ImportPeer\""));
        sqliteImport(db, bytes);
      },
      QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 0"),
      [&] {
        return rowsMissing(QStringLiteral("select %1 from \"Declr1_2015\" where \"Status\" = 0").arg(list),
                           QStringLiteral("select %1 from \"ImportPeer\"").arg(list)) == 0 &&
               SqlScalar(CompanyDatabase(), QStringLiteral("select count(*) from \"ImportPeer\"")).toInt() == lines;
      });
  // The rows of the other benchmarks again.
  ExecSql(CompanyDatabase(), QStringLiteral("delete from \"Declr1_2015\""));
  Company::addRows();
}


// The columns of a tab-separated Intrastat arrivals line (nullptr: not imported).
const std::vector<const char*>& intraStatColumns()
{
  static const std::vector<const char*> cols = {nullptr,       "Kod",        "StranaIzpr",   "StranaPro", "VidSdelka",
                                                "StatProc",    "UslDost",    "VidTransport", "NacTrSredst", "RegionPotr",
                                                "Neto",        "KolDopM",    "Stoinost",     "StatStoinost"};
  return cols;
}

// SQLite's own import of the same tab-separated file: the header row, then
// each line split at its tabs (an empty field null), one prepared insert per
// line in one transaction.
void sqliteImportTab(sqlite3* db, const QByteArray& file)
{
  const std::vector<const char*>& cols = intraStatColumns();
  QByteArray sql = "insert into \"IntraStatPeer\" (\"ExportNo\"";
  QByteArray marks = "0";
  for (const char* c : cols)
    if (c) {
      sql += QByteArray(", \"") + c + '"';
      marks += ", ?";
    }
  sql += ") values (" + marks + ")";
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  check(sqlite3_exec(db, "insert into \"IntraStatPeerExp\" values (0, 2021, 3, 1, 0, 0)", nullptr, nullptr, nullptr) ==
            SQLITE_OK,
        "SQLite's header row");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), -1, &ins, nullptr);
  const char* p = file.constData();
  const char* end = p + file.size();
  p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p))) + 1; // past the header
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    const char* lineEnd = eol ? eol : end;
    if (lineEnd > p && lineEnd[-1] == '\r')
      --lineEnd;
    int bind = 0;
    for (const char* c : cols) {
      const char* f = p;
      const char* fEnd = static_cast<const char*>(std::memchr(f, '\t', std::size_t(lineEnd - f)));
      if (!fEnd)
        fEnd = lineEnd;
      p = fEnd < lineEnd ? fEnd + 1 : lineEnd;
      if (!c)
        continue;
      ++bind;
      if (fEnd == f)
        sqlite3_bind_null(ins, bind);
      else
        sqlite3_bind_text(ins, bind, f, int(fEnd - f), SQLITE_STATIC);
    }
    check(sqlite3_step(ins) == SQLITE_DONE, "SQLite's insert of a line");
    sqlite3_reset(ins);
    p = eol ? eol + 1 : end;
  }
  sqlite3_finalize(ins);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "SQLite's commit");
}

// The import of a tab-separated Intrastat arrivals file of that many lines
// after its header (kind 6: the header row, then a row per line) against
// SQLite's own import of the same file into tables made like the company's,
// in the same run (ours_ms, sqlite_ms, ratio; goal: at most 1.5 at 100 000
// lines). The first iteration compares every imported value.
void BM_ImportIntraStatTab(benchmark::State& state)
{
  Company& c = company();
  const int lines = int(state.range(0));
  // The header: declaration of March 2021, sequence number 1.
  QByteArray bytes = "DECL\tBG\t123456786\tFIRM\t2021\t3\t1\r\n";
  const char* countries[] = {"DE", "FR", "IT", "AT", "RO", "GR"};
  const char* terms[] = {"EXW", "FCA", "DAP", "DDP"};
  for (int n = 1; n <= lines; ++n) {
    bytes += "x\t" + QByteArray::number(84000000 + n % 9000) + '\t' + countries[n % 6] + '\t' + countries[(n / 6) % 6] +
             "\t11\t" + QByteArray::number(n % 3 + 1) + '\t' + terms[n % 4] + '\t' + QByteArray::number(n % 5 + 1) +
             "\t1\t" + QByteArray::number(10 + n % 28) + '\t' + QByteArray::number(n % 900 + 1) + '\t' +
             (n % 4 ? QByteArray::number(n % 50) : QByteArray()) + '\t' + QByteArray::number(1000 + n % 70000) + '\t' +
             QByteArray::number(1100 + n % 70000) + "\r\n";
  }
  const QString path = c.dir.filePath(QStringLiteral("intrastat.txt"));
  QFile out(path);
  check(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size(), "the file to import");
  out.close();
  peerTableLike(QStringLiteral("IntraStatR"), QStringLiteral("IntraStatPeer"));
  peerTableLike(QStringLiteral("IntraStatRExp"), QStringLiteral("IntraStatPeerExp"));
  sqlite3* db = companyHandle();
  const QString list = columnList(intraStatColumns());
  importAgainstPeer(
      state, lines, [&] { return ImportIntraStatRTabFile(path, kImportWindows); },
      [&] {
        ExecSql(CompanyDatabase(), QStringLiteral("delete from \"IntraStatPeer\""));
        ExecSql(CompanyDatabase(), QStringLiteral("delete from \"IntraStatPeerExp\""));
        sqliteImportTab(db, bytes);
      },
      QStringLiteral("select count(*) from \"IntraStatR\" where \"ExportNo\" = 0"),
      [&] {
        return rowsMissing(QStringLiteral("select %1 from \"IntraStatR\"").arg(list),
                           QStringLiteral("select %1 from \"IntraStatPeer\"").arg(list)) == 0 &&
               rowsMissing(QStringLiteral("select * from \"IntraStatRExp\""),
                           QStringLiteral("select * from \"IntraStatPeerExp\"")) == 0 &&
               SqlScalar(CompanyDatabase(), QStringLiteral("select count(*) from \"IntraStatPeer\"")).toInt() == lines;
      });
}

BENCHMARK(BM_FormOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Checks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Write)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Send)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportDeclr12015)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportIntraStatTab)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv);
}
