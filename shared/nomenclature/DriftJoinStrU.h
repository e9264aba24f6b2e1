#pragma once
// TDriftJoinStr: the dock pane of a nomenclature window that shows and edits
// the rows of one user structure that belong to the element selected in the
// master (the rows whose master field holds the element's ID). Its columns
// come from the structure's descriptions; a reference field is shown by the
// element's name and chosen from the nomenclature's list or its own chooser
// (TAddNomFieldsQorChoice); a structure with groups shows and checks the
// row's group. Rights: the structure's own edit right (the general one when
// it has none), the master's read-only state and, with groups, the right on
// the current row's group make the grid read-only. Edits are refused
// silently when the Lindorm module refuses them (or is missing, after the
// binder's message).
//
// TDriftJoinStrRows holds the pane's logic over its data sets, without a
// window; the pane wires the grid, its choices and the popup items to it.

#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TAddNomFieldsQorChoice;
class TQorDBGrid;
class TQorStoredProcDataSet;
class TStoreForm;
class TUStatusBarSec;

class CORVEX_EXPORT TDriftJoinStrRows {
public:
  TDriftJoinStrRows(const QSqlDatabase& db, int structID, int masterFieldID);
  ~TDriftJoinStrRows();

  int MasterID = 0;
  int MasterFieldID;
  int StructID;
  bool ReadOnlyRight = false;
  bool ReadOnlyMaster = false;
  bool HasGroups = false;
  std::unique_ptr<TQorStoredProcDataSet> dsetJoinStr, dsetNGroupUN, dsetStrFields;
  // A reference field's list of elements: parameters (return value, type,
  // number, 0, operator, 0, group filter).
  struct TReference {
    QString fieldName;
    std::unique_ptr<TQorStoredProcDataSet> list;
  };
  std::vector<TReference> References;

  // Called when a post is refused for an empty group (select its column) and
  // whenever the read-only state may have changed (the grid follows it).
  std::function<void()> OnFocusGroup;
  std::function<void(bool readOnly)> OnReadOnly;

  QString GroupField() const;
  // Builds the fields once: the group fields with groups, the structure's
  // fields and the reference lists.
  void PrepareFields();
  void RefreshData(int id);
  bool GetReadOnlyRightValue() const;
  void SetReadOnlyRight(bool value);
  void SetReadOnlyMaster(bool value);
  bool CanEditNode(int groupID) const;
  // The grid's read-only state now.
  bool GridReadOnly() const;
  // Posts the current row; a post error naming a check constraint of the
  // structure shows its message and is dropped (false), others are raised.
  bool PostRow();
  // The history of the rows with those IDs ("1,2").
  void ShowHron(const QString& ids) const;
  bool Restore();

private:
  void beforeEdit();
  void beforePost();
  void newRecord();
  void afterPost();
  void prepareGroupInfo();
  void setRowParameters(int mode, int value);
  QSqlDatabase db_;
  bool prepared_ = false;
};

class CORVEX_EXPORT TDriftJoinStr : public QWidget {
  Q_OBJECT
public:
  TDriftJoinStr(QWidget* owner, int structID, int masterFieldID, int nomKind, int nomID,
                const QSqlDatabase& db = QSqlDatabase());
  ~TDriftJoinStr() override;

  TDriftJoinStrRows Rows;
  void PrepareFields();
  void RefreshData(int id) { Rows.RefreshData(id); }
  void SetReadOnlyMaster(bool value) { Rows.SetReadOnlyMaster(value); }
  void SetReadOnlyRight(bool value) { Rows.SetReadOnlyRight(value); }

  void PopupMenu1Popup();
  void NHronClick();
  void NRestoreClick();

  TQorDBGrid* QorDBGrid1;
  TUStatusBarSec* UStatusBarSec1;
  QMenu* PopupMenu1;
  QAction *NHron, *NRestore;
  TStoreForm* StoreForm1;

private:
  std::unique_ptr<TAddNomFieldsQorChoice> choices_;
};
