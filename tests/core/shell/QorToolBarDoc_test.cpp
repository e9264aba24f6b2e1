/*
 * Exercises the XML text in which toolbars are kept: parsing it, finding, naming, moving and
 * appending bar elements, and removing items inside one bar. The QorToolBarDoc functions change
 * the tree returned by Parse in place, so the table tests parse a new document for each case. A
 * second group writes a TBandSet, the look of a bar, into the attributes of an element and loads
 * it back.
 */
#include "QorToolBarDocU.h"

#include "BandSetU.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <gtest/gtest.h>

namespace QorToolBarDocTest {

// [Каса (page), Склад (bar only), Банка (page), Отчети (page)]
std::unique_ptr<QorXmlNode> fourElements()
{
  // Three of the four have ShowDesk True and count as pages. Склад stands between them so that
  // element index and page index differ: Банка is element 2 but page 1.
  return QorToolBarDoc::Parse(QStringLiteral(
      "<QorToolBar><ToolBar1 Name=\"Каса\" ShowDesk=\"True\"/><ToolBar2 Name=\"Склад\" ShowDesk=\"False\"/>"
      "<ToolBar3 Name=\"Банка\" ShowDesk=\"True\"/><ToolBar4 Name=\"Отчети\" ShowDesk=\"True\"/></QorToolBar>"));
}

QStringList names(const QorXmlNode& root)
{
  QStringList result;
  for (const QorXmlNode* c : root.childElements())
    result << c->attribute(QStringLiteral("Name"));
  return result;
}

struct MoveCase {
  const char* name;
  int position;
  bool moved;
  QStringList order;
};

// The position counts pages alone, from 0. A page moved forward lands behind the page that held
// the position, one moved back lands in front of it: Каса to 1 meets Банка and ends after it. With
// three pages position 3 is out of range and gives false, as do the page's own position and an
// unknown name.
TEST(QorToolBarDoc, MovePageTakesThePlaceOfThePageAtThePosition)
{
  const MoveCase cases[] = {
      {"Отчети", 0, true, {"Отчети", "Каса", "Склад", "Банка"}},
      {"Каса", 1, true, {"Склад", "Банка", "Каса", "Отчети"}},
      {"Каса", 2, true, {"Склад", "Банка", "Отчети", "Каса"}},
      {"Банка", 3, false, {"Каса", "Склад", "Банка", "Отчети"}},
      {"Банка", 1, false, {"Каса", "Склад", "Банка", "Отчети"}},
      {"Няма", 0, false, {"Каса", "Склад", "Банка", "Отчети"}},
      // A bar without a page moves among the pages too.
      {"Склад", 0, true, {"Склад", "Каса", "Банка", "Отчети"}},
  };
  for (const MoveCase& c : cases) {
    auto root = fourElements();
    EXPECT_EQ(QorToolBarDoc::MovePage(*root, QString::fromUtf8(c.name), c.position), c.moved)
        << c.name << " " << c.position;
    EXPECT_EQ(names(*root), c.order) << c.name << " " << c.position;
  }
}

TEST(QorToolBarDoc, FirstFreeNameNumbersFromTwo)
{
  auto root = QorToolBarDoc::Parse(QStringLiteral(
      "<QorToolBar><a Name=\"Лента\"/><a Name=\"Лента (2)\"/><a Name=\"Каса\"/></QorToolBar>"));
  // Лента and Лента (2) are taken, so counting stops at 3. A free name comes back unchanged, and
  // case matters: каса is free beside Каса.
  EXPECT_EQ(QorToolBarDoc::FirstFreeName(QStringLiteral("Лента"), *root), QStringLiteral("Лента (3)"));
  EXPECT_EQ(QorToolBarDoc::FirstFreeName(QStringLiteral("Каса"), *root), QStringLiteral("Каса (2)"));
  EXPECT_EQ(QorToolBarDoc::FirstFreeName(QStringLiteral("каса"), *root), QStringLiteral("каса"));
  // The tag number comes from the element count: after three elements, all tagged a, the new one
  // is ToolBar4.
  QorXmlNode* added = QorToolBarDoc::AppendElement(*root, QStringLiteral("Каса (2)"));
  EXPECT_EQ(added->name(), QStringLiteral("ToolBar4"));
}

// A number with a minus sign picks a separator, counted from 1, because separators share one name.
// Of the three here -3 is the last, and -4 finds nothing and returns false. An action name takes
// its first occurrence, so the second ActA stays.
TEST(QorToolBarDoc, RemoveItemTakesTheNthSeparatorOrTheFirstOccurrence)
{
  struct Case {
    const char* item;
    bool removed;
    QStringList left;
  };
  const Case cases[] = {
      {"-3", true, {"ActA", "Separator", "ActB", "Separator", "ActA"}},
      {"-1", true, {"ActA", "ActB", "Separator", "ActA", "Separator"}},
      {"-4", false, {"ActA", "Separator", "ActB", "Separator", "ActA", "Separator"}},
      {"ActA", true, {"Separator", "ActB", "Separator", "ActA", "Separator"}},
      {"ActX", false, {"ActA", "Separator", "ActB", "Separator", "ActA", "Separator"}},
  };
  for (const Case& c : cases) {
    auto root = QorToolBarDoc::Parse(QStringLiteral(
        "<QorToolBar><ToolBar1 Name=\"A\"><ActA/><Separator/><ActB/><Separator/><ActA/><Separator/></ToolBar1>"
        "</QorToolBar>"));
    QorXmlNode* a = QorToolBarDoc::FindElement(*root, QStringLiteral("A"));
    EXPECT_EQ(QorToolBarDoc::RemoveItem(*a, QString::fromLatin1(c.item)), c.removed) << c.item;
    EXPECT_EQ(QorToolBarDoc::Items(*a), c.left) << c.item;
  }
}

TEST(QorToolBarDoc, FindElementTakesTheFirstOfTwoWithTheSameName)
{
  auto root = QorToolBarDoc::Parse(
      QStringLiteral("<QorToolBar><x Name=\"A\"><ActA/></x><x Name=\"A\"><ActB/></x></QorToolBar>"));
  EXPECT_EQ(QorToolBarDoc::Items(*QorToolBarDoc::FindElement(*root, QStringLiteral("A"))),
            QStringList{QStringLiteral("ActA")});
  EXPECT_EQ(QorToolBarDoc::FindElement(*root, QStringLiteral("a")), nullptr);
}

TEST(QorToolBarDoc, AnInvalidDocumentRaisesAndAnEmptyOneIsNone)
{
  EXPECT_THROW(QorToolBarDoc::Parse(QStringLiteral("<QorToolBar>")), EQorException);
  EXPECT_EQ(QorToolBarDoc::Parse(QString()), nullptr);
}

TEST(BandSet, WritesEveryAttributeInItsOrderAndReadsItBack)
{
  TBandSet band;
  band.ColorPanel = clBtnFace;
  band.FontA.font = QFont(QStringLiteral("DejaVu Sans"), 10);
  band.FontA.font.setBold(true);
  band.FontA.color = clNavy;
  band.FontA.charset = 204;
  band.ShowDesk = true;
  band.UseDeskPic = true;
  band.ShowPicType = 2;
  band.SingleClick = true;
  band.IconType = 0;
  band.IconSize = 2;
  QorXmlNode node(QStringLiteral("ToolBar1"));
  // Set before the band writes its own attributes and expected first below, as the node keeps the
  // order of setting.
  node.setAttribute(QStringLiteral("Name"), QStringLiteral("A"));
  band.PrepareXMLNode(node);
  QStringList order;
  for (const auto& [name, value] : node.attributes())
    order << name;
  EXPECT_EQ(order.join(QLatin1Char(' ')),
            QStringLiteral("Name ColorPanel FontName FontSize FontBold FontItalic FontUnderline FontStrikeOut "
                           "ColorFont FontCharset ShowCaptions ShowBand ColorPanelDesk FontNameDesk FontSizeDesk "
                           "FontBoldDesk FontItalicDesk FontUnderlineDesk FontStrikeOutDesk ColorFontDesk "
                           "FontCharsetDesk ShowDesk UseDeskColor UseDeskPic ShowPicType SingleClick IconPosition "
                           "IconType IconSize"));
  // Colours are stored as signed decimals: clBtnFace is $FF00000F, which as a 32-bit signed number
  // is -16777201, and clNavy is $00800000, or 8388608.
  EXPECT_EQ(node.attribute(QStringLiteral("ColorPanel")), QStringLiteral("-16777201"));
  EXPECT_EQ(node.attribute(QStringLiteral("ColorFont")), QStringLiteral("8388608"));
  EXPECT_EQ(node.attribute(QStringLiteral("FontBold")), QStringLiteral("True"));

  TBandSet read;
  read.LoadByXMLNode(node);
  EXPECT_EQ(read.FontA.font.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(read.FontA.font.pointSize(), 10);
  EXPECT_TRUE(read.FontA.font.bold());
  EXPECT_EQ(read.FontA.color, clNavy);
  EXPECT_EQ(read.FontA.charset, 204);
  EXPECT_TRUE(read.ShowDesk);
  EXPECT_EQ(read.ShowPicType, 2);
  EXPECT_EQ(read.IconType, 0);
  EXPECT_EQ(read.IconSize, 2);
}

TEST(BandSet, AbsentAttributesGiveTheDefaults)
{
  TBandSet band;
  // Values unlike the defaults are set first, which proves that loading overwrites them when the
  // attributes are absent instead of leaving them alone.
  band.ShowBand = false;
  band.IconType = 1;
  band.LoadByXMLNode(*QorXmlNode::parse(QStringLiteral("<ToolBar1 Name=\"A\"/>")));
  EXPECT_TRUE(band.ShowBand);
  EXPECT_FALSE(band.ShowDesk);
  EXPECT_EQ(band.IconType, 3);
  EXPECT_EQ(band.ColorPanel, clBtnFace);
}

} // namespace QorToolBarDocTest
