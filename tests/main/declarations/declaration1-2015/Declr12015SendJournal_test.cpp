// What a send keeps beside the company's data (its journal, the work note)
// and in the export folder (temporary and hidden copies) is trusted only as
// far as it is this program's own: planted files change nothing, a FIFO or an
// endless device is never waited on, and another computer's send neither
// passes for this one's commit nor loses its temporary file.
#include "Declr12015Batches.h"

#include "BoxesWhileLocked.h"
#include "DataModules.h"
#include "Declr12015Fixture.h"
#include "GlobalUFiles.h"
#include "ProgressMeanwhile.h"
#include "SendingCopy.h"
#include "SqlHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SendJournal : public Declr12015Company {
protected:
  Declr12015SendSteps steps()
  {
    Declr12015SendSteps s;
    s.checkRows = [] { return true; };
    s.sendDate = [] { return QDate(2020, 2, 5); };
    return s;
  }
  QString target() const { return exportFile(QStringLiteral("EMPL2019.TXT")); }
  static QString companyFolder() { return QFileInfo(db().databaseName()).absolutePath(); }
  static void put(const QString& path, const QByteArray& bytes)
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  static QString identity(const QString& path)
  {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
  }
  // The tag of a process of this computer that has ended.
  static QString endedTag()
  {
    QProcess child;
    child.start(QStringLiteral("true"), {});
    child.waitForStarted();
    const QString pid = QString::number(child.processId());
    child.waitForFinished();
    return ProcessFileTag().section(QLatin1Char('-'), 0, 0) + QLatin1Char('-') + pid;
  }
  static QString journalOf(const QString& tag)
  {
    return companyFolder() + QStringLiteral("/.harvane-send-") + tag + QStringLiteral("-1");
  }
  // What a send of Declr1_2015 killed right after its new file took the
  // name of path ("old" before, "new" now) left: the old file's hidden copy
  // and the journal of the process with tag (token tok0000001).
  static void killedSend(const QString& path, const QString& tag)
  {
    put(path, "old");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(AgencyKeptCopyName(path, tag, 0)).constData()),
              0);
    const QString oldIdentity = identity(path);
    put(path + QStringLiteral(".new"), "new");
    ASSERT_EQ(
        ::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()), 0);
    put(journalOf(tag), (QStringLiteral("Declr1_2015\ntok0000001\n") + path + QLatin1Char('\n') + oldIdentity +
                         QLatin1Char('\n') + identity(path) + QLatin1Char('\n'))
                            .toUtf8());
  }
  // The hidden names beside the files and in the company's folder.
  QStringList hiddenFiles() const
  {
    QStringList hidden;
    for (const QString& folder : {exportFolder, companyFolder()})
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1Char('.')))
          hidden << name;
    return hidden;
  }
};

