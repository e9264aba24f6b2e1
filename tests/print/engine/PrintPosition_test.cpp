/*
 * Checks how page breaks, bookmarks, position moves and empty lines act on the running position of
 * a print. The tests build small XML descriptions from MoveTo and Box, print them, mostly through
 * run(), and then read pages and texts from the canvas and variables and marks from the document.
 * Positions are millimetres down the page. One case prints with no canvas to see the plain text.
 */
#include "PrintData.h"
#include "PrintEngineFixture.h"
#include "PrintPosition.h"
#include "QStringPrint.h"
#include "QorException.h"

#include <gtest/gtest.h>

namespace PrintPositionTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

QString MoveTo(const char* expression)
{
  return S("<NewPosition ObjectTypeIdx=\"7\" NewPosition=\"%1\"/>").arg(S(expression));
}

QString Box(const char* text)
{
  return S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">%1</TextBox>").arg(S(text));
}

// A4 with 10 mm margins: a page ends at 287 mm.
class PrintPosition : public ::testing::Test {
protected:
  void SetUp() override { master = PrintEngineFixture::MakeMaster({{S("Русе"), 7, 1}}); }
  // Runs the elements on the canvas as a report; the document is kept.
  void run(const QString& elements)
  {
    document = PrintEngineFixture::RunReport(master.get(), &params, &tables, canvas,
                                             S("<Print FontName=\"Times New Roman\" FontSize=\"10\">") + elements +
                                                 S("</Print>"));
  }
  std::unique_ptr<MemDataSet> master;
  MemDataSet params;
  TNamedTables tables;
  QorPageCanvas canvas;
  // Declared last, so it is destroyed first, while the canvas, tables and datasets it was built on
  // still exist.
  std::unique_ptr<TPrintData> document;
};

TEST_F(PrintPosition, NewPageBreaksOnlyWhenTooLittleOfThePageRemains)
{
  const struct {
    const char* at;
    int pages;
  } cases[] = {{"272", 2}, {"252", 1}, {"262", 2}};
  // With the page end at 287, position 272 leaves 15 mm, less than 25, so it breaks; 252 leaves 35
  // and stays; 262 leaves exactly 25 and still breaks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    document.reset();
    canvas = QorPageCanvas();
    run(MoveTo(c.at) + S("<NewPage ObjectTypeIdx=\"5\" RemainderMM=\"25\"/>"));
    EXPECT_EQ(canvas.pageCount(), c.pages);
  }
}

TEST_F(PrintPosition, IgnoredPagesDoNotBreakAndTheCounterCanRestart)
{
  const QString listed = S("<NewPage ObjectTypeIdx=\"5\" IgnorePagesList=\"2, x,4\"/>");
  const QString always = S("<NewPage ObjectTypeIdx=\"5\"/>");
  // Page 1 breaks, 2 is skipped, the plain one breaks, 3 breaks, 4 is skipped.
  run(listed + listed + always + listed + listed);
  EXPECT_EQ(canvas.pageCount(), 4);
  EXPECT_EQ(document->variables.value(S("CurrPage")), S("4"));

  document.reset();
  canvas = QorPageCanvas();
  // The start value 9 counts for the page being left, so the second page shows 10.
  run(S("<NewPage ObjectTypeIdx=\"5\" InitCurrPage=\"True\" InitCurrPageValue=\"9\"/>") + Box("V.CurrPage.V"));
  ASSERT_EQ(canvas.pageCount(), 2);
  ASSERT_EQ(canvas.document().pages[1].texts().size(), 1);
  EXPECT_EQ(canvas.document().pages[1].texts()[0].text, S("10"));
}

TEST_F(PrintPosition, ABookMarkRemembersTheLineAndNewPositionReturnsToIt)
{
  run(MoveTo("100") + S("<BookMark ObjectTypeIdx=\"8\" NameBookMark=\" Итог \"/>") + MoveTo("150") +
      MoveTo("BOOKMARK_TOP(Итог)") + Box("горе") + MoveTo("BOOKMARK_TOP(Няма)") + Box("долу"));
  const double line = canvas.lineHeight();
  ASSERT_GE(document->marks.size(), 2);
  // The name is stored without the blanks around it, as "Итог=" plus the top and bottom of the
  // line with a slash between; mid(5) skips those five characters.
  const QString mark = document->marks.filter(S("Итог=")).value(0);
  const QStringList parts = mark.mid(5).split(QLatin1Char('/'));
  ASSERT_EQ(parts.size(), 2) << mark.toStdString();
  EXPECT_NEAR(parts[0].toDouble(), 100 - line, 1e-5);
  EXPECT_NEAR(parts[1].toDouble(), 100, 1e-5);
  const QList<QorPageOp> texts = canvas.page().texts();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_NEAR(texts[0].y, 100 - line, 1e-5);
  // The unknown mark does not move: the text follows the line before it.
  EXPECT_NEAR(texts[1].y, texts[0].y + line, 1e-5);
  EXPECT_TRUE(document->marks.filter(kCurrentPositionMark).size() == 1);
}

TEST_F(PrintPosition, NewLineOnTheLastLineContinuesOnTheNextPageAndWritesAnEmptyLine)
{
  // Only 0.5 mm is left under 286.5, too little for a 10 point line, so the text lands on page 2.
  run(MoveTo("286.5") + S("<NewLine ObjectTypeIdx=\"4\"/>") + Box("нататък"));
  ASSERT_EQ(canvas.pageCount(), 2);
  EXPECT_EQ(canvas.document().pages[1].texts().size(), 1);

  // With no canvas only text is made: the boxes give their lines, NewLine gives the empty one
  // between, and the move, the page break and the bookmark give nothing.
  TPrintData text(master.get(), &params, &tables, nullptr);
  ASSERT_TRUE(
      text.LoadDescription(S("<Print>") + Box("а") + S("<NewLine ObjectTypeIdx=\"4\"/>") + MoveTo("20") +
                           S("<NewPage ObjectTypeIdx=\"5\"/><BookMark ObjectTypeIdx=\"8\" NameBookMark=\"Б\"/>") +
                           Box("б") + S("</Print>")));
  EXPECT_EQ(text.GetText(), S("а\r\n\r\nб\r\n"));
}

TEST_F(PrintPosition, ACurrPageThatIsNotANumberStopsTheRun)
{
  document = std::make_unique<TPrintData>(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document->LoadDescription(S("<Print><NewPage ObjectTypeIdx=\"5\"/></Print>")));
  // Set between loading and printing, a moment run() does not offer; the page break then meets a
  // counter that is no number.
  document->SetVariable(S("CurrPage"), S("x"));
  EXPECT_THROW(document->PrintToReport(), EQorException);
}

} // namespace PrintPositionTest
