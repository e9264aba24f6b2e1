// The files the program keeps beside company data or in shared folders: only
// this user's regular files are acted on, nothing is followed through a link
// nor waited on, reads are bounded, and the temporary files of another
// computer's processes are left alone.
#include "GlobalUFiles.h"
#include "QorException.h"
#include "SystemErrorText.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <functional>
#include <future>
#include <thread>

#include <cerrno>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void put(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Another user's file needs the right to give it away (the tests run as root
// in the build container; elsewhere those rows are skipped).
bool canGiveAway()
{
  return ::geteuid() == 0;
}
constexpr uid_t kOtherUser = 4242;

// The id of a process that has ended: a child started and waited for.
QString endedPid()
{
  QProcess child;
  child.start(QStringLiteral("true"), {});
  child.waitForStarted();
  const QString pid = QString::number(child.processId());
  child.waitForFinished();
  return pid;
}

QString computerOf(const QString& tag)
{
  return tag.section(QLatin1Char('-'), 0, 0);
}

// What may stand at a kept file's name.
enum class Shape { Own, OtherUsers, LinkToOwn, LinkToDevZero, Fifo, Folder, Missing };

struct Planted {
  QString path;
  QString target; // the file a link leads to
};

Planted plant(const QString& path, Shape shape, const QByteArray& content)
{
  Planted p{path, path + QStringLiteral("-elsewhere")};
  put(p.target, "outside");
  switch (shape) {
  case Shape::Own:
    put(p.path, content);
    break;
  case Shape::OtherUsers:
    put(p.path, content);
    EXPECT_EQ(::chown(QFile::encodeName(p.path).constData(), kOtherUser, kOtherUser), 0);
    break;
  case Shape::LinkToOwn:
    EXPECT_TRUE(QFile::link(p.target, p.path));
    break;
  case Shape::LinkToDevZero:
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p.path));
    break;
  case Shape::Fifo:
    EXPECT_EQ(::mkfifo(QFile::encodeName(p.path).constData(), 0600), 0);
    break;
  case Shape::Folder:
    EXPECT_TRUE(QDir().mkdir(p.path));
    break;
  case Shape::Missing:
    break;
  }
  return p;
}

// Runs what may block in a thread of its own: false when it has not returned
// within five seconds (a FIFO waited on).
template <typename F> bool returnsSoon(F f)
{
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([f, done]() mutable {
    f();
    done->set_value();
  }).detach();
  return finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

} // namespace

TEST(KeptFiles, ReadOnlyThisUsersRegularFileWithoutWaiting)
{
  struct Case {
    Shape shape;
    bool readThisUser;
    bool readAnyUser;
  };
  const Case cases[] = {
      {Shape::Own, true, true},         {Shape::OtherUsers, false, true},
      {Shape::LinkToOwn, false, false}, {Shape::LinkToDevZero, false, false},
      {Shape::Fifo, false, false},      {Shape::Folder, false, false},
      {Shape::Missing, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.shape));
    if (c.shape == Shape::OtherUsers && !canGiveAway()) {
      continue;
    }
    const Planted p = plant(TestSupport::newTempFolder() + QStringLiteral("/kept"), c.shape, "line one\nline two\n");
    std::optional<QByteArray> mine;
    std::optional<QByteArray> anyone;
    ASSERT_TRUE(returnsSoon([&] {
      mine = ReadKeptFile(p.path);
      anyone = ReadKeptFile(p.path, TKeptFileOwner::AnyUser);
    })) << "waited on the name";
    EXPECT_EQ(mine.has_value(), c.readThisUser);
    EXPECT_EQ(anyone.has_value(), c.readAnyUser);
    if (mine) {
      EXPECT_EQ(*mine, QByteArray("line one\nline two\n"));
    }
    EXPECT_EQ(IsKeptFile(p.path), c.readThisUser);
  }
}

