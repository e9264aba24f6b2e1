#pragma once
// Grouping of a report's rows: one row per distinct combination of the
// group fields' values, with table columns that aggregate the rows of each
// group (1 sum, 2 average, 3 count, 4 minimum, 5 maximum, 10 first,
// 11 last), number the groups (8: the column becomes a row-number field) or
// compute a formula over the grouped row (6, ExpressionCalc.h).
//
// Tags of the result R while grouping: negative ones become -2147483647,
// the others 0, the group fields 7. Tags of the grouped table G: a group
// field 7 (-7 when its definition is summed), a table column its kind
// (negated when the column is summed).
//
// The walk takes R's rows in the order of the group fields ("A;B") and closes
// a group where any group field changes, both under the report's letter-case rule
// (TSprRunSteps::LetterCase: "Иванов" and "ИВАНОВ" are two groups, next to
// each other). An average is rounded to the step of the column's display
// format, an exact decimal half away from zero, and written with as many
// decimals as the format has after its point.
//
// Messages (the run goes on): "Необходимо е първо да подготвите полета за
// групиране!" (table columns without group fields) and "Необходимо е да
// съществува поне 1 поле!" (nothing to group into).

#include "DoublememTable.h"
#include "vaziruv_global.h"

#include <QHash>
#include <QString>

#include <memory>

class TSprDescription;

class VAZIRUV_EXPORT TGroupByNavObjectList {
public:
  // The step: R is replaced by the grouped table unless it stays (empty R).
  static void ApplyGrouping(TSprDescription& description);
  // R's Tags reset and the group fields tagged; "RecID" and the group
  // fields added to G. Raises when R lacks a group field.
  static void BuildStructure(const TSprDescription& description, DataSet& r, DataSet& g);
  // The walk: false (nothing done) when R has no group field. Where every
  // group field is a text, a whole number or a Boolean, the groups are told
  // from the codes of their values (DataSet::groupCodes) and R keeps its
  // order; otherwise R is sorted as GroupSortedRows sorts it.
  static bool GroupRows(DataSet& r, DataSet& g, const QHash<QString, int>& sourceIndex = {});
  // The same walk over R sorted by the group fields, whatever their kinds.
  static bool GroupSortedRows(DataSet& r, DataSet& g, const QHash<QString, int>& sourceIndex = {});
  // Negative Tags to -2147483647, the others 0.
  static void ResetTags(DataSet& r);
};

// The table columns of a grouped report (the column list lives in the
// description, TSprTablesNavObjectList).
class VAZIRUV_EXPORT TSprTablesGrouping {
public:
  // The table-column fields added to G; the map of each column's name to its
  // source's position in R (-1 for a calculated or row-number column).
  static QHash<QString, int> BuildStructure(TSprDescription& description, DataSet& r, DataSet& g);
};
