// The sends of Declaration 3, Declaration 6 and the contract notifications
// over 100 000 generated current rows of a fresh company database,
// offscreen, each as the user runs it: the check where the kind has one (the
// contracts), the file under the progress window, the marking of the rows.
// The rows are made current again after each send, outside the time. The
// first send's file is compared byte for byte with the same file made by
// SQLite from the same rows (the line texts built by the query, encoded
// once), and every row must be marked in its batch; the program stops when
// either is not so.
#include "BenchSupport.h"
#include "DeclrBenchSupport.h"
#include "CompanySchema.h"
#include "DataModules.h"
#include "Declr3Batches.h"
#include "Declr3Writer.h"
#include "Declr6Batches.h"
#include "DeclrKindDataForm.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "IdentValidators.h"
#include "LegacyStoreForm.h"
#include "ReferenceData.h"
#include "RegDogBatches.h"
#include "RegDogDataForm.h"
#include "RegDogWriter.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

constexpr int Rows = 100000;

using DeclrBenchSupport::ShownProgress;

sqlite3* handle()
{
  const QVariant h = CompanyDatabase().driver()->handle();
  check(qstrcmp(h.typeName(), "sqlite3*") == 0, "a SQLite company database");
  return *static_cast<sqlite3* const*>(h.constData());
}

// Runs Sql once per row with the row number bound as ?1, in one transaction.
void seed(const char* sql)
{
  sqlite3* db = handle();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK, "the seeding statement");
  for (int i = 0; i < Rows; ++i) {
    sqlite3_bind_int(s, 1, i);
    check(sqlite3_step(s) == SQLITE_DONE, "insert of a row");
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit of the rows");
}

// A fresh company with 100 000 current rows of each kind: Cyrillic texts,
// Nulls, amounts of quarters (exact in binary, so both sides round alike).
struct Company {
  QTemporaryDir dir;
  QString exportFolder;
  Company()
  {
    exportFolder = DeclrBenchSupport::OpenBenchCompany(dir);
    seed("insert into \"Declr3\" (\"Status\", \"Mesec\", \"Godina\", \"VidOsiguren\", \"EGN\", \"FlagEGNxLNCH\", "
         "\"Family\", \"Initials\", \"OtDen\", \"DoDen\", \"Dohod\", \"ProcentVn\", \"CodCorrection\") "
         "values (0, 1 + ?1 % 12, 2019, 1 + ?1 % 3, '7501010010', 0, "
         "case ?1 % 4 when 0 then 'ИВАНОВ' when 1 then 'Петрова' when 2 then 'Smith' else null end, "
         "case ?1 % 3 when 0 then 'ИП' when 1 then 'Г' else null end, 1, 1 + ?1 % 28, "
         "case when ?1 % 7 = 0 then null else 500 + (?1 % 4000) * 0.25 end, 10 + (?1 % 10) * 0.5, "
         "case when ?1 % 5 = 0 then null else 0 end)");
    seed("insert into \"Declr6\" (\"Status\", \"Mesec\", \"Godina\", \"DatePay\", \"KindPay\", \"FlagChange\", "
         "\"VnDOO\", \"VnUchPF\", \"VnDZPO\", \"VnPPF\", \"VnZO\", \"VnFGVRS\", \"DanukZODFL\", \"AvDanukZDDFL\") "
         "values (0, 1 + ?1 % 3, 2019, '2019-0' || (2 + ?1 % 3) || '-25', 1, case when ?1 % 3 = 2 then null else 0 end, "
         "(?1 % 100) * 0.25, 1.5, null, (?1 % 7) * 0.75, 2.25, 0, (?1 % 3) * 0.5, 0.25)");
    seed("insert into \"RegDog\" (\"Status\", \"CodCorrection\", \"TipDoc\", \"EGN\", \"FlagCh\", \"FirstName\", "
         "\"MiddleName\", \"LastName\", \"OsnDog\", \"NomDog\", \"DateSkl\", \"OsnTrV\", \"Srok\", \"KodNKP\", "
         "\"EcAct\", \"KodNKID\", \"EKATTE\", \"DateSklDS\") "
         "values (0, 0, 1, '7501010010', 0, case ?1 % 3 when 0 then 'ИВАН' when 1 then 'МАРИЯ' else 'ПЕТЪР' end, "
         "case when ?1 % 4 = 0 then 'ИВАНОВА' else 'ГЕОРГИЕВ' end, 'ДИМИТРОВ', case when ?1 % 2 = 0 then 1 else 12 end, "
         "'12', '2022-' || substr('0' || (1 + ?1 % 12), -2) || '-09', 1500 + (?1 % 900) * 0.5, "
         "case when ?1 % 2 = 0 then null else '2023-06-30' end, '12345678', 'ТЪРГОВИЯ', '4711', '68134', "
         "case when ?1 % 5 = 0 then '2022-12-01' else null end)");
  }
};

