#pragma once
// Calculated fields of a user report: each carries a formula in its
// constraint message (a field counts as calculated when that text is not
// blank and its attribute set is empty; row-number fields, attribute set
// "1", never are).
//
// Numeric and date fields run a program of the formula interpreter (the
// reports' scanner) with the words F.<name> (the current row's field),
// FB.<name> (the previous row's, 0 on the first row), NOW (today's day
// number), FROMDATE and TODATE (the call's period) and the functions Round,
// abs, DD, MM, YY. The ".F" closing a reference is dropped before the program
// is set (the dot of an "F." or "FB." prefix stays, so F.Fee.F reads F.Fee).
// One interpreter per field serves every row, its variables kept from row to
// row; the operand stack is emptied before every run. An integer field
// takes the result rounded to the nearest integer (halves to even); a run
// error gives 0, except a loop that does not end (the interpreter's
// repeat limit): it shows "Възникнала е грешка при изчисляване на полето
// "<name>"" CR "Вид на грешката "<e>"" and stops the calculation with
// EAbortQor at its first row.
//
// Text fields fill in a template: the first formula line with NOW replaced
// by today's date and every F.<name>.F (and FB.<name>.F) by the field's
// text, cut to the field's display width; a reference to a missing field
// stays as written.
//
// Failures: a formula the interpreter rejects shows "Възникнала е грешка при
// опит за интерпретиране на израза "<f>"" CR "Вид на гешката "<e>"" and the
// calculation then stops with EAbortQor; an error in a text formula shows
// "Възникнала е грешка: "<e>"" and stops the same way; a result table that
// cannot open raises "Грешка - " + the error.

#include "DoublememTable.h"
#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

#include <memory>

class TdxfExpressionExplorer;

namespace Internal::ExpressionCalcImpl {
struct RowContext;
}

class VAZIRUV_EXPORT TExpressionCalc {
public:
  TExpressionCalc() = default;
  TExpressionCalc(const TExpressionCalc&) = delete;
  TExpressionCalc& operator=(const TExpressionCalc&) = delete;

  // True when the field carries a formula to compute.
  static bool IsCalculated(const Field& field);
  // Drops the ".F" that closes a field reference in a program line.
  static QString RemoveReferenceEnds(const QString& line);

  // A new table with the input's fields, the calculated fields of the
  // structure (all but its first field, the row key, are visited) and the
  // rest of the structure, one row per input row; null when the structure
  // has no calculated field (the input then stands as it is).
  std::unique_ptr<TDoublememTable> Calculate(DataSet& input, const DataSet& structure);
  // Computes in place the calculated columns (Tag 6 or -6) of a grouped
  // table; the formulas read the data table when one is given.
  void CalculateColumns(DataSet* data, DataSet& table);

  // Hooks the reports' words and functions into an interpreter.
  void SetUpInterpreter(TdxfExpressionExplorer& interpreter);
  // The value of one calculated field for the current row.
  QVariant EvaluateField(TdxfExpressionExplorer* interpreter, const QString& formula, const Field& field);
  // The formula's number for a field that is not a text (rounded for an
  // integer field; 0 on an error, EAbortQor after the message of a loop that
  // does not end).
  double EvaluateNumber(TdxfExpressionExplorer* interpreter, const Field& field);
  // A text formula with every reference of the prefix ("F." or "FB.") replaced.
  QString ReplaceFieldReferences(const QString& prefix, const QString& text) const;
  // The numeric text of a word (the interpreter's word event); other words unchanged.
  void ConvertWord(QString& word) const;

  // The data set the F. words read (while Calculate runs, the result table).
  DataSet* Current() const { return current_; }
  void SetCurrent(DataSet* dataSet) { current_ = dataSet; }

private:
  DataSet* previousRow() const;
  bool keepsPrevious() const;
  // The field's text in the row being calculated (or the previous one);
  // false when the table has no such field.
  bool rowText(const QString& name, bool previous, QString& text) const;
  DataSet* current_ = nullptr;
  // While Calculate runs: the values of the row being made and of the row before.
  Internal::ExpressionCalcImpl::RowContext* row_ = nullptr;
};
