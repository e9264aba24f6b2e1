#include "FileFlock.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <gtest/gtest.h>

namespace FileFlockTest {

using Result = TFileFlock::Result;
using Mode = TFileFlock::Mode;

TEST(FileFlock, SharedHoldsExcludeAnExclusiveOneAndTheFileStays)
{
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/l.db");
  struct Case {
    Mode first;
    Mode second;
    Result expected;
  };
  const Case cases[] = {{Mode::Shared, Mode::Shared, Result::Held},
                        {Mode::Shared, Mode::Exclusive, Result::Busy},
                        {Mode::Exclusive, Mode::Shared, Result::Busy},
                        {Mode::Exclusive, Mode::Exclusive, Result::Busy}};
  for (const Case& c : cases) {
    TFileFlock a(file);
    ASSERT_EQ(a.hold(c.first), Result::Held) << "a missing file is made";
    TFileFlock b(file);
    EXPECT_EQ(b.hold(c.second), c.expected);
    EXPECT_EQ(b.held(), c.expected == Result::Held);
    a.release();
    if (c.expected == Result::Busy) {
      EXPECT_EQ(b.hold(c.second), Result::Held) << "free once the other lets go";
    }
  }
  EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(FileFlock, AReadOnlyFileCanBeHeldAndAMissingFolderCannot)
{
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/l.db");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  TFileFlock lock(file);
  EXPECT_EQ(lock.hold(Mode::Exclusive), Result::Held);
  TFileFlock nowhere(TestSupport::newTempFolder() + QStringLiteral("/missing/l.db"));
  EXPECT_EQ(nowhere.hold(Mode::Shared), Result::NoFile);
}

// The installation's lock: on the folder itself and on its "l.db"; the
// folder's alone where "l.db" cannot be made; never on a folder that cannot
// be opened, which is not made either.
TEST(FileFlock, TheInstallationIsHeldThroughItsFolder)
{
  struct Case {
    const char* what;
    bool lockFileCanBeMade;
  };
  const Case cases[] = {{"with l.db", true}, {"l.db cannot be made", false}};
  for (const Case& c : cases) {
    const QString folder = TestSupport::newTempFolder();
    if (!c.lockFileCanBeMade) {
      // A link into a folder that is not there: no file can be made under it.
      ASSERT_TRUE(QFile::link(folder + QStringLiteral("/missing/l.db"), folder + QStringLiteral("/l.db")));
    }
    TInstallationLock running(folder);
    ASSERT_EQ(running.hold(Mode::Shared), Result::Held) << c.what;
    TInstallationLock another(folder);
    EXPECT_EQ(another.hold(Mode::Shared), Result::Held) << c.what;
    TInstallationLock updater(folder);
    EXPECT_EQ(updater.hold(Mode::Exclusive), Result::Busy) << c.what;
    // The folder alone keeps the updater out.
    TFileFlock folderOnly(folder, false);
    EXPECT_EQ(folderOnly.hold(Mode::Exclusive), Result::Busy) << c.what;
    running.release();
    another.release();
    EXPECT_EQ(updater.hold(Mode::Exclusive), Result::Held) << c.what;
    TInstallationLock late(folder);
    EXPECT_EQ(late.hold(Mode::Shared), Result::Busy) << c.what;
    EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/l.db")), c.lockFileCanBeMade) << c.what;
  }
  const QString missing = TestSupport::newTempFolder() + QStringLiteral("/missing");
  TInstallationLock nowhere(missing);
  EXPECT_EQ(nowhere.hold(Mode::Exclusive), Result::NoFile);
  EXPECT_FALSE(QFileInfo::exists(missing));
}

// A link planted at the lock file's name is never followed: no file is made
// where it leads, and a file it leads to is not the one locked. The folder's
// own lock holds the installation then.
TEST(FileFlock, ALinkAtTheLockFileIsNeverFollowed)
{
  const QString elsewhere = TestSupport::newTempFolder();
  const QString victim = elsewhere + QStringLiteral("/victim.txt");
  {
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep");
  }
  struct Case {
    const char* what;
    QString target;
  };
  const Case cases[] = {{"to a file that is not there", elsewhere + QStringLiteral("/made.txt")},
                        {"to another file", victim}};
  for (const Case& c : cases) {
    const QString folder = TestSupport::newTempFolder();
    ASSERT_TRUE(QFile::link(c.target, folder + QStringLiteral("/l.db"))) << c.what;
    TFileFlock file(folder + QStringLiteral("/l.db"));
    EXPECT_NE(file.hold(Mode::Shared), Result::Held) << c.what;
    TInstallationLock running(folder);
    EXPECT_EQ(running.hold(Mode::Shared), Result::Held) << c.what;
    TFileFlock target(c.target, false);
    EXPECT_NE(target.hold(Mode::Exclusive), Result::Busy) << c.what << ": the link's target is not locked";
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/made.txt"))) << c.what;
    TInstallationLock updater(folder);
    EXPECT_EQ(updater.hold(Mode::Exclusive), Result::Busy) << c.what << ": the folder keeps the updater out";
  }
}

// Only another holder makes a lock busy: any other failure of the lock is
// a failure of its own, with the system's cause.
TEST(FileFlock, OnlyAnotherHolderMakesALockBusy)
{
  const struct {
    int error;
    Result expected;
  } cases[] = {{EWOULDBLOCK, Result::Busy}, {ENOLCK, Result::Failed}, {EINVAL, Result::Failed}, {EIO, Result::Failed}};
  for (const auto& c : cases)
    EXPECT_EQ(TFileFlock::ResultOfFailedLock(c.error), c.expected) << c.error;
  EXPECT_FALSE(TFileFlock::FailureCause(ENOLCK).isEmpty());
}

} // namespace FileFlockTest
