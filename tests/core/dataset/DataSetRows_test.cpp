/*
 * Exercises RowList alone, next to a std::vector given the same changes, and then the whole data
 * set. The DataSetRowLists fixture performs a step twice, on ds and on a model made of order, key,
 * filtered and cur, and check() compares the two; a step made directly on ds needs the same change
 * made to the model by hand. The last tests measure storeBytes as sort and filter change, and
 * follow a detail set from master to master.
 */
#include "DataSetRows.h"
#include "DataSource.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// The row lists of the data set keep no array while the rows are in the
// order they were added, and the visible rows share the sort order while
// nothing hides a row. These tests drive the data set through every change
// of its rows and compare it with a plain model of the lists.

namespace {

using Internal::DataSetRows::RowList;

std::vector<std::uint32_t> items(const RowList& l)
{
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < l.size(); ++i)
    out.push_back(l[i]);
  return out;
}

TEST(DataSetRowList, BehavesAsAnArrayAndKeepsARunAsItsCount)
{
  RowList l;
  std::vector<std::uint32_t> want;
  // Checks both directions: the items by index, and the index by row for 0 to 11, which takes in
  // rows that are absent and must give -1.
  auto same = [&](const char* step) {
    EXPECT_EQ(items(l), want) << step;
    for (std::uint32_t r = 0; r < 12; ++r) {
      const auto it = std::find(want.begin(), want.end(), r);
      EXPECT_EQ(l.indexOf(r), it == want.end() ? -1 : it - want.begin()) << step << " row " << r;
    }
  };
  for (std::uint32_t r = 0; r < 5; ++r) {
    l.push_back(r);
    want.push_back(r);
  }
  same("appended");
  EXPECT_TRUE(l.isRun());
  EXPECT_EQ(l.capacityBytes(), 0u);
  l.eraseAt(4); // the last: still a run
  want.pop_back();
  same("last erased");
  EXPECT_TRUE(l.isRun());
  l.insertAt(4, 4);
  want.push_back(4);
  EXPECT_TRUE(l.isRun());
  l.push_back(9); // a gap
  want.push_back(9);
  same("gap");
  EXPECT_FALSE(l.isRun());
  l.insertAt(0, 7);
  want.insert(want.begin(), 7);
  same("inserted first");
  l.eraseAt(0);
  want.erase(want.begin());
  // The list is 0 to 4 and then 9 here; removing 9 leaves an unbroken sequence from 0, which has
  // to be recognised as a run again.
  l.eraseIf([](std::uint32_t r) { return r == 9; });
  want.pop_back();
  same("back to a run");
  EXPECT_TRUE(l.isRun()) << "eraseIf settles";
  l.eraseAt(1); // from the middle
  want.erase(want.begin() + 1);
  same("middle erased");
  EXPECT_FALSE(l.isRun());
  // Copied before the clear, so the later check for 0, 2, 3, 4 proves that the copy does not share
  // its contents with the list.
  RowList copy = l;
  l.clear();
  want.clear();
  same("cleared");
  EXPECT_TRUE(l.isRun());
  EXPECT_EQ(items(copy), (std::vector<std::uint32_t>{0, 2, 3, 4}));
  l.push_back(3); // a first row other than 0
  want.push_back(3);
  same("not from 0");
  EXPECT_FALSE(l.isRun());
}

