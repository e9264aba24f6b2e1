#pragma once
// Intermediate results of a report: subtotal levels over the ordered rows.
//
// Level 0 is the outermost intermediate-result entry. A level's field is the
// table column whose Tag equals the entry's Tag (when not 0) or the entry's
// field definition; a level whose field the table lacks takes no part. Where
// the compared part of a level's value changes (FromPos, 1 when 0; ToPos
// characters, to the end when 0), a subtotal row is inserted for that level
// and every inner one, innermost first, before the row that changed; a text
// level field reads "Общо за " + the compared part of the old value. Texts
// that differ only in letter case are different values, as the order sorts
// them (TSprRunSteps::LetterCase). An empty text and a Null are values
// like any other (TSprRunSteps::SameValue: each its own group, with its own
// subtotal), so the subtotals of a level add up to the total. The totals
// row (TDoublememTable::TotalsRow) closes the last groups whatever they hold.
//
// The list of inserted rows holds key + level * 2000000 per row in insertion
// order; an entry is negative once its row holds its sums. A summing pass
// per level, innermost first, writes into each subtotal row the sums of the
// numeric fields with a negative Tag over the rows since the previous
// subtotal of its level, inner subtotal rows taken out again (so each row
// counts once, whatever the type of the last summed field); a float sum
// is rounded to its display format's step after every row.
//
// Without a summed field: "Няма сумарни полета за междинните резултати!"
// and nothing is inserted.

#include "vaziruv_global.h"

#include <QList>

class DataSet;
class TSprDescription;

class VAZIRUV_EXPORT TMiddleResultsNavObjectList {
public:
  // The step over the description's result table; the inserted rows.
  static QList<int> ApplyMiddleResults(TSprDescription& description);
  // The insertion alone; the inserted rows, not yet summed.
  static QList<int> InsertSubtotals(const TSprDescription& description, DataSet& table);
  // The summing pass over the inserted rows (entries made negative).
  static void SumSubtotals(DataSet& table, int levels, QList<int>& rows);
};