// Watches a FIFO: true once a reader waited on it (its writer end could be
// opened), which then lets the reader go on.
class FifoWatch {
public:
  explicit FifoWatch(const QString& path) : path_(QFile::encodeName(path))
  {
    thread_ = std::thread([this] {
      while (!stop_) {
        struct stat st {};
        const bool fifo = ::lstat(path_.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
        const int fd = fifo ? ::open(path_.constData(), O_WRONLY | O_NONBLOCK) : -1;
        if (fd >= 0) {
          waited_ = true;
          ::close(fd);
        }
        QThread::msleep(100);
      }
    });
  }
  ~FifoWatch()
  {
    stop_ = true;
    thread_.join();
  }
  bool waited() const { return waited_; }

private:
  QByteArray path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> waited_{false};
  std::thread thread_;
};

// Journals planted in the company's folder - by another user, or by this one
// with a client's folder copied in - name files the send never writes, or
// come as a FIFO or a link: neither the company's opening nor the next send
// removes, replaces or waits on anything for them.
TEST_F(SendJournal, PlantedJournalsChangeNothing)
{
  const QString outside = TestSupport::newTempFolder(QStringLiteral("documents"));
  const QString victim = outside + QStringLiteral("/thesis.odt");
  const QString tag = endedTag();
  const QString host = QSysInfo::machineHostName();
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const auto journal = [&](const QString& text) { put(journalOf(tag), text.toUtf8()); };
  const auto fresh = [&] { return QStringLiteral("Declr1_2015\nzz00000000\n"); };
  const std::vector<Case> cases{
      {"a journal naming an outside file",
       [&] { journal(fresh() + victim + QStringLiteral("\n\n") + identity(victim) + QLatin1Char('\n')); }},
      {"a journal naming an outside file and a hidden copy planted beside it",
       [&] {
         const QString planted = AgencyKeptCopyName(victim, tag, 0);
         put(planted, "planted");
         journal(fresh() + victim + QLatin1Char('\n') + identity(planted) + QLatin1Char('\n') + identity(victim) +
                 QLatin1Char('\n'));
       }},
      {"a journal naming the agency file and then an outside one",
       [&] {
         journal(fresh() + target() + QStringLiteral("\n\n") + identity(target()) + QLatin1Char('\n') + victim +
                 QStringLiteral("\n\n") + identity(victim) + QLatin1Char('\n'));
       }},
      {"a journal of another kind naming the agency file",
       [&] {
         journal(QStringLiteral("Declr6\nzz00000000\n") + target() + QStringLiteral("\n\n") + identity(target()) +
                 QLatin1Char('\n'));
       }},
      {"another user's journal naming the agency file",
       [&] {
         journal(fresh() + target() + QStringLiteral("\n\n") + identity(target()) + QLatin1Char('\n'));
         ASSERT_EQ(::chown(QFile::encodeName(journalOf(tag)).constData(), 4242, 4242), 0);
       }},
      {"a link at the journal's name to a journal elsewhere",
       [&] {
         put(outside + QStringLiteral("/journal"),
             (fresh() + target() + QStringLiteral("\n\n") + identity(target()) + QLatin1Char('\n')).toUtf8());
         ASSERT_TRUE(QFile::link(outside + QStringLiteral("/journal"), journalOf(tag)));
       }},
      {"a journal of the earlier shape naming an outside file",
       [&] {
         put(companyFolder() + QStringLiteral("/.harvane-send-") + tag.section(QLatin1Char('-'), 1) +
                 QStringLiteral("-1"),
             (QStringLiteral("Declr1_2015\n\n99\n") + victim + QStringLiteral("\n0\n") + host + QLatin1Char('\n'))
                 .toUtf8());
       }},
      {"a FIFO at the journal's name",
       [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(journalOf(tag)).constData(), 0600), 0); }},
  };
  for (bool viaOpening : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (viaOpening ? " (opening)" : " (send)"));
      if (QByteArray(c.what).startsWith("another user") && ::geteuid() != 0) {
        continue; // only root gives a file away
      }
      TearDown();
      SetUp();
      put(victim, "thesis");
      put(target(), "batch 1\r\n");
      addRow(richRow(2019));
      c.plant();
      const bool fifo = QByteArray(c.what).contains("FIFO");
      {
        FifoWatch watch(journalOf(tag));
        if (viaOpening) {
          CompanyOpened();
        } else {
          ScriptedAnswers::push(mrYes); // the agency file's name is taken
          EXPECT_EQ(SendDeclr12015(steps()).outcome, SendOutcome::Sent);
        }
        EXPECT_FALSE(fifo && watch.waited()) << "waited on the FIFO";
      }
      EXPECT_EQ(readFile(victim), QByteArray("thesis"));
      if (viaOpening) {
        EXPECT_EQ(readFile(target()), QByteArray("batch 1\r\n"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 0")).toInt(), 1);
      } else {
        EXPECT_EQ(QString::fromLatin1(readFile(target())).count(QStringLiteral("\r\n")), 1);
      }
    }
  }
}