Company& company()
{
  static Company* c = new Company;
  return *c;
}

QByteArray readFile(const QString& path)
{
  QFile f(path);
  check(f.open(QIODevice::ReadOnly), "the file written");
  return f.readAll();
}

// The lines SQLite's query gives, each followed by CR LF, in Windows-1251.
QByteArray sqliteLines(const QString& select)
{
  QSqlQuery q = ExecSql(CompanyDatabase(), select);
  QString text;
  while (q.next()) {
    text += q.value(0).toString();
    text += QStringLiteral("\r\n");
  }
  QStringEncoder encode("windows-1251");
  return encode(text);
}

// "dd,MM,yyyy" of a date column, or two commas for Null.
QString sqlDate(const char* column)
{
  return QStringLiteral("case when \"%1\" is null then ',,' else substr(\"%1\", 9, 2) || ',' || "
                        "substr(\"%1\", 6, 2) || ',' || (0 + substr(\"%1\", 1, 4)) end")
      .arg(QLatin1String(column));
}

QString quotedBulstats(const QString& text)
{
  return QString(text)
      .replace(QStringLiteral("$EMPLOYER"), GetEmployerBulstat())
      .replace(QStringLiteral("$FUND"), GetFundBulstat());
}

// The Declaration 3 file of the current rows as SQLite makes it.
QByteArray declr3Peer()
{
  QByteArray bytes = sqliteLines(quotedBulstats(QStringLiteral(
      "select coalesce(\"Mesec\", '') || ',' || coalesce(\"Godina\", '') || ',\"$EMPLOYER\",' || "
      "coalesce(\"VidOsiguren\", '') || ',' || coalesce(\"EGN\", '') || ',' || coalesce(\"FlagEGNxLNCH\", '') || ',' || "
      "coalesce(\"Family\", '') || ',' || coalesce(\"Initials\", '') || ',' || coalesce(\"OtDen\", '') || ',' || "
      "coalesce(\"DoDen\", '') || ',' || printf('%.2f', coalesce(\"Dohod\", 0)) || ',' || "
      "printf('%.1f', coalesce(\"ProcentVn\", 0)) || ',' || coalesce(\"CodCorrection\", '') || ',\"$FUND\"' "
      "from \"Declr3\" where \"Status\" = 0 order by \"Declr3\"")));
  WinToDos(bytes);
  return bytes;
}

// The contract notifications' file of the current rows as SQLite makes it.
QByteArray regDogPeer()
{
  return sqliteLines(quotedBulstats(
      QStringLiteral("select coalesce(\"CodCorrection\", '') || ',' || coalesce(\"TipDoc\", '') || ',\"$EMPLOYER\",\"' || "
                     "coalesce(\"EGN\", '') || '\",' || coalesce(\"FlagCh\", '') || ',\"' || upper(coalesce(\"FirstName\", '')) || "
                     "'\",\"' || coalesce(\"MiddleName\", '') || '\",\"' || coalesce(\"LastName\", '') || '\",' || "
                     "case when length(\"OsnDog\") = 1 then '0' || \"OsnDog\" else coalesce(\"OsnDog\", '') end || ',' || "
                     "%1 || ',' || %2 || ',' || coalesce(printf('%.15g', \"OsnTrV\"), '') || ',' || %3 || ',\"' || "
                     "coalesce(\"KodNKP\", '') || '\",\"' || coalesce(\"KodNKID\", '') || '\",\"' || coalesce(\"EKATTE\", '') || "
                     "'\",' || %4 || ',\"$FUND\"' from \"RegDog\" where \"Status\" = 0 order by \"RegDog\"")
          .arg(sqlDate("DateSkl"), sqlDate("DateSklDS"), sqlDate("Srok"), sqlDate("DatePrek"))));
}

