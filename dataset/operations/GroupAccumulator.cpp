#include "GroupAccumulator.h"

#include "DataSet.h"
#include "GroupSetData.h"
#include "OperationFrame.h"

#include <algorithm>
#include <limits>

double AggregateNumberAt(const Field::Column& c, std::size_t row)
{
  if (c.isNull(row))
    return 0;
  using K = Field::Column::Kind;
  switch (c.kind) {
  case K::I32: return c.i32[row];
  case K::I64: return double(c.i64[row]);
  case K::U8: return c.u8[row];
  case K::F64: return c.f64[row];
  default: return 0;
  }
}

qint64 AggregateWholeResult(const Field& field, AggregateWholeSum sum)
{
  if (sum >= std::numeric_limits<qint64>::min() && sum <= std::numeric_limits<qint64>::max())
    return qint64(sum);
  // The digits of the sum (a qint64 cannot hold it).
  QString digits;
  for (AggregateWholeSum rest = sum; rest != 0; rest /= 10) {
    const int digit = int(rest % 10);
    digits.prepend(QChar(u'0' + (digit < 0 ? -digit : digit)));
  }
  if (sum < 0)
    digits.prepend(u'-');
  field.convertError(digits);
}

void AggregateWriteCount(Field* f, qint64 count)
{
  if (isNumericType(f->dataType()))
    f->setAsInteger(count);
  else if (f->column().kind == Field::Column::Kind::Str)
    f->setAsString(QString::number(count));
  else
    f->setValue(count);
}

void TGroupAccumulator::addColumn(Field* dest, const Field* src, int function)
{
  const bool summing = function == agfNone || function == agfSum || function == agfAvg || function == agfCount ||
                       function == agfAvgNoNulls || function == agfAvgNoNullsAndZeros;
  const bool whole = dest->dataType() != FieldType::Float && dest->dataType() != FieldType::Currency;
  const bool sums = summing && isNumericType(dest->dataType());
  // Only a written sum is exact: Count and the averages sum as numbers.
  const bool exact = sums && (function == agfSum || function == agfNone) && src->dataType() == FieldType::LargeInt &&
                     isIntegerType(dest->dataType());
  columns_.push_back({dest, src, function, sums, whole, DisplayFormatRounder(dest->displayFormat),
                      DisplayFormatRounder(src->displayFormat), exact});
}

double TGroupAccumulator::round(const Column& c, double v) const
{
  // A whole number rounds without a range: the result's is checked when written.
  return c.whole ? RoundHalfAwayFromZero(v) : c.rounding(v);
}

void TGroupAccumulator::countInto(const Column& c, qint64& counter, std::size_t row)
{
  if (!isNumericType(c.src->dataType()))
    return;
  const Field::Column& col = c.src->column();
  if (c.function == agfAvgNoNulls && !col.isNull(row))
    ++counter;
  else if (c.function == agfAvgNoNullsAndZeros && c.sourceRounding(AggregateNumberAt(col, row)) != 0)
    ++counter;
}

void TGroupAccumulator::count(Column& c, std::size_t row) const { countInto(c, c.counter, row); }

bool TGroupAccumulator::sameGroup(int idx) const
{
  if (start_ < 0)
    return false;
  const std::size_t row = src_.rowAt(idx), first = src_.rowAt(start_);
  for (const Column& c : columns_)
    if (c.function == agfGroupBy && DataSet::compareValues(*c.src, row, first, true) != 0)
      return false;
  return true;
}

void TGroupAccumulator::start(int idx)
{
  const std::size_t row = src_.rowAt(idx);
  start_ = idx;
  rows_ = 1;
  for (Column& c : columns_) {
    c.pick = idx;
    c.counter = 0;
    if (c.sums) {
      c.sumNull = c.src->column().isNull(row);
      c.sum = AggregateNumberAt(c.src->column(), row);
      if (c.exact)
        c.wholeSum = AggregateWholeAt(c.src->column(), row);
      count(c, row);
    }
  }
}

