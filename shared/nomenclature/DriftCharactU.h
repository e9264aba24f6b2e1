#pragma once
// TDriftCharact: the dock pane of a nomenclature window that lists the
// characteristics of the current element as pairs of a kind and a value.
// The hosting object names the three procedures (the rows by master ID, the
// kinds used, the values used with a kind); the kind and value columns
// suggest what was used before and take any typed text as it is. The change
// history opens by the list's procedure: "StokiSelCharact" object 11,
// "SPlanSelCharact" 16, "AParkSelCharact" 22, all of kind 100; restoring from
// the history is not offered for the chart of accounts.
//
// TDriftCharactList is the pane's logic over its data sets, without a window.

#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TQorDBGrid;
class TQorStoredProcDataSet;
class TUStatusBarSec;

class CORVEX_EXPORT TDriftCharactList {
public:
  explicit TDriftCharactList(const QSqlDatabase& db);
  ~TDriftCharactList();

  // The procedures of the rows (one integer parameter, the master ID), of
  // the kinds (none) and of the values (the kind); the rows write back to
  // updateTable by ID.
  void SetProcedures(const QString& rows, const QString& kinds, const QString& values, const QString& updateTable);

  std::unique_ptr<TQorStoredProcDataSet> dsetCharact, dsetKinds, dsetValues;
  int MasterID = 0;
  // Called when a post is refused for an empty kind (the pane selects the column).
  std::function<void()> OnFocusKind;

  // Closes the rows; for an ID other than 0 opens them again for that master
  // with the first two fields hidden and the kind and value labelled, at the
  // first row.
  void RefreshData(int id);
  // Before the value list fills: the values used with the row's kind.
  void PrepareValues();
  // The history object of the rows' procedure, 0 for another procedure.
  int HronObject() const;
  bool HronEnabled() const;
  bool RestoreVisible() const;
  bool RestoreEnabled(int markedRows, bool gridReadOnly) const;
  // The history of the given IDs ("1,2").
  void ShowHron(const QString& ids) const;
  // The restore window for the current row; after a restore the list is
  // refreshed and the restored row is current. True when restored.
  bool Restore();

private:
  void beforePost();
  void newRecord();
};

class CORVEX_EXPORT TDriftCharact : public QWidget {
  Q_OBJECT
public:
  TDriftCharact(QWidget* owner, const QSqlDatabase& db);
  ~TDriftCharact() override;

  TDriftCharactList List;
  void RefreshData(int id) { List.RefreshData(id); }

  void PopupMenu1Popup();
  void NHronClick();
  void NRestoreClick();

  TQorDBGrid* QorDBGrid1;
  TUStatusBarSec* UStatusBarSec1;
  QMenu* PopupMenu1;
  QAction *NHron, *NRestore;

private:
  void wireChoices();
};
