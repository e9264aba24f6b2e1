/*
 * Checks how a text box parses its text into words and font codes, breaks them into lines and
 * places them on a page canvas or in a list of text lines. Most tests build a box with the
 * fixture's helper, print it and read the drawn operations back grouped by baseline. The last two
 * compare pairs of routes that have to agree: parsing with a colour code in the text against
 * ParseTextInColor, and printing those items against PrintInColor. The canvas keeps its position
 * between prints, so tests that print twice start a new page or set the height first.
 */
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "PrintEngineFixture.h"
#include "PrintTextBox.h"
#include "QStringPrint.h"
#include "QorException.h"

#include <gtest/gtest.h>

#include <map>

namespace PrintTextBoxTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Long enough to wrap into at least three lines in the 100 mm box that the tests use by default.
const char* const kText = "Работодателят удостоверява, че лицето е работило при него през периода, посочен по-долу, "
                          "и че за този период са внесени всички дължими осигурителни вноски за фондовете.";

class TextBox : public ::testing::Test {
protected:
  // The context holds plain pointers to the fixture's members, so whatever a box prints lands on
  // this canvas and reads this master. The log hook and the quiet-processing variables are global:
  // TearDown has to put them back or they would reach later tests.
  void SetUp() override
  {
    master = PrintEngineFixture::MakeMaster();
    context.master = master.get();
    context.variables = &variables;
    context.marks = &marks;
    context.canvas = &canvas;
    canvas.setMargins(10, 20, 10, 20);
    font.family = QStringLiteral("Times New Roman");
    font.size = 11;
    previousHook = SetErrorLogHook(nullptr);
  }
  void TearDown() override
  {
    SetErrorLogHook(previousHook);
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  // Parsing comes last, but the font and the edges can still be changed on the returned box before
  // printing; several tests rely on this. A bad font code throws from here, before anything is
  // printed.
  std::unique_ptr<TPrintTextBox> box(const QString& text, int align, double begin = 20, double end = 120)
  {
    auto element = std::make_unique<TPrintTextBox>(context, false);
    element->font = font;
    element->align = align;
    element->beginX = begin;
    element->endX = end;
    element->ParseText(text);
    return element;
  }
  // The text operations of every page, line by line (by baseline).
  std::vector<QList<QorPageOp>> lines() const
  {
    // The map is made anew for each page, so equal heights on two pages stay two lines, and its
    // keys put the lines in order from top to bottom. Words join one line only if their y is
    // exactly the same number; within the line they keep the order of drawing.
    std::vector<QList<QorPageOp>> out;
    for (const QorPageData& page : canvas.document().pages) {
      std::map<double, QList<QorPageOp>> byY;
      for (const QorPageOp& op : page.texts())
        byY[op.y].append(op);
      for (auto& [y, ops] : byY)
        out.push_back(ops);
    }
    return out;
  }
  std::unique_ptr<MemDataSet> master;
  TPrintVariables variables;
  QStringList marks;
  QorPageCanvas canvas;
  QorPageFont font;
  TPrintContext context;
  TErrorLogHook previousHook;
};

TEST_F(TextBox, BlockJustifiesEveryLineButTheLast)
{
  box(S(kText), paBlock)->PrintToReport();
  const auto printed = lines();
  ASSERT_GE(printed.size(), 3u);
  // Every line except the last must fill the box from 20 to 120. The right edge gets a wider
  // tolerance than the left one.
  for (std::size_t i = 0; i + 1 < printed.size(); ++i) {
    EXPECT_NEAR(printed[i].first().left(), 20, 1e-9) << "line " << i;
    EXPECT_NEAR(printed[i].last().left() + printed[i].last().advance(), 120, 0.2) << "line " << i;
  }
  const QList<QorPageOp>& last = printed.back();
  const double space = QorPageMetrics::textWidth(font, S(" "));
  // In the last line the gap between neighbours is exactly one space of the font, so no stretching
  // reached it.
  for (qsizetype i = 1; i < last.size(); ++i)
    EXPECT_NEAR(last[i].left(), last[i - 1].left() + last[i - 1].advance() + space, 1e-6) << "the last line stays ragged";
  QStringList words;
  for (const auto& line : printed)
    for (const QorPageOp& op : line)
      words << op.text;
  // Each operation holds one word, so joining them with single blanks must give back the source
  // text; a lost, doubled or swapped word shows here.
  EXPECT_EQ(words.join(u' '), S(kText)) << "every word printed once, in order";
}

// The two #np markers make three lines. "Един" stands alone and has no gap to widen, so it keeps
// its natural width. The middle line is stretched to 120 although a marker ends it, and the last
// stays ragged, ending before 100.
TEST_F(TextBox, ForcedBreakJustifiesItsLineAndASingleWordIsNotStretched)
{
  box(S("Един #np две три четири #np пет шест"), paBlock)->PrintToReport();
  const auto printed = lines();
  ASSERT_EQ(printed.size(), 3u);
  ASSERT_EQ(printed[0].size(), 1);
  EXPECT_NEAR(printed[0][0].left(), 20, 1e-9);
  EXPECT_NEAR(printed[0][0].advance(), QorPageMetrics::textWidth(font, S("Един")), 1e-9);
  EXPECT_NEAR(printed[1].last().left() + printed[1].last().advance(), 120, 0.2);
  EXPECT_LT(printed[2].last().left() + printed[2].last().advance(), 100);
}

TEST_F(TextBox, FirstRowDisplaceMovesTheFirstLineAndEachLineAfterABreak)
{
  auto element = box(S(kText).left(140) + S(" #np ") + S(kText).left(100), paLeft);
  element->firstRowDisplaceX = 5;
  element->PrintToReport();
  const auto printed = lines();
  ASSERT_GE(printed.size(), 4u);
  std::vector<double> starts;
  for (const auto& line : printed)
    starts.push_back(line.first().left());
  // 20 + 5 for the first line, while a line made by wrapping goes back to 20. The count of starts
  // at 25 must be two, so the shift applies again after #np and nowhere else.
  EXPECT_NEAR(starts[0], 25, 1e-9);
  EXPECT_NEAR(starts[1], 20, 1e-9);
  const auto after = std::count_if(starts.begin(), starts.end(), [](double x) { return std::abs(x - 25) < 1e-9; });
  EXPECT_EQ(after, 2) << "the first line and the one after #np";
  auto right = box(S("Дясно подравнен ред"), paRight);
  right->firstRowDisplaceX = 5;
  // A fresh page leaves only the right-aligned box's words in page().texts(), so last() is the end
  // of its line.
  canvas.newPage();
  right->PrintToReport();
  const QorPageOp end = canvas.page().texts().last();
  EXPECT_NEAR(end.left() + end.advance(), 120, 0.2) << "a right-aligned first line still ends at EndX";
}

TEST_F(TextBox, MaxHeightStopsAfterTheLineThatReachesIt)
{
  const double h = QorPageMetrics::lineHeight(font);
  auto element = box(S(kText) + S(" ") + S(kText), paLeft);
  // The limit is tested after a line is printed: two lines take 2h, below 2.5h, so a third is
  // printed and reaches 3h. The box may therefore end lower than maxHeight.
  element->maxHeight = 2.5 * h;
  // The first line's baseline: one ascent of the box's font below the top.
  const double top = canvas.lineTop();
  const double y = top + QorPageMetrics::ascent(font);
  // CountLines ignores maxHeight: it gives more than three here, and the same number is printed
  // below once the limit is 0, which means none.
  const int all = element->CountLines();
  EXPECT_GT(all, 3);
  EXPECT_DOUBLE_EQ(canvas.lineTop(), top) << "counting leaves the position";
  EXPECT_EQ(canvas.page().ops.size(), 0) << "counting draws nothing";
  element->PrintToReport();
  EXPECT_EQ(lines().size(), 3u);
  EXPECT_NEAR(canvas.y(), y + 3 * h, 1e-9) << "one new line after the last printed line";
  element->maxHeight = 0;
  canvas.newPage();
  element->PrintToReport();
  // lines() gathers all pages, so the three lines of the limited print are still counted.
  EXPECT_EQ(lines().size(), 3u + std::size_t(all));
}

TEST_F(TextBox, FontCodesChangeTheFollowingWords)
{
  // Codes are read with and without braces, and one pair of marks may hold several settings
  // separated by commas. The seven items are FontName, Bold, "Име", Bold, "други", FontSize and
  // "х".
  auto element = box(
      S("{C.FontName=\"Times New Roman\",Bold=\"True\".C}Име C.Bold=\"false\".C други{C.FontSize=\"14\".C}х"), paLeft);
  const auto& items = element->parsedItems();
  ASSERT_EQ(items.size(), 7);
  EXPECT_EQ(items[0].kind, TWordInfo::FontCode);
  EXPECT_EQ(items[0].code, TWordInfo::FontName);
  EXPECT_EQ(items[0].text, S("Times New Roman"));
  EXPECT_EQ(items[5].code, TWordInfo::FontSize);
  // Changing the box's font after parsing does not undo the codes: they are applied while
  // printing, on top of this font, so the first word is still in Times New Roman. Codes draw
  // nothing, which leaves three operations.
  element->font.family = QStringLiteral("Arial");
  element->PrintToReport();
  const QList<QorPageOp> texts = canvas.page().texts();
  ASSERT_EQ(texts.size(), 3);
  EXPECT_EQ(texts[0].font().family, S("Times New Roman"));
  EXPECT_TRUE(texts[0].font().bold);
  EXPECT_FALSE(texts[1].font().bold);
  EXPECT_DOUBLE_EQ(texts[2].font().size, 14);
  // An unknown setting name is refused during parsing, and the message quotes that name.
  EXPECT_THROW(box(S("C.Blink=\"1\".C"), paLeft), EQorException);
  try {
    box(S("{C.Blink=\"1\".C}"), paLeft);
  } catch (const EQorException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Непознат код за шрифт \"Blink\"!"));
  }
}