// The data set's rows against a plain model: ids in sort order, the filter,
// the cursor. K has few values so that sorted rows tie; the filter hides K = 0.
class DataSetRowLists : public ::testing::Test {
protected:
  void SetUp() override
  {
    id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
    k = ds.addField(QStringLiteral("K"), FieldType::Integer);
    ds.events.onFilterRecord = [this](DataSet&) { return k->asInteger() != 0; };
    ds.open();
  }
  bool passes(int i) const { return !filtered || key.at(i) != 0; }
  // Computed afresh from order and key on each call, so a step that needs the old view must take
  // it before changing them.
  std::vector<int> visible() const
  {
    std::vector<int> out;
    for (int i : order)
      if (passes(i))
        out.push_back(i);
    return out;
  }
  int indexIn(const std::vector<int>& v, int i) const
  {
    const auto it = std::find(v.begin(), v.end(), i);
    return it == v.end() ? -1 : int(it - v.begin());
  }
  // The cursor after visible index at left the view.
  void removedAt(int at)
  {
    const int n = int(visible().size());
    // Order and key must already reflect the removal. With four rows left, a cursor at 3 moves to
    // 2 when index 1 went, and a cursor at 4 moves to 3 when index 4 went; an empty view gives -1.
    cur = n == 0 ? -1 : cur > at ? cur - 1 : std::min(cur, n - 1);
  }
  // A posted row takes the place a stable sort of the order gives it: among
  // the rows of its key it keeps its place.
  void place()
  {
    if (!sorted)
      return;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key.at(a) < key.at(b); });
  }
  // The key must be stored first, since both the sort and the filter read it. viewPos is where the
  // row stood before posting: a row the filter now hides is treated as removed from there, while
  // under a sort the cursor follows the row to its new place.
  void afterPost(int i, int viewPos)
  {
    place();
    if (!passes(i)) {
      removedAt(viewPos);
      return;
    }
    if (sorted)
      cur = indexIn(visible(), i);
  }
  int currentId() { return ds.isEmpty() ? -1 : int(id->asInteger()); }
  // Everything the data set shows about its rows, as the model has it.
  void check(const std::string& step)
  {
    const std::vector<int> v = visible();
    ASSERT_EQ(ds.recordCount(), int(v.size())) << step;
    std::vector<int> got;
    for (int r = 0; r < ds.recordCount(); ++r)
      got.push_back(ds.valueAt(r, id).toInt());
    ASSERT_EQ(got, v) << step;
    ASSERT_EQ(ds.recNo(), cur + 1) << step;
    if (v.empty())
      return;
    ASSERT_EQ(currentId(), v[std::size_t(cur)]) << step;
    // Bookmarks and locate find every visible row where the list has it.
    const Bookmark here = ds.bookmark();
    for (int r : {0, int(v.size()) / 2, int(v.size()) - 1}) {
      ds.setRecNo(r + 1);
      const Bookmark b = ds.bookmark();
      // Moves to the mirrored record first so that the bookmark has a distance to cover: with five
      // rows, record 1 is reached from record 5 and record 5 from record 1.
      ds.setRecNo(int(v.size()) - r);
      ASSERT_TRUE(ds.gotoBookmark(b)) << step;
      ASSERT_EQ(ds.recNo(), r + 1) << step;
      ASSERT_TRUE(ds.locate(QStringLiteral("ID"), v[std::size_t(r)])) << step;
      ASSERT_EQ(ds.recNo(), r + 1) << step;
    }
    for (std::size_t d = deleted.size() > 5 ? deleted.size() - 5 : 0; d < deleted.size(); ++d)
      ASSERT_FALSE(ds.locate(QStringLiteral("ID"), deleted[d])) << step;
    ASSERT_TRUE(ds.gotoBookmark(here));
  }
  void append(bool atEnd, int value, bool keep)
  {
    const std::vector<int> v = visible();
    const int i = next++;
    key[i] = value;
    const int pos = atEnd || cur < 0 ? int(v.size()) : cur;
    // In the full order the new row goes directly before the current one, after any hidden rows
    // ahead of it: a, hidden, b with the cursor on b becomes a, hidden, new, b.
    if (atEnd || cur < 0)
      order.push_back(i);
    else
      order.insert(std::find(order.begin(), order.end(), v[std::size_t(cur)]), i);
    atEnd ? ds.append() : ds.insert();
    if (!keep) {
      ds.cancel();
      std::erase(order, i);
      key.erase(i);
      // The cancelled row held index pos, so it counts as removed from there: cancelling an append
      // to three rows gives min(3, 2) = 2, the last row.
      cur = pos;
      removedAt(pos);
      return;
    }
    id->setAsInteger(i);
    k->setAsInteger(value);
    ds.post();
    cur = pos;
    afterPost(i, pos);
  }
  void edit(int value)
  {
    if (cur < 0)
      return;
    const int i = visible()[std::size_t(cur)];
    ds.edit();
    k->setAsInteger(value);
    ds.post();
    key[i] = value;
    afterPost(i, cur);
  }
  void deleteCurrent()
  {
    if (cur < 0)
      return;
    const int i = visible()[std::size_t(cur)];
    ds.deleteRecord();
    std::erase(order, i);
    deleted.push_back(i);
    removedAt(cur);
  }
  // Deletes some visible rows in one go; the cursor goes to the row after
  // the last one named.
  void deleteSome(std::mt19937& gen)
  {
    const std::vector<int> v = visible();
    if (v.empty())
      return;
    std::vector<std::pair<int, Bookmark>> marks;
    for (std::size_t r = 0; r < v.size(); ++r)
      if (gen() % 3 == 0) {
        ds.setRecNo(int(r) + 1);
        marks.emplace_back(v[r], ds.bookmark());
      }
    ds.setRecNo(cur + 1);
    if (marks.empty())
      return;
    // The bookmarks go in shuffled, because the resulting cursor depends on the last one named and
    // not on the lowest row.
    std::shuffle(marks.begin(), marks.end(), gen);
    std::vector<int> pick;
    std::vector<Bookmark> ordered;
    for (const auto& [i, b] : marks) {
      pick.push_back(i);
      ordered.push_back(b);
    }
    ASSERT_EQ(ds.deleteRecords(ordered), int(pick.size()));
    // Counts the kept rows ahead of the last one named. If indexes 4 and then 1 of six rows are
    // deleted, the cursor ends at 1, on the old index 2; named in the other order, it ends at 3,
    // on the old index 5.
    int left = 0;
    const int last = indexIn(v, pick.back());
    for (int r = 0; r < last; ++r)
      left += std::find(pick.begin(), pick.end(), v[std::size_t(r)]) == pick.end() ? 1 : 0;
    for (int i : pick) {
      std::erase(order, i);
      deleted.push_back(i);
    }
    const int n = int(visible().size());
    cur = n == 0 ? -1 : std::min(left, n - 1);
  }
  // A change of the sort or the filter keeps the cursor on its row (or goes
  // to the first).
  void rebuilt(int current)
  {
    const std::vector<int> v = visible();
    cur = indexIn(v, current);
    if (cur < 0)
      cur = v.empty() ? -1 : 0;
  }
  void sortBy(bool on)
  {
    const int current = currentId();
    ASSERT_TRUE(ds.sortBy(on ? QStringLiteral("K") : QString()));
    sorted = on;
    // Switching on is stable, so ties keep the places they had. Switching off returns to ascending
    // id, the order of adding, so a row inserted in the middle does not keep that place.
    if (on)
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key.at(a) < key.at(b); });
    else
      std::sort(order.begin(), order.end());
    rebuilt(current);
  }
  void filter(bool on)
  {
    const int current = currentId();
    ds.setFiltered(on);
    filtered = on;
    rebuilt(current);
  }

  MemDataSet ds;
  Field *id = nullptr, *k = nullptr;
  std::vector<int> order; // ids (physical rows) in sort order
  std::map<int, int> key;
  std::vector<int> deleted;
  // Never lowered, not even after a cancelled insert or emptyTable, so an id in deleted cannot
  // come back and locate must keep failing for it.
  int next = 0;
  int cur = -1;
  bool sorted = false, filtered = false;
};

