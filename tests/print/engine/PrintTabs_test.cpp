/*
 * Checks tabbed columns printed two ways: as lines of characters, through GetText or PrintToText,
 * and as text operations on a page canvas, through RunReport. The character output is laid out by
 * PosEditor and WidthEditor, the page by Pos and Width in millimetres. Most cases load an XML
 * description into a document and run it over the two-row master; the others call the tabs element
 * or its static helpers directly, which shows sorting and narrowing without a dataset.
 */
#include "PrintData.h"
#include "PrintEngineFixture.h"
#include "PrintTabs.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace PrintTabsTest {

// Decoding the UTF-8 literals makes each Cyrillic letter one QChar, so the widths and sizes
// compared below count letters, not bytes.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Town and count columns: "Град" / F.Town.F left in 6 characters from
// column 1, "Бр." / F.Count.F right in 4 from column 9.
QString TownTabs(const char* attributes = "")
{
  // Only the "Бр." value carries its own FontSize and Bold; the count under it has none, which
  // lets the report test see where a value's font ends.
  return S("<Tabs ObjectTypeIdx=\"2\" %1>"
           "<Tab Pos=\"10\" Width=\"40\" PosEditor=\"1\" WidthEditor=\"6\" Align=\"Left\">"
           "<values>Град</values><values>F.Town.F</values></Tab>"
           "<Tab Pos=\"60\" Width=\"20\" PosEditor=\"9\" WidthEditor=\"4\" Align=\"Right\">"
           "<values FontSize=\"14\" Bold=\"True\">Бр.</values><values>F.Count.F</values></Tab>"
           "</Tabs>")
      .arg(S(attributes));
}

class PrintTabs : public ::testing::Test {
protected:
  void SetUp() override { master = PrintEngineFixture::MakeMaster({{S("Русе"), 7, 1}, {S("Варна"), 15, 2}}); }
  std::unique_ptr<MemDataSet> master;
  MemDataSet params;
  TNamedTables tables;
  QorPageCanvas canvas;
};

// Each record prints both value rows, so two records give four lines, and the closing line break
// adds an empty fifth. "Град" fills 4 of 6 characters, columns 7 and 8 are the gap and "Бр." gets
// one blank in its 4: 2 + 2 + 1 = 5 spaces. For "7" it is 2 + 2 + 3 = 7, and the line ends at
// column 12, the last of the second tab.
TEST_F(PrintTabs, TextRunLinesUpTheColumnsRowByRow)
{
  TPrintData document(master.get(), &params, &tables, nullptr);
  ASSERT_TRUE(document.LoadDescription(S("<Print>") + TownTabs() + S("</Print>")));
  const QStringList lines = document.GetText().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], S("Град") + QString(5, QLatin1Char(' ')) + S("Бр."));
  EXPECT_EQ(lines[1], S("Русе") + QString(7, QLatin1Char(' ')) + S("7"));
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_EQ(lines[3], S("Варна     15"));
  EXPECT_EQ(lines[4], QString());
  EXPECT_EQ(lines[1].size(), 12);
}

TEST_F(PrintTabs, CellsAreCutOrWidenedByTheirJustification)
{
  // An odd spare blank goes to the right when centring: "ab" in 5 gets one before and two after.
  // Text that is too long loses its end even when right-aligned, and taBlock pads as taLeft does.
  const struct {
    const char* text;
    int width;
    int align;
    const char* fitted;
  } cases[] = {{"ab", 5, taCenter, " ab  "},     {"ab", 4, taCenter, " ab "}, {"ab", 3, taCenter, "ab "},
               {"ab", 5, taRight, "   ab"},      {"ab", 5, taLeft, "ab   "},  {"ab", 5, taBlock, "ab   "},
               {"abcdefg", 5, taRight, "abcde"}, {"", 3, taRight, "   "},     {"abc", 0, taLeft, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TPrintTabs::FitText(S(c.text), c.width, c.align), S(c.fitted)) << c.width << ' ' << c.align;
  }
  // Letter case does not matter, and an empty or unknown word falls back to taBlock.
  const std::pair<const char*, int> aligns[] = {{"Left", taLeft},   {"RIGHT", taRight}, {"center", taCenter},
                                                {"Block", taBlock}, {"", taBlock},      {"Justify", taBlock}};
  for (const auto& [word, align] : aligns)
    EXPECT_EQ(TPrintTabs::TabAlign(S(word)), align) << word;
}

TEST_F(PrintTabs, TabsAreOrderedNarrowedAndShortColumnsPrintEmptyCells)
{
  TPrintVariables variables;
  TPrintContext context;
  context.variables = &variables;
  TPrintTabs tabs(context);
  // Written out of order: the tab at column 7 first, the one at 3 after it,
  // a third at 15 with only one value.
  tabs.LoadTabs(S("<Tabs><Tab Pos=\"0\" Width=\"9\" PosEditor=\"7\" WidthEditor=\"5\" Align=\"Left\">"
                  "<values>второ</values><values>2б</values></Tab>"
                  "<Tab Pos=\"3\" Width=\"9\" PosEditor=\"3\" WidthEditor=\"8\" Align=\"Left\">"
                  "<values>първо</values><values>1б</values></Tab>"
                  "<Tab Pos=\"5\" Width=\"9\" PosEditor=\"15\" WidthEditor=\"3\" Align=\"Right\">"
                  "<values>x</values></Tab></Tabs>"),
                2);
  // LoadTabs sorts by PosEditor, so the tab written second comes first. Its Pos of 3 becomes 5
  // because the second argument, 2, is added as a left offset.
  ASSERT_EQ(tabs.tabs.size(), 3);
  EXPECT_EQ(tabs.tabs[0].posEditor, 3);
  EXPECT_EQ(tabs.tabs[0].pos, 5);
  EXPECT_EQ(tabs.tabs[1].posEditor, 7);
  QStringList lines{S("ab")};
  tabs.PrintToText(lines);
  // The tab at column 3 asks for 8 characters but the next starts at 7, so it is cut to 7 - 3 = 4.
  // The one at 7 ends at column 11, before 15, and keeps its 5.
  EXPECT_EQ(tabs.tabs[0].widthEditor, 4);
  EXPECT_EQ(tabs.tabs[1].widthEditor, 5);
  // The first row continues the line the previous element left.
  ASSERT_EQ(lines.size(), 3);
  // Columns count from the end of the text already on the line: "ab", two blanks up to column 3,
  // "първ" cut to 4, "второ", then three blanks of gap and "x" right in 3.
  EXPECT_EQ(lines[0], S("ab  първвторо") + QString(5, QLatin1Char(' ')) + S("x"));
  // The third tab has no second value but still fills its cell: 3 blanks after "2б", 3 of gap and
  // 3 of empty cell make 9.
  EXPECT_EQ(lines[1], S("  1б  2б") + QString(9, QLatin1Char(' ')));
  EXPECT_EQ(lines[2], QString());
}

