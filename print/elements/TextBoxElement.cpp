/*
 * Converts a text box between plain fields and its XML text. Writing gathers finished attribute
 * strings in a list and joins them by hand, while reading goes through a parsed node. The content
 * passes through EncodeTextBoxContent on the way out and DecodeTextBoxContent on the way in, so
 * the two have to stay each other's inverse. Reading works on top of the current values, so an
 * object that was used before can keep some of them.
 */
#include "TextBoxElement.h"

#include "ElementTexts.h"
#include "QorXmlNode.h"

namespace Internal::TextBoxElementImpl {
const QString kCRLF = QStringLiteral("\r\n");
QString boolWord(bool value)
{
  return value ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace Internal::TextBoxElementImpl

QString TTextBoxElement::ToXML() const
{
  using namespace Internal::TextBoxElementImpl;
  QStringList attributes;
  // Appends to the list, so the order of the calls below is the order of the attributes in the
  // text.
  auto add = [&attributes](const char* name, const QString& value) {
    attributes << ElementAttribute(QString::fromLatin1(name), value);
  };
  add("ObjectTypeIdx", QStringLiteral("1"));
  add("ObjectName", objectName);
  add("BeginX", beginX);
  add("EndX", endX);
  add("FirstRowDisplaceX", firstRowDisplaceX);
  add("MaxHeight", maxHeight);
  // An align outside the word list is written as Left rather than as an empty word.
  add("Align", AlignWords().value(align, QStringLiteral("Left")));
  add("PrintKind", PrintKindWord(printKind));
  for (const auto& [name, value] : FontSettings(font, fontColor))
    attributes << ElementAttribute(name, value);
  if (!showInCopies.isEmpty())
    add("ShowInCopies", showInCopies);
  add("TextTransformType", QString::number(textTransformType));
  add("CharSpacing", boolWord(charSpacing));
  // The engine reads the value as a number: a blank one is written as 0.
  add("CharSpacingValue", charSpacingValue.trimmed().isEmpty() ? QStringLiteral("0") : charSpacingValue);
  add("NewLineInTheEnd", boolWord(newLineInTheEnd));
  add("RemoveSpecChars", boolWord(removeSpecChars));
  return QStringLiteral("<TextBox ") + attributes.join(QLatin1Char(' ')) + QLatin1Char('>') + kCRLF +
         EncodeTextBoxContent(text) + kCRLF + QStringLiteral("</TextBox>") + kCRLF;
}

// Values are assigned as they are read, so a number that raises leaves the earlier ones changed. A
// bad FontColor, for instance, raises after the object name and font family are replaced but
// before the size is.
bool TTextBoxElement::LoadFromXML(const QString& xml)
{
  const std::unique_ptr<QorXmlNode> root = ParseElementOfKind(xml, 1, QStringLiteral("TextBox"));
  if (!root)
    return false;
  const QorXmlNode& node = *root;
  auto has = [&node](const char* name) { return HasElementAttribute(node, QString::fromLatin1(name)); };
  auto text = [&node](const char* name) { return node.attribute(QString::fromLatin1(name)); };
  objectName = has("ObjectName") ? text("ObjectName") : QStringLiteral("Блоков текст");
  if (has("FontName"))
    font.setFamily(text("FontName"));
  if (has("FontColor"))
    fontColor = ElementIntAttribute(node, QStringLiteral("FontColor"));
  if (has("FontSize"))
    font.setPointSize(ElementIntAttribute(node, QStringLiteral("FontSize")));
  // A style that is set is added; one that is not leaves the font as it is.
  if (ElementBoolAttribute(node, QStringLiteral("Bold"), false))
    font.setBold(true);
  if (ElementBoolAttribute(node, QStringLiteral("Italic"), false))
    font.setItalic(true);
  if (ElementBoolAttribute(node, QStringLiteral("Underline"), false))
    font.setUnderline(true);
  if (ElementBoolAttribute(node, QStringLiteral("StrikeOut"), false))
    font.setStrikeOut(true);
  if (has("BeginX"))
    beginX = text("BeginX");
  if (has("EndX"))
    endX = text("EndX");
  if (has("FirstRowDisplaceX"))
    firstRowDisplaceX = text("FirstRowDisplaceX");
  if (has("MaxHeight"))
    maxHeight = text("MaxHeight");
  if (has("Align")) {
    // The engine reads the word in any letter case.
    const QStringList words = AlignWords();
    // Blanks around the word are ignored too. A word that matches no entry leaves align as it was.
    const QString word = text("Align").trimmed();
    for (int i = 0; i < words.size(); ++i)
      if (words[i].compare(word, Qt::CaseInsensitive) == 0)
        align = i;
  }
  printKind = PrintKindIndex(text("PrintKind"));
  if (has("ShowInCopies"))
    showInCopies = text("ShowInCopies");
  textTransformType = has("TextTransformType") ? ElementIntAttribute(node, QStringLiteral("TextTransformType")) : 0;
  charSpacing = ElementBoolAttribute(node, QStringLiteral("CharSpacing"), false);
  // Has to come after Align is read, because spacing overrides it: a text with the word of index 2
  // and CharSpacing True ends with align 0.
  if (charSpacing)
    align = 0;
  charSpacingValue = text("CharSpacingValue");
  // A missing attribute means on for these two, but off for CharSpacing above; both agree with the
  // initial values of the fields.
  newLineInTheEnd = ElementBoolAttribute(node, QStringLiteral("NewLineInTheEnd"), true);
  removeSpecChars = ElementBoolAttribute(node, QStringLiteral("RemoveSpecChars"), true);
  // The lambda named text hides the member here, hence the explicit this.
  this->text = DecodeTextBoxContent(node.text());
  return true;
}
