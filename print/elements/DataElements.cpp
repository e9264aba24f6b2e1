/*
 * Converts the data elements between XML text and plain value structs, and names fixed-table
 * documents. LoadFromXML goes through loadNamed, which checks the kind and then calls ReadNode in
 * the Edit way; a caller that already has a node can call ReadNode directly and choose the
 * reading. The two readings differ mainly in what they do with empty, missing or malformed
 * attributes. ToXML writes the same attribute names that ReadNode looks up, so the two must be
 * changed together.
 */
#include "DataElements.h"

#include "DataSetField.h"
#include "ElementTexts.h"
#include "QorXmlNode.h"

namespace Internal::DataElementsImpl {
// The designer's load of an element text: false when it holds no element
// of that kind (tag: the kind's name), else the node read the Edit way.
template <class Element> bool loadNamed(Element& element, const QString& text, int typeIdx, const char* tag)
{
  // A false result covers blank text and an element of another kind. Malformed XML does not end up
  // here, because ParseElementText throws on it.
  const std::unique_ptr<QorXmlNode> node = ParseElementOfKind(text, typeIdx, QLatin1String(tag));
  if (!node)
    return false;
  element.ReadNode(*node, TElementReading::Edit);
  return true;
}

int intAttribute(const QorXmlNode& node, const QString& name)
{
  // An empty attribute counts as absent and gives 0 without reaching the conversion.
  return HasElementAttribute(node, name) ? ElementIntAttribute(node, name) : 0;
}

// The ObjectName: Edit takes an empty one as missing, Run only a missing one;
// a missing name is defaultName.
QString readName(const QorXmlNode& node, const QString& defaultName, TElementReading reading)
{
  // With ObjectName="" the Edit reading returns defaultName and the Run reading returns the empty
  // text. Without the attribute both return defaultName.
  const QString name = node.attribute(QStringLiteral("ObjectName"));
  const bool missing = reading == TElementReading::Run ? !node.hasAttribute(QStringLiteral("ObjectName")) : name.isEmpty();
  return missing ? defaultName : name;
}

// The whole number of an attribute's text; EConvertError naming the
// attribute when it is not one.
int wholeNumber(const QString& text, const QString& name)
{
  // Surrounding blanks are allowed, so " 12 " gives 12, while "1.5" and an empty text throw. The
  // message quotes the text untrimmed.
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok)
    throw EConvertError(QStringLiteral("\"%1\" не е цяло число (атрибут %2)!").arg(text, name));
  return value;
}

// The attribute's text; EConvertError when the node has none.
QString requiredAttribute(const QorXmlNode& node, const QString& name)
{
  // The test is isNull and not isEmpty, so an empty text that is not null gets through and is left
  // to the caller to judge.
  const QString value = node.attribute(name);
  if (value.isNull())
    throw EConvertError(QStringLiteral("Липсва задължителен атрибут \"%1\" в \"%2\"!").arg(name, node.name()));
  return value;
}
} // namespace Internal::DataElementsImpl

using namespace Internal::DataElementsImpl;

TTransposeRowElement TTransposeRowElement::RunDefaults()
{
  // Only the two texts are cleared; objectName keeps its default and typeFields stays 0.
  TTransposeRowElement element;
  element.tableName.clear();
  element.category.clear();
  return element;
}

bool TTransposeRowElement::LoadFromXML(const QString& text)
{
  // The number must equal the ObjectTypeIdx that ToXML writes. The tag decides only for a text
  // without that attribute.
  return loadNamed(*this, text, 14, "TransposeRow");
}

// Fields are assigned one after another, so when a later attribute throws, those before it already
// hold the new values.
void TTransposeRowElement::ReadNode(const QorXmlNode& node, TElementReading reading)
{
  objectName = readName(node, DefaultName(), reading);
  if (reading == TElementReading::Run) {
    tableName = requiredAttribute(node, QStringLiteral("TableName"));
    category = requiredAttribute(node, QStringLiteral("Category"));
    // A missing attribute and one that is not a whole number raise different messages, the inner
    // call being checked first. The range is not checked, so a number such as 9 is stored as it
    // is.
    typeFields = wholeNumber(requiredAttribute(node, QStringLiteral("TypeFields")), QStringLiteral("TypeFields"));
    return;
  }
  tableName = node.attribute(QStringLiteral("TableName"));
  category = node.attribute(QStringLiteral("Category"));
  typeFields = intAttribute(node, QStringLiteral("TypeFields"));
}

QString TTransposeRowElement::ToXML() const
{
  // The pieces are joined with single blanks rather than filled into placeholders, so a percent
  // sign in a value has no special meaning.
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
  return loadNamed(*this, text, 16, "TableOuterData");
}

