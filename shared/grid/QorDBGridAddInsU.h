#pragma once
// The grid's add-ins: procedures of outside libraries offered in the grid's
// "Допълнителни функционалности" sub-menu (and, when asked, in its context
// menu), and the dialog "Описание на Допълнителни функционалности" in which
// an administrator describes them.
//
// A library named by a database row is loaded only from the program folder's
// AddIns folder, and only when its base (the first eight characters of the
// add-in's procedure text) is made of letters and digits and followed by "_";
// the library is the base, "_" and the packet's ID.

#include "QorDBGrid.h"
#include "SqlDataSet.h"

#include <QDialog>

class QPushButton;
class TStoreForm;
class TUStatusBarSec;

// The library of an add-in procedure text ("AddIns\<base>_<PacketID>.dll");
// empty when the base is not eight letters or digits followed by "_".
CORVEX_EXPORT QString AddInLibraryName(const QString& addInProcedure);
// The procedure name of an add-in procedure text (from its tenth character on).
CORVEX_EXPORT QString AddInProcedureName(const QString& addInProcedure);

class CORVEX_EXPORT TQorDBGridAddIns : public QDialog {
  Q_OBJECT
public:
  TQorDBGridAddIns(QWidget* owner, int gridID, const QString& uniqueKey);
  ~TQorDBGridAddIns() override;
  // Rows were posted or deleted.
  bool Changed() const { return changed_; }
  // The ellipsis of AddInProcedure: the chooser of add-in procedures.
  void ChooseAddInProcedure();
  void ShowRights();

  SqlDataSet qAddIns;
  SqlDataSet qTypes;
  DataSource dsAddIns;
  TQorDBGrid* grid;
  TUStatusBarSec* statusBar;
  QPushButton* btnExit;
  QMenu* popup;
  QAction* NRights;
  TStoreForm* storeForm;

private:
  int gridID_;
  QString uniqueKey_;
  bool changed_ = false;
};
