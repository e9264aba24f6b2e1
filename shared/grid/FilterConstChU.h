#pragma once
// The filter composer's value picker "Избор": the distinct values of one
// field of a data set in a grid over a memory table, with a find panel bound
// to that grid, a record-count status bar ("Брой записи:", "Текущ запис:")
// and the buttons "Избор" and "Отказ"; a double click in the grid chooses.
// The memory table's one field is a copy of the field's definition (class,
// name, label, size, display format); its rows are the field's non-null values
// in the order of the data set's visible rows, each once (compared exactly).
// The data set is read without moving its cursor.

#include "DataSource.h"
#include "MemDataSet.h"

#include <QDialog>

class QPushButton;
class TFindFirstNext;
class TQorDBGrid;
class TUStatusBarSec;

class CORVEX_EXPORT TFilterConstCh : public QDialog {
  Q_OBJECT
public:
  TFilterConstCh(DataSet* dataSet, const Field* field, QWidget* parent = nullptr);
  ~TFilterConstCh() override;

  // Whether a value is current (the table is not empty).
  bool HasValue() const { return !memConst.isEmpty(); }
  // The current value as the filter text takes it (FilterValueText).
  QString ValueText() const;

  MemDataSet memConst;
  DataSource dsConst;
  TFindFirstNext* FindFirstNext1;
  TQorDBGrid* grdConst;
  TUStatusBarSec* StatusBar;
  QPushButton *btnChoose, *btnCancel;
};
