// The groups of a data set's visible rows told from the codes of their
// values (DataSet::groupCodes) against the comparator: the rows sorted by it
// (stable) and numbered where a key's value changes.
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <numeric>
#include <random>

namespace GroupCodesTest {

// A random value of a type from a few, so that values repeat: texts in two
// letter cases, whole numbers at the ends of their range, amounts, days.
QVariant randomValue(FieldType type, std::mt19937& gen)
{
  if (gen() % 6 == 0)
    return QVariant();
  const int pick = int(gen() % 5);
  static const char* const texts[] = {"Русе", "РУСЕ", "Варна", "варна ", "ab"};
  switch (type) {
  case FieldType::String:
  case FieldType::WideString: return QString::fromUtf8(texts[pick]);
  case FieldType::Integer: return QList<int>{INT32_MIN, -5, 0, 12, INT32_MAX}[pick];
  case FieldType::LargeInt:
    return QList<qlonglong>{gen() % 3 == 0 ? INT64_MIN : -3, 0, 9, 1LL << 40, gen() % 3 == 0 ? INT64_MAX : 4}[pick];
  case FieldType::Boolean: return pick % 2 == 0;
  case FieldType::Float: return QList<double>{-2.5, 0.0, 0.1, 3.25, 1e9}[pick];
  case FieldType::Date: return QDate(2024, 1, 1).addDays(pick * 31);
  default: return QDateTime(QDate(2024, 5, 1 + pick), QTime(pick, 0), Qt::UTC);
  }
}

// Over 300 random tables of one to three keys of the given types (values
// from value), some rows hidden by a filter or the table sorted by another
// field, in either case mode: the groups groupCodes gives are the
// comparator's (the visible rows sorted by it, stable, numbered where a key
// changes); returns how many tables were coded.
template <std::size_t N, typename Value>
int expectTheComparatorsGroups(const FieldType (&types)[N], Value value)
{
  int coded = 0;
  for (int seed = 1; seed <= 300; ++seed) {
    std::mt19937 gen{std::uint32_t(seed)};
    MemDataSet ds;
    const int keys = 1 + int(gen() % 3);
    for (int k = 0; k < keys; ++k)
      ds.addField(QStringLiteral("K%1").arg(k), types[gen() % std::size(types)], 20);
    ds.addField(QStringLiteral("Other"), FieldType::Integer);
    ds.open();
    const int rows = int(gen() % 80);
    for (int r = 0; r < rows; ++r) {
      ds.append();
      for (int k = 0; k < keys; ++k)
        ds.field(k)->setValue(value(ds.field(k)->dataType(), gen));
      ds.field(keys)->setAsInteger(int(gen() % 4));
      ds.post();
    }
    if (seed % 3 == 1) {
      ds.events.onFilterRecord = [keys](DataSet& t) { return t.field(keys)->asInteger() != 0; };
      ds.setFiltered(true);
    } else if (seed % 3 == 2) {
      ds.sortBy(QStringLiteral("Other:D"));
    }
    const bool caseSensitive = seed % 2 == 0;
    std::vector<const Field*> fields;
    for (int k = 0; k < keys; ++k)
      fields.push_back(ds.field(k));
    std::vector<std::uint32_t> groupOf;
    const std::size_t groups = ds.groupCodes(fields, caseSensitive, groupOf);
    const std::size_t n = std::size_t(ds.recordCount());
    if (groups == 0) { // not coded: only where the ends of the whole numbers meet, or no rows
      EXPECT_TRUE(groupOf.empty());
      continue;
    }
    ++coded;
    EXPECT_EQ(groupOf.size(), n) << "seed " << seed;
    if (groupOf.size() != n)
      continue;
    // The comparator's groups: the visible rows sorted by it, stable.
    auto compare = [&](std::size_t a, std::size_t b) {
      for (const Field* f : fields)
        if (const int c = DataSet::compareValues(*f, ds.rowAt(int(a)), ds.rowAt(int(b)), caseSensitive); c != 0)
          return c;
      return 0;
    };
    std::vector<std::size_t> sorted(n);
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
    std::vector<std::uint32_t> expected(n);
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (j > 0 && compare(sorted[j - 1], sorted[j]) != 0)
        ++group;
      expected[sorted[j]] = group;
    }
    EXPECT_EQ(groups, std::size_t(group) + 1) << "seed " << seed;
    EXPECT_EQ(groupOf, expected) << "seed " << seed;
  }
  return coded;
}

TEST(GroupCodes, GroupsAreThoseOfTheComparatorInItsOrder)
{
  const FieldType types[] = {FieldType::String, FieldType::WideString, FieldType::Integer, FieldType::LargeInt,
                             FieldType::Boolean, FieldType::Float,      FieldType::Date,    FieldType::DateTime};
  EXPECT_GT(expectTheComparatorsGroups(types, randomValue), 150); // most tables are coded: the check compares something
}

// A random value of a type from values the comparator calls equal though
// their bits differ, or tells apart though they look alike: texts whose
// letters fold alike (Ё/ё, Ѝ/ѝ, the Kelvin sign and k, Σ/σ/ς), with and
// without a trailing blank, empty beside Null; -0 beside 0 and amounts a
// rounding apart; times apart by milliseconds.
QVariant lookAlikeValue(FieldType type, std::mt19937& gen)
{
  if (gen() % 6 == 0)
    return QVariant();
  const int pick = int(gen() % 7);
  static const char16_t* const texts[] = {u"Ёлка", u"ёлка", u"Ѝ", u"ѝ", u"\u212A", u"k", u"σς"};
  static const char16_t* const more[] = {u"σσ", u"ΣΣ", u"ς", u"", u"ab ", u"ab", u"AB"};
  switch (type) {
  case FieldType::String:
  case FieldType::WideString:
  case FieldType::Memo:
  case FieldType::WideMemo: return QString::fromUtf16(gen() % 2 == 0 ? texts[pick] : more[pick]);
  case FieldType::SmallInt: return QList<int>{-32768, -1, 0, 0, 1, 7, 32767}[pick];
  case FieldType::Word: return QList<int>{0, 1, 2, 2, 500, 9, 65535}[pick];
  case FieldType::Float:
  case FieldType::Currency:
  case FieldType::BCD: return QList<double>{-0.0, 0.0, 0.1, 1e-300, -1e300, 0.30000000000000004, 0.3}[pick];
  default: return QTime(pick % 3, 0, 0, pick * 100);
  }
}

TEST(GroupCodes, ValuesEqualWithOtherBitsShareAGroupAndLookAlikesDoNot)
{
  const FieldType types[] = {FieldType::String,   FieldType::WideString, FieldType::Memo, FieldType::WideMemo,
                             FieldType::SmallInt, FieldType::Word,       FieldType::Float, FieldType::Currency,
                             FieldType::BCD,      FieldType::Time};
  EXPECT_GT(expectTheComparatorsGroups(types, lookAlikeValue), 150);
}

} // namespace GroupCodesTest
