#pragma once
// TSpr73_6Exp: the sent income certificates ("Информация за изпратени данни по
// Справка по чл.73, ал.6 от ЗДДФЛ", modal). The tree lists the sent (Status 2)
// and accepted (Status 3) periods by send date; the persons grid shows the
// selected period's persons (read-only, row marking, sorted by a column
// title) and the page "Данни за дохода по трудови правоотношения" the
// current person's income rows.
//
// Tree popup: mark accepted / sent again, return to the current data, view
// and edit the header, delete (the service operator only), copy to the
// current data, write the file again. Grid popup: return or copy the chosen
// persons, print their certificates, the field chooser.
//
// Test seam: runPeriodDialog.

#include "DeclrRecord.h"
#include "FieldsChoise.h"
#include "Spr73_6PeriodDialog.h"
#include "SqlDataSet.h"

#include <QDialog>

class DataSetTableModel;
class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TQorDBNavigator;
class TUStatusBarMD;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

class TSpr73_6Exp : public QDialog {
  Q_OBJECT
public:
  explicit TSpr73_6Exp(QWidget* parent = nullptr);
  ~TSpr73_6Exp() override;

  DeclrCodeLists lists;
  SqlDataSet qryExpInfo;
  SqlDataSet QueryIncome;
  DataSetTableModel* model = nullptr;
  DataSetTableModel* modelIncome = nullptr;
  QTreeWidget* TreeView1 = nullptr;
  Legacy::TQorDBGrid* QorDBGrid1 = nullptr;
  Legacy::TQorDBGrid* QorDBGridIncome = nullptr;
  QTabWidget* PageControl1 = nullptr;
  TQorDBNavigator* DBNavigator1 = nullptr;
  TQorDBNavigator* DBNavigator2 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv2 = nullptr;
  QPushButton* btnExit = nullptr;
  TUStatusBarMD* UStatusBarMD1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* actMark = nullptr;
  QAction* actReturn = nullptr;
  QAction* actViewHeader = nullptr;
  QAction* actEditHeader = nullptr;
  QAction* actDelete = nullptr;
  QAction* actCopy = nullptr;
  QAction* actSend = nullptr;
  QMenu* PopupMenu2 = nullptr;
  QAction* actReturnSelected = nullptr;
  QAction* actCopySelected = nullptr;
  QAction* actPrint = nullptr;
  QAction* actFields = nullptr;
  Legacy::TFieldsChoise FieldsChoise1;
  Legacy::TStoreForm* StoreForm1 = nullptr;
  Spr73_6PeriodRunner runPeriodDialog;

  void LoadTree();
  void LoadLayout();
  // The period of the selected node (0 without one) and its Status.
  int selectedPeriod() const;
  int selectedStatus() const;
  void OpenPeriod();
  void OpenIncome();
  void MarkPeriod();
  void ReturnPeriod();
  void DeletePeriod();
  // All: every person of the period; otherwise the chosen ones.
  void CopyToCurrent(bool all);
  void ReturnSelected();
  void WriteAgain();
  void PrintBlanks();
  // The marked persons in the order of marking, or the current one.
  QList<int> chosenPersons();
  void SortByColumn(int column);
  void UpdateActions();

protected:
  void done(int result) override;

private:
  void removeNode(QTreeWidgetItem* node);
  QString sortField_;
  bool descending_ = false;
};

void ShowSpr73_6Exp();
