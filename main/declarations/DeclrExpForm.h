#pragma once
// TDeclrExp: the sent-data form of a declaration kind whose batch lives on
// its rows (modal): the tree of batches (one node per send date, batch
// number and state) and the read-only grid of the selected batch's rows, with
// the batch commands of the tree's popup ("Маркиране на данните за приети",
// "Връщане на данните в текущи данни", "Изтриване" for the service operator,
// "Копиране на данните в текущи данни", "Изпращане на данни" and the kind's
// print items) and the row commands of the grid's popup ("Връщане на
// избраните данни в текущи", "Копиране на избраните данни в текущи",
// "Справки", "Видими полета"). The work is done by the batch frame
// (DeclrBatches.h) for the kind given.
//
// The batch grid has the navigator (first, prior, next, last), the find bar
// and the status bar; the layout is kept per logged operator (the store
// "Dravo_SF", or the form's own store names). A title click sorts the batch
// by that column; a look-up column sorts by its code field.

#include "DeclrBatches.h"
#include "DeclrRecord.h"
#include "SqlDataSet.h"

#include <QDialog>

#include <functional>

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
class TDeclrNavigator;
class TUStatusBarSec;

class TDeclrExp : public QDialog {
  Q_OBJECT
public:
  // DefineFields adds the kind's fields to the closed batch query.
  TDeclrExp(const DeclrBatchKind& kind, const QString& objectName, const QString& caption,
            const std::function<void(DataSet&)>& defineFields, QWidget* parent = nullptr);
  ~TDeclrExp() override;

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
  QMenu* PopupMenu2 = nullptr;
  QAction* actReturnSelected = nullptr;
  QAction* actCopySelected = nullptr;
  QAction* actReports = nullptr;
  QAction* actFields = nullptr;
  TDeclrNavigator* DBNavigator1 = nullptr;
  TUStatusBarSec* UStatusBarSec1 = nullptr;
  Legacy::TStoreForm* StoreForm1 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;

  // "Изпращане на данни" of the tree: the batch's file again.
  std::function<void(int batchNo)> writeAgain;
  // "Справки" over the batch query (empty: the grid's own reports).
  std::function<void(DataSet& rows)> reports;
  // The layout under the form's own store names instead of "Dravo_SF".
  bool ownStoreNames = false;

  // A print item of the tree's popup, after the others.
  QAction* addPrintItem(const QString& caption, const std::function<void(int batchNo)>& print);

  void LoadTree();
  // The batch number and state of the selected node; 0 when none.
  int selectedBatch() const;
  int selectedStatus() const;
  void MarkBatch();
  void ReturnBatch();
  void DeleteBatch();
  void CopyBatch();
  void SendBatch();
  void ReturnSelectedRows();
  void CopySelectedRows();
  // A click on a column title: ascending, or descending when it already sorts ascending.
  void SortByColumn(int column);
  void UpdateActions();
  // Restores the logged operator's layout of the form (before it is shown).
  void LoadLayout();
  // Saves the logged operator's layout, then closes.
  void done(int result) override;

protected:
  // Frees the watchers of the batch query and closes it (the destructor of a
  // form whose code lists go before this base calls it first).
  void teardown();

private:
  void openBatch();
  void removeSelectedNode();
  QList<int> selectedRowIds() const;
  const DeclrBatchKind& kind_;
  QString sortField_;
  bool descending_ = false;
};

// The sent-data form of a kind whose code lists are DeclrCodeLists.
struct DeclrKindExpLists {
  explicit DeclrKindExpLists(const QList<DeclrCodeListDef>& defs) : lists(defs) {}
  DeclrCodeLists lists;
};

class TDeclrKindExp : public DeclrKindExpLists, public TDeclrExp {
  // No Q_OBJECT: the code lists come first among the bases (moc wants the
  // QObject base first); the form adds no signals or slots.
public:
  TDeclrKindExp(const DeclrBatchKind& kind, const QString& objectName, const QString& caption,
                const QList<DeclrCodeListDef>& listDefs, const QList<DeclrColumn>& columns,
                const QList<DeclrLookup>& lookups, QWidget* parent = nullptr);
  ~TDeclrKindExp() override;
};
