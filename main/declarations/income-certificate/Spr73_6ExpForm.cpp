/*
 * Shows the periods that have left the current state in a tree and lets the operator browse, mark,
 * return, copy, print or rewrite them. Selecting a node runs OpenPeriod, which rebuilds the
 * persons query; that dataset's open and scroll events in turn run OpenIncome, so the two grids
 * follow the tree without further calls. The commands take the period from the selected node and
 * its state, and the grid commands take their persons from the marked rows. Commands that move or
 * copy persons first clear the current data and then obtain a target period. The tree must be
 * loaded before the dialog is executed.
 */
#include "Spr73_6ExpForm.h"

#include "DeclrBatchTree.h"

#include "DataModules.h"
#include "DataSetTableModel.h"
#include "DeclrFormFrame.h"
#include "FindFirstNextAdv.h"
#include "GlobalUMessages.h"
#include "ImportClear.h"
#include "IncomeCertificateBindings.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "QorDBNavigator.h"
#include "SqlHelpers.h"
#include "Spr73_6Periods.h"
#include "Spr73_6Record.h"
#include "UStatusBarMD.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::Spr73_6ExpFormImpl {
// The caption names the state the command will switch to, not the one the period has: for 3 it
// offers marking as sent, for anything else marking as accepted.
QString markCaption(int status)
{
  return status == 3 ? QStringLiteral("Маркиране на данните за изпрарени")
                     : QStringLiteral("Маркиране на данните за приети");
}

// The status is stored on the node as well as shown, because selectedStatus() reads it back from
// there. A status changed in the database must therefore be passed through here too, or the menus
// keep working with the old one.
void showStatus(QTreeWidgetItem* node, int status)
{
  DeclrBatchTree::SetState(node, status);
  node->setToolTip(0, status == 3 ? QStringLiteral("Приети") : QStringLiteral("Изпратени"));
  node->setForeground(0, status == 3 ? QBrush(Qt::darkGreen) : QBrush(Qt::darkBlue));
}
} // namespace Internal::Spr73_6ExpFormImpl

