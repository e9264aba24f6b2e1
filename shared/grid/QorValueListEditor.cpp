/*
 * Shows key and value pairs in a two-column table and can tint the current row. Painting goes
 * through a delegate that asks CellFillColor() for each background, so the tint is computed while
 * drawing and the items' own colours stay unchanged. Switching the highlight off puts a standard
 * delegate in its place.
 */
#include "QorValueListEditor.h"

#include "RGBUtils.h"

#include <QHeaderView>
#include <QPainter>

namespace Internal::QorValueListEditorImpl {

class HighlightDelegate : public QStyledItemDelegate {
public:
  explicit HighlightDelegate(TQorValueListEditor* editor) : QStyledItemDelegate(editor), editor_(editor) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The standard painting runs first and is kept for selected cells. For the others the fill
    // covers it, so the text has to be drawn again on top.
    QStyledItemDelegate::paint(painter, option, index);
    if (option.state & QStyle::State_Selected)
      return;
    painter->fillRect(option.rect, editor_->CellFillColor(index.row(), index.column()));
    // A cell's own text colour (ForegroundRole) wins over the palette's.
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.canConvert<QBrush>() && foreground.value<QBrush>().style() != Qt::NoBrush
                        ? foreground.value<QBrush>().color()
                        : option.palette.color(QPalette::Text));
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
  }

private:
  TQorValueListEditor* editor_;
};

} // namespace Internal::QorValueListEditorImpl

TQorValueListEditor::TQorValueListEditor(QWidget* parent) : QTableWidget(0, 2, parent)
{
  setHorizontalHeaderLabels({QStringLiteral("Ключ"), QStringLiteral("Стойност")});
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->setVisible(false);
  base_ = new QStyledItemDelegate(this);
  own_ = new Internal::QorValueListEditorImpl::HighlightDelegate(this);
  setItemDelegate(own_);
  // Selecting a cell repaints the whole control (the current row moves).
  connect(this, &QTableWidget::currentCellChanged, this, [this] {
    // The tint depends on the current row, so the row just left must be redrawn as well as the new
    // one.
    if (highlight_)
      viewport()->update();
  });
}

void TQorValueListEditor::SetHighlightCurrentRow(bool on)
{
  highlight_ = on;
  setItemDelegate(on ? static_cast<QAbstractItemDelegate*>(own_) : base_);
  viewport()->update();
}

void TQorValueListEditor::SetHighlightCurrentRowDim(int dim)
{
  dim_ = dim;
  viewport()->update();
}

int TQorValueListEditor::InsertRow(const QString& key, const QString& value)
{
  const int r = rowCount();
  insertRow(r);
  setItem(r, 0, new QTableWidgetItem(key));
  setItem(r, 1, new QTableWidgetItem(value));
  return r;
}

// Compares keys exactly, case included, and the first match wins when a key is repeated. A missing
// key and a missing value cell both give an empty string.
QString TQorValueListEditor::Values(const QString& key) const
{
  for (int r = 0; r < rowCount(); ++r)
    if (item(r, 0) && item(r, 0)->text() == key)
      return item(r, 1) ? item(r, 1)->text() : QString();
  return QString();
}

QColor TQorValueListEditor::CellFillColor(int row, int column) const
{
  const QTableWidgetItem* it = item(row, column);
  QColor brush = it && it->background().style() != Qt::NoBrush ? it->background().color()
                                                                 : palette().color(QPalette::Base);
  // The amount is clamped before the cast to a byte, where 300 would otherwise wrap to 44; here it
  // becomes 255, and -5 becomes 0.
  if (highlight_ && row == currentRow())
    brush = DimColor(brush, std::uint8_t(std::clamp(dim_, 0, 255)));
  return brush;
}
