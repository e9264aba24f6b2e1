#pragma once
// Pictures and shapes of the owner-drawn buttons (dxfButtons.h), kept apart
// from the widgets so that they can be computed and checked without a window.
//
// Colour button: a shaded ball (normal and pressed face) and an elliptical
// window region. Picture button: a region shaped like the glyph (runs of
// non-transparent pixels), the edge points around the glyph and the three
// images (normal, pressed, hover) with the edge effect of the chosen style.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QSize>

namespace Legacy {

enum TdxfButtonLayout { dxfGlyphLeft, dxfGlyphRight, dxfGlyphTop, dxfGlyphBottom };
enum TdxfButtonStyle { dxfFlat, dxfHighlight, dxfNormal, dxfRaised };
enum TdxfDitherStyle { dxfFill, dxfDither, dxfDitherBlend };

// Dither of the picture button's pressed image; an invalid Color stands for clNone.
struct TdxfDither {
  TdxfDitherStyle Style = dxfFill;
  QColor Color;
};

// One edge point of a picture button's glyph: kind 1 plain, 2 lit (the pixel
// up-left is part of the glyph), 3 shaded (the pixel down-right is).
struct TdxfPoint {
  qint16 x = 0;
  qint16 y = 0;
  quint8 kind = 1;
};

namespace dxfImages {

// c1 + a * (c2 - c1) / b per channel, truncated.
QColor Shade(const QColor& c1, const QColor& c2, int a, int b);

// The colour button's window region: the ellipse from (-1,-1) to (w+1,h+1);
// empty when the button's own Visible flag is off.
QRegion ColorButtonRegion(const QSize& size, bool visible);

// The colour button's face, normal or pressed, at the control's size.
QImage ColorButtonFace(const QSize& size, const QColor& color, bool pressed);

// Most polygons a picture button's region is built from; further runs are left out.
inline constexpr int MaxRegionPolygons = 2500;

// Region shaped like the glyph (transparent colour: its top-left pixel).
QRegion PictureButtonRegion(const QImage& glyph);

// Every transparent pixel of the glyph with its kind.
QList<TdxfPoint> PictureButtonEdgePoints(const QImage& glyph);

struct PictureImages {
  QImage normal;
  QImage pressed;
  QImage hover; // only for dxfFlat
};

// The three images of a picture button; color is the button's (parent's) colour.
PictureImages PictureButtonImages(const QImage& glyph, TdxfButtonStyle style, const TdxfDither& dither,
                                  const QColor& color);

} // namespace dxfImages
} // namespace Legacy
