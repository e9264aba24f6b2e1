/*
 * Draws pages with the canvas and checks them at up to three stages: the recorded operations, the
 * rendered image, and the PDF read back through PdfProbe. Positions on the canvas are millimetres
 * from the top left corner, with a text's y on its baseline, while PdfProbe gives points. The
 * canvas carries its position, font, pen and tabs from one call to the next, so the order of the
 * calls within a test matters. The later tests cover page events, bands, paper sizes and PDFs of
 * many pages.
 */
#include "PdfProbe.h"
#include "QStringPrint.h"
#include "QorPage.h"
#include "QorException.h"
#include "QorPageRender.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImageWriter>

namespace {

// Writes the document to a PDF and returns its path, even when writing fails. The check has to be
// an EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one.
QString pdfOf(const QorPageDocument& document, const QString& name = QStringLiteral("out.pdf"))
{
  const QString path = TestSupport::newTempFolder(QStringLiteral("pdf")) + QLatin1Char('/') + name;
  EXPECT_TRUE(QorWritePdf(document, path));
  return path;
}

// Leaves room for the small colour shifts that JPEG compression and rasterising bring; white fails
// on its green and blue.
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }

// The leftmost column (in mm) of a dark pixel of the image; -1 when none.
double leftmostInkMm(const QImage& image, double dpi)
{
  // Columns form the outer loop, so the first dark pixel met is the leftmost one. Column 788 at
  // 200 dpi, for example, is returned as about 100.08 mm.
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (qGray(image.pixel(x, y)) < 128) {
        return x * 25.4 / dpi;
      }
    }
  }
  return -1;
}

} // namespace

TEST(QorPage, RightAlignedTextIsRecordedAsOneOpAndEndsAtItsXInThePdf)
{
  QorPageCanvas canvas;
  canvas.setFont(QStringLiteral("Times New Roman"), 10);
  canvas.setY(10);
  canvas.printRight(QStringLiteral("Приложение № 10 към чл. 9"), 195);

  const QList<QorPageOp>& ops = canvas.page().ops;
  ASSERT_EQ(ops.size(), 1);
  const QorPageOp& op = ops.first();
  EXPECT_EQ(op.kind, QorPageOp::Kind::Text);
  EXPECT_EQ(op.text, QStringLiteral("Приложение № 10 към чл. 9"));
  EXPECT_EQ(op.align, QorTextAlign::Right);
  // The operation keeps the right edge it was given as its x; left() works back from there by the
  // width of the text.
  EXPECT_DOUBLE_EQ(op.x, 195);
  EXPECT_DOUBLE_EQ(op.y, 10);
  EXPECT_EQ(op.font().family, QStringLiteral("Times New Roman"));
  EXPECT_DOUBLE_EQ(op.font().size, 10);
  EXPECT_FALSE(op.font().bold);
  EXPECT_NEAR(op.left() + op.advance(), 195, 1e-9);
  EXPECT_NEAR(canvas.x(), 195, 1e-9);

  const QString pdf = pdfOf(canvas.document());
  EXPECT_EQ(PdfProbe::pageCount(pdf), 1);
  const QSizeF size = PdfProbe::pageSize(pdf);
  // A4 in points: 210 mm * 72 / 25.4 is 595.28, and 297 mm gives 841.89.
  EXPECT_NEAR(size.width(), 595.28, 0.01);
  EXPECT_NEAR(size.height(), 841.89, 0.01);
  // The PDF holds the substitute with the same metrics as Times New Roman, so the test needs the
  // Liberation fonts to be installed.
  EXPECT_TRUE(PdfProbe::fonts(pdf).contains(QStringLiteral("LiberationSerif")));
  const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
  ASSERT_FALSE(words.isEmpty());
  EXPECT_EQ(words.last().text, QStringLiteral("9"));
  // The right edge at 195 mm is 552.8 points, and the last word has to end there.
  EXPECT_NEAR(words.last().xMax, 552.8, 1.5);
}

