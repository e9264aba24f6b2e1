#include "CompressedZeros.h"
#include "GlobalUCompression.h"
#include "QorException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace GlobalUCompressionTest {

// A stream is inflated up to the bound of inflated data and refused past
// it, while it is inflated: a stream of well under a megabyte that would
// give 600 MB never comes out whole, and what stays within the bound comes
// out whole.
TEST(Decompression, AStreamThatExpandsPastTheBoundIsRefused)
{
  const QByteArray bomb = TestSupport::CompressedZeros(600LL << 20);
  ASSERT_LT(bomb.size(), 1 << 20);
  const TestSupport::LimitedRun run = TestSupport::runLimited(1500LL << 20, 60, [&] {
    try {
      return "inflated " + QByteArray::number(DecompressBytes(bomb).size());
    } catch (const EQorException& e) {
      return e.message().toUtf8();
    }
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(QString::fromUtf8(run.output),
            QString::fromUtf8("Грешка при декомпресиране: данните са по-големи от 512 MB и не са приети."));
  EXPECT_EQ(DecompressBytes(TestSupport::CompressedZeros(4 << 20)), QByteArray(4 << 20, '\0'));
}

} // namespace GlobalUCompressionTest
