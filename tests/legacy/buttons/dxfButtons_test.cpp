/*
 * Covers the colour and picture buttons in two ways. Latching, groups, visibility and enabling are
 * tested on live buttons, with simulated clicks or direct calls. The drawing is tested through the
 * dxfImages functions, which turn a size, colour or glyph into images, regions and edge points
 * without a shown window, so single pixels can be compared with values worked out by hand.
 */
#include "dxfButtons.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Legacy;

namespace {

// The bar leaves two white pixels free on all four sides, so its outline and edge points fit
// inside the image.
QImage crossGlyph()
{
  // 8 x 6, white background (transparent), a black bar in rows 2-3 from x 2 to 5.
  QImage g(8, 6, QImage::Format_RGB32);
  g.fill(Qt::white);
  for (int y = 2; y <= 3; ++y) {
    for (int x = 2; x <= 5; ++x) {
      g.setPixelColor(x, y, Qt::black);
    }
  }
  return g;
}

} // namespace

TEST(dxfColorButton, GroupedButtonWithoutAllowAllUpStaysDown)
{
  QWidget parent;
  TdxfColorButton a(&parent);
  TdxfColorButton b(&parent);
  a.SetGroupIndex(1);
  b.SetGroupIndex(1);
  parent.show();
  QSignalSpy clicks(&a, &TdxfButtonBase::clicked);
  const QPoint centre(50, 20);
  // Both buttons lie at the parent's origin, one over the other; QTest sends the click straight to
  // the named widget, so the overlap does not matter.
  QTest::mouseClick(&a, Qt::LeftButton, {}, centre);
  EXPECT_TRUE(a.Down());
  QTest::mouseClick(&a, Qt::LeftButton, {}, centre);
  EXPECT_TRUE(a.Down());
  // The second click changes nothing in the latch but is still reported as a click.
  EXPECT_EQ(clicks.count(), 2);
  QTest::mouseClick(&b, Qt::LeftButton, {}, centre);
  EXPECT_TRUE(b.Down());
  EXPECT_FALSE(a.Down()) << "the other button of the group comes up";
}

TEST(dxfColorButton, AllowAllUpReleasesLatchedButton)
{
  QWidget parent;
  TdxfColorButton a(&parent);
  a.SetGroupIndex(2);
  a.SetAllowAllUp(true);
  parent.show();
  QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(50, 20));
  ASSERT_TRUE(a.Down());
  QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(50, 20));
  EXPECT_FALSE(a.Down());
}

TEST(dxfColorButton, DownIgnoredWithoutGroupAndReleasesGroupWhenSet)
{
  QWidget parent;
  TdxfColorButton a(&parent);
  // Without a group index there is nothing to latch in, so the request is dropped.
  a.SetDown(true);
  EXPECT_FALSE(a.Down());
  TdxfPictureButton b(&parent);
  a.SetGroupIndex(3);
  b.SetGroupIndex(3);
  b.SetDown(true);
  a.SetDown(true);
  EXPECT_TRUE(a.Down());
  EXPECT_FALSE(b.Down()) << "buttons of both kinds share a group";
}

TEST(dxfColorButton, InvisibleKeepsPlaceAndIgnoresClicks)
{
  QWidget parent;
  TdxfColorButton a(&parent);
  a.move(10, 10);
  parent.resize(200, 100);
  parent.show();
  QSignalSpy clicks(&a, &TdxfButtonBase::clicked);
  a.SetOwnVisible(false);
  EXPECT_TRUE(a.isVisible());
  EXPECT_EQ(a.geometry(), QRect(10, 10, 100, 40));
  // In the button's own coordinates this is (50, 20), its centre.
  QTest::mouseClick(&parent, Qt::LeftButton, {}, QPoint(60, 30));
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_TRUE(dxfImages::ColorButtonRegion(a.size(), false).isEmpty());
}

TEST(dxfColorButton, DisabledButtonDoesNotClick)
{
  TdxfColorButton a;
  QSignalSpy clicks(&a, &TdxfButtonBase::clicked);
  a.setEnabled(false);
  a.Click();
  EXPECT_EQ(clicks.count(), 0);
  a.setEnabled(true);
  a.Click();
  EXPECT_EQ(clicks.count(), 1);
}

TEST(dxfColorButton, RegionIsEllipseAroundControl)
{
  const QRegion r = dxfImages::ColorButtonRegion(QSize(100, 40), true);
  EXPECT_TRUE(r.contains(QPoint(50, 20)));
  EXPECT_TRUE(r.contains(QPoint(0, 20)));
  // For half axes 50 and 20, (2, 2) gives (48/50)² + (18/20)² = 0.92 + 0.81, more than 1 and so
  // outside.
  EXPECT_FALSE(r.contains(QPoint(2, 2))) << "corners lie outside the ellipse";
}