TEST(QorPage, BlockIsSpreadOverItsWidthAndRecordedWidthMatchesTheRendering)
{
  QorPageCanvas canvas;
  canvas.setFont(QStringLiteral("Times New Roman"), 12);
  canvas.setY(40);
  canvas.printBlock(QStringLiteral("На основание чл. 10 от Наредбата за изчисляване и изплащане"), 30, 160);
  // The block starts at 30 and is 160 wide, so the x is left at its far end, 190, and not at the
  // end of the unspread text.
  EXPECT_NEAR(canvas.x(), 190, 1e-9);
  canvas.setY(60);
  canvas.printLeft(QStringLiteral("Вх."), 40);
  const QorPageOp single = canvas.page().ops.last();

  const QString pdf = pdfOf(canvas.document());
  const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
  // Ten words of the block and the single one below it.
  ASSERT_EQ(words.size(), 11);
  // Returns the first word with this text, so it suits only texts that occur once. A missing word
  // is reported as a failure and the test goes on with an empty one.
  const auto word = [&](const QString& text) {
    for (const PdfProbe::Word& w : words) {
      if (w.text == text) {
        return w;
      }
    }
    ADD_FAILURE() << "no word " << text.toStdString();
    return PdfProbe::Word();
  };
  EXPECT_NEAR(PdfProbe::ptToMm(word(QStringLiteral("На")).xMin), 30, 0.5);
  EXPECT_NEAR(PdfProbe::ptToMm(word(QStringLiteral("изплащане")).xMax), 190, 0.5);
  // The words stand apart, with equal gaps: not run together at the start.
  const double gap1 = word(QStringLiteral("основание")).xMin - word(QStringLiteral("На")).xMax;
  const double gap2 = word(QStringLiteral("изплащане")).xMin - word(QStringLiteral("и")).xMax;
  // An ordinary blank at 12 pt is about 1 mm wide, so a gap above 5 mm shows that the words were
  // really spread.
  EXPECT_GT(PdfProbe::ptToMm(gap1), 5);
  EXPECT_NEAR(gap1, gap2, 0.5);

  const PdfProbe::Word vh = word(QStringLiteral("Вх."));
  // The advance recorded in millimetres must match the width of the word in the PDF, which is
  // first converted from points.
  EXPECT_NEAR(PdfProbe::ptToMm(vh.xMax - vh.xMin), single.advance(), 0.2);
  EXPECT_NEAR(PdfProbe::ptToMm(vh.xMin), 40, 0.3);
}

// A piece spread over a width that ends (or starts) with blanks keeps them:
// the text printed after the block does not run into its last word.
TEST(QorPage, BlankAtTheEndsOfASpreadPieceKeepsItsWidth)
{
  QorPageFont font;
  font.size = 12;
  const double blank = QorPageMetrics::textWidth(font, QStringLiteral(" "));
  ASSERT_GT(blank, 0.5);
  // Each case counts the blanks at the start and the end of its text. Two of them are a lone word
  // with a blank after it, where there is no gap between words to widen.
  const struct {
    const char* text;
    int leading;
    int trailing;
  } cases[] = {{"Към деня на настъпване на бременността и раждането лицето  ", 0, 2},
               {"на ", 0, 1},
               {"Подписаният ", 0, 1},
               {" в качеството на ", 1, 1},
               {"без интервал накрая", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    QorPageCanvas canvas;
    canvas.setFont(font);
    canvas.setY(40);
    canvas.printBlock(text, 25, 130);
    canvas.print(QStringLiteral("има/няма"));
    const QList<QorPageOp> ops = canvas.page().texts();
    ASSERT_EQ(ops.size(), 2);
    const QorPageOp& block = ops.first();
    // Gives each word with the x it is drawn at, so the spread can be checked without rendering.
    const QList<std::pair<QString, double>> words =
        QorPageMetrics::blockWords(block.font(), block.text, block.x, block.width());
    ASSERT_FALSE(words.isEmpty());
    // Leading blanks push the first word to the right, by one blank width for the case that starts
    // with one.
    EXPECT_NEAR(words.first().second, 25 + c.leading * blank, 1e-6);
    const double lastEnd = words.last().second + QorPageMetrics::textWidth(font, words.last().first);
    // The last word ends its blanks before the block's end, where the next text starts.
    if (words.size() > 1 || c.trailing == 0) {
      // With several words the spare room goes into the gaps, so the last word ends exactly its
      // trailing blanks before 25 + 130 = 155.
      EXPECT_NEAR(lastEnd, 155 - c.trailing * blank, 1e-6);
    } else {
      // A lone word is not stretched, so all that can be asked is that it leaves room for its
      // blank before 155.
      EXPECT_LE(lastEnd + blank, 155 + 1e-6);
    }
    EXPECT_NEAR(ops.last().left(), 155, 1e-9);
  }

  // What a reader of the PDF sees: "лицето" and "има/няма" stay two words.
  QorPageCanvas canvas;
  canvas.setFont(font);
  canvas.setY(40);
  canvas.printBlock(QStringLiteral("Към деня на настъпване на бременността и раждането лицето  "), 25, 130);
  canvas.print(QStringLiteral("има/няма"));
  QStringList texts;
  // Words in the PDF are told apart by the gaps between them, so a lost blank would show up as one
  // long word in this list.
  for (const PdfProbe::Word& w : PdfProbe::words(pdfOf(canvas.document()))) {
    texts << w.text;
  }
  EXPECT_TRUE(texts.contains(QStringLiteral("лицето"))) << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("има/няма"))) << texts.join(QLatin1Char('|')).toStdString();
}

