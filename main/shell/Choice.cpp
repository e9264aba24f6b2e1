/*
 * Builds a modal chooser over a data set handed in by the caller and turns the grid's selection
 * into bookmarks. Buttons, grid and status bar share that one data set: a button moves its cursor,
 * the grid's data source signals the move, and the two labels are rewritten. The stored layout is
 * loaded once, at the first show, and saved on closing only if it was loaded. Reading several
 * selected rows moves the same cursor and then puts it back.
 */
#include "Choice.h"

#include "DataModules.h"
#include "DataSet.h"
#include "DataSource.h"
#include "FindFirstNextAdv.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "SmallDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

// The navigation buttons keep the raw dsChoice pointer, so the data set has to exist for as long
// as they can be clicked.
TChoice::TChoice(DataSet* dsChoice, QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("Choice"));
  Grid = new Legacy::TQorDBGrid(this);
  Grid->setObjectName(QStringLiteral("QorDBGrid1"));
  Grid->SetDataSet(dsChoice);
  Grid->SetColumns({});
  Grid->SetReadOnly(true);
  connect(Grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(Grid);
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
    // The member pointer is copied under a new name, because C++17 does not let a lambda capture a
    // structured binding. A click on a closed data set does nothing.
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
  layout->addWidget(FindFirstNextAdv1);
  layout->addLayout(nav);
  layout->addWidget(Grid, 1);
  layout->addWidget(status);
  connect(Grid->Model()->dataSource(), &DataSource::scrolled, this, &TChoice::UpdateStatus);
  connect(Grid->Model()->dataSource(), &DataSource::dataSetChanged, this, &TChoice::UpdateStatus);
  // The two signals report later changes only, so the labels are filled once here for a data set
  // that is already open.
  UpdateStatus();
  resize(480, 400);
  StoreForm1 = new Legacy::TStoreForm(this);
  StoreForm1->SaveOptions = (1u << Legacy::soForm) | (1u << Legacy::soFields) | (1u << Legacy::soFindFirstNextAdv);
}

void TChoice::showEvent(QShowEvent* event)
{
  if (!layoutLoaded_) {
    layoutLoaded_ = true;
    StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
  QDialog::showEvent(event);
}

void TChoice::done(int result)
{
  if (layoutLoaded_) {
    StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
  QDialog::done(result);
}

void TChoice::setMultiSelect(bool on)
{
  Grid->SetMultiSelectOption(on);
  // SelectedRows() needs whole-row selection: the selection model's selectedRows() returns only
  // rows selected across all columns.
  Grid->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  Grid->selectionModel()->clearSelection();
}

QList<Bookmark> TChoice::SelectedRows() const
{
  DataSet* ds = Grid->GetDataSet();
  std::set<int> rows;
  for (const QModelIndex& index : Grid->selectionModel()->selectedRows()) {
    rows.insert(index.row());
  }
  QList<Bookmark> marks;
  const int current = ds->recNo();
  for (int row : rows) {
    // Grid rows count from 0 and records from 1. With rows 4 and 1 selected, the sorted set gives
    // 1, 4, so the bookmarks are taken at records 2 and 5; the cursor then returns to the record
    // it started on.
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
  const DataSet* ds = Grid->GetDataSet();
  const bool browsing = ds && ds->active() && !ds->isEmpty();
  CountPanel->setText(browsing ? QStringLiteral("Брой записи: %1").arg(ds->recordCount()) : QString());
  CurrentPanel->setText(browsing ? QStringLiteral("Текущ запис: %1").arg(ds->recNo()) : QString());
}
