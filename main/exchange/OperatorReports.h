#pragma once
// The operator reports ("Операторски справки", TFiddor): each operator's
// catalogue of user reports, kept in the company tables Fiddor (groups of an
// operator) and Fiddors (entries of a group, each pointing by Nom to a report
// of the user-reports library). Only an operator with access flag 6
// ("Редакция на справки") changes groups in place, switches to another
// operator and adds, edits, copies or deletes entries; everybody can run
// them ("Справка": the user-reports window, never shown, runs the entry's
// report of group 1 at once over an empty, closed data set).
//
// TFiddors is the entry dialog ("Добавяне", "Редакция" or "Копиране"):
// operator, group of that operator, entry name and the report; "Запис"
// without a group says "Операторът няма групи!" and stays open.

#include "SqlDataSet.h"

#include <QDialog>

class DataSetTableModel;
class QAction;
class QCheckBox;
class QComboBox;
class TQorDateTimePicker;
class QLineEdit;
class QMenu;
class QPushButton;
class TQorDBNavigator;
class TUStatusBarMD;
class TUserReportFilterBox;
class TVaziruv;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TQorEdit;
class TStoreForm;
} // namespace Legacy

class TFiddors : public QDialog {
  Q_OBJECT
public:
  enum class Mode { Add, Edit, Copy };
  // Entry: the entry edited or copied (0 when added); group: the group of a new entry.
  TFiddors(Mode mode, int entry, int group, QWidget* parent = nullptr);
  QComboBox* ComboOperator = nullptr;
  QComboBox* ComboGroup = nullptr;
  QLineEdit* EditName = nullptr;
  QComboBox* ComboReport = nullptr;
  QComboBox* ComboType = nullptr; // hidden
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnCancel = nullptr;
  void accept() override;
  // Writes the entry; false after "Операторът няма групи!".
  bool Save();

private:
  void fillGroups(int op, int group);
  void fillReports(int type, int nom);
  Mode mode_;
  int entry_;
  QList<int> copied_; // Tip, Smset, Rs, Nr of a copied entry
};

class TFiddor : public QDialog {
  Q_OBJECT
public:
  explicit TFiddor(QWidget* parent = nullptr);
  ~TFiddor() override;

  SqlTableDataSet tblFiddor;
  SqlTableDataSet tblFiddors;
  DataSetTableModel* modelGroups = nullptr;
  DataSetTableModel* modelReports = nullptr;
  QComboBox* ComboOperator = nullptr;
  QPushButton* btnExit = nullptr;
  TQorDBNavigator* DBNavigator1 = nullptr;
  TQorDBNavigator* DBNavigator2 = nullptr;
  Legacy::TQorDBGrid* QorDBGrid1 = nullptr; // groups
  Legacy::TQorDBGrid* QorDBGrid2 = nullptr; // entries
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;
  QPushButton* btnReport = nullptr; // "Справка"
  QCheckBox* CheckBoxFrom = nullptr;
  TQorDateTimePicker* DateFrom = nullptr;
  QCheckBox* CheckBoxTo = nullptr;
  TQorDateTimePicker* DateTo = nullptr;
  QCheckBox* CheckBoxPerson = nullptr;
  Legacy::TQorEdit* QorEdit1 = nullptr;
  SqlDataSet qryPpl;
  TUStatusBarMD* UStatusBarMD1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* actAdd = nullptr;
  QAction* actEdit = nullptr;
  QAction* actCopy = nullptr;
  QAction* actDelete = nullptr;
  Legacy::TStoreForm* StoreForm1 = nullptr;
  // Runs the entry dialog (tests replace it; the default execs it).
  std::function<int(TFiddors&)> runDialog;

  bool canEdit() const { return canEdit_; }
  int shownOperator() const { return operator_; }
  void ShowOperator(int op);
  void AddEntry();
  void EditEntry();
  void CopyEntry();
  void DeleteEntry();
  // "Справка": the current entry's report through the user-reports window.
  void RunEntry();
  void RefreshPersons();
  void LoadLayout();
  // The user-reports window made for a run, before the run (tests look at it).
  std::function<void(TVaziruv&)> beforeRun;

protected:
  void done(int result) override;

private:
  void openEntries();
  void runDialogOf(TFiddors& dialog);
  TUserReportFilterBox* filters_ = nullptr;
  bool canEdit_ = false;
  int operator_ = 0;
};

// The main-menu command "Операторски справки".
void ShowOperatorReports();
