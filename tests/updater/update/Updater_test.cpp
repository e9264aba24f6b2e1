/*
 * Tests the updater from its settings to the finished installation, and above all what it leaves
 * behind when something fails or it is killed. Most tests build an Installation, let prepare()
 * deliver an update, queue the replies, and then call Start() and RunUpdate() of a TUpdater, or
 * run the step helper or the real updater as a separate process. Snapshots taken before the run
 * are compared with the files afterwards, so an unwanted change to a file shows up even if no
 * check names it. TFailingOps makes chosen file operations fail, while the process runs are killed
 * before a numbered step. The rule behind these tests is that the installation ends as the whole
 * old or the whole new version, with its backups intact.
 */
#include "Updater.h"

#include "FileFlock.h"
#include "GlobalUMessages.h"
#include "UpdaterFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace UpdaterTest {

using namespace UpdaterFixture;

class Update : public ScriptedTest {};

// These texts are compared with whole messages. A successful run that could not renew a backup
// begins with kDone and goes on after it, so there the comparison is with the longer text.
const QString kDone = QStringLiteral("Актуализацията е извършена.");
const QString kFailed = QStringLiteral("Грешка в актуализацията.");
const QString kWrongFile = QStringLiteral("Некоректен файл Заплати.new!");

TEST_F(Update, SettingsAreCheckedInOrderAndTheWindowTextsFollowThem)
{
  struct Case {
    const char* ini; // nullptr: no update.ini
    const char* message;
  };
  // Apart from the case without a file, each entry has one wrong setting and valid ones beside it,
  // so the message names that setting. With no file at all everything is missing and the name is
  // reported, which shows it is checked first. A name of blanks counts as empty, a name with a
  // path in it is refused, and "abc" as a size is treated like 0.
  const Case cases[] = {
      {nullptr, "Program Name is not Valid"},
      {"[Options]\nProgramName=  \nProgramCaption=Заплати\nPDT=1092025\nPS=10\n", "Program Name is not Valid"},
      {"[Options]\nProgramName=../x\nProgramCaption=Заплати\nPDT=1092025\nPS=10\n", "Program Name is not Valid"},
      {"[Options]\nProgramName=Заплати\nPDT=1092025\nPS=10\n", "Program Caption is not Valid"},
      {"[Options]\nProgramName=Заплати\nProgramCaption=Заплати\nPDT=0\nPS=10\n", "Program Date is not Valid"},
      {"[Options]\nProgramName=Заплати\nProgramCaption=Заплати\nPDT=1092025\nPS=0\n", "Program Size is not Valid"},
      {"[Options]\nProgramName=Заплати\nProgramCaption=Заплати\nPDT=1092025\nPS=abc\n", "Program Size is not Valid"},
  };
  for (const Case& c : cases) {
    ScriptedAnswers::clear();
    const QString folder = TestSupport::newTempFolder();
    if (c.ini) {
      put(QDir(folder).filePath(QStringLiteral("update.ini")), c.ini);
    }
    answerAll(2);
    TUpdater updater(folder);
    EXPECT_FALSE(updater.Start());
    // After a failed Start() the other two calls must fail too. All three together give exactly
    // two messages, so the reason is not repeated.
    EXPECT_FALSE(updater.Activate());
    EXPECT_FALSE(updater.RunUpdate());
    EXPECT_EQ(ScriptedAnswers::answered(),
              QStringList({QString::fromUtf8(c.message),
                           QStringLiteral("Настройката на програмата за \"UPDATE\" е невалидна!")}))
        << (c.ini ? c.ini : "no file");
  }

  // The replies and messages of the last faulty case are dropped before the valid one, which must
  // run without a message.
  ScriptedAnswers::clear();
  Installation inst(2, 6);
  inst.prepare();
  TUpdater updater(inst.updates);
  ASSERT_TRUE(updater.Start());
  ASSERT_TRUE(updater.Activate());
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
  EXPECT_EQ(updater.Caption(), QStringLiteral("Актуализация на \"Заплати\" (Update)"));
  // The version is that of the delivered program, 2.7, while 2.6 is installed.
  EXPECT_EQ(updater.Label(), QStringLiteral("Актуализация на \"Заплати\" с версия 2.7 от 01.09.2025"));
}

TEST_F(Update, TheDateIsPaddedToEightDigits)
{
  // As a number the date loses its leading zero: 1092002 has seven digits, is padded to 01092002
  // and splits into 01, 09 and 2002. 30092002 already has eight and is split as it is.
  const std::pair<int, const char*> cases[] = {{1092002, "01.09.2002"}, {30092002, "30.09.2002"}, {1012025, "01.01.2025"}};
  for (const auto& [pdt, text] : cases) {
    EXPECT_EQ(TUpdater::DateText(pdt), QString::fromLatin1(text)) << pdt;
  }
}

TEST_F(Update, InstalledVersionDecides)
{
  struct Case {
    int major, minor;
    int answer; // of the same-version question; 0: none asked
    const char* message; // nullptr: the update runs
  };
  // The delivered version is 2.7. The major number decides first: 3.0 is newer although its minor
  // 0 is below 7, and 1.9 is older although 9 is above 7. Only equal versions lead to a question,
  // and there the reply decides.
  const Case cases[] = {{2, 8, 0, "Имате по-нова версия на Заплати!"},
                        {3, 0, 0, "Имате по-нова версия на Заплати!"},
                        {2, 7, mrNo, nullptr},
                        {2, 7, mrYes, nullptr},
                        {2, 6, 0, nullptr},
                        {1, 9, 0, nullptr},
                        {65536 + 2, 8, 0, "Имате по-нова версия на Заплати!"}}; // 16-bit: 2.8
  for (const Case& c : cases) {
    ScriptedAnswers::clear();
    Installation inst(c.major, c.minor);
    inst.prepare();
    // Taken after prepare(), so the delivered files are part of it and must also survive a run
    // that changes nothing.
    const auto before = inst.snapshot();
    if (c.answer) {
      // The reply to the question goes in before the general ones, so that the question, which
      // comes first, receives it.
      ScriptedAnswers::push(c.answer);
    }
    answerAll(3);
    TUpdater updater(inst.updates);
    ASSERT_TRUE(updater.Start());
    const bool ran = updater.RunUpdate();
    const QString question = QStringLiteral("Имате същата версия на \"Заплати\". Искате ли да продължите с актуализацията?");
    // The list is built in the order of the messages. For 2.7 with No it holds just the question,
    // with Yes the question and then kDone, and for 2.8 just the refusal.
    QStringList expected;
    if (c.answer) {
      expected << question;
    }
    if (c.message) {
      expected << QString::fromUtf8(c.message);
    } else if (c.answer != mrNo) {
      expected << kDone;
    }
    EXPECT_EQ(ScriptedAnswers::answered(), expected) << c.major << "." << c.minor;
    const bool updates = !c.message && c.answer != mrNo;
    EXPECT_EQ(ran, updates) << c.major << "." << c.minor;
    if (updates) {
      EXPECT_EQ(get(inst.at(inst.name)), program(2, 7));
    } else {
      EXPECT_EQ(inst.snapshot(), before) << "nothing changes: " << c.major << "." << c.minor;
    }
  }
}