// Texts are measured in several ways inside the page layer (whole, from
// what is known of their characters, from what was measured before); every
// way gives the width of the text shaped whole, to the last bit, in fonts of
// fixed and of proportional pitch, with kerned pairs and ligatures, marks,
// tabs and characters outside the common blocks.
TEST(QorPage, ATextIsAsWideAsTheWholeTextShapedInEveryFont)
{
  QImage device(1, 1, QImage::Format_RGB32);
  // 1200 dots per inch in the dots per metre that QImage takes, rounded to 47244. The measurements
  // below are made on a device of this resolution.
  const int dpm = qRound(1200.0 / 25.4 * 1000.0);
  device.setDotsPerMeterX(dpm);
  device.setDotsPerMeterY(dpm);
  const auto font = [](const QString& family, double size, bool bold) {
    QorPageFont f;
    f.family = family;
    f.size = size;
    f.bold = bold;
    return f;
  };
  const QList<QorPageFont> fonts = {font(QStringLiteral("Courier New"), 10, false),
                                    font(QStringLiteral("Courier New"), 9, true),
                                    font(QStringLiteral("Arial"), 10, false),
                                    font(QStringLiteral("Times New Roman"), 12, true),
                                    font(QStringLiteral("Times New Roman"), 10, false)};
  const QStringList texts = {QStringLiteral("12768"),
                             QStringLiteral("1 234 567.89"),
                             QStringLiteral("ред 12768"),
                             QStringLiteral("Пловдив, Русе"),
                             QStringLiteral("AVATAR To Wo Ty"),
                             QStringLiteral("office ffi fl"),
                             QStringLiteral("  leading and trailing  "),
                             QStringLiteral("a\tb"),
                             QStringLiteral("e\u0301te\u0300"),
                             QStringLiteral("Ѓ№§€ – “x”"),
                             QStringLiteral("Й"),
                             QStringLiteral("Latin and Кирилица 1.5"),
                             QStringLiteral("\U0001F600x"),
                             QStringLiteral("01.11.2026"),
                             QStringLiteral("7501017919"),
                             QStringLiteral("-1 111.70 (4/7) 1,1 .1. 11:11"),
                             QStringLiteral("1.1 Пловдив 11.11"),
                             QStringLiteral("T.1 AV11 1.W")};
  // Twice: the first time the characters and pairs are not known yet, the
  // second time they are (and some texts were measured whole).
  for (int pass = 0; pass < 2; ++pass) {
    for (const QorPageFont& f : fonts) {
      const QFontMetricsF whole(QorPageMetrics::qfont(f), &device);
      for (const QString& text : texts) {
        SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(f.family).arg(f.size).arg(text).toStdString());
        // The advance is in device dots, so 1200 of them make 25.4 mm. The comparison is exact on
        // purpose: a width added up from parts must not differ from the whole text even by
        // rounding.
        EXPECT_EQ(QorPageMetrics::textWidth(f, text), whole.horizontalAdvance(text) * 25.4 / 1200.0);
      }
    }
  }
}

TEST(QorPage, TabsDrawBoxedAndShadedCellsSideBySide)
{
  QorPageCanvas canvas;
  canvas.setY(50);
  canvas.clearTabs();
  // The values are position, whether it counts from the end of the previous cell, alignment,
  // width, margin, sides and shade. The two relative tabs therefore start at 50 and 55, right
  // where the cell before them ends.
  canvas.addTab({15, false, QorTextAlign::Left, 35, 1, QorPageTab::AllSides, 0});
  canvas.addTab({0, true, QorTextAlign::Center, 5, 0, QorPageTab::AllSides, 0});
  canvas.addTab({0, true, QorTextAlign::Center, 15, 0, QorPageTab::NoSides, 10});
  canvas.printNextTab(QStringLiteral("  КОРЕКЦИЯ"));
  // The four numbers give the widths of this cell's sides in device units, in place of the current
  // pen's width.
  canvas.printNextTab(QStringLiteral("Х"), 10, 10, 10, 10);
  canvas.printNextTab(QString(), 0, 0, 0, 0);

  const QList<QorPageOp> boxes = canvas.page().boxes();
  ASSERT_EQ(boxes.size(), 3);
  const struct {
    double left, right;
    int shade;
  } expected[] = {{15, 50, 0}, {50, 55, 0}, {55, 70, 10}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(boxes[i].rect().left(), expected[i].left, 1e-9);
    EXPECT_NEAR(boxes[i].rect().right(), expected[i].right, 1e-9);
    EXPECT_EQ(boxes[i].shade(), expected[i].shade);
    // A cell reaches from one ascent above the baseline down by one line height, so the text
    // stands inside it.
    EXPECT_NEAR(boxes[i].rect().top(), 50 - canvas.ascent(), 1e-9);
    EXPECT_NEAR(boxes[i].rect().height(), canvas.lineHeight(), 1e-9);
  }
  // The first cell: every side with the current pen (a hairline).
  for (const auto& side : boxes[0].sides()) {
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->width, 1);
  }
  // The second: sides of 10 device units, 0.42 mm.
  for (const auto& side : boxes[1].sides()) {
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->width, 10);
    EXPECT_NEAR(side->widthMm(), 0.42, 0.005);
  }
  // The third: no side at all.
  for (const auto& side : boxes[2].sides()) {
    EXPECT_FALSE(side.has_value());
  }
  // Texts go into their cells: left with the margin, centred.
  const QList<QorPageOp> texts = canvas.page().texts();
  // The third cell was printed with an empty text: it has its box and shade but adds no text
  // operation.
  ASSERT_EQ(texts.size(), 2);
  // The cell starts at 15 and its margin is 1, so the text starts at 16. The centred text below is
  // anchored at 52.5, halfway between 50 and 55.
  EXPECT_NEAR(texts[0].left(), 16, 1e-9);
  EXPECT_NEAR(texts[1].x, 52.5, 1e-9);
  EXPECT_NEAR(canvas.x(), 70, 1e-9);

  // The shade is grey on the rendered page; a blank cell stays white.
  const QImage image = QorRenderPageImage(canvas.page(), 150);
  const auto px = [&](double xMm, double yMm) { return image.pixel(int(xMm * 150 / 25.4), int(yMm * 150 / 25.4)); };
  // Sampled half an ascent above the baseline, inside the third cell, which spans 55 to 70. A
  // shade of 10 must be visible and yet stay close to white.
  const int shaded = qGray(px(62, 50 - canvas.ascent() / 2));
  EXPECT_GT(shaded, 200);
  EXPECT_LT(shaded, 250);
  // x = 100 is well to the right of the last cell, so this is bare page.
  EXPECT_EQ(qGray(px(100, 50)), 255);
}

