#pragma once
// The grid's text filter and row acceptance.
//
// TQorFilter holds the words typed by the user and decides whether the
// current row of the grid's data set holds them (in the texts of the grid's
// columns, and of the linked left grid). TQorDBGridFilters (one per grid, a
// child object of the grid, made by InstallQorDBGridFilters) combines the
// text filter, the field filter (set by the field boxes through
// FieldFilterStandardFiltered / FieldFilterAccept), the host's accept
// function and the one ID that always passes into the record filter it
// installs on the data set (ApplyFilter: the model's own filter, never SQL).
// It owns the filter box (a scroll area put above the grid in its parent)
// with the text-filter frame TQorDBGridFilter, opened by F5 and removed by
// Alt+F5 or the frame's close button (a queued call: the frame is deleted
// after its own handler returned).

#include "QorDBGrid.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QRadioButton;

class QSpinBox;
class QTimer;

enum TStringKindCoincide { skcContain, skcBegin, skcFinish };
enum TLogicalCondition { lcAnd, lcOr, lcAll };

class CORVEX_EXPORT TQorFilter {
public:
  // apply: re-filters the grid (called by SetFilter while FilterOn).
  TQorFilter(TQorDBGrid* grid, std::function<void()> apply);

  QString Filter;
  bool CaseSensitive = false;
  bool FilterOn = false;
  TStringKindCoincide KindCoincide = skcContain;
  bool CurrentCol = false;
  QString CurrentColField;
  int RefreshDelay = 0;

  TLogicalCondition FilterLogicalCondition() const { return logic_; }
  void SetFilterLogicalCondition(TLogicalCondition value);
  void SetFilter(const QString& text);
  const QStringList& SearchList() const { return searchList_; }
  // On and with a text that is not blank.
  bool Filtered() const;
  DataSet* GetDataSet() const;
  // The decision for the data set's current row.
  bool FilterAccept() const;
  bool CheckStringInRow(const QString& word) const;
  bool CheckStringInRowForGrid(const TQorDBGrid* grid, const QString& word) const;

  // The words of a text: the trimmed text as one entry with lcAll, else cut
  // at spaces (runs of spaces make no empty words).
  static QStringList RefreshSearchList(const QString& filter, TLogicalCondition logic);
  static bool Compare(const QString& word, const QString& text, TStringKindCoincide kind, bool caseSensitive);
  // The text a column's field shows to the filter (look-up result, edit text, text; trimmed).
  static QString CellText(Field* field);

private:
  TQorDBGrid* grid_;
  std::function<void()> apply_;
  TLogicalCondition logic_ = lcAnd;
  QStringList searchList_;
};

class TQorDBGridFilter;

// Width by mouse of a frame in the filter box (a child object of the frame,
// watching its mouse events): within 2 pixels of the frame's right edge the
// horizontal sizing cursor shows, elsewhere the default one; a left press
// while it shows starts resizing; while the left button alone is held (no
// modifier key) the width is the distance from the frame's left edge to the
// cursor, never under the floor; releasing ends resizing, restores the
// default cursor and reports the new width; leaving the frame restores the
// cursor unless resizing.
class CORVEX_EXPORT TFilterFrameSizer : public QObject {
  Q_OBJECT
public:
  TFilterFrameSizer(QFrame* frame, int floor, std::function<void(int width)> resized = {});
  bool Resizing() const { return resizing_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QFrame* frame_;
  int floor_;
  std::function<void(int)> resized_;
  bool resizing_ = false;
};

class CORVEX_EXPORT TQorDBGridFilters : public QObject {
  Q_OBJECT
public:
  explicit TQorDBGridFilters(TQorDBGrid* grid);
  ~TQorDBGridFilters() override;
  TQorDBGrid* Grid() const { return grid_; }

  TQorFilter QorFilter;
  bool FilterChecked = false;
  // The host's accept function, consulted while GridFiltered.
  std::function<bool()> GridFilterAccept;
  // The field filter (its boxes are made elsewhere).
  std::function<bool()> FieldFilterStandardFiltered;
  std::function<bool()> FieldFilterAccept;
  std::function<bool()> FieldFilterHasFields;
  std::function<void()> FieldFilterTurnOff; // unticks every box without applying
  std::function<void()> FieldFilterClear;   // removes every box
  // Readable lines of the ticked field boxes (label: "text").
  std::function<void(QStringList&)> FieldFilterLines;
  // Run by every ApplyFilter once the record filter is installed and the
  // data set is unfiltered, before it decides whether to filter: a host's
  // own field filter (special mode) runs there, and the field filter
  // recomputes whether any box is filled and ticked.
  std::function<void()> FieldFilterApplying;

