#pragma once
// The pivot operation: a cross table of an in-memory source, one row per
// combination of the row fields' values and one sum column per combination
// of the column fields' values and data field; on request subtotal and total
// columns over the column fields and subtotal rows over the row fields.
//
// Settings element PivotTable (OperationIdx 17, DisplayName (read default
// "Обобщена таблица"), RowsTotal, ColumnsTotal "True"/"False"): children
// ColumnFields, RowFields, DataFields, each with one Field Name="..." per
// physical name in order.
//
// The sums come from the grouping (TGroupSetData): the column combinations K
// (grouping by C1..Cc) and the cells T (grouping by R1..Rr, C1..Cc, summing
// D1..Dd), both sorted by the one comparator, case-sensitive. Result columns:
//   the row fields;
//   per combination k of K (from 1) and data field D: "SumFieldPvtDr<D>PvtDr<k>",
//     labelled with the combination's values joined by blanks (a leading empty
//     value adds no blank) + " " + D's label;
//   with ColumnsTotal, after combination k, for m from c-1 down to 1, when any
//     of C1..Cm changes at the next combination (or k is the last):
//     "RollUpField<m>PvtDr<D>PvtDr<k><Cm>" labelled "Сума за <Cm's value> <label>";
//   with ColumnsTotal at the end "RollUpField0PvtDr<D>" "Сума Общо <label>".
// Generated columns are float with D's display format. A cell goes to the
// column of its own (combination, data field), found by index; a subtotal of
// level m sums the cells (rounded to their display format, empty as 0) since
// the previous level-m subtotal, computed once per result row.
// With RowsTotal the result, sorted by the last row field, goes through the
// grouping with subtotals (OperationIdx 13) by R1..R(r-1), summing every
// generated column; without row fields RowsTotal is not applied.

#include "gravik_global.h"

#include <QString>
#include <QStringList>

class DataSet;
class MemDataSet;
class TQorInd;
class TGroupSetData;

class GRAVIK_EXPORT TPivotSetData {
public:
  // source may be nullptr (settings only); destination may be nullptr (the dialog).
  TPivotSetData(MemDataSet* source, DataSet* destination);

  QString DisplayName = QStringLiteral("Обобщена таблица");
  QStringList ColumnFields, RowFields, DataFields;
  bool RowsTotal = false;
  bool ColumnsTotal = false;

  void LoadFromXML(const QString& settings);
  QString SaveToXML() const;
  void Fill(TQorInd* indicator, bool structureOnly);

  // The generated settings of a grouping: OperationIdx (2 or 13) and the
  // lines "name=function" as one GroupBy element of version 3 (escaped).
  static QString GroupSettingsText(int operationIdx, const QList<std::pair<QString, QString>>& lines);
  // Hands the lines to data: through the text when every name is a valid XML
  // attribute name, else as parsed settings (the same result).
  static void LoadGroupSettings(TGroupSetData& data, int operationIdx, const QList<std::pair<QString, QString>>& lines);

private:
  MemDataSet* source_;
  DataSet* destination_;
};
