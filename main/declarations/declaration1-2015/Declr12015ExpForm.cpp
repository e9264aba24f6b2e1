#include "Declr12015ExpForm.h"

#include "FieldsChoise.h"
#include "FindFirstNextAdv.h"
#include "UStatusBarSec.h"

#include "DataModules.h"
#include "DataSetTableModel.h"
#include "Declr12015Batches.h"
#include "DeclrFormFrame.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::Declr12015ExpForm {
constexpr int kBatchRole = Qt::UserRole;
constexpr int kStatusRole = Qt::UserRole + 1;

void showState(QTreeWidgetItem* node, int status)
{
  node->setData(0, kStatusRole, status);
  node->setIcon(
      0, QApplication::style()->standardIcon(status == 2 ? QStyle::SP_DialogApplyButton : QStyle::SP_ArrowRight));
}

struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace Internal::Declr12015ExpForm

TDeclr12015Exp::TDeclr12015Exp(QWidget* parent) : QDialog(parent), qryExpInfo(CompanyDatabase())
{
  setObjectName(QStringLiteral("Declr12015Exp"));
  setWindowTitle(QStringLiteral("Информация за изпратени данни по Декларация 1 - 2015"));
  resize(900, 600);
  qryExpInfo.name = QStringLiteral("qryExpInfo");
  Declr12015::DefineFields(qryExpInfo, &lists);

  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setRootIsDecorated(false);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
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
  FindFirstNextAdv1->setMinimumWidth(260);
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
  layout->addWidget(splitter);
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
  actProtocol = PopupMenu1->addAction(QStringLiteral("Печат на протокол"), this,
                                      [this] { RunFormCommand([this] { PrintBatchProtocol(); }); });
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  actReturnSelected = PopupMenu2->addAction(QStringLiteral("Връщане на избраните данни в текущи"), this,
                                            [this] { RunFormCommand([this] { ReturnSelectedRows(); }); });
  actCopySelected = PopupMenu2->addAction(QStringLiteral("Копиране на избраните данни в текущи"), this,
                                          [this] { RunFormCommand([this] { CopySelectedRows(); }); });
  actReports = PopupMenu2->addAction(QStringLiteral("Справки"), this, [this] {
    RunFormCommand([this] { QorDBGrid1->SendToReports(false); });
  });
  actFields = PopupMenu2->addAction(QStringLiteral("Видими полета"), this, [this] {
    RunFormCommand([this] { Legacy::TFieldsChoise().Execute(QorDBGrid1); });
  });
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TDeclr12015Exp::UpdateActions);
  connect(PopupMenu2, &QMenu::aboutToShow, this, &TDeclr12015Exp::UpdateActions);
  connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (QTreeWidgetItem* node = TreeView1->itemAt(pos)) {
      TreeView1->setCurrentItem(node);
      PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pos));
    }
  });
  connect(QorDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (qryExpInfo.active() && !qryExpInfo.isEmpty()) {
      PopupMenu2->popup(QorDBGrid1->viewport()->mapToGlobal(pos));
    }
  });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { RunFormCommand([this] { openBatch(); }); });
  // The grid's title click sorts by reopening the batch in the new order.
  QorDBGrid1->OnSort = [this](int column, int, Legacy::TQorDBSortDest& dest) {
    SortByColumn(column);
    dest = descending_ ? 2 : 1;
  };
  StoreForm1 = new Legacy::TStoreForm(this);
  lists.open();
}

void TDeclr12015Exp::LoadLayout() { StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName)); }

void TDeclr12015Exp::done(int result)
{
  StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  QDialog::done(result);
}

TDeclr12015Exp::~TDeclr12015Exp()
{
  // The watchers of the data set go before it.
  delete UStatusBarSec1;
  delete DBNavigator1;
  delete FindFirstNextAdv1;
  delete QorDBGrid1;
  qryExpInfo.close();
  lists.close();
}

void TDeclr12015Exp::LoadTree()
{
  using namespace Internal::Declr12015ExpForm;
  const QSignalBlocker block(TreeView1);
  TreeView1->clear();
  for (const Declr12015Batch& b : LoadDeclr12015Batches(CompanyDatabase())) {
    auto* node = new QTreeWidgetItem(TreeView1, {b.exportDate.toString(QStringLiteral("dd.MM.yyyy"))});
    node->setData(0, kBatchRole, b.exportNo);
    showState(node, b.status);
  }
}

int TDeclr12015Exp::selectedBatch() const
{
  const QTreeWidgetItem* node = TreeView1->currentItem();
  return node ? node->data(0, Internal::Declr12015ExpForm::kBatchRole).toInt() : 0;
}

