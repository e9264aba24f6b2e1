/*
 * Shows the sent batches of one declaration kind as a tree and the rows of the chosen batch in a
 * read-only grid, and runs the commands on them. Each node carries its batch number and status,
 * which the commands read back from the current node. A change of node or of sort column queries
 * the rows again through openBatch. Marking, returning and deleting change the database first and
 * the tree or grid only afterwards, so an exception leaves the display as it was.
 */
#include "DeclrExpForm.h"

#include "BusyCursor.h"
#include "DeclrBatchTree.h"

#include "FieldsChoise.h"
#include "FindFirstNextAdv.h"
#include "UStatusBarSec.h"

#include "DataModules.h"
#include "DataSetTableModel.h"
#include "DeclrFormFrame.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::DeclrExpFormImpl {
void showState(QTreeWidgetItem* node, int status)
{
  DeclrBatchTree::SetState(node, status);
  node->setIcon(
      0, QApplication::style()->standardIcon(status == 2 ? QStyle::SP_DialogApplyButton : QStyle::SP_ArrowRight));
}

} // namespace Internal::DeclrExpFormImpl

TDeclrExp::TDeclrExp(const DeclrBatchKind& kind, const QString& objectName, const QString& caption,
                     const std::function<void(DataSet&)>& defineFields, QWidget* parent)
    : QDialog(parent), qryExpInfo(CompanyDatabase()), kind_(kind)
{
  setObjectName(objectName);
  setWindowTitle(caption);
  resize(900, 600);
  qryExpInfo.name = QStringLiteral("qryExpInfo");
  // Runs inside the constructor, so whatever the callback uses must already exist; TDeclrKindExp
  // has to have its lists built by then.
  defineFields(qryExpInfo);

  TreeView1 = DeclrBatchTree::Create(this);
  QorDBGrid1 = new Legacy::TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetDataSet(&qryExpInfo);
  model = QorDBGrid1->Model();
  QorDBGrid1->SetReadOnly(true);
  QorDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  QorDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QorDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* splitter = new QSplitter(this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->addWidget(TreeView1);
  splitter->addWidget(QorDBGrid1);
  splitter->setStretchFactor(1, 4);
  auto* exit = new QPushButton(QStringLiteral("Изход"), this);
  exit->setObjectName(QStringLiteral("btnExit"));
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  DBNavigator1 = new TDeclrNavigator(&qryExpInfo, true, this);
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid1);
  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->SetDataSource(model->dataSource());
  auto* top = new QHBoxLayout;
  top->addWidget(DBNavigator1);
  top->addStretch();
  top->addWidget(FindFirstNextAdv1);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(exit);
  layout->addLayout(bottom);
  layout->addWidget(UStatusBarSec1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  actMark = PopupMenu1->addAction(QStringLiteral("Маркиране на данните за приети"), this,
                                  [this] { RunFormCommand([this] { MarkBatch(); }); });
  actReturn = PopupMenu1->addAction(QStringLiteral("Връщане на данните в текущи данни"), this,
                                    [this] { RunFormCommand([this] { ReturnBatch(); }); });
  actDelete =
      PopupMenu1->addAction(QStringLiteral("Изтриване"), this, [this] { RunFormCommand([this] { DeleteBatch(); }); });
  actCopy = PopupMenu1->addAction(QStringLiteral("Копиране на данните в текущи данни"), this,
                                  [this] { RunFormCommand([this] { CopyBatch(); }); });
  actSend = PopupMenu1->addAction(QStringLiteral("Изпращане на данни"), this,
                                  [this] { RunFormCommand([this] { SendBatch(); }); });
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  actReturnSelected = PopupMenu2->addAction(QStringLiteral("Връщане на избраните данни в текущи"), this,
                                            [this] { RunFormCommand([this] { ReturnSelectedRows(); }); });
  actCopySelected = PopupMenu2->addAction(QStringLiteral("Копиране на избраните данни в текущи"), this,
                                          [this] { RunFormCommand([this] { CopySelectedRows(); }); });
  actReports = PopupMenu2->addAction(QStringLiteral("Справки"), this, [this] {
    RunFormCommand([this] {
      if (reports) {
        reports(qryExpInfo);
      } else {
        QorDBGrid1->SendToReports(false);
      }
    });
  });
  actFields = PopupMenu2->addAction(QStringLiteral("Видими полета"), this, [this] {
    RunFormCommand([this] { Legacy::TFieldsChoise().Execute(QorDBGrid1); });
  });
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TDeclrExp::UpdateActions);
  connect(PopupMenu2, &QMenu::aboutToShow, this, &TDeclrExp::UpdateActions);
  DeclrBatchTree::ConnectPopups(this, TreeView1, PopupMenu1, QorDBGrid1, PopupMenu2,
                                [this] { return qryExpInfo.active() && !qryExpInfo.isEmpty(); });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { RunFormCommand([this] { openBatch(); }); });
  // The grid's title click sorts by reopening the batch in the new order.
  QorDBGrid1->OnSort = [this](int column, int, Legacy::TQorDBSortDest& dest) {
    SortByColumn(column);
    dest = descending_ ? 2 : 1;
  };
  StoreForm1 = new Legacy::TStoreForm(this);
}

