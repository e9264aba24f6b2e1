/*
 * Turns a size and a colour, or a glyph image, into the faces and regions a button paints and
 * masks itself with, keeping no state between calls. A ball face is a stack of shrinking ellipses
 * whose colour steps towards white. For a glyph, the top-left pixel gives the transparent colour,
 * and PictureButtonEdgePoints sorts the pixels of that colour by their diagonal neighbours.
 * PictureButtonImages collects those points once, draws a base picture per state and then has
 * paintEdges recolour the points on top of it.
 */
#include "dxfButtonImages.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace Legacy::dxfImages {

// Integer division drops the fraction towards zero. ColorButtonFace passes black with 2 and 5, so
// a channel of 200 becomes 200 + 2 * (0 - 200) / 5 = 120. A zero b yields c1 instead of a division
// by zero.
QColor Shade(const QColor& c1, const QColor& c2, int a, int b)
{
  if (b == 0) {
    return c1;
  }
  auto ch = [a, b](int x1, int x2) { return x1 + a * (x2 - x1) / b; };
  return QColor(ch(c1.red(), c2.red()), ch(c1.green(), c2.green()), ch(c1.blue(), c2.blue()));
}

QRegion ColorButtonRegion(const QSize& size, bool visible)
{
  if (!visible) {
    return QRegion();
  }
  return QRegion(-1, -1, size.width() + 2, size.height() + 2, QRegion::Ellipse);
}

} // namespace Legacy::dxfImages

namespace Internal::dxfButtonImages {

// One series of shrinking ellipses over the rectangle (x0, y0, w, h), towards
// the point at (fx/5 of w, fy/5 of h). With stopAfterCentre the series ends
// after the first ellipse whose left and top pass 3/10 of the size.
void drawBall(QPainter& p, const QColor& base, int x0, int y0, int w, int h, int fx, int fy, bool stopAfterCentre)
{
  // Half the diagonal sets the number of steps. For 100 by 40, r = sqrt(2500 + 400) cut to 53 and
  // s = 63, so the last ellipse is 53/63 of the way to white. A rectangle under 2 pixels both ways
  // gives r = 0 and must leave before the divisions by r.
  const int r = static_cast<int>(std::sqrt(double((w / 2) * (w / 2) + (h / 2) * (h / 2))));
  const int s = static_cast<int>(1.2 * r);
  if (r == 0) {
    return;
  }
  const int px = w * fx / 5;
  const int py = h * fy / 5;
  for (int k = 0; k <= r; ++k) {
    const QColor c = Legacy::dxfImages::Shade(base, Qt::white, k, s);
    p.setPen(c);
    p.setBrush(c);
    // The sides move linearly: at k = 0 the ellipse fills the rectangle, at k = r left and right
    // meet at px. The large dark ellipses have to come first, or they would cover the small bright
    // ones.
    const int left = k * px / r;
    const int top = k * py / r;
    const int right = w - k * (w - px) / r;
    const int bottom = h - k * (h - py) / r;
    // This QRect constructor includes both corners, hence the - 1 on the right and bottom.
    p.drawEllipse(QRect(QPoint(x0 + left, y0 + top), QPoint(x0 + right - 1, y0 + bottom - 1)));
    if (stopAfterCentre && left > 3 * (w / 10) && top > 3 * (h / 10)) {
      return;
    }
  }
}

bool isTransparent(const QImage& img, int x, int y, QRgb transparent)
{
  // Outside counts as transparent, so a border pixel is not taken for an edge because of a
  // neighbour that does not exist.
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) {
    return true;
  }
  return img.pixel(x, y) == transparent;
}

} // namespace Internal::dxfButtonImages

