#include "CondFilterU.h"

#include "DataSet.h"
#include "GlobalUFormat.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"

#include <QRegularExpression>

#include <memory>

namespace Internal::CondFilterUImpl {

const QString Empty = QStringLiteral("Празно");
const QString NotEmpty = QStringLiteral("Непразно");
const QString Between = QStringLiteral("Между");
const QString StartsWith = QStringLiteral("ЗапочваСъс");
const QString EndsWith = QStringLiteral("ЗавършваНа");
const QString Contains = QStringLiteral("Съдържа");
const QString CaseMark = QStringLiteral("A<>a");
const QString RefStart = QStringLiteral("Поле'");
const QString Separator = QStringLiteral("<,>");

QString literal(const QString& text)
{
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A text matched as written inside a GLOB pattern.
QString globLiteral(const QString& text)
{
  QString out;
  for (QChar ch : text) {
    if (ch == u'*' || ch == u'?' || ch == u'[')
      out += QLatin1Char('[') + ch + QLatin1Char(']');
    else
      out += ch;
  }
  return out;
}

// The escape character of the LIKE patterns on SQLite and PostgreSQL: not
// the backslash, whose meaning in a string literal is a server setting.
const QChar LikeEscape = u'!';
const QString EscapeClause = QStringLiteral(" ESCAPE '!'");

// A text matched as written inside a LIKE pattern with EscapeClause.
QString likeLiteral(const QString& text)
{
  QString out;
  for (QChar ch : text) {
    if (ch == LikeEscape || ch == u'%' || ch == u'_')
      out += LikeEscape;
    out += ch;
  }
  return out;
}

// The same for a field's value, escaped by the database.
QString likeLiteralSql(const QString& sql)
{
  return QStringLiteral("replace(replace(replace(%1, '!', '!!'), '%', '!%'), '_', '!_')").arg(sql);
}

// A constant of a date, time or date-time column as the ISO literal of the
// dialect (the form the database or its driver stores: SQLite keeps Qt's text
// of the bound value); empty when the text is no such value.
QString temporalLiteral(const QString& text, FieldType type, TCondSqlDialect dialect)
{
  double dayNumber = 0;
  if (!Internal::DataSetField::parseDateTime(text, type, &dayNumber))
    return QString();
  QDate date;
  QTime time;
  Internal::DataSetField::splitDayNumber(dayNumber, &date, &time);
  const QString day = date.toString(dialect == TCondSqlDialect::SqlServer ? QStringLiteral("yyyyMMdd")
                                                                          : QStringLiteral("yyyy-MM-dd"));
  const QString clock = time.toString(QStringLiteral("HH:mm:ss.zzz"));
  if (type == FieldType::Date)
    return literal(day);
  if (type == FieldType::Time)
    return literal(clock);
  const QString separator = dialect == TCondSqlDialect::PostgreSQL ? QStringLiteral(" ") : QStringLiteral("T");
  return literal(date.toString(QStringLiteral("yyyy-MM-dd")) + separator + clock);
}

// The kind of a column's values, as the conditions compare them.
enum class ValueKind { Text, Number, Date, Time, DateTime, YesNo, Other };

ValueKind kindOf(const TCondColumn& c)
{
  if (c.isText)
    return ValueKind::Text;
  if (isNumericType(c.type))
    return ValueKind::Number;
  switch (c.type) {
  case FieldType::Date: return ValueKind::Date;
  case FieldType::Time: return ValueKind::Time;
  case FieldType::DateTime: return ValueKind::DateTime;
  case FieldType::Boolean: return ValueKind::YesNo;
  default: return ValueKind::Other;
  }
}

bool isDayKind(ValueKind kind) { return kind == ValueKind::Date || kind == ValueKind::DateTime; }

// Two columns whose values the database compares as they are (a date and a
// date-time as moments).
bool comparable(const TCondColumn& a, const TCondColumn& b)
{
  const ValueKind ka = kindOf(a);
  const ValueKind kb = kindOf(b);
  return ka == kb || (isDayKind(ka) && isDayKind(kb));
}

bool isLikeRelation(const QString& relation)
{
  return relation == StartsWith || relation == EndsWith || relation == Contains;
}

// A number as an accountant types it ("10,5", "1 234,50", "-3") as an SQL
// numeric literal: whole numbers exactly, others by their general text;
// false for a text that is no number.
bool numberLiteral(const QString& typed, QString* sql)
{
  static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,18}$"));
  const QString t = TypedNumberText(typed);
  if (whole.match(t).hasMatch()) {
    *sql = QString::number(t.toLongLong());
    return true;
  }
  bool ok = false;
  const double value = StrToFloatQor(t, &ok);
  if (ok)
    *sql = FloatToStrQor(value);
  return ok;
}

// A LIKE operand of a number column: the typed part of a number in the form
// of numberText (digits, "-" and "." as the decimal point); false for a text
// that can be no part of one.
bool numberPattern(const QString& typed, QString* text)
{
  static const QRegularExpression part(QStringLiteral("^[-0-9.]*$"));
  *text = TypedNumberText(typed);
  return part.match(*text).hasMatch();
}

// A yes/no constant ("1", "0", "true", "false") as SQL of the dialect.
bool yesNoLiteral(const QString& typed, TCondSqlDialect dialect, QString* sql)
{
  qint64 whole = 0;
  double real = 0;
  if (!FieldValueOfText(FieldType::Boolean, QStringView(typed).trimmed(), &whole, &real))
    return false;
  if (dialect == TCondSqlDialect::PostgreSQL)
    *sql = whole ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  else
    *sql = whole ? QStringLiteral("1") : QStringLiteral("0");
  return true;
}

// The text of a column's value as the program writes it, made alike by
// SQLite and PostgreSQL (the LIKE relations and comparisons of values of
// different kinds read it): whole numbers as digits; other numbers with at
// most six decimals, without trailing zeros, "." as the decimal point;
// dates dd.MM.yyyy, times HH:mm:ss, date-times both (the date alone at
// midnight); yes/no "1" or "0". Null stays Null.
QString textForm(const QString& sql, const TCondColumn& column, TCondSqlDialect dialect)
{
  const bool pg = dialect == TCondSqlDialect::PostgreSQL;
  const QString quoted = QStringLiteral("(") + sql + QStringLiteral(")");
  auto when = [&](const QString& then) {
    return QStringLiteral("CASE WHEN ") + quoted + QStringLiteral(" IS NOT NULL THEN ") + then + QStringLiteral(" END");
  };
  switch (kindOf(column)) {
  case ValueKind::Text: return sql;
  case ValueKind::Number: {
    if (isIntegerType(column.type))
      return QStringLiteral("CAST(") + sql + QStringLiteral(" AS TEXT)");
    const QString fixed = pg ? QStringLiteral("CAST(round(CAST(") + sql + QStringLiteral(" AS NUMERIC), 6) AS TEXT)")
                             : when(QStringLiteral("printf('%.6f', ") + sql + QStringLiteral(")"));
    return QStringLiteral("rtrim(rtrim(") + fixed + QStringLiteral(", '0'), '.')");
  }
  case ValueKind::Date:
    return pg ? QStringLiteral("to_char(") + sql + QStringLiteral(", 'DD.MM.YYYY')")
              : QStringLiteral("strftime('%d.%m.%Y', ") + sql + QStringLiteral(")");
  case ValueKind::Time:
    return pg ? QStringLiteral("to_char(") + sql + QStringLiteral(", 'HH24:MI:SS')")
              : QStringLiteral("strftime('%H:%M:%S', ") + sql + QStringLiteral(")");
  case ValueKind::DateTime:
    return pg ? QStringLiteral("to_char(") + sql + QStringLiteral(", CASE WHEN to_char(") + sql +
                    QStringLiteral(", 'HH24:MI:SS') = '00:00:00' THEN 'DD.MM.YYYY' ELSE 'DD.MM.YYYY HH24:MI:SS' END)")
              : QStringLiteral("strftime(CASE WHEN strftime('%H:%M:%S', ") + sql +
                    QStringLiteral(") = '00:00:00' THEN '%d.%m.%Y' ELSE '%d.%m.%Y %H:%M:%S' END, ") + sql +
                    QStringLiteral(")");
  case ValueKind::YesNo:
    return QStringLiteral("CASE WHEN ") + quoted + QStringLiteral(" THEN '1' WHEN NOT ") + quoted +
           QStringLiteral(" THEN '0' END");
  case ValueKind::Other: break;
  }
  return pg ? QStringLiteral("CAST(") + sql + QStringLiteral(" AS TEXT)") : sql;
}

// A name the driver can quote as a field name.
bool isValidName(const QString& name)
{
  try {
    QuoteSqlIdentifier(QSqlDatabase(), name);
  } catch (const EQorException&) {
    return false;
  }
  return true;
}

// One operand as SQL: a field name bare, a constant as a literal; column is
// the referenced field's column (none for a constant or an unknown name).
struct Operand {
  QString sql;
  QString constant; // the text of a constant
  bool isField = false;
  const TCondColumn* column = nullptr;
};

} // namespace Internal::CondFilterUImpl

