#pragma once
// The data-set model: the one table abstraction of the whole system.
//
// Files: DataSetField.h (Field, FieldType, day numbers, EConvertError),
// DataSet.h (this: cursor, editing, bookmarks, sort, filter, events),
// DataSetFilterExpr.h (filter expressions), DataSource.h (DataSource,
// DataSetWalk), DataFieldLink.h (data-aware edits), MemDataSet.h,
// SqlDataSet.h (SqlDataSet, SqlTableDataSet, SqlTransaction),
// DataSetTableModel.h (Qt model, GridColumn), DataSetFormat.h (display
// text and rounding), GlobalDBUXml.h (XML, blob files), GlobalUDataSet.h
// (helpers), GlobalUCompression.h (zlib streams).
//
// Kinds (each a subclass of DataSet):
//   MemDataSet          in-memory table (MemDataSet.h); HostSortedDataSet sorts
//                       through its owner's handler
//   SqlDataSet          command text over a Qt SQL connection, all rows fetched,
//                       write-back to one table by key fields (SqlDataSet.h)
//   SqlTableDataSet     one table with an order and an optional range
//
// Call order: addField() while closed, open(), then the cursor:
//   first() last() next() prior() moveBy(n) bof() eof() recNo()/setRecNo() recordCount()
// Editing: append() insert() edit(), field->setXxx(), post() or cancel(); deleteRecord().
// state() is Inactive / Browse / Edit / Insert. checkBrowseMode() posts a pending
// edit and drops an insert nobody changed (the values onNewRecord gives a new
// row are no change: modified() is false after it). A beforePost handler that throws
// EAbortQor cancels the post and leaves the record in its edit state.
//
// Rows: every row has a physical id that never changes (Bookmark holds it), so
// a bookmark finds its row after sort, filter and master changes. The visible
// rows are the live rows in sort order that pass the filter and the master
// link; recNo() and recordCount() count visible rows (1-based recNo; 0 when empty).
//
// Sort: sortBy("Name;Date:D") for every kind (":D" descending, ":A" ascending),
// SqlDataSet also takes "Name,Date DESC". One comparator (compareRows) for the
// whole system: stable, Null before every value, descending reverses it; texts
// compare by UTF-16 code units after case folding (Cyrillic and Latin letters
// fold to their lower case), so the order is alphabetical for Bulgarian and
// English text and independent of the system locale. setCaseSensitiveSort(true)
// makes texts equal after folding compare by their exact UTF-16 code units
// (so "Ива" and "ива" stay adjacent but apart, the capital first); it takes
// effect at the next sortBy(). A posted row takes the place a fresh stable
// sort would give it: a row whose keys did not change stays where it is, and
// among equal keys a row keeps its place relative to them (an appended row
// goes after them, an inserted one stays where it was put); the cursor stays
// on it.
//
// Filter: setFiltered(true) with events.onFilterRecord and/or setFilterText()
// (DataSetFilterExpr.h: comparisons, AND/OR/NOT, IS NULL, 'text*' prefix
// match; case-insensitive; evaluated here, never turned into SQL).
//
// Controls: disableControls()/enableControls() nest; controlsDisabled().
// While disabled no DataSource hears anything; the last enableControls()
// sends one DataSetChange when anything changed meanwhile (a model resets once).
// Events: the public member `events` (DataSetEvents): copy it to save,
// assign to restore, set a member to nullptr to clear it.
// Walks: DataSetWalk (DataSource.h) keeps the position, detaches the scroll
// handlers, disables controls and shows the busy cursor, restoring all of it
// also after an exception.
//
// Master/detail: setMaster(master, "MasterKeys", "DetailKeys"): the detail
// shows the rows whose detail keys equal the master's current values and
// follows every scroll, edit and refresh of the master (also while the
// master's controls are disabled); a new detail row gets the master's keys.
//
// Errors: EQorException (wrong use: unknown field, not in edit state),
// EConvertError (value of the wrong kind), EQorDatabaseError (SQL kinds).