TEST_F(DataSetRowLists, EmptyTableAndItsFirstRows)
{
  check("empty");
  ds.first();
  ds.last();
  EXPECT_TRUE(ds.bof() && ds.eof());
  EXPECT_THROW(ds.deleteRecord(), EQorException);
  append(true, 1, false);
  check("insert cancelled on an empty table");
  append(false, 2, true);
  check("insert on an empty table");
  deleteCurrent();
  check("only row deleted");
  filter(true);
  append(true, 0, true);
  check("a hidden row appended to an empty filtered view");
  filter(false);
  check("filter off");
  ds.emptyTable();
  order.clear();
  cur = -1;
  check("emptied");
  append(true, 3, true);
  check("appended after emptying");
}

// The cases the lists could get wrong, one step each, then long random runs
// of every kind of step.
TEST_F(DataSetRowLists, EveryChangeOfTheRowsKeepsTheListsAndTheCursor)
{
  for (int v : {1, 2, 0, 1, 2})
    append(true, v, true);
  check("appended");
  filter(true);
  check("filter on");
  filter(false);
  check("filter off");
  sortBy(true);
  // The sorted ids are 2, 0, 3, 1, 4 with K 0, 1, 1, 2, 2. The new id 5 with K = 1 goes behind its
  // equals: 2, 0, 3, 5, 1, 4.
  append(true, 1, true);
  check("appended while sorted");
  sortBy(false);
  check("sort off");
  filter(true);
  append(true, 2, true);
  check("appended while filtered");
  // The row goes in before id 6, at view index 5, and is hidden on posting. Index 5 is then id 6
  // again, so the next step deletes that row.
  append(false, 0, true);
  check("inserted a hidden row while filtered");
  deleteCurrent();
  check("deleted in a filtered view");
  filter(false);
  ds.setRecNo(3);
  cur = 2;
  append(false, 1, true);
  check("inserted in the middle");
  append(false, 1, false);
  check("insert in the middle cancelled");
  edit(0);
  check("edited");

  std::mt19937 gen(20261215);
  for (int step = 0; step < 600; ++step) {
    const int value = int(gen() % 4);
    switch (gen() % 12) {
    case 0:
    case 1: append(true, value, true); break;
    case 2: append(false, value, true); break;
    case 3: append(gen() % 2 == 0, value, false); break;
    case 4: edit(value); break;
    case 5: deleteCurrent(); break;
    case 6: deleteSome(gen); break;
    case 7: sortBy(!sorted); break;
    case 8: filter(!filtered); break;
    case 9: {
      const int n = int(visible().size());
      if (n > 0) {
        cur = int(gen() % std::uint32_t(n));
        ds.setRecNo(cur + 1);
      }
      break;
    }
    case 10:
      if (order.size() > 40)
        deleteSome(gen);
      break;
    default: append(true, value, true); break;
    }
    check("step " + std::to_string(step));
    // The ASSERT macros leave only check() itself, so the loop has to stop here or go on comparing
    // with a model already out of step.
    if (HasFatalFailure())
      return;
  }
}

