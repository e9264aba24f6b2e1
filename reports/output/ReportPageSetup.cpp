#include "ReportPageSetup.h"

#include "ObjRefU.h"

#include <algorithm>
#include <cmath>

namespace Internal::ReportPageSetupImpl {
// value when it lies in 1..limit, else the default.
int within(int value, int limit, int fallback) { return value > 0 && value <= limit ? value : fallback; }
// value when it is at most limit (zero included; below zero counts as zero), else the default.
int notAbove(int value, int limit, int fallback) { return value > limit ? fallback : std::max(0, value); }
} // namespace Internal::ReportPageSetupImpl

using namespace Internal::ReportPageSetupImpl;

ReportPageSetup ReportPageSetup::FromTunes(const TSprTunes& tunes)
{
  return FromValues(tunes.GetInt(QStringLiteral("fonts")), tunes.GetInt(QStringLiteral("or")),
                    tunes.GetInt(QStringLiteral("pap")), tunes.GetInt(QStringLiteral("t")),
                    tunes.GetInt(QStringLiteral("b")), tunes.GetInt(QStringLiteral("l")),
                    tunes.GetInt(QStringLiteral("r")));
}

namespace Internal::ReportPageSetupImpl {
// The setup with each margin put through fix(value, limit, default) by the
// limits and defaults of the orientation.
template <typename Fix>
ReportPageSetup build(int fontSize, int orientation, int paper, int top, int bottom, int left, int right, Fix fix)
{
  ReportPageSetup s;
  s.fontSize = fontSize;
  const int o = orientation == 0 ? 2 : orientation;
  const int p = paper == 0 ? 2 : paper;
  const bool portrait = o == 1;
  s.top = fix(top, 50, portrait ? 8 : 10);
  s.bottom = fix(bottom, portrait ? 60 : 50, portrait ? 20 : 10);
  s.left = fix(left, 50, portrait ? 10 : 8);
  s.right = fix(right, portrait ? 50 : 60, portrait ? 10 : 20);
  s.orientation = o == 1 || o == 2 ? o : 2;
  s.paper = p >= 1 && p <= 3 ? p : 2;
  return s;
}
} // namespace Internal::ReportPageSetupImpl

ReportPageSetup ReportPageSetup::FromValues(int fonts, int orientation, int paper, int top, int bottom, int left,
                                            int right)
{
  return build(fonts > 0 ? fonts : 8, orientation, paper, top, bottom, left, right, within);
}

ReportPageSetup ReportPageSetup::FromDefinition(int fonts, int orientation, int paper, int top, int bottom, int left,
                                                int right)
{
  return build(fonts > 6 ? fonts : 8, orientation, paper, top, bottom, left, right, notAbove);
}

int ReportPageSetup::lineHeightPixels() const { return int(std::lround(fontSize * 1.7 * 120 / 96.0)); }

double ReportPageSetup::lineHeightMm() const { return lineHeightPixels() * 25.4 / 96.0; }

QorPageDocument PrintTextReport(const QStringList& lines, const ReportPageSetup& setup)
{
  QorPageCanvas canvas;
  canvas.setOrientation(setup.orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
  canvas.setPaper(setup.paper == 1 ? QStringLiteral("A5") : setup.paper == 3 ? QStringLiteral("A3") : QStringLiteral("A4"));
  canvas.setMargins(setup.left, setup.top, setup.right, setup.bottom);
  canvas.setFont(QStringLiteral("Courier New"), setup.fontSize);
  const double step = setup.lineHeightMm();
  const double ascent = canvas.ascent();
  double top = setup.top;
  for (const QString& line : lines) {
    if (top + step > canvas.bottomLimit() + 1e-9 && top > setup.top) {
      canvas.newPage();
      top = setup.top;
    }
    canvas.setY(top + ascent);
    if (!line.isEmpty())
      canvas.printLeft(line, setup.left);
    top += step;
  }
  return canvas.document();
}