TEST_F(TextBox, AWordWiderThanTheBoxIsSplit)
{
  const QString word = S("Седемнадесетхилядисъщинскидълга");
  // The box is 20 mm wide and the word has no blank to break at, so it is cut between characters.
  // Each piece must fit, and the pieces joined must give the word with no added hyphen.
  box(word, paBlock, 20, 40)->PrintToReport();
  QString joined;
  for (const QorPageOp& op : canvas.page().texts()) {
    joined += op.text;
    EXPECT_LE(op.advance(), 20 + 1e-9);
  }
  EXPECT_EQ(joined, word);
  EXPECT_GT(canvas.page().texts().size(), 1);
}

TEST_F(TextBox, ABoxNarrowerThanOneCharacterSaysSoOnce)
{
  // With QuietProcessing on, messages are gathered in QuietProcessingMessage, where they can be
  // counted. None of the three words fits into 0.3 mm, yet the message comes once for the box and
  // nothing is drawn.
  QuietProcessing = true;
  box(S("ааа ббб ввв"), paLeft, 20, 20.3)->PrintToReport();
  EXPECT_EQ(QuietProcessingMessage.count(S("Некоректно зададени параметри за печат на \"Блоков текст\"!")), 1);
  EXPECT_TRUE(canvas.page().texts().isEmpty());
}