using namespace Internal::CondFilterUImpl;

TCondSqlDialect CondSqlDialectOf(const QSqlDatabase& db)
{
  return IsPostgres(db) ? TCondSqlDialect::PostgreSQL : TCondSqlDialect::SQLite;
}

QString TCondSqlTarget::identifier(const QString& name) const
{
  return db_.isValid() && dialect_ != TCondSqlDialect::SqlServer ? QuoteSqlIdentifier(db_, name) : name;
}

// --- TCondition

QStringList TCondition::relations()
{
  return {Empty,
          NotEmpty,
          QStringLiteral("="),
          QStringLiteral("<"),
          QStringLiteral(">"),
          QStringLiteral("<="),
          QStringLiteral(">="),
          QStringLiteral("<>"),
          StartsWith,
          EndsWith,
          Contains,
          Between};
}

bool TCondition::isFieldReference(const QString& operand, QString* field)
{
  if (!operand.startsWith(RefStart) || operand.size() < RefStart.size() + 1 || !operand.endsWith(QLatin1Char('\'')))
    return false;
  if (field)
    *field = operand.mid(RefStart.size(), operand.size() - RefStart.size() - 1);
  return true;
}

QString TCondition::fieldReference(const QString& field) { return RefStart + field + QLatin1Char('\''); }