#include "DataSetField.h"
#include "DataSetFilterExpr.h"
#include "DataSetRows.h"
#include "corvex_global.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class DataSource;
class DataSet;

enum class DataSetState : std::uint8_t { Inactive, Browse, Edit, Insert };

// A stable reference to a row. toString()/fromString() give its text form.
class CORVEX_EXPORT Bookmark {
public:
  Bookmark() = default;
  bool isNull() const { return row_ == None; }
  QString toString() const;
  static Bookmark fromString(const QString& text);
  bool operator==(const Bookmark& o) const = default;

private:
  friend class DataSet;
  friend class BookmarkList;
  static constexpr std::uint32_t None = 0xFFFFFFFFu;
  Bookmark(std::uint32_t row, std::uint32_t generation) : row_(row), generation_(generation) {}
  std::uint32_t row_ = None;
  std::uint32_t generation_ = 0;
};

// Marked rows in the order they were marked; refresh() drops rows that are gone.
// Look-up, append and remove take constant time (a hash of the marks beside
// the list; removed marks leave the list when it is next read by position).
class CORVEX_EXPORT BookmarkList {
public:
  explicit BookmarkList(DataSet* dataSet) : ds_(dataSet) {}
  int count() const { return int(index_.size()); }
  const Bookmark& at(int i) const;
  bool contains(const Bookmark& b) const { return !b.isNull() && index_.contains(keyOf(b)); }
  // Marks (selected true) or unmarks the current row.
  void setCurrentRowSelected(bool selected);
  bool currentRowSelected() const;
  void append(const Bookmark& b);
  void remove(const Bookmark& b);
  void clear()
  {
    items_.clear();
    index_.clear();
  }
  // Drops bookmarks whose rows are gone; true when any was dropped.
  bool refresh();

private:
  static std::uint64_t keyOf(const Bookmark& b) { return (std::uint64_t(b.generation_) << 32) | b.row_; }
  // Takes the removed marks out of items_ and renumbers index_.
  void compact() const;
  DataSet* ds_;
  // The marks in order; an entry whose key maps to another position in
  // index_ (or to none) was removed.
  mutable std::vector<Bookmark> items_;
  mutable std::unordered_map<std::uint64_t, std::size_t> index_;
};

using DataSetNotify = std::function<void(DataSet&)>;

struct DataSetEvents {
  DataSetNotify beforeOpen, afterOpen, beforeClose, afterClose;
  DataSetNotify beforeInsert, afterInsert, beforeEdit, afterEdit;
  DataSetNotify beforePost, afterPost, beforeCancel, afterCancel;
  DataSetNotify beforeDelete, afterDelete, beforeScroll, afterScroll;
  DataSetNotify onNewRecord;  // after append/insert: default values
  DataSetNotify onCalcFields; // assign the calculated fields of the current record
  std::function<bool(DataSet&)> onFilterRecord; // true keeps the current record
};

// What a DataSource hears.
enum class DataEvent : std::uint8_t {
  DataSetChange, // rows, order or count changed: re-read everything
  RecordChange,  // values of the current record changed
  Scroll,        // the current record moved
  StateChange,   // state() changed
  // The record is about to be posted or left: data-aware controls write the
  // text they still hold (an open grid editor, a typed edit) into the fields.
  // A control whose text does not convert throws, and the post or move stops.
  UpdateRecord
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false; // a text matches when it starts with the value
};

class CORVEX_EXPORT DataSet {
public:
  DataSet();
  virtual ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  QString name; // used in messages and in component names of copies
  // The caller's mark on the data set, carried by nothing else: a report run
  // hands the source's to its steps and copies its results back into the
  // tables it was given when their parameter table is marked 1.
  int tag = 0;