TEST_F(PrintTabs, TheRootTransliterationOverridesEveryTab)
{
  const QString tabs = S("<Tabs ObjectTypeIdx=\"2\"><Tab Pos=\"0\" Width=\"9\" PosEditor=\"1\" WidthEditor=\"9\" "
                         "TextTransformType=\"0\"><values>Шумен</values></Tab></Tabs>");
  // The root's numbers are one higher than the tab's: 2 on the root gives 1 on the tab, 1 gives 0.
  // Without the root attribute the tab keeps its own 0.
  const std::pair<const char*, int> cases[] = {{"", 0}, {"TextTransformType=\"2\"", 1}, {"TextTransformType=\"1\"", 0}};
  for (const auto& [root, expected] : cases) {
    TPrintData document(master.get(), &params, &tables, nullptr);
    ASSERT_TRUE(document.LoadDescription(S("<Print %1>").arg(S(root)) + tabs + S("</Print>")));
    auto* element = dynamic_cast<TPrintTabs*>(document.elements.at(0).get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->tabs.at(0).textTransformType, expected) << root;
  }
  TPrintData latin(master.get(), &params, &tables, nullptr);
  ASSERT_TRUE(latin.LoadDescription(S("<Print TextTransformType=\"2\">") + tabs + S("</Print>")));
  EXPECT_FALSE(latin.GetText().contains(S("Шумен")));
}

TEST_F(PrintTabs, ValuesSitInTabStopsAtTheMarginsWholeMillimetresWithTheirFonts)
{
  PrintEngineFixture::RunReport(master.get(), &params, &tables, canvas,
                                S("<Print MarginLeftNew=\"12.7\" FontName=\"Arial\" FontSize=\"9\">") + TownTabs() +
                                    S("</Print>"));
  const QList<QorPageOp> texts = canvas.page().texts();
  // Two records of two rows of two cells give 8 operations, in the order record, row, column;
  // texts[7] is the last record's count.
  ASSERT_EQ(texts.size(), 8);
  EXPECT_EQ(texts[0].text, S("Град"));
  // The left margin of 12.7 counts as 12 whole millimetres, so the tab at 10 starts at 22. A
  // right-aligned value is anchored at its tab's right edge: 60 + 20 + 12 = 92.
  EXPECT_DOUBLE_EQ(texts[0].left(), 22);
  EXPECT_EQ(texts[0].font().family, S("Arial"));
  EXPECT_EQ(texts[1].text, S("Бр."));
  EXPECT_EQ(texts[1].align, QorTextAlign::Right);
  EXPECT_DOUBLE_EQ(texts[1].x, 92);
  EXPECT_TRUE(texts[1].font().bold);
  EXPECT_DOUBLE_EQ(texts[1].font().size, 14);
  EXPECT_EQ(texts[2].text, S("Русе"));
  EXPECT_FALSE(texts[3].font().bold);
  EXPECT_EQ(texts[7].text, S("15"));
}

TEST_F(PrintTabs, AUserLineHeightSpacesTheRowsAndEndsWithTheElement)
{
  PrintEngineFixture::RunReport(
      master.get(), &params, &tables, canvas,
      S("<Print FontName=\"Times New Roman\" FontSize=\"10\">") +
          TownTabs("UserLineHeight=\"True\" UserLineHeightValue=\"6\"") +
          S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\" PrintKind=\"Footer\">край</TextBox>"
            "<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\" PrintKind=\"Footer\">още</TextBox></Print>"));
  const QList<QorPageOp> texts = canvas.page().texts();
  ASSERT_EQ(texts.size(), 10);
  // Even indexes are the first cells of the four rows; the footers follow once, as texts 8 and 9.
  for (int row = 1; row < 4; ++row)
    EXPECT_NEAR(texts[2 * row].y - texts[2 * row - 2].y, 6, 1e-9) << row;
  QorPageFont font;
  font.family = S("Times New Roman");
  font.size = 10;
  // The last row still advances by 6, and the first footer stands there. From the first footer to
  // the second the step is the font's own line height again, so the fixed height must be cleared
  // when the element ends.
  EXPECT_NEAR(texts[6].y + 6, texts[8].y, 1e-9);
  EXPECT_NEAR(texts[9].y - texts[8].y, QorPageMetrics::lineHeight(font), 1e-9);
  EXPECT_DOUBLE_EQ(canvas.fixedLineHeight(), 0);
}

} // namespace PrintTabsTest
