/*
 * Writes the page-break and new-value elements as XML text and reads them back with the designer's
 * conversions. Each LoadFromXML first has ParseElementOfKind check the kind, so a text of another
 * kind returns false with the fields unchanged. A NewPage keeps its data in attributes, while a
 * NewValue carries its assignment as "name=expression" in the element's text.
 */
#include "PageAndValueElements.h"

#include "ElementTexts.h"
#include "GlobalUXml.h"
#include "QorXmlNode.h"

#include <QStringList>

namespace Internal::PageAndValueElementsImpl {
const QString kCRLF = QStringLiteral("\r\n");
} // namespace Internal::PageAndValueElementsImpl

QString TNewPageElement::ToXML() const
{
  // InitCurrPageValue is written even when InitCurrPage is "False", so the number is not lost
  // while the switch is off.
  const QStringList attributes{
      ElementAttribute(QStringLiteral("ObjectTypeIdx"), QStringLiteral("5")),
      ElementAttribute(QStringLiteral("ObjectName"), objectName),
      ElementAttribute(QStringLiteral("RemainderMM"), remainderMM),
      ElementAttribute(QStringLiteral("IgnorePagesList"), ignorePagesList),
      ElementAttribute(QStringLiteral("InitCurrPage"), initCurrPage ? QStringLiteral("True") : QStringLiteral("False")),
      ElementAttribute(QStringLiteral("InitCurrPageValue"), QString::number(initCurrPageValue)),
      ElementAttribute(QStringLiteral("ShowInCopies"), showInCopies),
      ElementAttribute(QStringLiteral("PrintKind"), PrintKindWord(printKind))};
  using Internal::PageAndValueElementsImpl::kCRLF;
  return QStringLiteral("<NewPage ") + attributes.join(QLatin1Char(' ')) + QLatin1Char('>') + kCRLF +
         QStringLiteral("</NewPage>") + kCRLF;
}

bool TNewPageElement::LoadFromXML(const QString& xml)
{
  const std::unique_ptr<QorXmlNode> root = ParseElementOfKind(xml, 5, QStringLiteral("NewPage"));
  if (!root)
    return false;
  const QorXmlNode& node = *root;
  // A missing or empty attribute keeps the current text here, as for ObjectName and ShowInCopies
  // below; the other fields are reset on each load. The remainder stays text, so it is not checked
  // as a number.
  if (HasElementAttribute(node, QStringLiteral("RemainderMM")))
    remainderMM = node.attribute(QStringLiteral("RemainderMM"));
  ignorePagesList = node.attribute(QStringLiteral("IgnorePagesList"));
  // The test comes first because ElementIntAttribute raises on a text that is not a number: a
  // missing or empty value gives 1, "abc" raises.
  initCurrPageValue = HasElementAttribute(node, QStringLiteral("InitCurrPageValue"))
                          ? ElementIntAttribute(node, QStringLiteral("InitCurrPageValue"))
                          : 1;
  initCurrPage = ElementBoolAttribute(node, QStringLiteral("InitCurrPage"), false);
  if (HasElementAttribute(node, QStringLiteral("ObjectName")))
    objectName = node.attribute(QStringLiteral("ObjectName"));
  printKind = PrintKindIndex(node.attribute(QStringLiteral("PrintKind")));
  if (HasElementAttribute(node, QStringLiteral("ShowInCopies")))
    showInCopies = node.attribute(QStringLiteral("ShowInCopies"));
  return true;
}

QString TNewValueElement::ToXML() const
{
  const QStringList attributes{ElementAttribute(QStringLiteral("ObjectTypeIdx"), QStringLiteral("10")),
                               ElementAttribute(QStringLiteral("ObjectName"), objectName),
                               ElementAttribute(QStringLiteral("ShowInCopies"), showInCopies),
                               ElementAttribute(QStringLiteral("PrintKind"), PrintKindWord(printKind))};
  // Name and expression are escaped separately and joined by a bare "=", the separator LoadFromXML
  // looks for. The variable name must not contain "=" itself, or the split would fall inside it.
  return QStringLiteral("<NewValue ") + attributes.join(QLatin1Char(' ')) + QLatin1Char('>') +
         ReplaceXMLReservedCharacters(variableName) + QLatin1Char('=') + ReplaceXMLReservedCharacters(expression) +
         QStringLiteral("</NewValue>");
}

bool TNewValueElement::LoadFromXML(const QString& xml)
{
  const std::unique_ptr<QorXmlNode> root = ParseElementOfKind(xml, 10, QStringLiteral("NewValue"));
  if (!root)
    return false;
  const QorXmlNode& node = *root;
  // Assigned without a test for presence, so nothing from before the load is kept, unlike the name
  // of a NewPage.
  objectName = node.attribute(QStringLiteral("ObjectName"));
  showInCopies = node.attribute(QStringLiteral("ShowInCopies"));
  printKind = PrintKindIndex(node.attribute(QStringLiteral("PrintKind")));
  const QString text = node.text().trimmed();
  // The first "=" separates, so further ones belong to the expression: "a = b=c" gives the name
  // "a" and the expression "b=c".
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  // Without "=" the whole text is the expression and the name is empty: "5" is then written as
  // "=5", which reads back to the same two values.
  variableName = equals < 0 ? QString() : text.left(equals).trimmed();
  expression = equals < 0 ? text : text.mid(equals + 1).trimmed();
  return true;
}
