// Averages rounded to a display format are stored as the number the format
// shows: the double nearest to the rounded decimal, the one its text reads
// back as (0.35, not 0.35000000000000003 = 35 * 0.01).
#include "GravikExports.h"
#include "MemDataSet.h"
#include "OperationTables.h"

#include <gtest/gtest.h>

namespace GroupRoundingTest {

using OperationTables::makeTable;

TEST(GroupRounding, RoundedAveragesAreTheNumbersTheirFormatShows)
{
  const struct {
    const char* format;
    double a, b;
    const char* shown; // the average as the format shows it
  } cases[] = {
      {"0.00", 0.3, 0.4, "0.35"},   {"0.00", 0.40, 0.42, "0.41"}, {"0.00", 0.69, 0.71, "0.70"},
      {"0.00", 1.13, 1.15, "1.14"}, {"0.05", 0.1, 0.2, "0.15"},   {"0.05", 0.3, 0.4, "0.35"},
      {"0.000", 0.0, 0.07, "0.035"},
  };
  for (const auto& c : cases) {
    for (const char* function : {"Avg", "AvgNoNulls", "AvgNoNullsAndZeros"}) {
      for (const bool subtotals : {false, true}) {
        SCOPED_TRACE(std::string(c.shown) + " " + function + (subtotals ? " with subtotals" : " grouped"));
        MemDataSet s, d;
        makeTable(s, {{"Dept", FieldType::WideString}, {"Amount", FieldType::Float, nullptr, c.format}},
                  {{QStringLiteral("A"), c.a}, {QStringLiteral("A"), c.b}});
        const QString settings =
            QStringLiteral("<GroupBy OperationIdx=\"%1\" Version=\"3\"><GroupFields Dept=\"Group By\" "
                           "Amount=\"%2\"/></GroupBy>")
                .arg(subtotals ? 13 : 2)
                .arg(QString::fromUtf8(function));
        if (subtotals)
          FillDataSetByGroupWithRollUpSettings(&s, settings, &d, nullptr);
        else
          FillDataSetByGroupSettings(&s, settings, &d, nullptr);
        // grouped: the one group's row; with subtotals: the level's subtotal
        const int row = subtotals ? 2 : 0;
        ASSERT_GT(d.recordCount(), row);
        const double stored = d.valueAt(row, d.fieldByName(QStringLiteral("Amount"))).toDouble();
        if (std::string(function) == "AvgNoNullsAndZeros" && c.a == 0.0) {
          // the zero is left out of this average: the other value alone
          EXPECT_EQ(stored, c.b);
          continue;
        }
        EXPECT_EQ(stored, QString::fromUtf8(c.shown).toDouble()) << QString::number(stored, 'g', 17).toStdString();
      }
    }
  }
}

} // namespace GroupRoundingTest
