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
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
  TQorDBGrid* grid_;
};

} // namespace Legacy
