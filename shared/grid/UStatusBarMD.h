#pragma once
// TUStatusBarMD: a status bar for a master and a detail data source, five
// panels (widths 125, 125, 20, 125, 125): master count, master current, a
// gap, detail count, detail current. The bar is a listener of each data
// source (TDataChangeHook) from SetDataSource until it lets the source go or
// is destroyed; the form's own handlers of the source are left alone.
//
// UpdateCountPanels is the text rule shared with the older TUStatusBarSec:
// in browse state the count panel is "label count"; the current panel is
// empty while filtered, "label recno - редакция" while edited, "Добавяне на
// елемент" while inserted, else "label recno" when there are records.

#include "DataSource.h"
#include "corvex_global.h"

#include <QPointer>
#include <QStatusBar>

class QLabel;

// Applies the rule to the two texts; an inactive data set leaves them unchanged,
// a missing one clears them.
CORVEX_EXPORT void UpdateCountPanels(const DataSet* dataSet, const QString& countLabel, const QString& currentLabel,
                                     QString& countText, QString& currentText);

// The status bars' one binding to a data source: a listener of the data
// source (DataSource::addListener), so the form's own handler (onDataChange)
// is never replaced and any number of bars can listen and go away in any
// order. refresh runs on every event and, unless stateChanged is given, on
// every state change; stateChanged runs instead on state changes when given.
class CORVEX_EXPORT TDataChangeHook {
public:
  TDataChangeHook() = default;
  ~TDataChangeHook() { Release(); }
  TDataChangeHook(const TDataChangeHook&) = delete;
  TDataChangeHook& operator=(const TDataChangeHook&) = delete;
  void Hook(const QObject* context, DataSource* source, std::function<void()> refresh,
            std::function<void()> stateChanged = {});
  void Release();
  DataSource* Source() const { return source_; }

private:
  QPointer<DataSource> source_;
  int listenerId_ = 0;
};

class CORVEX_EXPORT TUStatusBarMD : public QStatusBar {
  Q_OBJECT
public:
  explicit TUStatusBarMD(QWidget* parent = nullptr);
  ~TUStatusBarMD() override;

  QString MasterCountText = QStringLiteral("Основа брой:");
  QString MasterCurrentText = QStringLiteral("Основа текущ:");
  QString DetailCountText = QStringLiteral("Детайли брой:");
  QString DetailCurrentText = QStringLiteral("Детайли текущ:");

  void SetDataSource(DataSource* source);
  void SetDataSourceDet(DataSource* source);
  DataSource* GetDataSource() const { return master_.Source(); }
  DataSource* GetDataSourceDet() const { return detail_.Source(); }
  QString PanelText(int index) const;
  QLabel* Panel(int index) const { return panels_[index]; }

  void UpdateMaster();
  void UpdateDetail();

private:
  void updatePanels(const TDataChangeHook& hook, const QString& countLabel, const QString& currentLabel, int first);
  QLabel* panels_[5];
  TDataChangeHook master_;
  TDataChangeHook detail_;
};