void TGroupAccumulator::fold(int idx)
{
  const std::size_t row = src_.rowAt(idx);
  ++rows_;
  for (Column& c : columns_) {
    if (c.sums) {
      c.sum = round(c, c.sum + AggregateNumberAt(c.src->column(), row));
      if (c.exact)
        c.wholeSum += AggregateWholeAt(c.src->column(), row);
      c.sumNull = false;
      count(c, row);
      continue;
    }
    switch (c.function) {
    case agfGroupBy: case agfTop: case agfEmpty: break;
    case agfMin:
      if (DataSet::compareValues(*c.src, row, src_.rowAt(c.pick), true) < 0)
        c.pick = idx;
      break;
    case agfBottom: c.pick = idx; break;
    default: // Max, and the summing functions on other fields
      if (DataSet::compareValues(*c.src, row, src_.rowAt(c.pick), true) > 0)
        c.pick = idx;
    }
  }
}

void TGroupAccumulator::write() const
{
  if (start_ < 0)
    return;
  for (const Column& c : columns_) {
    if (c.function == agfEmpty)
      continue;
    if (c.function == agfCount) {
      AggregateWriteCount(c.dest, rows_);
      continue;
    }
    if (!c.sums) {
      c.dest->setValue(src_.valueAt(c.pick, c.src));
      continue;
    }
    if (c.function == agfAvg)
      c.dest->setAsFloat(round(c, c.sum / double(rows_)));
    else if (c.function == agfAvgNoNulls || c.function == agfAvgNoNullsAndZeros)
      c.dest->setAsFloat(c.counter > 0 ? round(c, c.sum / double(c.counter)) : 0.0);
    else if (c.sumNull)
      c.dest->clear();
    else if (isIntegerType(c.dest->dataType()))
      c.dest->setAsInteger(AggregateWholeResult(*c.dest, c.exact ? c.wholeSum : AggregateWholeSum(c.sum)));
    else
      c.dest->setAsFloat(c.sum);
  }
}

int TGroupAccumulator::leadingSortKeys() const
{
  std::size_t keys = 0;
  for (const Column& c : columns_)
    if (c.function == agfGroupBy)
      ++keys;
  for (std::size_t k = 0; k < keys; ++k) {
    const Field* f = src_.sortKeyField(k);
    if (!f || std::none_of(columns_.begin(), columns_.end(),
                           [f](const Column& c) { return c.function == agfGroupBy && c.src == f; }))
      return -1;
  }
  return int(keys);
}

