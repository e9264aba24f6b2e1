#pragma once
// The run of a user report: a loaded description (ObjRefU.h) runs over the
// caller's data set and leaves the report rows in its result table.
//
// Steps, in order (TRepDog::RunDescription): the input is copied into a
// memory table when it has calculated or lookup fields; calculated fields
// (ExpressionCalc.h); conditions (copied first when the input has
// calculated or lookup fields, or a text field whose size differs from its
// definition's Width while a text ends in a blank, which the copy drops);
// parameters (ReportParams.h); grouping
// (ReportGrouping.h); hiding; order; totals row; fixed table; intermediate
// results (ReportSubtotals.h, their rows go to the call context's
// MiddleResultRows); row numbers. Each step reads the description's result
// table and may replace it by a new one, freeing the old one. A step that
// raises ends the run with false.
//
// Filter texts: the conditions give one piece each, joined with nothing, so
// the logical operators are conditions of their own. Texts go through the
// one filter engine (DataSetFilterExpr.h) without partial compare; "like"
// matches as a file mask without regard to case. A text that does not parse
// shows "Неправилно съставено условие :" CR + the engine's message and
// leaves the result empty; the run goes on.
//
// The row key is the result's first field: "RecID" (1, 2, 3 ... in the
// order rows were added) or "RecID1" after ordering. A numeric field with
// the attribute set "1" is a row-number field; a negative Tag marks a
// summed field.

#include "DoublememTable.h"
#include "vaziruv_global.h"

#include <QString>

#include <memory>

class TSprDescription;
class TCondition;

// The operator's text in a filter (" = ", " like ", " in ", " and " ...) and
// its caption in the choice texts (" = ", " има ", " във " ...); empty for
// an unknown code.
VAZIRUV_EXPORT QString FilterOperatorText(int op);
VAZIRUV_EXPORT QString OperatorCaption(int op);
// The value written as a filter literal: quoted with single quotes doubled,
// or as it stands when unquoted.
VAZIRUV_EXPORT QString FilterLiteral(const QString& value, bool quoted);
// "'a','b'" from "a,b," (the empty piece after a trailing comma dropped).
VAZIRUV_EXPORT QString FilterInList(const QString& values, bool quoted);

class VAZIRUV_EXPORT TConditionsNavObjectList {
public:
  // The filter text of the description's conditions over the source table
  // (fields looked up by the definitions' names).
  static QString BuildFilterText(const TSprDescription& description, const DataSet& source);
  // The piece of one condition.
  static QString ConditionText(const TCondition& condition, const DataSet& source);
  // The rows of the input that pass the text are appended to the result
  // (opened when closed), every field but the row key by name from the
  // input; the row key numbers them on. An empty text copies every row.
  // False (message shown, nothing appended) when the text does not parse.
  static bool ApplyFilter(const QString& text, DataSet& input, TDoublememTable& result);
};

// The steps of a run; each works on the description's result table.
class VAZIRUV_EXPORT TSprRunSteps {
public:
  // A memory table with the source's structure (a text field with a
  // definition of its name takes that Width; calculated and lookup fields
  // become data fields) and its rows from the first, trailing blanks of
  // texts dropped. The source's cursor stays.
  static std::unique_ptr<TDoublememTable> CopyDataSetToMemTable(DataSet& source, const TSprDescription& description);
  // The same copy made cell by cell through the source's cursor, which
  // CopyDataSetToMemTable takes when a field is calculated or looked up
  // (else it copies a column at a time).
  static std::unique_ptr<TDoublememTable> CopyDataSetCellByCell(DataSet& source, const TSprDescription& description);
  // The rows of the input that pass the conditions, in the description's
  // structure, into its result table.
  static bool ApplyConditions(TSprDescription& description, DataSet& input);
  static void HideInvisibleFields(TSprDescription& description);
  // "A;B:D;" from the order entries; empty when none finds its field.
  static QString OrderSortText(const TSprDescription& description);
  static void ApplyOrder(TSprDescription& description);
  // One row with the sum of every numeric field with a negative Tag; false
  // (no row) when there is none.
  static bool AddTotalsRow(TDoublememTable& table);
  static void AppendTotals(TSprDescription& description);
  static void FillRowNumbers(DataSet& table);
  static void NumberRows(TSprDescription& description);
  // Back to the order rows were added and inserted in (when sorted).
  static void ToStoredOrder(DataSet& table);

  // Letter case, one rule for the order of a report's rows, the group change
  // of the grouping (and so the run-time parameters' value lists) and the
  // level change of the intermediate results: texts that differ only in case
  // are different values. They sort next to each other (equal after case
  // folding, then by their exact characters, the capital first), each makes
  // a group and a subtotal of its own, as the data-set grouping operation
  // does. A case-folding sort with an exact change test would start a new
  // group wherever the two spellings alternate.
  static constexpr Qt::CaseSensitivity LetterCase = Qt::CaseSensitive;
  // Sorts the table by "A;B:D" under that rule.
  static void SortRows(DataSet& table, const QString& sortText);
  // True when the two values are one group under that rule (two Nulls are).
  static bool SameValue(const QVariant& a, const QVariant& b);
};

class VAZIRUV_EXPORT TRepDog {
public:
  // Runs every step over the source; false when a step raised (the result
  // table holds what that step left). With a cache the calculated fields'
  // table is taken from it when it holds one, and kept in it when made (the
  // definition editor keeps it across test runs until a field row changes).
  bool RunDescription(TSprDescription& description, DataSet& source, std::unique_ptr<DataSet>* calculatedCache = nullptr);
  // The source with the description's calculated fields computed, as the run
  // makes it (a copy first when the source has calculated or lookup fields);
  // null when the description has no calculated field.
  static std::unique_ptr<TDoublememTable> CalculatedFields(TSprDescription& description, DataSet& source);
  // The error of the step that ended the last run with false; empty after a
  // run that went through or whose step showed its own message (EAbortQor).
  const QString& ErrorText() const { return errorText_; }

private:
  QString errorText_;
};
