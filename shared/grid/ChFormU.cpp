/*
 * Runs a grid over a data set supplied by the caller and reports which rows were chosen. The grid
 * and status bar reach the data through a DataSource owned by the form, so SetDataSet can change
 * the data without touching the widgets. The three Chosen methods share forEachChosen, which moves
 * the data set from row to row, so the data set must still be open when they are called after
 * closing.
 */
#include "ChFormU.h"

#include "DataSet.h"
#include "DataSetField.h"
#include "QorDialogs.h"
#include "UStatusBarSec.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TChForm::TChForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("ChForm"));
  setWindowTitle(QStringLiteral("Избор"));
  resize(520, 400);
  source_ = std::make_unique<DataSource>(nullptr);
  auto* main = new QVBoxLayout(this);
  QorDBGrid1 = new TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetNewMultiSelect(false);
  QorDBGrid1->SetReadOnly(true);
  QorDBGrid1->SetDataSource(source_.get());
  main->addWidget(QorDBGrid1, 1);
  UStatusBarSec1 = new TUStatusBarSec(this, TUStatusBarSec::GridMode);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->SetQorDBGrid(QorDBGrid1);
  UStatusBarSec1->SetShowDBNavigator(true);
  main->addWidget(UStatusBarSec1);
  auto* buttons = new QHBoxLayout;
  btnChoice = new QPushButton(QStringLiteral("Избор"), this);
  btnChoice->setObjectName(QStringLiteral("btnChoice"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addStretch();
  buttons->addWidget(btnChoice);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  connect(btnChoice, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnChoice);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Mouse events of an item view arrive at its viewport, so a filter on the grid itself would miss
  // the double click.
  QorDBGrid1->viewport()->installEventFilter(this);
}

// The grid is a child widget and is destroyed by the QWidget base, after the member source_ is
// already gone. Detaching it here keeps it from holding a dead data source.
TChForm::~TChForm()
{
  QorDBGrid1->SetDataSource(nullptr);
}

void TChForm::SetDataSet(DataSet* dataSet) { source_->setDataSet(dataSet); }

void TChForm::SetMultiChoice(bool value) { QorDBGrid1->SetNewMultiSelect(value); }

void TChForm::forEachChosen(const std::function<void(DataSet&)>& visit) const
{
  DataSet* ds = source_->dataSet();
  if (!ds || !ds->active() || ds->isEmpty())
    return;
  // With no marks the current row is the choice, so a single choice and an unmarked multiple
  // choice take the same path.
  const BookmarkList* marks = QorDBGrid1->SelectedRows();
  if (!marks || marks->count() == 0) {
    visit(*ds);
    return;
  }
  // Visiting moves the data set's current row, so the starting row is remembered and restored. A
  // mark whose row can no longer be reached is skipped, and the result may then be shorter than
  // the number of marks.
  const Bookmark current = ds->bookmark();
  for (int i = 0; i < marks->count(); ++i)
    if (ds->gotoBookmark(marks->at(i)))
      visit(*ds);
  ds->gotoBookmark(current);
}

QList<int> TChForm::ChosenValues(const QString& fieldName) const
{
  QList<int> values;
  forEachChosen([&](DataSet& ds) { values << ds.fieldByName(fieldName)->asInteger(); });
  return values;
}

QList<int> TChForm::ChosenPositions() const
{
  QList<int> positions;
  forEachChosen([&](DataSet& ds) { positions << ds.recNo(); });
  return positions;
}

QStringList TChForm::ChosenTexts(const QString& fieldName) const
{
  QStringList texts;
  forEachChosen([&](DataSet& ds) { texts << ds.fieldByName(fieldName)->asString(); });
  return texts;
}

bool TChForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == QorDBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
