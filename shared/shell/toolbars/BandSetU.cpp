/*
 * Carries the look of a bar or desktop page between the attributes of an XML element and a
 * TBandSet. Loading and writing go by the same attribute names, so a name changed on one side has
 * to change on the other. The two fonts share one reader and one writer that differ only by a
 * suffix: "FontSize" belongs to FontA, "FontSizeDesk" to FontB.
 */
#include "BandSetU.h"

#include "GlobalVariablesU.h"
#include "QorToolBarDocU.h"
#include "QorXmlNode.h"

#include <QApplication>

namespace Internal::BandSetUImpl {

bool boolAttr(const QorXmlNode& node, const QString& name, bool def)
{
  return QorToolBarDoc::BoolAttribute(node, name, def);
}

int intAttr(const QorXmlNode& node, const QString& name, int def)
{
  return QorToolBarDoc::IntAttribute(node, name, def);
}

void writeFont(QorXmlNode& node, const QString& suffix, const TBandFont& f)
{
  const auto name = [&suffix](const char* n) { return QString::fromLatin1(n) + suffix; };
  node.setAttribute(name("FontName"), f.font.family());
  // pointSize() is -1 for a font sized in pixels; 8 is written then, the same size the reader
  // takes when the attribute is missing.
  node.setAttribute(name("FontSize"), f.font.pointSize() > 0 ? f.font.pointSize() : 8);
  node.setAttribute(name("FontBold"), f.font.bold());
  node.setAttribute(name("FontItalic"), f.font.italic());
  node.setAttribute(name("FontUnderline"), f.font.underline());
  node.setAttribute(name("FontStrikeOut"), f.font.strikeOut());
  node.setAttribute(name("ColorFont"), int(f.color));
  node.setAttribute(name("FontCharset"), f.charset);
}

} // namespace Internal::BandSetUImpl

using namespace Internal::BandSetUImpl;

TBandSet::TBandSet()
{
  FontA.font = FontB.font = defaultFont();
}

QFont TBandSet::defaultFont()
{
  // DefaultFont may be null; the application's font stands in then.
  return DefaultFont ? *DefaultFont : QApplication::font();
}

// Leaves font untouched when there is no family name, so the caller's defaults survive. The colour
// is not read here: LoadByXMLNode takes it separately, even when the element names no font.
bool ReadBandFont(const QorXmlNode& node, const QString& suffix, TBandFont& font)
{
  const auto name = [&suffix](const char* n) { return QString::fromLatin1(n) + suffix; };
  const QString family = node.attribute(name("FontName"));
  if (family.isEmpty())
    return false;
  QFont f(family);
  // Qt refuses point sizes of 0 and below, so a stored 0 becomes 1.
  f.setPointSize(qMax(1, intAttr(node, name("FontSize"), 8)));
  f.setBold(boolAttr(node, name("FontBold"), false));
  f.setItalic(boolAttr(node, name("FontItalic"), false));
  f.setUnderline(boolAttr(node, name("FontUnderline"), false));
  f.setStrikeOut(boolAttr(node, name("FontStrikeOut"), false));
  font.font = f;
  // A missing character set keeps the one already in font; a stored 300 is cut to 255.
  font.charset = qBound(0, intAttr(node, name("FontCharset"), font.charset), 255);
  return true;
}

// Two kinds of fallback are mixed here. Where the field itself is passed as default, a missing
// attribute keeps the present value; where a constant is passed (ShowBand, ShowDesk, ShowPicType
// and the icon position, type and size), it resets the field.
void TBandSet::LoadByXMLNode(const QorXmlNode& node)
{
  ColorPanel = intAttr(node, QStringLiteral("ColorPanel"), ColorPanel);
  ReadBandFont(node, QString(), FontA);
  FontA.color = intAttr(node, QStringLiteral("ColorFont"), FontA.color);
  ShowCaptions = boolAttr(node, QStringLiteral("ShowCaptions"), ShowCaptions);
  ShowBand = boolAttr(node, QStringLiteral("ShowBand"), true);
  ColorPanelDesk = intAttr(node, QStringLiteral("ColorPanelDesk"), ColorPanelDesk);
  ReadBandFont(node, QStringLiteral("Desk"), FontB);
  FontB.color = intAttr(node, QStringLiteral("ColorFontDesk"), FontB.color);
  ShowDesk = boolAttr(node, QStringLiteral("ShowDesk"), false);
  UseDeskColor = boolAttr(node, QStringLiteral("UseDeskColor"), UseDeskColor);
  UseDeskPic = boolAttr(node, QStringLiteral("UseDeskPic"), UseDeskPic);
  ShowPicType = intAttr(node, QStringLiteral("ShowPicType"), 0);
  SingleClick = boolAttr(node, QStringLiteral("SingleClick"), SingleClick);
  IconPosition = intAttr(node, QStringLiteral("IconPosition"), 0);
  IconType = intAttr(node, QStringLiteral("IconType"), 3);
  IconSize = intAttr(node, QStringLiteral("IconSize"), 0);
}

void TBandSet::PrepareXMLNode(QorXmlNode& node) const
{
  node.setAttribute(QStringLiteral("ColorPanel"), int(ColorPanel));
  writeFont(node, QString(), FontA);
  node.setAttribute(QStringLiteral("ShowCaptions"), ShowCaptions);
  node.setAttribute(QStringLiteral("ShowBand"), ShowBand);
  node.setAttribute(QStringLiteral("ColorPanelDesk"), int(ColorPanelDesk));
  writeFont(node, QStringLiteral("Desk"), FontB);
  node.setAttribute(QStringLiteral("ShowDesk"), ShowDesk);
  node.setAttribute(QStringLiteral("UseDeskColor"), UseDeskColor);
  node.setAttribute(QStringLiteral("UseDeskPic"), UseDeskPic);
  node.setAttribute(QStringLiteral("ShowPicType"), ShowPicType);
  node.setAttribute(QStringLiteral("SingleClick"), SingleClick);
  node.setAttribute(QStringLiteral("IconPosition"), IconPosition);
  node.setAttribute(QStringLiteral("IconType"), IconType);
  node.setAttribute(QStringLiteral("IconSize"), IconSize);
}
