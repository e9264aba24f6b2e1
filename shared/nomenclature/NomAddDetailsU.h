#pragma once
// TNomAddDetails: the additional detail panes of one nomenclature, driven as
// a group so that a nomenclature object forwards each of its operations
// (default arrangement, fonts and colours, binding, refresh by master,
// read-only state, state storage) to all of them with one call: a
// join-structure pane (TDriftJoinStr) for every user structure joined to the
// nomenclature, and an add-in pane for every add-in detail registered for it
// (Zorv_AddInDetails), made by a function of an add-in library of the
// current packet. Every group operation handles the join-structure panes
// first, then the add-ins, each in list order.
//
// Lists: join-structure panes for kind 0 (standard nomenclature) with the
// numbers 1, 4, 6, 7, 8, 35, 36, 50, 183 and for kind 1 (user nomenclature);
// add-in panes for kind 0 with the same numbers and for kinds 1 and 2.
//
// An add-in row's Command "prefix_function" names the library "prefix_" +
// PacketID (the binder's name; shown with ".dll") and the function, which is
// looked up only among the libraries already loaded and called with (owner,
// kind, ID); a missing library or function shows its message, and the other
// panes are built. The panes belong to the owner; the add-in objects to this.

#include "corvex_global.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

class DataSet;
class QTabWidget;
class QWidget;
class QorXmlNode;
class TDriftCtrlSet;
class TDriftJoinStr;
class TNomDetailAddIn;

// An entry of DescOrPrintBlank: the pane's caption, its data set and the
// data set's Tag (a join structure's master field).
struct TNomAddDetailBlank {
  QString caption;
  DataSet* dataSet = nullptr;
  int tag = 0;
};

// The function of an add-in library that makes an add-in pane.
using TNomDetailAddInProc = TNomDetailAddIn*(QObject* owner, int nomKind, int nomID);

class CORVEX_EXPORT TNomAddDetails {
public:
  TNomAddDetails(QWidget* owner, int nomKind, int nomID, const QRect& floatRect,
                 const QSqlDatabase& db = QSqlDatabase());
  ~TNomAddDetails();
  TNomAddDetails(const TNomAddDetails&) = delete;
  TNomAddDetails& operator=(const TNomAddDetails&) = delete;

  QWidget* Owner;
  QRect FloatRect;
  int NomKind;
  int NomID;
  std::unique_ptr<std::vector<TDriftJoinStr*>> StructDetails;
  std::unique_ptr<std::vector<std::unique_ptr<TNomDetailAddIn>>> AddInDetails;

  int GetStructDetailsListCount() const;
  int GetAddInDetailsListCount() const;

  // Docks into the page control every pane (All) or only those floating
  // (not placed by a stored layout).
  void DefaultView(bool all, QTabWidget* newDockSite);
  void DefaultAddDriftSettings();
  void PrepareAddDriftSettings(TDriftCtrlSet* dialog);
  void SetAddDriftSettings(TDriftCtrlSet* dialog);
  // A child element per pane, named after it.
  void PrepareVisualSettings(QorXmlNode* node);
  void LoadVisualSettings(const QorXmlNode* node);
  void OpenDataLinks();
  void RefreshDataByMaster(int id);
  void CheckBrowseMode();
  void SetEditOnKeyPress(bool value);
  void SetReadOnlyByMaster(bool value);
  void SaveDriftStoreForm();
  void LoadDriftStoreForm();
  // One entry per pane: its caption and the data set of its blanks.
  void DescOrPrintBlank(QList<TNomAddDetailBlank>& list);

  // The panes in group order (join structures, then the add-ins' forms).
  std::vector<QWidget*> Panes() const;

private:
  void fillStructDetailsList(const QSqlDatabase& db);
  void fillAddInDetailsList(const QSqlDatabase& db);
};
