#pragma once
// The geometry of the choice pop-up: its size, its place against the
// desktop, the filter edit laid over the calling edit's text area, the list
// grid under it (or over it when there is no room below) and the window
// shape that shows only these two areas. Plain values, so that the pop-up
// and the tests compute the same thing.

#include "corvex_global.h"

#include "ChoiceScreen.h"

#include <QPolygon>
#include <QRect>
#include <QSize>

#include <vector>

struct TQorChoiceLayoutInput {
  TWinRect rect;         // the calling edit's rectangle, screen coordinates
  int buttonsWidth = 0;  // the edit's own buttons, left visible at its right
  bool simpleView = false;
  QRect desktop;
  QSize designed{380, 186};
  std::vector<int> columnWidths; // pixel widths of the list grid's columns
  int scrollBarWidth = 0;
  int rowHeight = 0;     // the list grid's default row height
  int recordCount = 0;
  bool xpStyle = true;   // themes on
};

struct TQorChoiceLayout {
  QRect form;            // the pop-up window, screen coordinates
  bool below = true;     // the list opens below the edit
  QRect edit;            // the filter edit, in the window
  QRect grid;            // the list grid, in the window
  QPolygon region;       // the window's shape (winding fill)
  int firstColumnWidth = -1; // simple view: the first column's width; otherwise -1
  bool suppressScrollBar = false; // simple view: all records fit
};

namespace QorChoiceLayout {

// 380 without columns; else scroll-bar width + 15 + the sum of (width + 1).
CORVEX_EXPORT int CalcFormWidth(const std::vector<int>& columnWidths, int scrollBarWidth);
// The top-left corner and Below for a window of the given size.
CORVEX_EXPORT QPoint Place(const TWinRect& rect, const QSize& form, const QRect& desktop, bool& below);
// The eight points of the window shape.
CORVEX_EXPORT QPolygon Region(const TWinRect& rect, int buttonsWidth, const QRect& form, bool below);
CORVEX_EXPORT TQorChoiceLayout Compute(const TQorChoiceLayoutInput& in);

} // namespace QorChoiceLayout
