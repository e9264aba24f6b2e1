/*
 * Shows record counts and positions of a master and a detail data source in a five-panel bar.
 * SetDataSource and SetDataSourceDet bind a TDataChangeHook each; its events call UpdateMaster or
 * UpdateDetail, which pass the present panel texts through UpdateCountPanels and write them back.
 * Because that rule may leave a text as it was, the panels themselves hold the last known state.
 */
#include "UStatusBarMD.h"

#include <QLabel>

void UpdateCountPanels(const DataSet* ds, const QString& countLabel, const QString& currentLabel, QString& countText,
                       QString& currentText)
{
  if (!ds) {
    countText.clear();
    currentText.clear();
    return;
  }
  if (!ds->active()) {
    return;
  }
  // Outside browse state the count keeps its last text, so "Основа брой: 12" stays while a record
  // is edited.
  if (ds->state() == DataSetState::Browse) {
    countText = countLabel + QLatin1Char(' ') + QString::number(ds->recordCount());
  }
  // Tested first, so a filter blanks the current text even during an edit or insert.
  if (ds->filtered()) {
    currentText.clear();
  } else if (ds->state() == DataSetState::Edit) {
    currentText = currentLabel + QLatin1Char(' ') + QString::number(ds->recNo()) + QStringLiteral(" - редакция");
  } else if (ds->state() == DataSetState::Insert) {
    currentText = QStringLiteral("Добавяне на елемент");
  } else if (ds->recordCount() > 0) {
    currentText = currentLabel + QLatin1Char(' ') + QString::number(ds->recNo());
  } else {
    currentText.clear();
  }
}

void TDataChangeHook::Hook(const QObject* context, DataSource* source, std::function<void()> refresh,
                           std::function<void()> stateChanged)
{
  // Drops the earlier listener first; otherwise a second call would leave the bar listening to two
  // sources.
  Release();
  source_ = source;
  if (!source) {
    return;
  }
  // Every event refreshes the texts; state changes (edit, insert, post,
  // cancel) go to stateChanged instead when the bar handles them itself.
  listenerId_ = source->addListener(context, [refresh, stateChanged](DataSource&, DataEvent event) {
    if (event == DataEvent::UpdateRecord) {
      return; // a request to the edits, no change to show
    }
    // Without a stateChanged callback a state change falls through to refresh.
    if (event == DataEvent::StateChange && stateChanged) {
      stateChanged();
    } else {
      refresh();
    }
  });
}

void TDataChangeHook::Release()
{
  // source_ is a QPointer, so a source destroyed earlier reads as null and is not called.
  if (source_) {
    source_->removeListener(listenerId_);
  }
  source_ = nullptr;
  listenerId_ = 0;
}

TUStatusBarMD::TUStatusBarMD(QWidget* parent) : QStatusBar(parent)
{
  setSizeGripEnabled(false);
  const int widths[] = {125, 125, 20, 125, 125};
  for (int i = 0; i < 5; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
    // The widths are the least a panel takes; a longer text ("Детайли текущ:
    // 4 - редакция") widens its panel instead of being cut.
    if (i == 2)
      panels_[i]->setFixedWidth(widths[i]);
    else
      panels_[i]->setMinimumWidth(widths[i]);
    addWidget(panels_[i]);
  }
}

TUStatusBarMD::~TUStatusBarMD()
{
  // The listeners go first, so no event can reach the panels while the bar is being taken down.
  master_.Release();
  detail_.Release();
}

void TUStatusBarMD::SetDataSource(DataSource* source)
{
  master_.Hook(this, source, [this] { UpdateMaster(); });
  // Hooking sends no event by itself, so the texts are brought up to date here.
  UpdateMaster();
}

void TUStatusBarMD::SetDataSourceDet(DataSource* source)
{
  detail_.Hook(this, source, [this] { UpdateDetail(); });
  UpdateDetail();
}

// The index must be 0 to 4; it is not checked.
QString TUStatusBarMD::PanelText(int index) const { return panels_[index]->text(); }

void TUStatusBarMD::updatePanels(const TDataChangeHook& hook, const QString& countLabel, const QString& currentLabel,
                                 int first)
{
  // The old texts go in because UpdateCountPanels may keep them. first is 0 or 3, so the pairs are
  // panels 0 and 1 or 3 and 4, and the gap, panel 2, stays empty.
  QString count = panels_[first]->text();
  QString current = panels_[first + 1]->text();
  UpdateCountPanels(hook.Source() ? hook.Source()->dataSet() : nullptr, countLabel, currentLabel, count, current);
  panels_[first]->setText(count);
  panels_[first + 1]->setText(current);
}

void TUStatusBarMD::UpdateMaster() { updatePanels(master_, MasterCountText, MasterCurrentText, 0); }

void TUStatusBarMD::UpdateDetail() { updatePanels(detail_, DetailCountText, DetailCurrentText, 3); }
