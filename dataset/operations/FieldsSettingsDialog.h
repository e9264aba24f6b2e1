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
#include "SettingsListDialog.h"
#include "gravik_global.h"

class DataSet;

class GRAVIK_EXPORT TFieldsSettings : public TSettingsListDialog {
  Q_OBJECT
public:
  TFieldsSettings(DataSet* source, DataSet* params, int characteristicsKind, QWidget* parent = nullptr);
  ~TFieldsSettings() override;

  // Reads the settings into the list and the name box; clears the changed flag.
  void LoadSettings(const QString& settings);
  // The element of the list as it stands (the name box as DisplayName), Version 2.
  QString SaveSettings();

  TFieldsSetData Data;
  QString Settings; // the element written on OK
  TQorListView* const FieldList;
  QAction* actAddData;
  QAction* actAddCalc;
  QAction* actEditCalc;

  // The menu's commands.
  void AddDataField();
  void AddCalculatedField();
  void EditCalculatedField();
  void EditFormula();
  // The entry of a list row.
  TFieldsAttributes* EntryOf(QTreeWidgetItem* item) const;

  // The value of the property row caption, or of the information row.
  QString ShownValue(const QString& caption) const;

protected:
  void commitShown() override { orderFromList(); }
  void forgetShown() override { shown_ = nullptr; }
  void showSelected() override { showEntry(); }
  void removeEntry(QTreeWidgetItem* item) override;
  void updateEditActions(const QList<QTreeWidgetItem*>& selected) override;
  // Writes Settings and closes; a name that cannot be written shows its message.
  void keepChanges() override;

private:
  QTreeWidgetItem* addRow(TFieldsAttributes* entry, int index = -1);
  void showEntry();
  void valueEdited(int row, int column);
  void orderFromList();

  TFieldsAttributes* shown_ = nullptr;
  TFieldsPropertyList shownOnEntry_;
};
