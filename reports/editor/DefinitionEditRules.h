#pragma once
// What the report-definition editor does to the definition rows, without a
// window: the yes/no cells, the table-column kind a field gives, the choice
// of visible fields, the field refresh from the source data set, the field
// chooser list, the values of a condition, and the copy of a report.
//
// The copy ("Копиране на справка") runs in one transaction of the
// definitions database: the header row ("Копие на " + name, cut to 40), the
// field rows and every detail row of the nine tables with their field and
// table-column numbers carried over to the copy's rows (a number the maps do
// not hold is cleared), the modelled-Excel key field likewise, the
// calculated fields renamed "pf" + their new key and every formula (of
// fields and table columns) renumbered (RenumberFormula), and the fixed
// table copied from Spravka<old>.ini when that file has SprNumber. Any error
// rolls the whole copy back and removes a written file.

#include "vaziruv_global.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DataSet;
class MemDataSet;
class TDmM;
class TSprDescription;

// The code a key writes into a yes/no cell: 1 for N, n, Н, н; 2 for D, d,
// Д, д; nothing for other keys.
VAZIRUV_EXPORT std::optional<int> YesNoForKey(QChar key);
// The code after a double click: V becomes 3 - old; others 1 when above 1, else 2.
VAZIRUV_EXPORT int YesNoFlipped(const QString& fieldName, int old);

// The table-column kind a field of that type gives: 1 "Сума" for integer and
// float fields (4, 10), 5 "Максимално" for date and text fields (5, 7),
// otherwise the current kind.
VAZIRUV_EXPORT int ColumnKindForFieldType(int fieldType, int current);

// The visible-field choice over the field rows of the current report (the
// view sprf): every row hidden and numbered from k + 1 in its order, then
// the chosen fields (their Sprf keys, in the chosen order) shown at 0, 1, ...
VAZIRUV_EXPORT void ApplyVisibleFieldChoice(DataSet& fields, const QList<int>& chosen);
// "Всички полета" (2), "Никое поле" (1), "Инвертирани" (-1) on every field row.
VAZIRUV_EXPORT void SetAllVisible(DataSet& fields, int code);

// "Опресняване на полетата" for the report: removes the source-field rows
// whose field the source lost and the subtotal rows that named them, sets
// the type of the rows whose field changed kind and appends a row per new
// visible field. The module's views are read again.
VAZIRUV_EXPORT void RefreshReportFields(TDmM& dm, int report, DataSet& source);

// The field chooser list "pol" (sprf, name "Поле", tn "Истинско име", f),
// one empty row first, for the report and the list kind:
//   0, 4   every field (Spr;New;Np order)
//   1      the source fields of type 4, 5 or 10
//   -1, 2, 3, above 4  the group-by fields (f 1), then the table columns
//          (Spr;Tip;Np order, f 0)
VAZIRUV_EXPORT void FillChooserList(TDmM& dm, int report, int kind, MemDataSet& list);
// Opens the list's fields on a closed MemDataSet.
VAZIRUV_EXPORT void DefineChooserList(MemDataSet& list);

// The values a condition with "ВЪВ" stores: each followed by ",".
VAZIRUV_EXPORT QString JoinSetValues(const QStringList& values);
VAZIRUV_EXPORT QStringList SplitSetValues(const QString& text);

// One column of a result field's values (distinct ones sorted when asked):
// the field of the source, else of the calculated fields of the description
// (computed into cache when cache is empty). Raises "No such Field \"<name>\"".
VAZIRUV_EXPORT std::unique_ptr<MemDataSet> BuildValueList(const QString& fieldName, TSprDescription& description,
                                                          DataSet& source, std::unique_ptr<DataSet>& cache,
                                                          bool distinct);

// Renumbers the references ".PF<old>" (any case) of calculated fields in a
// formula: a reference is the prefix followed by the whole number, ended by
// the end of the text, ".", a blank, an operator, a bracket or a line break;
// the rest of the formula keeps its letters.
VAZIRUV_EXPORT QString RenumberFormula(const QString& formula, const QHash<int, int>& calculated);

// Copies the report; returns the copy's number.
VAZIRUV_EXPORT int CopyReport(TDmM& dm, int report);