// The Declaration 6 file of the current rows as SQLite makes it: the first
// four groups, a zero sum empty, then the end byte.
QByteArray declr6Peer()
{
  QString sums;
  for (const char* a : kDeclr6Amounts)
    sums += QStringLiteral(" || ',' || case when coalesce(sum(\"%1\"), 0) = 0 then '' else printf('%.2f', sum(\"%1\")) end")
                .arg(QLatin1String(a));
  QSqlQuery q = ExecSql(CompanyDatabase(),
                        QStringLiteral("select coalesce(\"Mesec\", '') || ',' || coalesce(\"Godina\", '') || ',' || "
                                       "coalesce(substr(\"DatePay\", 9, 2) || '/' || substr(\"DatePay\", 6, 2) || '/' || "
                                       "substr(\"DatePay\", 1, 4), '') || ',' || coalesce(\"FlagChange\", '') || ',' || "
                                       "coalesce(\"KindPay\", '')") +
                            sums +
                            QStringLiteral(" from \"Declr6\" where \"Status\" = 0 group by \"Godina\", \"Mesec\", "
                                           "\"DatePay\", \"KindPay\", \"FlagChange\" order by \"Godina\", \"Mesec\", "
                                           "\"DatePay\", \"KindPay\", \"FlagChange\" limit 4"));
  QString line = QStringLiteral("\"%1\",\"\",0,\"\",\"\",\"\"").arg(GetEmployerBulstat());
  int groups = 0;
  while (q.next()) {
    line += QLatin1Char(',') + q.value(0).toString();
    ++groups;
  }
  for (; groups < 4; ++groups)
    line += QString(13, QLatin1Char(','));
  line += QStringLiteral(",\"%1\"\r\n").arg(GetFundBulstat());
  QStringEncoder encode("windows-1251");
  return QByteArray(encode(line)) + char(26);
}

struct KindSend {
  const char* table;    // also the key column
  const char* fileName; // in the export folder
  std::function<DeclrSendResult(AgencyProgress&)> send;
  std::function<QByteArray()> peer;
  std::function<void()> afterReset = [] {}; // outside the time, once the rows are current again
};

