// Sums, minima and maxima of LargeInt fields in the grouping and in the
// grouping with subtotals: whole numbers past 2^53 keep every unit.
#include "GravikExports.h"
#include "MemDataSet.h"
#include "OperationTables.h"

#include "QorException.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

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

// Only a written sum is kept exact, and its range is checked once, on the
// result: Count and the averages over LargeInt values sum as numbers and
// never raise the sum's overflow error, and a sum whose partial sums leave
// LargeInt's range is right whenever the result fits, in either row order.
// Each case runs with its rows in the order given and reversed, through the
// grouping and through the grouping with subtotals (the level's subtotal and
// the total hold the one group's result).
TEST(LargeIntAggregates, EveryFunctionOverWideValuesInEitherOrder)
{
  constexpr qint64 most = std::numeric_limits<qint64>::max();
  constexpr qint64 least = std::numeric_limits<qint64>::min();
  using Cell = std::optional<qint64>;
  const struct {
    const char* function;
    std::vector<Cell> values;
    qint64 result;
    const char* overflow; // the digits of a sum out of range, else nullptr
  } cases[] = {
      {"Sum", {twoTo62, twoTo62}, 0, "9223372036854775808"},
      {"Sum", {least, least}, 0, "-18446744073709551616"},
      {"Sum", {most, 1, -1}, most, nullptr},
      {"Sum", {least, -1, 1}, least, nullptr},
      {"Sum", {most, most, least, least + 2}, 0, nullptr},
      {"Sum", {most, std::nullopt, 1, -1}, most, nullptr},
      {"Count", {twoTo62, twoTo62}, 2, nullptr},
      {"Count", {most, 1, -1}, 3, nullptr},
      {"Avg", {twoTo62, twoTo62}, twoTo62, nullptr},
      {"Avg", {-twoTo62, -twoTo62, -twoTo62, -twoTo62}, -twoTo62, nullptr},
      {"AvgNoNulls", {twoTo62, std::nullopt, twoTo62}, twoTo62, nullptr},
      {"AvgNoNullsAndZeros", {twoTo62, 0, twoTo62}, twoTo62, nullptr},
      {"Max", {most, 1, -1}, most, nullptr},
      {"Min", {least, -1, 1}, least, nullptr},
  };
  for (const auto& c : cases) {
    for (const bool reversed : {false, true}) {
      for (const bool subtotals : {false, true}) {
        SCOPED_TRACE(std::string(c.function) + (reversed ? " descending" : " ascending") +
                     (subtotals ? " with subtotals" : " grouped"));
        QList<QVariantList> rows;
        for (const Cell& v : c.values) {
          const QVariantList row{QStringLiteral("A"), v ? QVariant(qlonglong(*v)) : QVariant()};
          if (reversed)
            rows.prepend(row);
          else
            rows.append(row);
        }
        MemDataSet s, d;
        makeTable(s, {{"Dept", FieldType::WideString}, {"L", FieldType::LargeInt}}, rows);
        const QString settings = QStringLiteral("<GroupBy OperationIdx=\"%1\" Version=\"3\"><GroupFields Dept=\"Group By\" "
                                                "L=\"%2\"/></GroupBy>")
                                     .arg(subtotals ? 13 : 2)
                                     .arg(QString::fromUtf8(c.function));
        try {
          if (subtotals)
            FillDataSetByGroupWithRollUpSettings(&s, settings, &d, nullptr);
          else
            FillDataSetByGroupSettings(&s, settings, &d, nullptr);
        } catch (const EQorException& e) {
          if (c.overflow)
            EXPECT_EQ(e.message(),
                      QStringLiteral("\"%1\" не е валидна стойност за поле \"L\".").arg(QString::fromUtf8(c.overflow)));
          else
            ADD_FAILURE() << "a result in range raised " << e.message().toStdString();
          continue;
        }
        if (c.overflow) {
          ADD_FAILURE() << "no error for a sum past the range";
          continue;
        }
        if (subtotals) {
          // the rows, the level's subtotal, the total
          ASSERT_EQ(d.recordCount(), int(c.values.size()) + 2);
          EXPECT_EQ(largeAt(d, d.recordCount() - 2, "L"), c.result);
          EXPECT_EQ(largeAt(d, d.recordCount() - 1, "L"), c.result);
        } else {
          ASSERT_EQ(d.recordCount(), 1);
          EXPECT_EQ(largeAt(d, 0, "L"), c.result);
        }
      }
    }
  }
}

} // namespace LargeIntAggregatesTest
