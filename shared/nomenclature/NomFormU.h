#pragma once
// TNomForm: the one generic nomenclature window. A tool bar (settings,
// sub-details and F2 buttons, "Изход" and a hidden choice panel), three dock
// sites (the left and client TQorDockPanel and a page control at the bottom
// whose docked panes are tabs), a status bar and the settings menu with the
// layout lock. The window keeps its layout, its buttons and the object's
// visual settings per operator through TStoreForm.
//
// The form makes its TNomObject from the factory it is given and drives it
// only through the object's virtual operations, in fixed orders:
//   IncomingInitialization: BeforeInitialization, DuringInitialization, the
//   layout (LoadDriftControls), HideInvisibleComponents, the stored state
//   (the object's visual settings with it; DefaultAddDriftSettings when it was
//   not fully loaded), SetViewSubDetails, LoadDriftStoreForm, BindComponents,
//   ApplyTitles, the F2 button down, HideEmptyContainersIfAllow.
//   IncomingInitialization2 calls DuringInitialization after the F2 button,
//   IncomingInitialization3 after SetViewSubDetails.
//   Closing (OutgoingPreservation): CheckBrowseMode, the layout, the state
//   with the object's visual settings, SaveDriftStoreForm.
// The layout is locked on every opening: while locked the dock panels show
// no grabbers, the page control takes no docking and its tabs are not moved;
// a locked window stores only its dock panels (the page-control docking
// stored before, or the default one captured at the first opening, stays).
//
// Tabs of the page control are reordered by a drag with the right mouse
// button, only while unlocked.

#include "corvex_global.h"

#include "NomClassesU.h"

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QPushButton;
class TQorDockPanel;
class TStoreForm;

// The class reference of a nomenclature object: makes it with the form and
// its three dock sites.
using TNomObjectClass =
    std::function<std::unique_ptr<TNomObject>(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel,
                                              QTabWidget* pageControl)>;
template <typename T>
TNomObjectClass NomObjectClass()
{
  return [](QObject* owner, TQorDockPanel* left, TQorDockPanel* client, QTabWidget* pages) {
    return std::unique_ptr<TNomObject>(std::make_unique<T>(owner, left, client, pages));
  };
}

class CORVEX_EXPORT TNomForm : public QDialog {
  Q_OBJECT
public:
  // The form takes the operator logged in now, starts locked and makes the
  // object; its caption and Tag are the object's.
  TNomForm(QWidget* owner, const TNomObjectClass& nomObjectClass);
  ~TNomForm() override;

  void IncomingInitialization();
  void IncomingInitialization2();
  void IncomingInitialization3();
  // 1020 wide when the work area is at least 1020 wide, and separately 700
  // high when it is at least 700 high (the work area of StoreForm1's screen).
  void SetLargeFormSize();
  void SetMiddleFormSize();
  void SetSmallFormSize();
  // Stores everything; run when the form closes.
  void OutgoingPreservation();

  void LoadDriftControls();
  void SaveDriftControls();
  void SetLockControls(bool value);
  void HideEmptyContainersIfAllow();

  // Commands of the tool bar and of the settings menu.
  void sbSettingsClick();
  void sbViewSubDetailsClick();
  void sbF2EditClick();
  void popSettingsPopup();
  void NViewLeftPanClick();
  void NViewPageCtrlClick();
  void NDefaultViewClick();
  void NLockControlsClick();
  void NAddSettingsClick();
  void NDefaultAddSettingsClick();
  // Closes with the result after the close query (CanCloseForm), storing
  // everything first; a refused close query keeps the window open.
  void done(int result) override;

  bool ControlsLocked = true;
  TNomObject* NomObject() const { return nomObject_.get(); }
  bool NoDockStore = false;
  bool FreeOnClose = false;
  bool OwnTaskbarButton = false;
  int OperatorID = 0;

  QWidget* Panel1;
  QToolButton *sbSettings, *sbViewSubDetails, *sbF2Edit;
  QWidget *ClosePanel, *ChoicePanel;
  QPushButton *btnClose, *btnChoice, *btnCancel;
  QSplitter* Splitter1;
  TQorDockPanel* LeftPanel;
  QWidget* Panel2;
  QSplitter* Splitter2;
  TQorDockPanel* ClientPanel;
  QTabWidget* PageControl;
  QStatusBar* StatusBar1;
  QMenu* popSettings;
  QAction *NViewLeftPan, *NViewPageCtrl, *NDefaultView, *NLockControls, *NAddSettings, *NDefaultAddSettings;
  TStoreForm* StoreForm1;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void initialize(int duringAfterStep);
  void finishClose(int result);
  void StoreForm1Save(QStringList& lines);
  void StoreForm1Load(QStringList& lines);
  bool pageControlMouse(QEvent* event);

  std::unique_ptr<TNomObject> nomObject_;
  int dragTab_ = -1;
  QPoint dragStart_;
  bool dragging_ = false;
};
