/*
 * Calculates where the choice pop-up and its parts go, using plain arithmetic on the input and
 * touching no widget. Compute first settles the size, from the record count in simple view or else
 * from the columns, then Place positions the form on the desktop. The below flag that Place sets
 * decides on which side the edit, the grid and the cut-out of the region lie, so it must run
 * before them.
 */
#include "QorChoiceLayout.h"

#include <algorithm>
#include <cstdlib>

namespace QorChoiceLayout {

int CalcFormWidth(const std::vector<int>& columnWidths, int scrollBarWidth)
{
  if (columnWidths.empty())
    return 380;
  // Each column takes one pixel more than its width: columns of 100 and 50 with a scroll bar of 17
  // give 17 + 15 + 101 + 51 = 184.
  int w = scrollBarWidth + 15;
  for (int c : columnWidths)
    w += c + 1;
  return w;
}

QPoint Place(const TWinRect& rect, const QSize& form, const QRect& desktop, bool& below)
{
  int top;
  // On a desktop 1000 high starting at 0, a form 200 high for a rect from 900 to 920 does not fit
  // below, so its top is 920 - 200 = 720.
  if (desktop.height() - std::abs(desktop.top()) < rect.Top + form.height()) {
    top = rect.Bottom - form.height();
    below = false;
  } else {
    top = rect.Top;
    below = true;
  }
  const int r = desktop.width() - std::abs(desktop.left()) - 3;
  int left;
  // The form is aligned to the rect's right edge if that fits, else to the desktop's.
  if (r < rect.Left + form.width())
    left = (r < rect.Right || rect.Right - form.width() < 3) ? r - form.width() : rect.Right - form.width();
  else
    left = rect.Left;
  if (left < desktop.left() + 3)
    left = desktop.left() + 3;
  return {left, top};
}

QPolygon Region(const TWinRect& rect, int buttonsWidth, const QRect& form, bool below)
{
  const int w = rect.Width() - buttonsWidth + 1;
  const int h = rect.Height() + 1;
  const int x = rect.Left - form.left() + 1;
  const int fw = form.width();
  const int fh = form.height();
  QPolygon p;
  if (below)
    p << QPoint(0, h - 1) << QPoint(x, h - 1) << QPoint(x, 0) << QPoint(x + w - 2, 0) << QPoint(x + w - 2, h - 1)
      << QPoint(fw, h - 1) << QPoint(fw, fh) << QPoint(0, fh);
  else
    p << QPoint(0, fh - h + 1) << QPoint(x, fh - h + 1) << QPoint(x, fh) << QPoint(x + w - 2, fh)
      << QPoint(x + w - 2, fh - h + 1) << QPoint(fw, fh - h + 1) << QPoint(fw, 0) << QPoint(0, 0);
  return p;
}

TQorChoiceLayout Compute(const TQorChoiceLayoutInput& in)
{
  TQorChoiceLayout out;
  const int h = in.rect.Height();
  const int w = in.rect.Width();
  QSize size = in.designed;
  if (in.simpleView) {
    // An empty list still gets one row. Five records of 20 with h 22 and a designed height of 300
    // give 122 in XP style, which holds all rows, so the scroll bar is suppressed.
    size.setHeight(std::min(in.designed.height(), std::max(1, in.recordCount) * in.rowHeight + h) +
                   (in.xpStyle ? 0 : 2));
    size.setWidth(w);
    if (in.recordCount * in.rowHeight > size.height() - h) {
      out.firstColumnWidth = size.width() - in.scrollBarWidth - 2;
    } else {
      out.suppressScrollBar = true;
      out.firstColumnWidth = size.width() - 2;
    }
    if (!in.xpStyle)
      out.firstColumnWidth -= 2;
  } else {
    size.setWidth(std::min(std::max(CalcFormWidth(in.columnWidths, in.scrollBarWidth), w), in.desktop.width() - 6));
  }
  bool below = true;
  out.form = QRect(Place(in.rect, size, in.desktop, below), size);
  out.below = below;
  out.edit = QRect(in.rect.Left - out.form.left() + 2, below ? 2 : size.height() - h + 2, w - in.buttonsWidth - 1, h - 1);
  out.grid = QRect(0, below ? h : 0, size.width(), size.height() - h);
  out.region = Region(in.rect, in.buttonsWidth, out.form, below);
  return out;
}

} // namespace QorChoiceLayout
