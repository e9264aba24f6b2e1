#pragma once
// TSortFieldsSettings "Селекция на видими полета": the Sort operation's
// dialog. "Всички полета" lists the visible fields of the data set;
// "Видими полета" the chosen sort fields in order, each with a check box
// for descending. The buttons add the selected or all fields (a field is
// chosen once), remove the selected or all, and move a consecutive
// selection up or down ("Изберете последователни полета" otherwise). OK
// ("Запис") writes the Sort element in list order; there is no close
// question.

#include "gravik_global.h"

#include <QDialog>

class DataSet;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class TQorListView;

class GRAVIK_EXPORT TSortFieldsSettings : public QDialog {
  Q_OBJECT
public:
  static constexpr int HelpContext = 20210;
  explicit TSortFieldsSettings(DataSet* dataSet, QWidget* parent = nullptr);

  void LoadSettings(const QString& settings);
  QString SaveSettings() const;

  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void RemoveAll();
  // Moves the selected items of "Видими полета" one place (step -1 or 1).
  void MoveSelected(int step);

  QLineEdit* EditName;
  TQorListView* AllFields;
  TQorListView* SortFields;
  QToolButton *btnAdd, *btnAddAll, *btnRemove, *btnRemoveAll, *btnUp, *btnDown;
  QPushButton* btnOK;
  QPushButton* btnCancel;

protected:
  // The lists' keys: Right/Left add and remove, Ctrl+Right adds all,
  // Ctrl+Left removes all, Ctrl+Up/Down move, Enter is OK, Esc cancel.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void appendField(const QString& name, bool descending);
  bool chosen(const QString& name) const;
  DataSet* dataSet_;
};