// What a send of each kind leaves when it is killed after its files took the
// agency's names - the old files under hidden names, the new ones under the
// agency's, its journal - is put right by the company's opening: the old
// files back when the send's token is not in the database, the new ones kept
// when it is; nothing of the send is left either way.
TEST_F(SendJournal, EachKindsKilledSendIsPutRight)
{
  struct Case {
    const char* table;
    QStringList names;
  };
  const Case cases[] = {
      {"Declr1_2015", {QStringLiteral("EMPL2019.TXT")}},
      {"Declr1_2015", {QStringLiteral("Empl2015.txt")}},
      {"DravoBasic", {QStringLiteral("Empl2000.txt")}},
      {"Declr6", {QStringLiteral("NRA62007.TXT")}},
      {"Declr3", {QStringLiteral("BUDJ2000.txt")}},
      {"RegDog", {QStringLiteral("UTD62_2019.txt")}},
      {"Compens", {QStringLiteral("POPP2015.txt"), QStringLiteral("POPO2015.txt")}},
      {"IntraStatR", {QStringLiteral("123456786_2020_1_1R.txt")}},
      {"IntraStatS", {QStringLiteral("123456786_2020_12_3KS.txt")}},
  };
  for (const Case& c : cases) {
    for (bool committed : {false, true}) {
      SCOPED_TRACE(std::string(c.table) + (committed ? " committed" : " not committed"));
      TearDown();
      SetUp();
      const QString tag = endedTag();
      QString journal = QString::fromLatin1(c.table) + QStringLiteral("\ntok0000001\n");
      for (const QString& name : c.names) {
        const QString path = exportFile(name);
        put(path, "old " + name.toLatin1());
        ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                         QFile::encodeName(AgencyKeptCopyName(path, tag, 0)).constData()),
                  0); // the old file's second name, as the install makes it
        const QString oldIdentity = identity(path);
        put(path + QStringLiteral(".new"), "new " + name.toLatin1());
        ASSERT_EQ(
            ::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()),
            0);
        journal += path + QLatin1Char('\n') + oldIdentity + QLatin1Char('\n') + identity(path) + QLatin1Char('\n');
      }
      put(journalOf(tag), journal.toUtf8());
      if (committed) {
        exec(QStringLiteral("insert into \"on\" (\"Op\", \"Nast\", \"M\") values (-1, 'tok0000001', ?)"),
             {QFileInfo(journalOf(tag)).fileName()});
      }
      CompanyOpened();
      for (const QString& name : c.names) {
        EXPECT_EQ(readFile(exportFile(name)), (committed ? "new " : "old ") + name.toLatin1());
      }
      EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(QLatin1Char(' ')).toStdString();
      EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"on\" where \"Op\" = -1")).toInt(), 0);
    }
  }
}

// A send writes into the folder the user chose at the send when the company
// has no export folder, or into the one set then, changed since: its killed
// send is put right all the same.
TEST_F(SendJournal, AKilledSendIntoAnotherFolderIsPutRight)
{
  for (bool folderSet : {false, true}) {
    SCOPED_TRACE(folderSet ? "export folder changed since" : "no export folder");
    TearDown();
    SetUp();
    const QString chosen = TestSupport::newTempFolder(QStringLiteral("chosen"));
    TDM::SetSetting(0, QStringLiteral("path"), folderSet ? exportFolder : QString());
    const QString tag = endedTag();
    const QString path = chosen + QStringLiteral("/EMPL2019.TXT");
    ASSERT_NO_FATAL_FAILURE(killedSend(path, tag));
    CompanyOpened();
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("EMPL2019.TXT")});
    EXPECT_FALSE(QFileInfo::exists(journalOf(tag)));
  }
}

// A send killed under the previous version of the program left its journal
// and hidden copy under the computer tag that version gave: the hash of the
// host name alone. After the update the company's opening puts it right as
// any killed send of this computer, committed or not.
TEST_F(SendJournal, APreviousVersionsKilledSendIsPutRight)
{
  for (bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "not committed");
    TearDown();
    SetUp();
    const QString previousComputer = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1).left(4).toHex());
    const QString tag = previousComputer + QLatin1Char('-') + endedTag().section(QLatin1Char('-'), 1);
    const QString path = target();
    ASSERT_NO_FATAL_FAILURE(killedSend(path, tag));
    if (committed) {
      exec(QStringLiteral("insert into \"on\" (\"Op\", \"Nast\", \"M\") values (-1, 'tok0000001', ?)"),
           {QFileInfo(journalOf(tag)).fileName()});
    }
    CompanyOpened();
    EXPECT_EQ(readFile(path), QByteArray(committed ? "new" : "old"));
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"on\" where \"Op\" = -1")).toInt(), 0);
  }
}

// A link at the journal's name that leads to an endless device: the opening
// reads at most a few kilobytes, never the device to its end.
TEST_F(SendJournal, AJournalLinkedToAnEndlessDeviceIsNotRead)
{
  const QString journal = journalOf(endedTag());
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), journal));
  put(target(), "batch 1\r\n");
  addRow(richRow(2019));
  CompanyOpened();
  EXPECT_EQ(readFile(target()), QByteArray("batch 1\r\n"));
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(SendDeclr12015(steps()).outcome, SendOutcome::Sent);
  EXPECT_TRUE(QFileInfo(journal).isSymLink());
}

// A link planted at the work note beside the company's database: the send's
// note never writes through it, and the file it leads to stays as it was; a
// FIFO there neither stops nor holds the send.
TEST_F(SendJournal, TheWorkNoteIsNeverWrittenThroughALink)
{
  const QString note = db().databaseName() + QStringLiteral("-work");
  const QString elsewhere = TestSupport::newTempFolder(QStringLiteral("documents")) + QStringLiteral("/notes.txt");
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "link" : "FIFO");
    QFile::remove(note);
    put(elsewhere, "mine");
    if (link) {
      ASSERT_TRUE(QFile::link(elsewhere, note));
    } else {
      ASSERT_EQ(::mkfifo(QFile::encodeName(note).constData(), 0600), 0);
    }
    addRow(richRow(2019));
    ScriptedAnswers::push(mrYes);
    EXPECT_EQ(SendDeclr12015(steps()).outcome, SendOutcome::Sent);
    EXPECT_EQ(readFile(elsewhere), QByteArray("mine"));
    EXPECT_EQ(QFileInfo(note).isSymLink(), link);
  }
}

