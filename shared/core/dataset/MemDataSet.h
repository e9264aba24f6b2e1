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
  // A source field whose value goes, row by row, into one of several fields.
  struct Spread {
    const Field* source;
    std::vector<Field*> targets;
  };
  // appendRecords with spreads instead of perRow: each spread's source value
  // of row recIndex goes into targets[pick[recIndex]] (into none when
  // negative or when pick is shorter); the row's other target cells stay
  // Null. Numbers and dates are copied a column at a time.
  void appendRecords(DataSet& source, const CopyPairs& pairs, const std::vector<Spread>& spreads,
                     const std::vector<int>& pick);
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
