#pragma once
// The go-to-row dialog "Отиди на ред" and the move it plans.
//
// GoToRowPlan picks the shortest walk to a row: by the difference from the
// current row when that is smaller than both the target number and the rows
// after the target; otherwise from the first row when the target is nearer
// the start; otherwise from the last row.

#include "corvex_global.h"

#include <QDialog>

class QLabel;
class QSpinBox;
class TFlatBtn;

struct TGoToRowMove {
  enum From { Current, First, Last } from = Current;
  int steps = 0; // signed: forward positive
};

CORVEX_EXPORT TGoToRowMove GoToRowPlan(int currentRow, int targetRow, int recordCount);

class CORVEX_EXPORT TGoToRow : public QDialog {
  Q_OBJECT
public:
  explicit TGoToRow(QWidget* parent = nullptr);

  // Count label and the number box's range 1..count, preset to current.
  void SetRows(int recordCount, int currentRow);
  int RowNo() const;

  QSpinBox* SE1;
  QLabel* LabelMax;
  TFlatBtn* BtnOK;
  TFlatBtn* BtnExit;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The message shown instead of the dialog over a filtered data set.
CORVEX_EXPORT QString GoToRowFilteredMessage();

class DataSet;

// The go-to-row command over a data set: over a filtered data set only the
// information GoToRowFilteredMessage(); with more than one record the dialog,
// preset to the current record, and on OK the shortest walk to the row.
CORVEX_EXPORT void GoToRowInGrid(DataSet& dataSet, QWidget* parent = nullptr);

class TQorDBGrid;

// The go-to-row command of the newer grid: the same over the grid's data set,
// the dialog centred on the grid's form.
CORVEX_EXPORT void GoToRowInGrid(TQorDBGrid& grid);
