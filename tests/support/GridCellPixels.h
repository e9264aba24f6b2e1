#pragma once
// What a data grid drew into one cell, read from a picture of its viewport:
// the background at a point clear of the text, and the text's ink. Rows are
// model rows (from 0).
#include "QorDBGrid.h"

#include <QImage>

namespace TestSupport {

inline QColor gridCellColor(TQorDBGrid& grid, int row, int column)
{
  const QImage img = grid.viewport()->grab().toImage();
  const QRect r = grid.visualRect(grid.Model()->index(row, column));
  return img.pixelColor(r.right() - 4, r.top() + 3);
}

// The dark pixels of a cell: bold text takes more of them than plain text.
inline int gridCellInk(TQorDBGrid& grid, int row, int column)
{
  const QImage img = grid.viewport()->grab().toImage();
  const QRect r = grid.visualRect(grid.Model()->index(row, column));
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 128)
        ++ink;
  return ink;
}

} // namespace TestSupport
