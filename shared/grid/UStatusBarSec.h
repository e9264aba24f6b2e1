#pragma once
// TUStatusBarSec: the record-count status bar under a grid.
//
// Two builds share this class, chosen by Mode:
//  - DataSourceMode (the main program's older build): bound to a data source
//    (SetDataSource, changeable at run time), two panels 125 wide with
//    RecordCountText + count and RecordCurrentText + record number, following
//    the rule of UpdateCountPanels (UStatusBarMD.h); both panels are cleared
//    while the data set is closed or missing. The bar listens to the data
//    source (DataSource::addListener) until it lets it go or is destroyed.
//  - GridMode (the newer grid's bar with menu button, navigator and user
//    buttons) joins with the newer grid.

#include "UStatusBarMD.h"

class CORVEX_EXPORT TUStatusBarSec : public QStatusBar {
  Q_OBJECT
public:
  enum Mode { DataSourceMode };
  explicit TUStatusBarSec(QWidget* parent = nullptr, Mode mode = DataSourceMode);
  ~TUStatusBarSec() override;

  QString RecordCountText = QStringLiteral("Брой записи:");
  QString RecordCurrentText = QStringLiteral("Текущ запис:");

  Mode BarMode() const { return mode_; }
  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return hook_.Source(); }
  QString PanelText(int index) const;
  QLabel* Panel(int index) const { return panels_[index]; }
  void UpdateStatusBar();

private:
  Mode mode_;
  QLabel* panels_[2];
  TDataChangeHook hook_;
};
