/*
 * Turns a set of tab columns into XML text and back. Writing builds a node tree from the fields,
 * one child per tab and one grandchild per value, and serialises it at the end. Reading lays what
 * the text holds over the values already in the object, so the result also depends on the state
 * before the call. Tabs are appended, so a caller that wants only the loaded ones starts with an
 * empty list.
 */
#include "TabsElement.h"

#include "ElementTexts.h"
#include "QorXmlNode.h"

#include <algorithm>

namespace Internal::TabsElementImpl {
QString boolWord(bool value)
{
  return value ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace Internal::TabsElementImpl

// The millimetre values may be 0, but the editor column and width count from 1. A pos of -5
// becomes 0, a width of 1200 becomes 1000 and a posEditor of 0 becomes 1.
void TTabData::Clamp()
{
  pos = std::clamp(pos, 0, MaxValue);
  width = std::clamp(width, 0, MaxValue);
  posEditor = std::clamp(posEditor, 1, MaxValue);
  widthEditor = std::clamp(widthEditor, 1, MaxValue);
}

QString TTabsElement::ToXML() const
{
  using Internal::TabsElementImpl::boolWord;
  QorXmlNode root(QStringLiteral("Tabs"));
  root.setAttribute(QStringLiteral("ObjectTypeIdx"), QStringLiteral("2"));
  root.setAttribute(QStringLiteral("ObjectName"),
                    objectName.isEmpty() ? QStringLiteral("Табулиран текст") : objectName);
  // A negative printKind, left by a word that was not recognised, must not be looked up, so the
  // attribute is written empty.
  root.setAttribute(QStringLiteral("PrintKind"), printKind < 0 ? QString() : PrintKindWord(printKind));
  root.setAttribute(QStringLiteral("FontName"), font.family());
  root.setAttribute(QStringLiteral("FontSize"), QString::number(font.pointSize()));
  root.setAttribute(QStringLiteral("FontColor"), QString::number(fontColor));
  root.setAttribute(QStringLiteral("Bold"), boolWord(font.bold()));
  root.setAttribute(QStringLiteral("Italic"), boolWord(font.italic()));
  root.setAttribute(QStringLiteral("Underline"), boolWord(font.underline()));
  root.setAttribute(QStringLiteral("StrikeOut"), boolWord(font.strikeOut()));
  if (!showInCopies.isEmpty())
    root.setAttribute(QStringLiteral("ShowInCopies"), showInCopies);
  root.setAttribute(QStringLiteral("UserLineHeight"), boolWord(userLineHeight));
  root.setAttribute(QStringLiteral("UserLineHeightValue"), userLineHeightValue);
  for (const TTabData& tab : tabs) {
    QorXmlNode* node = root.appendElement(QStringLiteral("Tab"));
    node->setAttribute(QStringLiteral("Pos"), QString::number(tab.pos));
    node->setAttribute(QStringLiteral("Width"), QString::number(tab.width));
    node->setAttribute(QStringLiteral("PosEditor"), QString::number(tab.posEditor));
    node->setAttribute(QStringLiteral("WidthEditor"), QString::number(tab.widthEditor));
    // Clamp does not cover align. value() gives an empty string for an index outside the list,
    // where indexing would be out of bounds.
    node->setAttribute(QStringLiteral("Align"), AlignWords().value(tab.align));
    node->setAttribute(QStringLiteral("TextTransformType"), QString::number(tab.textTransformType));
    for (const TTabValue& value : tab.values) {
      QorXmlNode* v = node->appendElement(QStringLiteral("values"));
      // An empty value still gets its node, so the number and order of the values are kept; only
      // the text child is left out.
      if (!value.text.isEmpty())
        v->appendText(value.text);
      // The font name decides for the whole group: without it the size, colour and styles of the
      // value are not written either.
      if (value.fontName.isEmpty())
        continue;
      v->setAttribute(QStringLiteral("FontName"), value.fontName);
      v->setAttribute(QStringLiteral("FontSize"), QString::number(value.fontSize));
      v->setAttribute(QStringLiteral("FontColor"), value.fontColor);
      v->setAttribute(QStringLiteral("Bold"), boolWord(value.bold));
      v->setAttribute(QStringLiteral("Italic"), boolWord(value.italic));
      v->setAttribute(QStringLiteral("Underline"), boolWord(value.underline));
      v->setAttribute(QStringLiteral("Strikeout"), boolWord(value.strikeout));
    }
  }
  return root.toString();
}

bool TTabsElement::LoadFromXML(const QString& xml)
{
  // Nothing is assigned before this check, which is what leaves the object unchanged when the root
  // is another element.
  const std::unique_ptr<QorXmlNode> root = ParseElementOfKind(xml, 2, QStringLiteral("Tabs"));
  if (!root)
    return false;
  const QorXmlNode& node = *root;
  auto has = [](const QorXmlNode& n, const char* name) { return HasElementAttribute(n, QString::fromLatin1(name)); };
  auto number = [](const QorXmlNode& n, const char* name) { return ElementIntAttribute(n, QString::fromLatin1(name)); };
  auto flag = [](const QorXmlNode& n, const char* name) {
    return ElementBoolAttribute(n, QString::fromLatin1(name), false);
  };
  // From here on a missing attribute mostly keeps the current value; the exceptions are the line
  // height settings, which fall back to fixed defaults.
  if (has(node, "PrintKind"))
    printKind = PrintKindWordIndex(node.attribute(QStringLiteral("PrintKind")));
  if (has(node, "ObjectName"))
    objectName = node.attribute(QStringLiteral("ObjectName"));
  if (has(node, "FontName"))
    font.setFamily(node.attribute(QStringLiteral("FontName")));
  if (has(node, "FontSize"))
    font.setPointSize(number(node, "FontSize"));
  if (has(node, "FontColor"))
    fontColor = number(node, "FontColor");
  // Styles are only ever switched on here. A font that is already bold stays bold when the text
  // says False or says nothing.
  if (flag(node, "Bold"))
    font.setBold(true);
  if (flag(node, "Italic"))
    font.setItalic(true);
  if (flag(node, "Underline"))
    font.setUnderline(true);
  if (flag(node, "StrikeOut"))
    font.setStrikeOut(true);
  if (has(node, "ShowInCopies"))
    showInCopies = node.attribute(QStringLiteral("ShowInCopies"));
  userLineHeight = flag(node, "UserLineHeight");
  // An empty value is kept (a saved element loads back as it was written).
  userLineHeightValue = node.hasAttribute(QStringLiteral("UserLineHeightValue"))
                            ? node.attribute(QStringLiteral("UserLineHeightValue"))
                            : QStringLiteral("10");
  for (const QorXmlNode* tabNode : node.childElements()) {
    if (tabNode->name() != QStringLiteral("Tab"))
      continue;
    // The copy of newTab supplies whatever the Tab node leaves out. Values it already holds stay
    // in front of the ones read below.
    tabs.append(newTab);
    // The reference stays valid because tabs does not grow again before the next round of the
    // loop.
    TTabData& tab = tabs.last();
    if (has(*tabNode, "Pos"))
      tab.pos = number(*tabNode, "Pos");
    if (has(*tabNode, "Width"))
      tab.width = number(*tabNode, "Width");
    if (has(*tabNode, "PosEditor"))
      tab.posEditor = number(*tabNode, "PosEditor");
    if (has(*tabNode, "WidthEditor"))
      tab.widthEditor = number(*tabNode, "WidthEditor");
    // Runs after all four numbers are settled, so those that came from newTab are brought into
    // range as well.
    tab.Clamp();
    // The word must match exactly, letter case included. One that is not in the list gives -1, and
    // the tab keeps the alignment of newTab.
    const int align = static_cast<int>(AlignWords().indexOf(tabNode->attribute(QStringLiteral("Align"))));
    if (align >= 0)
      tab.align = align;
    if (has(*tabNode, "ShowInCopies"))
      showInCopies = tabNode->attribute(QStringLiteral("ShowInCopies"));
    // Unlike the numbers above, a missing type does not fall back to newTab but to 0.
    tab.textTransformType = has(*tabNode, "TextTransformType") ? number(*tabNode, "TextTransformType") : 0;
    for (const QorXmlNode* valueNode : tabNode->childElements()) {
      if (valueNode->name() != QStringLiteral("values"))
        continue;
      TTabValue value;
      // Whitespace around the text is dropped, so the line breaks and indentation of a formatted
      // document do not end up in the value.
      value.text = valueNode->text().trimmed();
      if (has(*valueNode, "FontName"))
        value.fontName = valueNode->attribute(QStringLiteral("FontName"));
      if (has(*valueNode, "FontSize"))
        value.fontSize = number(*valueNode, "FontSize");
      if (has(*valueNode, "FontColor"))
        value.fontColor = valueNode->attribute(QStringLiteral("FontColor"));
      value.bold = flag(*valueNode, "Bold");
      value.italic = flag(*valueNode, "Italic");
      value.underline = flag(*valueNode, "Underline");
      value.strikeout = flag(*valueNode, "Strikeout");
      tab.values.append(value);
    }
  }
  return true;
}