bool TCondition::parse(const QString& cell, TCondition* out)
{
  TCondition c;
  if (cell == Empty || cell == NotEmpty) {
    c.relation = cell;
    *out = c;
    return true;
  }
  QString s = cell;
  const qsizetype mark = s.indexOf(QLatin1Char(')') + CaseMark);
  if (mark >= 0 && mark + 1 + CaseMark.size() == s.size()) {
    c.caseSensitive = true;
    s.chop(CaseMark.size());
  }
  const qsizetype open = s.indexOf(QLatin1Char('('));
  if (open < 0 || !s.endsWith(QLatin1Char(')')) || s.size() < open + 2)
    return false;
  c.relation = s.left(open);
  if (!relations().mid(2).contains(c.relation))
    return false;
  const QString operands = s.mid(open + 1, s.size() - open - 2);
  if (c.relation == Between) {
    const qsizetype sep = operands.indexOf(Separator);
    if (sep < 0)
      return false;
    c.operand1 = operands.left(sep);
    c.operand2 = operands.mid(sep + Separator.size());
  } else {
    c.operand1 = operands;
  }
  *out = c;
  return true;
}

QString TCondition::text() const
{
  if (relation == Empty || relation == NotEmpty)
    return relation;
  QString s = relation + QLatin1Char('(') + operand1;
  if (relation == Between)
    s += Separator + operand2;
  s += QLatin1Char(')');
  if (caseSensitive)
    s += CaseMark;
  return s;
}

