#pragma once
// TUStatusBarSec: the record-count status bar under a grid.
//
// Two builds share this class, chosen by Mode:
//  - DataSourceMode (the main program's older build): bound to a data source
//    (SetDataSource, changeable at run time), two panels 125 wide with
//    RecordCountText + count and RecordCurrentText + record number, following
//    the rule of UpdateCountPanels (UStatusBarMD.h); both panels are cleared
//    while the data set is closed or missing. The bar listens to the data
//    source (TDataChangeHook, a listener of the data source) and leaves the form's
//    own handlers alone.
//  - GridMode (the newer grid's bar): bound to a TQorDBGrid (SetQorDBGrid),
//    whose data source it shows. Panel 0 (145 wide) holds the count or the
//    filter indicator, panel 1 (128 wide in look 1, 0 in look 2) the current
//    record or the edit state, panel 2 the rest. A menu button opens the
//    grid's popup menu; an optional navigator sits at the right end; user
//    buttons, each a shortcut to one item of the grid's popup menu, follow the
//    grid's StatusBarButtons list ("116;" a shortcut number, "Blank3;" an
//    item without shortcut by its Tag, "AddIn3;" an add-in item). The bar's
//    context menu adds, copies and pastes buttons; a button's own menu
//    removes it; dragging a button onto another reorders the list.
//    Look 2 (narrow) is taken when the navigator leaves too little room.

#include "QorDBNavigator.h"
#include "UStatusBarMD.h"

#include <QToolButton>

class QAction;
class QMenu;
class TQorDBGrid;
class TUStatusBarSec;

// One user button of the bar; it mirrors one item of the grid's popup menu.
class CORVEX_EXPORT TStatusBarButton : public QToolButton {
  Q_OBJECT
public:
  TStatusBarButton(TUStatusBarSec* bar, QAction* item, int entryIndex);
  QAction* Item() const { return item_; }
  int EntryIndex() const { return entry_; }

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

private:
  TUStatusBarSec* bar_;
  QAction* item_;
  int entry_;
};

class CORVEX_EXPORT TUStatusBarSec : public QStatusBar {
  Q_OBJECT
public:
  enum Mode { DataSourceMode, GridMode };
  explicit TUStatusBarSec(QWidget* parent = nullptr, Mode mode = DataSourceMode);
  ~TUStatusBarSec() override;

  QString RecordCountText = QStringLiteral("Брой записи:");
  QString RecordCurrentText = QStringLiteral("Текущ запис:");

  Mode BarMode() const { return mode_; }
  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return hook_.Source(); }
  QString PanelText(int index) const;
  QLabel* Panel(int index) const { return panels_[index]; }
  void UpdateStatusBar();

  // ---- grid mode ----
  void SetQorDBGrid(TQorDBGrid* grid);
  TQorDBGrid* QorDBGrid() const;
  // The grid forgets this bar or takes another: the bar lets it go.
  void ForgetGrid();
  bool ShowDBNavigator() const { return showNavigator_; }
  void SetShowDBNavigator(bool on);
  bool DBNavigReadOnly() const { return navReadOnly_; }
  void SetDBNavigReadOnly(bool on);
  bool DBNavigEditOnly() const { return navEditOnly_; }
  void SetDBNavigEditOnly(bool on);
  void SetBarHeight(int height);
  std::function<void(TUStatusBarSec&)> OnRefreshBtnClick;
  std::function<void(TUStatusBarSec&)> OnInsertBtnClickWithAbort;
  int Look() const { return look_; }
  bool FilterIndicatorShown() const;
  QToolButton* MenuButton() const { return menuButton_; }
  TQorDBNavigator* Navigator() const { return navigator_; }
  QToolButton* NavigatorButton(int index) const { return navigator_ ? navigator_->ButtonWidget(index) : nullptr; }
  int NavigatorButtonCount() const; // visible buttons
  QList<TStatusBarButton*> UserButtons() const;
  // The bar's context menu, rebuilt at each use (shown by a right click).
  QMenu* BuildContextMenu();

  Q_INVOKABLE void RefreshAll();
  Q_INVOKABLE void GridReadOnlyChanged();
  void RefreshDataSource();
  void RefreshDBNavigator();
  void RefreshStatusBarButtons();
  // From a copy of a popup-menu item (Tag: the shortcut, or minus the item's Tag).
  void AddStatusBarButton(QAction* copy);
  void RemoveStatusBarButton(TStatusBarButton* button);
  void CopyStatusBarButtons();
  void PasteStatusBarButtonsExchange();
  void PasteStatusBarButtonsAdd();
  void ClickStatusBarButton(TStatusBarButton* button);
  // Puts entry `from` directly before entry `to` (indexes into the list).
  void MoveStatusBarButton(int from, int to);
  bool Dragging() const { return dragging_; }
  void SetDragging(bool on) { dragging_ = on; }

  // Navigator commands by index: 0 first, 1 prior, 2 next, 3 last, 4 insert,
  // 5 delete, 6 edit, 7 post, 8 cancel, 9 refresh.
  void NavigatorAction(int index);

protected:
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

private:
  void addPanels();
  void layoutGridMode();
  void updateGridTexts();
  void gridStateChanged();
  void checkForLook(int navigatorLeft);
  void ensureNavigator();
  unsigned navigatorButtons() const;
  static QStringList entries(const QString& list);
  QAction* findItemForEntry(const QString& entry) const;

  Mode mode_;
  QLabel* panels_[3] = {nullptr, nullptr, nullptr};
  TDataChangeHook hook_;
  // grid mode
  class GridLink;
  std::unique_ptr<GridLink> grid_;
  int look_ = 1;
  bool showNavigator_ = false;
  bool navReadOnly_ = false;
  bool navEditOnly_ = false;
  bool dragging_ = false;
  QToolButton* menuButton_ = nullptr;
  TQorDBNavigator* navigator_ = nullptr;
  QMenu* buttonMenu_ = nullptr;
  QMenu* contextMenu_ = nullptr;
};
