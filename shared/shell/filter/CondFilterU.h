#pragma once
// The condition filter of a data set: a query-by-example grid with one column
// per field, one condition per cell; the cells of a row are joined by AND and
// the rows by OR into the text of an SQL condition, which the user may also
// write by hand. The whole filter is kept as a "ConditionForFilter" document.
//
// A cell holds one of:
//   "Празно", "Непразно"
//   relation(operand), relation one of = < > <= >= <> ЗапочваСъс ЗавършваНа Съдържа
//   Между(operand1<,>operand2)
// the last two optionally followed by "A<>a" (capital and small letters
// differ). An operand is a constant as typed or a field reference
// Поле'<field>' - in the grid by the field's display label, in the document
// by its name.
//
// TCondFilter holds the columns, the rows and the SQL text without a window;
// the form (CondFilterFormU.h) edits it.
//
// SQL text: on SQL Server the classic text (COLLATE Cyrillic_General_CS_AI for
// "A<>a"). On SQLite and PostgreSQL text comparisons ignore the case of
// letters, Cyrillic and Greek included, unless "A<>a" is given (SQLite
// through the function QorLower that ConfigureConnection registers,
// PostgreSQL through lower() under the ICU collation "und-x-icu", so the
// database's own LC_CTYPE does not matter; both take the final sigma as the
// other sigma); field names are quoted by the connection's driver; a LIKE
// constant or field is matched as written (ESCAPE '!' before its "%", "_"
// and "!"). A text constant is a quoted SQL literal with its single quotes
// doubled; a number constant a numeric literal; a yes/no constant the
// dialect's own; a constant of a date, time or date-time column is read in
// the program's form (dd.mm.yyyy [hh:mm[:ss]], or ISO) and written as an ISO
// literal of the dialect. The LIKE relations on a column that is not text,
// and a comparison with a field of another kind of value, compare the
// values' texts as the program writes them, made alike by both databases
// (numbers without trailing zeros, dates dd.MM.yyyy). A cell that CellError
// refuses makes no condition.

#include "DataSetField.h"
#include "corvex_global.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class DataSet;

enum class TCondSqlDialect { SqlServer, SQLite, PostgreSQL };

// The dialect of a connection: PostgreSQL or SQLite.
CORVEX_EXPORT TCondSqlDialect CondSqlDialectOf(const QSqlDatabase& db);

// Where a condition text will run: a dialect alone, or a connection (its
// dialect, and its driver quotes the field names).
class CORVEX_EXPORT TCondSqlTarget {
public:
  TCondSqlTarget(TCondSqlDialect dialect) : dialect_(dialect) {}
  explicit TCondSqlTarget(const QSqlDatabase& db) : dialect_(CondSqlDialectOf(db)), db_(db) {}
  TCondSqlDialect dialect() const { return dialect_; }
  // A field name as SQL: quoted by the connection's driver; as written for
  // SQL Server and for a dialect alone. Throws EQorException for a name that
  // is no identifier.
  QString identifier(const QString& name) const;

private:
  TCondSqlDialect dialect_;
  QSqlDatabase db_;
};

// A cell text taken apart.
struct CORVEX_EXPORT TCondition {
  QString relation;      // "Празно" .. "Между"
  QString operand1;      // as written, references included ("Поле'X'")
  QString operand2;      // "Между" only
  bool caseSensitive = false;

  // False for a text that follows none of the forms.
  static bool parse(const QString& cell, TCondition* out);
  // The cell text of the parts.
  QString text() const;
  // The relations in the order of the condition dialog.
  static QStringList relations();
  // "Поле'" + field + "'" for a reference; empty otherwise.
  static bool isFieldReference(const QString& operand, QString* field = nullptr);
  static QString fieldReference(const QString& field);
};

struct CORVEX_EXPORT TCondColumn {
  QString name;
  QString label;
  bool isText = true; // a text field: comparisons may ignore the case
  FieldType type = FieldType::WideString;
};

class CORVEX_EXPORT TCondFilter {
public:
  QList<TCondColumn> Columns;
  // One list of cell texts per row, one text per column (labels in references).
  QList<QStringList> Rows;
  // The SQL text as shown (lines joined by CR LF).
  QString Code;
  // The SQL text is generated from the grid ("QBE") or written by hand ("Code").
  bool AutoCode = true;

  // A column for every field of the data set that is not a blob field, in
  // field order.
  void SetColumns(const DataSet* source);
  int columnOfName(const QString& name) const;

  QString GetFieldNameFromDisplay(const QString& label) const;
  QString GetDisplayFromFieldName(const QString& name) const;
  // The cell text with its field references turned label to name (mode 1) or
  // name to label (mode 2); a text that follows none of the forms unchanged.
  QString ReplaceDispNameFieldName(const QString& cell, int mode) const;

  // Why a cell typed into a column is refused, as a message; empty when it
  // follows one of the forms, its field references name columns of the grid
  // and its constants are values of the column's kind: numbers in a number
  // column ("10,5" and "1 234,50" as typed), parts of a number for its LIKE
  // relations; dates, times or date-times in such a column (a LIKE relation's
  // constant is any text); 1, 0, true or false in a yes/no column, which has
  // no LIKE relations.
  QString CellError(int column, const QString& cell) const;
  bool CellIsValid(int column, const QString& cell) const;
  // The SQL condition of one cell; empty for a text that is not valid.
  QString ConvertFieldString(int column, const QString& cell, const TCondSqlTarget& target) const;
  // The rows' conditions joined by " OR" and CR LF.
  QString GenerateSQLCode(const TCondSqlTarget& target) const;
  // The same in the dialect of the packet connection.
  QString GenerateSQLCode() const;

  // The document; empty when the grid has no row and the SQL text is blank.
  QString GenerateXML() const;
  // Rows and SQL text from a document: a QBE document rebuilds the SQL text
  // (in the dialect given), a "Code" document keeps its lines. Another root
  // or an empty text loads nothing; malformed XML raises EQorException.
  void LoadFromXML(const QString& xml, const TCondSqlTarget& target);
  void LoadFromXML(const QString& xml);
  // Regenerates Code when AutoCode is on.
  void RowsChanged(const TCondSqlTarget& target);

private:
  // CellError; anyName lets a reference name a field that is no column.
  QString cellError(int column, const QString& cell, bool anyName) const;
};