TEST_F(Update, AWrongOrMissingDeliveredFileChangesNothing)
{
  struct Case {
    const char* what;
    std::function<void(Installation&)> spoil;
    QString message;
  };
  const Case cases[] = {
      {"one byte longer than PS",
       [](Installation& i) {
         // One byte more makes the size differ from PS while the start of the file stays whole.
         QFile f(i.inUpdates(QStringLiteral("Заплати.new")));
         ASSERT_TRUE(f.open(QIODevice::Append));
         f.write("x");
       },
       kWrongFile},
      {"a wrong SHA256",
       [](Installation& i) {
         const QString ini = i.inUpdates(QStringLiteral("update.ini"));
         QByteArray text = get(ini);
         // The 7 is the length of "SHA256=". The section header "[SHA256]" does not match, because
         // a bracket follows the name there. The first digit is then changed to another one, so
         // the checksum keeps its form and length and is merely wrong.
         const qsizetype at = text.indexOf("SHA256=") + 7;
         text[at] = text[at] == '0' ? '1' : '0';
         put(ini, text);
       },
       kWrongFile},
      {"no ELF magic", [](Installation& i) { i.prepare("#!/bin/sh\nexit 0\n"); }, kWrongFile},
      {"shorter than the mask",
       [](Installation& i) {
         // The literal is split because a hex escape takes in all hex digits that follow: in
         // "\x7FELF" the E would become part of the number. The file has 4 bytes and PS says 4, so
         // the size is not what gets it refused.
         put(i.inUpdates(QStringLiteral("Заплати.new")), "\x7F" "ELF");
         put(i.inUpdates(QStringLiteral("update.ini")),
             "[Options]\nProgramName=Заплати\nProgramCaption=Заплати\nPDT=1092025\nPS=4\n");
       },
       kWrongFile},
      {"a link",
       [](Installation& i) {
         // QFile::link() makes a symbolic link here. The file behind it is the whole delivered
         // program, so it is refused for being a link and not for its content.
         const QString real = i.inUpdates(QStringLiteral("real"));
         ASSERT_TRUE(QFile::rename(i.inUpdates(QStringLiteral("Заплати.new")), real));
         ASSERT_TRUE(QFile::link(real, i.inUpdates(QStringLiteral("Заплати.new"))));
       },
       kWrongFile},
      {"missing", [](Installation& i) { QFile::remove(i.inUpdates(QStringLiteral("Заплати.new"))); },
       QStringLiteral("Липсва файл Заплати.new!")},
      {"cut short, with PS of the cut file and no SHA256",
       [](Installation& i) {
         const QString delivered = i.inUpdates(QStringLiteral("Заплати.new"));
         // The cut is 64 bytes below the size of the system's "true" program: if that has 35000
         // bytes, 34936 are left.
         const QByteArray cut = get(delivered).left(get(QStandardPaths::findExecutable(QStringLiteral("true"))).size() - 64);
         put(delivered, cut);
         // The size of the cut file, and no checksum of the program.
         const QString ini = i.inUpdates(QStringLiteral("update.ini"));
         QByteArrayList lines = get(ini).split('\n');
         lines.removeIf([](const QByteArray& l) { return l.startsWith("SHA256="); });
         for (QByteArray& l : lines) {
           if (l.startsWith("PS=")) {
             // PS is set to the size of the cut file, so that comparing sizes finds nothing wrong.
             l = "PS=" + QByteArray::number(cut.size());
           }
         }
         const QByteArray text = lines.join('\n');
         put(ini, text);
       },
       kWrongFile},
  };
  for (const Case& c : cases) {
    ScriptedAnswers::clear();
    Installation inst(2, 6);
    inst.prepare();
    c.spoil(inst);
    // Taken after the spoiling, so the comparison below shows what the run did and not what the
    // case itself changed.
    const auto before = inst.snapshot();
    answerAll(3);
    TUpdater updater(inst.updates);
    // Start() still succeeds: it looks at the settings, and the delivered file is examined by
    // RunUpdate().
    ASSERT_TRUE(updater.Start()) << c.what;
    EXPECT_FALSE(updater.RunUpdate()) << c.what;
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{c.message}) << c.what;
    EXPECT_EQ(inst.snapshot(), before) << c.what;
  }
}

TEST_F(Update, AProgramMissingFromTheInstallationIsAskedForAndReported)
{
  Installation inst(2, 6);
  inst.prepare();
  QFile::remove(inst.at(inst.name));
  const QString notice = QStringLiteral("В активната директория липсва програмата \"Заплати\"!\n\rТрябва да изберете пътя до "
                                        "директоията с програмата!");
  const QString notChosen = QStringLiteral("Не сте избрали инсталационната директория на продукта \"Заплати\"!\n\r"
                                           "\"Заплати\" не съществува!");
  // Cancelled, then a folder without the program.
  for (bool cancel : {true, false}) {
    // Both ways give the same four messages: the notice, the question for the folder, the
    // complaint that none was chosen, and the general one. A folder without the program therefore
    // counts like a cancelled choice.
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrOk);
    if (cancel) {
      ScriptedAnswers::push(mrCancel);
    } else {
      ScriptedAnswers::pushText(TestSupport::newTempFolder());
    }
    answerAll(2);
    TUpdater updater(inst.updates);
    EXPECT_FALSE(updater.Start());
    EXPECT_FALSE(updater.Activate());
    EXPECT_EQ(ScriptedAnswers::answered(),
              QStringList({notice, QStringLiteral("Път до Заплати"), notChosen,
                           QStringLiteral("Настройката на програмата за \"UPDATE\" е невалидна!")}));
  }
  // Gone after the start: the run reports it.
  ScriptedAnswers::clear();
  // With the program back in place Start() asks nothing. It is then removed between the two calls,
  // so RunUpdate() has to look again and cannot rely on what Start() found.
  put(inst.at(inst.name), program(2, 6), executable());
  answerAll(2);
  TUpdater updater(inst.updates);
  ASSERT_TRUE(updater.Start());
  QFile::remove(inst.at(inst.name));
  EXPECT_FALSE(updater.RunUpdate());
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Липсва Заплати!")});
  // The delivered program must not be installed in place of the missing one.
  EXPECT_FALSE(QFileInfo::exists(inst.at(inst.name)));
}