TEST_F(TextBox, FieldLinesBreakAndTextOutputEndsWithItsLine)
{
  master->edit();
  // The line break inside the field's value breaks the printed line as well.
  master->field(0)->setAsString(S("Пловдив\r\nЦентър"));
  master->post();
  auto element = box(S("гр. F.Town.F"), paLeft);
  element->PrintToReport();
  EXPECT_EQ(lines().size(), 2u);
  QStringList out{S("Начало: ")};
  element->PrintToText(out);
  // PrintToText continues the last string of the list and then adds an empty one for the next
  // element to continue. Words are separated by blanks, hence the blank on both sides of the
  // break.
  EXPECT_EQ(out, (QStringList{S("Начало: гр. Пловдив "), S(" Център"), QString()}));
  auto empty = box(S("V.Няма.V"), paLeft);
  const double y = canvas.y();
  empty->PrintToReport();
  EXPECT_GT(canvas.y(), y) << "a text that expands to nothing still moves to the next line";
}

// The cell's index decides the place, 20 + 5 * index. The blank takes cell 2 without being drawn,
// so "В" is in cell 3 at 35 and there are three operations.
TEST_F(TextBox, CharSpacingPutsEveryCharacterInItsCell)
{
  auto element = box(S("АБ В"), paLeft);
  element->charSpacing = true;
  element->charSpacingValue = 5;
  element->PrintToReport();
  const QList<QorPageOp> texts = canvas.page().texts();
  ASSERT_EQ(texts.size(), 3);
  EXPECT_DOUBLE_EQ(texts[0].left(), 20);
  EXPECT_DOUBLE_EQ(texts[1].left(), 25);
  EXPECT_DOUBLE_EQ(texts[2].left(), 35);
}

