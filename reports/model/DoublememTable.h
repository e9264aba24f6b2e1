#pragma once
// TDoublememTable: the result table of a user report. An in-memory table
// that can keep a copy of the row its cursor last left (the previous-row
// store), from which the formulas of calculated fields read FB.<name>.
//
// A new table does not keep the previous row. SetKeepPrevious(true) makes the
// store with this table's structure; NextKeepingPrevious() copies the current
// row into the store and then moves on, as a row-by-row run does after it
// posted a row.
//
// An auto-increment field ("RecID") is numbered 1, 2, 3 ... as rows are
// appended (the table's onNewRecord event does it).

#include "MemDataSet.h"
#include "vaziruv_global.h"

#include <memory>

class VAZIRUV_EXPORT TDoublememTable : public MemDataSet {
public:
  TDoublememTable();
  ~TDoublememTable() override;

  bool KeepPrevious() const { return keep_; }
  // True: the store is made anew with this table's fields (and emptied);
  // false: the store is freed.
  void SetKeepPrevious(bool keep);
  // The store's one row takes every field of the current row, by position.
  void SavePrevious();
  // SavePrevious when the table keeps the previous row, then next().
  void NextKeepingPrevious();
  // Rows made in bulk (no events, no checks): AppendRaw gives a new row of
  // Nulls, the Store* calls fill it, finishRawRows makes the rows visible
  // and numbers the auto-increment field on from lastAutoInc.
  std::size_t appendRaw() { return appendRawRow(); }
  void reserveRaw(std::size_t rows) { reserveRawRows(rows); }
  // count rows of Nulls at once (each column grown once); the first one's id.
  std::size_t appendRawNulls(std::size_t count) { return appendRawRows(count); }
  void storeRawInt64(std::size_t row, Field* field, qint64 value) { storeInt64(row, field, value); }
  void storeRawDouble(std::size_t row, Field* field, double value) { storeDouble(row, field, value); }
  void storeRawValue(std::size_t row, Field* field, const QVariant& value) { storeValue(row, field, value); }
  void storeRawFrom(std::size_t row, Field* field, const DataSet& source, int recIndex, const Field* sourceField)
  {
    storeValueFrom(row, field, source, recIndex, sourceField);
  }
  // Rows firstRow .. firstRow + count - 1 take field of source's visible
  // rows recIndexes[0 .. count - 1] (0 .. count - 1 when null), a column at a time.
  void storeRawColumnFrom(std::size_t firstRow, Field* field, const DataSet& source, const int* recIndexes,
                          std::size_t count, const Field* sourceField)
  {
    storeValuesFrom(firstRow, field, source, recIndexes, count, sourceField);
  }
  void finishRawRows(qint64 lastAutoInc);

  // The store (one row, none before the first SavePrevious); null when the
  // table does not keep the previous row.
  MemDataSet* Previous() const { return previous_.get(); }

  // The totals row a run appended (a null bookmark when there is none): what
  // aggregates the report's rows leaves it out.
  Bookmark TotalsRow() const { return totalsRow_; }
  void SetTotalsRow(const Bookmark& row) { totalsRow_ = row; }

private:
  bool keep_ = false;
  qint64 lastAutoInc_ = 0;
  std::unique_ptr<MemDataSet> previous_;
  Bookmark totalsRow_;
};
