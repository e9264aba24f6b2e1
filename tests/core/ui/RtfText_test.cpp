/*
 * Tests the conversion between QTextDocument and RTF in both directions. DocumentToRtf and
 * RtfToDocument are run one after the other on a built document to show that formats survive, and
 * the reader alone is given small hand-written texts for its rules on paragraph properties, lists,
 * colour and font tables, page breaks, tables and symbols. Formats are compared per character or
 * per block, as equal plain text would not show a lost colour or alignment.
 */
#include "RtfText.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// The character format at Position (the character after it).
QTextCharFormat charAt(const QTextDocument& doc, int position)
{
  // A cursor needs a document that is not const, but here it only reads.
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  // charFormat describes the character before the cursor, so the cursor goes one further. Position
  // 0 is read with the cursor at 1.
  c.setPosition(position + 1);
  return c.charFormat();
}

// A document of four paragraphs: centred with a red word on yellow, right
// aligned with indents, then two bullet paragraphs.
void buildDocument(QTextDocument& doc)
{
  QTextCursor c(&doc);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.setBlockFormat(centred);
  c.insertText(QStringLiteral("Заглавие "));
  QTextCharFormat red;
  red.setForeground(QColor(200, 10, 20));
  red.setBackground(QColor(Qt::yellow));
  c.insertText(QStringLiteral("важно"), red);
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  right.setLeftMargin(20);
  right.setTextIndent(-10);
  right.setRightMargin(5);
  // The empty character format stops the red and yellow of the previous word from carrying on into
  // this paragraph.
  c.insertBlock(right, QTextCharFormat());
  c.insertText(QStringLiteral("вдясно"));
  c.insertBlock(QTextBlockFormat(), QTextCharFormat());
  c.createList(QTextListFormat::ListDisc);
  c.insertText(QStringLiteral("първа точка"));
  // Without a format of its own the new block takes over that of the current one and so stays in
  // the same list.
  c.insertBlock();
  QTextCharFormat blue;
  blue.setForeground(QColor(Qt::blue));
  c.insertText(QStringLiteral("втора точка"), blue);
}

TEST(RtfText, ASaveAndReopenKeepsAlignmentIndentsColoursAndBullets)
{
  QTextDocument written;
  buildDocument(written);
  const QByteArray rtf = DocumentToRtf(written);
  QTextDocument read;
  ASSERT_TRUE(RtfToDocument(rtf, read)) << rtf.constData();
  ASSERT_EQ(read.blockCount(), 4);
  EXPECT_EQ(read.toPlainText(), written.toPlainText());

  const QTextBlock first = read.begin();
  EXPECT_TRUE(first.blockFormat().alignment() & Qt::AlignHCenter);
  EXPECT_EQ(first.textList(), nullptr);
  // The heading and its space take nine characters, so position 9 is the first letter of the red
  // word.
  const int word = int(QStringLiteral("Заглавие ").size());
  EXPECT_EQ(charAt(read, word).foreground().color(), QColor(200, 10, 20));
  EXPECT_EQ(charAt(read, word).background().color(), QColor(Qt::yellow));
  EXPECT_EQ(charAt(read, 0).foreground().style(), Qt::NoBrush); // the automatic colour stays automatic
  EXPECT_EQ(charAt(read, 0).background().style(), Qt::NoBrush);

  const QTextBlock second = first.next();
  EXPECT_TRUE(second.blockFormat().alignment() & Qt::AlignRight);
  EXPECT_DOUBLE_EQ(second.blockFormat().leftMargin(), 20);
  EXPECT_DOUBLE_EQ(second.blockFormat().textIndent(), -10);
  EXPECT_DOUBLE_EQ(second.blockFormat().rightMargin(), 5);
  EXPECT_EQ(second.textList(), nullptr);

  // Both bullets in one disc list; the bullet's own text is not read as text.
  const QTextBlock third = second.next();
  const QTextBlock fourth = third.next();
  ASSERT_NE(third.textList(), nullptr);
  EXPECT_EQ(third.textList(), fourth.textList());
  EXPECT_EQ(third.textList()->format().style(), QTextListFormat::ListDisc);
  EXPECT_EQ(third.text(), QStringLiteral("първа точка"));
  // The paragraph before the bullets is right aligned; this checks that its alignment does not run
  // on into them.
  EXPECT_FALSE(third.blockFormat().alignment() & (Qt::AlignHCenter | Qt::AlignRight));
  EXPECT_EQ(charAt(read, fourth.position()).foreground().color(), QColor(Qt::blue));

  // A second round gives the same bytes.
  EXPECT_EQ(DocumentToRtf(read), rtf);
}

TEST(RtfText, ParagraphPropertiesLastUntilPardAndOtherListsReadAsBullets)
{
  const struct {
    const char* rtf;
    QList<int> alignments; // per paragraph: 0 left, 1 centre, 2 right, 3 justified
    QList<bool> bullets;
  } cases[] = {
      // \qc holds for the next paragraph until \pard.
      {"{\\rtf1\\qc A\\par B\\par\\pard C}", {1, 1, 0}, {false, false, false}},
      {"{\\rtf1\\qj A\\par\\pard\\qr B}", {3, 2}, {false, false}},
      // A list's \ls and its drawn \listtext.
      {"{\\rtf1\\pard\\ls1{\\listtext\\'95\\tab}A\\par\\pard B}", {0, 0}, {true, false}},
  };
  for (const auto& c : cases) {
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(c.rtf, doc)) << c.rtf;
    ASSERT_EQ(doc.blockCount(), c.alignments.size()) << c.rtf;
    QTextBlock b = doc.begin();
    for (qsizetype i = 0; i < c.alignments.size(); ++i, b = b.next()) {
      const Qt::Alignment a = b.blockFormat().alignment();
      // Tests the alignment bits one by one; a block with none of the three counts as left,
      // whether its left bit is set or not.
      const int got = a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : a & Qt::AlignJustify ? 3 : 0;
      EXPECT_EQ(got, c.alignments.at(i)) << c.rtf << " paragraph " << i;
      EXPECT_EQ(b.textList() != nullptr, c.bullets.at(i)) << c.rtf << " paragraph " << i;
      EXPECT_FALSE(b.text().contains(QLatin1Char('\t'))) << c.rtf;
    }
  }
}

