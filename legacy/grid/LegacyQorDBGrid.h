#pragma once
// TQorDBGrid (legacy): the data grid of the main program's list forms.
//
// A table view over one data set through the data-set model's Qt adapter
// (DataSetTableModel). On top of the view it adds key commands (insert,
// delete, block of rows and columns, its own row marking, copy and paste of
// cells and rows, column sum, quick word filter, visible-field chooser, go to
// row), sorting by a title click and column fitting. Every command runs from
// its key (KeyOptions) and from the grid's popup menu.
//
// Column numbers of the block count the indicator column (the vertical
// header) as 0, so the first data column is 1; row numbers are record
// numbers (RecNo, from 1). The grid keeps no settings of its own: the
// form-state store saves its columns (IStoreFormGrid); the find bar reaches
// it through IFindTarget.
//
// Ownership: the data set belongs to the caller and must outlive the grid or
// be detached with SetDataSet(nullptr). The row buffer (a memory table) and
// the model belong to the grid.

#include "DataSetTableModel.h"
#include "FindFirstNextAdv.h"
#include "MemDataSet.h"
#include "LegacyStoreForm.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <exception>
#include <functional>
#include <memory>
#include <set>

class QAction;
class QMenu;

namespace Legacy {

enum TDBGridKeyOption {
  dgkF2, dgkF3, dgkF5, dgkF6, dgkF7, dgkF8, dgkF9, dgkF10, dgkF11, dgkF12, dgkCtrl1, dgkCtrlF2, dgkCtrlF3,
  dgkCtrlF4, dgkCtrlF5, dgkCtrlF6, dgkCtrlF7, dgkCtrlF10, dgkCtrC, dgkCtrV, dgkAltF4, dgkAltF5
};
using TDBGridKeyOptions = quint32; // bit 1 << TDBGridKeyOption
inline constexpr TDBGridKeyOptions AllDBGridKeyOptions = (1u << (dgkAltF5 + 1)) - 1;
inline constexpr TDBGridKeyOptions DefaultDBGridKeyOptions = AllDBGridKeyOptions & ~(1u << dgkF2);

// Sort state of the sort column: 0 none, 1 ascending, 2 descending.
using TQorDBSortDest = int;

class TQorDBGrid;
class TQorDBGridHeader;

// The program's error box for an error that reached the event loop: normal
// cursor, a beep and an error dialog with the error's message.
void ShowErrorBox(const std::exception& e);

// Paints marked rows, the block and the focused cell in the grid's colours.
class TQorDBGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TQorDBGridDelegate(TQorDBGrid* grid);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // A lookup column is edited with the code-list combo over its list; a
  // stored key the list lacks is shown and kept unless another item is picked.
  // A number or date cell is edited as text through the field's own
  // conversion, shown as the grid shows it (a date as dd.MM.yyyy): a cleared
  // cell stores an empty value (a spin box would put the old number back), and
  // a typed date is stored as typed or refused with a message (a date edit
  // would fit the keys into its own sections and store another date).
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // The editor stays open while another window (the message about its text,
  // a choice) has the activation: the focus going there writes nothing.
  bool eventFilter(QObject* editor, QEvent* event) override;

private:
  Field* lookupField(const QModelIndex& index) const;
  Field* textField(const QModelIndex& index) const;
  // The text an editor of a number or date cell starts with: the field's edit
  // text on the current row, else the cell's shown text.
  QString typedText(Field* typed, const QModelIndex& index) const;
  TQorDBGrid* grid_;
};

class TQorDBGrid : public QTableView, public IFindTarget, public IStoreFormGrid {
  Q_OBJECT
public:
  explicit TQorDBGrid(QWidget* parent = nullptr);
  ~TQorDBGrid() override;

  // ---- data ----
  void SetDataSet(DataSet* dataSet);
  DataSet* GetDataSet() const { return ds_; }
  DataSetTableModel* Model() const { return model_; }
  // The grid's columns (all of them, visible or not); an empty list shows every visible field.
  void SetColumns(const std::vector<GridColumn>& columns);
  std::vector<GridColumn> Columns() const;
  // The field of the focused column (nullptr without one).
  Field* SelectedField() const;
  // The ellipsis button: a column of button style Ellipsis shows a "..."
  // button at the right of its cell editor (a look-up column's editor is then
  // a read-only text, so the button is the way to change it). A click on it,
  // Ctrl+Enter in the editor or in the grid on that column, or
  // ClickEditButton() raises EditButtonClick.
  void SetEllipsisButton(const QString& fieldName);
  bool ColumnHasEllipsis(int column) const;
  // Raises EditButtonClick when the focused column has the ellipsis button.
  bool ClickEditButton();
  // The font colour of a column's cells (invalid: the grid's own); kept per
  // field and stored with the columns.
  QColor ColumnFontColor(int column) const;
  void SetColumnFontColor(const QString& fieldName, const QColor& color);
  // Block column number of the focused column (first data column 1; 0 without one).
  int CurrentColumnNumber() const;
  void SetCurrentColumnNumber(int number);

