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

namespace Internal::ReportPageSetupImpl {
// Where the strips of lines wider than chars characters begin and end:
// pairs [begin, end) covering 0 .. the widest line. A strip ends, when it
// can, just after a column separator "|" that every table line (a line
// with a "|") has at that place, and the next strip begins with that
// separator again, so no cell is split; otherwise it is cut at the width.
QList<std::pair<qsizetype, qsizetype>> stripsOf(const QStringList& lines, qsizetype chars)
{
  qsizetype widest = 0;
  for (const QString& line : lines)
    widest = std::max(widest, line.size());
  QList<std::pair<qsizetype, qsizetype>> strips;
  chars = std::max<qsizetype>(chars, 2);
  qsizetype begin = 0;
  while (begin < widest) {
    if (widest - begin <= chars) {
      strips.append({begin, widest});
      break;
    }
    qsizetype end = begin + chars;
    for (qsizetype at = begin + chars - 1; at > begin; --at) {
      bool separator = false;
      bool everywhere = true;
      for (const QString& line : lines) {
        if (!line.contains(QLatin1Char('|')) || line.size() <= at)
          continue;
        if (line.at(at) != QLatin1Char('|')) {
          everywhere = false;
          break;
        }
        separator = true;
      }
      if (separator && everywhere) {
        end = at + 1;
        break;
      }
    }
    strips.append({begin, end});
    begin = end == begin + chars ? end : end - 1;
  }
  if (strips.isEmpty())
    strips.append({0, 0});
  return strips;
}
} // namespace Internal::ReportPageSetupImpl

void ReportPageSetup::ApplyTo(QorPageCanvas& canvas) const
{
  canvas.setOrientation(orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
  canvas.setPaper(paper == 1 ? QStringLiteral("A5") : paper == 3 ? QStringLiteral("A3") : QStringLiteral("A4"));
  canvas.setMargins(left, top, right, bottom);
}

QorPageDocument PrintTextReport(const QStringList& lines, const ReportPageSetup& setup, int* pagesAcross)
{
  QorPageCanvas canvas;
  setup.ApplyTo(canvas);
  canvas.setFont(QStringLiteral("Courier New"), setup.fontSize);
  const double step = setup.lineHeightMm();
  const double ascent = canvas.ascent();
  // A line wider than the page is never cut off: its columns go on in
  // strips, each printed on a page of its own after the page of the strip
  // before, for the same lines (the way a wide spreadsheet prints).
  const double room = canvas.page().size.width() - setup.left - setup.right;
  const double charWidth = canvas.textWidth(QStringLiteral("0"));
  const qsizetype chars = charWidth > 0 ? qsizetype(std::floor(room / charWidth + 1e-6)) : 0;
  const QList<std::pair<qsizetype, qsizetype>> strips = stripsOf(lines, chars);
  if (pagesAcross)
    *pagesAcross = int(strips.size());
  // The lines each page holds, top to bottom.
  int perPage = 0;
  for (double top = setup.top; top + step <= canvas.bottomLimit() + 1e-9 || perPage == 0; top += step)
    ++perPage;
  bool first = true;
  for (qsizetype from = 0; first || from < lines.size(); from += perPage) {
    for (const auto& [begin, end] : strips) {
      if (!first)
        canvas.newPage();
      first = false;
      double top = setup.top;
      for (qsizetype i = from; i < lines.size() && i < from + perPage; ++i) {
        canvas.setY(top + ascent);
        const QString part = strips.size() == 1 ? lines.at(i) : lines.at(i).mid(begin, end - begin);
        if (!part.isEmpty())
          canvas.printLeft(part, setup.left);
        top += step;
      }
    }
  }
  return canvas.document();
}
