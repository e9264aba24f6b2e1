#pragma once
// The row lists of a data set (DataSet.h): its rows in sort order and its
// visible rows, as physical row ids.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Internal::DataSetRows {

// A list of physical row ids that behaves as a std::vector<std::uint32_t>.
// While it holds 0, 1, ..., size() - 1 in turn (the rows in the order they
// were added) it keeps only the count: a table loaded or appended to and
// neither sorted nor cut by deletions spends no memory on its order. The
// array is made on the first change that breaks the run and given up again
// by settle() when it holds a run once more.
class RowList {
public:
  std::size_t size() const { return run_ ? count_ : rows_.size(); }
  bool empty() const { return size() == 0; }
  std::uint32_t operator[](std::size_t i) const { return run_ ? std::uint32_t(i) : rows_[i]; }
  // Whether the list is the run 0 .. size() - 1 kept as its count.
  bool isRun() const { return run_; }
  // The ids one after the other while the list is no run.
  const std::uint32_t* data() const { return rows_.data(); }

  // The place of row in the list, -1 when it is not there.
  std::ptrdiff_t indexOf(std::uint32_t row) const
  {
    if (run_)
      return row < count_ ? std::ptrdiff_t(row) : -1;
    const auto it = std::find(rows_.begin(), rows_.end(), row);
    return it == rows_.end() ? -1 : it - rows_.begin();
  }

  // Empties the list and gives back its array.
  void clear()
  {
    std::vector<std::uint32_t>().swap(rows_);
    count_ = 0;
    run_ = true;
  }
  void push_back(std::uint32_t row)
  {
    if (run_ && row == count_)
      ++count_;
    else
      array().push_back(row);
  }
  void insertAt(std::size_t i, std::uint32_t row)
  {
    if (run_ && i == count_ && row == count_) {
      ++count_;
      return;
    }
    std::vector<std::uint32_t>& a = array();
    a.insert(a.begin() + std::ptrdiff_t(i), row);
  }
  void eraseAt(std::size_t i)
  {
    if (run_ && i + 1 == count_) {
      --count_;
      return;
    }
    std::vector<std::uint32_t>& a = array();
    a.erase(a.begin() + std::ptrdiff_t(i));
  }
  // Takes out every row for which drop(row) is true, the others keep their order.
  template <typename Drop> void eraseIf(Drop drop)
  {
    std::erase_if(array(), drop);
    settle();
  }
  void reserve(std::size_t n)
  {
    if (!run_)
      rows_.reserve(n);
  }
  void shrink_to_fit() { rows_.shrink_to_fit(); }
  std::size_t capacityBytes() const { return rows_.capacity() * sizeof(std::uint32_t); }

  // The list as an array the caller may change freely (made from the count
  // when the list was a run); settle() afterwards gives it up when it is a run.
  std::vector<std::uint32_t>& array()
  {
    if (run_) {
      rows_.resize(count_);
      for (std::size_t i = 0; i < count_; ++i)
        rows_[i] = std::uint32_t(i);
      run_ = false;
    }
    return rows_;
  }
  void settle()
  {
    if (run_)
      return;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i] != i)
        return;
    count_ = rows_.size();
    std::vector<std::uint32_t>().swap(rows_);
    run_ = true;
  }

private:
  std::vector<std::uint32_t> rows_; // the list while it is no run
  std::size_t count_ = 0;           // the list's size while it is a run
  bool run_ = true;
};

} // namespace Internal::DataSetRows
