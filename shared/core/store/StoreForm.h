#pragma once
// TStoreForm: keeps a form's user-made state per operator in the packet
// database (PackAdoConnection, through StoreFormDB.h): one master row per
// (operator, form class, form "Tag" property, AddTag1..3) and under it one
// detail row per kind of state, each a small XML document whose root names
// the kind and whose children are named after the controls (objectName).
//
// Make it as a child of the form (its owner) after the form's controls exist
// (the connection is taken at construction); call Load(OperatorID) when the
// form is shown and Save(OperatorID) when it closes; LoadDock/SaveDock for
// the page-control dock layout and the dock panels. None of them throws:
// every failure (no connection, missing host tables, bad XML) is a false
// result; a failure in one kind does not stop the others.
//
// Controls are found among the owner's descendants by objectName (names
// starting "qt_" are Qt's own parts; controls inside another dialog belong
// to that dialog). What stands in for each kind:
//   soSplitters QSplitter (its first widget's size), soCheckBoxes QCheckBox,
//   soRadioGroups QButtonGroup (ItemIndex = index of the checked button),
//   soRadioButtons QRadioButton, soPageControls QTabWidget, soPageControlsDock
//   QTabWidget with the dynamic property "DockSite" true (its pages are the
//   docked controls), soDateTimes QDateTimeEdit and TQorDateTimePicker,
//   soComboBoxes QComboBox, soDialogs QFileDialog, soSpeedButtons checkable
//   QToolButton, soQorDockPanels TQorDockPanel, soQorDBGrids
//   TStoreFormGridClient, soFindFirstNexts TStoreFormFindClient,
//   soQorDBEdits/soQorEdits TStoreFormChoiceClient.
//
// The XML is read and written as QorXmlNode trees, which keep the order of
// attributes; grids and edits exchange their elements as XML text.

#include "corvex_global.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSqlDatabase>
#include <QStringList>

#include <bitset>
#include <functional>
#include <initializer_list>

class QXmlStreamWriter;
class QWidget;

enum TSaveOption {
  soForm,
  soSplitters,
  soQorDBGrids,
  soCheckBoxes,
  soRadioGroups,
  soRadioButtons,
  soPageControls,
  soPageControlsDock,
  soDateTimes,
  soComboBoxes,
  soFindFirstNexts,
  soDialogs,
  soOther,
  soQorDockPanels,
  soSpeedButtons,
  soQorDBEdits,
  soQorEdits
};
constexpr int SaveOptionCount = 17;

// A set of kinds.
class CORVEX_EXPORT TSaveOptions {
public:
  TSaveOptions() = default;
  TSaveOptions(std::initializer_list<TSaveOption> options);
  static TSaveOptions All();
  bool contains(TSaveOption option) const { return bits_.test(option); }
  void insert(TSaveOption option) { bits_.set(option); }
  void remove(TSaveOption option) { bits_.reset(option); }
  bool operator==(const TSaveOptions& other) const { return bits_ == other.bits_; }

private:
  std::bitset<SaveOptionCount> bits_;
};

enum TWhenNotData { wndGetDefault, wndDoNone };
enum TWhenNotFormData { wnfdSetInCenter, wnfdSet5050, wnfdDoNone };

// The screen as the placement arithmetic sees it: the desktop rectangle of
// all monitors and the work area of the form's monitor.
struct TStoreFormScreen {
  QRect desktop;
  QRect workArea;
};

// A form's place as the stores keep it: the top-left corner of its client
// area, inside the window's frame. The frame is known only once the window
// manager has framed the shown window; a place kept as the frame's corner
// and given back before that would put the window higher by its title bar on
// every reopen. PlaceForm gives the place back with the form's size.
CORVEX_EXPORT QPoint StoredFormPlace(const QWidget& form);
CORVEX_EXPORT void PlaceForm(QWidget& form, const QPoint& place);

// True when the top-left corner lies left or right of the desktop or above
// or below it (right and bottom edges as left + width, top + height).
CORVEX_EXPORT bool FormTopLeftOutsideDesktop(const QRect& desktop, int left, int top);
// The form's default placement: the size limited to the work area when a
// default size is given, then centred on the work area (its offset not
// added), or at 50, 50. With wnfdDoNone the geometry is returned unchanged.
CORVEX_EXPORT QRect DefaultFormGeometry(TWhenNotFormData mode, const QRect& current, int defaultWidth,
                                        int defaultHeight, const QRect& workArea);