TEST(DataSetRowListsMemory, RowsInTheirOrderOfInsertionKeepNoIndex)
{
  MemDataSet t;
  Field* i = t.addField(QStringLiteral("I"), FieldType::Integer);
  t.open();
  const int n = 10000;
  for (int r = 0; r < n; ++r) {
    t.append();
    // Values fall from 10000 to 1, so ascending order is the reverse of insertion and I:D is
    // exactly the order of insertion.
    i->setAsInteger(n - r);
    t.post();
  }
  t.squeeze();
  const std::size_t plain = t.storeBytes();
  ASSERT_TRUE(t.sortBy(QStringLiteral("I")));
  EXPECT_GE(t.storeBytes(), plain + 4 * n) << "a sorted order is an array";
  EXPECT_EQ(t.valueAt(0, i).toInt(), 1);
  ASSERT_TRUE(t.sortBy(QStringLiteral("I:D")));
  t.squeeze();
  EXPECT_EQ(t.storeBytes(), plain) << "sorted into the order of insertion: no array";
  t.first();
  t.edit();
  i->setAsInteger(n + 2); // still the largest: stays first
  t.post();
  t.squeeze();
  EXPECT_EQ(t.storeBytes(), plain) << "a row posted back into its place";
  t.setFilterText(QStringLiteral("I > 0"));
  t.setFiltered(true);
  t.squeeze();
  EXPECT_EQ(t.storeBytes(), plain) << "a filter that hides nothing";
  t.setFilterText(QString());
  // Values are now 1 to 9999 with 10002 in place of 10000, so the even ones are 4999 plus one, the
  // 5000 expected below.
  t.events.onFilterRecord = [i](DataSet&) { return i->asInteger() % 2 == 0; };
  t.refilter();
  t.squeeze();
  EXPECT_EQ(t.recordCount(), 5000);
  EXPECT_GE(t.storeBytes(), plain + 4 * 5000) << "visible rows of their own";
  t.setFiltered(false);
  t.squeeze();
  EXPECT_EQ(t.storeBytes(), plain) << "shared again";
  // The I:D sort is still in force, so this is the row added last, with I = 1. The bound allows
  // 10000 / 8 + 8 = 1258 extra bytes, far below the 40000 of an array.
  t.last();
  t.deleteRecord();
  t.squeeze();
  EXPECT_LE(t.storeBytes(), plain + n / 8 + 8) << "the last row deleted: still a run and a bit per row";
  t.first();
  t.deleteRecord();
  EXPECT_EQ(t.recordCount(), n - 2);
  EXPECT_EQ(t.valueAt(0, i).toInt(), n - 1);
}