// --- TCondFilter

void TCondFilter::SetColumns(const DataSet* source)
{
  Columns.clear();
  if (!source)
    return;
  for (int i = 0; i < source->fieldCount(); ++i) {
    const Field* f = source->field(i);
    if (isBlobType(f->dataType()))
      continue;
    Columns.append({f->fieldName(), f->displayLabel(), isStringType(f->dataType()), f->dataType()});
  }
}

int TCondFilter::columnOfName(const QString& name) const
{
  for (int i = 0; i < Columns.size(); ++i)
    if (Columns.at(i).name == name)
      return i;
  return -1;
}

QString TCondFilter::GetFieldNameFromDisplay(const QString& label) const
{
  for (const TCondColumn& c : Columns)
    if (c.label == label)
      return c.name;
  return label;
}

QString TCondFilter::GetDisplayFromFieldName(const QString& name) const
{
  const int i = columnOfName(name);
  return i < 0 ? name : Columns.at(i).label;
}

QString TCondFilter::ReplaceDispNameFieldName(const QString& cell, int mode) const
{
  TCondition c;
  if (!TCondition::parse(cell, &c))
    return cell;
  QString s = cell;
  for (const QString& operand : {c.operand1, c.operand2}) {
    QString field;
    if (!TCondition::isFieldReference(operand, &field))
      continue;
    const QString converted = mode == 1 ? GetFieldNameFromDisplay(field) : GetDisplayFromFieldName(field);
    const QString oldRef = TCondition::fieldReference(field);
    const qsizetype at = s.indexOf(oldRef);
    if (at >= 0)
      s.replace(at, oldRef.size(), TCondition::fieldReference(converted));
  }
  return s;
}

QString TCondFilter::cellError(int column, const QString& cell, bool anyName) const
{
  const QString refused = QStringLiteral("Условието \"%1\" не е в допустим вид").arg(cell);
  TCondition c;
  if (!TCondition::parse(cell, &c))
    return refused + QLatin1Char('!');
  if (column < 0 || column >= Columns.size() || c.relation == Empty || c.relation == NotEmpty)
    return QString();
  const TCondColumn& col = Columns.at(column);
  const ValueKind kind = kindOf(col);
  const bool like = isLikeRelation(c.relation);
  if (like && kind == ValueKind::YesNo)
    return refused + QStringLiteral(": релацията \"%1\" не е за поле с да/не!").arg(c.relation);
  QStringList operands{c.operand1};
  if (c.relation == Between)
    operands << c.operand2;
  for (const QString& operand : std::as_const(operands)) {
    QString reference;
    if (TCondition::isFieldReference(operand, &reference)) {
      const QString name = GetFieldNameFromDisplay(reference);
      if (!isValidName(name) || (!anyName && columnOfName(name) < 0))
        return refused + QStringLiteral(": няма поле \"%1\"!").arg(reference);
      continue;
    }
    QString sql;
    double dayNumber = 0;
    switch (kind) {
    case ValueKind::Number:
      if (like && !numberPattern(operand, &sql))
        return refused + QStringLiteral(": \"%1\" не е част от число!").arg(operand);
      if (!like && !numberLiteral(operand, &sql))
        return refused + QStringLiteral(": \"%1\" не е число!").arg(operand);
      break;
    case ValueKind::YesNo:
      if (!yesNoLiteral(operand, TCondSqlDialect::SQLite, &sql))
        return refused + QStringLiteral(": \"%1\" не е 1 или 0!").arg(operand);
      break;
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
      if (!like && !Internal::DataSetField::parseDateTime(operand, col.type, &dayNumber))
        return refused + QLatin1Char('!');
      break;
    default: break;
    }
  }
  return QString();
}

QString TCondFilter::CellError(int column, const QString& cell) const { return cellError(column, cell, false); }