// The sorted rows lie scattered over the source's columns: a scan in their
// order reads every cell at random, which costs far more once the columns
// outgrow the processor's caches. When within every group the rows come in
// the order they lie in the store (a stable sort of rows in the order they
// were added), folding each row into its group's holders in store order
// gives the same sums, with the same additions in the same order, as the
// sorted scan: the columns are read front to back, and only the rows' group
// numbers are written at random. Taken for the sums, counts and averages of
// numbers and the Group By, Top, Bottom and Empty fields; the groups are then
// written in their order as the sorted scan writes them.
bool TGroupAccumulator::scanInStoreOrder(int keys, const std::function<void()>& finish)
{
  const int count = src_.recordCount();
  if (keys < 0 || count < 2 || !alsoRead_.empty())
    return false;
  for (const Column& c : columns_)
    if (c.exact || (!c.sums && c.function != agfGroupBy && c.function != agfTop && c.function != agfBottom &&
                    c.function != agfEmpty))
      return false;
  // The groups in sorted order (where each begins and ends), and the
  // largest row.
  std::vector<int> begins{0}, ends;
  std::size_t top = src_.rowAt(0);
  for (int idx = 1; idx < count; ++idx) {
    const int ties = src_.sortTiesBefore(idx, true);
    if (ties < 0)
      return false;
    const std::size_t row = src_.rowAt(idx);
    if (ties < keys) {
      ends.push_back(idx - 1);
      begins.push_back(idx);
    } else if (row <= src_.rowAt(idx - 1)) {
      return false; // a group's rows out of store order
    }
    top = std::max(top, row);
  }
  ends.push_back(count - 1);
  constexpr std::uint32_t none = 0xFFFFFFFFu;
  std::vector<std::uint32_t> groupOf(top + 1, none);
  for (std::size_t g = 0; g < begins.size(); ++g)
    for (int idx = begins[g]; idx <= ends[g]; ++idx)
      groupOf[src_.rowAt(idx)] = std::uint32_t(g);
  // The holders of every group: [group * width + column].
  const std::size_t width = columns_.size();
  std::vector<double> sums(begins.size() * width, 0);
  std::vector<char> nulls(begins.size() * width, 1);
  std::vector<qint64> counters(begins.size() * width, 0), rows(begins.size(), 0);
  std::vector<std::size_t> summed;
  for (std::size_t k = 0; k < width; ++k)
    if (columns_[k].sums)
      summed.push_back(k);
  for (std::size_t row = 0; row <= top; ++row) {
    const std::uint32_t g = groupOf[row];
    if (g == none)
      continue;
    // A group's first row is taken as it is (start), the others folded in (fold).
    const bool first = rows[g]++ == 0;
    for (const std::size_t k : summed) {
      const Column& c = columns_[k];
      const std::size_t h = std::size_t(g) * width + k;
      const double v = AggregateNumberAt(c.src->column(), row);
      if (first) {
        nulls[h] = c.src->column().isNull(row);
        sums[h] = v;
      } else {
        sums[h] = round(c, sums[h] + v);
        nulls[h] = 0;
      }
      countInto(c, counters[h], row);
    }
  }
  for (std::size_t g = 0; g < begins.size(); ++g) {
    start_ = begins[g];
    rows_ = rows[g];
    for (std::size_t k = 0; k < width; ++k) {
      Column& c = columns_[k];
      const std::size_t h = g * width + k;
      c.pick = c.function == agfBottom ? ends[g] : begins[g];
      c.sum = sums[h];
      c.sumNull = nulls[h] != 0;
      c.counter = counters[h];
    }
    finish();
  }
  return true;
}

void TGroupAccumulator::scan(TQorInd* indicator, const std::function<void()>& finish,
                             const std::function<void(int idx, bool opened)>& onRow)
{
  const int count = src_.recordCount();
  // When the Group By fields are the source's leading sort keys, the sort
  // already knows where their values change: each row is compared with the
  // one before (the rows of the open group are consecutive) without reading
  // its values again.
  const int keys = leadingSortKeys();
  // With no progress to show (nor a stop to heed) and nothing to do per row.
  if (!indicator && !onRow && scanInStoreOrder(keys, finish))
    return;
  // The columns a row is read from, fetched some rows ahead: the sorted rows
  // lie scattered over the columns.
  std::vector<const Field::Column*> read;
  for (const Column& c : columns_)
    if (c.function != agfEmpty && c.function != agfTop && c.function != agfBottom &&
        (c.function != agfGroupBy || keys < 0))
      read.push_back(&c.src->column());
  for (const Field* f : alsoRead_)
    read.push_back(&f->column());
  for (int idx = 0; idx < count; ++idx) {
    const bool stop = ScanStep(indicator, idx + 1, count);
    src_.prefetchAhead(read, idx);
    const int ties = keys >= 0 && started() ? src_.sortTiesBefore(idx, true) : -1;
    const bool same = ties >= 0 ? ties >= keys : sameGroup(idx);
    if (same) {
      fold(idx);
    } else {
      if (started())
        finish();
      start(idx);
    }
    if (onRow)
      onRow(idx, !same);
    if (stop)
      break;
  }
  if (started())
    finish();
}