TEST_F(Update, ReplacesTheProgramKeepsBackupsAndInstallsFurtherFiles)
{
  Installation inst(2, 6);
  inst.prepare();
  answerAll(3);
  TUpdater updater(inst.updates);
  ASSERT_TRUE(updater.Start());
  ASSERT_TRUE(updater.RunUpdate());
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{kDone});
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати"))), program(2, 7));
  EXPECT_TRUE(QFileInfo(inst.at(QStringLiteral("Заплати"))).isExecutable());
  EXPECT_TRUE(runs(inst.at(QStringLiteral("Заплати"))));
  // The program's backup gets ".bak" after its name, while a further file gets "bak" without a
  // dot, as in manual.pdfbak. LICENSE was not installed before, so it has no backup, as the full
  // list below confirms.
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), program(2, 6));
  EXPECT_EQ(get(inst.at(QStringLiteral("manual.pdf"))), QByteArray("new manual"));
  EXPECT_EQ(get(inst.at(QStringLiteral("manual.pdfbak"))), QByteArray("old manual"));
  EXPECT_EQ(get(inst.at(QStringLiteral("LICENSE"))), QByteArray("license text"));
  EXPECT_TRUE(QFileInfo::exists(inst.at(QStringLiteral("l.db"))));
  QStringList left = QDir(inst.folder).entryList(QDir::Files | QDir::Hidden);
  // Sorted again by character code, because the order given by entryList() need not be that of the
  // expected list.
  left.sort();
  EXPECT_EQ(left, QStringList({QStringLiteral("LICENSE"), QStringLiteral("l.db"), QStringLiteral("manual.pdf"),
                               QStringLiteral("manual.pdfbak"), QStringLiteral("update.ini"), QStringLiteral("Заплати"),
                               QStringLiteral("Заплати.bak")}))
      << "the delivered files are gone, nothing temporary is left";
  EXPECT_EQ(GetExeVersion(inst.at(QStringLiteral("Заплати.bak"))).minor, 6);
  // A second run finds the same version: No leaves everything.
  ScriptedAnswers::clear();
  // The first run used up the delivered files, so they are delivered anew, this time with the
  // version already installed.
  inst.prepare(program(2, 7));
  ScriptedAnswers::push(mrNo);
  TUpdater again(inst.updates);
  ASSERT_TRUE(again.Start());
  EXPECT_FALSE(again.RunUpdate());
  // The backup still holds 2.6. Had the refused run renewed it, 2.7 would be there and the older
  // version lost.
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), program(2, 6));
}

TEST_F(Update, FromAnUpdateFolderElsewhereChosenAsAFileUrl)
{
  // The third argument puts the update into a folder of its own, apart from the installation.
  // There the program is missing, so Start() asks for the installation folder.
  Installation inst(2, 6, true);
  inst.prepare();
  const auto delivered = QDir(inst.updates).entryList(QDir::Files);
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::pushText(QStringLiteral("file://") + inst.folder);
  answerAll(2);
  TUpdater updater(inst.updates);
  ASSERT_TRUE(updater.Start());
  EXPECT_EQ(updater.InstallationFolder(), inst.folder);
  ASSERT_TRUE(updater.RunUpdate());
  // mid(1) skips the notice that the program was not found, whose text another test checks.
  EXPECT_EQ(ScriptedAnswers::answered().mid(1), QStringList({QStringLiteral("Път до Заплати"), kDone}));
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати"))), program(2, 7));
  EXPECT_EQ(get(inst.at(QStringLiteral("manual.pdf"))), QByteArray("new manual"));
  EXPECT_EQ(get(inst.at(QStringLiteral("manual.pdfbak"))), QByteArray("old manual"));
  // In this layout the files are put into the installation from outside, and none may appear there
  // under its delivered name.
  EXPECT_FALSE(QFileInfo::exists(inst.at(QStringLiteral("Заплати.new"))));
  EXPECT_FALSE(QFileInfo::exists(inst.at(QStringLiteral("$@LICENSE"))));
  EXPECT_EQ(QDir(inst.updates).entryList(QDir::Files), delivered) << "the update folder can serve another installation";
}

TEST_F(Update, OnlyALocalFolderIsAccepted)
{
  struct Case {
    const char* chosen;
    bool local;
    const char* folder;
  };
  const Case cases[] = {{"/srv/harvane-update", true, "/srv/harvane-update"},
                        {"file:///srv/harvane-update", true, "/srv/harvane-update"},
                        {"FILE:///srv/a%20b", true, "/srv/a b"},
                        {"https://example.org/harvane", false, ""},
                        {"http://example.org/harvane", false, ""},
                        {"ftp://example.org/harvane", false, ""},
                        {"smb://server/share", false, ""},
                        {"file://server/share", false, ""}};
  for (const Case& c : cases) {
    QString folder;
    EXPECT_EQ(TUpdater::LocalFolder(QString::fromLatin1(c.chosen), folder), c.local) << c.chosen;
    // The folder is compared just for accepted input; what it holds after a refusal is left open.
    if (c.local) {
      EXPECT_EQ(folder, QString::fromLatin1(c.folder)) << c.chosen;
    }
  }
  Installation inst(2, 6, true);
  inst.prepare();
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::pushText(QStringLiteral("https://example.org/harvane"));
  answerAll(2);
  TUpdater updater(inst.updates);
  EXPECT_FALSE(updater.Start());
  // From the second message on, two are compared: the question for the folder and the refusal.
  EXPECT_EQ(ScriptedAnswers::answered().mid(1, 2),
            QStringList({QStringLiteral("Път до Заплати"), QStringLiteral("Актуализация е възможна само от локална папка!")}));
}

TEST_F(Update, ARunningProgramHoldingTheLockFileStopsTheUpdate)
{
  Installation inst(2, 6);
  inst.prepare();
  const QString lockFile = inst.at(QStringLiteral("l.db"));
  // The lock file has to exist before the helper and the probe open it, and both must use this
  // same file.
  put(lockFile, QByteArray());
  QProcess holder;
  // The helper holds the lock until its input ends.
  holder.start(QStringLiteral("flock"), {QStringLiteral("-s"), lockFile, QStringLiteral("sh"), QStringLiteral("-c"),
                                         QStringLiteral("read line")});
  ASSERT_TRUE(holder.waitForStarted());
  // Wait until the helper holds it.
  TFileFlock probe(lockFile);
  // As long as the probe obtains the exclusive lock, the helper does not have its own yet. The
  // probe lets go in each round, or it would itself keep the helper out. At most 200 rounds of 10
  // ms are made, about two seconds.
  for (int i = 0; i < 200 && probe.hold(TFileFlock::Mode::Exclusive) == TFileFlock::Result::Held; ++i) {
    probe.release();
    QThread::msleep(10);
  }
  // The probe must hold nothing from here on, so that the refusal below can come only from the
  // helper.
  probe.release();
  const auto before = inst.snapshot();
  answerAll(2);
  TUpdater updater(inst.updates);
  ASSERT_TRUE(updater.Start());
  EXPECT_FALSE(updater.RunUpdate());
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Всички потребители да излязат от \"Заплати\".")});
  EXPECT_EQ(inst.snapshot(), before);
  // Closing the input ends "read line", with it the shell and flock, and so releases the shared
  // lock. Waiting for the end makes sure this has happened before the next run.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished());
  // Once the program has ended the update runs; the lock file stays.
  ScriptedAnswers::clear();
  answerAll(2);
  // The same updater object runs again without a new Start(): a refusal because of the lock does
  // not use it up.
  EXPECT_TRUE(updater.RunUpdate());
  EXPECT_TRUE(QFileInfo::exists(lockFile));
}

