#pragma once
// The description of a declaration table for its grids, editors and writers:
// the columns in table order with their labels (empty: hidden), the look-up
// columns over in-memory code lists, and the code lists themselves. Every
// declaration kind whose forms are built on the frame describes its table
// with these and adds the fields with DefineDeclrFields.

#include "DeclrBatches.h"
#include "MemDataSet.h"
#include "ReferenceData.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct DeclrColumn {
  const char* name;
  FieldType type;
  int size;            // characters of a text column, else 0
  const char* label;   // empty: hidden column
  const char* format;  // display format ("0.00", "00"), may be empty
};

// A look-up field: its name, the table's code field, the index of the code
// list, the list's result field, size and label.
struct DeclrLookup {
  const char* name;
  const char* keyField;
  int list;
  const char* resultField;
  int size;
  const char* label;
};

// A code list of a look-up column: a memory data set of (code, text) filled
// from one of the reference fillers when opened.
struct DeclrCodeListDef {
  const char* name;      // "memCodCor"
  const char* codeField; // "Cod"
  const char* textField; // "Tip"
  int textSize;
  void (*filler)(CodeList&);
};

class DeclrCodeLists {
public:
  explicit DeclrCodeLists(const QList<DeclrCodeListDef>& defs);
  void open();
  void close();
  MemDataSet& list(int i) { return *lists_[size_t(i)]; }
  int count() const { return int(lists_.size()); }

private:
  QList<DeclrCodeListDef> defs_;
  std::vector<std::unique_ptr<MemDataSet>> lists_;
};

// Adds the columns (in order) and, with lists, the look-up fields to a closed
// data set. Hidden columns are not visible.
void DefineDeclrFields(DataSet& dataSet, const QList<DeclrColumn>& columns, const QList<DeclrLookup>& lookups,
                       DeclrCodeLists* lists);

// The label of a column or look-up; the name itself when unknown.
QString DeclrLabel(const QList<DeclrColumn>& columns, const QList<DeclrLookup>& lookups, const QString& fieldName);

// The record module of a declaration kind whose rows carry their batch: the
// table's columns, its look-up columns, the code lists behind them and the
// batch kind. Each kind gives one (RegDog::Record(), Declr3::Record(), ...).
struct DeclrRecordKind {
  QList<DeclrColumn> columns;
  QList<DeclrLookup> lookups;
  QList<DeclrCodeListDef> codeLists;
  DeclrBatchKind batch;

  // The fields (and with lists the look-ups) of the table on a closed data set.
  void DefineFields(DataSet& dataSet, DeclrCodeLists* lists) const
  {
    DefineDeclrFields(dataSet, columns, lookups, lists);
  }
  // The display label of a column or look-up; the name itself when it has none.
  QString Label(const QString& fieldName) const { return DeclrLabel(columns, lookups, fieldName); }
};
