#pragma once
// TQorDBNavigator: the one record navigator of the system, a row of buttons
// over a data set of our own model: first, prior, next, last, insert,
// delete, edit, post, cancel, refresh.
//
// - Buttons chosen per form: SetVisibleButtons(mask) (ButtonBit); button()
//   gives only a chosen button (nullptr otherwise), ButtonWidget() any.
// - Bound to a DataSource (SetDataSource, changeable at run time, e.g. to
//   follow the focused grid) or to a data set through a source of its own
//   (SetDataSet). It listens to the source (TDataChangeHook) and enables its
//   buttons by the data set's state and position (first and prior off on
//   the first row, next and last off on the last); the form's own handlers
//   are left alone.
// - Insert, delete, edit and refresh run the form's handler when one is set
//   (onInsert, onDelete, onEdit, onRefresh); otherwise insert() / edit() /
//   the refresh below. Delete without a handler deletes the record straight
//   away: the navigator asks no question of its own (the grid or the form
//   asks when it wants to).
// - Default refresh: an SQL data set is read again and returns to the row
//   with the same value of its first field; other kinds do nothing.
// - beforeAction may drop an action (return false), e.g. when the grid
//   refuses the focus. EAbortQor ends an action silently, any other
//   exception is shown (ShowExceptionMsg).
// - DoAction(b) runs an action as a click does, also on a hidden or
//   disabled button.
// - Hints: "Първи запис" .. "Опресни" unless the form sets its own (SetHints).

#include "UStatusBarMD.h"
#include "corvex_global.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QToolButton;

class CORVEX_EXPORT TQorDBNavigator : public QWidget {
  Q_OBJECT
public:
  enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };
  static constexpr unsigned ButtonBit(Button b) { return 1u << unsigned(b); }
  static constexpr unsigned BrowseButtons = 0x0Fu;                   // first .. last
  static constexpr unsigned AllButtons = (1u << ButtonCount) - 1u;

  explicit TQorDBNavigator(QWidget* parent = nullptr);
  TQorDBNavigator(DataSet* dataSet, unsigned visibleButtons, QWidget* parent = nullptr);
  ~TQorDBNavigator() override;

  void SetDataSource(DataSource* source);
  // Binds to a data set through a data source owned by the navigator.
  void SetDataSet(DataSet* dataSet);
  DataSource* GetDataSource() const { return hook_.Source(); }
  DataSet* GetDataSet() const;

  void SetVisibleButtons(unsigned mask);
  unsigned VisibleButtons() const { return visible_; }
  int VisibleButtonCount() const;
  QToolButton* button(Button b) const;
  QToolButton* ButtonWidget(int index) const { return buttons_[index]; }
  // Fixed-size buttons side by side without gaps (a bar's navigator).
  void SetButtonSize(QSize size);
  // The hints of the buttons, first .. refresh (a form's own wording); an
  // empty entry keeps the standard hint.
  void SetHints(const QStringList& hints);

  std::function<void()> onInsert, onDelete, onEdit, onRefresh;
  std::function<bool(Button)> beforeAction;

  void DoAction(Button b);
  void UpdateButtons();
  // The default refresh: an SQL data set is read again and returns to the
  // row with the same value of its first field; other kinds are left alone.
  static void RefreshSqlDataSet(DataSet* ds);

private:
  DataSet* dataSetOrNull() const;

  TDataChangeHook hook_;
  DataSource* ownSource_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QToolButton* buttons_[ButtonCount] = {};
  unsigned visible_ = AllButtons;
};