bool TCondFilter::CellIsValid(int column, const QString& cell) const { return CellError(column, cell).isEmpty(); }

QString TCondFilter::ConvertFieldString(int column, const QString& cell, const TCondSqlTarget& target) const
{
  const TCondSqlDialect dialect = target.dialect();
  const bool server = dialect == TCondSqlDialect::SqlServer;
  // SQL Server text keeps a reference to a name that is no column as written.
  if (column < 0 || column >= Columns.size() || !cellError(column, cell, server).isEmpty())
    return QString();
  const TCondColumn& col = Columns.at(column);
  TCondition c;
  TCondition::parse(cell, &c);
  QString f;
  try {
    f = target.identifier(col.name);
  } catch (const EQorException&) {
    return QString();
  }
  if (c.relation == Empty)
    return QLatin1Char('(') + f + QStringLiteral(" IS NULL)");
  if (c.relation == NotEmpty)
    return QLatin1Char('(') + f + QStringLiteral(" IS NOT NULL)");

  const bool pg = dialect == TCondSqlDialect::PostgreSQL;
  const bool like = isLikeRelation(c.relation);
  const ValueKind kind = kindOf(col);
  const QString collate = server && c.caseSensitive ? QStringLiteral(" COLLATE Cyrillic_General_CS_AI") : QString();
  // PostgreSQL folds under ICU's rules whatever the database's LC_CTYPE, then
  // compares in the database's own collation. Both databases fold alike:
  // small letters, and the final sigma as the other sigma (ICU writes "ς" at
  // a word's end, the SQLite function never does).
  auto lower = [&](const QString& sql) {
    return pg ? QStringLiteral("(translate(lower(%1 COLLATE \"und-x-icu\"), 'ς', 'σ') COLLATE \"default\")").arg(sql)
              : QStringLiteral("QorLower(") + sql + QLatin1Char(')');
  };
  bool badName = false;
  auto operand = [&](const QString& written) {
    Operand o;
    QString field;
    if (TCondition::isFieldReference(written, &field)) {
      o.isField = true;
      const QString name = GetFieldNameFromDisplay(field);
      try {
        o.sql = target.identifier(name);
      } catch (const EQorException&) {
        badName = true;
      }
      const int other = columnOfName(name);
      if (other >= 0)
        o.column = &Columns.at(other);
      return o;
    }
    o.constant = written;
    if (server || like)
      o.sql = !like && isDateTimeType(col.type) ? temporalLiteral(written, col.type, dialect) : literal(written);
    else if (kind == ValueKind::Number)
      numberLiteral(written, &o.sql);
    else if (kind == ValueKind::YesNo)
      yesNoLiteral(written, dialect, &o.sql);
    else if (kind == ValueKind::Date || kind == ValueKind::Time || kind == ValueKind::DateTime)
      o.sql = temporalLiteral(written, col.type, dialect);
    else
      o.sql = literal(written);
    return o;
  };
  QList<Operand> operands{operand(c.operand1)};
  if (c.relation == Between)
    operands << operand(c.operand2);
  if (badName)
    return QString();
  const QString head = QStringLiteral("(");

  if (!like) {
    QString subject = f;
    if (!server) {
      // A field of another kind of value is compared by the texts of both. A
      // date and a date-time are moments: SQLite compares the texts it keeps,
      // "2024-03-05" and "2024-03-05T00:00:00.000", so both are written alike.
      bool texts = false;
      bool moments = false;
      for (const Operand& o : std::as_const(operands)) {
        texts = texts || (o.column && !comparable(col, *o.column));
        moments = moments || (o.column && isDayKind(kindOf(*o.column)) && kindOf(*o.column) != kind);
      }
      moments = moments && !texts && !pg;
      const bool fold = !c.caseSensitive && (texts || kind == ValueKind::Text);
      auto side = [&](const QString& sql, const TCondColumn* of) {
        if (moments)
          return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', ") + sql + QLatin1Char(')');
        const QString text = texts && of ? textForm(sql, *of, dialect) : sql;
        return fold ? lower(text) : text;
      };
      subject = side(f, &col);
      for (Operand& o : operands)
        o.sql = o.isField ? side(o.sql, o.column) : side(texts ? literal(o.constant) : o.sql, nullptr);
    }
    if (c.relation == Between)
      return head + subject + QStringLiteral(" BETWEEN ") + operands.at(0).sql + QStringLiteral(" AND ") +
             operands.at(1).sql + collate + QLatin1Char(')');
    return head + subject + QLatin1Char(' ') + c.relation + QLatin1Char(' ') + operands.at(0).sql + collate +
           QLatin1Char(')');
  }

  // The LIKE relations, on the texts of the values.
  const Operand& o1 = operands.at(0);
  const bool before = c.relation != StartsWith; // "%" before the operand
  const bool after = c.relation != EndsWith;    // "%" after it
  const QString plus = server ? QStringLiteral(" + ") : QStringLiteral(" || ");
  const bool sqliteExact = dialect == TCondSqlDialect::SQLite && c.caseSensitive;
  // The texts of numbers, dates and yes/no values hold no letters to fold.
  auto letters = [](const TCondColumn* of) {
    return of && (kindOf(*of) == ValueKind::Text || kindOf(*of) == ValueKind::Other);
  };
  const bool fold = !server && !c.caseSensitive && (letters(&col) || letters(o1.column));
  const QString subject = server ? f : textForm(f, col, dialect);
  const QString escape = server ? QString() : EscapeClause;
  if (!o1.isField) {
    QString constant = o1.constant;
    if (!server && kind == ValueKind::Number)
      numberPattern(o1.constant, &constant);
    if (sqliteExact) {
      const QString glob = (before ? QStringLiteral("*") : QString()) + globLiteral(constant) +
                           (after ? QStringLiteral("*") : QString());
      return head + subject + QStringLiteral(" GLOB ") + literal(glob) + QLatin1Char(')');
    }
    const QString text = server ? constant : likeLiteral(constant);
    const QString pattern =
        literal((before ? QStringLiteral("%") : QString()) + text + (after ? QStringLiteral("%") : QString()));
    if (fold)
      return head + lower(subject) + QStringLiteral(" LIKE ") + lower(pattern) + escape + QLatin1Char(')');
    return head + subject + QStringLiteral(" LIKE ") + pattern + escape + collate + QLatin1Char(')');
  }
  const QString g = server || !o1.column ? o1.sql : textForm(o1.sql, *o1.column, dialect);
  if (sqliteExact) {
    // GLOB would read the field's own characters as wildcards: compare by position.
    if (!before)
      return head + QStringLiteral("instr(") + subject + QStringLiteral(", ") + g + QStringLiteral(") = 1)");
    if (!after)
      return head + QStringLiteral("length(") + subject + QStringLiteral(") >= length(") + g +
             QStringLiteral(") AND substr(") + subject + QStringLiteral(", length(") + subject +
             QStringLiteral(") - length(") + g + QStringLiteral(") + 1) = ") + g + QLatin1Char(')');
    return head + QStringLiteral("instr(") + subject + QStringLiteral(", ") + g + QStringLiteral(") > 0)");
  }
  QString pattern = server ? g : likeLiteralSql(g);
  if (before)
    pattern = QStringLiteral("'%'") + plus + pattern;
  if (after)
    pattern += plus + QStringLiteral("'%'");
  if (fold)
    return head + lower(subject) + QStringLiteral(" LIKE ") + lower(pattern) + escape + QLatin1Char(')');
  return head + subject + QStringLiteral(" LIKE ") + pattern + escape + collate + QLatin1Char(')');
}

