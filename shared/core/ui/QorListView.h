#pragma once
// TQorListView: the report-style list of the field choosers, the named views
// and the dataset-operation dialogs (a QTreeWidget of top-level items only).
//
// On top of the tree widget:
//  - check-box columns: a column after the first whose CheckBox is set shows
//    the item's text of that column ("True", any case, ticked; any other text
//    an empty box) as a centred box; a click inside the box (shrunk by 2
//    pixels) flips the text between "True" and "False" (Modify stays);
//  - MoveFields(Index): the selected items move, in list order, to Index and
//    stay selected; drag and drop inside the list moves the selection onto
//    the target item (after it when the selection lies above it);
//  - a search through all column texts with a small find dialog of its own,
//    from its own popup menu ("Търсене" Ctrl+F, "Търси следващ" F3) unless the
//    owner gave it a PopupMenu; Ctrl+A selects all;
//  - Modify with OnModify, set by a move through drag and drop.
//
// DragAccept decides who may drop: daIfSelfSource only this list itself;
// daByEvent the owner's OnDragOver. OnDragDrop, when set, receives every drop
// after the list's own handling (the owner's drop of another source).

#include "corvex_global.h"

#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QRadioButton;

enum TDragAccept { daByEvent, daIfSelfSource };
enum TSearchDirection { sdLeft, sdRight, sdAbove, sdBelow };
enum TItemState { isCut = 0x1, isDropHilited = 0x2, isFocused = 0x4, isSelected = 0x8 };

// The find dialog of the list view: a text, the direction, "Търси следващ".
class CORVEX_EXPORT TQorListFindDialog : public QDialog {
  Q_OBJECT
public:
  explicit TQorListFindDialog(QWidget* parent = nullptr);
  QString FindText() const;
  void SetFindText(const QString& text);
  bool Down() const;
  void SetDown(bool down);
  QLineEdit* Edit;
  QRadioButton *RBUp, *RBDown;
  QPushButton *btnFind, *btnCancel;
  std::function<void()> OnFind;
};

class CORVEX_EXPORT TQorListView : public QTreeWidget {
  Q_OBJECT
public:
  explicit TQorListView(QWidget* parent = nullptr);

  // ---- columns ----
  // Appends a column and returns its index.
  int AddColumn(const QString& caption, int width, bool checkBox = false);
  // Only columns after the first may be check-box columns.
  void SetColumnCheckBox(int column, bool on);
  bool ColumnCheckBox(int column) const;
  bool CheckHaveCheckBoxColumn() const;
  // The square a check-box cell shows its box in (viewport coordinates).
  QRect CheckBoxRect(QTreeWidgetItem* item, int column) const;

  // ---- properties ----
  bool Modify() const { return modify_; }
  void SetModify(bool value);
  TDragAccept DragAccept = daIfSelfSource;
  // The owner's popup menu; while set the list's own menu, F3 and Ctrl+F are off.
  QPointer<QMenu> PopupMenu;
  QMenu* OwnPopupMenu() const { return popup_; }
  QAction* FindItem() const { return findItem_; }
  QAction* FindNextItem() const { return findNextItem_; }
  TQorListFindDialog* FindDialog() const { return findDialog_; }

  // ---- events ----
  std::function<void()> OnModify;
  // daByEvent: may the source drop here (no handler: refused).
  std::function<bool(QWidget* source)> OnDragOver;
  // Every drop, after the list's own handling; target nullptr below the last item.
  std::function<void(QWidget* source, QTreeWidgetItem* target)> OnDragDrop;
  std::function<void(QTreeWidgetItem* item, bool selected)> OnSelectItem;
  std::function<void(QMouseEvent* event)> OnMouseUpNew;
  // Called after a check-box cell was drawn.
  std::function<void(QPainter* painter, QTreeWidgetItem* item, int column, const QRect& rect)>
      OnCustomDrawSubItemNew;

  // ---- operations ----
  void Find();
  void FindNext();
  bool GetEnabledFindNext() const;
  // Moves the selected items to Index; nothing when every item is selected.
  void MoveFields(int index);
  // The next item from start (nullptr: before the first) in that direction
  // (a report list: left and above go up, right and below go down) that has
  // every state of the set (TItemState bits; cut and drop-highlighted items
  // do not exist here); nullptr when there is none.
  QTreeWidgetItem* GetNextItem(QTreeWidgetItem* start, TSearchDirection direction, int states) const;
  // The selected items in list order.
  QList<QTreeWidgetItem*> SelectedInOrder() const;
  // The search of the find dialog; false after the not-found message.
  bool FindDialogFind();
  void FPopupMenuPopup();
  // Updates the menu, then runs the item when it is visible and enabled.
  void ExecuteMenuItem(QAction* item);
  // The list's own keys: true when the key was taken.
  bool ExecuteShortKeys(int key, Qt::KeyboardModifiers modifiers);
  // The drop handling (dropEvent calls it): may source drop here, and the drop onto target.
  bool AcceptsDrag(QWidget* source) const;
  void DragDrop(QWidget* source, QTreeWidgetItem* target);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  friend class TQorListViewDelegate;
  void OnMouseUpIn(QMouseEvent* event);
  std::vector<bool> checkBox_;
  bool modify_ = false;
  QMenu* popup_ = nullptr;
  QAction* findItem_ = nullptr;
  QAction* findNextItem_ = nullptr;
  TQorListFindDialog* findDialog_ = nullptr;
};

// Draws the check-box columns of a TQorListView.
class CORVEX_EXPORT TQorListViewDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TQorListViewDelegate(TQorListView* list);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  TQorListView* list_;
};
