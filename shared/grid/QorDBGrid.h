#pragma once
// TQorDBGrid: the data grid of the newer libraries' list screens.
//
// A table view over one data set (through a DataSource and the one item
// model, DataSetTableModel). On top of the view it adds:
//  - its own look of the active row (NewRowSelect: a constant colour, dimmed,
//    or none), of marked rows, of the marked block and of Boolean fields; one
//    item delegate runs the drawing steps in a fixed order (see
//    TQorDBGridDelegate);
//  - a popup menu holding every command; a key runs a command only through its
//    item, which is visible by KeyOptions / KeyOptions2 and enabled by the
//    grid's state (ExecuteMenuItem). Ctrl+right click and a click on the
//    top-left corner cell open it; a plain right click opens the form's menu
//    (PopupMenu);
//  - multi-column sort by title clicks (Ctrl+click adds a column);
//  - row marks (F4, Ctrl+click, Shift+click, Ctrl+A) and one block of cells
//    (F7, F8), deleting one row or all marked rows;
//  - linking with a second grid showing the left part of the same table
//    (LeftQorDBGrid); the receiving grid of commands is the right partner when
//    there is one, else the grid itself.
//
// Extension point: commands owned by other features (filters, find, field
// chooser, copy and export, sums, colour rules, views, column widths, panel
// and multi-row edit, blanks, add-ins) run through SetCommandHook; until a
// hook is set the item says that the function is not available. The state
// those features own (filtered by the text filter and so on) is asked through
// the StateHooks member. Keys a form wants for itself go to OnKeyDownNew
// after the grid's own dispatch.
//
// Numbering: block columns are grid columns with the indicator counted (the
// first data column is 1 while the indicator is shown); rows are record
// numbers (recNo, from 1). Column numbers are model (logical) columns.
//
// Ownership: the data source and its data set belong to the caller and must
// outlive the grid or be detached with SetDataSource(nullptr). The model,
// the popup menu and the marks belong to the grid.

#include "DataSetTableModel.h"
#include "GlobalObjectsU.h"
#include "MemDataSet.h"
#include "RGBUtils.h"
#include "StoreForm.h"

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <functional>
#include <memory>
#include <set>

class QDialog;
class QMenu;
class QAction;
class QLineEdit;
class QorXmlNode;
class QXmlStreamWriter;
class TdxfExpressionExplorer;
struct TQorDBGridStoreState;
class TUStatusBarSec;
class TQorDBGrid;

enum TQorDBGridOption {
  udgEditing, udgAlwaysShowEditor, udgTitles, udgIndicator, udgColumnResize, udgColLines, udgRowLines, udgTabs,
  udgRowSelect, udgAlwaysShowSelection, udgCancelOnExit
};
using TQorDBGridOptions = quint32; // bit 1 << TQorDBGridOption
inline constexpr TQorDBGridOptions QorOpt(TQorDBGridOption o) { return 1u << o; }
inline constexpr TQorDBGridOptions DefaultQorDBGridOptions =
    QorOpt(udgEditing) | QorOpt(udgTitles) | QorOpt(udgIndicator) | QorOpt(udgColumnResize) | QorOpt(udgColLines) |
    QorOpt(udgRowLines) | QorOpt(udgTabs) | QorOpt(udgCancelOnExit);

enum TDBGridKeyOption {
  dgkF2, dgkF3, dgkF4, dgkF5, dgkF6, dgkF7, dgkF8, dgkF9, dgkF10, dgkF11, dgkF12, dgkCtrlF2, dgkCtrlF3, dgkCtrlF4,
  dgkCtrlF5, dgkCtrlF6, dgkCtrlF7, dgkCtrlF8, dgkCtrlF9, dgkCtrlF10, dgkCtrlF11, dgkCtrlF12, dgkCtrl1, dgkCtrlA,
  dgkCtrlC, dgkCtrlV, dgkCtrlDel, dgkAltF5, dgkAltF6, dgkAltF7, dgkInsert, dgkCF
};
using TDBGridKeyOptions = quint32; // bit 1 << TDBGridKeyOption
inline constexpr TDBGridKeyOptions KeyOpt(TDBGridKeyOption o) { return 1u << o; }
inline constexpr TDBGridKeyOptions AllDBGridKeyOptions = 0xFFFFFFFFu;
inline constexpr TDBGridKeyOptions DefaultDBGridKeyOptions =
    AllDBGridKeyOptions & ~(KeyOpt(dgkF12) | KeyOpt(dgkCtrlF5) | KeyOpt(dgkCtrlF6) | KeyOpt(dgkCtrlF9) |
                            KeyOpt(dgkCtrlF11) | KeyOpt(dgkCtrlF12));

