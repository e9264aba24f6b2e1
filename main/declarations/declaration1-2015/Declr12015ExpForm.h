#pragma once
// TDeclr12015Exp: the sent-data form of Declaration 1 - 2015 ("Информация за
// изпратени данни по Декларация 1 - 2015", modal): the tree of batches (one
// node per send date, batch number and state) and the grid of the selected
// batch's rows, with the batch commands of the tree's popup and the row
// commands of the grid's popup. The work is done by Declr12015Batches.h.

#include "Declr12015Record.h"
#include "SqlDataSet.h"

#include <QDialog>

class DataSetTableModel;
class QAction;
class QMenu;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
}
class QTreeWidget;
class QTreeWidgetItem;

class TDeclr12015Exp : public QDialog {
  Q_OBJECT
public:
  explicit TDeclr12015Exp(QWidget* parent = nullptr);
  ~TDeclr12015Exp() override;

  Declr12015::CodeLists lists;
  SqlDataSet qryExpInfo;
  DataSetTableModel* model = nullptr;
  QTreeWidget* TreeView1 = nullptr;
  Legacy::TQorDBGrid* QorDBGrid1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* actMark = nullptr;
  QAction* actReturn = nullptr;
  QAction* actDelete = nullptr;
  QAction* actCopy = nullptr;
  QAction* actSend = nullptr;
  QAction* actProtocol = nullptr;
  QMenu* PopupMenu2 = nullptr;
  QAction* actReturnSelected = nullptr;
  QAction* actCopySelected = nullptr;
  QAction* actReports = nullptr;
  QAction* actFields = nullptr;
  // Navigator (first, prior, next, last), find bar and status bar of the batch grid.
  class TDeclrNavigator* DBNavigator1 = nullptr;
  class TUStatusBarSec* UStatusBarSec1 = nullptr;
  // Keeps the window, the splitter and the grid's columns per logged operator.
  Legacy::TStoreForm* StoreForm1 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;

  void LoadTree();
  // The batch number and state of the selected node; 0 when none.
  int selectedBatch() const;
  int selectedStatus() const;
  void MarkBatch();
  void ReturnBatch();
  void DeleteBatch();
  void CopyBatch();
  void SendBatch();
  void PrintBatchProtocol();
  void ReturnSelectedRows();
  void CopySelectedRows();
  // A click on a column title: ascending, or descending when it already sorts ascending.
  void SortByColumn(int column);
  void UpdateActions();
  // Restores the logged operator's layout of the form (before it is shown).
  void LoadLayout();
  // Saves the logged operator's layout, then closes.
  void done(int result) override;

private:
  void openBatch();
  void removeSelectedNode();
  QList<int> selectedRowIds() const;
  QString sortField_;
  bool descending_ = false;
};

// Creates the form, fills the tree, shows it modally and frees it.
void ShowDeclr12015Exp();
