#pragma once
// The fold of the rows of one group into one result row, shared by the
// grouping (GroupSetData.h) and the division (DivideSetData.h).
//
// A result field is fed by the source field of its name under a function
// number of AggregateFuncNames(). The first row of a group is copied as it is
// (a one-row group keeps its values unrounded); each further row is folded
// in: summing functions on numeric fields add the row's number (Null counts
// as 0) and round the sum to the result field's display format (float and
// currency fields) or to a whole number; Min and Max keep the smaller or
// greater value and Bottom the last (DataSet::compareValues, Null smallest);
// summing functions on other fields keep the greatest value. A LargeInt field
// summed (Sum, or a function the settings do not name) into a whole-number
// field keeps its sum exactly, in a wider integer whose range is checked
// when the group is written. Writing the
// group finishes Avg (sum / rows), Count (the row count) and the averages
// without Nulls or zeros (sum / counted rows, 0 when none counted).
//
// The rows are visible rows of the source (recIndex from 0) read without
// moving its cursor; the group test compares the Group By fields case-
// sensitively, as the source is sorted.

#include "gravik_global.h"

#include "DataSetField.h"
#include "GlobalUNumbers.h"

#include <cstddef>
#include <functional>
#include <vector>

class DataSet;
class TQorInd;

// A numeric cell of a numeric column (Null counts as 0).
GRAVIK_EXPORT double AggregateNumberAt(const Field::Column& c, std::size_t row);
// The cell of a LargeInt column as a whole number (Null counts as 0).
inline qint64 AggregateWholeAt(const Field::Column& c, std::size_t row) { return c.isNull(row) ? 0 : c.i64[row]; }
// An exact whole sum of LargeInt cells: a wider integer, so that no partial
// sum of up to 2^63 cells can leave its range whatever the order of the rows.
using AggregateWholeSum = __int128;
// The sum as a LargeInt; a sum past LargeInt's range raises field's
// conversion error with the sum's digits. Checked once, on the result.
GRAVIK_EXPORT qint64 AggregateWholeResult(const Field& field, AggregateWholeSum sum);
// Writes a row count into a field of any type (a text field gets its digits).
GRAVIK_EXPORT void AggregateWriteCount(Field* f, qint64 count);

class GRAVIK_EXPORT TGroupAccumulator {
public:
  explicit TGroupAccumulator(const DataSet& source) : src_(source) {}
  // dest is a field of the result, src the source field of the same name.
  void addColumn(Field* dest, const Field* src, int function);
  // Whether a group is open.
  bool started() const { return start_ >= 0; }
  // Whether row idx belongs to the open group (no open group: false).
  bool sameGroup(int idx) const;
  // Opens a group at row idx (the row's values copied).
  void start(int idx);
  // Folds row idx into the open group.
  void fold(int idx);
  // Writes the open group into the result's current record (in append or
  // edit state); nothing when no group is open.
  void write() const;
  qint64 rows() const { return rows_; }
  // A source field the scan's onRow reads too: fetched ahead with the others.
  void alsoRead(const Field* src) { alsoRead_.push_back(src); }
  // The scan of every visible source row in order (progress and stop:
  // ScanStep): a row of the open group is folded in, any other first makes
  // finish write the open group, then opens its own; onRow follows with the
  // row and whether it opened a group. After the last row handled (also
  // after a stop) finish writes the last group.
  void scan(TQorInd* indicator, const std::function<void()>& finish,
            const std::function<void(int idx, bool opened)>& onRow = {});

private:
  struct Column {
    Field* dest;
    const Field* src;
    int function;
    bool sums; // numeric field under a summing function
    bool whole; // a sum rounded to whole numbers
    DisplayFormatRounder rounding;
    DisplayFormatRounder sourceRounding;
    bool exact; // a LargeInt field's written sum in a whole-number field: wholeSum holds it
    double sum = 0;
    AggregateWholeSum wholeSum = 0;
    bool sumNull = true;
    int pick = -1; // the source row whose value the field takes
    qint64 counter = 0;
  };
  double round(const Column& c, double v) const;
  // The number of Group By fields when they are the source's leading sort
  // keys (in any order), else -1.
  int leadingSortKeys() const;
  void count(Column& c, std::size_t row) const;
  static void countInto(const Column& c, qint64& counter, std::size_t row);
  // The scan in the order the rows lie in the store (see the .cpp); false,
  // having done nothing, when the case is not one it takes.
  bool scanInStoreOrder(int keys, const std::function<void()>& finish);
  const DataSet& src_;
  std::vector<Column> columns_;
  std::vector<const Field*> alsoRead_;
  qint64 rows_ = 0;
  int start_ = -1;
};
