#include "DataSetField.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <vector>

// The column array keeps small arrays and arrays given their room at once in
// the heap; one that outgrows a large block a value at a time moves to a
// block of its own that grows by remapping. These tests drive both kinds
// through every operation, against a std::vector holding the same values.

namespace {

using Internal::DataSetStore::FieldColumn;
using Internal::DataSetStore::kLargeBlock;
using Internal::DataSetStore::PodArray;

template <typename T> void expectSame(const PodArray<T>& a, const std::vector<T>& want, const char* step)
{
  ASSERT_EQ(a.size(), want.size()) << step;
  ASSERT_GE(a.capacity(), a.size()) << step;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (a[i] != want[i]) {
      ADD_FAILURE() << step << ": value " << i << " is " << a[i] << ", not " << want[i];
      return;
    }
}

TEST(DataSetColumnArray, KeepsEveryValueThroughGrowthCopiesAndSqueezes)
{
  const std::size_t large = kLargeBlock / sizeof(std::uint64_t);
  PodArray<std::uint64_t> a;
  std::vector<std::uint64_t> want;
  auto push = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t v = (want.size() * 0x9E3779B97F4A7C15ull) ^ 0xA5;
      a.push_back(v);
      want.push_back(v);
    }
  };

  push(large);
  EXPECT_FALSE(a.mapped()) << "up to a large block the array stays in the heap";
  expectSame(a, want, "up to a large block");
  push(1);
  EXPECT_TRUE(a.mapped()) << "doubled past a large block a value at a time";
  expectSame(a, want, "moved to a block of its own");
  push(3 * large + 17);
  expectSame(a, want, "grown by remapping");

  a.appendZeros(1000);
  want.resize(want.size() + 1000, 0);
  expectSame(a, want, "zeros appended");
  a.truncate(want.size() - 1500);
  want.resize(want.size() - 1500);
  expectSame(a, want, "truncated");
  a.reserve(a.capacity() + 5 * large);
  push(10);
  expectSame(a, want, "room made");
  a.shrink_to_fit();
  EXPECT_EQ(a.capacity(), a.size());
  expectSame(a, want, "squeezed");
  push(large);
  expectSame(a, want, "grown after the squeeze");

  PodArray<std::uint64_t> copy(a);
  EXPECT_FALSE(copy.mapped()) << "a copy is made with its room at once";
  expectSame(copy, want, "copied");
  copy.push_back(7);
  expectSame(a, want, "the original after its copy grew");

  PodArray<std::uint64_t> given;
  given.reserve(large / 2 + 3);
  for (std::size_t i = 0; i < 3 * large; ++i)
    given.push_back(i);
  EXPECT_FALSE(given.mapped()) << "an array given its room by its caller stays in the heap";
  EXPECT_EQ(given[3 * large - 1], 3 * large - 1);

  PodArray<std::uint64_t> small;
  small.push_back(1);
  small.swap(a);
  EXPECT_TRUE(small.mapped());
  EXPECT_FALSE(a.mapped());
  expectSame(small, want, "swapped");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], 1u);

  PodArray<std::uint64_t> moved(std::move(small));
  EXPECT_TRUE(moved.mapped());
  EXPECT_EQ(small.size(), 0u);
  EXPECT_FALSE(small.mapped());
  expectSame(moved, want, "moved");
  small.push_back(3);
  EXPECT_EQ(small[0], 3u) << "a moved-from array is empty and usable";

  a = moved;
  expectSame(a, want, "assigned");
  moved.truncate(0);
  moved.shrink_to_fit();
  EXPECT_EQ(moved.capacity(), 0u);
  EXPECT_FALSE(moved.mapped()) << "an array squeezed to nothing holds no block";
  moved.push_back(9);
  EXPECT_EQ(moved[0], 9u);
}

TEST(DataSetColumnArray, GrowsPastLargeSizesBesideAnother)
{
  // Blocks beside each other change their page advice as they pass 32 MB;
  // each must stay movable as a whole.
  const std::size_t rows = std::size_t(5) << 20;
  PodArray<std::uint64_t> a, b;
  for (std::size_t r = 0; r < rows; ++r) {
    a.push_back(r);
    b.push_back(~r);
  }
  a.shrink_to_fit();
  b.push_back(1);
  for (std::size_t r = 0; r < rows; r += 65537) {
    ASSERT_EQ(a[r], r);
    ASSERT_EQ(b[r], ~r);
  }
  EXPECT_EQ(a[rows - 1], rows - 1);
  EXPECT_EQ(b[rows], 1u);
}

TEST(DataSetColumnArray, ArraysGrownAValueAtATimeLeaveNoOldCopiesInTheHeap)
{
  // Columns of a table appended row by row grow side by side, so the heap
  // cannot extend one in place: every doubling used to leave the old copy
  // behind as freed heap. The heap's growth shows it in a process of its own
  // (as CTest runs each test); after other tests the old copies may land in
  // heap those tests freed.
  const std::size_t rows = 1 << 20;
  const std::size_t heapBefore = mallinfo2().arena;
  PodArray<double> amounts;
  PodArray<std::int32_t> ids;
  PodArray<std::uint8_t> flags;
  // Text places: 6 bytes, so blocks of 3, 6, 12 MB that are no whole huge
  // pages, mapped next to each other.
  PodArray<FieldColumn::StrRef> names, towns;
  for (std::size_t r = 0; r < rows; ++r) {
    amounts.push_back(double(r) / 4);
    ids.push_back(std::int32_t(r));
    flags.push_back(std::uint8_t(r & 1));
    names.push_back({std::uint16_t(r >> 16), std::uint16_t(r), 7});
    towns.push_back({std::uint16_t(r >> 16), std::uint16_t(r), 9});
  }
  const std::size_t heapGrowth = mallinfo2().arena - heapBefore;
  const std::size_t columns = rows * (sizeof(double) + sizeof(std::int32_t) + sizeof(std::uint8_t) + 12);
  // What stays in the heap is each array's blocks up to a large block and
  // their copies (the byte column's block stays there too), about a third
  // of the columns; the columns themselves and their old copies used to be
  // there, half as much again as the columns.
  EXPECT_LT(heapGrowth, columns / 2) << "columns of " << columns << " bytes";
  for (std::size_t r = 0; r < rows; r += 4099) {
    ASSERT_EQ(amounts[r], double(r) / 4);
    ASSERT_EQ(ids[r], std::int32_t(r));
    ASSERT_EQ(flags[r], std::uint8_t(r & 1));
    ASSERT_EQ(names[r].block, std::uint16_t(r >> 16));
    ASSERT_EQ(names[r].pos, std::uint16_t(r));
    ASSERT_EQ(towns[r].length, 9);
  }
  names.shrink_to_fit();
  ASSERT_EQ(names.size(), rows);
  EXPECT_EQ(names[rows - 1].pos, std::uint16_t(rows - 1));
}

} // namespace
