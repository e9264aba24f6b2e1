#include "FileFlock.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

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

} // namespace FileFlockTest
