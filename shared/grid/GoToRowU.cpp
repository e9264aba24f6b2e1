/*
 * Asks for a row number and moves a data set there with few steps. GoToRowInGrid checks the data
 * set, runs the dialog, lets GoToRowPlan choose a starting point and then performs the jump and
 * the relative move. The plan itself touches no data, so it can be used apart from the dialog.
 */
#include "GoToRowU.h"

#include "DataSet.h"
#include "FlatBtn.h"
#include "GlobalUMessages.h"
#include "QorDBGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>

#include <cstdlib>

// Rows count from 1. Of 100 rows, 50 to 52 gives Current with +2, 50 to 3 gives First with +2, and
// 50 to 98 gives Last with -2. A current row of 0 or less never yields Current, because the
// difference is then at least the target number.
TGoToRowMove GoToRowPlan(int currentRow, int targetRow, int recordCount)
{
  TGoToRowMove m;
  const int diff = targetRow - currentRow;
  const int afterTarget = recordCount - targetRow;
  if (std::abs(diff) < targetRow && std::abs(diff) < afterTarget) {
    m.from = TGoToRowMove::Current;
    m.steps = diff;
  } else if (targetRow - 1 <= afterTarget) {
    m.from = TGoToRowMove::First;
    m.steps = targetRow - 1;
  } else {
    m.from = TGoToRowMove::Last;
    m.steps = -afterTarget;
  }
  return m;
}

QString GoToRowFilteredMessage() { return QStringLiteral("Търсенето във филтрирана таблица е невъзможно!"); }

TGoToRow::TGoToRow(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("GoToRow"));
  setWindowTitle(QStringLiteral("Отиди на ред"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Въведете номер на ред: "), this), 0, 0);
  SE1 = new QSpinBox(this);
  SE1->setObjectName(QStringLiteral("SE1"));
  SE1->setMinimum(1);
  grid->addWidget(SE1, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Максимален ред: "), this), 1, 0);
  LabelMax = new QLabel(this);
  LabelMax->setObjectName(QStringLiteral("LabelMax"));
  grid->addWidget(LabelMax, 1, 1);
  BtnOK = new TFlatBtn(this, TFlatBtn::Older);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->SetCaption(QStringLiteral("OK"));
  BtnExit = new TFlatBtn(this, TFlatBtn::Older);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  BtnExit->SetCaption(QStringLiteral("Изход"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnExit);
  grid->addLayout(buttons, 2, 0, 1, 2);
  connect(BtnOK, &TFlatBtn::clicked, this, &QDialog::accept);
  connect(BtnExit, &TFlatBtn::clicked, this, &QDialog::reject);
  SE1->installEventFilter(this);
}

void TGoToRow::SetRows(int recordCount, int currentRow)
{
  LabelMax->setText(QString::number(recordCount));
  // The maximum stays at least 1 to match the minimum, and is set before the value because the
  // spin box clamps a value to its range.
  SE1->setMaximum(std::max(1, recordCount));
  SE1->setValue(currentRow);
}

int TGoToRow::RowNo() const { return SE1->value(); }

bool TGoToRow::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == SE1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Takes over text still being typed, so that RowNo returns it after accept.
      SE1->interpretText();
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void GoToRowInGrid(DataSet& dataSet, QWidget* parent)
{
  if (!dataSet.active()) {
    return;
  }
  if (dataSet.filtered()) {
    MessageDlgQor(GoToRowFilteredMessage(), mtInformation, mbOK, 0);
    return;
  }
  const int count = dataSet.recordCount();
  if (count <= 1) {
    return;
  }
  TGoToRow dlg(parent);
  dlg.SetRows(count, dataSet.recNo());
  if (dlg.exec() != QDialog::Accepted) {
    return;
  }
  // The position is read again after the dialog has closed, so the steps count from where the data
  // set stands now.
  const TGoToRowMove m = GoToRowPlan(dataSet.recNo(), dlg.RowNo(), count);
  if (m.from == TGoToRowMove::First) {
    dataSet.first();
  } else if (m.from == TGoToRowMove::Last) {
    dataSet.last();
  }
  // The steps are relative to the row reached by first or last, so this must come after them.
  dataSet.moveBy(m.steps);
}

void GoToRowInGrid(TQorDBGrid& grid)
{
  if (DataSet* ds = grid.GetDataSet()) {
    GoToRowInGrid(*ds, grid.window());
  }
}