// Both datasets are bound to the company database and get their fields and events here, but
// neither is opened; the person query text does not exist until OpenPeriod builds it. The code
// lists are opened first because the person fields refer to them for their look-ups.
TSpr73_6Exp::TSpr73_6Exp(QWidget* parent)
    : QDialog(parent), lists(Spr73_6::CodeListDefs()), qryExpInfo(CompanyDatabase()), QueryIncome(CompanyDatabase())
{
  using namespace Internal::Spr73_6ExpFormImpl;
  setObjectName(QStringLiteral("Spr73_6Exp"));
  setWindowTitle(QStringLiteral("Информация за изпратени данни по Справка по чл.73, ал.6 от ЗДДФЛ"));
  resize(1000, 650);
  lists.open();

  qryExpInfo.name = QStringLiteral("qryExpInfo");
  Spr73_6::DefinePersonFields(qryExpInfo, &lists);
  qryExpInfo.readOnly = true;
  QueryIncome.name = QStringLiteral("QueryIncome");
  Spr73_6::DefineIncomeFields(QueryIncome);
  // This text stays fixed; only the parameter p changes as the current person changes.
  QueryIncome.commandText = QStringLiteral("select * from \"Spr73_6_Income\" where \"ID__Spr73_6\" = :p order by \"ID\"");
  QueryIncome.readOnly = true;
  // Opening the list and moving in it both reload the income rows, and closing it closes them, so
  // the lower grid does not keep rows of a person who is no longer shown.
  qryExpInfo.events.afterScroll = [this](DataSet&) { OpenIncome(); };
  qryExpInfo.events.afterOpen = [this](DataSet&) { OpenIncome(); };
  qryExpInfo.events.afterClose = [this](DataSet&) { QueryIncome.close(); };

  TreeView1 = DeclrBatchTree::Create(this);

  QorDBGrid1 = new Legacy::TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetDataSet(&qryExpInfo);
  QorDBGrid1->SetReadOnly(true);
  QorDBGrid1->SetNewMultiSelect(true);
  QorDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  model = QorDBGrid1->Model();
  // The sort is applied before the title mark is chosen, since OpenPeriod may drop a column the
  // database refuses. The mark is 0 for unsorted, 1 for ascending and 2 for descending.
  QorDBGrid1->OnSort = [this](int column, int, Legacy::TQorDBSortDest& dest) {
    SortByColumn(column);
    dest = sortField_.isEmpty() ? 0 : (descending_ ? 2 : 1);
  };
  DBNavigator1 = new TQorDBNavigator(&qryExpInfo, TQorDBNavigator::BrowseButtons, this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid1);
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* page = new QWidget(PageControl1);
  PageControl1->addTab(page, QString::fromUtf8(Spr73_6::kIncomePage));
  QorDBGridIncome = new Legacy::TQorDBGrid(page);
  QorDBGridIncome->setObjectName(QStringLiteral("QorDBGridIncome"));
  QorDBGridIncome->SetDataSet(&QueryIncome);
  QorDBGridIncome->SetReadOnly(true);
  modelIncome = QorDBGridIncome->Model();
  DBNavigator2 = new TQorDBNavigator(&QueryIncome, TQorDBNavigator::BrowseButtons, page);
  DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
  FindFirstNextAdv2 = new Legacy::TFindFirstNextAdv(page);
  FindFirstNextAdv2->setObjectName(QStringLiteral("FindFirstNextAdv2"));
  FindFirstNextAdv2->SetDbGrid(QorDBGridIncome);
  auto* incomeBar = new QHBoxLayout;
  incomeBar->addWidget(DBNavigator2);
  incomeBar->addStretch();
  incomeBar->addWidget(FindFirstNextAdv2);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addLayout(incomeBar);
  pageLayout->addWidget(QorDBGridIncome);

  auto* right = new QSplitter(Qt::Vertical, this);
  right->setObjectName(QStringLiteral("Splitter2"));
  right->addWidget(QorDBGrid1);
  right->addWidget(PageControl1);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("Splitter1"));
  split->addWidget(TreeView1);
  split->addWidget(right);
  split->setStretchFactor(1, 1);

  UStatusBarMD1 = new TUStatusBarMD(this);
  UStatusBarMD1->setObjectName(QStringLiteral("UStatusBarMD1"));
  UStatusBarMD1->SetDataSource(model->dataSource());
  UStatusBarMD1->SetDataSourceDet(modelIncome->dataSource());

  auto* top = new QHBoxLayout;
  top->addWidget(btnExit);
  top->addWidget(DBNavigator1);
  top->addStretch();
  top->addWidget(FindFirstNextAdv1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(split, 1);
  layout->addWidget(UStatusBarMD1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // The caption is only a starting value; UpdateActions replaces it each time the popup is about
  // to show.
  actMark = PopupMenu1->addAction(markCaption(2), this, [this] { RunFormCommand([this] { MarkPeriod(); }); });
  actReturn = PopupMenu1->addAction(QStringLiteral("Връщане на данните в текущи данни"), this,
                                    [this] { RunFormCommand([this] { ReturnPeriod(); }); });
  actViewHeader = PopupMenu1->addAction(QStringLiteral("Визуализация на заглавни данни"), this, [this] {
    RunFormCommand([this] { EditSpr73_6Period(selectedPeriod(), true, runPeriodDialog); });
  });
  actEditHeader = PopupMenu1->addAction(QStringLiteral("Редакция на заглавни данни"), this, [this] {
    RunFormCommand([this] {
      // The status is tested again when the command runs, so a header is opened for editing only
      // while its period is sent and not yet accepted.
      if (selectedStatus() == 2) {
        EditSpr73_6Period(selectedPeriod(), false, runPeriodDialog);
      }
    });
  });
  actDelete = PopupMenu1->addAction(QStringLiteral("Изтриване"), this,
                                    [this] { RunFormCommand([this] { DeletePeriod(); }); });
  actCopy = PopupMenu1->addAction(QStringLiteral("Копиране на данните в текущи данни"), this,
                                  [this] { RunFormCommand([this] { CopyToCurrent(true); }); });
  actSend = PopupMenu1->addAction(QStringLiteral("Изпращане на данни"), this,
                                  [this] { RunFormCommand([this] { WriteAgain(); }); });
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  actReturnSelected = PopupMenu2->addAction(QStringLiteral("Връщане на избраните данни в текущи"), this,
                                            [this] { RunFormCommand([this] { ReturnSelected(); }); });
  actCopySelected = PopupMenu2->addAction(QStringLiteral("Копиране на избраните данни в текущи"), this,
                                          [this] { RunFormCommand([this] { CopyToCurrent(false); }); });
  actPrint = PopupMenu2->addAction(QStringLiteral("Служебна бележка по чл. 45, ал. 1"), this,
                                   [this] { RunFormCommand([this] { PrintBlanks(); }); });
  actFields = PopupMenu2->addAction(QStringLiteral("Видими полета"), this,
                                    [this] { RunFormCommand([this] { FieldsChoise1.Execute(QorDBGrid1); }); });
  // Enabled states and captions are worked out just before a popup appears, so changing the
  // selection needs no separate refresh.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TSpr73_6Exp::UpdateActions);
  connect(PopupMenu2, &QMenu::aboutToShow, this, &TSpr73_6Exp::UpdateActions);
  DeclrBatchTree::ConnectPopups(this, TreeView1, PopupMenu1, QorDBGrid1, PopupMenu2,
                                [this] { return qryExpInfo.active() && !qryExpInfo.isEmpty(); });
  // This connection is what loads the persons when the selection moves, by mouse, by keyboard or
  // because the current node was removed.
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { RunFormCommand([this] { OpenPeriod(); }); });
  StoreForm1 = new Legacy::TStoreForm(this);
}

