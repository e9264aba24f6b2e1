// The grouping folds rows in the order they lie in the store when every
// group's rows come in that order; the result must be the sorted scan's to
// the last bit (the scan with a progress indicator never takes the store's
// order, so it is the reference).
#include "GlobalVariablesU.h"
#include "GravikExports.h"
#include "IndFormU.h"
#include "MemDataSet.h"
#include "QorInd.h"

#include <gtest/gtest.h>

#include <random>

namespace GroupStoreOrderTest {

// Dept (text, some Null), Year (some Null), six amount fields of two
// decimals (Nulls and zeros among them), a text and a number for the picks.
void makeSource(MemDataSet& s, int rows)
{
  s.addField(QStringLiteral("Dept"), FieldType::WideString, 20);
  s.addField(QStringLiteral("Year"), FieldType::Integer);
  for (const char* name : {"S", "A", "N", "Z", "C", "Cur"}) {
    Field* f = s.addField(QString::fromLatin1(name), QByteArray(name) == "Cur" ? FieldType::Currency : FieldType::Float);
    f->displayFormat = QStringLiteral("0.00");
  }
  s.addField(QStringLiteral("T"), FieldType::WideString, 20);
  s.addField(QStringLiteral("B"), FieldType::Integer);
  s.addField(QStringLiteral("E"), FieldType::Integer);
  s.open();
  std::mt19937 gen(112);
  for (int i = 0; i < rows; ++i) {
    s.append();
    if (gen() % 13 != 0)
      s.field(0)->setAsString(QStringLiteral("Отдел %1").arg(gen() % 17));
    if (gen() % 11 != 0)
      s.field(1)->setAsInteger(2024 + int(gen() % 3));
    for (int f = 2; f < 8; ++f)
      if (gen() % 9 != 0)
        s.field(f)->setAsFloat(gen() % 5 == 0 ? 0.0 : double(int(gen() % 200000) - 50000) / 100.0 + 0.001);
    s.field(8)->setAsString(QStringLiteral("р%1").arg(i));
    s.field(9)->setAsInteger(i);
    s.field(10)->setAsInteger(int(gen() % 100));
    s.post();
  }
}

std::vector<QVariantList> cells(const DataSet& d)
{
  std::vector<QVariantList> out;
  for (int r = 0; r < d.recordCount(); ++r) {
    QVariantList row;
    for (int f = 0; f < d.fieldCount(); ++f)
      row << d.valueAt(r, d.field(f));
    out.push_back(row);
  }
  return out;
}

TEST(GroupStoreOrder, GivesTheSortedScansResultToTheBit)
{
  const QString settings = QStringLiteral(
      "<GroupBy Version=\"3\"><GroupFields Dept=\"Group By\" Year=\"Group By\" S=\"Sum\" A=\"Avg\" "
      "N=\"AvgNoNulls\" Z=\"AvgNoNullsAndZeros\" C=\"Count\" Cur=\"Sum\" T=\"Top\" B=\"Bottom\" E=\"Empty\"/></GroupBy>");
  // The source as added, and sorted beforehand by another field (a group's
  // rows then come out of store order, and the sorted scan is taken).
  for (const QString& before : {QString(), QStringLiteral("E:D")}) {
    SCOPED_TRACE(before.toStdString());
    MemDataSet s;
    makeSource(s, 3000);
    MemDataSet reference, result;
    const bool quiet = QuietProcessing;
    QuietProcessing = true; // the indicator shows no window
    TQorInd ind;
    ind.Start(QStringLiteral("Групиране"), QString(), 0, 100, false);
    s.sortBy(before); // the grouping leaves its source in the order of the store
    FillDataSetByGroupSettings(&s, settings, &reference, &ind);
    s.sortBy(before);
    FillDataSetByGroupSettings(&s, settings, &result, nullptr);
    QuietProcessing = quiet;
    ASSERT_GT(reference.recordCount(), 50);
    EXPECT_EQ(cells(result), cells(reference));
  }
}

} // namespace GroupStoreOrderTest