// A table cell's text in the table's colour parses to the items of the same
// text after the font code {C.FontColor="..".C} read as text: plain words
// between blanks and control characters, blanks inside words, codes inside
// the text, with the special characters kept and removed.
TEST_F(TextBox, ATextInAColourParsesAsTheTextAfterItsColourCode)
{
  const QStringList texts{QString(),
                          S("   "),
                          S("Пловдив"),
                          S("  ред 12  "),
                          S("a\tb  c\t \nd"),
                          S("\t водещ и краен\r\n"),
                          S("12.50 лв.#spобщо"),
                          S("текст #np след"),
                          S("C.Bold=\"True\".C удебелен"),
                          S("преди {C.Italic=\"True\".C}наклонен{C.Italic=\"False\".C} след"),
                          S("{C.FontSize=\"14\".C}голям"),
                          S("ABC.D е дума"),
                          S("скоба { без код")};
  for (const bool removeSpecChars : {true, false}) {
    for (const QString& text : texts) {
      SCOPED_TRACE(text.toStdString() + (removeSpecChars ? " removed" : " kept"));
      TPrintTextBox coded(context, true);
      // Set before parsing on both boxes, since it decides which items the special characters
      // leave.
      coded.removeSpecChars = removeSpecChars;
      coded.ParseText(S("{C.FontColor=\"255\".C} ") + text);
      TPrintTextBox coloured(context, true);
      coloured.removeSpecChars = removeSpecChars;
      coloured.ParseTextInColor(text, 255);
      const QList<TWordInfo>& want = coded.parsedItems();
      const QList<TWordInfo>& got = coloured.parsedItems();
      ASSERT_EQ(got.size(), want.size());
      // Even the null text must give one item, the colour itself; without it the cell would print
      // in the colour of the box's font.
      ASSERT_FALSE(got.isEmpty());
      EXPECT_EQ(got.first().code, TWordInfo::FontColor);
      for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].code, want[i].code) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
      }
    }
  }
}

// Every value of the text operations of two documents and where the two
// canvases stand, compared exactly (positions as the same numbers).
void ExpectSameDrawing(const QorPageCanvas& got, const QorPageCanvas& want)
{
  EXPECT_EQ(got.x(), want.x());
  EXPECT_EQ(got.y(), want.y());
  EXPECT_EQ(got.atLineTop(), want.atLineTop());
  EXPECT_TRUE(got.font() == want.font());
  ASSERT_EQ(got.pageCount(), want.pageCount());
  for (int p = 0; p < got.pageCount(); ++p) {
    const QList<QorPageOp>& a = got.document().pages.at(p).ops;
    const QList<QorPageOp>& b = want.document().pages.at(p).ops;
    ASSERT_EQ(a.size(), b.size()) << "page " << p;
    for (qsizetype i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(b[i].text.toStdString());
      EXPECT_EQ(a[i].kind, b[i].kind);
      EXPECT_EQ(a[i].align, b[i].align);
      EXPECT_EQ(a[i].text, b[i].text);
      EXPECT_EQ(a[i].x, b[i].x);
      EXPECT_EQ(a[i].y, b[i].y);
      EXPECT_EQ(a[i].width(), b[i].width());
      EXPECT_EQ(a[i].advance(), b[i].advance());
      EXPECT_TRUE(a[i].font() == b[i].font());
    }
  }
}