namespace Legacy::dxfImages {

QImage ColorButtonFace(const QSize& size, const QColor& color, bool pressed)
{
  QImage img(size, QImage::Format_RGB32);
  const QColor base = Shade(color, Qt::black, 2, 5);
  img.fill(base);
  QPainter p(&img);
  const int w = size.width();
  const int h = size.height();
  Internal::dxfButtonImages::drawBall(p, base, 0, 0, w, h, 1, 1, pressed);
  // The second ball lies over the first, inset by a tenth, with its bright point at 4/5 instead of
  // 1/5. At 100 by 40 it spans (10, 4) to (90, 36) and converges on (74, 29).
  if (pressed) {
    const int ix = w / 10;
    const int iy = h / 10;
    Internal::dxfButtonImages::drawBall(p, base, ix, iy, w - 2 * ix, h - 2 * iy, 4, 4, false);
  }
  return img;
}

QRegion PictureButtonRegion(const QImage& glyph)
{
  if (glyph.isNull()) {
    return QRegion();
  }
  // RGB32 drops alpha, so colour equality alone decides: a pixel inside the glyph with the
  // corner's colour is a hole.
  const QImage img = glyph.convertToFormat(QImage::Format_RGB32);
  const QRgb transparent = img.pixel(0, 0);
  QList<QPolygon> polygons;
  QList<QPolygon> topTriangles;
  int topRow = -1;
  for (int y = 0; y < img.height() && polygons.size() < MaxRegionPolygons; ++y) {
    int x = 0;
    while (x < img.width()) {
      if (img.pixel(x, y) == transparent) {
        ++x;
        continue;
      }
      const int x0 = x;
      while (x < img.width() && img.pixel(x, y) != transparent) {
        ++x;
      }
      if (x >= img.width()) {
        break; // a run reaching the right edge gives no polygon
      }
      const int x1 = x;
      // The row loop tests the limit only between rows; this test holds it within a row of many
      // runs.
      if (polygons.size() >= MaxRegionPolygons) {
        break;
      }
      // Each run is widened so that the edge pixels around it stay inside the mask. Pixels 3 to 5
      // of row 4 give x0 = 3 and x1 = 6, and corners (2, 3) and (7, 6).
      polygons.append(QPolygon({QPoint(x0 - 1, y - 1), QPoint(x1 + 1, y - 1), QPoint(x1 + 1, y + 2),
                                QPoint(x0 - 1, y + 2)}));
      // Only the first row that yields a polygon gets triangles above its runs; for the run above
      // that is (3, 2), (6, 2), (6, 4).
      if (topRow < 0 || topRow == y) {
        topRow = y;
        topTriangles.append(QPolygon({QPoint(x0, y - 2), QPoint(x1, y - 2), QPoint(x1, y), QPoint(x0, y - 2)}));
      }
    }
  }
  QRegion region;
  for (const QPolygon& poly : std::as_const(polygons)) {
    region += QRegion(poly, Qt::WindingFill);
  }
  for (const QPolygon& poly : std::as_const(topTriangles)) {
    region += QRegion(poly, Qt::WindingFill);
  }
  return region;
}

QList<TdxfPoint> PictureButtonEdgePoints(const QImage& glyph)
{
  QList<TdxfPoint> points;
  if (glyph.isNull()) {
    return points;
  }
  const QImage img = glyph.convertToFormat(QImage::Format_RGB32);
  const QRgb transparent = img.pixel(0, 0);
  using Internal::dxfButtonImages::isTransparent;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (img.pixel(x, y) != transparent) {
        continue;
      }
      TdxfPoint pt;
      pt.x = static_cast<qint16>(x);
      pt.y = static_cast<qint16>(y);
      // The down-right test comes first, so a pixel between two glyph parts becomes kind 3. A lone
      // glyph pixel at (5, 5) makes (4, 4) kind 3 and (6, 6) kind 2, while (5, 4) stays kind 1.
      if (!isTransparent(img, x + 1, y + 1, transparent)) {
        pt.kind = 3;
      } else if (!isTransparent(img, x - 1, y - 1, transparent)) {
        pt.kind = 2;
      }
      points.append(pt);
    }
  }
  return points;
}

} // namespace Legacy::dxfImages

namespace Internal::dxfButtonImages {

enum class Image { Normal, Pressed, Hover };

// Drops writes outside the image, which paintEdges makes when a border point also colours its
// neighbours.
void setPixel(QImage& img, int x, int y, const QColor& c)
{
  if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) {
    img.setPixelColor(x, y, c);
  }
}