QString TCondFilter::GenerateSQLCode(const TCondSqlTarget& target) const
{
  QString total;
  for (const QStringList& row : Rows) {
    QString text;
    for (int i = 0; i < row.size() && i < Columns.size(); ++i) {
      if (row.at(i).isEmpty())
        continue;
      QString condition = ConvertFieldString(i, row.at(i), target);
      // A cell that is refused (a number that is none, a field that is not
      // there) is kept in the grid to be mended; left out, it would widen its
      // row to more rows than it asks for, so the row selects none instead.
      if (condition.isEmpty())
        condition = QStringLiteral("(1 = 0)");
      text += text.isEmpty() ? QStringLiteral("(") : QStringLiteral(" AND ");
      text += condition;
    }
    if (text.isEmpty())
      continue;
    text += QLatin1Char(')');
    if (!total.isEmpty())
      total += QStringLiteral(" OR\r\n");
    total += text;
  }
  return total;
}

QString TCondFilter::GenerateSQLCode() const { return GenerateSQLCode(TCondSqlTarget(PackAdoConnection)); }

QString TCondFilter::GenerateXML() const
{
  if (Rows.isEmpty() && Code.trimmed().isEmpty())
    return QString();
  QorXmlNode root(QStringLiteral("ConditionForFilter"));
  root.setAttribute(QStringLiteral("Type"), AutoCode ? QStringLiteral("QBE") : QStringLiteral("Code"));
  QorXmlNode* qbe = root.appendElement(QStringLiteral("QBE"));
  for (const QStringList& row : Rows) {
    QorXmlNode* r = qbe->appendElement(QStringLiteral("Row"));
    for (int i = 0; i < row.size() && i < Columns.size(); ++i) {
      if (row.at(i).isEmpty())
        continue;
      QorXmlNode* field = r->appendElement(QStringLiteral("Field"));
      field->setAttribute(QStringLiteral("FieldName"), Columns.at(i).name);
      field->setAttribute(QStringLiteral("Value"), ReplaceDispNameFieldName(row.at(i), 1));
    }
  }
  QorXmlNode* code = root.appendElement(QStringLiteral("Code"));
  if (!Code.isEmpty()) {
    QString lines = Code;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : lines.split(QLatin1Char('\n')))
      code->appendElement(QStringLiteral("Row"))->setAttribute(QStringLiteral("Value"), line);
  }
  return root.toString();
}