void TTableOuterDataElement::ReadNode(const QorXmlNode& node, TElementReading reading)
{
  const bool run = reading == TElementReading::Run;
  objectName = readName(node, DefaultName(), reading);
  // An empty SourceType gives 0 in both readings: in Run because toInt fails and ElementIntOr
  // falls back, in Edit because intAttribute treats it as absent.
  sourceType =
      run ? ElementIntOr(node, QStringLiteral("SourceType"), 0) : intAttribute(node, QStringLiteral("SourceType"));
  sourceID = run ? ElementIntOr(node, QStringLiteral("SourceID"), 0) : intAttribute(node, QStringLiteral("SourceID"));
  sourceName = node.attribute(QStringLiteral("SourceName"));
  fromDate = node.attribute(QStringLiteral("FromDate"));
  toDate = node.attribute(QStringLiteral("ToDate"));
  // Reading into an element that already has pairs replaces them, and a node without Fields leaves
  // the list empty.
  pairs.clear();
  // Run compares the full name and Edit the local one, so a prefixed x:Pair is taken in Edit only.
  // Other children are skipped, and a missing MasterField or DetailField does not drop the pair.
  if (const QorXmlNode* fields = node.firstChildElement(QStringLiteral("Fields")))
    for (const QorXmlNode* pair : fields->childElements())
      if ((run ? pair->name() : pair->localName()) == QLatin1String("Pair"))
        pairs.append({pair->attribute(QStringLiteral("MasterField")), pair->attribute(QStringLiteral("DetailField"))});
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
  // Pairs are written in list order. Fields is written even when there are none, so the element
  // has the same outline in both cases.
  for (const auto& [master, detail] : pairs)
    text += QStringLiteral("<Pair %1 %2/>")
                .arg(ElementAttribute(QStringLiteral("MasterField"), master),
                     ElementAttribute(QStringLiteral("DetailField"), detail));
  return text + QStringLiteral("</Fields></TableOuterData>");
}

bool TBlankTemplateElement::LoadFromXML(const QString& text)
{
  return loadNamed(*this, text, 17, "BlankTemplate");
}

void TBlankTemplateElement::ReadNode(const QorXmlNode& node, TElementReading reading)
{
  objectName = readName(node, DefaultName(), reading);
  if (reading == TElementReading::Edit) {
    blankTemplateID = intAttribute(node, QStringLiteral("BlankTemplateID"));
    return;
  }
  // A present but empty ID is an error here, since wholeNumber rejects it, whereas the Edit branch
  // above turns it into 0.
  blankTemplateID = node.hasAttribute(QStringLiteral("BlankTemplateID"))
                        ? wholeNumber(node.attribute(QStringLiteral("BlankTemplateID")), QStringLiteral("BlankTemplateID"))
                        : 0;
}

QString TBlankTemplateElement::ToXML() const
{
  // The two-argument arg() fills both places in one pass, so a name containing "%2" is kept
  // literally. Chained calls would replace it.
  return QStringLiteral("<BlankTemplate ObjectTypeIdx=\"17\" %1 %2/>")
      .arg(ElementAttribute(QStringLiteral("ObjectName"), objectName),
           ElementAttribute(QStringLiteral("BlankTemplateID"), QString::number(blankTemplateID)));
}

QString FixTableDefaultName()
{
  return QStringLiteral("Фиксирана таблица");
}

QString FixTableElementText(const QString& document, const QString& objectName)
{
  const std::unique_ptr<QorXmlNode> root = ParseElementText(document);
  // Blank text has no root to mark and is returned unchanged, without a kind or a name.
  if (!root)
    return document;
  // Both attributes are removed first, so they are added anew, kind before name, instead of being
  // overwritten where they stood.
  root->removeAttribute(QStringLiteral("ObjectTypeIdx"));
  root->removeAttribute(QStringLiteral("ObjectName"));
  root->setAttribute(QStringLiteral("ObjectTypeIdx"), QStringLiteral("15"));
  root->setAttribute(QStringLiteral("ObjectName"), objectName.isEmpty() ? FixTableDefaultName() : objectName);
  return root->toString();
}

QString FixTableElementName(const QorXmlNode& root)
{
  // An ObjectName that is present but empty is returned empty; only a missing one gives the
  // default.
  return root.hasAttribute(QStringLiteral("ObjectName")) ? root.attribute(QStringLiteral("ObjectName"))
                                                         : FixTableDefaultName();
}

QString FixTableElementName(const QString& elementText)
{
  // Blank text gives the default name, but malformed XML still throws from the parse.
  const std::unique_ptr<QorXmlNode> root = ParseElementText(elementText);
  return root ? FixTableElementName(*root) : FixTableDefaultName();
}
