/*
 * Prints QTextDocument contents through the canvas and checks the text operations that come out.
 * One test uses the small letter made by buildLetter to follow fonts, alignment and position from
 * run to run. The other prints a paragraph too long for one page and puts its words together again
 * from all the pages.
 */
#include "QorPage.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace QorPageRichTextTest {

// A centred bold title in 16 pt, then a left paragraph of plain and italic runs.
void buildLetter(QTextDocument& doc)
{
  QTextCursor c(&doc);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.setBlockFormat(centred);
  QTextCharFormat title;
  title.setFontFamilies({QStringLiteral("Arial")});
  title.setFontPointSize(16);
  title.setFontWeight(QFont::Bold);
  c.insertText(QStringLiteral("Удостоверение"), title);
  // The new paragraph gets a default block format; without it, it would take over the centring of
  // the title.
  c.insertBlock(QTextBlockFormat());
  QTextCharFormat plain;
  plain.setFontFamilies({QStringLiteral("Times New Roman")});
  plain.setFontPointSize(12);
  QTextCharFormat italic = plain;
  italic.setFontItalic(true);
  italic.setFontUnderline(true);
  c.insertText(QStringLiteral("Лицето "), plain);
  c.insertText(QStringLiteral("Ана Петрова"), italic);
}

TEST(QorPageRichText, RunsKeepTheirFontsAndParagraphsTheirAlignment)
{
  QTextDocument doc;
  buildLetter(doc);
  QorPageCanvas canvas;
  canvas.setMargins(10, 10, 10, 10);
  canvas.gotoXY(10, 10);
  canvas.printRichText(doc, 190);
  const QList<QorPageOp> texts = canvas.page().texts();
  ASSERT_EQ(texts.size(), 3);
  const QorPageOp& title = texts[0];
  EXPECT_EQ(title.text, QStringLiteral("Удостоверение"));
  EXPECT_TRUE(title.font().bold);
  EXPECT_EQ(title.font().size, 16);
  EXPECT_EQ(title.font().family, QStringLiteral("Arial"));
  // Centred: as much room on the left as on the right.
  EXPECT_NEAR(title.left() - 10, 200 - (title.left() + title.advance()), 0.01);
  EXPECT_EQ(texts[1].text.trimmed(), QStringLiteral("Лицето"));
  EXPECT_DOUBLE_EQ(texts[1].left(), 10);
  EXPECT_FALSE(texts[1].font().italic);
  EXPECT_EQ(texts[2].text, QStringLiteral("Ана Петрова"));
  EXPECT_TRUE(texts[2].font().italic && texts[2].font().underline);
  // The first run's advance includes its trailing blank, so the italic run starts exactly where
  // the plain one ends.
  EXPECT_NEAR(texts[2].left(), texts[1].left() + texts[1].advance(), 0.01);
  EXPECT_GT(texts[1].y, title.y);
  EXPECT_DOUBLE_EQ(canvas.x(), 10);
  EXPECT_GT(canvas.y(), texts[2].y);
}

TEST(QorPageRichText, LongParagraphsWrapAndContinueOnANewPage)
{
  QTextDocument doc;
  QStringList words;
  for (int i = 0; i < 2000; ++i)
    words << QStringLiteral("дума%1").arg(i);
  QTextCursor c(&doc);
  QTextCharFormat f;
  f.setFontPointSize(10);
  c.insertText(words.join(QLatin1Char(' ')), f);
  QorPageCanvas canvas;
  canvas.setMargins(10, 10, 10, 10);
  canvas.gotoXY(10, 10);
  canvas.printRichText(doc, 100);
  ASSERT_GT(canvas.pageCount(), 1);
  QStringList printed;
  for (const QorPageData& page : canvas.document().pages) {
    for (const QorPageOp& op : page.texts()) {
      // The text starts at 10 and may be 100 wide, so 110 is the right limit. Blanks are trimmed
      // because one left at a line break may hang over it.
      EXPECT_LE(op.left() + QorPageMetrics::textWidth(op.font(), op.text.trimmed()), 110.01) << op.text.toStdString();
      EXPECT_LE(op.y, page.size.height() - 10);
      printed << op.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
  }
  // Collected in page order, the words must equal the input, which shows that none was lost,
  // repeated, split or moved at a line or page break.
  EXPECT_EQ(printed, words);
}

} // namespace QorPageRichTextTest