// The widgets bound to the datasets are deleted by hand because Qt would delete them as children
// only in the base destructor, after the dataset members are already gone.
TSpr73_6Exp::~TSpr73_6Exp()
{
  delete UStatusBarMD1;
  delete DBNavigator1;
  delete DBNavigator2;
  delete FindFirstNextAdv1;
  delete FindFirstNextAdv2;
  delete QorDBGrid1;
  delete QorDBGridIncome;
  // The events are dropped before closing, so that closing the persons does not call back into a
  // form that is being taken apart. The code lists close last, after the dataset whose fields look
  // into them.
  qryExpInfo.events = DataSetEvents();
  QueryIncome.close();
  qryExpInfo.close();
  lists.close();
}

void TSpr73_6Exp::LoadLayout() { StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName)); }

// Both accept and reject end in done, so the layout is saved however the dialog is closed.
void TSpr73_6Exp::done(int result)
{
  StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  QDialog::done(result);
}

void TSpr73_6Exp::LoadTree()
{
  using namespace Internal::Spr73_6ExpFormImpl;
  // Without the blocker, clearing and refilling the tree could emit currentItemChanged and open
  // periods halfway through the load.
  const QSignalBlocker block(TreeView1);
  TreeView1->clear();
  // Status 1 is the current period and is left out here. The newest send date comes first, and
  // periods sent on the same day are ordered by the higher ID.
  QSqlQuery q = ExecSql(CompanyDatabase(), QStringLiteral("select \"ID\", \"ExportDate\", \"Status\" from \"Spr73_6_Period\" "
                                                          "where (\"Status\" <> 1) order by \"ExportDate\" desc, \"ID\" desc"));
  while (q.next()) {
    const QDate date = q.value(1).toDate();
    // A value that cannot be read as a date is shown as its raw text, so the period still gets a
    // node that can be recognised.
    showStatus(DeclrBatchTree::AddNode(TreeView1,
                                       date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : q.value(1).toString(),
                                       q.value(0).toInt()),
               q.value(2).toInt());
  }
}

int TSpr73_6Exp::selectedPeriod() const { return DeclrBatchTree::SelectedNumber(TreeView1); }

int TSpr73_6Exp::selectedStatus() const { return DeclrBatchTree::SelectedState(TreeView1); }

