#pragma once
// Unit TestU: a plain modal window that shows any data set in the data grid,
// for inspecting intermediate results while developing. Called from code
// only: ShowTestQuery and ShowTestPackQuery run the SQL text they are given,
// so no user's menu ever reaches them.
//
// TTest ("Test", client area 775 x 512): a raised top panel 41 high with the
// button "Изход" at its right, the grid QorDBGrid1 over DataSource1 and the
// status bar UStatusBarSec1 (two panels of 125, "Брой записи:", "Текущ
// запис:", no navigator). Each Show* creates the window, shows it modally and
// frees it when it closes; the caller's data set stays open.

#include "corvex_global.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class DataSet;
class DataSource;
class QFrame;
class QPushButton;
class TQorDBGrid;
class TUStatusBarSec;

class CORVEX_EXPORT TTest : public QDialog {
  Q_OBJECT
public:
  explicit TTest(QWidget* owner = nullptr);
  ~TTest() override;

  QFrame* Panel1;
  QPushButton* btnClose;
  DataSource* DataSource1;
  TQorDBGrid* QorDBGrid1;
  TUStatusBarSec* UStatusBarSec1;
};

CORVEX_EXPORT void ShowTest(DataSet* dataSet);
// Every field made visible and labelled by its name first.
CORVEX_EXPORT void ShowTestAll(DataSet* dataSet);
// Every field made visible and its label cleared first (titles by name).
CORVEX_EXPORT void ShowTestAllNoLabels(DataSet* dataSet);
// The result of sql on the connection; an error opening it reaches the caller.
CORVEX_EXPORT void ShowTestQuery(const QSqlDatabase& connection, const QString& sql);
CORVEX_EXPORT void ShowTestPackQuery(const QString& sql);
