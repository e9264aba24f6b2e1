/*
 * Turns template XML into rows of a flat table, and a list of template structures back into XML.
 * Loading picks the layout by the root's version and appends one row per key; writing builds a
 * node tree and always gives version 2. In the XML a text is a run of Row children, which are
 * joined with CR LF on reading and split at line breaks on writing. The table must already have
 * the fields of AddTextTemplateFields and be open when LoadTextTemplates appends to it.
 */
#include "TextTemplates.h"

#include "DataSet.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QRegularExpression>

namespace Internal::TextTemplatesImpl {

const QString kDefaultName = QStringLiteral("Шаблон_0");

// The Text of the element's children joined with CR LF, without blanks and
// line breaks around it.
QString rowsText(const QorXmlNode* element)
{
  QStringList lines;
  for (const QorXmlNode* row : element->childElements())
    lines << row->attribute(QStringLiteral("Text"));
  // Trimming the joined text also takes the leading blanks of its first line, while empty lines
  // between others stay.
  return lines.join(QStringLiteral("\r\n")).trimmed();
}

void appendRow(DataSet& table, const QString& name, const QString& notFound, const QString& emptyKey,
               const QString& key, const QString& value)
{
  table.append();
  table.fieldByName(QStringLiteral("TemplateName"))->setAsString(name);
  table.fieldByName(QStringLiteral("KeyNotFoundValue"))->setAsString(notFound);
  table.fieldByName(QStringLiteral("EmptyKeyValue"))->setAsString(emptyKey);
  table.fieldByName(QStringLiteral("Key"))->setAsString(key);
  table.fieldByName(QStringLiteral("Value"))->setAsString(value);
  table.post();
}

void loadTemplate(DataSet& table, const QorXmlNode& element)
{
  const QString name = element.attribute(QStringLiteral("Name"));
  // A nameless template, such as a version 1 root, gets the name that a TextTemplate call without
  // a template stands for.
  const QString templateName = name.isEmpty() ? kDefaultName : name;
  const QorXmlNode* noKey = element.firstChildElement(QStringLiteral("NoKey"));
  const QString notFound = noKey ? rowsText(noKey) : QString();
  const QorXmlNode* emptyKeyNode = element.firstChildElement(QStringLiteral("EmptyKey"));
  // Only a missing EmptyKey falls back to the not-found text; one that is present without rows
  // gives an empty text.
  const QString emptyKey = emptyKeyNode ? rowsText(emptyKeyNode) : notFound;
  bool anyKey = false;
  for (const QorXmlNode* child : element.childElements()) {
    if (child->name().compare(QLatin1String("Key"), Qt::CaseInsensitive) != 0)
      continue;
    anyKey = true;
    appendRow(table, templateName, notFound, emptyKey, child->attribute(QStringLiteral("Name")), rowsText(child));
  }
  // Without this row the template's two other texts would be lost, as the table has no other place
  // for them.
  if (!anyKey)
    appendRow(table, templateName, notFound, emptyKey, QString(), QString());
}

void appendLines(QorXmlNode* element, const QString& text)
{
  // Splitting an empty text would give one empty line and so write a needless Row.
  if (text.isEmpty())
    return;
  // CR LF stands first so that the pair counts as one break: "a", CR LF, "b" gives two lines, not
  // three.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(lineBreak);
  if (lines.size() > 1 && lines.constLast().isEmpty())
    lines.removeLast(); // a final line break ends the last line, it starts none
  for (const QString& line : lines)
    element->appendElement(QStringLiteral("Row"))->setAttribute(QStringLiteral("Text"), line);
}

} // namespace Internal::TextTemplatesImpl

using namespace Internal::TextTemplatesImpl;

void AddTextTemplateFields(DataSet& table)
{
  table.addField(QStringLiteral("TemplateName"), FieldType::WideString, 50);
  table.addField(QStringLiteral("Key"), FieldType::WideString, 50);
  table.addField(QStringLiteral("Value"), FieldType::WideMemo);
  table.addField(QStringLiteral("KeyNotFoundValue"), FieldType::WideMemo);
  table.addField(QStringLiteral("EmptyKeyValue"), FieldType::WideMemo);
}

void LoadTextTemplates(DataSet& table, const QString& xml)
{
  if (xml.isEmpty())
    return;
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(xml), &error);
  if (!root)
    throw EQorException(error.isEmpty() ? QStringLiteral("Невалиден XML") : error);
  const QString versionText = root->attribute(QStringLiteral("Version"));
  bool ok = true;
  // A Version that is no number clears ok, and then neither branch loads anything.
  const int version = versionText.isEmpty() ? 1 : versionText.trimmed().toInt(&ok);
  if (ok && version == 1) {
    loadTemplate(table, *root);
  } else if (ok && version == 2) {
    // Each child element counts as a template, whatever its name.
    for (const QorXmlNode* element : root->childElements())
      loadTemplate(table, *element);
  }
  table.first();
}

QString TextTemplatesToXML(const QList<TTextTemplate>& templates)
{
  QorXmlNode root(QStringLiteral("TextTemplates"));
  root.setAttribute(QStringLiteral("Version"), QStringLiteral("2"));
  for (const TTextTemplate& t : templates) {
    QorXmlNode* element = root.appendElement(QStringLiteral("TextTemplate"));
    element->setAttribute(QStringLiteral("Name"), t.name);
    appendLines(element->appendElement(QStringLiteral("NoKey")), t.notFoundValue);
    appendLines(element->appendElement(QStringLiteral("EmptyKey")), t.emptyKeyValue);
    for (const TTextTemplateKey& k : t.keys) {
      QorXmlNode* key = element->appendElement(QStringLiteral("Key"));
      key->setAttribute(QStringLiteral("Name"), k.key.trimmed());
      appendLines(key, k.value);
    }
  }
  return root.toString() + QStringLiteral("\r\n");
}