// An export folder shared by two computers: the other computer's send writes
// its temporary file there (its process id runs on that computer only); this
// computer's send leaves it alone, and removes only its own killed one.
TEST_F(SendJournal, AnotherComputersTemporaryFileIsLeftAlone)
{
  const QString here = endedTag();
  const QString computer = here.section(QLatin1Char('-'), 0, 0);
  const QString pid = here.section(QLatin1Char('-'), 1);
  const QString other = computer == QLatin1String("00000000") ? QStringLiteral("00000001") : QStringLiteral("00000000");
  const QStringList theirs{QStringLiteral(".EMPL2019.TXT.tmp-") + other + QLatin1Char('-') + pid +
                               QStringLiteral("-Qw3rTy"),
                           QStringLiteral(".EMPL2019.TXT.tmp-") + pid + QStringLiteral("-Qw3rTz")};
  const QString mine = QStringLiteral(".EMPL2019.TXT.tmp-") + here + QStringLiteral("-Qw3rTx");
  for (const QString& name : theirs + QStringList{mine}) {
    put(exportFile(name), "partial");
  }
  addRow(richRow(2019));
  EXPECT_EQ(SendDeclr12015(steps()).outcome, SendOutcome::Sent);
  for (const QString& name : theirs) {
    EXPECT_EQ(readFile(exportFile(name)), QByteArray("partial")) << name.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(exportFile(mine)));
}

