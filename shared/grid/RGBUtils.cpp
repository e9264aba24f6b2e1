/*
 * Converts colours between TColor numbers, QColor and hue, saturation and luminance, and darkens a
 * colour by luminance steps. ColorToRGB comes first wherever a TColor is taken apart, so a
 * negative system number has become plain red, green and blue bytes before the arithmetic starts.
 * Dimming is a round trip: RGBtoHSLRange to whole steps, a subtraction from the luminance, then
 * HSLRangeToRGB back. Both directions read the global scales MaxHue, MaxSat and MaxLum, so
 * changing one between the two halves would shift the colour.
 */
#include "RGBUtils.h"

#include <algorithm>
#include <cmath>

int MaxHue = 239;
int MaxSat = 240;
int MaxLum = 240;

namespace Internal::RGBUtilsImpl {

// Nearest integer, halves to the even neighbour.
int roundEven(double v)
{
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5)
    return int(f) + 1;
  if (diff < 0.5)
    return int(f);
  // Exactly halfway: 2.5 gives 2 and 3.5 gives 4.
  return (std::int64_t(f) % 2 == 0) ? int(f) : int(f) + 1;
}

QPalette::ColorRole systemRole(int index)
{
  switch (index) {
  case 5: return QPalette::Base;          // clWindow
  case 8: return QPalette::Text;          // clWindowText
  case 13: return QPalette::Highlight;    // clHighlight
  case 14: return QPalette::HighlightedText;
  case 15: return QPalette::Button;       // clBtnFace
  case 18: return QPalette::ButtonText;
  case 9: return QPalette::WindowText;    // clCaptionText
  case 24: return QPalette::ToolTipText;  // clInfoText
  case 23: return QPalette::ToolTipBase;  // clInfoBk
  default: return QPalette::Window;
  }
}

double hueChannel(double m1, double m2, double h)
{
  // The thirds added or taken off by HSLtoRGB can push a hue of 0..1 out by less than one turn, so
  // one wrap is enough.
  if (h < 0)
    h += 1;
  if (h > 1)
    h -= 1;
  // Around the circle a channel climbs from m1 to m2 in the first sixth, stays at m2 up to a half,
  // falls back by two thirds and then rests at m1.
  if (6 * h < 1)
    return m1 + (m2 - m1) * h * 6;
  if (2 * h < 1)
    return m2;
  if (3 * h < 2)
    return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

} // namespace Internal::RGBUtilsImpl

using namespace Internal::RGBUtilsImpl;

TColor ColorToRGB(TColor color, const QPalette& palette)
{
  if (color < 0) {
    const QColor c = palette.color(QPalette::Active, systemRole(color & 0xFF));
    return RGBColor(c.red(), c.green(), c.blue());
  }
  return color & 0xFFFFFF;
}

QColor TColorToQColor(TColor color, const QPalette& palette)
{
  const TColor rgb = ColorToRGB(color, palette);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor QColorToTColor(const QColor& color) { return RGBColor(color.red(), color.green(), color.blue()); }

TColor HSLtoRGB(double h, double s, double l)
{
  if (s == 0) {
    const int v = roundEven(MaxLum * l);
    return RGBColor(v, v, v);
  }
  // m2 is the highest channel level and m1 the lowest. For h 0, s 1, l 0.5 they are 1 and 0, which
  // gives red 255 and green and blue 0.
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  const int r = roundEven(255 * hueChannel(m1, m2, h + 1.0 / 3));
  const int g = roundEven(255 * hueChannel(m1, m2, h));
  const int b = roundEven(255 * hueChannel(m1, m2, h - 1.0 / 3));
  return RGBColor(r, g, b);
}

TColor HSLRangeToRGB(int h, int s, int l)
{
  Clamp(s, 0, MaxSat);
  Clamp(l, 0, MaxLum);
  return HSLtoRGB(double(h) / MaxHue, double(s) / MaxSat, double(l) / MaxLum);
}

void RGBtoHSLRange(TColor color, int& h, int& s, int& l)
{
  const TColor rgb = ColorToRGB(color);
  const double r = (rgb & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = ((rgb >> 16) & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double lum = (mx + mn) / 2;
  double hue = 0, sat = 0;
  // Greys keep hue and saturation 0; d would be 0 and could not be divided by.
  if (mx != mn) {
    const double d = mx - mn;
    sat = lum < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    // The strongest channel picks the sector. Pure green gives 2, a third of the circle after the
    // division, so h is 80, s 240 and l 120.
    if (mx == r)
      hue = (g - b) / d;
    else if (mx != g)
      hue = 4 + (r - g) / d;
    else
      hue = 2 + (b - r) / d;
    hue /= 6;
    // Reds leaning to blue come out negative: fuchsia gives -1/6, which becomes 5/6 and h 199.
    if (hue < 0)
      hue += 1;
  }
  h = roundEven(MaxHue * hue);
  s = roundEven(MaxSat * sat);
  l = roundEven(MaxLum * lum);
}

int GetHValue(TColor color)
{
  int h, s, l;
  RGBtoHSLRange(color, h, s, l);
  return h;
}

int GetSValue(TColor color)
{
  int h, s, l;
  RGBtoHSLRange(color, h, s, l);
  return s;
}

int GetLValue(TColor color)
{
  int h, s, l;
  RGBtoHSLRange(color, h, s, l);
  return l;
}

TColor DimColor(TColor color, std::uint8_t amount, const QPalette& palette)
{
  const TColor rgb = ColorToRGB(color, palette);
  int h, s, l;
  RGBtoHSLRange(rgb, h, s, l);
  // The subtraction is done in int, so it can go negative. clNavy has luminance 60: amount 50
  // leaves 10, while amount 70 returns the colour undimmed.
  if (l - amount < 0)
    return rgb;
  return HSLRangeToRGB(h, s, l - amount);
}

QColor DimColor(const QColor& color, std::uint8_t amount)
{
  // Only red, green and blue survive the trip through TColor; the alpha of the input is dropped.
  return TColorToQColor(DimColor(QColorToTColor(color), amount));
}

void Clamp(int& value, int min, int max) { value = std::clamp(value, min, max); }

void RGBTripleToHSL(const TRGBTriple& t, int& h, int& s, int& v)
{
  const int r = t.rgbtRed, g = t.rgbtGreen, b = t.rgbtBlue;
  v = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  // Also catches black, so v is not 0 in the division below.
  if (mn == v) {
    h = 0;
    s = 0;
    return;
  }
  const int d = v - mn;
  // Whole-number division truncates: red 200, green 100, blue 50 give v 200, s 191 and h 20.
  s = int(std::int64_t(d) * 255 / v);
  if (r == v)
    h = 60 * (g - b) / d;
  else if (g == v)
    h = 60 * (b - r) / d + 120;
  else
    h = 60 * (r - g) / d + 240;
  if (h < 0)
    h += 360;
}