TEST(RtfText, ColourTableEntriesFollowTheirSemicolons)
{
  QTextDocument doc;
  // The first semicolon closes an empty entry, which is number 0 and means the automatic colour.
  // Red is therefore 1 and green 2, and \cf2 G comes out green. Counting from the first written
  // colour would shift them all by one.
  ASSERT_TRUE(RtfToDocument("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
                            "{\\cf2 G}{\\cf1\\highlight2 R}{\\cf9 N}{\\cf0 A}}",
                            doc));
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("GRNA"));
  EXPECT_EQ(charAt(doc, 0).foreground().color(), QColor(0, 128, 0));
  EXPECT_EQ(charAt(doc, 1).foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(charAt(doc, 1).background().color(), QColor(0, 128, 0));
  // The table ends at 2, so \cf9 is treated like no colour and leaves the text without a brush.
  EXPECT_EQ(charAt(doc, 2).foreground().style(), Qt::NoBrush); // outside the table
  EXPECT_EQ(charAt(doc, 3).foreground().style(), Qt::NoBrush);
}

TEST(RtfText, FontNumbersOutsideTheirRangeAreIgnoredAndCostNothing)
{
  QTextDocument doc;
  // Font numbers come from the text and may be anything. Used as the size of a list, 2000000000
  // would ask for that many entries, and -1 would index before its start. Both fonts are declared
  // here, so it is their numbers and not missing entries that make them ignored.
  ASSERT_TRUE(RtfToDocument("{\\rtf1{\\fonttbl{\\f-1 Arial;}{\\f2000000000 Times;}{\\f7 Courier New;}}"
                            "{\\colortbl;\\red0\\green0\\blue255;}"
                            "{\\f7\\cf1 a}{\\f-1\\cf-1 b}{\\f2000000000\\cf2000000000 c}}",
                            doc));
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("abc"));
  EXPECT_EQ(charAt(doc, 0).fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});
  EXPECT_EQ(charAt(doc, 0).foreground().color(), QColor(0, 0, 255));
  for (int i : {1, 2}) {
    // The property must be absent, not set to an empty or substitute family, so the text keeps the
    // document's default font.
    EXPECT_FALSE(charAt(doc, i).hasProperty(QTextFormat::FontFamilies)) << i;
    EXPECT_EQ(charAt(doc, i).foreground().style(), Qt::NoBrush) << i;
  }
}

TEST(RtfText, AParagraphOnANewPageFollowsAPageBreak)
{
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("първа"));
  QTextBlockFormat newPage;
  newPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  // The policy belongs to the second paragraph, but in RTF the break is written between the two.
  c.insertBlock(newPage);
  c.insertText(QStringLiteral("втора"));
  c.insertBlock(QTextBlockFormat());
  c.insertText(QStringLiteral("трета"));
  const QByteArray rtf = DocumentToRtf(doc);
  // The break takes the place of the paragraph mark. Three paragraphs have two joints: one is
  // written as \page, the other as \par, and none follows the last.
  EXPECT_EQ(rtf.count("\\page"), 1);
  // The line end is part of the pattern so that \pard is not counted as well.
  EXPECT_EQ(rtf.count("\\par\r\n"), 1);
  QTextDocument back;
  ASSERT_TRUE(RtfToDocument(rtf, back));
  // Reading \page must start a new paragraph, or the first two would run together.
  EXPECT_EQ(back.toPlainText(), QStringLiteral("първа\nвтора\nтрета"));
}

TEST(RtfText, TableRowsAreLinesWithTabbedCellsAndSymbolsTheirCharacters)
{
  // A table of two rows as a word processor writes it, a field with its
  // shown result, typographic symbols and a non-breaking hyphen.
  const QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}"
      "\\pard \\qc \\'cf\\'f0\\'e5\\'e4\\'e8\\par"
      "\\trowd\\cellx1000\\cellx2000\\pard\\intbl \\'c8\\'ec\\'e5\\cell \\'d1\\'f3\\'ec\\'e0\\cell\\row"
      "\\trowd\\cellx1000\\cellx2000\\pard\\intbl \\u1040?\\'ed\\'e0\\cell 12.30\\cell\\row"
      "\\pard {\\field{\\*\\fldinst { PAGE }}{\\fldrslt {7}}}\\emdash\\ldblquote x\\rdblquote\\_y\\bullet\\par"
      "\\pard \\'ea\\'f0\\'e0\\'e9}";
  QTextDocument doc;
  ASSERT_TRUE(RtfToDocument(rtf, doc));
  // Cells are joined by a tab and rows end the line, with no tab after the last cell. Of the field
  // only the result 7 is kept, not the PAGE instruction. The non-breaking hyphen becomes a plain
  // one, and the last paragraph counts even without a closing \par.
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("Преди\nИме\tСума\nАна\t12.30\n7—“x”-y•\nкрай"));
  EXPECT_EQ(doc.firstBlock().blockFormat().alignment(), Qt::AlignHCenter);
}

} // namespace
