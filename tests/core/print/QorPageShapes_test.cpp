/*
 * Checks the canvas's line spacing, block cells, shapes, pens and brushes, first in the recorded
 * operations and then, for shapes and pens, in the rendered page. The picture tests render at one
 * fixed resolution and sample single points given in millimetres through pixelAt. The sample
 * points are chosen from the geometry of each shape, so moving a shape means moving its points
 * too.
 */
#include "QorPage.h"
#include "QorPageRender.h"

#include <gtest/gtest.h>

namespace QorPageShapesTest {

constexpr double kDpi = 150;

// Converts millimetres to a pixel by cutting off the fraction: 40 mm at 150 dpi is 236.2, so
// column 236. The point must lie inside the image.
QRgb pixelAt(const QImage& image, double xMm, double yMm)
{
  return image.pixel(int(xMm * kDpi / 25.4), int(yMm * kDpi / 25.4));
}

TEST(QorPageShapes, FixedLineHeightHoldsWhateverTheFontUntilCleared)
{
  QorPageCanvas canvas;
  canvas.setMargins(10, 20, 0, 0);
  canvas.setFont(QStringLiteral("Times New Roman"), 24);
  const double fontLine = canvas.lineHeight();
  canvas.setFixedLineHeight(6);
  // The first line's baseline stands one ascent below the top margin.
  const double first = 20 + canvas.ascent();
  canvas.lineDown();
  canvas.lineDown();
  EXPECT_DOUBLE_EQ(canvas.y(), first + 12);
  // Zero switches the fixed height off, and the spacing of the 24 pt font measured at the start
  // applies again.
  canvas.setFixedLineHeight(0);
  EXPECT_DOUBLE_EQ(canvas.lineHeight(), fontLine);
  canvas.lineDown();
  EXPECT_DOUBLE_EQ(canvas.y(), first + 12 + fontLine);
}

TEST(QorPageShapes, BlockTabSpreadsItsWordsOverTheCell)
{
  QorPageCanvas canvas;
  canvas.setY(40);
  canvas.addTab({20, false, QorTextAlign::Block, 80, 0, QorPageTab::NoSides, 0});
  canvas.printNextTab(QStringLiteral("едно две три"));
  const QList<QorPageOp> texts = canvas.page().texts();
  // The cell's text stays one operation with its full width; the spreading is not recorded word by
  // word.
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0].align, QorTextAlign::Block);
  EXPECT_DOUBLE_EQ(texts[0].x, 20);
  EXPECT_DOUBLE_EQ(texts[0].width(), 80);
  EXPECT_DOUBLE_EQ(canvas.x(), 100);
}

