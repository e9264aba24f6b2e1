#pragma once
// The printed text report: the lines of the text table (or any text lines)
// printed one per line in Courier New through the page layer, and the page
// setup it takes from a report's Tunes or from its definition record.
//
// From the Tunes (fonts, or, pap, t, b, l, r; a missing key reads 0): font 8,
// landscape A4 when not set; a margin of 0, below 0 or above its limit
// takes its default (portrait: top 8, bottom 20, left 10, right 10; the
// limit 60 for the bottom, 50 for the rest; landscape: top 10, bottom 10,
// left 8, right 20, the limit 60 for the right). Paper 1 A5, 2 A4, 3 A3 and
// orientation 1 portrait, 2 landscape; other values keep A4 landscape.
// The line height is the font size x 1.7 x 120 / 96 pixels (96 pixels per
// inch), rounded: 17 pixels (4.5 mm) for 8 points.

#include "vaziruv_global.h"

#include "QorPage.h"

#include <QString>
#include <QStringList>

class TSprTunes;

struct VAZIRUV_EXPORT ReportPageSetup {
  int fontSize = 8;
  int orientation = 2; // 1 portrait, 2 landscape
  int paper = 2;       // 1 A5, 2 A4, 3 A3
  int top = 10;
  int bottom = 10;
  int left = 8;
  int right = 20;

  static ReportPageSetup FromTunes(const TSprTunes& tunes);
  static ReportPageSetup FromValues(int fonts, int orientation, int paper, int top, int bottom, int left, int right);
  // The setup of a report that carries a definition record: a font above 6
  // or 8; a margin above its limit takes its default, a zero stays.
  static ReportPageSetup FromDefinition(int fonts, int orientation, int paper, int top, int bottom, int left,
                                        int right);

  // Puts the paper, its orientation and the margins on the canvas.
  void ApplyTo(QorPageCanvas& canvas) const;

  // The line height at 96 pixels per inch.
  int lineHeightPixels() const;
  double lineHeightMm() const;
};

// The lines as printed pages: one text per line at the left margin, as many
// lines per page as fit between the margins; at least one page. Lines wider
// than the page are never cut off: their columns go on in strips as wide as
// the page (cut after a column separator "|" where the table lines have
// one), each strip of the same lines on the page after the one before;
// pagesAcross receives the number of strips (1 when every line fits).
VAZIRUV_EXPORT QorPageDocument PrintTextReport(const QStringList& lines, const ReportPageSetup& setup,
                                               int* pagesAcross = nullptr);