// File operations that fail where a test says.
class TFailingOps : public TUpdateFileOps {
public:
  // Asked before each operation with its short name and the path being written, for copy, link and
  // rename the target. True makes the operation return false without touching the disk. It must be
  // set before the updater runs, since calling an empty std::function throws.
  std::function<bool(const QString& op, const QString& path)> fails;
  bool writeFile(const QString& path, const QByteArray& bytes, uint permissions) override
  {
    return !fails(QStringLiteral("write"), path) && TUpdateFileOps::writeFile(path, bytes, permissions);
  }
  bool copyFile(const QString& from, const QString& to, QString* sha256) override
  {
    return !fails(QStringLiteral("copy"), to) && TUpdateFileOps::copyFile(from, to, sha256);
  }
  bool link(const QString& existing, const QString& newName) override
  {
    return !fails(QStringLiteral("link"), newName) && TUpdateFileOps::link(existing, newName);
  }
  bool rename(const QString& from, const QString& to) override
  {
    return !fails(QStringLiteral("rename"), to) && TUpdateFileOps::rename(from, to);
  }
  // The sync of the folder is told the name of the step before it.
  bool syncFolder(const QString& folder) override
  {
    // All syncs concern a folder, so its path would not tell them apart; the name of the last step
    // does. A test can thus fail the one after "sync backups" and let the others pass.
    return !fails(QStringLiteral("sync"), lastStep_) && TUpdateFileOps::syncFolder(folder);
  }
  void step(const QString& name) override { lastStep_ = name; }

private:
  // Set by step() and read by syncFolder(); empty until the first step is announced.
  QString lastStep_;
};

TEST_F(Update, AFailedStepLeavesTheOldProgramRunnable)
{
  struct Case {
    const char* what;
    std::function<bool(const QString&, const QString&)> fails;
    // The cases below leave this out and so get 5: the backup of 2.5 placed before the run must
    // still be there after it.
    int backup = 5; // the minor version of Заплати.bak after the run
  };
  const auto endsWith = [](const QString& path, const char* tail) { return path.endsWith(QString::fromUtf8(tail)); };
  // The slash before the name and the match at the end single out the program itself, so a rename
  // to Заплати.bak is not affected. In the second case link and copy both fail, because a failed
  // link alone is made good by a copy.
  const Case cases[] = {
      {"the final rename", [=](const QString& op, const QString& p) { return op == "rename" && endsWith(p, "/Заплати"); }},
      {"the backup's link and copy",
       [=](const QString& op, const QString& p) { return (op == "link" || op == "copy") && p.contains("Заплати"); }},
      {"the copy into the installation", [=](const QString& op, const QString&) { return op == "write"; }},
  };
  for (const Case& c : cases) {
    ScriptedAnswers::clear();
    Installation inst(2, 6);
    // An older backup is put there first. Without it, a run that destroyed the backup and one that
    // made none would look alike.
    put(inst.at(QStringLiteral("Заплати.bak")), program(2, 5), executable());
    inst.prepare();
    const QByteArray old = get(inst.at(inst.name));
    const auto before = inst.snapshot();
    TFailingOps ops;
    ops.fails = c.fails;
    answerAll(3);
    TUpdater updater(inst.updates, &ops);
    ASSERT_TRUE(updater.Start());
    EXPECT_FALSE(updater.RunUpdate()) << c.what;
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{kFailed}) << c.what;
    EXPECT_EQ(get(inst.at(inst.name)), old) << c.what;
    // Equal bytes are not enough: the program must also still start, which takes the execute
    // permission.
    EXPECT_TRUE(runs(inst.at(inst.name))) << c.what;
    EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), program(2, c.backup))
        << c.what << ": an older backup is replaced only by a whole one";
    // The pattern with QDir::Hidden also finds work files whose names begin with a dot, such as
    // .manual.pdf.updnew.
    const QStringList left = QDir(inst.folder).entryList({QStringLiteral("*.upd*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << c.what << ": " << qPrintable(left.join(QLatin1Char(' ')));
    EXPECT_EQ(inst.snapshot(), before) << c.what << ": every file as it was";
  }
  // Without hard links the backup is a copy.
  ScriptedAnswers::clear();
  Installation inst(2, 6);
  inst.prepare();
  TFailingOps ops;
  // Links fail throughout and everything else works, so this run has to succeed by copying
  // instead.
  ops.fails = [](const QString& op, const QString&) { return op == "link"; };
  answerAll(3);
  TUpdater updater(inst.updates, &ops);
  ASSERT_TRUE(updater.Start());
  ASSERT_TRUE(updater.RunUpdate());
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), program(2, 6));
  EXPECT_EQ(get(inst.at(QStringLiteral("manual.pdfbak"))), QByteArray("old manual"));
}

// Every delivered file is checked, and put beside its target, before any
// installed file changes: a further file that cannot be installed leaves the
// whole old version and the run says so.
TEST_F(Update, AFurtherFileThatCannotBeInstalledLeavesTheWholeOldVersion)
{
  struct Case {
    const char* what;
    std::function<void(Installation&, TFailingOps&)> spoil;
    QString message;
  };
  const auto dropChecksum = [](Installation& i, const QByteArray& key) {
    const QString ini = i.inUpdates(QStringLiteral("update.ini"));
    QByteArrayList lines = get(ini).split('\n');
    // Only the line that begins with the key and an equals sign goes; the section and the other
    // checksums stay, so the pack still counts as one with checksums.
    lines.removeIf([&](const QByteArray& l) { return l.startsWith(key + '='); });
    put(ini, lines.join('\n'));
  };
  // The first two cases fail during the file operations and end with the general error. The others
  // are found while the pack is checked, and the message names the file concerned.
  const Case cases[] = {
      {"its rename fails",
       [](Installation&, TFailingOps& ops) {
         // The program is swapped before the manual, so when this rename fails the new program is
         // already in place and has to be put back.
         ops.fails = [](const QString& op, const QString& p) { return op == "rename" && p.endsWith("/manual.pdf"); };
       },
       kFailed},
      {"the disk is full when it is put beside its target",
       [](Installation&, TFailingOps& ops) {
         // Matched by a part of the name, because the copy is first written beside its target
         // under a work name and not as LICENSE itself.
         ops.fails = [](const QString& op, const QString& p) { return op == "copy" && p.contains("LICENSE"); };
       },
       kFailed},
      {"its checksum differs",
       [](Installation& i, TFailingOps&) { put(i.inUpdates(QStringLiteral("$@manual.pdf")), "tampered manual"); },
       QStringLiteral("Некоректен файл $@manual.pdf!")},
      {"it is cut short",
       [](Installation& i, TFailingOps&) { put(i.inUpdates(QStringLiteral("$@manual.pdf")), "new man"); },
       QStringLiteral("Некоректен файл $@manual.pdf!")},
      {"it is listed but missing",
       [](Installation& i, TFailingOps&) { QFile::remove(i.inUpdates(QStringLiteral("$@LICENSE"))); },
       QStringLiteral("Липсва файл $@LICENSE!")},
      {"it has no checksum in a pack that has checksums",
       [=](Installation& i, TFailingOps&) { dropChecksum(i, "$@LICENSE"); }, QStringLiteral("Некоректен файл $@LICENSE!")},
      {"it is not listed at all",
       [](Installation& i, TFailingOps&) { put(i.inUpdates(QStringLiteral("$@stale.dll")), "left from an older pack"); },
       QStringLiteral("Некоректен файл $@stale.dll!")},
  };
  // Each case runs in both layouts, with the update inside the installation and in a folder of its
  // own, since the delivered files are reached differently.
  for (bool ownFolder : {false, true}) {
    for (const Case& c : cases) {
      ScriptedAnswers::clear();
      Installation inst(2, 6, ownFolder);
      put(inst.at(QStringLiteral("Заплати.bak")), program(2, 5), executable());
      inst.prepare();
      TFailingOps ops;
      // The default is that nothing fails. The cases that spoil the pack do not touch ops, and
      // with an empty function the first file operation would throw.
      ops.fails = [](const QString&, const QString&) { return false; };
      c.spoil(inst, ops);
      const auto before = inst.snapshot();
      // These replies are meant for the layout with its own folder, where the notice and the
      // question for the installation folder come first.
      ScriptedAnswers::push(mrOk);
      ScriptedAnswers::pushText(inst.folder);
      answerAll(3);
      TUpdater updater(inst.updates, &ops);
      ASSERT_TRUE(updater.Start());
      EXPECT_FALSE(updater.RunUpdate()) << c.what;
      QStringList answered = ScriptedAnswers::answered();
      if (ownFolder) {
        // The notice and the question for the folder are taken off, so that both layouts can be
        // compared with the same single message.
        answered = answered.mid(2);
      }
      EXPECT_EQ(answered, QStringList{c.message}) << c.what;
      EXPECT_EQ(inst.snapshot(), before) << c.what << (ownFolder ? " (own update folder)" : "");
    }
  }
}

