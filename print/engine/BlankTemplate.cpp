/*
 * Reads the element that stands for a stored template and splices that template's content into the
 * surrounding description. The ID read by LoadFromXML selects the row LoadDescription fetches, and
 * InsertDescription parses that text and places copies beside the given node, which itself stays
 * where it is.
 */
#include "BlankTemplate.h"

#include "GlobalDBU.h"
#include "GlobalUXml.h"
#include "HostLayerU.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"

void EnsureBlanksTable(const QSqlDatabase& db)
{
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_Blanks (%1, Name VARCHAR(255), NomKind INTEGER, "
                            "Description TEXT)")
                 .arg(HostIdColumn(db)));
}

QString BlankTemplateSelfWarning(int id)
{
  return QStringLiteral("Макетът с ID %1 се съдържа сам в себе си и не е вмъкнат повторно.").arg(id);
}

void TBlankTemplate::LoadFromXML(const QString& text)
{
  QString error;
  const auto root = QorXmlNode::parse(text, &error);
  if (!root)
    throw EQorException(error);
  // Filled separately and assigned last, so a reading that raises leaves element as it was.
  TBlankTemplateElement read;
  read.ReadNode(*root, TElementReading::Run);
  element = read;
}

QString TBlankTemplate::LoadDescription() const
{
  const auto rows =
      CreatePackAdoDataSetByCommand(QStringLiteral("SELECT Description FROM Zorv_Blanks WHERE ID = ?"), {element.blankTemplateID});
  rows->first();
  if (rows->eof())
    return QString();
  return rows->field(0)->asString();
}

int TBlankTemplate::InsertDescription(QorXmlNode& node) const
{
  const QString description = LoadDescription();
  if (description.trimmed().isEmpty())
    return 0;
  QString error;
  const auto root = QorXmlNode::parse(TextFromPreparedXML(description), &error);
  if (!root)
    throw EQorException(error);
  QorXmlNode* parent = node.parent();
  if (!parent)
    return 0;
  // Finds the position of node among its siblings. With node at index 2 and three template
  // elements, the copies go to 3, 4 and 5.
  int index = 0;
  while (index < parent->childCount() && parent->child(index) != &node)
    ++index;
  int inserted = 0;
  for (const QorXmlNode* child : root->childElements()) {
    parent->insertChild(++index, child->clone());
    ++inserted;
  }
  return inserted;
}