TEST(QorPage, TabsDrawWithTheirOwnPenAndShadeColour)
{
  QorPageCanvas canvas;
  canvas.setY(40);
  canvas.setPen(Qt::black, Qt::SolidLine, 1);
  QorPageTab coloured{10, false, QorTextAlign::Left, 40, 3, QorPageTab::AllSides, 100};
  coloured.shadeColor = QColor(213, 250, 211);
  // A pen set on the tab takes the place of the canvas's pen for this cell only; the tab without
  // one falls back to the black solid pen.
  coloured.pen = QorPagePen{QColor(200, 0, 0), Qt::DashLine, 1};
  QorPageTab plain{0, true, QorTextAlign::Left, 30, 3, QorPageTab::LeftSide | QorPageTab::TopSide, 50};
  canvas.addTab(coloured);
  canvas.addTab(plain);
  // Both cells are printed empty, so no glyph can cover the points sampled on the rendered page.
  canvas.printNextTab(QString());
  canvas.printNextTab(QString());

  const QList<QorPageOp> boxes = canvas.page().boxes();
  ASSERT_EQ(boxes.size(), 2);
  // The first cell's sides take the tab's pen, the second the canvas's.
  for (const auto& side : boxes[0].sides()) {
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->color, QColor(200, 0, 0));
    EXPECT_EQ(side->style, Qt::DashLine);
  }
  // The side must exist before the next line reads its colour. This tab asks for left and top
  // only, so its right side has to be absent.
  ASSERT_TRUE(boxes[1].sides()[QorPageOp::Left].has_value());
  EXPECT_EQ(boxes[1].sides()[QorPageOp::Left]->color, QColor(Qt::black));
  EXPECT_FALSE(boxes[1].sides()[QorPageOp::Right].has_value());

  // Full shade is the colour itself; half a shade of black is mid grey.
  EXPECT_EQ(QorPageShadeFill(QColor(213, 250, 211), 100), QColor(213, 250, 211));
  // The shade mixes the colour with white by percentage: half of 255 is 127.5, which is rounded to
  // 128. With a shade of 0 the colour has no effect and the fill is white.
  EXPECT_EQ(QorPageShadeFill(Qt::black, 50), QColor(128, 128, 128));
  EXPECT_EQ(QorPageShadeFill(QColor(254, 222, 218), 0), QColor(255, 255, 255));
  const QImage image = QorRenderPageImage(canvas.page(), 150);
  const auto px = [&](double xMm, double yMm) { return image.pixel(int(xMm * 150 / 25.4), int(yMm * 150 / 25.4)); };
  // The middle of the cell's height, counted from its top one ascent above the baseline. Cells
  // from 10 to 50 and from 50 to 80 give 30 and 65 as the middles across.
  const double middle = 40 - canvas.ascent() + canvas.lineHeight() / 2;
  EXPECT_EQ(QColor(px(30, middle)), QColor(213, 250, 211));
  EXPECT_EQ(qGray(px(65, middle)), qGray(qRgb(128, 128, 128)));
}