// Running the same update again (Yes to the same-version question) keeps
// the backups of the older version: they never become the version installed.
TEST_F(Update, ARepeatedUpdateKeepsTheBackupOfTheOlderVersion)
{
  // The update folder is separate and stays whole after the first run, so the second run can use
  // the same pack without a new prepare().
  Installation inst(2, 6, true);
  inst.prepare();
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::pushText(inst.folder);
  answerAll(2);
  TUpdater first(inst.updates);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(first.RunUpdate());
  const auto updated = inst.snapshot();
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::pushText(inst.folder);
  // The third reply answers the question about the same version, which follows the notice and the
  // choice of the folder.
  ScriptedAnswers::push(mrYes);
  answerAll(2);
  TUpdater again(inst.updates);
  ASSERT_TRUE(again.Start());
  EXPECT_TRUE(again.RunUpdate());
  EXPECT_EQ(ScriptedAnswers::answered().mid(2),
            QStringList({QStringLiteral("Имате същата версия на \"Заплати\". Искате ли да продължите с актуализацията?"),
                         kDone}));
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), program(2, 6));
  EXPECT_EQ(get(inst.at(QStringLiteral("manual.pdfbak"))), QByteArray("old manual"));
  // Program, further files and backups are all as after the first run. If the second run renewed
  // the backups as the first did, 2.7 would take the place of 2.6 in Заплати.bak.
  EXPECT_EQ(inst.snapshot(), updated);
}

