/*
 * Paints the grid's titles and handles presses on them. The style draws an empty header cell
 * first, then the sort arrow goes over it, and the caption comes last, cut to the width the arrow
 * leaves. Sort column, sort state and data set are read from the grid at each paint, so the grid
 * has to repaint the header when they change.
 */
#include "LegacyQorDBGridHeader.h"

#include "LegacyQorDBGrid.h"

#include <QMouseEvent>
#include <QPainter>

namespace Legacy {

// Drops one character at a time until the rest fits with the dots. At 10 pixels per character and
// 60 available, "Quantity" ends as "Qua..."; at 20 even the bare dots are too wide and "." is
// returned.
QString FitTitleCaption(const QString& caption, const QFontMetrics& metrics, int available)
{
  if (metrics.horizontalAdvance(caption) <= available) {
    return caption;
  }
  QString text = caption;
  while (!text.isEmpty()) {
    text.chop(1);
    const QString shortened = text + QStringLiteral("...");
    if (metrics.horizontalAdvance(shortened) <= available) {
      return shortened;
    }
  }
  return QStringLiteral(".");
}

TQorDBGridHeader::TQorDBGridHeader(TQorDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
{
  setSectionsClickable(true);
  setSectionsMovable(true);
  setMinimumSectionSize(1);
}

void TQorDBGridHeader::mousePressEvent(QMouseEvent* event)
{
  grid_->ignoreTitleClick_ = false;
  QHeaderView::mousePressEvent(event);
}

void TQorDBGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = rect;
  opt.section = logicalIndex;
  // Text and sort indicator are cleared so that the style does not draw its own under those
  // painted below.
  opt.text.clear();
  opt.sortIndicator = QStyleOptionHeader::None;
  style()->drawControl(QStyle::CE_Header, &opt, painter, this);
  const bool sortColumn = logicalIndex == grid_->SortColumn() && grid_->SortState() != 0;
  const QString caption = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  painter->save();
  painter->setClipRect(rect);
  DataSet* ds = grid_->GetDataSet();
  // The arrow reaches 14 pixels in from the right edge, so narrower cells go without it.
  if (sortColumn && ds && ds->active() && rect.width() >= 16) {
    const int r = rect.right();
    const int y = rect.top();
    const QColor gray(128, 128, 128);
    if (grid_->SortState() == 1) {
      painter->setPen(gray);
      painter->drawLine(r - 11, y + 5, r - 14, y + 12);
      painter->setPen(Qt::white);
      painter->drawLine(r - 14, y + 12, r - 6, y + 12);
      painter->drawLine(r - 6, y + 12, r - 10, y + 4);
    } else {
      painter->setPen(gray);
      painter->drawLine(r - 6, y + 5, r - 14, y + 5);
      painter->drawLine(r - 14, y + 5, r - 10, y + 13);
      painter->setPen(Qt::white);
      painter->drawLine(r - 9, y + 12, r - 6, y + 5);
    }
  }
  painter->setClipRect(rect.adjusted(1, 1, -1, -1));
  painter->setPen(palette().color(QPalette::ButtonText));
  const QFontMetrics fm(font());
  const QString shown = FitTitleCaption(caption, fm, rect.width() - (sortColumn ? 17 : 4));
  painter->drawText(QRect(rect.left() + 2, rect.top() + 2, rect.width() - 3, rect.height() - 3),
                    Qt::AlignLeft | Qt::AlignTop, shown);
  painter->restore();
}

} // namespace Legacy