  // Fields.
  Field* addField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
  // Removing fields (closed data set only) also drops the sort, the filter
  // expression and master/detail links, which refer to fields.
  void removeField(Field* field);
  void clearFields();
  int fieldCount() const { return int(fields_.size()); }
  Field* field(int index) const { return fields_[std::size_t(index)].get(); }
  // By name, case-insensitive (a hashed index of the names, rebuilt when the
  // fields change); hot loops take the field once and keep the pointer.
  Field* findField(const QString& name) const; // nullptr when missing
  Field* fieldByName(const QString& name) const; // raises when missing
  QStringList fieldNames() const;
  // Moves a field to another index (Field::setIndex).
  void moveField(Field* field, int index);
  // Changes whenever fields are added, removed or moved (observers that keep
  // Field pointers look them up again).
  int fieldsVersion() const { return fieldsVersion_; }

  // Open / close.
  void open();
  void close();
  bool active() const { return state_ != DataSetState::Inactive; }
  void setActive(bool on) { on ? open() : close(); }
  DataSetState state() const { return state_; }
  bool readOnly = false;

  // Cursor.
  void first();
  void last();
  void next();
  void prior();
  int moveBy(int distance); // rows actually moved, signed
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }
  bool isEmpty() const { return visible().empty(); }
  int recordCount() const { return int(visible().size()); }
  int recNo() const { return cur_ < 0 ? 0 : cur_ + 1; }
  void setRecNo(int recNo);

  // Editing.
  void append();
  void insert();
  void edit();
  // post() and checkBrowseMode() first call updateRecord().
  void post();
  void cancel();
  void deleteRecord();
  // Deletes the rows of the bookmarks that are still visible, in the list's
  // order, each as deleteRecord() does (beforeDelete with the cursor on the
  // row, then its write-back), but takes them out of the row order in one
  // pass at the end and tells the observers once; with an afterDelete
  // handler the rows go one by one through deleteRecord(). A row that fails
  // stops the work: it and the rows after it stay, the rows before it are
  // gone, and the exception goes on. Returns the rows deleted.
  int deleteRecords(const std::vector<Bookmark>& rows);
  void checkBrowseMode();
  // In edit or insert, asks the data-aware controls to write what they still
  // hold (DataEvent::UpdateRecord); nothing while controls are disabled, so a
  // walk over the rows never takes a control's text into another row.
  void updateRecord();
  bool modified() const { return modified_; }
  // While the observers hear the DataSetChange a post sends: the visible
  // place (from 0) of the posted row before the post and after it; to is -1
  // when the post took the row out of the visible rows (a filter or master
  // link), from is -1 when it was not visible. Both are -1 at any other time,
  // also in a notice sent from within that one.
  struct PostedRow {
    int from = -1;
    int to = -1;
  };
  PostedRow postedRow() const { return postedVersion_ == dataVersion_ ? postedRow_ : PostedRow{}; }

  // Bookmarks.
  Bookmark bookmark() const;
  Bookmark bookmarkAt(int recIndex) const; // of visible row recIndex (from 0); null outside them
  bool bookmarkValid(const Bookmark& b) const;  // row still exists
  bool gotoBookmark(const Bookmark& b);         // false when the row is not visible
  int compareBookmarks(const Bookmark& a, const Bookmark& b) const; // -1, 0, 1 in row order

  // Locate and lookup. keyFields "A;B"; values one per field.
  bool locate(const QString& keyFields, const QVariantList& values, LocateOptions options = {});
  bool locate(const QString& keyFields, const QVariant& value, LocateOptions options = {});
  // The result fields ("X" gives the value, "X;Y" a QVariantList) of the first
  // matching row without moving; invalid QVariant when none matches.
  QVariant lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields);

  // Filter.
  bool filtered() const { return filtered_; }
  void setFiltered(bool on);
  QString filterText() const;
  void setFilterText(const QString& expression); // raises EQorException on a syntax error
  // The syntax the next setFilterText() reads (LIKE wildcards, partial comparison).
  const FilterSyntax& filterSyntax() const { return filterSyntax_; }
  void setFilterSyntax(const FilterSyntax& syntax) { filterSyntax_ = syntax; }
  // Re-applies filter, master link and sort (after a filter handler changed its mind).
  void refilter();

  // Sort; an empty text goes back to the order of insertion. Returns false
  // when the kind refuses the sort (SQL kinds and calculated or lookup fields).
  virtual bool sortBy(const QString& sortText);
  QString sortText() const { return sortText_; }
  void setCaseSensitiveSort(bool on) { caseSensitiveSort_ = on; }
  bool caseSensitiveSort() const { return caseSensitiveSort_; }
  // Whether the rows are ordered by sortText with the current case mode.
  bool sortedBy(const QString& text) const { return sortText_ == text && sortedCaseSensitive_ == caseSensitiveSort_; }
  // The field of sort key k (nullptr past the last key).
  const Field* sortKeyField(std::size_t k) const { return k < sortKeys_.size() ? sortKeys_[k].field : nullptr; }
  // How many leading sort keys visible row recIndex shares with the visible
  // row before it (compareValues gives 0 in the sort's case mode), as the
  // last sortBy() found them; -1 when not known: the first row, data or view
  // changed since, rows hidden by a filter or master link, another case mode.
  int sortTiesBefore(int recIndex, bool caseSensitive) const;
  // The visible rows in groups of equal values of fields (compareValues 0 in
  // that case mode; Null a value of its own), without sorting them: groupOf[i]
  // becomes the group of visible row i, numbered from 0 in the order sortBy
  // of those fields, ascending, puts the groups. Returns the number of groups;
  // 0, with groupOf empty, when there are no rows or a field's values cannot
  // be coded in order (raw bytes, a NaN, keys too wide together), which the
  // caller then sorts.
  std::size_t groupCodes(const std::vector<const Field*>& fields, bool caseSensitive,
                         std::vector<std::uint32_t>& groupOf) const;

  // Events and controls.
  DataSetEvents events;
  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return disableCount_ > 0; }

  // Master/detail.
  void setMaster(DataSet* master, const QString& masterFields, const QString& detailFields);
  DataSet* master() const { return master_; }

  // Reading a visible row without moving the cursor (models, exports).
  QVariant valueAt(int recIndex, const Field* field) const;     // recIndex from 0
  // The stored day number of a date or time field in a visible row, without
  // the local clock (0 for Null and for other fields).
  double dayNumberAt(int recIndex, const Field* field) const;
  // field of the current record (append or edit state) takes the value of
  // sourceField in visible row recIndex of source, as setValue(valueAt())
  // would give it; a data field of the same type without a range takes it
  // without a QVariant.
  void setFieldFrom(Field* field, const DataSet& source, int recIndex, const Field* sourceField);
  QString displayTextAt(int recIndex, const Field* field) const;
  // The visible rows (indexes from 0, in order) for which holds() is true,
  // asked with each row's fields read as the current record's, as a filter
  // reads them: the cursor stays where it is and nobody hears of the rows
  // (a pending edit is posted first, as a move of the cursor posts it).
  std::vector<int> visibleRowsWhere(const std::function<bool()>& holds);

  // Removes all rows (the fields stay).
  void emptyTable();
  // Memory the row store uses, in bytes (columns and row index).
  std::size_t storeBytes() const;
  // Gives back the spare capacity of the row store (done after every load;
  // call it after a long run of append()).
  void squeeze();

  // One comparator of the system: <0, 0, >0 for two values of one field type
  // (physical rows, see rowAt); Null equals Null and comes before every value.
  // caseSensitive: texts equal after folding compare by their code units.
  static int compareValues(const Field& f, std::size_t rowA, std::size_t rowB, bool caseSensitive = false);
  // The same for a row of a and a row of b, two fields of one type (a field
  // and its copy in another data set).
  static int compareValues(const Field& a, std::size_t rowA, const Field& b, std::size_t rowB,
                           bool caseSensitive = false);
  static int compareText(QStringView a, QStringView b, bool caseSensitive = false);
  // The physical row of a visible row (recIndex from 0), for the comparator
  // and the typed column of Field::column().
  std::size_t rowAt(int recIndex) const { return visible()[std::size_t(recIndex)]; }
  // For a scan of the visible rows in order, when they lie scattered over
  // the columns (after a sort): asks the processor to fetch the columns'
  // cells some rows after recIndex (a text's place first, its characters
  // when the scan comes nearer).
  void prefetchAhead(const std::vector<const Field::Column*>& columns, int recIndex) const;