  bool GridFiltered() const { return gridFiltered_; }
  void SetGridFiltered(bool value);
  int AdditionalFilterByID() const { return additionalID_; }
  void SetAdditionalFilterByID(int id);
  // The last ApplyFilter switched the data set's filter on.
  bool FilteredByGrid() const { return filteredByGrid_; }
  int ApplyCount() const { return applyCount_; }

  bool FieldStandardFiltered() const { return FieldFilterStandardFiltered && FieldFilterStandardFiltered(); }
  void ApplyFilter();
  // The decision for the data set's current row; withAdditionalID false
  // leaves out the one ID that always passes.
  bool FilterRec(DataSet& ds, bool withAdditionalID = true) const;
  void InitializeQorDBGridFilter(int width, bool apply, bool focus);
  Q_INVOKABLE void RemoveQorDBGridFilter();
  // The handler of the frame's close request: focuses the grid, then removes the frame.
  Q_INVOKABLE void WMRemoveQorDBGridFilter();
  void PrepareFilterBoxIfNecessary();
  void DropFilterBoxIfNecessary();
  void TurnOffFilters();
  void ClearFilters();
  void GetFiltersList(QStringList& list) const;
  QScrollArea* FilterBox() const { return filterBox_; }
  TQorDBGridFilter* FilterFrame() const { return frame_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;


private:
  TQorDBGrid* grid_;
  QPointer<QScrollArea> filterBox_;
  QPointer<TQorDBGridFilter> frame_;
  bool gridFiltered_ = false;
  int additionalID_ = 0;
  bool filteredByGrid_ = false;
  int applyCount_ = 0;
};

// The filters of a grid, made and bound to its commands (F5, Alt+F5) on first use.
CORVEX_EXPORT TQorDBGridFilters* InstallQorDBGridFilters(TQorDBGrid* grid);
// The filters of a grid; nullptr when they were never installed.
CORVEX_EXPORT TQorDBGridFilters* QorDBGridFilters(const TQorDBGrid* grid);

// The text-filter frame.
class CORVEX_EXPORT TQorDBGridFilter : public QFrame {
  Q_OBJECT
public:
  TQorDBGridFilter(QWidget* owner, TQorDBGridFilters* filters);
  QCheckBox* CBFilter = nullptr;
  QLineEdit* EditFilter = nullptr;
  QPushButton* btnSettings = nullptr;
  QPushButton* btnRefresh = nullptr;
  QToolButton* btnClose = nullptr;
  void SetFilter();
  // Switches the filter off without the check box's handler; re-applies when asked.
  void UncheckCBFilter(bool applyNow);
  void SetEditTextQuietly(const QString& text);
  void SetCheckedQuietly(bool on);
  bool TimerPending() const { return timer_ != nullptr; }
  void OpenSettings();
  // Runs the options dialog (tests replace it).
  static std::function<int(QDialog&)> RunSettingsDialog;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void editChanged();
  void checkClicked();
  TQorDBGridFilters* filters_;
  QTimer* timer_ = nullptr;
  bool quiet_ = false;
};

// "Настройки на филтър".
class CORVEX_EXPORT TQorDBGridFilterOpt : public QDialog {
  Q_OBJECT
public:
  TQorDBGridFilterOpt(TQorDBGridFilters* filters, QWidget* parent = nullptr);
  // The dialog preset from the grid's filter; the caller shows it and frees it.
  static TQorDBGridFilterOpt* SetQorFilterOpt(TQorDBGridFilters* filters, QWidget* parent = nullptr);
  QRadioButton *RBContain, *RBBegin, *RBFinish, *RBAnd, *RBOr, *RBAll;
  QCheckBox *CBCaseSens, *CBCurrentCol;
  QSpinBox* EditDelay;
  QPushButton *btnSave, *btnCancel;
  void Save();

private:
  TQorDBGridFilters* filters_;
};