TEST_F(Update, AnInterruptedUpdateLeavesARunnableProgram)
{
  bool completed = false;
  // Each round kills the helper one step later on a new installation, until a run gets through to
  // its end. The limit of 40 keeps the loop finite, and the check after it fails if no run got
  // that far.
  for (int stop = 0; stop < 40 && !completed; ++stop) {
    Installation inst(2, 6);
    inst.prepare();
    QProcess helper;
    helper.start(QStringLiteral(UPDATER_STEP_HELPER), {inst.updates, inst.folder, QString::number(stop)});
    ASSERT_TRUE(helper.waitForFinished(30000));
    // A process killed by a signal reports CrashExit, so NormalExit means there was no step left
    // to be killed at.
    completed = helper.exitStatus() == QProcess::NormalExit;
    const QString passed = QString::fromLocal8Bit(helper.readAllStandardOutput()).trimmed().replace('\n', ", ");
    if (completed) {
      EXPECT_EQ(helper.exitCode(), 0) << qPrintable(passed);
      // Guards against a test that passes without testing: a helper that ended at once would
      // complete with stop at 0.
      EXPECT_GT(stop, 5) << "the run has its steps: " << qPrintable(passed);
    }
    const QByteArray now = get(inst.at(inst.name));
    EXPECT_TRUE(now == program(2, 6) || now == program(2, 7)) << "stopped after: " << qPrintable(passed);
    EXPECT_TRUE(runs(inst.at(inst.name))) << "stopped after: " << qPrintable(passed);
    // The next run finishes the update and leaves nothing temporary.
    QProcess again;
    again.start(QStringLiteral(UPDATER_STEP_HELPER), {inst.updates, inst.folder, QStringLiteral("-1")});
    ASSERT_TRUE(again.waitForFinished(30000));
    // The second run must install 2.7 if the old program is still in place and its delivered file
    // still there. Otherwise the swap has already happened and the exit code is left open.
    if (now == program(2, 6) && QFileInfo::exists(inst.at(QStringLiteral("Заплати.new")))) {
      EXPECT_EQ(again.exitCode(), 0) << "stopped after: " << qPrintable(passed);
      EXPECT_EQ(get(inst.at(inst.name)), program(2, 7));
    }
    const QStringList left = QDir(inst.folder).entryList({QStringLiteral("*.upd*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << "stopped after: " << qPrintable(passed) << "; left " << qPrintable(left.join(' '))
                                << "; next run: " << again.readAllStandardOutput().constData();
  }
  EXPECT_TRUE(completed);
}

// Runs the step helper (the update of the installation, killed before the
// file step numbered stop; -1: none); the names of the steps it passed.
QString runStopping(const Installation& inst, int stop)
{
  QProcess helper;
  helper.start(QStringLiteral(UPDATER_STEP_HELPER), {inst.updates, inst.folder, QString::number(stop)});
  // A killed helper also counts as finished, so the steps it printed before are still returned.
  // The result is empty if it passed no step or did not end within 30 seconds.
  return helper.waitForFinished(30000) ? QString::fromUtf8(helper.readAllStandardOutput()).trimmed() : QString();
}

// A run killed half-way whose staged file is no longer whole when the next
// run comes: that run rolls every file back and says so; killed while it
// rolls back, the run after it goes on rolling back.
TEST_F(Update, AnInterruptedUpdateWhoseStagedFileWasSpoiledIsRolledBack)
{
  const auto olderBackups = [](Installation& inst) {
    put(inst.at(QStringLiteral("Заплати.bak")), program(2, 5), executable());
    put(inst.at(QStringLiteral("manual.pdfbak")), "older manual");
  };
  // The number of the step after the program's swap.
  int afterSwap = 0;
  // The number is found by trying, so the test does not depend on how many steps come before the
  // swap. The first run whose last printed step is the program's swap was killed just before the
  // next one, and that number is kept.
  for (; afterSwap < 40; ++afterSwap) {
    Installation probe(2, 6);
    olderBackups(probe);
    probe.prepare();
    if (runStopping(probe, afterSwap).endsWith(QStringLiteral("swap Заплати"))) {
      break;
    }
  }
  ASSERT_LT(afterSwap, 40);
  bool rolledBackAtOnce = false;
  for (int stop = 0; stop < 20 && !rolledBackAtOnce; ++stop) {
    ScriptedAnswers::clear();
    Installation inst(2, 6);
    olderBackups(inst);
    // Taken before prepare(), so it holds the installation without the delivered files; these are
    // filtered out again before the comparison at the end.
    const auto before = inst.snapshot();
    inst.prepare();
    runStopping(inst, afterSwap);
    // Both checks must hold before going on: the installation is half new and half old, which is
    // the state that needs a roll-back.
    ASSERT_EQ(get(inst.at(inst.name)), program(2, 7)) << "the program is swapped, the manual not yet";
    ASSERT_EQ(get(inst.at(QStringLiteral("manual.pdf"))), QByteArray("old manual"));
    // The interrupted run would have renamed this staged file to manual.pdf. Spoiled, it can no
    // longer complete the update, so going back is the way left.
    put(inst.at(QStringLiteral(".manual.pdf.updnew")), "spoiled");
    // The roll-back killed before its step numbered stop, then a run to the end.
    const QString passed = runStopping(inst, stop);
    // Removing the journal is the last step of the roll-back. If the helper got that far it was
    // not interrupted, and the outer loop can end; before that, another run has to take over from
    // the journal.
    rolledBackAtOnce = passed.endsWith(QStringLiteral("remove journal"));
    if (!rolledBackAtOnce) {
      answerAll(3);
      TUpdater again(inst.updates);
      ASSERT_TRUE(again.Start());
      EXPECT_FALSE(again.RunUpdate()) << "killed after: " << qPrintable(passed);
      EXPECT_EQ(ScriptedAnswers::answered(), QStringList{kFailed}) << "killed after: " << qPrintable(passed);
    }
    QMap<QString, QByteArray> now = inst.snapshot();
    // The pack and its settings are not in the earlier snapshot, so they are removed here. Work
    // files are deliberately not filtered, so one left behind makes the comparison fail.
    now.removeIf([](const QMap<QString, QByteArray>::iterator& f) {
      return f.key() == QStringLiteral("update.ini") || f.key().startsWith(QStringLiteral("$@")) ||
             f.key() == QStringLiteral("Заплати.new");
    });
    EXPECT_EQ(now, before) << "every file as before the update, nothing left aside; killed after: " << qPrintable(passed);
  }
  EXPECT_TRUE(rolledBackAtOnce);
}

// The real updater, copied with its update into an installation, killed
// (SIGKILL) before each of its file steps in turn: no installed file is
// anything but its old or its new version, the files are mixed only while
// the interrupted update's journal is there, and the next run leaves exactly
// the new version with the backups of the old one.
TEST_F(Update, TheUpdaterKilledAtEveryStepLeavesTheOldOrTheNewVersion)
{
  bool completed = false;
  int stop = 0;
  for (; stop < 80 && !completed; ++stop) {
    Installation inst(2, 6);
    put(inst.at(QStringLiteral("Заплати.bak")), program(2, 5), executable());
    put(inst.at(QStringLiteral("manual.pdfbak")), "older manual");
    const QMap<QString, QByteArray> old = installedFiles(inst);
    // The expected end state is the old one with five entries changed: the two replaced files,
    // their two backups moved up to the versions just replaced, and LICENSE, which is new and has
    // no backup.
    QMap<QString, QByteArray> updated = old;
    updated[inst.name] = program(2, 7);
    updated[QStringLiteral("Заплати.bak")] = program(2, 6);
    updated[QStringLiteral("manual.pdf")] = "new manual";
    updated[QStringLiteral("manual.pdfbak")] = "old manual";
    updated[QStringLiteral("LICENSE")] = "license text";
    // With true as second argument the updater program is delivered into the installation too, and
    // runUpdater() starts it from there.
    inst.prepare(program(2, 7), true);

    const UpdaterRun first = runUpdater(inst, stop);
    completed = first.ended;
    const QString at = QStringLiteral("killed before step %1; said: %2").arg(stop).arg(first.messages);
    // What an interrupted run left aside (its work files) is no installed file.
    QMap<QString, QByteArray> now = installedFiles(inst);
    // Work files either begin with a dot or end in ".upd". Leaving them out lets the rest be
    // compared as installed files.
    now.removeIf([](const QMap<QString, QByteArray>::iterator& f) {
      return f.key().startsWith(QLatin1Char('.')) || f.key().endsWith(QStringLiteral(".upd"));
    });
    const bool journal = !QDir(inst.folder).entryList({QStringLiteral(".*journal*")}, QDir::Files | QDir::Hidden).isEmpty();
    // Without a journal no later run could know of a half-done update, so the files must be wholly
    // old or wholly new. While it exists a mixture is allowed, and the loop below checks each file
    // on its own.
    if (!journal) {
      EXPECT_TRUE(now == old || now == updated) << qPrintable(at);
    }
    for (auto f = now.cbegin(); f != now.cend(); ++f) {
      EXPECT_TRUE(f.value() == old.value(f.key()) || f.value() == updated.value(f.key()))
          << qPrintable(f.key()) << ", " << qPrintable(at);
    }
    if (completed) {
      EXPECT_EQ(first.exitCode, 0) << qPrintable(at);
      EXPECT_TRUE(first.messages.contains(kDone)) << qPrintable(at);
      EXPECT_EQ(now, updated) << qPrintable(at);
    }
    // This also follows the run that completed. Its delivered files are used up then, so no exit
    // code is expected, but the installed files must stay as they are.
    const UpdaterRun again = runUpdater(inst, -1);
    EXPECT_TRUE(again.ended) << qPrintable(at);
    EXPECT_EQ(installedFiles(inst), updated) << qPrintable(at) << "; the next run said: " << qPrintable(again.messages);
    EXPECT_TRUE(runs(inst.at(inst.name))) << qPrintable(at);
  }
  EXPECT_TRUE(completed);
  // The loop adds one more after the completed run: if the run with stop 15 was the first to end
  // by itself, stop is 16 here.
  EXPECT_GT(stop, 10) << "the steps of three files were passed";
}

// The same file under two names (as an earlier roll-back could leave the
// program and its backup).
bool oneFile(const QString& a, const QString& b)
{
  struct stat sa {};
  struct stat sb {};
  // Inode numbers are unique within one file system only, so the device is compared as well. If
  // either file is missing the answer is false.
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The work files of an update left in the installation.
QStringList leftovers(const Installation& inst)
{
  // QDir::System is added so that broken links and other special files are listed too; without it
  // a leftover of that kind would go unnoticed.
  return QDir(inst.folder).entryList({QStringLiteral("*.upd*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// A backup that a rename cannot replace is found before anything changes;
// one that alone cannot be renewed leaves the update done with the older
// backup, said as such; any failure after the swap puts the backups back as
// well. The next update then finds nothing left over.
TEST_F(Update, TheOlderBackupsSurviveEveryFailure)
{
  const QString older = QStringLiteral("older manual");
  const auto olderBackups = [&](Installation& inst) {
    put(inst.at(QStringLiteral("Заплати.bak")), program(2, 5), executable());
    put(inst.at(QStringLiteral("manual.pdfbak")), older.toUtf8());
  };
  // With the real updater: a folder, or an immutable file, under a backup's name.
  struct Fixed {
    const char* what;
    std::function<bool(Installation&)> spoil; // false: not possible here
    std::function<void(Installation&)> undo;
  };
  const Fixed fixed[] = {
      {"a folder named like the backup",
       [](Installation& i) {
         // A rename cannot put a plain file in the place of a folder, so this backup can be found
         // unusable before anything is changed.
         QFile::remove(i.at(QStringLiteral("manual.pdfbak")));
         return QDir().mkpath(i.at(QStringLiteral("manual.pdfbak")));
       },
       [](Installation&) {}},
      {"an immutable backup",
       [](Installation& i) {
         // The immutable flag needs special rights and a file system that supports it. If chattr
         // is missing or refuses, the result is not 0 and the case is skipped with a printed note.
         return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), i.at(QStringLiteral("manual.pdfbak"))}) == 0;
       },
       [](Installation& i) {
         QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), i.at(QStringLiteral("manual.pdfbak"))});
       }},
  };
  for (const Fixed& c : fixed) {
    Installation inst(2, 6);
    olderBackups(inst);
    inst.prepare(program(2, 7), true);
    if (!c.spoil(inst)) {
      std::printf("skipped %s: not possible on this file system\n", c.what);
      continue;
    }
    const auto before = inst.snapshot();
    const UpdaterRun run = runUpdater(inst, -1);
    // Undone before any check, because an immutable file could not be deleted with the temporary
    // folder.
    c.undo(inst);
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_TRUE(run.messages.contains(QStringLiteral("Файлът manual.pdfbak не може да бъде заменен!")))
        << c.what << ": " << qPrintable(run.messages);
    // The snapshot was taken after the spoiling, so the obstacle itself belongs to the expected
    // state.
    EXPECT_EQ(inst.snapshot(), before) << c.what << ": nothing changes";
    EXPECT_FALSE(oneFile(inst.at(inst.name), inst.at(QStringLiteral("Заплати.bak")))) << c.what;
  }

  // Failures of single file operations.
  struct Case {
    const char* what;
    std::function<bool(const QString&, const QString&)> fails;
    // Tells the two outcomes apart: a failed sync rolls everything back, while a backup that
    // cannot be renewed is no reason to give up an update already in place.
    bool done;           // the update is in place
    const char* kept;    // the backup that keeps its older version; none when null
  };
  // The first case is matched by step name, as TFailingOps passes the last step to the sync. The
  // other two fail the rename onto one backup, so the other backup is still renewed.
  const Case cases[] = {
      {"the disk fails on the sync after the backups",
       [](const QString& op, const QString& step) { return op == "sync" && step == "sync backups"; }, false, nullptr},
      {"the manual's backup cannot be renewed",
       [](const QString& op, const QString& p) { return op == "rename" && p.endsWith("/manual.pdfbak"); }, true,
       "manual.pdfbak"},
      {"the program's backup cannot be renewed",
       [](const QString& op, const QString& p) { return op == "rename" && p.endsWith("/Заплати.bak"); }, true,
       "Заплати.bak"},
  };
  for (const Case& c : cases) {
    ScriptedAnswers::clear();
    Installation inst(2, 6);
    olderBackups(inst);
    const auto before = inst.snapshot();
    inst.prepare();
    TFailingOps ops;
    ops.fails = c.fails;
    answerAll(3);
    TUpdater updater(inst.updates, &ops);
    ASSERT_TRUE(updater.Start());
    EXPECT_EQ(updater.RunUpdate(), c.done) << c.what;
    EXPECT_TRUE(leftovers(inst).isEmpty()) << c.what << ": " << qPrintable(leftovers(inst).join(' '));
    // Putting the old program back must not leave it and its backup as two names of one file, or a
    // change to one would change the other.
    EXPECT_FALSE(oneFile(inst.at(inst.name), inst.at(QStringLiteral("Заплати.bak")))) << c.what;
    if (!c.done) {
      EXPECT_EQ(ScriptedAnswers::answered(), QStringList{kFailed}) << c.what;
      QMap<QString, QByteArray> now = inst.snapshot();
      now.removeIf([](const QMap<QString, QByteArray>::iterator& f) {
        return f.key() == QStringLiteral("update.ini") || f.key().startsWith(QStringLiteral("$@")) ||
               f.key() == QStringLiteral("Заплати.new");
      });
      EXPECT_EQ(now, before) << c.what << ": every file and backup as before";
    } else {
      EXPECT_EQ(ScriptedAnswers::answered(),
                QStringList{kDone + QStringLiteral("\nНе е обновено резервното копие ") + QString::fromUtf8(c.kept) +
                            QStringLiteral(": в него остава по-старата версия.")})
          << c.what;
      EXPECT_EQ(get(inst.at(inst.name)), program(2, 7)) << c.what;
      EXPECT_EQ(get(inst.at(QStringLiteral("manual.pdf"))), QByteArray("new manual")) << c.what;
      // Exactly one backup stays old. If it is the program's, Заплати.bak has 2.5 and the manual's
      // backup is renewed to "old manual"; if it is the manual's, Заплати.bak has 2.6 and
      // manual.pdfbak keeps "older manual".
      const bool programKept = QString::fromUtf8(c.kept) == QStringLiteral("Заплати.bak");
      EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), programKept ? program(2, 5) : program(2, 6)) << c.what;
      EXPECT_EQ(get(inst.at(QStringLiteral("manual.pdfbak"))), programKept ? QByteArray("old manual") : older.toUtf8())
          << c.what;
    }
    // The next update runs cleanly and leaves nothing aside.
    ScriptedAnswers::clear();
    // A newer version is delivered, so this update runs without a question whether 2.6 or 2.7 is
    // installed now.
    inst.prepare(program(2, 8));
    answerAll(3);
    TUpdater next(inst.updates);
    ASSERT_TRUE(next.Start());
    EXPECT_TRUE(next.RunUpdate()) << c.what;
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{kDone}) << c.what;
    EXPECT_TRUE(leftovers(inst).isEmpty()) << c.what << ": " << qPrintable(leftovers(inst).join(' '));
    // The backup is the version this last run replaced: 2.7 where the first update was done, 2.6
    // where it was rolled back.
    EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), c.done ? program(2, 7) : program(2, 6)) << c.what;
  }
}