TEST(QorPage, PenWidthsInDeviceUnits)
{
  // A unit is 1/600 inch, so 10 units are 10 * 25.4 / 600 = 0.4233 mm. Widths of 0 and 1 both give
  // 0 mm, and real widths begin at 2.
  const struct {
    int units;
    double mm;
  } cases[] = {{0, 0}, {1, 0}, {2, 0.0847}, {10, 0.4233}, {600, 25.4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_NEAR((QorPagePen{Qt::black, Qt::SolidLine, c.units}.widthMm()), c.mm, 0.0005);
  }
}

TEST(QorPage, LineDownMovesByTheFontsLineSpacingAndBackToTheMargin)
{
  QorPageCanvas canvas;
  canvas.setMargins(12, 20, 0, 0);
  EXPECT_DOUBLE_EQ(canvas.x(), 12);
  EXPECT_DOUBLE_EQ(canvas.lineTop(), 20);
  canvas.setFont(QStringLiteral("Times New Roman"), 12);
  canvas.printLeft(QStringLiteral("ДО"), 90);
  const double baseline = canvas.y();
  canvas.lineDown();
  // The text was printed at 90, but the new line starts again at the left margin.
  EXPECT_DOUBLE_EQ(canvas.x(), 12);
  // Liberation Serif's line spacing is about 1.15 em: 12 pt is 4.87 mm.
  EXPECT_NEAR(canvas.y() - baseline, 12 * 25.4 / 72 * 1.15, 0.1);
  const double twelve = canvas.lineHeight();
  canvas.setFontSize(24);
  // The line height grows in step with the font size: double the points, double the spacing.
  EXPECT_NEAR(canvas.lineHeight(), 2 * twelve, 0.05);
}

TEST(QorPage, StretchedJpegLandsInItsRectangleAndBrokenBytesDrawNothing)
{
  QImage picture(806, 471, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // A red square of 40 by 40 pixels in one corner of a white picture makes a shifted, flipped or
  // wrongly scaled drawing visible.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      picture.setPixel(x, y, qRgb(255, 0, 0));
    }
  }
  QByteArray jpeg;
  {
    // The inner block ends the writer and the buffer before the bytes are used, so nothing is
    // still waiting to be written.
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    ASSERT_TRUE(writer.write(picture));
  }
  const QImage decoded = QorDecodeJpeg(jpeg);
  ASSERT_EQ(decoded.size(), QSize(806, 471));

  QorPageCanvas canvas;
  EXPECT_TRUE(canvas.stretchDrawJpeg(jpeg, QRectF(QPointF(20, 20), QPointF(190, 118.6))));
  const QString pdf = pdfOf(canvas.document());
  const QImage page = PdfProbe::raster(pdf, 150);
  ASSERT_FALSE(page.isNull());
  const auto at = [&](double mm) { return int(mm * 150 / 25.4); };
  // The 806 pixels are stretched over 170 mm, so the red square is about 8.4 mm wide and covers 20
  // to 28.4. The point at 23 is inside it, 35 is in the white part, and 18 is outside the picture.
  EXPECT_TRUE(isRed(page.pixel(at(23), at(23))));
  EXPECT_FALSE(isRed(page.pixel(at(35), at(35))));
  EXPECT_FALSE(isRed(page.pixel(at(18), at(18))));

  const struct {
    const char* what;
    QByteArray bytes;
  } broken[] = {{"truncated", jpeg.left(jpeg.size() / 2)}, {"not a picture", QByteArray("abcdef")}, {"empty", {}}};
  // Broken bytes are refused as a whole: the call returns false, the text printed before remains
  // the only operation, and the page can still be written as a PDF.
  for (const auto& b : broken) {
    SCOPED_TRACE(b.what);
    QorPageCanvas c;
    c.setY(10);
    c.printLeft(QStringLiteral("стр."), 20);
    EXPECT_FALSE(c.stretchDrawJpeg(b.bytes, QRectF(20, 20, 170, 98.6)));
    EXPECT_TRUE(QorDecodeJpeg(b.bytes).isNull());
    ASSERT_EQ(c.page().ops.size(), 1);
    const QString out = pdfOf(c.document());
    EXPECT_EQ(PdfProbe::pageCount(out), 1);
  }
}

TEST(QorPage, APdfIsNeverWrittenThroughALinkAtItsName)
{
  const QString folder = TestSupport::newTempFolder();
  const QString victim = folder + QStringLiteral("/victim");
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
  }
  const QString name = folder + QStringLiteral("/out.pdf");
  // The output name is now a link to the existing file, so opening it for writing in the ordinary
  // way would overwrite that file.
  ASSERT_TRUE(QFile::link(victim, name));
  QorPageCanvas canvas;
  canvas.printLeft(QStringLiteral("стр."), 20);
  // Writing must fail here, and the contents read afterwards must still be the original ones.
  EXPECT_FALSE(QorWritePdf(canvas.document(), name));
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("keep"));
}

TEST(QorPage, AJpegClaimingAnAbsurdSizeIsRefusedBeforeItsMemoryIsAsked)
{
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    ASSERT_TRUE(writer.write(picture));
  }
  // The unchanged picture decodes, so the refusals below can come only from the size put into its
  // header.
  ASSERT_FALSE(QorDecodeJpeg(jpeg).isNull());
  // The frame header (FF C0, length, precision, height, width) claims another size.
  const qsizetype sof = jpeg.indexOf(QByteArray("\xff\xc0", 2));
  ASSERT_GT(sof, 0);
  const auto claiming = [&](int width, int height) {
    QByteArray bytes = jpeg;
    // Counted from the marker, the height is at bytes 5 and 6 and the width at 7 and 8, after two
    // bytes of marker, two of length and one of precision. Each is stored high byte first: 40000
    // is 0x9C40, written as 9C and then 40.
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xff);
    return bytes;
  };
  // The cases reach the limits in different ways. 40000 by 1 has few pixels but a very long side,
  // while 8193 by 8192 is just one column more than a square of 8192.
  const struct {
    const char* what;
    int width, height;
  } refused[] = {{"twelve gigabytes", 64729, 62760}, {"too wide", 40000, 1}, {"too many pixels", 8193, 8192}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    QorPageCanvas canvas;
    // Only the header is altered and the picture data is still that of 8 by 8 pixels, so the
    // refusal has to come from the claimed size. The page must gain no operation.
    EXPECT_FALSE(canvas.stretchDrawJpeg(claiming(r.width, r.height), QRectF(0, 0, 10, 10)));
    EXPECT_TRUE(canvas.page().ops.isEmpty());
  }
  // A size within the bounds is still decoded (the missing rows come out grey).
  EXPECT_EQ(QorDecodeJpeg(claiming(16, 8)).size(), QSize(16, 8));
}

