#include "UStatusBarSec.h"

#include <QLabel>

TUStatusBarSec::TUStatusBarSec(QWidget* parent, Mode mode) : QStatusBar(parent), mode_(mode)
{
  setSizeGripEnabled(false);
  for (int i = 0; i < 2; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
    panels_[i]->setFixedWidth(125);
    addWidget(panels_[i]);
  }
}

TUStatusBarSec::~TUStatusBarSec() { hook_.Release(); }

void TUStatusBarSec::SetDataSource(DataSource* source)
{
  hook_.Hook(this, source, [this] { UpdateStatusBar(); });
  UpdateStatusBar();
}

QString TUStatusBarSec::PanelText(int index) const { return panels_[index]->text(); }

void TUStatusBarSec::UpdateStatusBar()
{
  const DataSet* ds = hook_.Source() ? hook_.Source()->dataSet() : nullptr;
  QString count = panels_[0]->text();
  QString current = panels_[1]->text();
  if (!ds || !ds->active()) {
    count.clear();
    current.clear();
  } else {
    UpdateCountPanels(ds, RecordCountText, RecordCurrentText, count, current);
  }
  panels_[0]->setText(count);
  panels_[1]->setText(current);
}