TEST(KeptFiles, ReadIsBoundedAndEmptyFileIsRead)
{
  const QString folder = TestSupport::newTempFolder();
  const QByteArray big(kKeptFileReadLimit * 4, 'x');
  put(folder + QStringLiteral("/big"), big);
  put(folder + QStringLiteral("/empty"), QByteArray());
  EXPECT_EQ(ReadKeptFile(folder + QStringLiteral("/big"))->size(), kKeptFileReadLimit);
  EXPECT_EQ(*ReadKeptFile(folder + QStringLiteral("/big"), TKeptFileOwner::ThisUser, 5), QByteArray("xxxxx"));
  ASSERT_TRUE(ReadKeptFile(folder + QStringLiteral("/empty")).has_value());
  EXPECT_TRUE(ReadKeptFile(folder + QStringLiteral("/empty"))->isEmpty());
}

// A kept file is made only where nothing has the name, never through a link.
TEST(KeptFiles, CreateOnlyWhereTheNameIsFree)
{
  for (Shape shape : {Shape::Missing, Shape::Own, Shape::LinkToOwn, Shape::Fifo, Shape::Folder}) {
    SCOPED_TRACE(int(shape));
    const Planted p = plant(TestSupport::newTempFolder() + QStringLiteral("/kept"), shape, "was there");
    bool made = false;
    ASSERT_TRUE(returnsSoon([&] { made = CreateKeptFile(p.path, "journal").isEmpty(); }));
    EXPECT_EQ(made, shape == Shape::Missing);
    EXPECT_EQ(bytesOf(p.target), QByteArray("outside"));
    if (shape == Shape::Own) {
      EXPECT_EQ(bytesOf(p.path), QByteArray("was there"));
    }
    if (made) {
      EXPECT_EQ(bytesOf(p.path), QByteArray("journal"));
      EXPECT_EQ(QFileInfo(p.path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup),
                QFile::Permissions());
    }
  }
}

// Removing and renaming act on this user's regular file only (any user's
// for a name the process gave itself); a link is never followed nor taken.
// A file that cannot be made gives its cause in Bulgarian, whichever way it
// is made.
TEST(KeptFiles, AFileThatCannotBeMadeSaysWhyInBulgarian)
{
  const QString missing = TestSupport::newTempFolder() + QStringLiteral("/липсва");
  const QString cause = SystemErrorText(ENOENT);
  const QList<std::pair<const char*, std::function<QString()>>> ways = {
      {"kept", [&] { return CreateKeptFile(missing + QStringLiteral("/a.txt"), "x"); }},
      {"free name",
       [&] {
         try {
           ReserveFirstFreeFileName(missing, QStringLiteral("a"), QStringLiteral(".txt"), 0);
         } catch (const EQorException& e) {
           return e.message();
         }
         return QString();
       }},
      {"replacing", [&] {
         return WriteFileReplacing(missing + QStringLiteral("/a.txt"), [](QFile& file, QString&) {
           return file.write("x") == 1;
         });
       }},
  };
  for (const auto& [what, make] : ways) {
    const QString message = make();
    EXPECT_TRUE(message.endsWith(cause)) << what << ": " << message.toStdString();
  }
}

TEST(KeptFiles, RemoveAndRenameOnlyTheProgramsOwnFiles)
{
  struct Case {
    Shape shape;
    bool own;    // removed / renamed for ThisUser
    bool anyone; // for AnyUser
  };
  const Case cases[] = {{Shape::Own, true, true},
                        {Shape::OtherUsers, false, true},
                        {Shape::LinkToOwn, false, false},
                        {Shape::Fifo, false, false},
                        {Shape::Folder, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.shape));
    if (c.shape == Shape::OtherUsers && !canGiveAway()) {
      continue;
    }
    for (TKeptFileOwner owner : {TKeptFileOwner::ThisUser, TKeptFileOwner::AnyUser}) {
      const bool acts = owner == TKeptFileOwner::ThisUser ? c.own : c.anyone;
      {
        const Planted p = plant(TestSupport::newTempFolder() + QStringLiteral("/kept"), c.shape, "content");
        EXPECT_EQ(RemoveKeptFile(p.path, owner), acts);
        EXPECT_EQ(QFileInfo::exists(p.path) || QFileInfo(p.path).isSymLink(), !acts);
        EXPECT_EQ(bytesOf(p.target), QByteArray("outside"));
      }
      {
        const Planted p = plant(TestSupport::newTempFolder() + QStringLiteral("/kept"), c.shape, "content");
        const QString to = QFileInfo(p.path).absolutePath() + QStringLiteral("/renamed");
        EXPECT_EQ(RenameKeptFile(p.path, to, owner), acts);
        EXPECT_EQ(QFileInfo::exists(to), acts);
        EXPECT_EQ(bytesOf(p.target), QByteArray("outside"));
      }
    }
  }
  // Nothing at the name: nothing to remove.
  EXPECT_TRUE(RemoveKeptFile(TestSupport::newTempFolder() + QStringLiteral("/none")));
}

