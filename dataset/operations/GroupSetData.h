#pragma once
// The GroupBy operation: its settings element, the destination's fields and
// the two runs over an in-memory source, the grouping (one row per group)
// and the grouping with subtotals (every source row, a subtotal row per
// closing level and a total row).
//
// Settings element GroupBy (OperationIdx 2, or 13 with subtotals):
//   Version 3: AutoAgrFunc, AutoAgrFuncSource, child GroupFields with one
//              attribute field="function" per line (in order), optional
//              AddSort SortFields="..." (read, never written);
//   Version 2: each child's Text attribute is one line field=function;
//   Version 1 (no Version): the root's text holds the lines field=function.
// Only Version 3 is written.
//
// Functions: the settings name each field's function; its number (the
// destination field's tag) is the position in AggregateFuncNames() plus
// one, 0 for an unknown name.
//
// Order and groups: the source is sorted in place by the grouping fields
// through its own sortBy, case-sensitive ("Ива" and "ива" are two groups,
// next to each other); equal rows keep their order, Null first. The group
// test, Min and Max use the same comparator (DataSet::compareValues), so
// the rows the sort puts together form one group.
//
// Grouping sums of a float or currency field are rounded to its display
// format at every addition, of other numeric fields to whole numbers (a
// one-row group keeps its values as they are); the subtotals do not round
// while summing.

#include "gravik_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>

class DataSet;
class Field;
class MemDataSet;
class TQorInd;

enum TAggregateFunc {
  agfNone = 0,
  agfGroupBy = 1,
  agfSum,
  agfMin,
  agfMax,
  agfAvg,
  agfCount,
  agfTop,
  agfBottom,
  agfEmpty,
  agfAvgNoNulls,
  agfAvgNoNullsAndZeros,
  agfLast = agfAvgNoNullsAndZeros
};

// "Group By", "Sum", ... "AvgNoNullsAndZeros" (number - 1).
GRAVIK_EXPORT const QStringList& AggregateFuncNames();
// The words of the grouping dialog in the same order ("Групиране" ...).
GRAVIK_EXPORT const QStringList& AggregateFuncWords();
// The number of a settings name (case-insensitive), 0 when unknown.
GRAVIK_EXPORT int AggregateFuncNumber(const QString& name);

// Copies an operation's result table into a destination of any kind (its
// fields with their properties, then its rows); the destination's cursor
// goes to the first row.
GRAVIK_EXPORT void CopyResultTable(MemDataSet& from, DataSet& to);

// One settings line: field name and function name.
using TGroupLine = std::pair<QString, QString>;

class GRAVIK_EXPORT TGroupSetData {
public:
  // destination may be nullptr (the dialogs); rollUp writes OperationIdx 13.
  TGroupSetData(MemDataSet* source, DataSet* destination, bool rollUp = false);

  QList<TGroupLine> Lines;
  QString DisplayName;
  bool AutoAgrFunc = false;
  int AutoAgrFuncSource = 0;
  QString AddSort;

  // Reads the element (versions 1 to 3); an empty text or another root gives
  // empty settings; text that is not XML raises "Невалиден XML".
  void LoadFromXML(const QString& settings);
  // Version 3; attribute values are escaped by the XML writer.
  QString SaveToXML() const;
  // The function number of the line naming field (case-insensitive, the
  // first such line), -1 when no line names it.
  int FunctionOf(const QString& field) const;

  // Grouping: the destination's fields (tag = function number), then the
  // scan. The source's sort is taken away afterwards.
  void CreateFields();
  void FillRows(TQorInd* indicator);
  // Grouping with subtotals: fields and rows; the source stays sorted. The
  // rows are written as a load (MemDataSet::appendRows: no edit state or
  // events per row); a destination of another kind gets them copied.
  void FillRollUp(TQorInd* indicator);

  // The function of a field no line names (AutoAgrFunc): from the source
  // AutoAgrFuncSource gives, else Sum for numbers and Empty for the rest.
  int automaticFunction(const Field& field);

private:
  MemDataSet* source_;
  DataSet* destination_;
  bool rollUp_;
  bool payrollRead_ = false;
  bool recapitulationMissing_ = false;
  std::map<QString, int> payrollFunctions_; // field name (exact) -> function
};
