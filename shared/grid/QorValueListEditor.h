#pragma once
// TQorValueListEditor: a key/value list editor (a two-column table, "Ключ"
// and "Стойност") that highlights its current row: while HighlightCurrentRow
// is set, every cell that is not selected is filled again with its brush
// colour, dimmed by HighlightCurrentRowDim (DimColor) in the current row, and
// its text is drawn 2 pixels from its top-left corner. Without it the table
// draws as its base.

#include "corvex_global.h"

#include <QStyledItemDelegate>
#include <QTableWidget>

class CORVEX_EXPORT TQorValueListEditor : public QTableWidget {
  Q_OBJECT
public:
  explicit TQorValueListEditor(QWidget* parent = nullptr);
  bool HighlightCurrentRow() const { return highlight_; }
  void SetHighlightCurrentRow(bool on);
  int HighlightCurrentRowDim() const { return dim_; }
  void SetHighlightCurrentRowDim(int dim);
  // Appends a key with its value; returns the row.
  int InsertRow(const QString& key, const QString& value);
  QString Values(const QString& key) const;
  // The colour a cell is filled with by the highlighting (its own brush when not highlighted).
  QColor CellFillColor(int row, int column) const;

private:
  bool highlight_ = true;
  int dim_ = 50;
  QStyledItemDelegate* base_;
  QStyledItemDelegate* own_;
};
