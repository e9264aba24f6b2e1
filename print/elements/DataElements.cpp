#include "DataElements.h"

#include "ElementTexts.h"
#include "QorXmlNode.h"

namespace Internal::DataElementsImpl {
std::unique_ptr<QorXmlNode> elementNamed(const QString& text, const char* name)
{
  std::unique_ptr<QorXmlNode> node = ParseElementText(text);
  if (!node || node->localName() != QLatin1String(name))
    return nullptr;
  return node;
}

int intAttribute(const QorXmlNode& node, const QString& name)
{
  return HasElementAttribute(node, name) ? ElementIntAttribute(node, name) : 0;
}
} // namespace Internal::DataElementsImpl

using namespace Internal::DataElementsImpl;

bool TTransposeRowElement::LoadFromXML(const QString& text)
{
  const std::unique_ptr<QorXmlNode> node = elementNamed(text, "TransposeRow");
  if (!node)
    return false;
  objectName = node->attribute(QStringLiteral("ObjectName"));
  if (objectName.isEmpty())
    objectName = DefaultName();
  tableName = node->attribute(QStringLiteral("TableName"));
  category = node->attribute(QStringLiteral("Category"));
  typeFields = intAttribute(*node, QStringLiteral("TypeFields"));
  return true;
}

QString TTransposeRowElement::ToXML() const
{
  return QStringLiteral("<TransposeRow ObjectTypeIdx=\"14\" ") +
         QStringList{ElementAttribute(QStringLiteral("ObjectName"), objectName),
                     ElementAttribute(QStringLiteral("TableName"), tableName),
                     ElementAttribute(QStringLiteral("Category"), category),
                     ElementAttribute(QStringLiteral("TypeFields"), QString::number(typeFields))}
             .join(QLatin1Char(' ')) +
         QStringLiteral("/>");
}

bool TTableOuterDataElement::LoadFromXML(const QString& text)
{
  const std::unique_ptr<QorXmlNode> node = elementNamed(text, "TableOuterData");
  if (!node)
    return false;
  objectName = node->attribute(QStringLiteral("ObjectName"));
  if (objectName.isEmpty())
    objectName = DefaultName();
  sourceType = intAttribute(*node, QStringLiteral("SourceType"));
  sourceID = intAttribute(*node, QStringLiteral("SourceID"));
  sourceName = node->attribute(QStringLiteral("SourceName"));
  fromDate = node->attribute(QStringLiteral("FromDate"));
  toDate = node->attribute(QStringLiteral("ToDate"));
  pairs.clear();
  if (const QorXmlNode* fields = node->firstChildElement(QStringLiteral("Fields")))
    for (const QorXmlNode* pair : fields->childElements())
      if (pair->localName() == QLatin1String("Pair"))
        pairs.append({pair->attribute(QStringLiteral("MasterField")), pair->attribute(QStringLiteral("DetailField"))});
  return true;
}

QString TTableOuterDataElement::ToXML() const
{
  QString text = QStringLiteral("<TableOuterData ObjectTypeIdx=\"16\" ") +
                 QStringList{ElementAttribute(QStringLiteral("ObjectName"), objectName),
                             ElementAttribute(QStringLiteral("SourceType"), QString::number(sourceType)),
                             ElementAttribute(QStringLiteral("SourceID"), QString::number(sourceID)),
                             ElementAttribute(QStringLiteral("SourceName"), sourceName),
                             ElementAttribute(QStringLiteral("FromDate"), fromDate),
                             ElementAttribute(QStringLiteral("ToDate"), toDate)}
                     .join(QLatin1Char(' ')) +
                 QStringLiteral("><Fields>");
  for (const auto& [master, detail] : pairs)
    text += QStringLiteral("<Pair %1 %2/>")
                .arg(ElementAttribute(QStringLiteral("MasterField"), master),
                     ElementAttribute(QStringLiteral("DetailField"), detail));
  return text + QStringLiteral("</Fields></TableOuterData>");
}

bool TBlankTemplateElement::LoadFromXML(const QString& text)
{
  const std::unique_ptr<QorXmlNode> node = elementNamed(text, "BlankTemplate");
  if (!node)
    return false;
  objectName = node->attribute(QStringLiteral("ObjectName"));
  if (objectName.isEmpty())
    objectName = DefaultName();
  blankTemplateID = intAttribute(*node, QStringLiteral("BlankTemplateID"));
  return true;
}

QString TBlankTemplateElement::ToXML() const
{
  return QStringLiteral("<BlankTemplate ObjectTypeIdx=\"17\" %1 %2/>")
      .arg(ElementAttribute(QStringLiteral("ObjectName"), objectName),
           ElementAttribute(QStringLiteral("BlankTemplateID"), QString::number(blankTemplateID)));
}