// A table cell printed through PrintInColor (one box for every cell, as a
// table keeps it) draws what its text parsed with its colour code and
// printed draws: plain words on one line, aligned four ways, clipped at the
// height limit, empty, dates, numbers and identifiers, in a proportional
// and a fixed-pitch font; and the texts that need their items (codes,
// markers, a first word wider than the box, wrapped lines, many words).
TEST_F(TextBox, ACellPrintsAsItsTextParsedInItsColour)
{
  const QStringList texts{QString(),
                          S("   "),
                          S("Пловдив"),
                          S("  ред 12  "),
                          S("Иван Петров Иванов"),
                          S("Петър Димитров Стоянов"),
                          S("Търговски отдел"),
                          S("7501017919"),
                          S("11 111.11"),
                          S("31.12.2026"),
                          S("0.00"),
                          S("a\tb  c\t \nd"),
                          S("\t водещ и краен\r\n"),
                          S("12.50 лв.#spобщо"),
                          S("текст #np след"),
                          S("C.Bold=\"True\".C удебелен"),
                          S("скоба { без код"),
                          S("а б в г д е ж з и й"),
                          S("Дълга-дума-без-интервали-по-която-няма-къде-да-се-пренесе")};
  struct Place {
    double begin, end, maxHeight;
    int skipLines;
  };
  // A maxHeight of 1 is less than one line, so printing stops after the first; 0 sets no limit.
  // The narrow places make longer texts wrap, and one place skips a line.
  const Place places[] = {{20, 120, 0, 0}, {20, 47, 1, 0}, {20, 47, 0, 0}, {30, 41, 1, 0}, {30, 41, 0, 1},
                          {20, 47, 6, 0}};
  // The second canvas needs the same margins as the fixture's, or its page breaks would differ.
  // The copied context differs in its canvas alone.
  QorPageCanvas cells;
  cells.setMargins(10, 20, 10, 20);
  TPrintContext cellContext = context;
  cellContext.canvas = &cells;
  // One box serves all cases, so anything left over from the previous cell would show as a
  // difference from the freshly made box.
  TPrintTextBox cell(cellContext, true);
  // A box narrower than a character says so (here a tab's), alike on both roads.
  QuietProcessing = true;
  // Counts cases across all the loops. With 19 texts in a round, every tenth case falls on a
  // different text from round to round, so page ends meet many kinds of text and alignment.
  int run = 0;
  for (const char* family : {"Times New Roman", "Courier New"}) {
    for (const Place& place : places) {
      for (const int align : {paLeft, paRight, paCenter, paBlock}) {
        for (const QString& text : texts) {
          SCOPED_TRACE(QStringLiteral("%1 %2-%3 max %4 skip %5 align %6 \"%7\"")
                           .arg(QLatin1String(family))
                           .arg(place.begin)
                           .arg(place.end)
                           .arg(place.maxHeight)
                           .arg(place.skipLines)
                           .arg(align)
                           .arg(text)
                           .toStdString());
          // Every tenth cell on the page's last line: its new line is a new page.
          const double y = ++run % 10 == 0 ? cells.bottomLimit() - 0.5 : 100;
          QorPageFont cellFont;
          cellFont.family = QLatin1String(family);
          cellFont.size = 10;
          // Both boxes get their settings here, the reused one again for each case because the
          // place, alignment and font change.
          const auto setUp = [&](TPrintTextBox& box) {
            box.font = cellFont;
            box.align = align;
            box.beginX = place.begin;
            box.endX = place.end;
            box.maxHeight = place.maxHeight;
            box.skipLines = place.skipLines;
          };
          // Printing moves the position down, so both canvases are set to the same height before
          // each case.
          canvas.setY(y);
          cells.setY(y);
          TPrintTextBox parsed(context, true);
          setUp(parsed);
          parsed.ParseTextInColor(text, 255);
          parsed.PrintToReport();
          // The message text accumulates, so it is kept and cleared before the second box prints;
          // otherwise its messages would be added to the first one's.
          const QString said = QuietProcessingMessage;
          QuietProcessingMessage.clear();
          setUp(cell);
          cell.PrintInColor(text, 255);
          EXPECT_EQ(QuietProcessingMessage, said);
          QuietProcessingMessage.clear();
          // Compares the whole documents drawn so far, not just this cell, so after a first
          // difference every later case would fail too. The return below stops there.
          ExpectSameDrawing(cells, canvas);
          if (HasFatalFailure())
            return;
        }
      }
    }
  }
}

} // namespace PrintTextBoxTest
