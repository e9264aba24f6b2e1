#include "Choice.h"

#include "DataSet.h"
#include "DataSetTableModel.h"
#include "FormGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TChoice::TChoice(DataSet* dsChoice, QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("Choice"));
  Grid = new FormGrid(dsChoice, {}, this);
  Grid->setObjectName(QStringLiteral("QorDBGrid1"));
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(Grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  auto* nav = new QHBoxLayout;
  const std::initializer_list<std::tuple<const char*, const char*, void (DataSet::*)()>> moves = {
      {"|<", "Първи запис", &DataSet::first},
      {"<", "Предишен запис", &DataSet::prior},
      {">", "Следващ запис", &DataSet::next},
      {">|", "Последен запис", &DataSet::last}};
  for (const auto& [text, hint, move] : moves) {
    auto* b = new QToolButton(this);
    b->setText(QLatin1String(text));
    b->setToolTip(QString::fromUtf8(hint));
    connect(b, &QToolButton::clicked, this, [dsChoice, m = move] {
      if (dsChoice->active()) {
        (dsChoice->*m)();
      }
    });
    nav->addWidget(b);
  }
  nav->addStretch();
  ChooseButton = new QPushButton(QStringLiteral("Избор"), this);
  ChooseButton->setObjectName(QStringLiteral("ChooseBtn"));
  ChooseButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
  CancelButton->setObjectName(QStringLiteral("CancelBtn"));
  connect(ChooseButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  nav->addWidget(ChooseButton);
  nav->addWidget(CancelButton);
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  CountPanel = new QLabel(this);
  CountPanel->setMinimumWidth(125);
  CurrentPanel = new QLabel(this);
  CurrentPanel->setMinimumWidth(125);
  status->addWidget(CountPanel);
  status->addWidget(CurrentPanel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nav);
  layout->addWidget(Grid, 1);
  layout->addWidget(status);
  connect(Grid->dataModel()->dataSource(), &DataSource::scrolled, this, &TChoice::UpdateStatus);
  connect(Grid->dataModel()->dataSource(), &DataSource::dataSetChanged, this, &TChoice::UpdateStatus);
  UpdateStatus();
  resize(480, 400);
}

void TChoice::setMultiSelect(bool on)
{
  Grid->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<Bookmark> TChoice::SelectedRows() const
{
  DataSet* ds = Grid->dataSet();
  QList<int> rows;
  for (const QModelIndex& index : Grid->selectionModel()->selectedRows()) {
    rows << index.row();
  }
  std::sort(rows.begin(), rows.end());
  QList<Bookmark> marks;
  const int current = ds->recNo();
  for (int row : rows) {
    ds->setRecNo(row + 1);
    marks << ds->bookmark();
  }
  if (current > 0) {
    ds->setRecNo(current);
  }
  return marks;
}

void TChoice::UpdateStatus()
{
  const DataSet* ds = Grid->dataSet();
  const bool browsing = ds && ds->active() && !ds->isEmpty();
  CountPanel->setText(browsing ? QStringLiteral("Брой записи: %1").arg(ds->recordCount()) : QString());
  CurrentPanel->setText(browsing ? QStringLiteral("Текущ запис: %1").arg(ds->recNo()) : QString());
}
