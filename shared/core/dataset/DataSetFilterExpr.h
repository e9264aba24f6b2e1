#pragma once
// The filter-expression evaluator of the data-set model.
//
// Syntax (keywords, function names and texts case-insensitive):
//   expr     := term { OR term }
//   term     := factor { AND factor }
//   factor   := NOT factor | sum [ cmp ]
//   cmp      := op sum | IS [NOT] NULL | [NOT] IN '(' sum { ',' sum } ')' | [NOT] LIKE sum
//   op       := = <> != < > <= >=
//   sum      := product { (+ | -) product }
//   product  := unary { (* | / | DIV | MOD) unary }
//   unary    := - unary | primary
//   primary  := '(' expr ')' | field name (plain or [in brackets]) | 'text' | number
//             | dd.mm.yyyy (a date) | NULL | TRUE | FALSE | function '(' [ sum { ',' sum } ] ')'
//   function := UPPER LOWER TRIM TRIMLEFT TRIMRIGHT SUBSTRING(text, from [, to])
//               YEAR MONTH DAY HOUR MINUTE SECOND GETDATE() DATE(text, format) DATE(number)
//               TIME(text, format) TIME(fraction)
// A condition (the whole text, each side of AND/OR, what NOT negates) is a
// comparison, a Boolean field, TRUE/FALSE or the quoted text 'true'/'false'.
// With partial comparison on (the default), a text ending in '*' compared with
// '=' matches every value that starts with it. LIKE matches the whole value,
// without case, with the wildcards of the syntax. Comparisons with Null:
// "X = NULL" is X IS NULL and "X <> NULL" is X IS NOT NULL; a Null differs
// from every value, so "X <> v" holds where X is Null (as NOT (X = v) does)
// and "X = v" does not; an ordering comparison (<, >, <=, >=) with a Null
// side is false; arithmetic with a Null side is Null. "X IN (a, b)" is "X = a OR X = b",
// "X NOT IN (a, b)" and "X NOT LIKE p" their negations. Texts compare with the
// data set's comparator (case-insensitive); a literal compared with a date,
// number or Boolean field is converted to the field's type first. The text is
// never turned into SQL.

#include "corvex_global.h"

#include <QChar>
#include <QString>

#include <memory>

class DataSet;

// How a data set reads its filter texts; set before setFilterText().
struct FilterSyntax {
  QChar likeAny = u'%';       // LIKE: any run of characters
  QChar likeOne = u'_';       // LIKE: exactly one character
  bool partialCompare = true; // '=' with a text ending in '*' is a prefix match
};

class CORVEX_EXPORT FilterExpression {
public:
  struct Node;
  ~FilterExpression();
  // Raises EQorException with the position of a syntax error or an unknown field.
  static std::unique_ptr<FilterExpression> parse(const QString& text, DataSet& dataSet,
                                                 const FilterSyntax& syntax = {});
  // Raises the same syntax error unless text is a comma-separated list of
  // literals (texts, numbers, dates, NULL, TRUE/FALSE) and nothing else: the
  // check for a value list pasted into "IN (...)" from outside.
  static void checkLiteralList(const QString& text, DataSet& dataSet, const FilterSyntax& syntax = {});
  // True when the data set's current record (or the row being filtered) passes.
  bool evaluate() const;
  const QString& text() const { return text_; }

private:
  FilterExpression() = default;
  QString text_;
  std::unique_ptr<Node> root_;
};