// Rebuilds the persons list for the selected node with the remembered sort. It is also the way to
// refresh the grid after a sort change or after persons have been moved out.
void TSpr73_6Exp::OpenPeriod()
{
  qryExpInfo.close();
  // Marks are bookmarks into the rows just closed and must not carry over to another period or
  // order.
  QorDBGrid1->ClearMarks();
  if (selectedPeriod() == 0) {
    return;
  }
  // The period goes in as a parameter, but a column name cannot, so the sort field is quoted as an
  // identifier instead.
  QString sql = QStringLiteral("select * from \"Spr73_6\" where \"ID__Spr73_6_Period\" = :p");
  if (!sortField_.isEmpty()) {
    sql += QStringLiteral(" order by ") + QuoteIdent(sortField_) + (descending_ ? QStringLiteral(" desc") : QString());
  }
  qryExpInfo.commandText = sql;
  qryExpInfo.setParam(QStringLiteral("p"), selectedPeriod());
  try {
    qryExpInfo.open();
  } catch (const std::exception&) {
    // A sort the database refuses: the list unsorted, without a message.
    if (sortField_.isEmpty()) {
      throw;
    }
    // Clearing the field makes the retry run without an order clause. If that fails as well, the
    // field is already empty and the error is thrown on, so there is at most one retry.
    sortField_.clear();
    OpenPeriod();
  }
}

void TSpr73_6Exp::OpenIncome()
{
  QueryIncome.close();
  // With no current person there is no ID to bind, and the income grid is left closed.
  if (!qryExpInfo.active() || qryExpInfo.isEmpty()) {
    return;
  }
  QueryIncome.setParam(QStringLiteral("p"), qryExpInfo.fieldByName(QStringLiteral("ID"))->value());
  QueryIncome.open();
}

void TSpr73_6Exp::SortByColumn(int column)
{
  const Field* f = model->fieldAt(column);
  if (!f) {
    return;
  }
  // A look-up column sorts by the code behind it.
  QString name = f->fieldName();
  for (const DeclrLookup& l : Spr73_6::PersonLookups()) {
    if (name.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0) {
      name = QString::fromLatin1(l.keyField);
    }
  }
  // The same column again reverses the order, another column starts ascending. Three clicks on one
  // title give ascending, descending, ascending. The comparison needs the old sortField_, so it
  // must come before the assignment below.
  descending_ = name == sortField_ && !descending_;
  sortField_ = name;
  OpenPeriod();
}

// Returning data and editing the header are open only to Status 2; an accepted period has to be
// marked as sent again first.
void TSpr73_6Exp::UpdateActions()
{
  const int status = selectedStatus();
  actMark->setText(Internal::Spr73_6ExpFormImpl::markCaption(status));
  actReturn->setEnabled(status == 2);
  actEditHeader->setEnabled(status == 2);
  actDelete->setVisible(LoggedOperator == kServiceOperator);
  actReturnSelected->setEnabled(status == 2);
}

void TSpr73_6Exp::MarkPeriod()
{
  const int period = selectedPeriod();
  if (period == 0) {
    return;
  }
  // Status 3 goes back to 2 and anything else becomes 3, so running the command twice restores a
  // sent period to 2.
  const int status = selectedStatus() == 3 ? 2 : 3;
  ExecSql(CompanyDatabase(), QStringLiteral("update \"Spr73_6_Period\" set \"Status\" = ? where \"ID\" = ?"),
          {status, period});
  Internal::Spr73_6ExpFormImpl::showStatus(TreeView1->currentItem(), status);
}

// Deletes the node, which also takes it out of the tree. When it was the last one there is no
// period left to show, so the persons are closed here, and their close event closes the incomes.
void TSpr73_6Exp::removeNode(QTreeWidgetItem* node)
{
  delete node;
  if (TreeView1->topLevelItemCount() == 0) {
    qryExpInfo.close();
  }
}

// Moves a whole sent period back into the current data by repointing its persons to the target
// period. Their income rows need no update, because they hang on the person ID, which does not
// change.
void TSpr73_6Exp::ReturnPeriod()
{
  const int period = selectedPeriod();
  // The status is asked for again by period number instead of being taken from the node, whose
  // copy dates from when it was last set.
  if (period == 0 || Spr73_6PeriodStatus(period) != 2) {
    return;
  }
  ClearCurrentSpr73_6();
  const int target = GetCurrentSpr73_6Period(true);
  {
    const QSqlDatabase db = CompanyDatabase();
    // Moving the persons and deleting the emptied header are committed together, with the persons
    // moved first so that none of them refers to a deleted period.
    SqlTransaction transaction(db);
    ExecSql(db, QStringLiteral("update \"Spr73_6\" set \"ID__Spr73_6_Period\" = ? where \"ID__Spr73_6_Period\" = ?"),
            {target, period});
    ExecSql(db, QStringLiteral("delete from \"Spr73_6_Period\" where \"ID\" = ?"), {period});
    transaction.commit();
  }
  removeNode(TreeView1->currentItem());
}