int TDeclr12015Exp::selectedStatus() const
{
  const QTreeWidgetItem* node = TreeView1->currentItem();
  return node ? node->data(0, Internal::Declr12015ExpForm::kStatusRole).toInt() : 0;
}

void TDeclr12015Exp::openBatch()
{
  qryExpInfo.close();
  if (selectedBatch() == 0) {
    return;
  }
  qryExpInfo.commandText = QStringLiteral("select * from \"Declr1_2015\" where \"ExportNo\" = :p\n");
  if (!sortField_.isEmpty()) {
    qryExpInfo.commandText += QStringLiteral("order by ") + QuoteSqlIdentifier(qryExpInfo.connection(), sortField_) +
                              (descending_ ? QStringLiteral(" desc") : QString());
  }
  qryExpInfo.setParam(QStringLiteral("p"), selectedBatch());
  qryExpInfo.open();
}

void TDeclr12015Exp::UpdateActions()
{
  const bool accepted = selectedStatus() == 2;
  const bool sent = selectedStatus() == 1;
  actMark->setText(accepted ? QStringLiteral("Маркиране на данните за изпрарени")
                            : QStringLiteral("Маркиране на данните за приети"));
  actReturn->setEnabled(sent);
  actDelete->setVisible(LoggedOperator == kServiceOperator);
  actReturnSelected->setEnabled(sent);
}

void TDeclr12015Exp::MarkBatch()
{
  QTreeWidgetItem* node = TreeView1->currentItem();
  if (!node) {
    return;
  }
  Internal::Declr12015ExpForm::showState(
      node, ToggleDeclr12015BatchAccepted(CompanyDatabase(), selectedBatch(), selectedStatus()));
  UpdateActions();
}

void TDeclr12015Exp::removeSelectedNode()
{
  delete TreeView1->currentItem();
  if (TreeView1->topLevelItemCount() == 0) {
    qryExpInfo.close();
  } else {
    openBatch();
  }
}

void TDeclr12015Exp::ReturnBatch()
{
  if (selectedStatus() != 1) {
    return;
  }
  ReturnDeclr12015BatchToCurrent(CompanyDatabase(), selectedBatch());
  removeSelectedNode();
}

void TDeclr12015Exp::DeleteBatch()
{
  if (selectedBatch() != 0 && DeleteDeclr12015Batch(CompanyDatabase(), selectedBatch())) {
    removeSelectedNode();
  }
}

void TDeclr12015Exp::CopyBatch()
{
  if (selectedBatch() != 0) {
    CopyDeclr12015BatchToCurrent(CompanyDatabase(), selectedBatch());
  }
}

void TDeclr12015Exp::SendBatch()
{
  if (selectedBatch() != 0) {
    WriteDeclr12015BatchAgain(selectedBatch());
  }
}

void TDeclr12015Exp::PrintBatchProtocol()
{
  if (selectedBatch() != 0) {
    PrintDeclr12015BatchProtocol(CompanyDatabase(), selectedBatch());
  }
}

QList<int> TDeclr12015Exp::selectedRowIds() const
{
  QList<int> ids;
  const Field* id = qryExpInfo.fieldByName(QStringLiteral("ID"));
  QModelIndexList rows = QorDBGrid1->selectionModel()->selectedRows();
  if (rows.isEmpty() && QorDBGrid1->currentIndex().isValid()) {
    rows << QorDBGrid1->currentIndex();
  }
  for (const QModelIndex& r : rows) {
    ids << qryExpInfo.valueAt(r.row(), id).toInt();
  }
  return ids;
}

void TDeclr12015Exp::ReturnSelectedRows()
{
  if (selectedStatus() != 1 || !qryExpInfo.active()) {
    return;
  }
  const QList<int> ids = selectedRowIds();
  Internal::Declr12015ExpForm::BusyCursor busy;
  ReturnDeclr12015RowsToCurrent(CompanyDatabase(), ids);
  openBatch();
}

void TDeclr12015Exp::CopySelectedRows()
{
  if (!qryExpInfo.active()) {
    return;
  }
  CopyDeclr12015RowsToCurrent(CompanyDatabase(), selectedRowIds());
}

void TDeclr12015Exp::SortByColumn(int column)
{
  const Field* f = model->fieldAt(column);
  if (!f || f->kind != FieldKind::Data) {
    return;
  }
  descending_ = sortField_ == f->fieldName() && !descending_;
  sortField_ = f->fieldName();
  openBatch();
}

void ShowDeclr12015Exp()
{
  TDeclr12015Exp form;
  form.LoadTree();
  form.LoadLayout();
  form.exec();
}