enum TDBGridKeyOption2 { dgk2ShiftIns, dgk2ShiftF2, dgk2AltG, dgk2ShiftF10, dgk2AltF10 };
using TDBGridKeyOptions2 = quint32;
inline constexpr TDBGridKeyOptions2 AllDBGridKeyOptions2 = 0x1F;

enum class TNewRowSelect { nrsColor, nrsDimmed, nrsNone };

// The commands of the popup menu, in menu order (sub-menu items after their sub-menu).
enum TQorDBGridCommand {
  gcInsert, gcShiftInsert, gcF2, gcShiftF2, gcCtrlDel, gcF3, gcF5, gcAltF5, gcF11, gcCtrlF11, gcF6, gcAltF6, gcAltG,
  gcF7, gcF8, gcF4, gcCtrlA, gcAltF7, gcCtrlF8, gcCtrlC, gcCtrlV, gcF9, gcCtrlF2, gcCtrlF3, gcCtrlF4, gcCtrlF7,
  gcShiftCtrlF7, gcCtrl1, gcCtrl2, gcColorAndFont, gcColorCol, gcColorRow, gcColorCond, gcColorSettings,
  gcColorClear, gcNewRowSelect, gcCtrlF10, gcShiftF10, gcBlanks, gcCtrlB, gcAddIns, gcCtrlI, gcAltF10, gcF10,
  gcCommandCount
};

// Shortcut numbers of the menu items (virtual-key code plus modifier bits);
// the status bar's button list stores them.
enum : int { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };
// The shortcut number of a Qt key with modifiers (0 for a key without one).
CORVEX_EXPORT int QtKeyToShortCut(int qtKey, Qt::KeyboardModifiers modifiers);

// Sort entry: a column of the sort list.
struct TSortInfo {
  int No = 0;
  bool Descending = false;
  QString FieldName; // the column, by its field name
  int Displace = 0;  // width of No as text plus 2
};

// The drawing state of one cell handed to OnDrawColumnCellEnd.
struct TGridDrawState {
  bool selected = false; // highlighted (the focused cell)
  bool focused = false;  // the grid has the focus
  // The drawn row (from 0, for DataSet::valueAt) and the cell's look so far,
  // which the handler may change (the block and marked rows still win).
  int row = -1;
  QColor* brush = nullptr;
  QFont* font = nullptr;
};

// Answers the grid asks of features built elsewhere (filters, rules).
struct TQorDBGridStateHooks {
  std::function<bool()> textFilterFiltered;       // this grid's text filter has filtered
  std::function<bool()> fieldFilterStandardFiltered;
  std::function<bool()> gridFiltered;             // the grid's filtering is in force
  std::function<bool()> lastFilteringFiltered;    // the last filtering filtered the data set
  std::function<bool()> rowRuleTableCanBeMade;
  std::function<bool()> conditionTableCanBeMade;
  // Evaluates the condition rule PorN for the visible row recIndex (from 0); 1 applies it.
  std::function<int(int porN, int recIndex)> evaluateCondition;
  // In-cell choices: Alt+Down and Ctrl+Enter; true when a choice took the key.
  std::function<bool()> doAltArrowDownIfQorChoice;
  std::function<bool()> doCtrlEnterIfQorChoice;
  // Multi-row edit column test: the column's field has a column choice that does not allow it.
  std::function<bool(const QString& fieldName)> choiceForbidsMultiEdit;
  // The in-place editor (TQorDBGridInplaceEdit) and the column choices:
  // the current column has a column choice or a date-time choice (dropDown)
  // and a push action (push);
  std::function<void(bool& dropDown, bool& push)> editorChoiceButtons;
  // the drop-down button (the choice, the date-time choice or the calendar)
  // and the push button were clicked;
  std::function<void()> editorDropDown;
  std::function<void()> editorPush;
  // Backspace, Delete, a character or a paste in the editor: true when the
  // column's choice took it (the editor then changes nothing);
  std::function<bool(QLineEdit& editor, int key, const QString& text)> editorChoiceKey;
  std::function<bool(QLineEdit& editor)> editorChoicePaste;
  // Ctrl+V into the grid: a piece for a column whose field a column choice
  // serves with its own paste handler goes to that handler, which does the
  // rest; true when it took the piece.
  std::function<bool(const QString& fieldName, const QString& piece)> pasteToColumnChoice;
  // the text a cell shows instead of its field's text (join texts while the
  // row is edited); true when there is one.
  std::function<bool(const QModelIndex& index, QString& text)> cellText;
};

class TQorDBGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TQorDBGridDelegate(TQorDBGrid* grid);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Check boxes are toggled by the grid itself (its own square, space).
  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
  {
    return false;
  }
  // Every cell is edited in the grid's own in-place editor, through the field's text.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // Ctrl+Enter in the editor goes to the column's choice first.
  bool eventFilter(QObject* editor, QEvent* event) override;
  // The colours the drawing steps give a cell (for tests and for the painting).
  struct CellLook {
    QColor brush, font;
    QFont textFont;
    bool checkBox = false;
    bool checked = false;
  };
  CellLook look(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
  TQorDBGrid* grid_;
};

// The title row: sort marks, cut or wrapped titles.
class TQorDBGridTitle : public QHeaderView {
  Q_OBJECT
public:
  explicit TQorDBGridTitle(TQorDBGrid* grid);
  Qt::KeyboardModifiers ClickModifiers() const { return mods_; }
  bool PressedHere() const { return pressed_; }
  QSize sizeHint() const override;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  TQorDBGrid* grid_;
  Qt::KeyboardModifiers mods_;
  bool pressed_ = false;
};

class CORVEX_EXPORT TQorDBGrid : public QTableView, public TStoreFormGridClient {
  Q_OBJECT
public:
  explicit TQorDBGrid(QWidget* parent = nullptr);
  ~TQorDBGrid() override;
  // A feature built above the grid's layer (the column choices and the
  // calendar of date cells) sets this once; every grid made afterwards runs it.
  static void SetChoicesInstaller(void (*installer)(TQorDBGrid&));
  // Typing in a browsed row: false without an open data set; true with
  // EditOnKeyPress, an empty data set or a row in edit; otherwise only for
  // control characters other than Backspace.
  bool AllowKeyPress(QChar key) const;
  // Closes the open cell editor without writing its text; opens the editor
  // of the current cell again (while cells may be edited).
  void HideEditor();
  void ShowEditor();
  // The open in-place editor of the current cell, or nullptr.
  QLineEdit* InplaceEditor() const;
  std::function<void(TQorDBGrid&, QChar& key)> OnKeyPressUnicode;

  // ---- column widths, empty columns, field choosers and go to position (QorDBGridColumns.cpp) ----
  // Widths are the columns' pixel widths (columnWidth). Fit kind: 0 by data,
  // 1 by title, 2 the larger of both; any other kind does nothing.
  void BestFitColumn(int column, int kind);
  void BestFitColumns(int kind);
  // The widest text of the column's values + 5 (0 for no column); the
  // position, scroll events and cursor are restored, also after a failure.
  int BestFitColumnData(int column);
  // The title's width (at least 1) + 5, or + Displace + 17 when the column is sorted.
  int BestFitColumnTitle(int column);
  // The text a float value is measured by (the one LDisplayFormat).
  static void LDisplayFormat(double value, const QString& format, QString& text);
  // Scales the widths to the client width; the last column takes the rest.
  // A width sum of 0 leaves the widths as they are.
  void FitColumnsToClientWidth();
  // Alt+F10: asks, then removes the columns holding only nulls, zeros and
  // blanks (at least one column stays).
  void HideEmptyColumns();
  // A title dragged from shown column From to To moves the column itself
  // (its width and sort entry kept): the stored layout, the field choosers,
  // the find and the blocks all follow the order on screen.
  void MoveDraggedColumn(int from, int to);
  // The display widths of the memory table's fields from the column widths.
  void CalcFieldWidthMemTable(DataSet& memTable);
  // True while the columns are the data set's default ones (never set).
  bool DefaultColumns() const;
  // The commands: F10, F6, F11 (the field chooser's three modes), Ctrl+F10
  // (the width dialog), Alt+G (go to position), Alt+F10.
  void FN_F10Click();
  void FN_F6Click();
  void FN_F11Click();
  void FN_CtrlF10Click();
  void FN_AltGClick();
  void FN_AltF10Click();
  // Run by the constructor: columns may be as narrow as their fit, and a
  // double click on a column's right border fits it by data (by title with Ctrl).
  void InstallColumnWidthTools();
  // The visible-fields chooser's first additional store tag (tells its layouts apart).
  int ChFieldsTag = 0;
  // The fields of the field filter box, in order, and the box's rebuild after
  // the chooser changed them.
  QStringList FdFilterFieldNames;
  std::function<void(TQorDBGrid&)> OnRefreshFdFilterInfo;
  // The visible-fields table asks for extra characteristic columns: the table
  // has a wide-string field FieldName (100); the host adds fields and one row per field.
  std::function<void(DataSet&)> OnGetFieldsAddCharact;

