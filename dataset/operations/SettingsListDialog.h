#pragma once
// The frame the Fields and Params settings dialogs share: the name box
// ("Наименование на операцията:"), the value editor ("Настройки") on the
// left, the list of entries (one row per entry, its caption given) on the
// right, "Потвърди" and "Откажи", and the list's menu: the dialog's own
// commands, "Изтриване", then "Търсене" and "Търси следващ".
//
// "Потвърди" is enabled while the dialog has a change (an add, edit, delete,
// move or name change, or a shown entry whose values differ from those it
// was shown with). Closing without OK after a change asks whether to keep it
// (Yes keeps as "Потвърди" does, No discards, Cancel stays).
//
// A dialog fills in what differs: how the shown entry is kept, forgotten and
// shown, how an entry is removed, when its edit commands are enabled, and
// what "Потвърди" does.

#include "gravik_global.h"

#include <QDialog>
#include <QList>

#include <functional>

class QAction;
class QKeySequence;
class QLineEdit;
class QMenu;
class QPushButton;
class QShowEvent;
class QToolButton;
class QTreeWidgetItem;
class TQorListView;
class TQorValueListEditor;

class GRAVIK_EXPORT TSettingsListDialog : public QDialog {
  Q_OBJECT
public:
  ~TSettingsListDialog() override;

  bool Changed() const { return sticky_ || shownDiffers_; }

  QLineEdit* EditName;
  TQorValueListEditor* ValueList;
  TQorListView* EntryList;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QMenu* PopupMenu;
  QAction* actDelete = nullptr;
  QAction* actFind = nullptr;
  QAction* actFindNext = nullptr;

  // Asks deleteQuestion, then removes the selected entries and shows the one
  // at the first removed row's place.
  void DeleteSelected();
  void UpdateActions();

  // Cancel and the close box: after a change asks whether to keep it.
  void reject() override;

protected:
  TSettingsListDialog(const QString& objectName, const QString& title, const QString& listObjectName,
                      const QString& listCaption, const QString& deleteQuestion, int characteristicsKind,
                      QWidget* parent);

  // A command of the list's menu (and its keys while the list has the focus).
  QAction* addMenuItem(const QString& caption, const QKeySequence& keys, const std::function<void()>& command);
  // Adds "Изтриване", the find commands and wires the menu to the list.
  void finishMenu();

  // A list row for an entry, at index (appended when negative).
  QTreeWidgetItem* addEntryItem(const QString& caption, const void* entry, int index);
  static void* entryOfItem(QTreeWidgetItem* item);
  void selectRow(int index);

  // Starts showing the selection: a change of the entry that is left stays
  // a change, the editor is emptied; the single selected row or nullptr.
  QTreeWidgetItem* beginShow();
  void endShow();
  // A "..." button at the right of the value cell of row (the cell itself is read-only).
  QToolButton* addCellButton(int row, const QString& objectName);

  void markChanged();
  void updateOK();
  // After loading: no change yet.
  void clearChanged();

  // Brings the entries in line with the list and the shown entry's editor.
  virtual void commitShown() = 0;
  // The shown entry is about to go.
  virtual void forgetShown() = 0;
  virtual void showSelected() = 0;
  virtual void removeEntry(QTreeWidgetItem* item) = 0;
  virtual void updateEditActions(const QList<QTreeWidgetItem*>& selected) = 0;
  // "Потвърди": keeps the settings and closes (or stays with a message).
  virtual void keepChanges() = 0;

  void showEvent(QShowEvent* event) override;

  int kind_;
  bool sticky_ = false;       // an add, edit, delete, move or name change happened
  bool shownDiffers_ = false; // the shown entry's values differ from those on entry
  bool filling_ = false;

private:
  QString deleteQuestion_;
};
