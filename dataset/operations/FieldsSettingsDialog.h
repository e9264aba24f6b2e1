#pragma once
// TFieldsSettings "Настройка на полета": the field list of a Fields
// operation. The name box holds the step's name; the list on the right
// ("Полета") holds one row per entry in the order of the destination's
// fields (rows are dragged to reorder); the value editor on the left
// ("Настройки") shows the selected entry's property rows, editable, then its
// information rows, read-only in red on a light brown value column.
//
// "Потвърди" is enabled while the editor holds a value that differs from the
// one the entry was shown with, or after any add, edit, delete, move, formula
// or name change; a changed value of an entry left for another one counts as
// a change too. Closing without OK after a change asks whether to keep the
// changes (Yes saves, No discards, Cancel stays).

#include "FieldsSetData.h"
#include "gravik_global.h"

#include <QDialog>

class DataSet;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class TQorListView;
class TQorValueListEditor;

class GRAVIK_EXPORT TFieldsSettings : public QDialog {
  Q_OBJECT
public:
  TFieldsSettings(DataSet* source, DataSet* params, int characteristicsKind, QWidget* parent = nullptr);
  ~TFieldsSettings() override;

  // Reads the settings into the list and the name box; clears the changed flag.
  void LoadSettings(const QString& settings);
  // The element of the list as it stands (the name box as DisplayName), Version 2.
  QString SaveSettings();
  bool Changed() const;

  TFieldsSetData Data;
  QString Settings; // the element written on OK
  QLineEdit* EditName;
  TQorValueListEditor* ValueList;
  TQorListView* FieldList;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QMenu* PopupMenu;
  QAction* actAddData;
  QAction* actAddCalc;
  QAction* actEditCalc;
  QAction* actDelete;
  QAction* actFind;
  QAction* actFindNext;

  // The menu's commands.
  void AddDataField();
  void AddCalculatedField();
  void EditCalculatedField();
  void DeleteSelected();
  void EditFormula();
  void UpdateActions();
  // The entry of a list row.
  TFieldsAttributes* EntryOf(QTreeWidgetItem* item) const;

  // The value of the property row caption, or of the information row.
  QString ShownValue(const QString& caption) const;

  // Cancel and the close box: after a change asks whether to keep it.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QTreeWidgetItem* addRow(TFieldsAttributes* entry, int index = -1);
  void showEntry();
  void valueEdited(int row, int column);
  void markChanged();
  void updateOK();
  void orderFromList();
  void selectRow(int index);
  void tryAccept();

  int kind_;
  bool sticky_ = false;       // an add, edit, delete, move or name change happened
  bool editorDiffers_ = false; // the shown entry's values differ from those on entry
  TFieldsAttributes* shown_ = nullptr;
  TFieldsPropertyList shownOnEntry_;
  bool filling_ = false;
};
