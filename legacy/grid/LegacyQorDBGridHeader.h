#pragma once
// The title row of the legacy grid: captions drawn at 2 pixels from the
// cell's left and top, shortened with "..." when they do not fit (a single
// "." when even that does not), and the sort arrow on the sort column.

#include <QFontMetrics>
#include <QHeaderView>

namespace Legacy {

class TQorDBGrid;

// The caption as it fits in `available` pixels.
QString FitTitleCaption(const QString& caption, const QFontMetrics& metrics, int available);

class TQorDBGridHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit TQorDBGridHeader(TQorDBGrid* grid);

protected:
  // A press on the titles starts a new gesture: only a click that ends a
  // column move or follows a border double click in that same gesture is ignored.
  void mousePressEvent(QMouseEvent* event) override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
  TQorDBGrid* grid_;
};

} // namespace Legacy
