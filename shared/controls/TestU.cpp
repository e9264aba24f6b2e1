/*
 * Builds a modal window in which one data source feeds both a grid and a status bar, and gives
 * several ways to open it on a data set. The constructor leaves the source empty; ShowTest
 * attaches the data set, runs the dialog and lets the destructor detach it. The other entry points
 * prepare field captions or open a query, then all end in ShowTest.
 */
#include "TestU.h"

#include "DataSource.h"
#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "SqlDataSet.h"
#include "UStatusBarSec.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

TTest::TTest(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("Test"));
  setWindowTitle(QStringLiteral("Test"));
  resize(775, 512);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(41);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* closePanel = new QWidget(Panel1);
  closePanel->setObjectName(QStringLiteral("Panel2"));
  closePanel->setFixedWidth(92);
  btnClose = new QPushButton(QStringLiteral("Изход"), closePanel);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setGeometry(8, 6, 75, 25);
  // Clicking the button leaves keyboard focus where it was, so the grid does not lose it to the
  // tool bar panel.
  btnClose->setFocusPolicy(Qt::NoFocus);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  auto* top = new QHBoxLayout(Panel1);
  top->setContentsMargins(0, 0, 0, 0);
  top->addStretch();
  top->addWidget(closePanel);

  DataSource1 = new DataSource(nullptr, this);
  DataSource1->setObjectName(QStringLiteral("DataSource1"));
  QorDBGrid1 = new TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QFont gridFont(QStringLiteral("Microsoft Sans Serif"));
  gridFont.setPointSize(8);
  QorDBGrid1->setFont(gridFont);
  QFont titleFont(QStringLiteral("MS Sans Serif"));
  titleFont.setPointSize(8);
  QorDBGrid1->horizontalHeader()->setFont(titleFont);
  QorDBGrid1->SetDataSource(DataSource1);

  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->RecordCountText = QStringLiteral("Брой записи:");
  UStatusBarSec1->RecordCurrentText = QStringLiteral("Текущ запис:");
  UStatusBarSec1->SetShowDBNavigator(false);
  UStatusBarSec1->SetDataSource(DataSource1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  // The grid alone has a stretch factor, so it takes up the extra height when the window is
  // resized.
  layout->addWidget(QorDBGrid1, 1);
  layout->addWidget(UStatusBarSec1);
}

// Child objects are deleted by the base class destructor, after this body, so the pointers used
// here are still valid.
TTest::~TTest()
{
  // The grid and the bar let the caller's data set go before the source does.
  UStatusBarSec1->SetDataSource(nullptr);
  QorDBGrid1->SetDataSource(nullptr);
  DataSource1->setDataSet(nullptr);
}

void ShowTest(DataSet* dataSet)
{
  // The form lives on the stack: exec blocks until it closes, then its destructor detaches dataSet
  // before control returns to the caller.
  TTest form;
  form.DataSource1->setDataSet(dataSet);
  form.exec();
}

void ShowTestAll(DataSet* dataSet)
{
  if (dataSet) {
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
      Field* f = dataSet->field(i);
      // These changes are made on the caller's own fields and are not undone when the window
      // closes.
      f->visible = true;
      f->setDisplayLabel(f->fieldName());
    }
  }
  ShowTest(dataSet);
}

void ShowTestAllNoLabels(DataSet* dataSet)
{
  if (dataSet) {
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
      Field* f = dataSet->field(i);
      f->visible = true;
      f->setDisplayLabel(QString());
    }
  }
  ShowTest(dataSet);
}

void ShowTestQuery(const QSqlDatabase& connection, const QString& sql)
{
  // ds owns the result and outlives the window, because the form inside ShowTest is destroyed
  // before this function returns.
  std::unique_ptr<SqlDataSet> ds = CreateAdoDataSetByCommand(connection, sql);
  ShowTest(ds.get());
}

void ShowTestPackQuery(const QString& sql) { ShowTestQuery(PackAdoConnection, sql); }