// The batch is looked up when the item is clicked, not when it is added, and without a selected
// batch print is not called.
QAction* TDeclrExp::addPrintItem(const QString& caption, const std::function<void(int batchNo)>& print)
{
  return PopupMenu1->addAction(caption, this, [this, print] {
    RunFormCommand([this, print] {
      if (selectedBatch() != 0) {
        print(selectedBatch());
      }
    });
  });
}

void TDeclrExp::LoadLayout()
{
  // ownStoreNames has to be set before this call and kept until done, or the layout is read under
  // one name and saved under another.
  if (ownStoreNames) {
    StoreForm1->Load(LoggedOperator);
  } else {
    StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  }
}

// QDialog sends accept, reject and the closing of the window through here, so the exit button,
// Escape and the title bar all save the layout.
void TDeclrExp::done(int result)
{
  if (ownStoreNames) {
    StoreForm1->Save(LoggedOperator);
  } else {
    StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  }
  QDialog::done(result);
}

// Runs twice for a TDeclrKindExp, from its own destructor and from this class's; the second pass
// finds null pointers and deletes nothing. The find bar goes before the grid it was given.
void TDeclrExp::teardown()
{
  // The watchers of the data set go before it.
  delete UStatusBarSec1;
  UStatusBarSec1 = nullptr;
  delete DBNavigator1;
  DBNavigator1 = nullptr;
  delete FindFirstNextAdv1;
  FindFirstNextAdv1 = nullptr;
  delete QorDBGrid1;
  QorDBGrid1 = nullptr;
  qryExpInfo.close();
}

TDeclrExp::~TDeclrExp() { teardown(); }

void TDeclrExp::LoadTree()
{
  using namespace Internal::DeclrExpFormImpl;
  // Clearing and filling can change the current item; with the signals blocked openBatch does not
  // run while the tree is half built.
  const QSignalBlocker block(TreeView1);
  TreeView1->clear();
  for (const DeclrBatch& b : LoadDeclrBatches(CompanyDatabase(), kind_)) {
    showState(DeclrBatchTree::AddNode(
                  TreeView1, b.caption.isEmpty() ? b.exportDate.toString(QStringLiteral("dd.MM.yyyy")) : b.caption,
                  b.exportNo),
              b.status);
  }
}

int TDeclrExp::selectedBatch() const { return DeclrBatchTree::SelectedNumber(TreeView1); }

int TDeclrExp::selectedStatus() const { return DeclrBatchTree::SelectedState(TreeView1); }

void TDeclrExp::openBatch()
{
  // Closed before the command text and parameter change below. Number 0 stands for no chosen batch
  // and leaves the grid without rows.
  qryExpInfo.close();
  if (selectedBatch() == 0) {
    return;
  }
  // Identifiers cannot be bound as parameters, so the table and the sort column are quoted into
  // the text and only the number is bound. For Declr3 and batch 7, sorted down by DateIzp, the
  // query takes the rows with ExportNo 7 and ends in order by DateIzp desc.
  qryExpInfo.commandText = QStringLiteral("select * from ") + QuoteSqlIdentifier(qryExpInfo.connection(), kind_.table) +
                           QStringLiteral(" where \"ExportNo\" = :p\n");
  if (!sortField_.isEmpty()) {
    qryExpInfo.commandText += QStringLiteral("order by ") + QuoteSqlIdentifier(qryExpInfo.connection(), sortField_) +
                              (descending_ ? QStringLiteral(" desc") : QString());
  }
  qryExpInfo.setParam(QStringLiteral("p"), selectedBatch());
  qryExpInfo.open();
}

void TDeclrExp::UpdateActions()
{
  const bool accepted = selectedStatus() == 2;
  const bool sent = selectedStatus() == 1;
  if (DeclrBatchOnHeader(kind_)) {
    // A header goes from sent to accepted only.
    actMark->setEnabled(sent);
  } else {
    actMark->setText(accepted ? QStringLiteral("Маркиране на данните за изпрарени")
                              : QStringLiteral("Маркиране на данните за приети"));
  }
  // Only a batch in status 1 can go back; copying is open to accepted batches too, so its items
  // are not touched here.
  actReturn->setEnabled(sent);
  actDelete->setVisible(LoggedOperator == kServiceOperator);
  actReturnSelected->setEnabled(sent);
}