// Sends the kind's current rows repeatedly with the progress window; the
// first file is compared with the peer's, every send must mark every row.
void sendRepeatedly(benchmark::State& state, const KindSend& kind)
{
  Company& c = company();
  const QString path = c.exportFolder + QLatin1Char('/') + QLatin1String(kind.fileName);
  const QString table = QLatin1Char('"') + QLatin1String(kind.table) + QLatin1Char('"');
  double total = 0;
  bool compared = false;
  for (auto _ : state) {
    QFile::remove(path);
    const int batchNo = SqlScalar(CompanyDatabase(), QStringLiteral("select coalesce(max(\"ExportNo\"), 0) from ") + table)
                            .toInt() + 1;
    ShownProgress progress;
    const double t0 = cpuNow();
    const DeclrSendResult r = kind.send(progress);
    const double t1 = cpuNow();
    if (r.outcome != SendOutcome::Sent || r.batchNo != batchNo)
      std::fprintf(stderr, "\nsend of %s: outcome %d, batch %d (expected %d): %s\n", kind.table, int(r.outcome),
                   r.batchNo, batchNo, qPrintable(QuietProcessingMessage));
    check(r.outcome == SendOutcome::Sent && r.batchNo == batchNo, "the send");
    check(SqlScalar(CompanyDatabase(),
                    QStringLiteral("select count(*) from %1 where \"Status\" = 1 and \"ExportNo\" = ?").arg(table),
                    {batchNo})
                  .toInt() == Rows,
          "every row marked sent in its batch");
    ExecSql(CompanyDatabase(), QStringLiteral("update %1 set \"Status\" = 0, \"ExportNo\" = null, \"DateIzp\" = null")
                                   .arg(table));
    kind.afterReset();
    if (!compared) {
      const QByteArray ours = readFile(path);
      const QByteArray peer = kind.peer();
      if (ours != peer) {
        qsizetype at = 0;
        while (at < ours.size() && at < peer.size() && ours[at] == peer[at])
          ++at;
        std::fprintf(stderr, "\n%s differs at byte %lld: ours \"%s\", SQLite's \"%s\"\n", kind.fileName,
                     qlonglong(at), ours.mid(std::max<qsizetype>(0, at - 40), 80).toHex(' ').constData(),
                     peer.mid(std::max<qsizetype>(0, at - 40), 80).toHex(' ').constData());
      }
      check(ours == peer, "the file as SQLite makes it from the same rows");
      state.counters["lines"] = double(ours.count("\r\n"));
      state.counters["checksum"] = double(qChecksum(QByteArrayView(ours)));
      compared = true;
    }
    total += t1 - t0;
    state.SetIterationTime(t1 - t0);
  }
  state.counters["rows_per_s"] = double(Rows) * double(state.iterations()) / total;
  state.counters["ms"] = total * 1000 / double(state.iterations());
}

const QDate kSendDate(2020, 2, 10);

void BM_SendDeclr3(benchmark::State& state)
{
  sendRepeatedly(state, {"Declr3", kDeclr3FileName,
                         [](AgencyProgress& progress) {
                           Declr3SendSteps steps;
                           steps.sendDate = [] { return kSendDate; };
                           steps.progress = &progress;
                           return SendDeclr3(steps);
                         },
                         declr3Peer});
}
BENCHMARK(BM_SendDeclr3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// One line of at most four groups: no progress window, the grouping and the
// marking of the groups are the work.
void BM_SendDeclr6(benchmark::State& state)
{
  sendRepeatedly(state, {"Declr6", kDeclr6FileName,
                         [](AgencyProgress&) {
                           Declr6SendSteps steps;
                           steps.sendDate = [] { return kSendDate; };
                           return SendDeclr6(steps);
                         },
                         declr6Peer});
}
BENCHMARK(BM_SendDeclr6)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The contracts' send with the form's check of every row (no findings in
// these rows) under the window, as from the form's menu.
void BM_SendRegDog(benchmark::State& state)
{
  company();
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  form->show();
  form->makeProgress = [] { return std::make_unique<ShownProgress>(); };
  TDeclrKindData* f = form.get();
  sendRepeatedly(state, {"RegDog", kRegDogFileName,
                         [f](AgencyProgress& progress) {
                           RegDogSendSteps steps;
                           bool clean = true;
                           steps.checkRows = [f, &clean] { return clean = f->CheckAll(false); };
                           steps.showErrors = [] {};
                           steps.hideErrors = [] {};
                           steps.sendDate = [] { return kSendDate; };
                           steps.progress = &progress;
                           const DeclrSendResult r = SendRegDog(steps);
                           if (!clean) {
                             const DeclrErrorItem& e = f->GroupBox1->errors().constFirst();
                             std::fprintf(stderr, "\n%lld findings, the first: %s %s %s\n",
                                          qlonglong(f->GroupBox1->errors().size()), qPrintable(e.location),
                                          qPrintable(e.label), qPrintable(e.message));
                           }
                           check(clean, "no findings in valid rows");
                           return r;
                         },
                         regDogPeer, [f] {
                           f->table.close();
                           f->table.open();
                           check(f->table.recordCount() == Rows, "every row current again");
                         }});
}
BENCHMARK(BM_SendRegDog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv);
}
