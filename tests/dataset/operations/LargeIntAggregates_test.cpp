// Sums, minima and maxima of LargeInt fields in the grouping and in the
// grouping with subtotals: whole numbers past 2^53 keep every unit.
#include "GravikExports.h"
#include "MemDataSet.h"
#include "OperationTables.h"

#include <gtest/gtest.h>

namespace LargeIntAggregatesTest {

using OperationTables::makeTable;

constexpr qint64 twoTo53 = qint64(1) << 53;
constexpr qint64 twoTo62 = qint64(1) << 62;

// Dept, L (LargeInt), M (LargeInt): group A sums to 2^53 + 2, group B to 2^62 + 3.
void makeSource(MemDataSet& s)
{
  makeTable(s, {{"Dept", FieldType::WideString}, {"L", FieldType::LargeInt}, {"M", FieldType::LargeInt}},
            {{QStringLiteral("A"), twoTo53, twoTo53 + 1},
             {QStringLiteral("A"), 1, twoTo53},
             {QStringLiteral("A"), 1, twoTo53 + 3},
             {QStringLiteral("B"), twoTo62, -twoTo53 - 1},
             {QStringLiteral("B"), 3, -twoTo53}});
}

qint64 largeAt(DataSet& d, int row, const char* field)
{
  return d.valueAt(row, d.fieldByName(QString::fromUtf8(field))).toLongLong();
}

TEST(LargeIntAggregates, TheGroupingSumsWholeNumbersExactly)
{
  MemDataSet s, d;
  makeSource(s);
  FillDataSetByGroupSettings(&s,
                             QStringLiteral("<GroupBy OperationIdx=\"2\" Version=\"3\"><GroupFields Dept=\"Group By\" "
                                            "L=\"Sum\" M=\"Max\"/></GroupBy>"),
                             &d, nullptr);
  ASSERT_EQ(d.recordCount(), 2);
  EXPECT_EQ(largeAt(d, 0, "L"), twoTo53 + 2);
  EXPECT_EQ(largeAt(d, 1, "L"), twoTo62 + 3);
  EXPECT_EQ(largeAt(d, 0, "M"), twoTo53 + 3);
  EXPECT_EQ(largeAt(d, 1, "M"), -twoTo53);
}

TEST(LargeIntAggregates, SubtotalsSumAndCompareWholeNumbersExactly)
{
  const struct {
    const char* function;
    const char* field;
    qint64 a, b, total;
  } cases[] = {
      {"Sum", "L", twoTo53 + 2, twoTo62 + 3, twoTo62 + twoTo53 + 5},
      {"Max", "M", twoTo53 + 3, -twoTo53, twoTo53 + 3},
      {"Min", "M", twoTo53, -twoTo53 - 1, -twoTo53 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    MemDataSet s, d;
    makeSource(s);
    FillDataSetByGroupWithRollUpSettings(
        &s,
        QStringLiteral("<GroupBy OperationIdx=\"13\" Version=\"3\"><GroupFields Dept=\"Group By\" %1=\"%2\"/></GroupBy>")
            .arg(QString::fromUtf8(c.field), QString::fromUtf8(c.function)),
        &d, nullptr);
    // A's three rows, A's subtotal, B's two rows, B's subtotal, the total
    ASSERT_EQ(d.recordCount(), 8);
    EXPECT_EQ(largeAt(d, 3, "RollUpLevel"), 1);
    EXPECT_EQ(largeAt(d, 3, c.field), c.a);
    EXPECT_EQ(largeAt(d, 6, c.field), c.b);
    EXPECT_EQ(largeAt(d, 7, "RollUpLevel"), 0);
    EXPECT_EQ(largeAt(d, 7, c.field), c.total);
  }
}

} // namespace LargeIntAggregatesTest
