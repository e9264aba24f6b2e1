#pragma once
// The nomenclature object: what is particular to one kind of list shown in
// the generic nomenclature window (its panes, data sets, visual settings and
// its reaction to the window's commands). The window drives it only through
// the virtual operations below.

#include "corvex_global.h"

#include <QString>

class QObject;
class QTabWidget;
class TQorDockPanel;

class CORVEX_EXPORT TNomObject {
public:
  // Keeps the host form and its three dock sites (left, client and the
  // bottom page control); every other field takes its initial value.
  TNomObject(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel, QTabWidget* pageControl);
  virtual ~TNomObject();
  TNomObject(const TNomObject&) = delete;
  TNomObject& operator=(const TNomObject&) = delete;

  bool Flag = false;
  int IDForLocate = 0;
  QObject* Owner = nullptr;
  TQorDockPanel* LeftPanel = nullptr;
  TQorDockPanel* ClientPanel = nullptr;
  QTabWidget* PageControl = nullptr;
  bool ViewSubDetails = false;
  bool EditOnKeyPress = false;
  QString Caption;
  int Tag = 0;
  int FromNodeID = 0;
  int GroupFilterID = 0;
  int NomID = 0;
  int NomKind = -1;
  int RightsObjKind = 0;
  int Reserved = 0;
  int AddRole = 0;
  QString StateProcName;
  QString UseInDocsProcName;
  bool HideEmptyContainers = false;

  virtual void SetViewSubDetails(bool value) { ViewSubDetails = value; }
  virtual void SetEditOnKeyPress(bool value) { EditOnKeyPress = value; }
  virtual void DefaultView() = 0;
  virtual bool AddDriftSettings() = 0;
  virtual void DefaultAddDriftSettings() = 0;
  virtual QString VisualSettingsToXML() = 0;
  virtual void LoadVisualSettingsFromXML(const QString& xml) = 0;
  virtual void BindComponents() = 0;
  virtual void UnBindComponents() = 0;
  virtual void CheckBrowseMode() = 0;
  virtual void SaveDriftStoreForm() = 0;
  virtual void LoadDriftStoreForm() = 0;
  virtual void AdjustFocus() = 0;
  virtual void BeforeInitialization() = 0;
  virtual void DuringInitialization() = 0;
  // The additional parameters of the host: AddRole, FromNodeID and
  // GroupFilterID become 0, then each of the keys "AddRole", "FromNodeID",
  // "GroupFilterID" and "IDForLocate" with a value on a line name=value
  // (lines ended by CR, LF or both) sets its field. IDForLocate keeps its
  // value when the key is missing or empty. A value that is no whole number
  // raises EConvertError; the fields read before it keep their new values.
  virtual void SetAddParams(const QString& params);
  virtual void ApplyTitles() {}
  virtual void CheckForUnAttachedComponents() {}
  virtual void HideInvisibleComponents() {}
  // The window's close query.
  virtual bool CanCloseForm() { return true; }
};