TEST(QorPage, OutputScaleMovesWhatIsDrawn)
{
  // The scale is in percent, so a text at 100 mm lands at 50 mm when the horizontal scale is 50.
  // The last two cases differ only in the vertical scale, which must not move anything sideways.
  const struct {
    double sx, sy, expectedX;
  } cases[] = {{100, 100, 100}, {50, 100, 50}, {50, 50, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sx);
    QorPageCanvas canvas;
    canvas.setScale(c.sx, c.sy);
    canvas.setFont(QStringLiteral("Arial"), 20);
    canvas.setY(40);
    canvas.printLeft(QStringLiteral("I"), 100);
    // The recorded position stays unscaled; the scale takes effect when the page is rendered.
    ASSERT_DOUBLE_EQ(canvas.page().ops.first().x, 100);
    const QImage image = QorRenderPageImage(canvas.page(), 200);
    // The tolerance leaves room for the narrow blank space that the letter has on its left side.
    EXPECT_NEAR(leftmostInkMm(image, 200), c.expectedX, 0.8);
  }
}

TEST(QorPage, CharBoxesOneFiveMillimetreBoxPerCharacterCentred)
{
  QorPageCanvas canvas;
  canvas.setY(100);
  canvas.printCharBoxes(QStringLiteral("ЕИК12"), 96);
  // Five boxes of 5 mm from 96 on leave the x at 121, the right edge of the last box.
  EXPECT_NEAR(canvas.x(), 121, 1e-9);
  const QList<QorPageOp> boxes = canvas.page().boxes();
  const QList<QorPageOp> texts = canvas.page().texts();
  ASSERT_EQ(boxes.size(), 5);
  ASSERT_EQ(texts.size(), 5);
  const QString chars = QStringLiteral("ЕИК12");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(boxes[i].rect().left(), 96 + 5 * i, 1e-9);
    EXPECT_NEAR(boxes[i].rect().width(), 5, 1e-9);
    EXPECT_NEAR(boxes[i].rect().height(), canvas.lineHeight(), 1e-9);
    for (const auto& side : boxes[i].sides()) {
      EXPECT_TRUE(side.has_value());
    }
    EXPECT_EQ(texts[i].text, chars.mid(i, 1));
    EXPECT_EQ(texts[i].align, QorTextAlign::Center);
    // The first box spans 96 to 101, so its character is centred on 98.5, and each further one
    // lies 5 mm to the right.
    EXPECT_NEAR(texts[i].x, 98.5 + 5 * i, 1e-9);
    EXPECT_NEAR(texts[i].left() + texts[i].advance() / 2, 98.5 + 5 * i, 1e-9);
  }

  // Blanks draw their box and no text; an empty text draws nothing.
  QorPageCanvas blanks;
  blanks.printCharBoxes(QStringLiteral(" 1 "), 10);
  EXPECT_EQ(blanks.page().boxes().size(), 3);
  EXPECT_EQ(blanks.page().texts().size(), 1);
  blanks.printCharBoxes(QString(), 40);
  // Three boxes and one text are there from the call before. The empty text adds nothing to them,
  // but it still moves the x to 40.
  EXPECT_EQ(blanks.page().ops.size(), 4);
  EXPECT_DOUBLE_EQ(blanks.x(), 40);

  const struct {
    bool flag;
    int texts;
  } ticks[] = {{true, 1}, {false, 0}};
  for (const auto& t : ticks) {
    QorPageCanvas tick;
    tick.printTickBox(t.flag, 70);
    EXPECT_EQ(tick.page().boxes().size(), 1);
    // The number of texts is asserted because the line that reads the first one needs it to exist.
    ASSERT_EQ(tick.page().texts().size(), t.texts);
    if (t.flag) {
      EXPECT_EQ(tick.page().texts().first().text, QStringLiteral("X"));
    }
  }
}

TEST(QorPage, PagesKeepTheirOwnSizeAndThePdfHasOnePerPage)
{
  QorPageCanvas canvas;
  canvas.setY(10);
  canvas.printLeft(QStringLiteral("първа"), 20);
  canvas.newPage();
  EXPECT_DOUBLE_EQ(canvas.lineTop(), 0);
  // Sets the size of the current page only, so it has to follow newPage; the first page keeps its
  // 210 by 297.
  canvas.setPageSize(297, 210);
  canvas.setY(10);
  canvas.printLeft(QStringLiteral("втора"), 20);
  ASSERT_EQ(canvas.pageCount(), 2);
  EXPECT_EQ(canvas.document().pages[0].size, QSizeF(210, 297));
  EXPECT_EQ(canvas.document().pages[1].size, QSizeF(297, 210));
  const QString pdf = pdfOf(canvas.document());
  EXPECT_EQ(PdfProbe::pageCount(pdf), 2);
  const QString text = PdfProbe::text(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("първа")));
  EXPECT_TRUE(text.contains(QStringLiteral("втора")));
}