  // ---- properties ----
  bool ConfirmDelete = true;
  QString DeleteMsg = QStringLiteral("Да бъде ли изтрит текущия запис?");
  QString DeleteMsgSel = QStringLiteral("Да бъдат ли изтрити маркираните записи?");
  QString DeleteMsgBlock = QStringLiteral("Да бъдат ли изтрити редовете на блока?");
  TDBGridKeyOptions KeyOptions = DefaultDBGridKeyOptions;
  QColor BlockColor = Qt::red;
  QColor BlockFontColor = Qt::white;
  QColor NewMultiSelectColor = Qt::blue;
  QColor NewMultiSelectFontColor = Qt::white;
  QColor SelectedCellColor = Qt::green; // clLime
  QColor SelectedCellFontColor = Qt::black;
  bool ShowErrorMessages = true;
  bool Filtrate = false;
  bool SortKBMEMTABLE = false;
  QString TopText;
  QString DownText;
  bool NewMultiSelect() const { return newMultiSelect_; }
  void SetNewMultiSelect(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // The platform's multiple selection (dgMultiSelect); excludes NewMultiSelect.
  bool MultiSelectOption() const { return selectionMode() == QAbstractItemView::MultiSelection; }
  void SetMultiSelectOption(bool value);

  // ---- events ----
  using TBlokEvent = std::function<void(int topX, int topY, int downX, int downY, BookmarkList& selRows)>;
  TBlokEvent BeforeBlockDelete, AfterBlockDelete, BeforeCopyBlock, AfterCopyBlock;
  std::function<void(TQorDBGrid&)> BeforeSendToSpr, AfterSendToSpr;
  std::function<void()> OnCopyError;
  std::function<void(int fromColumn, int toColumn, QString& addFields)> BeforeFillMemTable;
  std::function<void(int fromColumn, int toColumn)> AfterFillMemTable;
  std::function<void(const GridColumn& column, QString& addFields)> BeforeCopyInBuffCalc, BeforeDeleteCell;
  // (clicked column, previous sort column or -1, var state) with model column numbers.
  std::function<void(int column, int oldSortColumn, TQorDBSortDest& sortDest)> OnSort;

  // ---- state ----
  struct Block {
    int TopX = -1, TopY = -1, DownX = -1, DownY = -1;
    bool Active = false;
  };
  const Block& GetBlock() const { return block_; }
  BookmarkList& SelectedRows() { return *marks_; }
  bool RowMarked(int recNo) const { return markedRecNos_.count(recNo) > 0; }
  int SortColumn() const { return sortColumn_; }
  TQorDBSortDest SortState() const { return sortState_; }
  QString FilterText() const { return filterText_; }
  MemDataSet* RowBuffer() const { return rowBuffer_.get(); }

  // ---- commands (each also on its key and in the popup menu) ----
  void InsertRecord();                  // F5
  void DeleteCurrent();                 // F6
  void BlockStart();                    // F7
  void BlockEnd();                      // F8
  void ClearBlock();
  void ClearMarks();
  void CopyAndPasteRows();              // F9
  void ChooseFields();                  // F10
  void ColumnSum();                     // Ctrl+1
  bool FillRowBuffer(bool forCopy = true); // Ctrl+C
  void PasteRows();                     // Ctrl+V
  void QuickFilter();                   // Ctrl+F
  void ClearCell();                     // Ctrl+F3
  void CopyCell();                      // Ctrl+F4
  void PasteCell();                     // Ctrl+F5
  void DeleteMarkedAndBlock();          // Ctrl+F6
  void RemoveMarksAndBlock();           // Alt+F4
  void FillBlockFromCell();             // Alt+F5
  void GoToRow();                       // Alt+G
  // A user report through Vaziruv over the marked rows or the block, else all
  // rows: "directspravka" (F3) or "directredactor" (Ctrl+F2).
  void SendToReports(bool editor);
  // Spreadsheet export through Vaziruv: Excel (Ctrl+F7) or Calc (Shift+Ctrl+F7).
  void ExportRows(bool openOffice);
  void SetFilterText(const QString& text);
  void FitColumnsToData();
  void FitColumn(int column);
  void SortByColumn(int column);
  // The grid's popup menu with every command.
  QMenu* PopupMenu() const { return popup_; }
  // Hides the items whose key option is off and disables those a read-only
  // grid (or a grid without Filtrate) does not run; done before each showing.
  void UpdatePopupItems();

  // The word match of the quick filter for the data set's current record.
  bool FilterAccepts() const;
  // The record's text the word filters look in: a blank and the upper-cased
  // text of each column's field, every column in column order.
  QString RecordFilterText() const;
  // The current cell's rectangle in screen coordinates.
  QRect GetCurrentCellScreenRect() const;

  // ---- IFindTarget ----
  int FindRecordCount() const override;
  int FindRecNo() const override;
  void FindGoTo(int recNo) override;
  int FindColumnCount() const override;
  bool FindColumnVisible(int column) const override;
  QString FindColumnTitle(int column) const override;
  QString FindCellText(int column) const override;
  int FindSelectedColumn() const override;
  void FindSelectColumn(int column) override;
  void FindBeginWalk() override;
  void FindEndWalk() override;
  void FindFocus() override;

  // ---- IStoreFormGrid ----
  QList<TStoredColumn> StoredColumns() const override;
  bool RestoreColumns(const QList<TStoredColumn>& columns, bool addAllVisibleFields) override;

  // The text of a float or currency field as searches and sums show it:
  // fixed with the decimals after the first "." of the display format, else general.
  static QString FloatText(double value, const QString& displayFormat);

signals:
  void cellClicked(int column);
  void EditButtonClick();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // A typed text the field refuses stays in its cell (DataSetTableModel::CommitEditor and CloseEditor).
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
  enum class MarkMode { None, Toggle, Range, All, Keyboard };
  friend class TQorDBGridDelegate;
  friend class TQorDBGridHeader;
  void buildPopup();
  // Runs a command; an error goes to the error box and the grid stays.
  void runGuarded(const std::function<void()>& command);
  bool keyEnabled(TDBGridKeyOption option) const { return (KeyOptions & (1u << option)) != 0; }
  bool runKeyCommand(QKeyEvent* event);
  void markingKeys(QKeyEvent* event);
  void markClick(MarkMode mode);
  void refreshMarkCache();
  void computeBlockActive();
  QItemSelectionModel::SelectionFlags currentCommand() const;
  void followBlock();
  // The quick filter's record handler on the data set; the grid takes it
  // off again when it leaves the data set or is destroyed.
  struct FilterHook {
    TQorDBGrid* grid;
    bool operator()(DataSet&) const { return grid->FilterAccepts(); }
  };
  void removeFilterHook(DataSet* dataSet);
  void setBlockCorner(bool start);
  void freeRowBuffer() { rowBuffer_.reset(); }
  bool inBlock(int recNo, int columnNumber) const;
  void applyWidths();
  void rememberWidth(int column, int width);
  // A title dragged from shown column From to To moves the column itself.
  void moveDraggedColumn(int from, int to);
  void titleClicked(int section);
  Field* fieldOfColumn(const GridColumn& column) const;
  void fillAllRows(MemDataSet& buffer);
  void fillBufferStructure(MemDataSet& buffer);
  void appendCurrentRow(MemDataSet& buffer);
  bool fillFromBlock(bool forCopy);
  void deleteMarked(bool& stopped);
  void deleteBlock();
  std::unique_ptr<MemDataSet> reportSource();

  DataSet* ds_ = nullptr;
  DataSetTableModel* model_ = nullptr;
  std::unique_ptr<DataSource> source_;
  std::unique_ptr<BookmarkList> marks_;
  std::set<int> markedRecNos_;
  bool computingMarks_ = false;
  QHash<QString, int> widths_; // pixel width per field name (lower case)
  QHash<QString, QColor> fontColors_; // font colour per field name (lower case)
  bool applyingWidths_ = false;
  int columnBeforeReset_ = -1;
  Block block_;
  Bookmark blockTop_, blockDown_; // the rows of the block's corners
  MarkMode markMode_ = MarkMode::None;
  bool newMultiSelect_ = false;
  bool readOnly_ = false;
  int sortColumn_ = -1;
  TQorDBSortDest sortState_ = 0;
  bool ignoreTitleClick_ = false;
  QString filterText_;
  Qt::KeyboardModifiers lastShift_;
  std::unique_ptr<MemDataSet> rowBuffer_;
  struct CellBuffer {
    QString fieldName;
    QVariant value;
    bool fromLookup = false;
    QString keyFields, lookupKeyFields, lookupResultField;
    DataSet* lookupDataSet = nullptr;
    QStringList fields;
    QVariantList values;
  } cellBuffer_;
  QMenu* popup_ = nullptr;
  struct PopupItem {
    QAction* action;
    int option; // TDBGridKeyOption, -1 without one
    bool changesData;
    bool needsFiltrate;
  };
  std::vector<PopupItem> popupItems_;
  int walkDepth_ = 0;
};

} // namespace Legacy