// A detail switched between masters and off again: its rows, bookmarks and
// new rows, with the sort order shared or not.
TEST(DataSetRowListsMemory, DetailFollowsItsMasterThroughSwitches)
{
  MemDataSet a, b, detail;
  Field* aid = a.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* bid = b.addField(QStringLiteral("Code"), FieldType::Integer);
  Field* did = detail.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* dkey = detail.addField(QStringLiteral("Key"), FieldType::Integer);
  a.open();
  b.open();
  detail.open();
  for (int m = 1; m <= 3; ++m) {
    a.append();
    aid->setAsInteger(m);
    a.post();
    b.append();
    bid->setAsInteger(4 - m);
    b.post();
  }
  for (int r = 1; r <= 9; ++r) {
    detail.append();
    did->setAsInteger(r);
    // Rows 3, 6, 9 get Key 1, rows 1, 4, 7 get 2 and rows 2, 5, 8 get 3. The codes in b run 3, 2,
    // 1, so its first row selects the last group.
    dkey->setAsInteger(r % 3 + 1);
    detail.post();
  }
  auto ids = [&] {
    std::vector<int> out;
    for (int r = 0; r < detail.recordCount(); ++r)
      out.push_back(detail.valueAt(r, did).toInt());
    return out;
  };
  detail.last();
  const Bookmark nine = detail.bookmark();
  detail.setMaster(&a, QStringLiteral("ID"), QStringLiteral("Key"));
  a.first();
  EXPECT_EQ(ids(), (std::vector<int>{3, 6, 9}));
  EXPECT_TRUE(detail.gotoBookmark(nine));
  EXPECT_EQ(detail.recNo(), 3);
  // Key is not set here, yet the row shows up under master 1, so the data set has to take Key from
  // the master.
  detail.append();
  did->setAsInteger(10);
  detail.post();
  EXPECT_EQ(ids(), (std::vector<int>{3, 6, 9, 10}));
  detail.setMaster(&b, QStringLiteral("Code"), QStringLiteral("Key"));
  b.first(); // Code 3
  EXPECT_EQ(ids(), (std::vector<int>{2, 5, 8}));
  // Row 9 still exists but has Key 1, outside the view for Code 3, so the bookmark is refused; it
  // works again once the master is removed.
  EXPECT_FALSE(detail.gotoBookmark(nine));
  detail.first();
  detail.deleteRecord();
  EXPECT_EQ(ids(), (std::vector<int>{5, 8}));
  ASSERT_TRUE(detail.sortBy(QStringLiteral("ID:D")));
  EXPECT_EQ(ids(), (std::vector<int>{8, 5}));
  detail.setMaster(nullptr, QString(), QString());
  EXPECT_EQ(ids(), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 1}));
  ASSERT_TRUE(detail.sortBy(QString()));
  EXPECT_EQ(ids(), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(detail.gotoBookmark(nine));
  // Row 2 was deleted, so 9 stands eighth: 1, 3, 4, 5, 6, 7, 8, 9.
  EXPECT_EQ(detail.recNo(), 8);
  detail.append();
  did->setAsInteger(11);
  detail.post();
  EXPECT_EQ(detail.recNo(), 10);
  EXPECT_EQ(ids().back(), 11);
}

} // namespace
