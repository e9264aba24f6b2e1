#pragma once
// MemDataSet: the in-memory table of the data-set model (see DataSet.h).
//
// Define fields with addField(), open(), then append()/post() rows. Sort on
// any field, calculated ones included. loadFromDataSet() copies structure,
// field properties and/or records from any data set (its visible rows, in
// its order; the source's cursor does not move). copyStructure() copies the
// fields only. emptyTable() (DataSet) removes all rows.
//
// HostSortedDataSet: an in-memory table whose sortBy() is done by its owner
// through onSort (the owner re-fills or re-orders the rows).

#include "DataSet.h"
#include "corvex_global.h"

class CORVEX_EXPORT MemDataSet : public DataSet {
public:
  enum LoadOption { LoadStructure = 0x1, LoadFieldProperties = 0x2, LoadRecords = 0x4 };
  MemDataSet() = default;
  // Copies what options ask for. With LoadStructure the table is closed and
  // its fields replaced; records are appended (the table is opened when closed)
  // into the fields of the same name.
  void loadFromDataSet(DataSet& source, int options);
  // Replaces the fields by copies of source's (names, types, sizes, properties); closes the table.
  void copyStructure(const DataSet& source);
  // Destination field and source field of a copied value.
  using CopyPairs = std::vector<std::pair<Field*, const Field*>>;
  // Appends one row per visible row of source (in its order; the cursor does
  // not move) the fast way loadFromDataSet does: each pair's field takes its
  // source field's value; perRow, when given, names further pairs for that
  // row (recIndex from 0) into extra, which it finds empty. The table is
  // opened when closed.
  void appendRecords(DataSet& source, const CopyPairs& pairs,
                     const std::function<void(int recIndex, CopyPairs& extra)>& perRow = {});
  // Writes the rows appendRows adds (see there).
  class RowWriter {
  public:
    // A new row of Nulls at the end; its physical row for the writes below.
    std::size_t append() { return ds_.appendRawRow(); }
    // field of row takes sourceField's value in visible row recIndex of
    // source, as appendRecords copies it.
    void copy(std::size_t row, Field* field, const DataSet& source, int recIndex, const Field* sourceField);
    // The same from physical row sourceRow of source (DataSet::rowAt): a
    // copy that visits the source's rows in memory order.
    void copyRow(std::size_t row, Field* field, const DataSet& source, std::size_t sourceRow, const Field* sourceField);
    // field of row takes value as Field::setValue would store it.
    void setValue(std::size_t row, Field* field, const QVariant& value);

  private:
    friend class MemDataSet;
    explicit RowWriter(MemDataSet& ds) : ds_(ds) {}
    // A value the field's assignment would refuse: the cell goes back to
    // Null and the field's conversion error is raised.
    void checkStored(std::size_t row, Field* field);
    MemDataSet& ds_;
  };
  // Appends rows made partly of copied, partly of computed values the fast
  // way appendRecords does: room for `rows` more rows is made once, then
  // fill writes them through the writer, without edit state, events or the
  // read-only test of an assignment; a value outside the size of a limited
  // text field or the range of a SmallInt or Word field raises the field's
  // conversion error as an assignment does. The rows written become visible
  // when fill returns, and also when it throws. The table is opened when
  // closed.
  void appendRows(std::size_t rows, const std::function<void(RowWriter& writer)>& fill);

  // A source field whose value goes, row by row, into one of several fields.
  struct Spread {
    const Field* source;
    std::vector<Field*> targets;
  };
  // appendRecords with spreads instead of perRow: each spread's source value
  // of row recIndex goes into targets[pick[recIndex]] (into none when
  // negative or when pick is shorter); the row's other target cells stay
  // Null. Numbers and dates are copied a column at a time. Only the first
  // count rows of source are appended.
  void appendRecords(DataSet& source, const CopyPairs& pairs, const std::vector<Spread>& spreads,
                     const std::vector<int>& pick, std::size_t count = std::size_t(-1));
};

class CORVEX_EXPORT HostSortedDataSet : public MemDataSet {
public:
  std::function<void(HostSortedDataSet&, const QString& sortText)> onSort;
  bool sortBy(const QString& sortText) override;
};

// A copy of a field definition in dest named name: type, size, label, display
// width and visibility; numeric and date-time fields also take the display format.
CORVEX_EXPORT Field* CopyFieldDefinition(DataSet& dest, const Field& source, const QString& name);
// Every property of source copied onto dest (label, width, formats, mask, flags, tag, attribute set,
// constraint message, alignment).
CORVEX_EXPORT void CopyFieldProperties(Field& dest, const Field& source);