TEST(dxfColorButton, FaceIsBaseColourAtCornerAndLighterTowardsHighlight)
{
  const QColor red(200, 0, 0);
  const QImage face = dxfImages::ColorButtonFace(QSize(100, 40), red, false);
  // Base: 2/5 of the way towards black.
  EXPECT_EQ(face.pixelColor(0, 0), QColor(120, 0, 0));
  // The red has no green part and neither has its darkened base, so green here can come only from
  // mixing in white.
  const QColor highlight = face.pixelColor(20, 8);
  EXPECT_GT(highlight.green(), 60) << "the highlight point is shaded towards white";
  const QImage pressed = dxfImages::ColorButtonFace(QSize(100, 40), red, true);
  EXPECT_NE(pressed, face);
}

TEST(dxfColorButton, ShadeInterpolatesPerChannelTruncated)
{
  // The difference is truncated, not the result: 10 - 10/3 is 10 - 3 = 7, 20 - 20/3 is 20 - 6 =
  // 14, and 255 - 85 = 170. Truncating 10 * 2/3 would give 6.
  EXPECT_EQ(dxfImages::Shade(QColor(10, 20, 255), QColor(0, 0, 0), 1, 3), QColor(7, 14, 170));
  EXPECT_EQ(dxfImages::Shade(QColor(0, 0, 0), QColor(255, 255, 255), 2, 5), QColor(102, 102, 102));
}

TEST(dxfPictureButton, GlyphSizesButtonAndShapesRegion)
{
  TdxfPictureButton b;
  EXPECT_EQ(b.size(), QSize(40, 40));
  EXPECT_EQ(b.Style(), dxfHighlight);
  b.SetGlyph(crossGlyph());
  // The 8 x 6 glyph gets one pixel more on each side.
  EXPECT_EQ(b.size(), QSize(10, 8));
  const QRegion r = dxfImages::PictureButtonRegion(crossGlyph());
  // Rows 2 and 3 give (1,1)-(7,4) and (1,2)-(7,5); the top triangle sits above row 2.
  EXPECT_TRUE(r.contains(QPoint(3, 3)));
  EXPECT_TRUE(r.contains(QPoint(1, 4)));
  EXPECT_FALSE(r.contains(QPoint(0, 0)));
  EXPECT_FALSE(r.contains(QPoint(7, 6)));
}

TEST(dxfPictureButton, RunReachingRightEdgeGivesNoPolygon)
{
  QImage g(4, 3, QImage::Format_RGB32);
  g.fill(Qt::white);
  // The run fills x 2 and 3, the last column of a 4 wide image, so no white pixel closes it on the
  // right and it adds nothing to the region.
  g.setPixelColor(2, 1, Qt::black);
  g.setPixelColor(3, 1, Qt::black);
  EXPECT_TRUE(dxfImages::PictureButtonRegion(g).isEmpty());
}

TEST(dxfPictureButton, EdgePointKinds)
{
  const QList<TdxfPoint> pts = dxfImages::PictureButtonEdgePoints(crossGlyph());
  // All 48 pixels get a point except the 8 black ones.
  EXPECT_EQ(pts.size(), 8 * 6 - 8);
  auto kindAt = [&](int x, int y) {
    for (const TdxfPoint& p : pts) {
      if (p.x == x && p.y == y) {
        return int(p.kind);
      }
    }
    return 0;
  };
  // The kind follows the diagonal neighbours: (0, 0) has no black one, (1, 1) has (2, 2) at its
  // lower right, and (6, 4) has (5, 3) at its upper left.
  EXPECT_EQ(kindAt(0, 0), 1);
  EXPECT_EQ(kindAt(1, 1), 3) << "glyph down-right";
  EXPECT_EQ(kindAt(6, 4), 2) << "glyph up-left";
  EXPECT_EQ(kindAt(1, 2), 3) << "kind 3 wins over 2";
}

TEST(dxfPictureButton, HighlightEdgesAndFillDither)
{
  const QColor face(200, 200, 200);
  dxfImages::PictureImages imgs = dxfImages::PictureButtonImages(crossGlyph(), dxfHighlight, {}, face);
  EXPECT_EQ(imgs.normal.pixelColor(0, 0), face);
  EXPECT_EQ(imgs.normal.pixelColor(1, 1), QColor(Qt::white)) << "kind 3 is white in the normal image";
  EXPECT_EQ(imgs.normal.pixelColor(6, 4), QColor(128, 128, 128)) << "kind 2 is gray";
  // Pressing turns the light edge dark, which makes the glyph look sunk.
  EXPECT_EQ(imgs.pressed.pixelColor(1, 1), QColor(Qt::black));
  EXPECT_EQ(imgs.pressed.pixelColor(2, 2), QColor(Qt::black)) << "black pair";
  EXPECT_TRUE(imgs.hover.isNull());
  TdxfDither d;
  d.Color = Qt::yellow;
  d.Style = dxfFill;
  imgs = dxfImages::PictureButtonImages(crossGlyph(), dxfFlat, d, face);
  EXPECT_FALSE(imgs.hover.isNull());
  EXPECT_EQ(imgs.pressed.pixelColor(4, 3), QColor(Qt::yellow)) << "fill replaces the glyph";
}
