#pragma once
// TChForm "Избор": shows the data set of DataSource1 (set by the caller) in a
// grid without multi-selection, with a status bar and full navigator; the
// current row is the choice. "Избор" or a double click in the grid closes
// with OK, "Отказ" cancels. In the multi-selection mode (SetMultiChoice) rows
// are marked in the grid and the choice is the marked rows.

#include "QorDBGrid.h"

#include <QDialog>

#include <QStringList>

#include <functional>
#include <memory>

class QPushButton;
class TUStatusBarSec;

class CORVEX_EXPORT TChForm : public QDialog {
  Q_OBJECT
public:
  explicit TChForm(QWidget* parent = nullptr);
  ~TChForm() override;
  // The caller's data set is shown (it stays the caller's).
  void SetDataSet(DataSet* dataSet);
  DataSource* DataSource1() const { return source_.get(); }
  // Switches the grid's marking of rows on (the choice of several rows).
  void SetMultiChoice(bool value);
  // The integer values of the field in the marked rows, in the order they
  // were marked; the current row's alone when none is marked; none for an
  // empty data set. The data set is left on the row it was on.
  QList<int> ChosenValues(const QString& fieldName) const;
  // The same as 1-based row positions, for a data set without a key field.
  QList<int> ChosenPositions() const;
  // The same rows' texts of the field.
  QStringList ChosenTexts(const QString& fieldName) const;
  TQorDBGrid* QorDBGrid1;
  TUStatusBarSec* UStatusBarSec1;
  QPushButton *btnChoice, *btnCancel;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void forEachChosen(const std::function<void(DataSet&)>& visit) const;
  std::unique_ptr<DataSource> source_;
};
