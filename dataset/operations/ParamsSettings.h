#pragma once
// TParamsSettings "Настройка на параметри": the parameters of a Params
// operation. The list on the right ("Параметри") holds one entry per
// parameter; the property grid on the left ("Настройки") shows the selected
// parameter's rows, then its information rows (read-only, red on a light
// brown value column). "Поле" is chosen with its button (a source field;
// its size goes into "Размер" when both are text), "Агрегатна функция" and
// "Множествен избор" from their lists, the Delete key clears those two.
//
// Edits in the grid reach the parameter when the grid is left (focus out,
// another selection, "Потвърди"). "Потвърди" is enabled while the grid's
// text differs from the text it was entered with, or after an add, edit,
// delete or name change; closing after a change asks whether to keep it.

#include "ParamsSetData.h"
#include "SettingsListDialog.h"
#include "gravik_global.h"

class DataSet;

class GRAVIK_EXPORT TParamsSettings : public TSettingsListDialog {
  Q_OBJECT
public:
  TParamsSettings(DataSet* params, DataSet* source, int characteristicsKind, QWidget* parent = nullptr);
  ~TParamsSettings() override;

  void LoadSettings(const QString& settings);
  // Commits the grid, then the element (Version 3) with the name box as DisplayName.
  QString SaveSettings();

  TParamsSetData Data;
  TQorListView* const ParamList;
  QAction *actAdd, *actEdit;

  void AddParam();
  void EditParam();
  void ChooseInitField();
  TParamsAttributes* ParamOf(QTreeWidgetItem* item) const;
  // The grid's value of a row.
  QString ShownValue(const QString& label) const;
  // Sets a grid row as the user would (the definition takes it when the grid is left).
  void SetShownValue(const QString& label, const QString& value);
  // Copies the grid's property rows into the shown parameter.
  void CommitGrid();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void commitShown() override { CommitGrid(); }
  void forgetShown() override { shown_ = nullptr; }
  void showSelected() override { showParam(); }
  void removeEntry(QTreeWidgetItem* item) override;
  void updateEditActions(const QList<QTreeWidgetItem*>& selected) override;
  // Commits the grid and closes.
  void keepChanges() override;

private:
  QTreeWidgetItem* addItem(TParamsAttributes* param, int index = -1);
  void showParam();
  QString gridText() const;
  int rowOf(const QString& label) const;
  void gridEdited();
  bool openAddForm(const QString& caption, QString& name, QString& label, int& type);

  QString gridOnEntry_;
  TParamsAttributes* shown_ = nullptr;
  Field* shownInit_ = nullptr; // the initialisation field chosen in the grid, not yet committed
};
