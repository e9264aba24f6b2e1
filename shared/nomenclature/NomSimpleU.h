#pragma once
// TNomSimpleObj: the simplest nomenclature object, one pane (DriftForm) with
// one data grid (Grid) and the pane's own TStoreForm. Whoever derives from it
// or creates it supplies the pane, the grid, the store form, the rectangle
// the pane floats in before it is docked, Caption and Tag, and the two
// initialisation hooks (BeforeInitialization, DuringInitialization).
//
// Its visual settings are the grid's font and colour, as the document
// <name + "VisualSettings"><name .../></...> where name is the pane's
// objectName; a document under another root name is ignored.

#include "corvex_global.h"

#include "NomClassesU.h"

#include <QRect>

class QWidget;
class TQorDBGrid;
class TStoreForm;

class CORVEX_EXPORT TNomSimpleObj : public TNomObject {
public:
  TNomSimpleObj(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel, QTabWidget* pageControl);

  QRect FloatRect;
  int OperatorID = 0;
  QWidget* DriftForm = nullptr;
  TQorDBGrid* Grid = nullptr;
  TStoreForm* StoreForm = nullptr;

  // A change reaches the grid's EditOnKeyPress first.
  void SetEditOnKeyPress(bool value) override;
  // Floats the pane in FloatRect, then docks it into the client panel.
  void DefaultView() override;
  // The font and colour dialog with one set for the pane, preset with the
  // grid's font and colour; on OK the grid and its titles take them (True).
  bool AddDriftSettings() override;
  void DefaultAddDriftSettings() override;
  QString VisualSettingsToXML() override;
  void LoadVisualSettingsFromXML(const QString& xml) override;
  void BindComponents() override {}
  void UnBindComponents() override {}
  // Posts or cancels the pending edit of the grid's open data set.
  void CheckBrowseMode() override;
  void SaveDriftStoreForm() override;
  void LoadDriftStoreForm() override;
  void AdjustFocus() override;
};
