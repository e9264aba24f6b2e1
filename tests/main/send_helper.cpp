// Another running copy that sends Declaration 1 - 2015 rows of one company:
// arguments program folder, company folder, export folder (the company's
// export setting), a tag and a
// number of rounds. Each round adds two current rows (surnames "<tag>-<round>-<n>")
// and sends every current row with quiet processing, then keeps a copy of
// the file it wrote (taken while the send still holds its lock) as
// "batch-<number>.txt" in the export folder and prints
// "sent <number> <rows>", "empty" when the other copy sent its rows, or
// the outcome and the messages. Two further arguments make a send slow: the
// milliseconds it spends on each row of its file (it prints "writing" as it
// starts the file) and those it holds the company's data after the file took
// its name (it prints "holding" then; -N kills it as the N-th file takes its
// name). A ninth argument, the folder of the appendix 15 library, makes each
// round send the company's current benefit rows instead (no rows added), and
// print "sent <batch numbers>".
#include "CompensBatches.h"
#include "DataModules.h"
#include "Declr12015Batches.h"
#include "ExportFuncBind.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "SqlHelpers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

class NoProgress : public AgencyProgress {
public:
  explicit NoProgress(int stepMs) : stepMs_(stepMs) {}
  void start(const QString&, int) override
  {
    if (stepMs_ > 0) {
      std::printf("writing\n");
      std::fflush(stdout);
    }
  }
  // Each row takes its milliseconds, until the test says (a line on the
  // standard input) that it is done with the copy's slow file: the rows
  // after that are written at once.
  bool step(int) override
  {
    if (!released_ && stepMs_ > 0) {
      released_ = releasedWithin(stepMs_);
    }
    return true;
  }
  void finish() override {}

private:
  // Waits at most ms for the test's line; true when it came.
  static bool releasedWithin(int ms)
  {
    const QDeadlineTimer deadline(ms);
    for (;;) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&input, 1, int(deadline.remainingTime()));
      if (ready == 0) {
        return false;
      }
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      char c = 0;
      if (ready > 0 && ::read(STDIN_FILENO, &c, 1) == 1) {
        return true;
      }
      // The input closed or failed: the step takes its whole time.
      QThread::msleep(static_cast<unsigned long>(deadline.remainingTime()));
      return false;
    }
  }

  int stepMs_;
  bool released_ = false;
};

} // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 6 && args.size() != 8 && args.size() != 9) {
    return 2;
  }
  const int stepMs = args.size() >= 8 ? args[6].toInt() : 0;
  const int holdMs = args.size() >= 8 ? args[7].toInt() : 0;
  const bool benefits = args.size() == 9;
  if (benefits) {
    SetLibraryFolder(args[8]);
  }
  int installs = 0;
  QuietProcessing = true;
  InitProgramFolder(args[1]);
  PointCompanyDatabase(args[2]);
  const QString exportFolder = args[3];
  const QString tag = args[4];
  const int rounds = args[5].toInt();
  NoProgress progress(stepMs);
  QByteArray installed;
  SetAgencyInstallObserver([&](const QString& path) {
    QFile f(path);
    installed = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (holdMs < 0 && ++installs == -holdMs) {
      // Killed between the file taking its name and the commit.
      std::fflush(stdout);
      ::raise(SIGKILL);
    }
    if (holdMs > 0) {
      std::printf("holding\n");
      std::fflush(stdout);
      QThread::msleep(holdMs);
    }
  });
  for (int round = 0; round < rounds; ++round) {
    if (benefits) {
      ScriptedAnswers::clear();
      ScriptedAnswers::push(mrYes); // the overwrite question of the benefit files
      CompensSendSteps steps;
      steps.progress = &progress;
      const CompensSendResult r = SendCompens(steps);
      QStringList numbers;
      for (int no : r.batches) {
        numbers << QString::number(no);
      }
      if (r.outcome == SendOutcome::Sent) {
        std::printf("sent %s\n", numbers.join(QLatin1Char(' ')).toUtf8().constData());
      } else {
        std::printf("outcome %d\n%s\n", int(r.outcome), QuietProcessingMessage.toUtf8().constData());
      }
      std::fflush(stdout);
      continue;
    }
    for (int n = 0; n < 2; ++n) {
      ExecSql(CompanyDatabase(),
              QStringLiteral("insert into \"Declr1_2015\" (\"Status\", \"ExportNo\", \"F1\", \"F2\", \"F6\") "
                             "values (0, 0, 1, 2019, ?)"),
              {QStringLiteral("%1-%2-%3").arg(tag).arg(round).arg(n)});
    }
    ScriptedAnswers::clear();
    // The overwrite question of the file's name, asked again when the other
    // copy's send made this copy's file stale and it is written anew.
    ScriptedAnswers::push(mrYes);
    ScriptedAnswers::push(mrYes);
    Declr12015SendSteps steps;
    steps.progress = &progress;
    const Declr12015SendResult r = SendDeclr12015(steps);
    if (r.outcome == SendOutcome::Sent) {
      QFile copy(exportFolder + QStringLiteral("/batch-%1.txt").arg(r.batchNo));
      if (!copy.open(QIODevice::NewOnly) || copy.write(installed) != installed.size()) {
        std::printf("batch file %d twice\n", r.batchNo);
      }
      std::printf("sent %d %d\n", r.batchNo, r.rows);
    } else if (r.outcome == SendOutcome::Empty) {
      std::printf("empty\n"); // the other copy sent this copy's rows already
    } else {
      std::printf("outcome %d\n%s\n", int(r.outcome), QuietProcessingMessage.toUtf8().constData());
    }
    std::fflush(stdout);
  }
  CloseAllDatabases();
  return 0;
}
