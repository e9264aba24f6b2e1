#pragma once
// The filter-expression evaluator of the data-set model.
//
// Syntax (keywords and texts case-insensitive):
//   expr     := term { OR term }
//   term     := factor { AND factor }
//   factor   := NOT factor | '(' expr ')'
//             | operand [ op operand | IS [NOT] NULL | [NOT] IN '(' operand { ',' operand } ')'
//                       | [NOT] LIKE operand ]
//   op       := = <> != < > <= >=
//   operand  := field name (plain or [in brackets]) | 'text' | number | NULL | TRUE | FALSE
// A text ending in '*' compared with '=' matches every value that starts
// with it (partial compare; parse with partialCompare false to compare the
// whole text). "X LIKE 'mask'" matches as a file mask, "*" any run of
// characters and "?" one character, without regard to case; a Null X
// matches no mask. Comparisons with Null: "X = NULL" is X IS NULL; any other
// comparison with a Null side is false. "X IN (a, b)" is "X = a OR X = b"
// (each item compared as by '='), "X NOT IN (a, b)" its negation. Texts
// compare with the data set's comparator (case-insensitive); a literal
// compared with a date, number or Boolean field is converted to the field's
// type first. The text is never turned into SQL.

#include "corvex_global.h"

#include <QString>

#include <memory>

class DataSet;

class CORVEX_EXPORT FilterExpression {
public:
  struct Node;
  ~FilterExpression();
  // Raises EQorException with the position of a syntax error or an unknown field.
  static std::unique_ptr<FilterExpression> parse(const QString& text, DataSet& dataSet, bool partialCompare = true);
  // True when the data set's current record (or the row being filtered) passes.
  bool evaluate() const;
  const QString& text() const { return text_; }

private:
  FilterExpression() = default;
  QString text_;
  std::unique_ptr<Node> root_;
};
