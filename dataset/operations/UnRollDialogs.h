#pragma once
// The Unroll operation's three dialogs.
//
// TUnRoll "Настройка за разгръщане": the operation name and two tabs,
// "Полета за разгръщане" and "Полета за стойности", each a list of fields
// (multi-selection, reordered by drag). Popup of each list: "Избор на
// полета" (Ctrl+Ins: the field picker over the fields still available),
// "Премахване на поле" (Ctrl+Del, after "Желаете ли да изтриете избраните
// полета?": the fields go back to the available ones and keep their groups
// while the dialog is open), "Търсене", "Търси следващ" and, for the unroll
// list, "Определяне на групи". "Потвърди" is enabled from the start; OK
// numbers the fields by their list positions and writes the element; there
// is no close question. The source is scanned for distinct values once per
// dialog, when groups are first defined for a field (own progress window).
//
// TUnRollGroups "Определяне на групи за <label>": a grid of the field's
// groups ("Група", "Тип" = "Избраните"/"Всички останали") over a working
// copy; "Добави стойностите като групи" adds one Selected group per distinct
// value (sorted), "Избор на стойности" edits the current group's members in
// TUnRollValues. Every post and delete marks a change; closing other than by
// "Потвърди" after a change asks "Има направени промени!" / "Желате ли
// запис?" (Yes saves, No discards, Cancel stays). Saving numbers the groups
// in grid order and hands copies to the operation's field.
//
// TUnRollValues "Избор на <label> за група "<name>"": a grid of the group's
// member values; the cell's ellipsis picks one of the distinct values
// (TChForm "Избор на стойност за "<label>""). OK gives the rows' texts.

#include "UnRollSetData.h"
#include "gravik_global.h"

#include <QDialog>

#include <memory>

class DataSet;
class DataSource;
class MemDataSet;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TQorDBGrid;
class TQorListView;
class TUStatusBarSec;

class GRAVIK_EXPORT TUnRollValues : public QDialog {
  Q_OBJECT
public:
  TUnRollValues(const TOneField& field, const TGrupa& group, QWidget* parent = nullptr);
  ~TUnRollValues() override;
  // The texts of the rows, in order.
  QStringList Members() const;
  // The ellipsis of the current cell: the pick of one distinct value.
  void PickValue();

  MemDataSet* Values() const { return values_.get(); }
  MemDataSet* AllValues() const { return all_.get(); }
  TQorDBGrid* Grid;
  TUStatusBarSec* StatusBar;
  QPushButton *btnOK, *btnCancel;

private:
  QString label_;
  std::unique_ptr<MemDataSet> values_, all_;
  std::unique_ptr<DataSource> source_;
};

class GRAVIK_EXPORT TUnRollGroups : public QDialog {
  Q_OBJECT
public:
  // field: the operation's entry, which receives the groups on saving.
  TUnRollGroups(TOneField* field, QWidget* parent = nullptr);
  ~TUnRollGroups() override;

  void AddValuesAsGroups();
  void ChooseValues();
  // Saves into the operation's field and closes with OK.
  void Confirm();
  void reject() override;
  bool Modified = false;
  // The working groups (the grid's rows by order number).
  const QList<TGrupa>& WorkGroups() const { return work_.Groups; }

  MemDataSet* Table() const { return table_.get(); }
  TQorDBGrid* Grid;
  TUStatusBarSec* StatusBar;
  QMenu* PopupMenu;
  QAction *actAddValues, *actChooseValues;
  QPushButton *btnOK, *btnCancel;

private:
  TGrupa* groupOf(int order);
  void save();
  TOneField* field_;
  TOneField work_;
  int maxOrder_ = 0;
  std::unique_ptr<MemDataSet> table_, kinds_;
  std::unique_ptr<DataSource> source_;
};

class GRAVIK_EXPORT TUnRoll : public QDialog {
  Q_OBJECT
public:
  TUnRoll(DataSet* source, int kind, QWidget* parent = nullptr);

  void LoadSettings(const QString& settings);
  QString SaveSettings();
  // The commands, on the list of the active tab.
  void ChooseFields();
  void RemoveFields();
  void DefineGroups();
  TQorListView* ActiveList() const;

  TUnRollSetData Data;
  bool Modified = false;
  int Scans = 0; // scans of the source for distinct values
  QLineEdit* EditName;
  QTabWidget* Pages;
  TQorListView *UnRollList, *ValueList;
  QMenu *UnRollMenu, *ValueMenu;
  QPushButton *btnOK, *btnCancel;

private:
  void addEntry(TQorListView* list, const TOneField& field);
  TUnRollSetData::List listKind(const TQorListView* list) const;
  int kind_;
};
