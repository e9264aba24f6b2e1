#include "CompressedZeros.h"
#include "GlobalUCompression.h"
#include "QorException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace GlobalUCompressionTest {

// A stream is inflated up to the bound of inflated data and refused past
// it, while it is inflated: a stream of a few kilobytes that would give one
// and a half times the bound never comes out whole, and what stays within
// the bound, up to the bound itself, comes out whole. The bound is the one
// the decompression is given, here kBound so that the streams are quick to
// make and inflate; the program's own is MaxInflatedSize (512 MB), named by
// the refusal of a decompression given none.
TEST(Decompression, AStreamThatExpandsPastTheBoundIsRefused)
{
  constexpr qint64 kBound = 8LL << 20;
  EXPECT_EQ(InflatedTooLargeMessage(),
            QString::fromUtf8("Грешка при декомпресиране: данните са по-големи от 512 MB и не са приети."));
  const QByteArray bomb = TestSupport::CompressedZeros(kBound * 3 / 2);
  ASSERT_LT(bomb.size(), 64 << 10);
  const TestSupport::LimitedRun run = TestSupport::runLimited(1500LL << 20, 60, [&] {
    try {
      return "inflated " + QByteArray::number(DecompressBytes(bomb, kBound).size());
    } catch (const EQorException& e) {
      return e.message().toUtf8();
    }
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(QString::fromUtf8(run.output),
            QString::fromUtf8("Грешка при декомпресиране: данните са по-големи от 8 MB и не са приети."));
  EXPECT_EQ(DecompressBytes(TestSupport::CompressedZeros(4 << 20)), QByteArray(4 << 20, '\0'));
  EXPECT_EQ(DecompressBytes(TestSupport::CompressedZeros(kBound), kBound), QByteArray(kBound, '\0'));
}

} // namespace GlobalUCompressionTest