protected:
  // Hooks of the kinds.
  virtual void doOpen() {}     // fill the rows (SQL kinds)
  virtual void doClose() {}
  virtual void writeInsert() {} // write-back of the current record
  virtual void writeUpdate() {}
  virtual void writeDelete() {}
  virtual bool sortAllowed(const Field&) const { return true; }
  // Old value of a field during an edit (before any change), for write-back.
  QVariant oldValue(const Field* field) const;
  // Fast fill for loaders: appends a physical row of Nulls, returns its id;
  // storeValue writes without events; finishLoad makes the rows visible.
  std::size_t appendRawRow();
  // Room for that many physical rows in every column, so a loader that knows
  // its row count fills the store without growing it step by step.
  void reserveRawRows(std::size_t rows);
  // count physical rows of Nulls appended at once; returns the first one's id.
  std::size_t appendRawRows(std::size_t count);
  // Drops the physical rows from rows on, appended by a loader and never
  // filled (no value stored, not yet made visible by finishLoad).
  void dropUnfilledRawRows(std::size_t rows);
  // Fields a kind learns while opening (before any row is loaded).
  void addFieldsWhileOpening(const std::vector<std::pair<QString, FieldType>>& defs);
  void storeValue(std::size_t row, Field* field, const QVariant& value);
  // The value of a visible row of another data set (recIndex from 0) stored
  // as storeValue does; a field of the same type is copied as it is stored,
  // without making a QVariant (texts longer than a limited size go the
  // general way).
  void storeValueFrom(std::size_t row, Field* field, const DataSet& source, int recIndex, const Field* sourceField);
  // The same from physical row sourceRow of source (rowAt), visible or not.
  void storeValueFromRow(std::size_t row, Field* field, const DataSet& source, std::size_t sourceRow,
                         const Field* sourceField);
  // storeValueFrom for count rows: row firstRow + i takes visible row
  // recIndexes[i] of source (row i when recIndexes is null), a column at a
  // time when the fields are of one type.
  void storeValuesFrom(std::size_t firstRow, Field* field, const DataSet& source, const int* recIndexes,
                       std::size_t count, const Field* sourceField);

  // storeValueFrom for the first count visible rows of source in order:
  // recIndex k into physical row firstRow + k of targets[pick[k]] (no field
  // when pick[k] is negative or past the targets), rows that hold Nulls so
  // far. A number or date copies in one pass over the columns; other types
  // go row by row. (One target for every row is storeValuesFrom.)
  void storeSpreadFrom(std::size_t firstRow, const std::vector<Field*>& targets, const DataSet& source,
                       const Field* sourceField, const int* pick, std::size_t count);
  // The same as storeValue with a QVariant holding that value (qlonglong,
  // double, QString, QByteArray, Null), without making the QVariant.
  void storeInt64(std::size_t row, Field* field, qint64 value);
  void storeDouble(std::size_t row, Field* field, double value);
  void storeText(std::size_t row, Field* field, QStringView value);
  void storeBytes(std::size_t row, Field* field, const char* data, qsizetype size);
  void storeNull(std::size_t row, Field* field);
  void finishLoad();
  void resetRows();
  void setModifiedFlag(bool on) { modified_ = on; }
  void setSortText(const QString& text) { sortText_ = text; }
  // After a kind rewrote stored values of a row: recalculate it and tell the observers.
  void rowRewritten(std::size_t row)
  {
    calcRow(row);
    notify(DataEvent::RecordChange);
  }
  std::size_t currentRow() const;

