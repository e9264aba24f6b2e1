#pragma once
// TAppList ("Списък приложения"): the modal list of the applications the
// main program hands over, one row each; views any of them read-only,
// writes them into the agency's batch files, checks them through the
// agency's service, prints them and prints cover list 12.
//
// The grid is the system's read-only TQorDBGrid (find form, filters,
// sorting, row marks, its menu on Ctrl+right click) with its status bar,
// wired in WireGrid().

#include "DataSetTableModel.h"
#include "quillon_global.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class MemDataSet;
class QAction;
class QMenu;
class DataSource;
class TQorDBGrid;
class QToolButton;
class TUStatusBarSec;

// The print job of a PrintApplications text, and the cover list 12 form
// (HeadInfo, counts of kinds 9, 10, 11); registered by the print part.
using TApplicationsPrintJob = std::function<void(const QString& printApplicationsXml)>;
using TApp12Opener = std::function<void(QWidget* owner, const QString& headInfo, const std::array<int, 3>& counts)>;
QUILLON_EXPORT TApplicationsPrintJob SetApplicationsPrintJob(TApplicationsPrintJob job);
QUILLON_EXPORT TApp12Opener SetApp12Opener(TApp12Opener opener);
// Hands the document to the registered print job (nothing when none is).
QUILLON_EXPORT void RunApplicationsPrintJob(const QString& printApplicationsXml);

class QUILLON_EXPORT TAppList : public QDialog {
  Q_OBJECT
public:
  TAppList(QWidget* owner, QList<QStringList>& list, const QString& dir);
  ~TAppList() override;

  MemDataSet* Rows() const { return rows_.get(); }
  TQorDBGrid* QorDBGrid1() const { return grid_; }
  TUStatusBarSec* StatusBar() const { return statusBar_; }
  QAction* NView() const { return nView_; }

  // Fills the rows (taking the information lines out of the list).
  void FormShow();
  void btnSaveToFileClick();
  void TntBitBtn1Click();
  void btnPrintAllClick();
  void btnPrintApp12Click();
  void NViewClick();
  void NPrintClick();
  void PopupMenu1Popup();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void WireGrid();
  void SendRows(const QString& mode);
  void PrintRows(bool chosenOnly);
  QString HeadInfo() const;

  QList<QStringList>& list_;
  QString dir_;
  bool busy_ = false;
  bool filled_ = false;
  std::unique_ptr<MemDataSet> rows_;
  DataSetTableModel* model_ = nullptr;
  DataSource* source_ = nullptr;
  TQorDBGrid* grid_ = nullptr;
  TUStatusBarSec* statusBar_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* nView_ = nullptr;
};

// The list window as the library's list opener.
QUILLON_EXPORT void ShowAppList(QList<QStringList>& list, const QString& dir, const QIcon* icon);