TEST(KeptFiles, AProcessTagEndsOnlyOnItsOwnComputer)
{
  const QString mine = ProcessFileTag();
  const QString ended = computerOf(mine) + QLatin1Char('-') + endedPid();
  const QString otherComputer =
      (computerOf(mine) == QLatin1String("00000000") ? QStringLiteral("00000001") : QStringLiteral("00000000")) +
      QLatin1Char('-') + endedPid();
  struct Case {
    QString tag;
    bool ended;
  };
  const Case cases[] = {{mine, false},
                        {ended, true},
                        {otherComputer, false},
                        {computerOf(mine) + QStringLiteral("-1"), false}, // init runs
                        {computerOf(mine), false},
                        {QStringLiteral("garbage"), false},
                        {QString(), false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FileTagEnded(c.tag), c.ended) << c.tag.toStdString();
  }
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9]+$")).match(mine).hasMatch());
}

// On an export folder shared by several computers, a temporary file of a
// process that runs on another computer is never taken for a stale one.
TEST(KeptFiles, StaleTemporaryFilesOfAnotherComputerAreLeftAlone)
{
  const QString folder = TestSupport::newTempFolder();
  const QString computer = computerOf(ProcessFileTag());
  const QString other = computer == QLatin1String("00000000") ? QStringLiteral("00000001") : QStringLiteral("00000000");
  const QString pid = endedPid();
  const QString here = QStringLiteral(".a.txt.tmp-") + computer + QLatin1Char('-') + pid + QStringLiteral("-Ab12Cd");
  const QString there = QStringLiteral(".a.txt.tmp-") + other + QLatin1Char('-') + pid + QStringLiteral("-Ab12Cd");
  const QString unmarked = QStringLiteral(".a.txt.tmp-") + pid + QStringLiteral("-Ab12Cd");
  for (const QString& name : {here, there, unmarked}) {
    put(folder + QLatin1Char('/') + name, "partial");
  }
  EXPECT_EQ(RemoveStaleTempFiles(folder), 1);
  EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + here));
  EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + there));
  EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + unmarked));
  // The temporary files this process writes carry its computer and process.
  EXPECT_TRUE(QFileInfo(TempFileTemplateFor(folder + QStringLiteral("/a.txt")))
                  .fileName()
                  .startsWith(QStringLiteral(".a.txt.tmp-") + ProcessFileTag() + QLatin1Char('-')));
}

// The work note of a database: a link at its name is never written through,
// and whatever stands at it (a FIFO, a link to an endless device) is read
// without waiting and bounded.
TEST(WorkNote, ALinkOrAFifoAtTheNoteIsNeitherFollowedNorWaitedOn)
{
  for (Shape shape : {Shape::Missing, Shape::Own, Shape::LinkToOwn, Shape::LinkToDevZero, Shape::Fifo}) {
    SCOPED_TRACE(int(shape));
    const QString folder = TestSupport::newTempFolder();
    const QString file = folder + QStringLiteral("/data.sqlite");
    const QString connection = QStringLiteral("note-%1").arg(int(shape));
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      db.setDatabaseName(file);
      ASSERT_TRUE(db.open());
      const Planted p = plant(DatabaseWorkNoteName(file), shape, "x\nnote");
      QString said;
      ASSERT_TRUE(returnsSoon([&] { said = DatabaseWorkOf(file); }));
      EXPECT_EQ(said, shape == Shape::Own ? QStringLiteral("note") : QString()) << said.toStdString();
      {
        const TDatabaseWorkNote note(db, QStringLiteral("sends Declr3"));
        EXPECT_EQ(bytesOf(p.target), QByteArray("outside"));
        const bool link = shape == Shape::LinkToOwn || shape == Shape::LinkToDevZero;
        EXPECT_EQ(QFileInfo(DatabaseWorkNoteName(file)).isSymLink(), link);
        ASSERT_TRUE(returnsSoon([&] { said = DatabaseWorkOf(file); }));
        EXPECT_EQ(said, QString()) << "this copy's own note";
        const std::optional<QByteArray> written = ReadKeptFile(DatabaseWorkNoteName(file), TKeptFileOwner::AnyUser);
        EXPECT_EQ(written.value_or(QByteArray()),
                  link ? QByteArray() : ProcessFileTag().toUtf8() + QByteArray("\nsends Declr3"));
      }
      EXPECT_EQ(bytesOf(p.target), QByteArray("outside"));
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
  }
}