private:
  friend class Field;
  friend class DataSource;
  friend class BookmarkList;
  struct SortKey {
    Field* field;
    bool descending;
  };
  class ReadRow;
  void requireActive() const;
  void requireBrowse();
  void setCursor(int index, bool fireEvents = true);
  void scrollTo(int index);
  // A walk row by row (step +1 or -1): over visible rows that lie scattered
  // over the columns (after a sort, under a filter) fills the walk's window
  // (below) with the rows ahead when the cursor leaves it, so a caller's
  // reads of the fields the walk has read (Field::at marks them) do not wait
  // on memory row after row; over rows in memory order, asks for the
  // characters of texts shared with another table.
  void fetchAheadOfWalk(int index, int step);
  // The walk's window over rows scattered over the columns: the cells of
  // visible rows from .. from + count - 1 of every data field the walk has
  // read, copied column by column in visible order into the field's
  // WalkCopy, so the reads that follow go through consecutive memory; a copy
  // of that many rows (kWalkWindow at most), never of the whole table.
  // Valid while windowGeneration_ stays: any change of a value, of the state
  // or of the rows moves it on; Field::at() also checks that the cursor's
  // place still shows the copied row.
  static constexpr int kWalkWindow = 4096;
  static constexpr int kWalkWindowFirst = 16;
  int windowSize_ = kWalkWindowFirst;
  std::uint64_t windowFilled_ = 0; // the generation the window was filled at
  void fillWalkWindow(int from, int count);
  // Gives the window's copies back (the walk ended, the table was squeezed or closed).
  void releaseWalkWindow();
  std::uint64_t windowGeneration_ = 1;
  int windowFrom_ = 0;
  std::vector<std::uint32_t> windowRows_; // the physical rows copied, in visible order
  void beginInsert(bool atEnd);
  void finishCursor();
  bool passes(std::size_t row);
  // Makes the visible rows anew from the order; the cursor stays on
  // physical row keepRow when it is visible, else goes to the first row.
  // keepRow is taken before the order changes: while the visible rows share
  // the order, the cursor's index means another row afterwards.
  void rebuildView(std::size_t keepRow);
  // The physical row under the cursor, SIZE_MAX when there is none.
  std::size_t cursorRow() const;
  void sortOrder();
  bool rowLess(std::size_t a, std::size_t b) const;
  void placeAfterPost(std::size_t row);
  void calcRow(std::size_t row);
  // While editing: the lookup fields keyed by that field follow its new value.
  void refreshLookupsOf(Field* key);
  void calcAll();
  void notify(DataEvent event);
  void masterChanged();
  int viewIndexOf(std::size_t row) const;
  int findVisible(const QString& keyFields, const QVariantList& values, LocateOptions options) const;
  int findVisible(const std::vector<Field*>& keyFields, const QVariantList& values, LocateOptions options) const;
  // lookup() with the fields already resolved (calculated lookup fields).
  QVariant lookupFields(const std::vector<Field*>& keyFields, const QVariantList& values,
                        const std::vector<Field*>& resultFields);
  // Every change of state ends what the walk's window holds.
  void enterState(DataSetState state)
  {
    state_ = state;
    ++windowGeneration_;
  }
  // A change of values or rows ends the walk's window; its copies are given
  // back at once, so they never keep text blocks the table has let go.
  void dataChanged()
  {
    ++dataVersion_;
    if (windowRows_.empty())
      ++windowGeneration_;
    else
      releaseWalkWindow();
  }
  std::vector<Field*> fieldList(const QString& names) const;
  void fieldWritten(Field* field);
  void fieldsRemoved();
  // After a field is appended to fields_: the name index, when up to date,
  // takes it as it is instead of being built again (linear field creation).
  void fieldAppended();
  // A live row leaves the visible rows (a filter or master link hides it).
  void removeRowFromView(std::size_t row);
  // A deleted or cancelled row leaves the order and the visible rows.
  void dropRow(std::size_t row);
  // The cursor after visible row index left the view.
  void viewRowRemoved(int index);
  // Takes the rows marked dead out of the row order and the visible rows;
  // the cursor goes to the first row left after view index lastIndex.
  void dropDeadRows(int lastIndex);

  std::uint64_t serial_; // unique in the process: told apart from a later data set at the same address
  std::vector<std::unique_ptr<Field>> fields_;
  int fieldsVersion_ = 0;
  // Name index: hash of the case-folded name -> field, valid for nameIndexVersion_.
  mutable std::unordered_multimap<std::size_t, Field*> nameIndex_;
  mutable int nameIndexVersion_ = -1;
  // Index of lookup(): key text or number -> first visible row index, valid
  // while dataVersion_ and the key field stay the same.
  std::uint64_t dataVersion_ = 0;
  // The first visible row of every key of one integer or text field, made
  // when lookups repeat on unchanged data (a lookup field asks once per row).
  struct LookupIndex {
    std::uint64_t version = 0;
    const Field* field = nullptr;
    int uses = 0;
    bool built = false;
    std::unordered_map<qint64, int> numbers;
    std::unordered_map<std::u16string_view, int> texts;
  };
  std::unique_ptr<LookupIndex> lookupIndex_;
  std::size_t physical_ = 0;        // rows in the columns
  std::size_t ordered_ = 0;         // rows already placed in order_
  bool hasCalc_ = false;
  // Set = deleted or cancelled row; empty while no row is, and never longer
  // than the last such row (the rows past its end are live).
  std::vector<bool> dead_;
  bool isDead(std::size_t row) const { return row < dead_.size() && dead_[row]; }
  void markDead(std::size_t row);
  using RowList = Internal::DataSetRows::RowList;
  RowList order_; // live rows in sort order
  // The visible rows: order_ itself while no filter or master link applies
  // (viewShared_), else view_.
  RowList view_;
  bool viewShared_ = true;
  const RowList& visible() const { return viewShared_ ? order_ : view_; }
  // Makes view_ a copy of order_ so it can change alone.
  void unshareView();
  mutable std::vector<std::int32_t> viewPos_;
  mutable bool viewPosValid_ = false;
  std::uint32_t generation_ = 1;
  int cur_ = -1;
  bool bof_ = true;
  bool eof_ = true;
  DataSetState state_ = DataSetState::Inactive;
  bool modified_ = false;
  std::size_t editRow_ = 0;
  PostedRow postedRow_;            // during the notice of a post (postedRow())
  std::uint64_t postedVersion_ = 0; // the dataVersion_ postedRow_ holds for
  std::vector<QVariant> backup_; // values before edit()
  std::size_t readRow_ = SIZE_MAX; // override of the record fields read (calc, filter, valueAt)
  bool inCalc_ = false;
  bool filtered_ = false;
  std::unique_ptr<class FilterExpression> filterExpr_;
  FilterSyntax filterSyntax_;
  QString sortText_;
  std::vector<SortKey> sortKeys_;
  bool caseSensitiveSort_ = false;
  bool sortedCaseSensitive_ = false; // the case mode of sortKeys_
  std::vector<std::uint8_t> ties_; // per place in order_: leading sort keys shared with the row before
  std::uint64_t tiesVersion_ = 0;   // the dataVersion_ ties_ holds for (0: none)
  int disableCount_ = 0;
  bool pendingChange_ = false;
  bool pendingScroll_ = false;
  std::vector<DataSource*> sources_;
  DataSet* master_ = nullptr;
  std::vector<Field*> masterFields_, detailFields_;
  std::vector<DataSet*> details_;
};

// Splits "A;B" (also "A,B") into trimmed names.
CORVEX_EXPORT QStringList splitFieldNames(const QString& names);

// Reads the fields of another physical row while it lives.
class DataSet::ReadRow {
public:
  ReadRow(const DataSet* ds, std::size_t row) : ds_(const_cast<DataSet*>(ds)), saved_(ds->readRow_)
  {
    ds_->readRow_ = row;
  }
  ~ReadRow() { ds_->readRow_ = saved_; }

private:
  DataSet* ds_;
  std::size_t saved_;
};

// Controls disabled for the guard's lifetime (they nest).
class DataSetControlsOff {
public:
  explicit DataSetControlsOff(DataSet& ds) : ds_(ds) { ds_.disableControls(); }
  ~DataSetControlsOff() { ds_.enableControls(); }
  DataSetControlsOff(const DataSetControlsOff&) = delete;
  DataSetControlsOff& operator=(const DataSetControlsOff&) = delete;

private:
  DataSet& ds_;
};