  // ---- data ----
  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return source_; }
  DataSet* GetDataSet() const;
  DataSetTableModel* Model() const { return model_; }
  bool DataSetOpen() const; // a data source with an active data set
  void SetColumns(const std::vector<GridColumn>& columns);
  std::vector<GridColumn> Columns() const;
  int ColumnCount() const;
  // The model column of a field name (exact, case-sensitive), -1 when none.
  int FindColumnByName(const QString& fieldName) const;
  Field* SelectedField() const;
  int SelectedColumn() const { return currentIndex().column(); }
  void SetSelectedColumn(int column);
  int IndicatorOffset() const; // 1 while the indicator column is shown

  // ---- properties ----
  bool ConfirmDelete = true;
  QColor BlockColor = Qt::red, BlockFontColor = Qt::white;
  QColor SortPicColor = QColor(0, 0, 128);
  QColor NewMultiSelectColor = Qt::blue, NewMultiSelectFontColor = Qt::white;
  QColor SelectedCellColor = Qt::green, SelectedCellFontColor = Qt::black;
  bool ShowErrorMessages = true;
  bool EditOnKeyPress = true;
  bool CheckBrowseModeOnExit = true;
  bool FastScroll = false;
  bool BooleanCheckBoxes = false;
  bool UseRowSettings = true, UseConditionSettings = true;
  QStringList RowKeyFields = {QStringLiteral("ID")};
  QString KeyFieldName = QStringLiteral("ID");
  bool FindWindowOpen = false;
  bool ChoiceInProgress = false;
  int GridID = 0;
  QString UniqueKey;
  QString StatusBarButtons;
  // The last edit state and the "ID" of the last edited row (set by the status bar).
  DataSetState LastEditState = DataSetState::Browse;
  QVariant LastEditedID;
  // The form's own popup menu (plain right click).
  QPointer<QMenu> PopupMenu;

  TQorDBGridOptions QorOptions() const { return qorOptions_; }
  void SetQorOptions(TQorDBGridOptions value);
  TDBGridKeyOptions KeyOptions() const { return keyOptions_; }
  void SetKeyOptions(TDBGridKeyOptions value);
  TDBGridKeyOptions2 KeyOptions2() const { return keyOptions2_; }
  void SetKeyOptions2(TDBGridKeyOptions2 value);
  bool ReadOnly() const { return readOnly_; }
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool NewMultiSelect() const { return newMultiSelect_; }
  void SetNewMultiSelect(bool value);
  bool AutoSort() const { return autoSort_; }
  void SetAutoSort(bool value);
  bool SortLocked = false;
  int IndicatorColWidth() const { return indicatorColWidth_; }
  void SetIndicatorColWidth(int value);
  bool ShowHorizontalScroll() const { return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; }
  void SetShowHorizontalScroll(bool on);
  bool ShowVerticalScroll() const { return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; }
  void SetShowVerticalScroll(bool on);

  // Active-row look; each setter also records the reference value under the
  // property's name (RefValues) that "Стандартни настройки" restores.
  TNewRowSelect NewRowSelect() const { return nrs_; }
  void SetNewRowSelect(TNewRowSelect v);
  QColor NewRowSelectColor() const { return nrsColor_; }
  void SetNewRowSelectColor(const QColor& c);
  QColor NewRowSelectFontColor() const { return nrsFontColor_; }
  void SetNewRowSelectFontColor(const QColor& c);
  QColor NewRowSelectHighlightColor() const { return nrsHighlightColor_; }
  void SetNewRowSelectHighlightColor(const QColor& c);
  QColor NewRowSelectHighlightFontColor() const { return nrsHighlightFontColor_; }
  void SetNewRowSelectHighlightFontColor(const QColor& c);
  int NewRowSelectDim() const { return nrsDim_; }
  void SetNewRowSelectDim(int v);
  const QHash<QString, QVariant>& RefValues() const { return refValues_; }
  // The six values without touching the reference values (the dialog's OK).
  void ApplyNewRowSelectLook(TNewRowSelect kind, const QColor& color, const QColor& font, const QColor& highlight,
                             const QColor& highlightFont, int dim);
  QColor GridColor() const; // the grid's Color (background of plain cells)

  // Linked grids.
  TQorDBGrid* LeftQorDBGrid() const { return left_; }
  void SetLeftQorDBGrid(TQorDBGrid* value);
  TQorDBGrid* RightQorDBGrid() const { return right_; }
  TQorDBGrid* ReceivingGrid() { return right_ ? right_.data() : this; }

  // Status bar (set by the bar when it is bound to this grid).
  void SetStatusBar(TUStatusBarSec* bar);
  TUStatusBarSec* StatusBar() const;
  void StatusBarButtonsChanged();

  // ---- events ----
  using TMultiRowEvent = std::function<void(BookmarkList& selRows)>;
  TMultiRowEvent BeforeDeleteMultiRow, AfterDeleteMultiRow;
  std::function<void(TQorDBGrid&)> OnDelete;
  std::function<void(TQorDBGrid&, int& key, Qt::KeyboardModifiers shift)> OnKeyDownNew;
  std::function<void(const QString& orderBy)> OnSort;
  std::function<void(int column)> OnTitleClick;
  std::function<void(TQorDBGrid&)> AfterChoiceVisibleFields;
  std::function<void(TQorDBGrid&)> OnSettingsModified;
  std::function<void(TQorDBGrid&)> OnExit;
  // Around every search of the grid's find form, with its find panel as sender.
  std::function<void(QObject& sender)> BeforeStartSearch, AfterEndSearch;
  std::function<void(const QRect& rect, int dataCol, const GridColumn* column, const TGridDrawState& state,
                     bool& allowDim)>
      OnDrawColumnCellEnd;
  void SettingsModified();

  // ---- commands and popup menu ----
  QMenu* GridPopupMenu() const { return popup_; }
  QAction* MenuItem(TQorDBGridCommand command) const { return items_[command]; }
  // The blanks and add-ins sub-menus: their first item and a separator, then
  // the items other features add (each with its own Tag; add-in items named
  // "NAddIn...").
  QMenu* BlanksMenu() const { return blanksMenu_; }
  QMenu* AddInsMenu() const { return addInsMenu_; }
  // The item (any level) with this shortcut number, nullptr when none.
  QAction* FindItemByShortCut(int shortCut) const;
  // Visibility and enabling of every item by the current state.
  void FGridPopupMenuPopup();
  // Updates the items' states, then runs the item when it is visible and enabled.
  void ExecuteMenuItem(QAction* item);
  void ExecuteCommand(TQorDBGridCommand command) { ExecuteMenuItem(items_[command]); }
  using TCommandHook = std::function<void(TQorDBGrid&)>;
  void SetCommandHook(TQorDBGridCommand command, TCommandHook hook);
  bool HasCommandHook(TQorDBGridCommand command) const { return bool(hooks_[command]); }
  TQorDBGridStateHooks StateHooks;
  // The key dispatch; true when the key was handled.
  bool OnKeyDownIn(int& key, Qt::KeyboardModifiers shift);
  void OpenGridMenu(const QPoint& globalPos);
  bool EditorOpen() const { return state() == QAbstractItemView::EditingState; }
  void Delete();
  void EditInCell();
  void InsertRow();
  void NewRowSelectSettings(); // the active-row look dialog
  // Copy of rows (F9) around the copy hook, in one transaction on the data set's own connection
  // and on the packet connection when that is another one.
  void CopyRowsAsNew();

  // ---- stored settings, colour rules, named views, identity and add-ins ----
  // The grid's element in the form-state store, a named view and the choice
  // pop-up's list grid share one writer and reader (QorDBGridSettings.cpp).
  // A grid in choice-list mode keeps only its columns, colours, rules, sort
  // and filter options.
  bool ChoiceListMode = false;
  bool PrepareDataForStoreForm(QXmlStreamWriter& writer, bool withViews) override;
  bool LoadDataFromStoreForm(const QString& elementXml, bool withViews) override;
  bool PrepareDataForStoreForm(QorXmlNode& node, bool withViews);
  bool LoadDataFromStoreForm(const QorXmlNode& node, bool withViews);
  void PrepareColumnsForStoreForm(QorXmlNode& node) const;
  void PrepareColorAndFontSettingsForStoreForm(QorXmlNode& node) const;
  void PrepareRowVisualSettingsForStoreForm(QorXmlNode& node) const;
  void PrepareConditionVisualSettingsForStoreForm(QorXmlNode& node) const;
  void PrepareSortInfoForStoreForm(QorXmlNode& node) const;
  void PrepareFindInfoForStoreForm(QorXmlNode& node) const;
  void PrepareFilterInfoForStoreForm(QorXmlNode& node) const;
  void PrepareChoiceInfoForStoreForm(QorXmlNode& node) const;
  void PrepareFdFilterInfoForStoreForm(QorXmlNode& node) const;
  void PreparePanelEditForStoreForm(QorXmlNode& node) const;
  void PrepareStatusBarButtonsForStoreForm(QorXmlNode& node) const;
  void PrepareGridViewsForStoreForm(QorXmlNode& node) const;
  void LoadColumnsFromStoreForm(const QorXmlNode& node);
  void LoadColorAndFontSettingsFromStoreForm(const QorXmlNode& node);
  void LoadRowVisualSettingsFromStoreForm(const QorXmlNode& node);
  void LoadConditionVisualSettingsFromStoreForm(const QorXmlNode& node);
  void LoadSortInfoFromStoreForm(const QorXmlNode& node);
  void LoadFindInfoFromStoreForm(const QorXmlNode& node);
  void LoadFilterInfoFromStoreForm(const QorXmlNode& node, bool& frameRestored);
  void LoadChoiceInfoFromStoreForm(const QorXmlNode& node);
  void LoadFdFilterInfoFromStoreForm(const QorXmlNode& node, bool& boxRestored);
  void LoadPanelEditFromStoreForm(const QorXmlNode& node);
  void LoadStatusBarButtonsFromStoreForm(const QorXmlNode& node);
  void LoadGridViewsFromStoreForm(const QorXmlNode& node);
  // The grid's font and colour as attributes of a caller's element, and back.
  void PrepareVisualSettings(QorXmlNode& node) const;
  void LoadVisualSettings(const QorXmlNode* node);
  void DefaultVisualSettings();
  void SetGridColor(const QColor& color);
  // The last placement of the panel-edit window.
  struct TPanelEditPlace {
    bool wsMax = false;
    int Width = -1, Height = -1, Left = 0, Top = 0; // Width -1: never placed
  } PanelEditPlace;
  // Column choices (their settings documents, root "Choice", as XML text by
  // display field) and the field-filter box are kept by their own features;
  // until those are bound the sections are written empty and read as nothing.
  std::function<QStringList()> ColumnChoiceFields;
  std::function<QString(const QString& displayField)> GetColumnChoiceSettings;
  std::function<void(const QString& displayField, const QString& xml)> SetColumnChoiceSettings;
  std::function<void(QorXmlNode& node)> PrepareFdFilterBox;
  std::function<bool(const QorXmlNode& node)> LoadFdFilterBox;
  // Colour rules (QorDBGridVisualSettings.cpp).
  bool CreateMemRowVisualSettings();
  bool CreateMemConditionVisualSettings();
  void ReFillExpressionListForConditionVisualSettings();
  int ConditionInterpreterCount() const;
  // The rule PorN evaluated for the row recIndex (from 0): 1 applies it.
  int EvaluateConditionRule(int porN, int recIndex);
  void ExpConvertWord(TdxfExpressionExplorer* sender, QString& word);
  void ExpFunction(TdxfExpressionExplorer* sender, const QString& name, double& value);
  void ClearColumnsVisualSettings();
  void ClearRowsVisualSettings(bool all);
  void ClearConditionsVisualSettings();
  void ShowColorAndFontSettings();
  void SetColumnsVisualSettings();
  void SetRowVisualSettings();
  void SetConditionVisualSettings();
  void ClearVisualSettings();
  // Named views: the views document (root "GridViews"), null until the first view.
  QorXmlNode* GridViews() const;
  QorXmlNode* EnsureGridViews();
  void SetGridViews(std::unique_ptr<QorXmlNode> root);
  QorXmlNode* FindGridViewByCaption(const QString& caption) const;
  void ShowGridViews();
  // Identity: UniqueKey (write) asks the host for GridID and the blanks and add-ins facts.
  void SetUniqueKey(const QString& key);
  bool HasBlanks() const;
  bool HasAddIns() const;
  void AddMenuItemsForAddIns();
  void ExecuteAddInClick(QAction* item);
  void ShowGridAddIns();

  // ---- sorting ----
  int GetDataSetSortKind() const;
  const std::vector<TSortInfo>& SortList() const { return sort_; }
  void ApplySort();
  void ClearSort();
  void PrepareSortForAdo(QString& s) const;
  void PrepareSortForMem(QString& s) const;
  const TSortInfo* FindColumnSortInfo(int column) const;
  void TitleClick(int column, Qt::KeyboardModifiers modifiers);
  // A sort entry added or inverted as by a title click (no checks).
  void AddSortColumn(const QString& fieldName, bool descending);

  // ---- marks and block ----
  struct TBlock {
    int LeftCol = -1, TopRow = -1, RightCol = -1, BottomRow = -1;
    bool Marked = false;
  };
  const TBlock& Block() const { return block_; }
  BookmarkList* SelectedRows() const { return marks_.get(); }
  bool RowMarked(int recNo) const { return markedRecNos_.count(recNo) > 0; }
  int MarkedCount() const { return marks_ ? marks_->count() : 0; }
  QString Anchor() const { return anchor_; }
  bool MarkUPLeft();
  bool MarkDownRight();
  void MarckBlock(int left, int top, int right, int bottom);
  void UnMark();
  void UnSelect();
  void ClearSelect();
  void ChangeRowSelStatus();
  void SelRowsByBookmark();
  void ApplySelRows(bool fromEditor, Qt::KeyboardModifiers modifiers);
  void SelectAllRows();
  int GetSelectedBlockRowCount() const;
  bool CheckColumnInBlock(int column) const;
  bool CheckColumnInBlock(const QString& fieldName) const;
  void DelRow();
  void DelMultiRow();
  void SaveMarkerPosition();
  void LoadMarkerPosition();
  // Rebuilds the record numbers of the marked rows (after the rows changed).
  void RefreshMarks();

  // The current cell's rectangle in screen coordinates (pop-ups are placed by it).
  QRect GetGlobRect() const;
  // The current row counted with the title row (1 = first data row on screen).
  int GetCurrentRow() const;
  // The rows that fit on screen, the title row included.
  int GetVisibleRowCount() const;
  // The column of that field gets the ellipsis button style.
  void SetEllipsisButton(const QString& fieldName);

  // ---- drawing state ----
  bool GetOverActiveRecord(int row) const;
  int LastDrawnColumn() const { return lastDrawnColumn_; }
  int LastConditionRow() const { return lastConditionRow_; }
  // Rule tables (row rules keyed by RowKeyFields with a "Settings" text;
  // condition rules with "PorN", "TurnedOn", "Settings"); null until made.
  void SetRowSettingsTable(std::unique_ptr<MemDataSet> table);
  MemDataSet* RowSettingsTable() const { return rowRules_.get(); }
  void SetConditionSettingsTable(std::unique_ptr<MemDataSet> table);
  MemDataSet* ConditionSettingsTable() const { return condRules_.get(); }
  int PrepareForLocateRowKeys(QString& keyFields, QVariantList& values, int recIndex) const;
  bool MultiLineTitle = false;
  bool MultiLineTitleAllowed = true;
  bool CheckForMultiLineTitle() const;
  int GetMultiLineTitleHeight() const;
  QString CheckTitleCol(const QFontMetrics& fm, const QString& text, int column) const;
  QString ColumnTitle(int column) const;
  // Fast scroll.
  void TurnOffDataSetAfterScrollEvent();
  void TurnOnDataSetAfterScrollEvent();
  bool AfterScrollConnected() const { return afterScrollConnected_; }

  // ---- output: memory tables, copy and paste, export, sums, panel and multi-row edit ----
  // The memory table of the print and export commands (the marked block, the
  // marked rows or all rows) and the one of all fields; made anew by each fill.
  MemDataSet* MemTable() const { return memTable_.get(); }
  MemDataSet* MemTableAllFields() const { return memTableAllFields_.get(); }
  // False when a block copy failed (its error was shown).
  bool FillMemTable();
  bool FillMemTableAllFields(bool onlyCurrent);
  void EmptyMemTable();
  void EmptyMemTableAllFields();
  // F9: the rows to duplicate into table, then appended back as new rows.
  void FillMemTableForCopyBlock(MemDataSet& table);
  void CopyBlock(MemDataSet& table);
  void PasteClipBoardToGrid();
  // On while an export command runs: look-up columns go out as their display values.
  bool ExportMode = false;
  std::function<void(int fromColumn, int toColumn, QString& addFields)> BeforeFillMemTable;
  std::function<void(int fromColumn, int toColumn)> AfterFillMemTable;
  using TCopyBlockEvent = std::function<void(int topX, int topY, int downX, int downY, BookmarkList* selRows)>;
  TCopyBlockEvent BeforeCopyBlock, AfterCopyBlock;
  std::function<void()> OnCopyError;
  bool SumRowOnExport = true;
  void PrepareExportAddSettings(QString& text) const;
  // Binds an export of a library of the program folder; shows the grid's own
  // message when the library or the export is missing. A library found stays loaded.
  bool FindDllFunction(const QString& libName, const char* procName, void*& handle, void*& proc, bool& loaded);
  void MemToBlanka();
  void MemToClipBoard();
  void MemToEditor();
  void MemToExcel();
  void MemToHtml();
  void MemToOpenOffice();
  void PrintGrid() {}
  // Ctrl+1 and Ctrl+2, and the walks they use (marked rows, block, all rows).
  void Sum();
  void SumMultipleFields();
  double SumMark();
  double SumBlock();
  double SumColumn();
  using TFieldForSumList = std::vector<std::unique_ptr<TFieldForSum>>;
  void SumMarkMultipleFields(TFieldForSumList& list);
  void SumBlockMultipleFields(TFieldForSumList& list);
  void SumColumnMultipleFields(TFieldForSumList& list);
  // The format of the sums of Ctrl+2: the longest display format of the
  // fields that holds "." and reads as a number ("0.00"); empty when none.
  static QString MultiSumDisplayFormat(const TFieldForSumList& list);
  // The table of Ctrl+2: one row per entry and the total, in format.
  static std::unique_ptr<MemDataSet> MakeMultiSumTable(const TFieldForSumList& list, const QString& format);
  // Panel edit (Shift+F2; Shift+Insert after inserting a row) and multi-row edit (Ctrl+F8).
  std::function<bool(const QString& fieldName)> PanelEditReadOnlyField;
  // With insert the data set first inserts a row. Makes the form, places it
  // (the stored PanelEditPlace when there is one), runs it modally and keeps
  // its placement in PanelEditPlace.
  void ShowPanelForm(bool insert);
  // The panel-edit form is made by the layer of the data-aware edits, which
  // registers its maker when the library loads.
  using TPanelEditFormMaker = std::function<QDialog*(TQorDBGrid& grid)>;
  static void SetPanelEditFormMaker(TPanelEditFormMaker maker);
  void MultiEdit();
  bool MultiEditRunning = false;
  // Runs the output commands above; false for any other command.
  bool RunOutputCommand(TQorDBGridCommand command);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  // A typed text the field refuses stays in its cell (DataSetTableModel::CommitEditor and CloseEditor).
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  friend class TQorDBGridDelegate;
  friend class TQorDBGridTitle;
  void makeGridPopupMenu();
  void runCommand(TQorDBGridCommand command);
  void notAvailable(TQorDBGridCommand command);
  void bindModel();
  void titleClicked(int section);
  void markCurrentRow(bool on);
  void forLinked(const std::function<void(TQorDBGrid&)>& fn);
  bool mayMarkRows() const;
  void applyPlatformOptions();
  void refreshLinkedTitles();
  std::shared_ptr<QorXmlNode> parsedRule(const QString& settings) const;
  void applyRule(const QorXmlNode* rules, const QString& fieldName, QColor& brush, QColor& fontColor,
                 QFont& font) const;

  QPointer<DataSource> source_;
  QMetaObject::Connection sourceConnection_;
  DataSetTableModel* model_ = nullptr;
  DataSet* modelDataSet_ = nullptr;
  std::unique_ptr<DataSource> listen_; // the grid's own hearing of the data set (marks)
  std::unique_ptr<BookmarkList> marks_;
  std::set<int> markedRecNos_;
  QString anchor_;
  TBlock block_;
  TQorDBGridOptions qorOptions_ = 0;
  TDBGridKeyOptions keyOptions_ = DefaultDBGridKeyOptions;
  TDBGridKeyOptions2 keyOptions2_ = AllDBGridKeyOptions2;
  bool readOnly_ = false;
  bool newMultiSelect_ = true;
  bool autoSort_ = true;
  int indicatorColWidth_ = 11;
  TNewRowSelect nrs_ = TNewRowSelect::nrsColor;
  QColor nrsColor_ = QColor(0xEC, 0xF5, 0xFF);
  QColor nrsFontColor_ = QColor(0, 0, 128);
  QColor nrsHighlightColor_ = QColor(0x33, 0x99, 0xFF);
  QColor nrsHighlightFontColor_ = Qt::white;
  int nrsDim_ = 15;
  QHash<QString, QVariant> refValues_;
  QPointer<TQorDBGrid> left_, right_;
  QPointer<TUStatusBarSec> statusBar_;
  QMenu* popup_ = nullptr;
  std::array<QAction*, gcCommandCount> items_{};
  std::array<TCommandHook, gcCommandCount> hooks_{};
  QMenu* colorMenu_ = nullptr;
  QMenu* blanksMenu_ = nullptr;
  QMenu* addInsMenu_ = nullptr;
  std::vector<TSortInfo> sort_;
  bool ignoreNextTitleClick_ = false;
  bool mouseDownHere_ = false;
  int lastDrawnColumn_ = 0;
  QPoint lastMousePos_;
  QPoint fieldDragStart_{-1, -1}; // Alt+press on a data cell: a drag for the field filter may start
  QPointer<QWidget> corner_;
  int columnBeforeReset_ = -1;
  mutable int lastConditionRow_ = -1;
  mutable std::vector<int> conditionResults_;
  std::unique_ptr<MemDataSet> rowRules_, condRules_;
  mutable QHash<QString, std::shared_ptr<QorXmlNode>> ruleCache_;
  bool afterScrollConnected_ = true;
  DataSetNotify heldAfterScroll_;
  std::shared_ptr<TQorDBGridStoreState> storeState_; // made on first use (QorDBGridVisualSettings.cpp)
  TQorDBGridStoreState& storeState();
  const TQorDBGridStoreState* storeStateIfAny() const { return storeState_.get(); }
  struct Marker {
    Bookmark mark;
    int scroll = 0;
    int column = -1;
    bool saved = false;
  } marker_;
  // Output: the memory tables.
  std::unique_ptr<MemDataSet> memTable_, memTableAllFields_;
  void copyRowsAsNewOwn();
};
