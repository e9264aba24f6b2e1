#pragma once
// The parts shared by the result windows of the dataset operations and
// reports, which are the generic nomenclature window (TNomForm) over panes
// of read-only grids: the host made plain (no left panel, status bar,
// sub-details or F2 buttons), the output buttons of the set flags, the
// docking of the panes, the font and colour dialog over the pane grids, and
// the page control's visibility in the visual settings
// (Common@PageControlVissible).

#include "corvex_global.h"

#include "NomClassesU.h"

#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QWidget;
class QorXmlNode;
class TNomForm;
class TQorDBGrid;
class TStoreForm;

// One output button: shown only when on.
struct TNomResultButton {
  bool on = false;
  QString name; // object name
  QString hint;
  QIcon icon;
  std::function<void()> run;
};

// Hides the host's left panel (and its menu item), status bar, sub-details
// and F2 buttons, sizes it large and puts the buttons that are on onto its
// top panel from x 70 in steps of 25 (top 6, 25 x 25, raised).
CORVEX_EXPORT void PrepareNomResultHost(TNomForm& host, const std::vector<TNomResultButton>& buttons);

// Docks a pane form into the client panel (client) or as a page of the page
// control, unless it is docked already and dockAll is false. A floating
// pane is placed at floatRect first.
CORVEX_EXPORT void DockNomResultPane(TNomObject& object, QWidget* form, bool client, bool dockAll,
                                     const QRect& floatRect);

// A pane's form (its title names the set) and its grid.
struct TNomResultGridPane {
  QWidget* form = nullptr;
  TQorDBGrid* grid = nullptr;
};
// The font and colour dialog over the grids; with OK each grid takes its
// set's font (also for its titles) and colour. True when applied.
CORVEX_EXPORT bool EditNomResultGridsLook(QWidget* owner, const QList<TNomResultGridPane>& panes);

// The element Common with PageControlVissible appended to root, and read
// back: a missing or unreadable value leaves the page control as it is.
CORVEX_EXPORT void AppendNomResultCommon(QorXmlNode& root, const TNomObject& object);
CORVEX_EXPORT void LoadNomResultCommon(const QorXmlNode& root, TNomObject& object);

// A pane of a result window: its dockable form, its grid and its form-state
// store.
struct TNomResultPane {
  QWidget* form = nullptr;
  TQorDBGrid* grid = nullptr;
  TStoreForm* store = nullptr;
};

// The nomenclature object of a result window, as the generic window drives
// it: its panes docked (the first in the client panel, the others as pages),
// their looks edited and reset together, their state stored per operator,
// the focus on the first pane's grid. The steps a read-only window has no use
// for do nothing. A window names its panes and writes its own settings.
class CORVEX_EXPORT TNomResultWindow : public TNomObject {
public:
  TNomResultWindow(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel, QTabWidget* pageControl);

  QRect FloatRect{-100, -100, -100, -100};
  bool NotModal = false;
  int OperatorID = 0;

  // The panes, the main one first.
  virtual QList<TNomResultPane> ResultPanes() const = 0;

  void DefaultView() override;
  bool AddDriftSettings() override;
  void DefaultAddDriftSettings() override;
  void SaveDriftStoreForm() override;
  void LoadDriftStoreForm() override;
  void AdjustFocus() override;
  void CheckForUnAttachedComponents() override;
  void BindComponents() override {}
  void UnBindComponents() override {}
  void CheckBrowseMode() override {}
  void BeforeInitialization() override {}
  void DuringInitialization() override {}

private:
  bool dockAll_ = false;
};
