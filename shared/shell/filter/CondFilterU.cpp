#include "CondFilterU.h"

#include "DataSet.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorException.h"
#include "QorXmlNode.h"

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

// A LIKE pattern for GLOB: its own wildcards taken literally, % and _ as GLOB's.
QString globPattern(const QString& like)
{
  QString out;
  for (QChar ch : like) {
    if (ch == u'*' || ch == u'?' || ch == u'[')
      out += QLatin1Char('[') + ch + QLatin1Char(']');
    else if (ch == u'%')
      out += QLatin1Char('*');
    else if (ch == u'_')
      out += QLatin1Char('?');
    else
      out += ch;
  }
  return out;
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
    Columns.append({f->fieldName(), f->displayLabel(), isStringType(f->dataType())});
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

QString TCondFilter::ConvertFieldString(int column, const QString& cell, TCondSqlDialect dialect) const
{
  if (column < 0 || column >= Columns.size())
    return QString();
  const TCondColumn& col = Columns.at(column);
  const QString& f = col.name;
  TCondition c;
  if (!TCondition::parse(cell, &c))
    return QString();
  if (c.relation == Empty)
    return QLatin1Char('(') + f + QStringLiteral(" IS NULL)");
  if (c.relation == NotEmpty)
    return QLatin1Char('(') + f + QStringLiteral(" IS NOT NULL)");

  const bool server = dialect == TCondSqlDialect::SqlServer;
  const bool pg = dialect == TCondSqlDialect::PostgreSQL;
  // Case is ignored on SQLite and PostgreSQL for text fields without "A<>a".
  const bool fold = !server && !c.caseSensitive && col.isText;
  const QString collate = server && c.caseSensitive ? QStringLiteral(" COLLATE Cyrillic_General_CS_AI") : QString();
  auto lower = [&](const QString& sql) { return (pg ? QStringLiteral("lower(") : QStringLiteral("QorLower(")) + sql + QLatin1Char(')'); };
  auto operand = [&](const QString& written) {
    Operand o;
    QString field;
    if (TCondition::isFieldReference(written, &field)) {
      o.isField = true;
      o.sql = GetFieldNameFromDisplay(field);
      const int other = columnOfName(o.sql);
      o.isText = other < 0 || Columns.at(other).isText;
    } else {
      o.constant = written;
      o.sql = literal(written);
    }
    return o;
  };
  const Operand o1 = operand(c.operand1);
  const QString head = QStringLiteral("(");
  auto cmp = [&](const QString& sql, bool isText) { return fold && isText ? lower(sql) : sql; };

  if (c.relation == Between) {
    const Operand o2 = operand(c.operand2);
    return head + cmp(f, true) + QStringLiteral(" BETWEEN ") + cmp(o1.sql, o1.isText) + QStringLiteral(" AND ") +
           cmp(o2.sql, o2.isText) + collate + QLatin1Char(')');
  }
  if (c.relation != StartsWith && c.relation != EndsWith && c.relation != Contains)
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
  if (!o1.isField) {
    const QString pattern =
        (before ? QStringLiteral("%") : QString()) + o1.constant + (after ? QStringLiteral("%") : QString());
    if (sqliteExact)
      return head + f + QStringLiteral(" GLOB ") + literal(globPattern(pattern)) + QLatin1Char(')');
    if (fold && !pg)
      return head + lower(f) + QStringLiteral(" LIKE ") + lower(literal(pattern)) + QLatin1Char(')');
    return head + subject + (fold && pg ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ")) + literal(pattern) +
           collate + QLatin1Char(')');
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
  QString pattern = o1.sql;
  if (before)
    pattern = QStringLiteral("'%'") + plus + pattern;
  if (after)
    pattern += plus + QStringLiteral("'%'");
  if (fold && !pg)
    return head + lower(f) + QStringLiteral(" LIKE ") + lower(pattern) + QLatin1Char(')');
  return head + subject + (fold && pg ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ")) + pattern + collate +
         QLatin1Char(')');
}

QString TCondFilter::GenerateSQLCode(TCondSqlDialect dialect) const
{
  QString total;
  for (const QStringList& row : Rows) {
    QString text;
    for (int i = 0; i < row.size() && i < Columns.size(); ++i) {
      if (row.at(i).isEmpty())
        continue;
      const QString condition = ConvertFieldString(i, row.at(i), dialect);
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

QString TCondFilter::GenerateSQLCode() const { return GenerateSQLCode(CondSqlDialectOf(PackAdoConnection)); }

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

void TCondFilter::LoadFromXML(const QString& xml, TCondSqlDialect dialect)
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
    Code = GenerateSQLCode(dialect);
    return;
  }
  QStringList lines;
  if (const QorXmlNode* code = root->firstChildElement(QStringLiteral("Code")))
    for (const QorXmlNode* r : code->childElements())
      if (r->name() == QStringLiteral("Row"))
        lines << r->attribute(QStringLiteral("Value"));
  Code = lines.join(QStringLiteral("\r\n"));
}

void TCondFilter::LoadFromXML(const QString& xml) { LoadFromXML(xml, CondSqlDialectOf(PackAdoConnection)); }

void TCondFilter::RowsChanged(TCondSqlDialect dialect)
{
  if (AutoCode)
    Code = GenerateSQLCode(dialect);
}