// An interrupted 2.7 update, and then the pack of 2.8 copied into the
// installation: the run finishes 2.7 and says so, and leaves the 2.8 pack,
// which the run after it installs.
TEST_F(Update, AnInterruptedUpdateIsFinishedAndANewerPackLeftForTheNextRun)
{
  Installation inst(2, 6);
  inst.prepare(program(2, 7), true);
  // The lock, three files staged, the sync, the journal, the program kept
  // aside and swapped.
  const UpdaterRun killed = runUpdater(inst, 8);
  // Counted out, 1 lock, 3 staged files, 1 sync, 1 journal, 1 program kept aside and 1 swap make 8
  // steps, numbered 0 to 7, so the run is killed before number 8.
  ASSERT_FALSE(killed.ended);
  // value() gives an empty string for the index -1, so a run that passed no step fails this check
  // instead of reading outside the list. If the steps of the updater change, the 8 above has to
  // follow.
  ASSERT_EQ(killed.steps.value(killed.steps.size() - 1), QStringLiteral("swap Заплати")) << qPrintable(killed.steps.join(' '));
  inst.prepare(program(2, 8), true);
  // Names and bytes of the 2.8 pack are noted after it has replaced the 2.7 one, so that the next
  // run can be shown to leave it alone.
  const QStringList pack28 = QDir(inst.folder).entryList({QStringLiteral("$@*"), QStringLiteral("Заплати.new")}, QDir::Files);
  const QByteArray delivered28 = get(inst.at(QStringLiteral("Заплати.new")));

  const UpdaterRun finished = runUpdater(inst, -1);
  // The exit code is 1 although a version was finished, because the version the user started is
  // still to be installed.
  EXPECT_EQ(finished.exitCode, 1) << "the 2.8 update is not done: " << qPrintable(finished.messages);
  EXPECT_TRUE(finished.messages.contains(QStringLiteral("Прекъснатата актуализация с версия 2.7 е завършена.\n"
                                                        "Актуализацията с версия 2.8 не е извършена: стартирайте я отново.")))
      << qPrintable(finished.messages);
  EXPECT_FALSE(finished.messages.contains(kDone)) << qPrintable(finished.messages);
  EXPECT_EQ(get(inst.at(inst.name)), program(2, 7));
  // The finished run keeps 2.6 as the backup, the version from before the interruption. The 2.7
  // files come from what was staged, as the delivered ones are already those of 2.8.
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), program(2, 6));
  EXPECT_EQ(get(inst.at(QStringLiteral("manual.pdf"))), QByteArray("new manual"));
  EXPECT_EQ(QDir(inst.folder).entryList({QStringLiteral("$@*"), QStringLiteral("Заплати.new")}, QDir::Files), pack28)
      << "the 2.8 pack stays whole";
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.new"))), delivered28);

  const UpdaterRun next = runUpdater(inst, -1);
  EXPECT_EQ(next.exitCode, 0) << qPrintable(next.messages);
  EXPECT_TRUE(next.messages.contains(kDone)) << qPrintable(next.messages);
  EXPECT_EQ(get(inst.at(inst.name)), program(2, 8));
  // Now 2.7 is the version replaced, so the backup moves up by one step.
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), program(2, 7));
}