void TDeclrExp::MarkBatch()
{
  QTreeWidgetItem* node = TreeView1->currentItem();
  if (!node) {
    return;
  }
  Internal::DeclrExpFormImpl::showState(
      node, ToggleDeclrBatchAccepted(CompanyDatabase(), kind_, selectedBatch(), selectedStatus()));
  UpdateActions();
}

// Called once the batch has left the sent data. Deleting the item takes it out of the tree, which
// may make a neighbour current; openBatch then shows that one's rows, and an empty tree closes the
// query.
void TDeclrExp::removeSelectedNode()
{
  delete TreeView1->currentItem();
  if (TreeView1->topLevelItemCount() == 0) {
    qryExpInfo.close();
  } else {
    openBatch();
  }
}

void TDeclrExp::ReturnBatch()
{
  if (selectedStatus() != 1) {
    return;
  }
  ReturnDeclrBatchToCurrent(CompanyDatabase(), kind_, selectedBatch());
  removeSelectedNode();
}

void TDeclrExp::DeleteBatch()
{
  if (selectedBatch() != 0 && DeleteDeclrBatch(CompanyDatabase(), kind_, selectedBatch())) {
    removeSelectedNode();
  }
}

void TDeclrExp::CopyBatch()
{
  if (selectedBatch() != 0) {
    CopyDeclrBatchToCurrent(CompanyDatabase(), kind_, selectedBatch());
  }
}

void TDeclrExp::SendBatch()
{
  if (selectedBatch() != 0 && writeAgain) {
    writeAgain(selectedBatch());
  }
}

QList<int> TDeclrExp::selectedRowIds() const
{
  QList<int> ids;
  const Field* id = qryExpInfo.fieldByName(kind_.keyField);
  QModelIndexList rows = QorDBGrid1->selectionModel()->selectedRows();
  // Without fully selected rows the row of the current cell counts, so a command also works on a
  // merely focused row; with neither, the list is empty.
  if (rows.isEmpty() && QorDBGrid1->currentIndex().isValid()) {
    rows << QorDBGrid1->currentIndex();
  }
  for (const QModelIndex& r : rows) {
    ids << qryExpInfo.valueAt(r.row(), id).toInt();
  }
  return ids;
}

void TDeclrExp::ReturnSelectedRows()
{
  if (selectedStatus() != 1 || !qryExpInfo.active()) {
    return;
  }
  // The keys are read while the query is still open. The returned rows no longer belong to the
  // batch, so the reopening below drops them from the grid.
  const QList<int> ids = selectedRowIds();
  BusyCursor busy;
  ReturnDeclrRowsToCurrent(CompanyDatabase(), kind_, ids);
  openBatch();
}

void TDeclrExp::CopySelectedRows()
{
  if (!qryExpInfo.active()) {
    return;
  }
  CopyDeclrRowsToCurrent(CompanyDatabase(), kind_, selectedRowIds());
}

void TDeclrExp::SortByColumn(int column)
{
  const Field* f = model->fieldAt(column);
  if (!f) {
    return;
  }
  QString name;
  if (f->kind == FieldKind::Data) {
    name = f->fieldName();
  } else if (f->kind == FieldKind::Lookup && !f->keyFields.isEmpty() && !f->keyFields.contains(QLatin1Char(';'))) {
    // A look-up column sorts by its code field (the table has no column of its name).
    name = f->keyFields;
  } else {
    // Other kinds of field, and look-ups over several key fields, give no single table column to
    // sort by and leave the order unchanged.
    return;
  }
  // The old sortField_ is compared before it is replaced. Clicks on columns A, A, A, B sort A up,
  // A down, A up, B up.
  descending_ = sortField_ == name && !descending_;
  sortField_ = name;
  openBatch();
}

// The field definitions take the address of lists while TDeclrExp is being built, so lists sits in
// a base that must be built earlier; a member of this class would not exist yet. The lists open
// only after the fields are defined.
TDeclrKindExp::TDeclrKindExp(const DeclrBatchKind& kind, const QString& objectName, const QString& caption,
                             const QList<DeclrCodeListDef>& listDefs, const QList<DeclrColumn>& columns,
                             const QList<DeclrLookup>& lookups, QWidget* parent)
    : DeclrKindExpLists(listDefs),
      TDeclrExp(
          kind, objectName, caption,
          [this, columns, lookups](DataSet& ds) { DefineDeclrFields(ds, columns, lookups, &lists); }, parent)
{
  lists.open();
}

TDeclrKindExp::~TDeclrKindExp()
{
  // The base destructor runs only after this body, which is too late: the rows and their watchers
  // must be gone before the lists behind the look-up fields are closed.
  teardown();
  lists.close();
}