TEST(QorPage, PdfWriteToAnUnwritablePlaceFailsAndKeepsNothingHalfWritten)
{
  QorPageCanvas canvas;
  canvas.printLeft(QStringLiteral("a"), 10);
  const QString folder = TestSupport::newTempFolder();
  // The parent folders do not exist, and the failure is reported through the return value.
  EXPECT_FALSE(QorWritePdf(canvas.document(), folder + QStringLiteral("/missing/sub/out.pdf")));
  // A document without pages is refused even though the folder can be written to, and no empty
  // file is left behind.
  EXPECT_FALSE(QorWritePdf(QorPageDocument(), folder + QStringLiteral("/empty.pdf")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/empty.pdf")));
}

TEST(QorPageCanvas, PageEventsFooterThenNewPageThenHeaderNeverNested)
{
  QorPageCanvas canvas;
  QStringList heard;
  canvas.onNewPage = [&] { heard << QStringLiteral("new %1").arg(canvas.pageNumber()); };
  canvas.onPageHeader = [&] {
    heard << QStringLiteral("header %1").arg(canvas.pageNumber());
    // Called from inside the header event, so page 2 is opened silently. That is why the list goes
    // from "header 1" straight to "footer 2".
    canvas.newPage(); // an event's own page break fires no further event
  };
  canvas.onPageFooter = [&] { heard << QStringLiteral("footer %1").arg(canvas.pageNumber()); };
  canvas.beginPages();
  // The first header handler is replaced before the next break, or it would open another page each
  // time. The break then gives "footer 2", "new 3" and "header 3", and endPages adds "footer 3".
  canvas.onPageHeader = [&] { heard << QStringLiteral("header %1").arg(canvas.pageNumber()); };
  canvas.newPage();
  canvas.endPages();
  EXPECT_EQ(heard, (QStringList{QStringLiteral("new 1"), QStringLiteral("header 1"), QStringLiteral("footer 2"),
                                QStringLiteral("new 3"), QStringLiteral("header 3"), QStringLiteral("footer 3")}));
  canvas.onPageFooter = [] { throw EQorException(QStringLiteral("x")); };
  // The exception has to leave newPage. The guard against nested events must be released on the
  // way out, or the next page break would fire nothing.
  EXPECT_THROW(canvas.newPage(), EQorException);
  heard.clear();
  canvas.onPageFooter = nullptr;
  canvas.newPage();
  // With the footer handler cleared, one break is heard twice: once as the new page and once as
  // its header.
  EXPECT_EQ(heard.size(), 2) << "a raising event does not silence the next ones";
}

TEST(QorPageCanvas, TheFirstLineOfAPageOrBandStandsInsideItsTop)
{
  // Where a page or band begins, the first line's glyphs start at its top:
  // the baseline is one ascent of that line's font below it.
  for (const double top : {0.0, 15.0}) {
    SCOPED_TRACE(top);
    QorPageCanvas canvas;
    canvas.setMargins(10, top, 10, 10);
    canvas.setFont(QStringLiteral("Arial"), 20);
    canvas.printLeft(QStringLiteral("Първи"), 10);
    canvas.lineDown();
    canvas.printLeft(QStringLiteral("Втори"), 10);
    canvas.newPage();
    // The font changes after the page was opened and before anything is printed, so the first
    // baseline must follow the ascent of this font and not that of the 20 pt one before.
    canvas.setFont(QStringLiteral("Courier New"), 10);
    canvas.printLeft(QStringLiteral("Трети"), 10);
    // Goes back to the top of the same page, so its second text has to stand one ascent of its own
    // font below the top, like the first.
    canvas.gotoHeader();
    canvas.setFont(QStringLiteral("Times New Roman"), 14);
    canvas.printLeft(QStringLiteral("Лента"), 10);
    const QList<QorPageOp> first = canvas.document().pages.at(0).texts();
    const QList<QorPageOp> second = canvas.document().pages.at(1).texts();
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(second.size(), 2);
    EXPECT_NEAR(first[0].y, top + QorPageMetrics::ascent(first[0].font()), 1e-9);
    // The second line follows at the full line height; only the first line of a page or band is
    // placed by the ascent.
    EXPECT_NEAR(first[1].y - first[0].y, QorPageMetrics::lineHeight(first[0].font()), 1e-9);
    EXPECT_NEAR(second[0].y, top + QorPageMetrics::ascent(second[0].font()), 1e-9);
    EXPECT_NEAR(second[1].y, top + QorPageMetrics::ascent(second[1].font()), 1e-9);
  }
}

TEST(QorPageCanvas, CellsAtThePageTopStartAtItsMarginWithTheirTextInside)
{
  QorPageCanvas canvas;
  canvas.setMargins(10, 0, 10, 10);
  canvas.setFont(QStringLiteral("Courier New"), 12);
  QorPageTab tab;
  // With a left margin of 10 and a top margin of 0, the cell's box must start at the very top of
  // the page.
  tab.pos = 10;
  tab.width = 40;
  tab.sides = QorPageTab::LeftSide | QorPageTab::TopSide | QorPageTab::RightSide | QorPageTab::BottomSide;
  canvas.addTab(tab);
  canvas.printNextTab(QStringLiteral("клетка"));
  const QList<QorPageOp> boxes = canvas.document().pages.at(0).boxes();
  const QList<QorPageOp> texts = canvas.document().pages.at(0).texts();
  ASSERT_EQ(boxes.size(), 1);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_NEAR(boxes[0].rect().top(), 0, 1e-9);
  // The text's y is its baseline, so taking off the ascent gives the top of the line, which must
  // coincide with the top of the box.
  EXPECT_NEAR(texts[0].y - QorPageMetrics::ascent(texts[0].font()), 0, 1e-9);
  EXPECT_LE(texts[0].y, boxes[0].rect().bottom());
}

TEST(QorPageCanvas, PaperByNameOrientationAndBandPositions)
{
  QorPageCanvas canvas;
  canvas.setOrientation(QPageLayout::Landscape);
  EXPECT_DOUBLE_EQ(canvas.page().size.width(), 297);
  // The name is found in lower case too, and the landscape set earlier is kept: A5 comes out 210
  // wide and 148 high.
  EXPECT_TRUE(canvas.setPaper(QStringLiteral("a5")));
  EXPECT_NEAR(canvas.page().size.width(), 210, 0.5);
  EXPECT_NEAR(canvas.page().size.height(), 148, 0.5);
  EXPECT_EQ(canvas.orientation(), QPageLayout::Landscape);
  // An unknown name returns false and leaves the page at the size it had.
  EXPECT_FALSE(canvas.setPaper(QStringLiteral("Салфетка")));
  EXPECT_NEAR(canvas.page().size.width(), 210, 0.5);
  canvas.setOrientation(QPageLayout::Portrait);
  EXPECT_NEAR(canvas.page().size.height(), 210, 0.5);
  canvas.setMargins(12, 30, 0, 25);
  canvas.gotoFooter();
  // The footer band begins at the bottom margin, 25 mm above the page's lower edge, which is also
  // the limit for the body of the page.
  EXPECT_DOUBLE_EQ(canvas.y(), canvas.page().size.height() - 25);
  EXPECT_DOUBLE_EQ(canvas.bottomLimit(), canvas.page().size.height() - 25);
  canvas.gotoHeader();
  // Going to the header undoes the move to the footer: the line top is the top margin again and
  // the x the left margin.
  EXPECT_DOUBLE_EQ(canvas.lineTop(), 30);
  EXPECT_DOUBLE_EQ(canvas.x(), 12);
}

// Every page of a PDF of some megabytes keeps the exact size of its page, in
// the order of the pages, whatever place in the file its size is written at:
// pages of three sizes (one of them a whole number of points), each with a
// picture of noise that no compression makes small.
TEST(QorPage, EveryPageOfALargePdfHasItsExactSize)
{
  const QList<QSizeF> sizes{{210, 297}, {148.3, 210.7}, {215.9, 279.4}};
  QorPageCanvas canvas;
  quint32 seed = 12345;
  const int pages = 15;
  for (int i = 0; i < pages; ++i) {
    if (i > 0)
      canvas.newPage();
    const QSizeF size = sizes.at(i % sizes.size());
    // The size belongs to the current page, so it is set after newPage and before anything is
    // drawn on that page.
    canvas.setPageSize(size.width(), size.height());
    QImage noise(560, 560, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
      for (int x = 0; x < noise.width(); ++x) {
        // A simple generator with a fixed seed, so each run draws the same noise. The unsigned
        // product wraps around at 32 bits by design, and the shift by 8 keeps the upper 24 bits as
        // the colour.
        seed = seed * 1664525u + 1013904223u;
        noise.setPixel(x, y, seed >> 8);
      }
    }
    canvas.stretchDraw(noise, QRectF(10, 10, 100, 100));
    canvas.setFont(QStringLiteral("Times New Roman"), 10);
    canvas.setY(150);
    canvas.printLeft(QStringLiteral("лист %1").arg(i + 1), 20);
  }
  const QString pdf = pdfOf(canvas.document());
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Makes sure the file really is of the size this test is about; a smaller one would let it pass
  // without proving anything.
  ASSERT_GT(bytes.size(), 3 * (1 << 20));
  const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
  QList<QSizeF> written;
  // Latin-1 turns each byte into exactly one character, so the compressed picture data between the
  // page entries does not upset the search.
  for (const QRegularExpressionMatch& m : mediaBox.globalMatch(QString::fromLatin1(bytes)))
    written.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
  // Each page must carry exactly one size of its own, which also lets the loop below pair them by
  // index.
  ASSERT_EQ(written.size(), pages);
  for (int i = 0; i < pages; ++i) {
    // 210 mm is 595.2756 points. A size rounded to 595.28 would be off by about 0.004 and fail the
    // tolerance of 1e-6.
    const QSizeF exact = sizes.at(i % sizes.size()) * 72.0 / 25.4;
    EXPECT_NEAR(written.at(i).width(), exact.width(), 1e-6) << "page " << i + 1;
    EXPECT_NEAR(written.at(i).height(), exact.height(), 1e-6) << "page " << i + 1;
  }
  EXPECT_EQ(PdfProbe::pageCount(pdf), pages);
}
