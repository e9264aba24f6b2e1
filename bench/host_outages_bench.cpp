// A probe of the host connection's restore under load, not a timing: a
// PostgreSQL server of the probe's own (OwnPostgresServer.h) is stopped and
// started again 30 times, by turns "fast" and "immediate", at random moments
// while one copy runs host operations back to back (log writes, a function
// lock and its release, a form's settings saved). Every reconnection question
// is shown and answered "Опитай пак". After each start the probe waits for an operation that
// began after it to succeed: that outage counts as reconnected. The counters:
// outages, reconnected, questions asked, operations done and failed, log
// entries written twice and log writes that said done but left no entry.
//
//   build/bin/host_outages_bench --benchmark_counters_tabular=true   # about a minute

#include "BenchSupport.h"
#include "GlobalDBU.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "OwnPostgresServer.h"
#include "StoreForm.h"
#include "StoreFormDB.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace HostOutagesBench {

constexpr int Outages = 30;

struct Tally {
  int reconnected = 0;
  int operationsDone = 0;
  int operationsFailed = 0;
  int logWrites = 0;
};

// One host operation of the round; true when it did its work.
bool runOperation(int round, int& logWrites)
{
  try {
    switch (round % 3) {
    case 0:
      if (!LogAdd(7, LogKindErrors, QString(), QStringLiteral("запис %1").arg(round)))
        return false;
      ++logWrites;
      return true;
    case 1: {
      const QString identifier = QStringLiteral("Проба %1").arg(round);
      if (CheckAndLockFunctionality(identifier, 1, identifier))
        return false;
      UnLockFunctionality(identifier, 1);
      return true;
    }
    default: {
      QWidget form;
      form.setProperty("FormClassName", QStringLiteral("OutageProbe"));
      auto* flag = new QCheckBox(&form);
      flag->setObjectName(QStringLiteral("cbFlag"));
      flag->setChecked(round % 2 == 0);
      TStoreForm save(&form);
      save.SaveOptions = {soCheckBoxes, soOther};
      save.OnSave = [round](QStringList& out) { out = QStringList{QString::number(round)}; };
      return save.Save(1);
    }
    }
  } catch (const std::exception&) {
    return false;
  }
}

int scalar(const QString& sql)
{
  QSqlQuery q(PackAdoConnection);
  return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

void BM_HostOutages(benchmark::State& state)
{
  const QString bin = OwnPostgres::serverPrograms();
  BenchSupport::check(!bin.isEmpty(), "initdb and pg_ctl are installed");
  OwnPostgres::Server server;
  QString why;
  BenchSupport::check(server.create(bin, QString(), &why), qPrintable(why));
  {
    QSqlDatabase admin = server.connection(QStringLiteral("admin"), QStringLiteral("postgres"));
    BenchSupport::check(admin.open(), "the server answers");
    QSqlQuery q(admin);
    BenchSupport::check(q.exec(QStringLiteral("CREATE DATABASE harvane_host")), "the host database is made");
  }
  QSqlDatabase::removeDatabase(QStringLiteral("admin"));
  QSqlDatabase db = server.connection(QStringLiteral("host"), QStringLiteral("harvane_host"));
  BenchSupport::check(db.open(), "the host database opens");
  ConfigureConnection(db);
  CreateHostTables(db);
  BenchSupport::check(CreateStoreFormTables(db), "the form tables are made");
  PackAdoConnection = db;
  MainAdoConnection = db;
  OperatorID = 1;
  cmdLogAdd = MakeLogCommand(db, QStringLiteral("ZorvLogAdd"));
  LogStatusSet.set(LogKindErrors);
  bool ended = false;
  SetProcessEndHook([&](int, const QString&) {
    ended = true;
    throw EAbortQor();
  });
  // The driver's words about statements freed on a dead server are expected
  // here by the hundred.
  static std::atomic<int> qtWarnings{0};
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {
    ++qtWarnings;
  });

  // The questions are shown and answered as a user would: the reconnection
  // question with "Опитай пак" a little after it shows (however often it
  // comes while the server is still down), any other box with its first
  // button.
  int questions = 0;
  int otherBoxes = 0;
  QTimer answer;
  answer.setInterval(25);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
      return;
    const QList<QAbstractButton*> buttons = box->buttons();
    if (box->windowTitle() == QStringLiteral("Грешка при свързване")) {
      for (QAbstractButton* button : buttons)
        if (button->property("modalResult").toInt() == mrRetry) {
          ++questions;
          button->click();
          return;
        }
    }
    ++otherBoxes;
    if (!buttons.isEmpty())
      buttons.first()->click();
    else
      box->reject();
  });
  answer.start();

  Tally tally;
  for (auto _ : state) {
    std::atomic<int> restarts{0};
    std::atomic<int> succeededAfter{-1};
    std::atomic<bool> done{false};
    std::atomic<int> reconnected{0};
    std::thread outages([&] {
      std::mt19937 random(146);
      for (int i = 1; i <= Outages; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 300)(random)));
        server.stop(nullptr, i % 2 ? QStringLiteral("fast") : QStringLiteral("immediate"));
        server.start();
        restarts = i;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (succeededAfter < i && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (succeededAfter >= i)
          ++reconnected;
      }
      done = true;
    });
    for (int round = 0; !done && !ended; ++round) {
      const int before = restarts;
      if (runOperation(round, tally.logWrites)) {
        ++tally.operationsDone;
        if (succeededAfter < before)
          succeededAfter = before;
      } else {
        ++tally.operationsFailed;
      }
    }
    outages.join();
    tally.reconnected = reconnected;
  }
  // The last outage may leave the connection to be restored by this read.
  RunHostOperation(db, [] {});
  answer.stop();
  qInstallMessageHandler(previous);
  SetProcessEndHook(nullptr);
  const int twice = scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT \"MsgText\" FROM \"Zorv_Log\" WHERE \"MsgText\" "
                                          "LIKE 'запис %' GROUP BY \"MsgText\" HAVING COUNT(*) > 1) t"));
  const int entries =
      scalar(QStringLiteral("SELECT COUNT(DISTINCT \"MsgText\") FROM \"Zorv_Log\" WHERE \"MsgText\" LIKE 'запис %'"));
  state.counters["outages"] = Outages;
  state.counters["reconnected"] = tally.reconnected;
  state.counters["questions"] = questions;
  state.counters["other_boxes"] = otherBoxes;
  state.counters["done"] = tally.operationsDone;
  state.counters["failed"] = tally.operationsFailed;
  state.counters["written_twice"] = twice;
  state.counters["lost_entries"] = tally.logWrites - entries;
  state.counters["ended"] = ended ? 1 : 0;
  std::printf("%d outages: %d reconnected; %d questions, %d other boxes; %d operations done, %d failed; %d log "
              "entries written twice, %d said done but missing; %d driver warnings%s\n",
              Outages, tally.reconnected, questions, otherBoxes, tally.operationsDone, tally.operationsFailed, twice,
              tally.logWrites - entries, qtWarnings.load(), ended ? "; the program ended" : "");
  PackAdoConnection = QSqlDatabase();
  MainAdoConnection = QSqlDatabase();
  cmdLogAdd = nullptr;
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("host"));
}

BENCHMARK(BM_HostOutages)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace HostOutagesBench

int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