void paintEdges(QImage& img, const QList<Legacy::TdxfPoint>& points, Legacy::TdxfButtonStyle style, Image which,
                const QColor& color)
{
  const QColor gray(128, 128, 128);
  for (const Legacy::TdxfPoint& pt : points) {
    const int x = pt.x;
    const int y = pt.y;
    // In a picture drawn shifted by (1, 1), the gap belonging to this point lies at (x + 1, y +
    // 1), so both places are blackened.
    auto blackPair = [&] {
      setPixel(img, x, y, Qt::black);
      setPixel(img, x + 1, y + 1, Qt::black);
    };
    switch (style) {
    case Legacy::dxfFlat:
    case Legacy::dxfHighlight:
      // Plain points take the button colour, and so do all points of a flat button at rest.
      // Otherwise white up-left and gray down-right of the glyph make it look raised; the pressed
      // image turns this round with black up-left and white down-right.
      if (pt.kind == 1 || (style == Legacy::dxfFlat && which == Image::Normal)) {
        setPixel(img, x, y, color);
      } else if (which == Image::Pressed) {
        pt.kind == 2 ? setPixel(img, x, y, Qt::white) : blackPair();
      } else {
        setPixel(img, x, y, pt.kind == 2 ? gray : QColor(Qt::white));
      }
      break;
    case Legacy::dxfNormal:
      if (which == Image::Pressed && pt.kind == 3) {
        blackPair();
      } else {
        setPixel(img, x, y, color);
      }
      break;
    case Legacy::dxfRaised:
      if (which == Image::Pressed) {
        setPixel(img, x + 1, y + 1, color);
      } else if (pt.kind == 1) {
        setPixel(img, x, y, color);
      } else if (pt.kind == 2) {
        setPixel(img, x, y, Qt::black);
        setPixel(img, x - 1, y, Qt::black);
        setPixel(img, x, y - 1, Qt::black);
        setPixel(img, x - 1, y - 1, Qt::black);
      }
      break;
    }
  }
}

// Colours the pixels whose x + y is even (0, 2, 4 in row 0; 1, 3, 5 in row 1) and keeps the
// others, so what was drawn before shows through.
void checkerboard(QImage& img, const QColor& c)
{
  for (int y = 0; y < img.height(); ++y) {
    for (int x = (y % 2); x < img.width(); x += 2) {
      img.setPixelColor(x, y, c);
    }
  }
}

} // namespace Internal::dxfButtonImages

namespace Legacy::dxfImages {

PictureImages PictureButtonImages(const QImage& glyph, TdxfButtonStyle style, const TdxfDither& dither,
                                  const QColor& color)
{
  using namespace Internal::dxfButtonImages;
  PictureImages out;
  if (glyph.isNull()) {
    return out;
  }
  const QImage g = glyph.convertToFormat(QImage::Format_RGB32);
  const QList<TdxfPoint> points = PictureButtonEdgePoints(g);
  const QPoint plainOffset = style == dxfRaised ? QPoint(-1, -1) : QPoint(0, 0);
  auto base = [&](const QPoint& offset) {
    QImage img(g.size(), QImage::Format_RGB32);
    img.fill(color);
    QPainter p(&img);
    p.drawImage(offset, g);
    return img;
  };
  out.normal = base(plainOffset);
  paintEdges(out.normal, points, style, Image::Normal, color);
  if (style == dxfFlat) {
    out.hover = base(plainOffset);
    paintEdges(out.hover, points, style, Image::Hover, color);
  }
  // With a valid colour, dxfFill and dxfDither replace the glyph altogether. The last branch keeps
  // it, shifted by (1, 1), and lays the checkerboard over it only for dxfDitherBlend.
  if (dither.Color.isValid() && dither.Style == dxfFill) {
    out.pressed = QImage(g.size(), QImage::Format_RGB32);
    out.pressed.fill(dither.Color);
  } else if (dither.Color.isValid() && dither.Style == dxfDither) {
    out.pressed = QImage(g.size(), QImage::Format_RGB32);
    out.pressed.fill(color);
    checkerboard(out.pressed, dither.Color);
  } else {
    out.pressed = base(QPoint(1, 1));
    if (dither.Color.isValid()) {
      checkerboard(out.pressed, dither.Color);
    }
  }
  // Edges follow the dither, which would otherwise overwrite them.
  paintEdges(out.pressed, points, style, Image::Pressed, color);
  return out;
}

} // namespace Legacy::dxfImages