TEST(QorPageShapes, StyleNumbersMapToPensAndBrushes)
{
  const struct {
    int number;
    Qt::PenStyle style;
    bool inside;
  } pens[] = {{0, Qt::SolidLine, false},   {1, Qt::DashLine, false},       {2, Qt::DotLine, false},
              {3, Qt::DashDotLine, false}, {4, Qt::DashDotDotLine, false}, {5, Qt::NoPen, false},
              {6, Qt::SolidLine, true},    {9, Qt::SolidLine, false}};
  for (const auto& c : pens) {
    SCOPED_TRACE(c.number);
    QorPagePen pen;
    // Set beforehand, so that each number other than 6 has to clear the flag and not merely leave
    // it alone. The 9 at the end of the table shows an unknown number giving a plain solid pen.
    pen.insideFrame = true;
    QorPageSetPenStyle(pen, c.number);
    EXPECT_EQ(pen.style, c.style);
    EXPECT_EQ(pen.insideFrame, c.inside);
  }
  const Qt::BrushStyle brushes[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                    Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(QorPageBrushStyle(i), brushes[i]) << i;
  EXPECT_EQ(QorPageBrushStyle(8), Qt::SolidPattern);
}

TEST(QorPageShapes, EllipseAndRoundRectAreRecordedAndDrawnWithPenAndBrush)
{
  QorPageCanvas canvas;
  canvas.setPen({Qt::blue, Qt::SolidLine, 12});
  canvas.setBrush({Qt::red, Qt::SolidPattern});
  // The corners are given right to left, and the recorded rectangle must still come out with its
  // left at 20 and a positive width of 40.
  canvas.ellipse(60, 40, 20, 80);
  // The negative second radius is recorded as 0.
  canvas.roundRect(100, 40, 160, 80, 10, -3);
  const QList<QorPageOp>& ops = canvas.page().ops;
  ASSERT_EQ(ops.size(), 2);
  EXPECT_EQ(ops[0].kind, QorPageOp::Kind::Ellipse);
  EXPECT_EQ(ops[0].rect(), QRectF(20, 40, 40, 40));
  EXPECT_EQ(ops[1].kind, QorPageOp::Kind::RoundRect);
  EXPECT_DOUBLE_EQ(ops[1].radiusX(), 10);
  EXPECT_DOUBLE_EQ(ops[1].radiusY(), 0);
  EXPECT_EQ(ops[1].pen().color, QColor(Qt::blue));

  const QImage image = QorRenderPageImage(canvas.page(), kDpi);
  // Filled red inside; the ellipse's corners stay white, the rounded
  // rectangle's corners (radius 10 across, 0 down: square) are outlined.
  EXPECT_EQ(pixelAt(image, 40, 60), qRgb(255, 0, 0));
  // This point is inside the bounding box but 18 mm across and 18 mm up from the centre (40, 60),
  // about 25.5 mm away and so outside the 20 mm radius.
  EXPECT_EQ(pixelAt(image, 22, 42), qRgb(255, 255, 255));
  EXPECT_EQ(pixelAt(image, 130, 60), qRgb(255, 0, 0));
  // A pen of 12 units is about 0.5 mm wide, so its stroke around the edge at y = 40 covers 40.1.
  EXPECT_EQ(qBlue(pixelAt(image, 130, 40.1)), 255);
  EXPECT_LT(qRed(pixelAt(image, 130, 40.1)), 60);
}

TEST(QorPageShapes, PenModesAreReplayedAsColours)
{
  // NotCopy draws the inverse of the pen, cyan for red, while 14 comes out like Copy. White and
  // NoOp look the same on a white page, which is why the recorded mode is checked as well.
  const struct {
    int mode;
    QRgb drawn; // on white, a red pen
  } cases[] = {{QorPagePen::Black, qRgb(0, 0, 0)},       {QorPagePen::White, qRgb(255, 255, 255)},
               {QorPagePen::NoOp, qRgb(255, 255, 255)},  {QorPagePen::Copy, qRgb(255, 0, 0)},
               {QorPagePen::NotCopy, qRgb(0, 255, 255)}, {14, qRgb(255, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    QorPageCanvas canvas;
    QorPagePen pen{Qt::red, Qt::SolidLine, 60};
    pen.mode = c.mode;
    canvas.setPen(pen);
    canvas.line(20, 50, 120, 50);
    // The operation keeps the mode as given; turning it into a colour is left to the rendering.
    ASSERT_EQ(canvas.page().ops.at(0).pen().mode, c.mode);
    const QImage image = QorRenderPageImage(canvas.page(), kDpi);
    EXPECT_EQ(pixelAt(image, 70, 50), c.drawn);
  }
}

TEST(QorPageShapes, HatchedBrushAndInsideFramePen)
{
  QorPageCanvas canvas;
  QorPagePen pen{Qt::black, Qt::SolidLine, 240}; // 10 mm wide
  QorPageSetPenStyle(pen, 6);
  canvas.setPen(pen);
  canvas.setBrush({Qt::green, QorPageBrushStyle(1)});
  // The circle's left edge is at x = 20. A 10 mm stroke centred on it would reach out to 15 and
  // blacken the sample at 18.5; drawn inside the frame it covers 20 to 30, where the sample at 24
  // lies.
  canvas.ellipse(20, 20, 120, 120);
  const QImage image = QorRenderPageImage(canvas.page(), kDpi);
  // The whole stroke lies inside the circle: nothing outside its left edge,
  // black just inside it, the clear brush leaves the middle white.
  EXPECT_EQ(pixelAt(image, 18.5, 70), qRgb(255, 255, 255));
  EXPECT_EQ(pixelAt(image, 24, 70), qRgb(0, 0, 0));
  EXPECT_EQ(pixelAt(image, 70, 70), qRgb(255, 255, 255));

  QorPageCanvas hatched;
  // Without a pen there is no outline, so the dark pixels counted below can only come from the
  // hatching.
  hatched.setPen({Qt::black, Qt::NoPen, 1});
  hatched.setBrush({Qt::black, QorPageBrushStyle(2)});
  hatched.rectangle(20, 20, 60, 60);
  const QImage lines = QorRenderPageImage(hatched.page(), kDpi);
  int dark = 0;
  int light = 0;
  // Walks down one pixel column from 30 to 50 mm, across the horizontal hatch lines. Both colours
  // must occur, with more gap than line.
  for (int y = int(30 * kDpi / 25.4); y < int(50 * kDpi / 25.4); ++y)
    (qGray(lines.pixel(int(40 * kDpi / 25.4), y)) < 128 ? dark : light)++;
  EXPECT_GT(dark, 0);
  EXPECT_GT(light, dark);
}

} // namespace QorPageShapesTest
