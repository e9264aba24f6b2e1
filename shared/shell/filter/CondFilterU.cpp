#include "CondFilterU.h"

#include "DataSet.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"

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

// One operand as SQL: a field name bare, a constant as a literal; isText
// tells whether it is a text value (constants are).
struct Operand {
  QString sql;
  QString constant; // the text of a constant
  bool isField = false;
  bool isText = true;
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

bool TCondFilter::CellIsValid(int column, const QString& cell) const
{
  TCondition c;
  if (!TCondition::parse(cell, &c))
    return false;
  if (column < 0 || column >= Columns.size() || !isDateTimeType(Columns.at(column).type) || c.relation == Empty ||
      c.relation == NotEmpty || c.relation == StartsWith || c.relation == EndsWith || c.relation == Contains)
    return true;
  QStringList operands{c.operand1};
  if (c.relation == Between)
    operands << c.operand2;
  for (const QString& operand : std::as_const(operands)) {
    double dayNumber = 0;
    if (!TCondition::isFieldReference(operand) &&
        !Internal::DataSetField::parseDateTime(operand, Columns.at(column).type, &dayNumber))
      return false;
  }
  return true;
}

QString TCondFilter::ConvertFieldString(int column, const QString& cell, const TCondSqlTarget& target) const
{
  if (column < 0 || column >= Columns.size() || !CellIsValid(column, cell))
    return QString();
  const TCondColumn& col = Columns.at(column);
  TCondition c;
  TCondition::parse(cell, &c);
  const TCondSqlDialect dialect = target.dialect();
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

  const bool server = dialect == TCondSqlDialect::SqlServer;
  const bool pg = dialect == TCondSqlDialect::PostgreSQL;
  const bool like = c.relation == StartsWith || c.relation == EndsWith || c.relation == Contains;
  // Case is ignored on SQLite and PostgreSQL for text fields without "A<>a".
  const bool fold = !server && !c.caseSensitive && col.isText;
  const QString collate = server && c.caseSensitive ? QStringLiteral(" COLLATE Cyrillic_General_CS_AI") : QString();
  // PostgreSQL folds under ICU's rules whatever the database's LC_CTYPE, then
  // compares in the database's own collation.
  auto lower = [&](const QString& sql) {
    return pg ? QStringLiteral("(lower(%1 COLLATE \"und-x-icu\") COLLATE \"default\")").arg(sql)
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
      o.isText = other < 0 || Columns.at(other).isText;
    } else {
      o.constant = written;
      o.sql = !like && isDateTimeType(col.type) ? temporalLiteral(written, col.type, dialect) : literal(written);
    }
    return o;
  };
  const Operand o1 = operand(c.operand1);
  const QString head = QStringLiteral("(");
  auto cmp = [&](const QString& sql, bool isText) { return fold && isText ? lower(sql) : sql; };

  if (c.relation == Between) {
    const Operand o2 = operand(c.operand2);
    if (badName)
      return QString();
    return head + cmp(f, true) + QStringLiteral(" BETWEEN ") + cmp(o1.sql, o1.isText) + QStringLiteral(" AND ") +
           cmp(o2.sql, o2.isText) + collate + QLatin1Char(')');
  }
  if (badName)
    return QString();
  if (!like)
    return head + cmp(f, true) + QLatin1Char(' ') + c.relation + QLatin1Char(' ') + cmp(o1.sql, o1.isText) + collate +
           QLatin1Char(')');

  // The LIKE relations.
  const bool before = c.relation != StartsWith; // "%" before the operand
  const bool after = c.relation != EndsWith;    // "%" after it
  const QString plus = server ? QStringLiteral(" + ") : QStringLiteral(" || ");
  const bool sqliteExact = dialect == TCondSqlDialect::SQLite && c.caseSensitive;
  QString subject = f;
  if (pg && !col.isText)
    subject = QStringLiteral("CAST(") + f + QStringLiteral(" AS TEXT)");
  const QString escape = server ? QString() : EscapeClause;
  if (!o1.isField) {
    if (sqliteExact) {
      const QString glob = (before ? QStringLiteral("*") : QString()) + globLiteral(o1.constant) +
                           (after ? QStringLiteral("*") : QString());
      return head + f + QStringLiteral(" GLOB ") + literal(glob) + QLatin1Char(')');
    }
    const QString text = server ? o1.constant : likeLiteral(o1.constant);
    const QString pattern =
        literal((before ? QStringLiteral("%") : QString()) + text + (after ? QStringLiteral("%") : QString()));
    if (fold)
      return head + lower(subject) + QStringLiteral(" LIKE ") + lower(pattern) + escape + QLatin1Char(')');
    return head + subject + QStringLiteral(" LIKE ") + pattern + escape + collate + QLatin1Char(')');
  }
  if (sqliteExact) {
    // GLOB would read the field's own characters as wildcards: compare by position.
    const QString& g = o1.sql;
    if (!before)
      return head + QStringLiteral("instr(") + f + QStringLiteral(", ") + g + QStringLiteral(") = 1)");
    if (!after)
      return head + QStringLiteral("length(") + f + QStringLiteral(") >= length(") + g + QStringLiteral(") AND substr(") +
             f + QStringLiteral(", length(") + f + QStringLiteral(") - length(") + g + QStringLiteral(") + 1) = ") + g +
             QLatin1Char(')');
    return head + QStringLiteral("instr(") + f + QStringLiteral(", ") + g + QStringLiteral(") > 0)");
  }
  QString pattern = server ? o1.sql : likeLiteralSql(o1.sql);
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
      const QString condition = ConvertFieldString(i, row.at(i), target);
      if (condition.isEmpty())
        continue;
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
