#pragma once
// TMenuSettings "Настройка на меню за избор": the Menu operation's dialog.
// "Наименование на операцията:" with the name, "Циклично повторение"
// (Cycle, on by default), the list of items (one column, no header, several
// selectable, reordered by dragging; each item keeps its report definition)
// and "Потвърди" (always enabled) / "Откажи".
//
// The list's menu: "Добавяне" asks a name and opens the report editor at once
// for the new item; "Редакция" opens the editor for the selected item;
// "Преименуване" renames it (its definition's Name too); "Изтриване" (Delete)
// removes the selected items after a question; "Създай копие" appends
// "Копие на <caption>" with a copy of the definition. "Изтриване" needs a
// selection, the other three exactly one selected item; Ctrl+A selects all.
// The editor is Wenlo's (ExpDescribeSpr) over the source and parameter
// tables; what it saves becomes the item's definition. A cancelled editor
// keeps a new item with its bare definition.
//
// Closing without OK after a change asks "Желаете ли да запишете направените
// промени?" (Yes saves, No discards, Cancel stays).

#include "gravik_global.h"

#include <QDialog>

class DataSet;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class TQorListView;
struct TMenuItem;

class GRAVIK_EXPORT TMenuSettings : public QDialog {
  Q_OBJECT
public:
  TMenuSettings(DataSet* source, DataSet* params, QWidget* parent = nullptr);

  void LoadSettings(const QString& settings);
  QString SaveSettings() const;
  bool Modified() const { return modified_; }

  void AddItem();
  void EditItem();
  void RenameItem();
  void DeleteItems();
  void CopyItem();
  // Enables the menu's entries by the selection.
  void UpdateActions();

  QLineEdit* EditName;
  QCheckBox* cbCycle;
  TQorListView* ListItems;
  QMenu* PopupMenu;
  QAction *actAdd, *actEdit, *actRename, *actDelete, *actCopy;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  // An item's definition (the Spravka element's text).
  static QString Definition(const QTreeWidgetItem* item);

  void reject() override;

private:
  QTreeWidgetItem* appendItem(const TMenuItem& item);
  void openEditor(QTreeWidgetItem* item);
  QTreeWidgetItem* singleSelected() const;
  DataSet* source_;
  DataSet* params_;
  bool modified_ = false;
};