// The overwrite question is asked before the send takes the company's lock,
// never under it: when another copy's change makes the file be written again
// under the lock, the answer given before holds; a name that a file took only
// while the send wrote makes the send give the lock up and ask then, and the
// file is written over only on a Yes. Another copy can write while a question waits.
TEST_F(SendJournal, TheOverwriteQuestionIsNeverAskedUnderTheLock)
{
  struct Case {
    const char* what;
    bool oldFile; // the name holds a file before the send
    bool appears; // another program writes the name while the send writes its file
    bool changed; // another copy stores a row while the send writes its file
    int answer;
    SendOutcome outcome;
    int questions;
  };
  const Case cases[] = {
      {"answered Yes, data changed", true, false, true, mrYes, SendOutcome::Sent, 1},
      {"answered Yes, nothing changed", true, false, false, mrYes, SendOutcome::Sent, 1},
      {"free name, data changed", false, false, true, mrYes, SendOutcome::Sent, 0},
      {"a file appears, data changed", false, true, true, mrYes, SendOutcome::Sent, 1},
      {"a file appears, nothing changed", false, true, false, mrYes, SendOutcome::Sent, 1},
      {"a file appears, data changed, answered No", false, true, true, mrNo, SendOutcome::Stopped, 1},
      {"a file appears, nothing changed, answered No", false, true, false, mrNo, SendOutcome::Stopped, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.oldFile) {
      put(target(), "batch 1\r\n");
    }
    addRow(richRow(2019));
    ScopedSqlite other(DataFileOf(companyFolder()));
    ASSERT_TRUE(other.isOpen());
    ProgressMeanwhile meanwhile;
    meanwhile.once = [&] {
      if (c.appears) {
        put(target(), "another program\r\n");
      }
      if (c.changed) {
        ExecSql(other.db(), QStringLiteral("insert into \"Declr1_2015\" (\"Status\", \"ExportNo\", \"F1\", \"F2\", "
                                           "\"F6\") values (0, 0, 1, 2019, 'ДРУГ')"));
      }
    };
    // The questions on the screen as a user meets them: while one waits,
    // another copy can take the company's write lock.
    const BoxesWhileLocked user(other.db(), {c.answer});
    Declr12015SendSteps s = steps();
    s.progress = &meanwhile;
    QuietProcessing = false;
    const Declr12015SendResult r = SendDeclr12015(s);
    QuietProcessing = true;
    const std::string shown = user.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.outcome, c.outcome) << shown;
    EXPECT_EQ(user.shown().filter(QStringLiteral("Файлът съществува!")),
              QStringList(c.questions, QStringLiteral("Файлът съществува! Да се пише ли върху него? [free]")))
        << shown;
    // No journal, temporary or kept file is left, whichever way the send ended.
    EXPECT_EQ(QDir(companyFolder()).entryList({QStringLiteral(".harvane-send-*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("EMPL2019.TXT")});
    if (c.outcome == SendOutcome::Sent) {
      EXPECT_EQ(QString::fromLatin1(readFile(target())).count(QStringLiteral("\r\n")), c.changed ? 2 : 1);
    } else {
      EXPECT_EQ(readFile(target()), QByteArray("another program\r\n"));
      EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 1")).toInt(), 0);
    }
  }
}

// What the send has to say while it holds the company's data (another copy
// sent the rows meanwhile, a link was planted at the file's name) is shown
// once the send has let the data go: no other copy's save waits while the
// box is read.
TEST_F(SendJournal, TheSendsMessagesWaitUntilTheLockIsGivenUp)
{
  struct Case {
    const char* what;
    bool sentByOther; // another copy sends the rows while this one writes its file
    bool link;        // a link takes the file's name meanwhile
    SendOutcome outcome;
    QStringList shown;
  };
  const Case cases[] = {
      {"the rows sent by another copy", true, false, SendOutcome::Empty,
       {QStringLiteral("Няма текущи данни за изпращане! [free]")}},
      {"a link at the name", false, true, SendOutcome::NotSent,
       {QStringLiteral("<the link refused> [free]"), QStringLiteral("Данните не са изпратени! [free]")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    addRow(richRow(2019));
    ScopedSqlite other(DataFileOf(companyFolder()));
    ASSERT_TRUE(other.isOpen());
    const QString elsewhere = exportFile(QStringLiteral("elsewhere.txt"));
    ProgressMeanwhile meanwhile;
    meanwhile.once = [&] {
      if (c.sentByOther) {
        ExecSql(other.db(), QStringLiteral("update \"Declr1_2015\" set \"Status\" = 1, \"ExportNo\" = 7"));
      }
      if (c.link) {
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(target()).constData()), 0);
      }
    };
    const BoxesWhileLocked user(other.db());
    Declr12015SendSteps s = steps();
    s.progress = &meanwhile;
    QuietProcessing = false;
    const Declr12015SendResult r = SendDeclr12015(s);
    QuietProcessing = true;
    QStringList expected = c.shown;
    expected.replaceInStrings(QStringLiteral("<the link refused>"), SymLinkRefusedMessage(target()));
    const std::string shown = user.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.outcome, c.outcome) << shown;
    EXPECT_EQ(user.shown(), expected) << shown;
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 0")).toInt(),
              c.sentByOther ? 0 : 1);
  }
}

// A copy on another computer - its own computer name and its own disk at the
// export folder's path - numbers the batch that this computer's killed send
// had taken. This computer's next opening tells the killed send's commit
// from the other computer's: the killed send never committed, so the file
// that had the name gets it back, and nothing of the send is left.
TEST_F(SendJournal, AnotherComputersBatchIsNotTheKilledSendsCommit)
{
  if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rum"), QStringLiteral("true")}) != 0) {
    GTEST_SKIP() << "no user and mount namespaces here to stand for another computer";
  }
  put(target(), "batch 1\r\n");
  {
    SlowSendingCopy killed(companyFolder(), exportFolder, 0, -1);
    killed.finish();
  }
  ASSERT_NE(readFile(target()), QByteArray("batch 1\r\n")) << "killed before the file took its name";
  const QString otherDisk = TestSupport::newTempFolder(QStringLiteral("other-disk"));
  QProcess other;
  other.setProgram(QStringLiteral("unshare"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  other.setProcessEnvironment(env);
  other.setArguments(
      {QStringLiteral("-rum"), QStringLiteral("sh"), QStringLiteral("-c"),
       QStringLiteral(
           "mount --bind \"$1\" \"$2\" && hostname another-computer && exec \"$3\" \"$4\" \"$5\" \"$2\" B 1"),
       QStringLiteral("sh"), otherDisk, exportFolder, QStringLiteral(HARVANE_SEND_HELPER),
       TestSupport::newTempFolder(QStringLiteral("program")), companyFolder()});
  other.start();
  ASSERT_TRUE(other.waitForFinished(120000));
  const QString said = QString::fromUtf8(other.readAllStandardOutput());
  ASSERT_TRUE(said.contains(QStringLiteral("sent 1 4")))
      << said.toStdString() << other.readAllStandardError().toStdString();
  CompanyOpened();
  EXPECT_EQ(readFile(target()), QByteArray("batch 1\r\n"));
  EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"ExportNo\" = 1")).toInt(), 4);
}

} // namespace
