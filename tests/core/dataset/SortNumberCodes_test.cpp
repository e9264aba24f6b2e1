// The sort of float fields: amounts of few decimals are coded as whole
// numbers, other numbers by their bits; either way the order is the one
// comparator's (DataSet::compareValues), stable, Null first.
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

struct NumberSet {
  const char* name;
  QList<QVariant> values; // Null as an invalid QVariant
};

// Sorts a table of (Pos, V, K) by "V;K:D" and "V:D;K", and checks the order
// and the ties against a stable sort by the comparator.
void checkSort(const NumberSet& set)
{
  SCOPED_TRACE(set.name);
  MemDataSet t;
  Field* pos = t.addField(QStringLiteral("Pos"), FieldType::Integer);
  Field* v = t.addField(QStringLiteral("V"), FieldType::Float);
  Field* k = t.addField(QStringLiteral("K"), FieldType::Integer);
  t.open();
  for (int i = 0; i < set.values.size(); ++i) {
    t.append();
    pos->setAsInteger(i);
    v->setValue(set.values[i]);
    k->setAsInteger(i % 2);
    t.post();
  }
  for (const bool descending : {false, true}) {
    t.sortBy(descending ? QStringLiteral("V:D;K") : QStringLiteral("V;K:D"));
    std::vector<std::size_t> want(std::size_t(t.recordCount()));
    std::iota(want.begin(), want.end(), std::size_t(0)); // physical rows in insertion order
    std::stable_sort(want.begin(), want.end(), [&](std::size_t a, std::size_t b) {
      int c = DataSet::compareValues(*v, a, b);
      if (descending)
        c = -c;
      if (c == 0)
        c = descending ? DataSet::compareValues(*k, a, b) : -DataSet::compareValues(*k, a, b);
      return c < 0;
    });
    for (int i = 0; i < t.recordCount(); ++i) {
      ASSERT_EQ(t.rowAt(i), want[std::size_t(i)]) << "descending " << descending << " place " << i;
      if (i > 0) {
        const int ties = t.sortTiesBefore(i, false);
        const bool sameV = DataSet::compareValues(*v, want[std::size_t(i - 1)], want[std::size_t(i)]) == 0;
        const bool sameK = DataSet::compareValues(*k, want[std::size_t(i - 1)], want[std::size_t(i)]) == 0;
        EXPECT_EQ(ties, sameV ? (sameK ? 2 : 1) : 0) << "descending " << descending << " place " << i;
      }
    }
  }
}

TEST(SortNumberCodes, OrderAndTiesAreTheComparatorsForEveryKindOfNumber)
{
  const QVariant null;
  const NumberSet sets[] = {
      {"amounts with two decimals, -0 and 0, Null",
       {2.5, -1.25, 0.0, -0.0, null, 1e12, 3.0, 2.5, 0.01, -0.01, null, 4999.99, 0.1, 0.2, 0.3}},
      {"whole day numbers", {46001.0, 45000.0, 46001.0, -3.0, null, 0.0}},
      {"a sum of tenths apart from the tenth it nearly is", {0.3, 0.1 + 0.2, 0.3, 0.1, null, 0.2}},
      {"thirds (no power of ten makes them whole)", {1.0 / 3, 2.0 / 3, 0.5, 1.0 / 3, -1.0 / 3, null}},
      {"beyond the exact whole numbers of a double", {9e15, 9e15 + 2, 0.25, 1e300, -1e300, 0.75}},
      {"four decimals and one of five", {0.0001, 0.0002, 0.00015, 0.0001, 1.0}},
  };
  for (const NumberSet& set : sets)
    checkSort(set);
}

TEST(SortNumberCodes, ManyAmountsOfTwoDecimalsSortLikeTheComparator)
{
  QList<QVariant> values;
  std::uint32_t x = 12345;
  for (int i = 0; i < 5000; ++i) {
    x = x * 1103515245u + 12345u;
    values << (x % 37 == 0 ? QVariant() : QVariant(double(int(x >> 8) % 200001 - 100000) / 100.0));
  }
  checkSort({"5 000 amounts", values});
}

} // namespace