// With the real updater: a pack that carries checksums needs one for the
// program too, and a journal that cannot be read is named, with what to do.
TEST_F(Update, WhatTheUpdaterCannotTrustItRefusesAndSaysWhy)
{
  const QString journal = QStringLiteral(".Заплати.updjournal");
  // A function and not a fixed text, because the message holds the full path of the journal and
  // each case has its own installation.
  const auto unreadable = [&](const Installation& i) {
    return QStringLiteral("Файлът ") + i.at(journal) +
           QStringLiteral(" на прекъсната актуализация не може да бъде прочетен!\nИзтрийте го и стартирайте "
                          "актуализацията отново: тя ще инсталира всички файлове на новата версия.");
  };
  struct Case {
    const char* what;
    std::function<void(Installation&)> spoil;
    std::function<QString(const Installation&)> message;
  };
  const Case cases[] = {
      {"another program of the same size, its checksum line removed and the section kept",
       [](Installation& i) {
         // The head is masked as in a proper pack and the size equals PS, so the missing checksum
         // is the one sign that this is not the intended program.
         put(i.inUpdates(QStringLiteral("Заплати.new")), UpdateFormat::MaskHead(program(2, 8)));
         const QString ini = i.inUpdates(QStringLiteral("update.ini"));
         QByteArrayList lines = get(ini).split('\n');
         lines.removeIf([](const QByteArray& l) { return l.startsWith("SHA256="); });
         // If the section were gone too, the pack would be one without checksums and the case
         // would test something else.
         ASSERT_TRUE(lines.contains("[SHA256]"));
         put(ini, lines.join('\n'));
       },
       [](const Installation&) { return kWrongFile; }},
      {"a journal that leads nowhere",
       [=](Installation& i) { ASSERT_TRUE(QFile::link(i.at(QStringLiteral("gone")), i.at(journal))); }, unreadable},
      {"a journal of no known form", [=](Installation& i) { put(i.at(journal), "{\"files\": [tor"); }, unreadable},
  };
  for (const Case& c : cases) {
    Installation inst(2, 6);
    inst.prepare(program(2, 7), true);
    c.spoil(inst);
    const auto before = inst.snapshot();
    const UpdaterRun run = runUpdater(inst, -1);
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_TRUE(run.messages.contains(c.message(inst)))
        << c.what << ": " << qPrintable(run.messages);
    EXPECT_EQ(inst.snapshot(), before) << c.what;
    EXPECT_EQ(get(inst.at(inst.name)), program(2, 6)) << c.what;
    // Done as the message says, the update runs.
    if (QFileInfo(inst.at(journal)).isSymLink() || QFileInfo::exists(inst.at(journal))) {
      // The condition asks for a link first, because exists() follows links and is false for one
      // that leads nowhere. remove() deletes the link itself. The first case has no journal and so
      // ends without this second run.
      ASSERT_TRUE(QFile::remove(inst.at(journal)));
      const UpdaterRun again = runUpdater(inst, -1);
      EXPECT_EQ(again.exitCode, 0) << c.what << ": " << qPrintable(again.messages);
      EXPECT_EQ(get(inst.at(inst.name)), program(2, 7)) << c.what;
    }
  }
}

// An installation whose program and backup are one file under two names (as
// an earlier roll-back could leave them): the update keeps the old program
// as the backup and leaves nothing aside.
TEST_F(Update, AProgramAndItsBackupAsOneFileBecomeTwo)
{
  Installation inst(2, 6);
  // A hard link, made before the update is delivered: both names now lead to the same data, and
  // writing through either would change both.
  ASSERT_EQ(::link(QFile::encodeName(inst.at(inst.name)).constData(),
                   QFile::encodeName(inst.at(QStringLiteral("Заплати.bak"))).constData()),
            0);
  inst.prepare();
  answerAll(3);
  TUpdater updater(inst.updates);
  ASSERT_TRUE(updater.Start());
  ASSERT_TRUE(updater.RunUpdate());
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{kDone});
  EXPECT_EQ(get(inst.at(inst.name)), program(2, 7));
  EXPECT_EQ(get(inst.at(QStringLiteral("Заплати.bak"))), program(2, 6));
  // The new program must be a file of its own. Had it been written into the old one, the backup
  // would hold 2.7 as well.
  EXPECT_FALSE(oneFile(inst.at(inst.name), inst.at(QStringLiteral("Заплати.bak"))));
  EXPECT_TRUE(leftovers(inst).isEmpty()) << qPrintable(leftovers(inst).join(' '));
}

} // namespace UpdaterTest
