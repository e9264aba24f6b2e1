#pragma once
// TStoreForm: keeps a form's state per operator between runs of the program.
//
// The window's size, position and maximised state go to an ini file in the
// configuration folder (section: the operator's number; keys: the form key
// + "Width", "Height", "Left", "Top", "State"). The state of the form's
// splitters, grids, check boxes, radio groups, radio buttons, tab widgets,
// date and time edits, combo boxes, find bars and file dialogs goes to two
// tables of the program folder's database (data.sqlite): the master table
// `TableNames` (IDFormPos, Operator, FormName) and the detail table
// `TableNames`+"Det" (IDFormPos, KindComponent, Info), one Info text per kind.
//
// The form key is the form's class name (without namespace), "@" and its
// "Tag" property in decimal. Controls are found by their objectName; controls
// of other windows (dialogs parented to the form) are not the form's.
// Load/Save never raise: any failure gives false.
//
// Usage: a form creates one TStoreForm with itself as owner, calls
// LoadByName(operator, "Dravo_SF") before it is shown and SaveByName when it closes.

#include <QGroupBox>
#include <QList>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QRadioButton;

namespace Legacy {

enum TSaveOption {
  soForm, soSplitters, soFields, soCheckBoxses, soRadioGroups, soRadioButtons, soPageControls, soDateTime,
  soComboBox, soFindFirstNextAdv, soDialogs
};
using TSaveOptions = unsigned; // bit 1 << TSaveOption
inline constexpr TSaveOptions AllSaveOptions = (1u << (soDialogs + 1)) - 1;

// One stored grid column: field name, width, button style (0 auto, 1 ellipsis,
// 2 none), colour and font colour (empty when the column has none of its own).
struct TStoredColumn {
  QString FieldName;
  int Width = 0;
  int ButtonStyle = 0;
  QString Color;
  QString FontColor;
};

// What the store needs of a grid (the legacy data grid implements it).
class IStoreFormGrid {
public:
  virtual ~IStoreFormGrid() = default;
  virtual QList<TStoredColumn> StoredColumns() const = 0;
  // Rebuilds the columns: stored columns of invisible fields are left out; a
  // field the data set no longer has gives false. With addAllVisibleFields
  // every further visible field gets a column at the end.
  virtual bool RestoreColumns(const QList<TStoredColumn>& columns, bool addAllVisibleFields) = 0;
};

// A titled group of radio buttons with one item index (-1 when none is checked).
class TRadioGroup : public QGroupBox {
  Q_OBJECT
public:
  explicit TRadioGroup(QWidget* parent = nullptr);
  void SetItems(const QStringList& items);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  int ItemCount() const;

signals:
  void itemIndexChanged(int index);

private:
  QButtonGroup* group_;
};

class TStoreForm : public QObject {
  Q_OBJECT
public:
  // owner: the form whose state is kept.
  explicit TStoreForm(QWidget* owner);

  QString TableNames = QStringLiteral("FormPos1");
  QString IniName = QStringLiteral("FormPos");
  TSaveOptions SaveOptions = AllSaveOptions;
  bool AddAllVisibleFields = false;
  std::function<void(QStringList&)> OnSave;
  std::function<void(QStringList&)> OnLoad;
  // The list handed to OnSave and OnLoad; keeps its content between calls.
  QStringList& OtherSettings() { return other_; }

  bool Load(int operatorId);
  bool Save(int operatorId);
  // Names "Ini?Tables" set IniName and TableNames apart; otherwise both become Names.
  bool LoadByName(int operatorId, const QString& names);
  bool SaveByName(int operatorId, const QString& names);
  // Empties both tables and deletes the ini file; errors are swallowed.
  void ClearStore();

  // The form key of the owner.
  QString FormKey() const;
  // The ini file used: IniName itself when it holds a path, else IniName.ini
  // in the configuration folder.
  QString IniPath() const;

  // The folder whose data.sqlite holds the tables: the program folder, set
  // once at start-up (tests point it at a temporary folder). While no folder
  // is set the tables are neither read nor written (Load and Save give
  // false; the window geometry in the ini still loads and saves): nothing is
  // ever written next to the executable.
  static void SetProgramFolder(const QString& folder);
  static QString ProgramFolder();
  // The size a splitter pane is stored with: its own while it is shown; the
  // size it had when last shown while it is hidden (invalid when never shown).
  static QSize PaneSize(const QWidget* pane);
  // The configuration folder: $HARVANE_CONFIG_DIR, else $XDG_CONFIG_HOME/Harvane.
  static QString ConfigFolder();

  // The Info text of one kind built from the owner form's controls.
  QString BuildInfo(TSaveOption kind) const;
  // Applies one kind's Info text; false when a stored grid or grid field is missing.
  bool ApplyInfo(TSaveOption kind, const QString& info);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  static constexpr const char* kPaneWatched = "legacyStorePaneWatched";
  static constexpr const char* kPaneVisibleSize = "legacyStorePaneVisibleSize";
  void watchSplitterPanes();
  static void rememberPaneSize(QWidget* pane);
  QWidget* form() const;
  void setNames(const QString& names);
  void loadGeometry(int operatorId);
  void saveGeometry(int operatorId);
  bool loadTables(int operatorId);
  bool saveTables(int operatorId);
  template <class T>
  QList<T*> formControls() const;

  QStringList other_;
};

} // namespace Legacy
