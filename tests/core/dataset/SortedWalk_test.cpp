// A walk row by row over sorted rows reads the cells of the rows ahead from
// a copy made for the walk: whatever happens to the table in the middle of
// the walk (a row ahead edited, deleted or appended, an edit cancelled, a
// filter set), every value read through the cursor must be the table's own
// at that moment, in either direction.
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace SortedWalkTest {

// What a row holds; Null is an empty optional.
struct Values {
  std::optional<int> key;
  std::optional<double> amount;
  std::optional<QString> text;
};

// Rows in several windows of the walk, Nulls in every field, keys of many
// ties (so a posted row moves among rows of its key), texts short and
// repeated, long and distinct.
struct Table {
  MemDataSet ds;
  std::map<int, Values> rows; // by ID: the live rows
  int nextId = 1;

  explicit Table(int n)
  {
    ds.addField(QStringLiteral("ID"), FieldType::Integer);
    ds.addField(QStringLiteral("Key"), FieldType::Integer);
    ds.addField(QStringLiteral("Amount"), FieldType::Float);
    ds.addField(QStringLiteral("Text"), FieldType::WideString);
    ds.open();
    std::mt19937 gen(17);
    for (int i = 0; i < n; ++i) {
      Values v;
      if (i % 97 != 0)
        v.key = int(gen() % 40);
      if (i % 13 != 0)
        v.amount = double(gen() % 100000) / 100.0;
      if (i % 11 != 0)
        v.text = i % 7 == 0 ? QStringLiteral("дълъг текст %1 ").arg(i).repeated(6)
                            : QStringLiteral("Текст %1").arg(gen() % 30);
      append(v);
    }
    EXPECT_TRUE(ds.sortBy(QStringLiteral("Key")));
  }
  void write(const Values& v)
  {
    v.key ? ds.field(1)->setAsInteger(*v.key) : ds.field(1)->clear();
    v.amount ? ds.field(2)->setAsFloat(*v.amount) : ds.field(2)->clear();
    v.text ? ds.field(3)->setAsString(*v.text) : ds.field(3)->clear();
  }
  void append(const Values& v)
  {
    ds.append();
    ds.field(0)->setAsInteger(nextId);
    write(v);
    ds.post();
    rows[nextId++] = v;
  }
};

struct Case {
  const char* id; // the case's name among the tests
  const char* name;
  bool backward;
  // Done once, on the row at this place of the walk; the cursor is back on
  // that row afterwards.
  int at;
  std::function<void(Table&)> change;
  // Whether the walk reaches every live row (not when a filter hides some).
  bool countChecked = true;
};

// The row n places ahead of the cursor, with the cursor back where it was.
template <typename F> void onRowAhead(Table& t, int n, F&& f)
{
  const Bookmark here = t.ds.bookmark();
  ASSERT_EQ(t.ds.moveBy(n), n);
  f();
  ASSERT_TRUE(t.ds.gotoBookmark(here));
}

int keyOrder(const std::optional<int>& k) { return k ? *k : -1; }
int keyOf(const DataSet& d) { return d.field(1)->isNull() ? -1 : d.field(1)->asInteger(); }

const std::vector<Case>& cases()
{
  static const std::vector<Case> all = {
      {"Forward", "forward, no change", false, -1, nullptr},
      {"Backward", "backward, no change", true, -1, nullptr},
      {"RowAheadEditedMoves", "a row ahead edited and posted (it moves among the rows of its key)", false, 3000,
       [](Table& t) {
         onRowAhead(t, 5, [&] {
           const int id = t.ds.field(0)->asInteger();
           t.ds.edit();
           t.ds.field(2)->setAsFloat(-1.5);
           t.ds.field(3)->setAsString(QStringLiteral("променен"));
           t.ds.post();
           t.rows[id].amount = -1.5;
           t.rows[id].text = QStringLiteral("променен");
         });
       }},
      {"BackwardRowAheadEdited", "a row of a lower key edited walking backward (it stays ahead)", true, 3000,
       [](Table& t) {
         const Bookmark here = t.ds.bookmark();
         const int key = keyOf(t.ds);
         do
           t.ds.prior();
         while (!t.ds.bof() && keyOf(t.ds) == key);
         ASSERT_FALSE(t.ds.bof());
         t.ds.moveBy(-3);
         const int id = t.ds.field(0)->asInteger();
         t.ds.edit();
         t.ds.field(2)->clear();
         t.ds.post();
         t.rows[id].amount.reset();
         ASSERT_TRUE(t.ds.gotoBookmark(here));
       }},
      {"RowAheadEditedKeepsItsPlace", "the last row of a key ahead edited (it keeps its place)", false, 3500,
       [](Table& t) {
         const Bookmark here = t.ds.bookmark();
         t.ds.moveBy(5);
         for (int key = keyOf(t.ds); !t.ds.eof() && keyOf(t.ds) == key;)
           t.ds.next();
         ASSERT_FALSE(t.ds.eof());
         t.ds.prior();
         const int id = t.ds.field(0)->asInteger();
         const int place = t.ds.recNo();
         t.ds.edit();
         t.ds.field(2)->setAsFloat(-2.75);
         t.ds.field(3)->clear();
         t.ds.post();
         ASSERT_EQ(t.ds.recNo(), place);
         t.rows[id].amount = -2.75;
         t.rows[id].text.reset();
         ASSERT_TRUE(t.ds.gotoBookmark(here));
       }},
      {"RowAheadDeleted", "a row ahead deleted", false, 5000,
       [](Table& t) {
         onRowAhead(t, 2, [&] {
           t.rows.erase(t.ds.field(0)->asInteger());
           t.ds.deleteRecord();
         });
       }},
      {"RowAppended", "a row of the current key appended (it comes after the rows of its key)", false, 7000,
       [](Table& t) {
         const Bookmark here = t.ds.bookmark();
         Values v;
         v.key = t.ds.field(1)->isNull() ? std::optional<int>() : t.ds.field(1)->asInteger();
         v.amount = 123.25;
         v.text = QStringLiteral("нов");
         t.append(v);
         ASSERT_TRUE(t.ds.gotoBookmark(here));
       }},
      {"EditReadThenCancelled", "the current row's edit read before it is cancelled", false, 4100,
       [](Table& t) {
         const double before = t.ds.field(2)->asFloat();
         t.ds.edit();
         t.ds.field(2)->setAsFloat(before + 1000);
         EXPECT_EQ(t.ds.field(2)->asFloat(), before + 1000);
         t.ds.cancel();
         EXPECT_EQ(t.ds.field(2)->asFloat(), before);
       }},
      {"FilterSet", "a filter set", false, 2500,
       [](Table& t) {
         const int id = t.ds.field(0)->asInteger();
         t.ds.events.onFilterRecord = [id](DataSet& d) {
           const int i = d.field(0)->asInteger();
           return i % 3 != 0 || i == id;
         };
         t.ds.setFiltered(true);
         ASSERT_TRUE(t.ds.locate(QStringLiteral("ID"), QVariantList{id}));
       },
       false},
  };
  return all;
}

class SortedWalk : public ::testing::TestWithParam<Case> {};

TEST_P(SortedWalk, EveryValueReadIsTheTablesOwnAfterAChangeMidWalk)
{
  const Case& c = GetParam();
  SCOPED_TRACE(c.name);
  {
    Table t(12000);
    DataSet& ds = t.ds;
    std::set<int> seen;
    int lastKey = c.backward ? 1 << 30 : -2;
    int walked = 0;
    bool filterSet = false;
    auto readRow = [&]() {
      const int id = ds.field(0)->asInteger();
      ASSERT_TRUE(t.rows.count(id)) << "a row that is gone: " << id;
      ASSERT_TRUE(seen.insert(id).second) << "a row read twice: " << id;
      const Values& want = t.rows.at(id);
      const Field& key = *ds.field(1);
      const Field& amount = *ds.field(2);
      const Field& text = *ds.field(3);
      ASSERT_EQ(key.isNull(), !want.key) << "ID " << id;
      if (want.key) {
        ASSERT_EQ(key.asInteger(), *want.key) << "ID " << id;
      }
      ASSERT_EQ(amount.isNull(), !want.amount) << "ID " << id;
      if (want.amount) {
        ASSERT_EQ(amount.asFloat(), *want.amount) << "ID " << id;
      }
      ASSERT_EQ(text.isNull(), !want.text) << "ID " << id;
      if (want.text) {
        ASSERT_EQ(text.asString(), *want.text) << "ID " << id;
      }
      const int k = keyOrder(want.key);
      ASSERT_TRUE(c.backward ? k <= lastKey : k >= lastKey) << "out of order at ID " << id;
      lastKey = k;
      if (filterSet) {
        ASSERT_NE(id % 3, 0) << "a row the filter hides: " << id;
      }
    };
    c.backward ? ds.last() : ds.first();
    while (!(c.backward ? ds.bof() : ds.eof())) {
      readRow();
      if (HasFatalFailure())
        break;
      if (walked == c.at && c.change) {
        c.change(t);
        if (HasFatalFailure())
          break;
        filterSet = ds.filtered();
      }
      ++walked;
      c.backward ? ds.prior() : ds.next();
    }
    if (c.countChecked) {
      EXPECT_EQ(seen.size(), t.rows.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, SortedWalk, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.id); });

} // namespace SortedWalkTest
