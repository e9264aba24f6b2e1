#pragma once
// DataSetTableModel: the Qt item model over a data set for grids and views.
//
// Rows are the data set's visible records (row r = recNo r+1); columns are
// the visible GridColumns (field name, width in characters, title, colour,
// font, button style, read-only, visible). Without columns set, one column
// per visible field. Booleans show as check boxes (Qt::CheckStateRole).
// Editing a cell moves the cursor there, edits, assigns and posts (a record
// already in edit on that row stays in edit). bindSelectionModel() keeps the
// view's current row and the data set's cursor in sync both ways. A lookup
// column is editable: the value written is a text of its list, which sets
// the key fields (an empty value clears them).
// The model listens through its own DataSource; while the data set's
// controls are disabled it hears nothing and resets once when they are
// enabled again. A post changes the model by rows, never by a reset: the
// posted row moves to its new place (or goes, when a filter hides it), so
// the views' current cell and open editors stay on it. A reset never moves
// the data set's cursor (a view whose focused editor it hides moves its
// current cell as Tab would; the cursor does not follow that).

#include "DataSource.h"
#include "corvex_global.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QItemSelectionModel>
#include <QPointer>

#include <functional>

struct GridColumn {
  enum class ButtonStyle { Auto, Ellipsis, None };
  QString fieldName;
  int width = 0; // characters; 0 = the field's display width
  QString title{}; // empty = the field's display label
  QColor color{};  // background; invalid = the view's own
  QFont font{};
  bool hasFont = false;
  QColor fontColor{}; // text colour; invalid = the view's own
  ButtonStyle buttonStyle = ButtonStyle::Auto;
  bool readOnly = false;
  bool visible = true;
};

class CORVEX_EXPORT DataSetTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // TextRole: setData writes a text through the field's own text conversion.
  enum Role { ButtonStyleRole = Qt::UserRole + 1, WidthRole, TextRole };
  explicit DataSetTableModel(DataSet* dataSet, QObject* parent = nullptr);
  DataSet* dataSet() const { return source_.dataSet(); }
  DataSource* dataSource() { return &source_; }

  void setColumns(const std::vector<GridColumn>& columns);
  const std::vector<GridColumn>& columns() const { return columns_; }
  // True until setColumns(): the columns follow the data set's visible fields.
  bool defaultColumns() const { return defaultColumns_; }
  // The field shown in a model column (nullptr for a column whose field is missing).
  Field* fieldAt(int column) const;
  const GridColumn* columnAt(int column) const;
  // The model column (the view's header section) that shows columns()[Index];
  // -1 for a column left out of the view (visible false) or out of range.
  // Every place that walks columns() and reads the view's sections maps
  // through it: the two differ past a column that is not shown.
  int shownColumn(int index) const;
  void bindSelectionModel(QItemSelectionModel* selection);
  // A column title dragged on the view's header from shown column From to
  // shown column To is a real move of the column: the header goes back to the
  // model's own order (so every place reading the columns sees the order on
  // screen) and the result is the columns with the move, for the grid to set
  // as it sets its columns. Empty when nothing moves. The open editor on the
  // current row is written first (the new columns reset the model and its
  // editors): a text the field refuses keeps the columns where they were
  // (empty), the editor open with the text.
  std::vector<GridColumn> takeTitleDrag(QHeaderView& header, int from, int to);
  // The view that edits this model's cells in place. Before the data set
  // posts or leaves the row (DataEvent::UpdateRecord) the view's open editor
  // on the current row writes its text; a text the field refuses shows the
  // error and stops the post (EAbortQor), the editor keeping the text.
  // A window (or any widget) that closes over an editing view first posts
  // its row through PostEditedRow; a refusal keeps the window open.
  // Enter from such a view's open editor, or while its row is in edit, never
  // reaches a dialog's default button.
  void setEditingView(QAbstractItemView* view);
  bool isEditingView(const QAbstractItemView* view) const { return view && editingView_ == view; }
  // Writes the view's open editor on the current row and posts the row in
  // edit. False when the field or the data set refused (the message shown):
  // the text and the row stay for correction. A view that edits no data set
  // of this model has nothing to post.
  static bool PostEditedRow(QAbstractItemView& view);

  // A typed text the field refuses stays in its cell to be corrected: the
  // grids forward their commitData and closeEditor here (a view over another
  // model just runs its own step). CommitEditor runs the view's own commit
  // and notes whether the field refused it; CloseEditor runs the view's own
  // close unless it must not happen: an edit ended on its own cell (Enter, Tab) keeps its editor open
  // and focused with the text; a move to another cell (an arrow key, a
  // click) keeps it too and makes its cell current again. Esc
  // (RevertModelCache) still closes it; the stored row is as the field left it,
  // and a row that holds nothing typed then ends (EndUntypedRow).
  static void CommitEditor(QAbstractItemView& view, QWidget* editor, const std::function<void()>& commit);
  static void CloseEditor(QAbstractItemView& view, QWidget* editor, QAbstractItemDelegate::EndEditHint hint,
                          const std::function<void()>& close);
  // Esc in the view, after its open editor closed with its text taken back,
  // or on the view itself: a row in insert or edit that holds nothing typed
  // ends (a new row only the program filled goes). A row with a typed value
  // stays. True when a row ended.
  static bool EndUntypedRow(QAbstractItemView& view);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
  void currentRowChanged(int row);

private:
  void commitEditor(QWidget* editor, const std::function<void()>& commit);
  bool keepRefusedEditor(QAbstractItemView& view, QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
  void rebuildColumns();
  // Resets the model around the change (the columns, the rows).
  void resetRows(const std::function<void()>& change);
  void dataSetChanged();
  void recordChanged();
  void scrolled();
  void commitOpenEditor();

  DataSource source_;
  QPointer<QAbstractItemView> editingView_;
  int writeFailures_ = 0; // setData calls the field refused
  QPointer<QWidget> refusedEditor_; // its text refused by the commit now running
  QPointer<QWidget> keptEditor_;    // kept open with its refused text in this turn
  std::vector<GridColumn> columns_;
  bool defaultColumns_ = true;
  // Column and field of each shown column; looked up again when the data
  // set's fields change (fieldsVersion).
  void refreshFields() const;
  mutable std::vector<std::pair<const GridColumn*, Field*>> shown_;
  mutable int fieldsVersion_ = -1;
  int rows_ = 0;
  bool inSetData_ = false;
  bool restoringHeader_ = false;
  // The data set was in edit state at its last state change: a post or
  // cancel of that edit keeps the rows, so it is reported as changed data.
  bool editSeen_ = false;
  bool syncing_ = false;
  QPointer<QItemSelectionModel> selection_;
  // While a posted row moves or leaves (between the begin and the end of
  // that change): its place before and after, so that the rows read as they
  // stood before the change; from is -1 at any other time.
  DataSet::PostedRow before_;
  // The data set's visible row of a model row (-1 for the posted row that
  // left them).
  int visibleRow(int row) const;
};