void TCondFilter::LoadFromXML(const QString& xml, const TCondSqlTarget& target)
{
  if (xml.trimmed().isEmpty())
    return;
  QString error;
  const auto root = QorXmlNode::parse(xml, &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  if (root->name() != QStringLiteral("ConditionForFilter"))
    return;
  AutoCode = root->attribute(QStringLiteral("Type")) == QStringLiteral("QBE");
  if (const QorXmlNode* qbe = root->firstChildElement(QStringLiteral("QBE"))) {
    for (const QorXmlNode* r : qbe->childElements()) {
      if (r->name() != QStringLiteral("Row"))
        continue;
      QStringList row;
      for (int i = 0; i < Columns.size(); ++i)
        row << QString();
      for (const QorXmlNode* f : r->childElements()) {
        if (f->name() != QStringLiteral("Field"))
          continue;
        const int column = columnOfName(f->attribute(QStringLiteral("FieldName")));
        if (column >= 0)
          row[column] = ReplaceDispNameFieldName(f->attribute(QStringLiteral("Value")), 2);
      }
      Rows.append(row);
    }
  }
  if (AutoCode) {
    Code = GenerateSQLCode(target);
    return;
  }
  QStringList lines;
  if (const QorXmlNode* code = root->firstChildElement(QStringLiteral("Code")))
    for (const QorXmlNode* r : code->childElements())
      if (r->name() == QStringLiteral("Row"))
        lines << r->attribute(QStringLiteral("Value"));
  Code = lines.join(QStringLiteral("\r\n"));
}

void TCondFilter::LoadFromXML(const QString& xml) { LoadFromXML(xml, TCondSqlTarget(PackAdoConnection)); }

void TCondFilter::RowsChanged(const TCondSqlTarget& target)
{
  if (AutoCode)
    Code = GenerateSQLCode(target);
}