void TSpr73_6Exp::DeletePeriod()
{
  const int period = selectedPeriod();
  // The operator is checked here as well as in UpdateActions, so the rule does not depend on the
  // menu item being hidden.
  if (period == 0 || LoggedOperator != kServiceOperator) {
    return;
  }
  if (MessageDlgQor(QStringLiteral("Потвърдете операцията!"), mtWarning, mbYes | mbNo, 0, mbNo, mrYes) != mrYes) {
    return;
  }
  DeleteSpr73_6PeriodData(period, true);
  removeNode(TreeView1->currentItem());
}

// Collects the person IDs by visiting each marked row, then returns to the row the user was on.
// Marks that can no longer be found are skipped. If nothing was collected the current person is
// used, so the result is empty only when the list is closed or empty.
QList<int> TSpr73_6Exp::chosenPersons()
{
  QList<int> ids;
  if (!qryExpInfo.active() || qryExpInfo.isEmpty()) {
    return ids;
  }
  BookmarkList& marks = QorDBGrid1->SelectedRows();
  const Bookmark here = qryExpInfo.bookmark();
  // Controls are disabled during the walk so the grid does not follow every jump; the position is
  // restored before they are enabled again.
  qryExpInfo.disableControls();
  for (int i = 0; i < marks.count(); ++i) {
    if (qryExpInfo.gotoBookmark(marks.at(i))) {
      ids << qryExpInfo.fieldByName(QStringLiteral("ID"))->asInteger();
    }
  }
  qryExpInfo.gotoBookmark(here);
  qryExpInfo.enableControls();
  if (ids.isEmpty()) {
    ids << qryExpInfo.fieldByName(QStringLiteral("ID"))->asInteger();
  }
  return ids;
}

void TSpr73_6Exp::CopyToCurrent(bool all)
{
  const int period = selectedPeriod();
  if (period == 0) {
    return;
  }
  // The IDs are gathered before the current data is cleared. For a whole period they come from the
  // period number, so neither marks nor the grid's contents matter.
  const QList<int> persons = all ? Spr73_6PersonIds(period) : chosenPersons();
  ClearCurrentSpr73_6();
  const int target = GetCurrentSpr73_6Period(true);
  CopySpr73_6Persons(persons, target);
  MessageDlgQor(QStringLiteral("Данните са копирани!"), mtInformation, mbOK, 0, mrOk);
}

void TSpr73_6Exp::ReturnSelected()
{
  const int period = selectedPeriod();
  if (period == 0 || Spr73_6PeriodStatus(period) != 2) {
    return;
  }
  const QList<int> persons = chosenPersons();
  ClearCurrentSpr73_6();
  const int target = GetCurrentSpr73_6Period(true);
  // The persons are moved, not copied, so the list is reopened afterwards to drop them from the
  // sent period's grid.
  MoveSpr73_6Persons(persons, target);
  OpenPeriod();
}

void TSpr73_6Exp::WriteAgain()
{
  if (selectedPeriod() != 0) {
    WriteSpr73_6File(selectedPeriod());
  }
}

void TSpr73_6Exp::PrintBlanks()
{
  if (selectedPeriod() == 0 || !qryExpInfo.active() || qryExpInfo.isEmpty()) {
    return;
  }
  BookmarkList& marks = QorDBGrid1->SelectedRows();
  QList<int> marked;
  // chosenPersons() falls back to the current row, so it is called only when marks exist.
  // Otherwise the list stays empty and the current ID is passed separately as the second argument.
  if (marks.count() > 0) {
    marked = chosenPersons();
  }
  CallPrintSpr73_6Blank(Spr73_6IdList(marked, qryExpInfo.fieldByName(QStringLiteral("ID"))->asInteger()));
}

void ShowSpr73_6Exp()
{
  TSpr73_6Exp form;
  form.LoadLayout();
  form.LoadTree();
  form.exec();
}