// A second computer of the same name (its own machine id) on a shared
// folder: its files carry another computer tag, so neither computer takes
// the other's live files for those of its own ended copies. The child stands
// for it: a fresh process (the tag is read once a process) in a mount
// namespace of its own with another machine id over the system's.
TEST(ProcessFileTag, AComputerOfTheSameNameWithAnotherMachineIdHasAnotherTag)
{
  const QString otherId = TestSupport::newTempFolder() + QStringLiteral("/machine-id");
  put(otherId, "0123456789abcdef0123456789abcdef\n");
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    const bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                         ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         ::mount(QFile::encodeName(otherId).constData(), "/etc/machine-id", nullptr, MS_BIND,
                                 nullptr) == 0;
    if (mounted && ::dup2(channel[1], STDOUT_FILENO) >= 0) {
      ::execl(HARVANE_LOCK_HELPER, HARVANE_LOCK_HELPER, "tag", static_cast<char*>(nullptr));
    }
    [[maybe_unused]] const ssize_t n = ::write(channel[1], "no mount", 8);
    ::_exit(0);
  }
  ::close(channel[1]);
  char buffer[64] = {};
  const ssize_t n = ::read(channel[0], buffer, sizeof buffer - 1);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const QString other = computerOf(QString::fromLatin1(buffer, int(qMax<ssize_t>(n, 0))));
  if (other == QLatin1String("no mount")) {
    GTEST_SKIP() << "no mount namespace here to stand for another computer";
  }
  EXPECT_EQ(other.size(), 8);
  EXPECT_NE(other, computerOf(ProcessFileTag()));
}

// What holds the database is another copy's work: a note of this very copy
// (its own send's, read when its commit waits for a reader) says nothing; a
// running copy's of this computer is shown.
TEST(WorkNote, ThisCopysOwnNoteSaysNothing)
{
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/data.sqlite");
  put(DatabaseWorkNoteName(file), (ProcessFileTag() + QStringLiteral("\nsends Declr1_2015")).toUtf8());
  EXPECT_EQ(DatabaseWorkOf(file), QString());
  const QString running = computerOf(ProcessFileTag()) + QLatin1Char('-') + QString::number(::getppid());
  put(DatabaseWorkNoteName(file), (running + QStringLiteral("\nsends Declr1_2015")).toUtf8());
  EXPECT_EQ(DatabaseWorkOf(file), QStringLiteral("sends Declr1_2015"));
}

// A note of a copy that ended on this computer says nothing; one of another
// computer's copy is shown.
TEST(WorkNote, TheNoteOfAnEndedCopyOfThisComputerSaysNothing)
{
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/data.sqlite");
  const QString computer = computerOf(ProcessFileTag());
  const QString other = computer == QLatin1String("00000000") ? QStringLiteral("00000001") : QStringLiteral("00000000");
  const QString pid = endedPid();
  put(DatabaseWorkNoteName(file), (computer + QLatin1Char('-') + pid + QStringLiteral("\nsends")).toUtf8());
  EXPECT_EQ(DatabaseWorkOf(file), QString());
  put(DatabaseWorkNoteName(file), (other + QLatin1Char('-') + pid + QStringLiteral("\nsends\nDeclr6")).toUtf8());
  EXPECT_EQ(DatabaseWorkOf(file), QStringLiteral("sends Declr6"));
}
