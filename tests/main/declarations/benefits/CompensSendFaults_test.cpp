#include "CompensBatches.h"

#include "BenefitFiles.h"
#include "BoxesWhileLocked.h"
#include "CompensFixture.h"
#include "DataModules.h"
#include "FolderTurningReadOnly.h"
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace CompensSendFaultsTest {

// The export folder on a small file system of the case's own (a mount
// namespace of its own), which turns read-only while the send runs and can
// be written again afterwards: as a memory stick whose lock is slid, or a
// network share that turns read-only.
class CompensSendFaults : public CompensCompany {
protected:
  void SetUp() override
  {
    CompensCompany::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    SetQorNow(QDateTime(QDate(2023, 5, 17), QTime(9, 0)));
    if (!folder.mount(exportFolder)) {
      GTEST_SKIP() << "no mount namespace here for a folder that turns read-only";
    }
  }
  void TearDown() override
  {
    SetAgencyInstallObserver({});
    folder.unmount();
    SetQorNow(QDateTime());
    CompensCompany::TearDown();
  }
  void readOnly(bool on) const { folder.readOnly(on); }
  CompensSendSteps steps()
  {
    CompensSendSteps s;
    s.checkRows = [] { return true; };
    s.header = [](CompensHeadData& head) {
      head.sendDate = QDate(2023, 5, 20);
      return true;
    };
    return s;
  }
  QString file(const QString& name) const { return exportFolder + QLatin1Char('/') + name; }
  QString companyFolder() const { return QFileInfo(db().databaseName()).absolutePath(); }
  // The hidden name under which this process keeps the old file of Name.
  QString keptCopy(const QString& name) const { return AgencyKeptCopyName(file(name), ProcessFileTag(), 0); }
  // The four benefit files: "o" the old one, "n" one the send wrote, "-" none.
  QString state() const
  {
    QString s;
    for (const QString& name : fourNames()) {
      const QString path = file(name);
      s += !QFileInfo::exists(path) ? QLatin1Char('-')
                                    : readFile(path) == "old " + name.toLatin1() ? QLatin1Char('o') : QLatin1Char('n');
    }
    return s;
  }
  static QStringList fourNames() { return {PoppFileName(1), PopoFileName(1), PoppFileName(2), PopoFileName(2)}; }
  // What the sends left beside the files: hidden copies, temporary files, journals.
  QStringList leftBehind() const
  {
    QStringList left = QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs |
                                                    QDir::NoDotAndDotDot);
    for (const QString& name : fourNames()) {
      left.removeAll(name);
    }
    for (const QString& name : QDir(companyFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      if (name.startsWith(QLatin1String(".harvane-send-"))) {
        left << name;
      }
    }
    return left;
  }
  void plantOldFiles() const
  {
    for (const QString& name : fourNames()) {
      QFile old(file(name));
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old " + name.toLatin1());
    }
  }
  static QString lines(const QStringList& paths)
  {
    QStringList shown;
    for (const QString& p : paths) {
      shown << QDir::toNativeSeparators(p);
    }
    return shown.join(QLatin1Char('\n'));
  }
  FolderTurningReadOnly folder;
};

// The folder turns read-only right after one of the send's files took its
// name: the agency's files of each type are the batch's or the ones from
// before, as a set, once the folder can be written and the company is opened
// again (or the next send runs); meanwhile the user is told what went, what
// did not and what is left to put in order. The rows are of send type 1 and
// 2, the four old files given up with Yes, unless the row says otherwise.
TEST_F(CompensSendFaults, AFolderThatTurnsReadOnlyAtEachStepLeavesTheBatchsFilesOrTheOldOnes)
{
  struct Case {
    const char* what;
    QList<int> types;          // the send types of the current rows (one row each)
    QString readOnlyAfter;     // the file after whose install the folder turns read-only
    bool nextSend;             // put right by the next send instead of the next opening
    SendOutcome outcome;
    QList<int> batches;
    QString left;              // the four names before anything is put right
    QString after;             // the four names after the opening or the send
    QList<int> exportNos;      // after it
  };
  const Case cases[] = {
      {"type 1's header file in place", {1, 2}, PoppFileName(1), false, SendOutcome::Failed, {}, "nooo", "oooo", {0, 0}},
      {"type 1's header file, the next send", {1, 2}, PoppFileName(1), true, SendOutcome::Failed, {}, "nooo", "nnnn",
       {1, 2}},
      {"type 1's pair in place", {1, 2}, PopoFileName(1), false, SendOutcome::Failed, {1}, "nnoo", "nnoo", {1, 0}},
      {"type 2's header file in place", {1, 2}, PoppFileName(2), false, SendOutcome::Failed, {1}, "nnno", "nnoo",
       {1, 0}},
      {"type 2's pair in place", {1, 2}, PopoFileName(2), false, SendOutcome::Sent, {1, 2}, "nnnn", "nnnn", {1, 2}},
      {"only type 2, the given-up type 1 files", {2}, PopoFileName(2), false, SendOutcome::Sent, {1}, "oonn", "--nn",
       {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_TRUE(folder.mounted());
    for (int t : c.types) {
      addCompens(sickLeave({{QStringLiteral("SendType"), t}}));
    }
    plantOldFiles();
    SetAgencyInstallObserver([&](const QString& path) {
      if (QFileInfo(path).fileName() == c.readOnlyAfter) {
        readOnly(true);
      }
    });
    QuietProcessingMessage.clear();
    ScriptedAnswers::push(mrYes); // the folder's question
    const CompensSendResult r = SendCompens(steps());
    SetAgencyInstallObserver({});
    const QString said = QuietProcessingMessage;
    EXPECT_EQ(r.outcome, c.outcome) << said.toStdString();
    EXPECT_EQ(r.batches, c.batches) << said.toStdString();
    EXPECT_EQ(state(), c.left);

    // What the user is told: the failed write, the files that wait to be put
    // back or removed, and, when a type went before another ended, what went.
    const QString popp1 = file(PoppFileName(1));
    const QString popo1 = file(PopoFileName(1));
    const QString popp2 = file(PoppFileName(2));
    const QString popo2 = file(PopoFileName(2));
    QStringList expected;
    if (c.outcome != SendOutcome::Sent) {
      expected << QStringLiteral("Възникнала е грешка при опит за писане!");
    }
    if (c.readOnlyAfter == PoppFileName(1)) {
      expected << DeclrLeftForLaterMessage({popp1}, false);
    } else if (c.readOnlyAfter == PopoFileName(1)) {
      expected << QStringLiteral("Изпратен е пакет 1. Записани са файловете:\n") + lines({popp1, popo1}) +
                      QStringLiteral("\nДанните с тип на изпращане 2 не са изпратени!\nВ папката остават предишните им "
                                     "файлове:\n") +
                      lines({popp2, popo2}) + QLatin1Char('\n') +
                      DeclrLeftForLaterMessage({keptCopy(PoppFileName(1)), keptCopy(PopoFileName(1))}, true);
    } else if (c.readOnlyAfter == PoppFileName(2)) {
      expected << DeclrLeftForLaterMessage({popp2}, false)
               << QStringLiteral("Изпратен е пакет 1. Записани са файловете:\n") + lines({popp1, popo1}) +
                      QStringLiteral("\nДанните с тип на изпращане 2 не са изпратени!\nВ папката остават предишните им "
                                     "файлове:\n") +
                      lines({popp2, popo2});
    } else if (c.types.size() == 2) {
      expected << QStringLiteral("Операцията завърши успешно!\nЗаписани са файловете:\n") +
                      lines({popp1, popo1, popp2, popo2})
               << DeclrLeftForLaterMessage({keptCopy(PoppFileName(2)), keptCopy(PopoFileName(2))}, true);
    } else {
      expected << QStringLiteral("Операцията завърши успешно!\nЗаписани са файловете:\n") + lines({popp2, popo2})
               << DeclrLeftForLaterMessage({popp1, popo1, keptCopy(PoppFileName(2)), keptCopy(PopoFileName(2))}, true);
    }
    for (const QString& message : expected) {
      EXPECT_TRUE(said.contains(message)) << "missing: " << message.toStdString() << "\nsaid: " << said.toStdString();
    }

    readOnly(false);
    QuietProcessingMessage.clear();
    if (c.nextSend) {
      ScriptedAnswers::push(mrYes);
      EXPECT_EQ(SendCompens(steps()).outcome, SendOutcome::Sent) << QuietProcessingMessage.toStdString();
    } else {
      CompanyOpened();
    }
    EXPECT_EQ(state(), c.after) << QuietProcessingMessage.toStdString();
    EXPECT_EQ(exportNos(), c.exportNos);
    EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Довършено е")))
        << QuietProcessingMessage.toStdString();
  }
}

// A send's progress that writes another copy's type 2 rows file into the
// folder as type 2's rows are written (after type 1 went).
class SecondTypeMeanwhile : public AgencyProgress {
public:
  explicit SecondTypeMeanwhile(QString path) : path_(std::move(path)) {}
  void start(const QString&, int) override { ++starts_; }
  bool step(int) override
  {
    if (starts_ == 2 && !done_) {
      done_ = true;
      QFile appeared(path_);
      EXPECT_TRUE(appeared.open(QIODevice::WriteOnly));
      appeared.write("another copy\r\n");
    }
    return true;
  }
  void finish() override {}

private:
  QString path_;
  int starts_ = 0;
  bool done_ = false;
};

// Type 1 went; a type 2 file another copy wrote meanwhile is asked about
// after the lock, and the user answers No: the batch that went is named with
// its files, beside the type that did not go.
TEST_F(CompensSendFaults, ANoForTheSecondTypeNamesTheBatchThatWent)
{
  addCompens(sickLeave({{QStringLiteral("SendType"), 1}}));
  addCompens(sickLeave());
  SecondTypeMeanwhile meanwhile(file(PopoFileName(2)));
  CompensSendSteps s = steps();
  s.progress = &meanwhile;
  ScriptedAnswers::push(mrNo); // the folder's question after the lock
  QuietProcessingMessage.clear();
  const CompensSendResult r = SendCompens(s);
  EXPECT_EQ(r.outcome, SendOutcome::Declined);
  EXPECT_EQ(r.batches, QList<int>{1});
  EXPECT_EQ(exportNos(), (QList<int>{1, 0}));
  EXPECT_EQ(QuietProcessingMessage.count(QStringLiteral("Изпратен е пакет 1. Записани са файловете:\n") +
                                         lines({file(PoppFileName(1)), file(PopoFileName(1))}) +
                                         QStringLiteral("\nДанните с тип на изпращане 2 не са изпратени!")),
            1)
      << QuietProcessingMessage.toStdString();
  EXPECT_EQ(readFile(file(PopoFileName(2))), QByteArray("another copy\r\n"));
}

// A folder (or anything else) at the name a send's journal would take: the
// send takes the next name and goes.
TEST_F(CompensSendFaults, AFolderAtTheJournalsNameIsPassedOver)
{
  addCompens(sickLeave());
  QStringList planted;
  for (int n = 1; n <= 20; ++n) {
    const QString name = QStringLiteral(".harvane-send-%1-%2").arg(ProcessFileTag()).arg(n);
    ASSERT_TRUE(QDir(companyFolder()).mkdir(name));
    planted << name;
  }
  const CompensSendResult r = SendCompens(steps());
  EXPECT_EQ(r.outcome, SendOutcome::Sent) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(exportNos(), QList<int>{1});
  for (const QString& name : planted) {
    EXPECT_TRUE(QFileInfo(companyFolder() + QLatin1Char('/') + name).isDir());
  }
}

// Writing a sent batch again asks the folder's one question, on the screen
// as the user meets it, and writes over every file it gave up.
TEST_F(CompensSendFaults, WritingABatchAgainAsksTheFoldersQuestionOnly)
{
  exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"Status\") values (1, 1)"));
  addCompens(sickLeave({{QStringLiteral("ExportNo"), 1}}));
  plantOldFiles();
  ScopedSqlite other(db().databaseName());
  ASSERT_TRUE(other.isOpen());
  QuietProcessing = false;
  AgencyWriteResult written = AgencyWriteResult::Stopped;
  {
    const BoxesWhileLocked user(other.db());
    written = WriteCompensBatchAgain(1);
    QuietProcessing = true;
    const QStringList questions = user.shown().filter(QStringLiteral("?"));
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("В папката \"%1/\" съшествуват данни. Да се презапише ли върху тях? [free]")
                              .arg(exportFolder)})
        << user.shown().join(QLatin1Char('\n')).toStdString();
  }
  EXPECT_EQ(written, AgencyWriteResult::Written);
  EXPECT_EQ(state(), QStringLiteral("--nn"));
}

// Writing a sent batch again through a folder that turns read-only right
// after its header file took its name: the data file cannot follow and the
// header file cannot be given back. Nothing is sent, so no journal finishes
// it later: the user is told which file was not put back.
TEST_F(CompensSendFaults, WritingABatchAgainNamesTheFileThatWasNotPutBack)
{
  exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"Status\") values (1, 1)"));
  addCompens(sickLeave({{QStringLiteral("ExportNo"), 1}}));
  plantOldFiles();
  SetAgencyInstallObserver([&](const QString& path) {
    if (QFileInfo(path).fileName() == PoppFileName(2)) {
      readOnly(true);
    }
  });
  QuietProcessingMessage.clear();
  ScriptedAnswers::push(mrYes); // the folder's question
  const AgencyWriteResult written = WriteCompensBatchAgain(1);
  SetAgencyInstallObserver({});
  const QString said = QuietProcessingMessage;
  EXPECT_NE(written, AgencyWriteResult::Written);
  EXPECT_EQ(state(), QStringLiteral("oono"));
  EXPECT_TRUE(said.contains(lines({file(PoppFileName(2))}))) << said.toStdString();
  readOnly(false);
}

} // namespace CompensSendFaultsTest