// The geometry (inside the frame) of a form of that size centred on a work
// area wherever the area lies (a second screen, under a top panel): the
// frame centred on the area, the form no larger than the area less the
// frame, its title bar never above the area.
CORVEX_EXPORT QRect CentredFormGeometry(const QSize& size, const QMargins& frame, const QRect& workArea);
// Puts a form that keeps no place of its own in the centre of its screen's
// work area (CentredFormGeometry, with the form's frame or, before it is
// shown, the active window's); a form its own code has already placed keeps
// that place.
CORVEX_EXPORT void CentreUnplacedForm(QWidget& form);

// A control that keeps its own element in the grids' kind (the grid).
class CORVEX_EXPORT TStoreFormGridClient {
public:
  virtual ~TStoreFormGridClient();
  // Writes attributes and children into its element, which is open on Writer.
  virtual bool PrepareDataForStoreForm(QXmlStreamWriter& writer, bool withViews) = 0;
  // Reads its element, given as the element's own XML text.
  virtual bool LoadDataFromStoreForm(const QString& elementXml, bool withViews) = 0;
};

// An edit whose choice settings (an XML document with the element "Choice")
// are kept in kind soQorDBEdits or soQorEdits.
class CORVEX_EXPORT TStoreFormChoiceClient {
public:
  virtual ~TStoreFormChoiceClient();
  virtual TSaveOption ChoiceStoreKind() const = 0;
  virtual QString ChoiceSettingsXml() const = 0;
  virtual void SetChoiceSettingsXml(const QString& xml) = 0;
};

// A search panel kept in kind soFindFirstNexts (the find panel of the grid).
class CORVEX_EXPORT TStoreFormFindClient {
public:
  virtual ~TStoreFormFindClient();
  virtual bool CaseSensitive() const = 0;
  virtual int KindFind() const = 0;       // ordinal
  virtual int StringKindFind() const = 0; // ordinal
  virtual QString GetEditText() const = 0;
  virtual void SetFindOptions(bool caseSensitive, int kindFind, int stringKindFind) = 0;
  virtual void SetEditText(const QString& text) = 0;
};

// Converts a version 1 choice element (OldXml) into the element NewXml and
// returns NewXml's new text: "Columns" with copies of "ChoiceColumns"'
// children, "Filter" with "ChoiceFilter"'s attributes, "Sort" with
// "ChoiceSort"'s "Lock" and children, appended in that order; NewXml keeps
// its own name, attributes and children. Empty text when either does not parse.
CORVEX_EXPORT QString TransferQorChoiceSettingsVer1toVer2(const QString& oldXml, const QString& newXml);

// The class a form's state is stored under: the form's dynamic property
// "FormClassName" when it declares one, else its own C++ class name (also for
// a form class without a meta-object of its own, so two such classes never
// share a state). Namespaces stay part of the name (an unnamed one is left
// out); a name longer than the store's 50 characters keeps its last 50.
CORVEX_EXPORT QString StoreFormClassName(const QObject* form);

class CORVEX_EXPORT TStoreForm : public QObject {
  Q_OBJECT
public:
  explicit TStoreForm(QWidget* owner);
  ~TStoreForm() override;

  TSaveOptions SaveOptions = TSaveOptions::All();
  TWhenNotData WhenNotData = wndGetDefault;
  TWhenNotFormData WhenNotFormData = wnfdSetInCenter;
  std::function<void(QStringList&)> OnSave;
  std::function<void(QStringList&)> OnLoad;
  std::function<void(TStoreForm*)> AfterSave;
  std::function<void(TStoreForm*)> AfterLoad;
  int AddTag1 = 0;
  int AddTag2 = 0;
  int AddTag3 = 0;
  int DefaultFormHeight = 0;
  int DefaultFormWidth = 0;
  bool ActiveSaving = true;
  // Nothing in this system sets it; a forced save asks the server with App 2.
  bool ForceSave = false;
  // The free-text kind's lines, handed to OnLoad and OnSave.
  QStringList OtherSettings;

  QObject* OnlyForComp() const { return onlyForComp_; }
  // Restricts the store to one component and narrows SaveOptions to its kind.
  void SetOnlyForComp(QObject* component);

  bool PrivateSettings() const { return privateSettings_; }
  bool SaveSettings() const { return saveSettings_; }

  // The screen geometry the placement uses; by default the machine's.
  void SetScreenProvider(std::function<TStoreFormScreen()> provider);
  TStoreFormScreen Screen() const;

  bool Load(int operatorId);
  bool Save(int operatorId);
  bool LoadDock(int operatorId);
  bool SaveDock(int operatorId);
  void InitializePageControlsDockSettingsTemp();
  void SetDefaultFormSettings();

private:
  struct Impl;
  Impl* d_;
  QPointer<QObject> onlyForComp_;
  bool privateSettings_ = true;
  bool saveSettings_ = true;
  friend struct Impl;
};
