#pragma once
// Colour conversions of the grid: TColor numbers, HSL on the 0..240 scale and
// the dimming of the active row.
//
// TColor: a signed 32-bit number. Non-negative values hold red in the low
// byte, green in the second and blue in the third; negative values are system
// colours (0xFF000000 | index), resolved through a palette. clWindow is
// -16777211 (index 5).
//
// Rounding in this unit is to the nearest integer, halves to the even
// neighbour.

#include "corvex_global.h"

#include <QColor>
#include <QPalette>

#include <cstdint>

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clSystemColor = std::int32_t(0xFF000000u);
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;

// The RGB number of a colour (system colours resolved through palette).
CORVEX_EXPORT TColor ColorToRGB(TColor color, const QPalette& palette = QPalette());
CORVEX_EXPORT QColor TColorToQColor(TColor color, const QPalette& palette = QPalette());
CORVEX_EXPORT TColor QColorToTColor(const QColor& color);
inline constexpr TColor RGBColor(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

CORVEX_EXPORT extern int MaxHue; // 239
CORVEX_EXPORT extern int MaxSat; // 240
CORVEX_EXPORT extern int MaxLum; // 240

CORVEX_EXPORT TColor HSLtoRGB(double h, double s, double l);
CORVEX_EXPORT TColor HSLRangeToRGB(int h, int s, int l);
CORVEX_EXPORT void RGBtoHSLRange(TColor color, int& h, int& s, int& l);
CORVEX_EXPORT int GetHValue(TColor color);
CORVEX_EXPORT int GetSValue(TColor color);
CORVEX_EXPORT int GetLValue(TColor color);
// The colour with its luminance lowered by amount steps; unchanged when that
// would go below 0. System colours are resolved through palette first.
CORVEX_EXPORT TColor DimColor(TColor color, std::uint8_t amount, const QPalette& palette = QPalette());
CORVEX_EXPORT QColor DimColor(const QColor& color, std::uint8_t amount);
CORVEX_EXPORT void Clamp(int& value, int min, int max);
struct TRGBTriple {
  std::uint8_t rgbtBlue, rgbtGreen, rgbtRed;
};
// Hue 0..359, saturation and value 0..255.
CORVEX_EXPORT void RGBTripleToHSL(const TRGBTriple& triple, int& h, int& s, int& v);
