/*
 * Runs a modal dialog over four linked tables of the company database, in which choosing a period
 * narrows the groups and professions, and choosing a group narrows its activities. The constructor
 * builds the widgets and then opens the tables, because links, labels and columns need fields that
 * exist after the first opening. Focus decides which grid the shared navigator, find bar and
 * status bar serve, and the button commands go through one guard that turns exceptions into
 * messages. Open edits are settled before a period is copied and before the window closes, while
 * the larger import closes the tables and opens them again.
 */
#include "MinIncomesForm.h"

#include "BusyCursor.h"
#include "DataModules.h"
#include "DataSetTableModel.h"
#include "DataSource.h"
#include "FindFirstNextAdv.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "QorWindowFit.h"
#include "SmallDialogs.h"
#include "UStatusBarSec.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Internal::MinIncomesFormImpl {

// A grid column of a field; its title is the field's label.
GridColumn column(const QString& field)
{
  GridColumn c;
  c.fieldName = field;
  return c;
}

// The Bulgarian labels of a table's fields (name, label); every other field
// is a key: hidden from the grids and their exports.
void labelFields(DataSet& table, std::initializer_list<std::pair<const char*, const char*>> labels)
{
  // Hiding comes first, so the label list alone decides what is shown, and a repeated call after a
  // reopening gives the same result.
  for (int i = 0; i < table.fieldCount(); ++i)
    table.field(i)->visible = false;
  // A name the table does not have is skipped without an error.
  for (const auto& [name, label] : labels)
    if (Field* f = table.findField(QString::fromLatin1(name))) {
      f->setDisplayLabel(QString::fromUtf8(label));
      f->visible = true;
    }
}

// The grid belongs to its parent widget but the table does not belong to the grid, so the table
// must outlive it. The columns are set later, in OpenTables.
Legacy::TQorDBGrid* makeGrid(QWidget* parent, const char* name, DataSet* ds)
{
  auto* grid = new Legacy::TQorDBGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetDataSet(ds);
  return grid;
}

// Runs a button's command so that no standard exception leaves the Qt slot. EAbortQor ends the
// command without a message; other standard exceptions are shown to the operator.
void runGuarded(const std::function<void()>& command)
{
  try {
    command();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

} // namespace Internal::MinIncomesFormImpl

using namespace Internal::MinIncomesFormImpl;

void TCascadeTable::writeDelete()
{
  // Without a function the table deletes its row in the ordinary way. With one, the base delete is
  // not called at all, so the function has to remove the row itself as well as its dependents.
  if (!deleteWithRows) {
    SqlTableDataSet::writeDelete();
    return;
  }
  BusyCursor busy;
  // The key is taken by position: it must stay the first field. For the periods the constructor
  // adds PeriodMOD first for this table; a field added before it would pass a wrong number to the
  // delete.
  deleteWithRows(connection(), field(0)->asInteger());
}

TOsnTables::TOsnTables(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent), tblPeriodMOD(db), tblMinOsigDoh(db), tblEconomActivity(db), tblProfessions(db), db_(db)
{
  setObjectName(QStringLiteral("OsnTables"));
  setWindowTitle(QStringLiteral("Минимални осигурителни доходи"));
  tblPeriodMOD.tableName = QStringLiteral("PeriodMOD");
  tblPeriodMOD.name = QStringLiteral("PeriodMOD");
  tblPeriodMOD.deleteWithRows = DeleteMinOsigDohPeriod;
  // "От дата" is a date on every backend (SQLite reports its DATE column as
  // text): a date typed into the grid is stored as a date (ISO), which is
  // what the choice of the period by date compares.
  tblPeriodMOD.addField(QStringLiteral("PeriodMOD"), FieldType::Integer);
  tblPeriodMOD.addField(QStringLiteral("FromDate"), FieldType::Date);
  tblPeriodMOD.addField(QStringLiteral("Comment"), FieldType::WideString, 100);
  tblMinOsigDoh.tableName = QStringLiteral("MinOsigDoh");
  tblMinOsigDoh.name = QStringLiteral("MinOsigDoh");
  tblMinOsigDoh.deleteWithRows = DeleteMinOsigDohRow;
  tblEconomActivity.tableName = QStringLiteral("EconomActivity");
  tblEconomActivity.name = QStringLiteral("EconomActivity");
  tblProfessions.tableName = QStringLiteral("Professions");
  tblProfessions.name = QStringLiteral("Professions");
  // A new activity belongs to the current period as well as to its group.
  tblEconomActivity.events.onNewRecord = [this](DataSet& ds) {
    // With no period there is no key to take over, so the field is left as it is.
    if (!tblPeriodMOD.isEmpty())
      ds.fieldByName(QStringLiteral("PeriodMOD"))->setValue(tblPeriodMOD.fieldByName(QStringLiteral("PeriodMOD"))->value());
  };
  // Rows removed with a period or a group leave the detail tables too.
  tblPeriodMOD.events.afterDelete = [this](DataSet&) {
    tblMinOsigDoh.requery();
    tblEconomActivity.requery();
    tblProfessions.requery();
  };
  // Professions hang on the period and not on the group, so deleting a group leaves them alone.
  tblMinOsigDoh.events.afterDelete = [this](DataSet&) { tblEconomActivity.requery(); };

  // The grids start as children of the dialog; the splitters and the tab widget below become their
  // parents when they are added.
  grdPeriods = makeGrid(this, "grdPeriods", &tblPeriodMOD);
  grdMinOsigDoh = makeGrid(this, "grdMinOsigDoh", &tblMinOsigDoh);
  grdEconomActivity = makeGrid(this, "grdEconomActivity", &tblEconomActivity);
  grdProfessions = makeGrid(this, "grdProfessions", &tblProfessions);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  Splitter2 = new QSplitter(Qt::Vertical, PageControl1);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  Splitter2->addWidget(grdMinOsigDoh);
  Splitter2->addWidget(grdEconomActivity);
  PageControl1->addTab(Splitter2, QStringLiteral("Минимални доходи за икономически дейности"));
  PageControl1->addTab(grdProfessions, QStringLiteral("Професии"));
  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->addWidget(grdPeriods);
  Splitter1->addWidget(PageControl1);
  Splitter1->setStretchFactor(1, 3);

  DBNavigator1 = new TQorDBNavigator(this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  btnCopy = new QPushButton(QStringLiteral("Копиране"), this);
  btnCopy->setObjectName(QStringLiteral("btnCopy"));
  btnTolven = new QPushButton(QStringLiteral("Данни от Tolven 2"), this);
  btnTolven->setObjectName(QStringLiteral("btnTolven"));
  connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCopy, &QPushButton::clicked, this, [this] { runGuarded([this] { CopyPeriod(); }); });
  connect(btnTolven, &QPushButton::clicked, this, [this] { runGuarded([this] { TakeFromTolven(); }); });
  auto* top = new QHBoxLayout;
  top->addWidget(DBNavigator1);
  top->addStretch();
  top->addWidget(btnCopy);
  top->addWidget(btnTolven);
  top->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FindFirstNextAdv1);
  layout->addWidget(Splitter1, 1);
  layout->addWidget(UStatusBarSec1);
  resize(900, 640);
  // Enter belongs to the grids: it ends a cell's edit, no button takes it.
  ButtonsTakeNoEnter(this);

  // Must run before Follow and before the layout is loaded, since it gives the grids their
  // columns.
  OpenTables();
  for (Legacy::TQorDBGrid* g : {grdPeriods, grdMinOsigDoh, grdEconomActivity, grdProfessions}) {
    // The grid deletes with its question; the navigator asks none of its own.
    g->installEventFilter(this);
  }
  DBNavigator1->onDelete = [this] {
    if (active_)
      active_->DeleteCurrent();
  };
  // Gives the navigator and the two bars a grid from the start, before a focus event arrives.
  Follow(grdPeriods);
  StoreForm1 = new Legacy::TStoreForm(this);
  // The so... constants are bit numbers, hence the shifts that make a mask of them.
  StoreForm1->SaveOptions = (1u << Legacy::soForm) | (1u << Legacy::soSplitters) | (1u << Legacy::soFields) |
                            (1u << Legacy::soFindFirstNextAdv);
}

TOsnTables::~TOsnTables()
{
  // The watchers go before the tables they watch.
  delete UStatusBarSec1;
  // Child widgets left to the base class destructor would be deleted after the member tables are
  // already gone, so they are deleted here by hand.
  delete DBNavigator1;
  delete FindFirstNextAdv1;
  // Takes the four grids with it, as they sit inside it directly or through the pages.
  delete Splitter1;
}

void TOsnTables::OpenTables()
{
  tblPeriodMOD.open();
  tblMinOsigDoh.open();
  tblEconomActivity.open();
  tblProfessions.open();
  // The links need the fields, which the first opening makes (and keeps).
  if (!tblMinOsigDoh.master()) {
    // The three links are made together, so the master of one table tells whether they exist; a
    // reopening skips this block.
    tblMinOsigDoh.setMaster(&tblPeriodMOD, QStringLiteral("PeriodMOD"), QStringLiteral("PeriodMOD"));
    tblProfessions.setMaster(&tblPeriodMOD, QStringLiteral("PeriodMOD"), QStringLiteral("PeriodMOD"));
    tblEconomActivity.setMaster(&tblMinOsigDoh, QStringLiteral("MinOsigDoh"), QStringLiteral("MinOsigDoh"));
  }
  // The labels live on the fields, so the grids, a stored layout (which
  // keeps no titles) and the exports all show the same Bulgarian titles.
  labelFields(tblPeriodMOD, {{"FromDate", "От дата"}, {"Comment", "Забележка"}});
  labelFields(tblMinOsigDoh, {{"Nom", "Номер"}, {"Name", "Наименование"}, {"P1", "1"}, {"P2", "2"}, {"P3", "3"},
                              {"P4", "4"}, {"P5", "5"}, {"P6", "6"}, {"P7", "7"}, {"P8", "8"}, {"P9", "9"}});
  labelFields(tblEconomActivity, {{"Code", "Код по НКИД"}, {"Name", "Наименование"}});
  labelFields(tblProfessions, {{"Code", "Код НКПД"}, {"Name", "Наименование"}});
  grdPeriods->SetColumns({column(QStringLiteral("FromDate")), column(QStringLiteral("Comment"))});
  // Gives eleven columns: Nom, Name and then P1 to P9.
  std::vector<GridColumn> incomes{column(QStringLiteral("Nom")), column(QStringLiteral("Name"))};
  for (int i = 1; i <= 9; ++i)
    incomes.push_back(column(QStringLiteral("P%1").arg(i)));
  grdMinOsigDoh->SetColumns(incomes);
  grdEconomActivity->SetColumns({column(QStringLiteral("Code")), column(QStringLiteral("Name"))});
  grdProfessions->SetColumns({column(QStringLiteral("Code")), column(QStringLiteral("Name"))});
}

void TOsnTables::CloseTables()
{
  // Details close before their masters: activities before groups, and groups before periods.
  // Tables already closed are passed over.
  for (DataSet* ds : std::initializer_list<DataSet*>{&tblEconomActivity, &tblProfessions, &tblMinOsigDoh, &tblPeriodMOD})
    if (ds->active())
      ds->close();
}

void TOsnTables::Follow(Legacy::TQorDBGrid* grid)
{
  // Focus returning to the same grid changes nothing, so the bars are not attached again.
  if (!grid || grid == active_)
    return;
  active_ = grid;
  DataSource* source = grid->Model()->dataSource();
  DBNavigator1->SetDataSource(source);
  UStatusBarSec1->SetDataSource(source);
  FindFirstNextAdv1->SetDbGrid(grid);
}

bool TOsnTables::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::FocusIn)
    if (auto* grid = qobject_cast<Legacy::TQorDBGrid*>(watched))
      Follow(grid);
  // The focus event is only observed; it still goes on to the grid.
  return QDialog::eventFilter(watched, event);
}

void TOsnTables::CopyPeriod()
{
  if (!tblPeriodMOD.active() || tblPeriodMOD.isEmpty())
    return;
  // The copy works from the database, so edits still open in the grids are ended first, the period
  // before its details.
  for (DataSet* ds : std::initializer_list<DataSet*>{&tblPeriodMOD, &tblMinOsigDoh, &tblEconomActivity, &tblProfessions})
    ds->checkBrowseMode();
  // Read before the requery below, which may change the current row.
  const int period = tblPeriodMOD.fieldByName(QStringLiteral("PeriodMOD"))->asInteger();
  BusyCursor busy;
  // The copy is one transaction: an error leaves no part of it.
  const int copy = CopyMinOsigDohPeriod(db_, period);
  // Each disableControls needs its enableControls, so the error path restores the controls too and
  // then passes the exception on to the caller.
  tblPeriodMOD.disableControls();
  try {
    tblPeriodMOD.requery();
    tblMinOsigDoh.requery();
    tblEconomActivity.requery();
    tblProfessions.requery();
    // Makes the new period current, so the operator goes on in the copy and not in the source.
    tblPeriodMOD.locate(QStringLiteral("PeriodMOD"), copy);
  } catch (...) {
    tblPeriodMOD.enableControls();
    throw;
  }
  tblPeriodMOD.enableControls();
}

void TOsnTables::TakeFromTolven()
{
  CloseTables();
  struct Reopen {
    TOsnTables* form;
    // Runs on success and while an exception of the copy is passing. An exception leaving a
    // destructor would end the program, so a failed reopening is shown here; if both fail, this
    // message comes before the copy's own.
    ~Reopen()
    {
      try {
        form->OpenTables();
      } catch (const std::exception& e) {
        ShowExceptionMsg(e);
      }
    }
  } reopen{this};
  // The returned bool is not used: the tables are reopened whatever the copy answers.
  if (copyFromTolven)
    copyFromTolven();
  else
    CopyBasicTablesFromTolven();
}

void TOsnTables::showEvent(QShowEvent* event)
{
  // Loads the stored layout at the first showing only; later showings keep what the operator has
  // arranged since. The flag also tells done() that there is a layout to save.
  if (!layoutLoaded_) {
    layoutLoaded_ = true;
    StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
  QDialog::showEvent(event);
}

void TOsnTables::done(int result)
{
  // QDialog brings its accept and reject through done(), so this check covers the exit button and
  // Esc alike. Returning early, before QDialog::done, keeps the window open with the unfinished
  // row.
  for (DataSet* ds : std::initializer_list<DataSet*>{&tblEconomActivity, &tblProfessions, &tblMinOsigDoh, &tblPeriodMOD}) {
    try {
      if (ds->active())
        ds->checkBrowseMode();
    } catch (const EAbortQor&) {
      return;
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
      return;
    }
  }
  // A dialog that was never shown has loaded no layout, and saving then would overwrite the stored
  // one with defaults.
  if (layoutLoaded_)
    StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  QDialog::done(result);
}

void ShowOsnTables()
{
  // The form lives on the stack: exec() blocks until it closes, and the tables go with it on
  // return.
  TOsnTables form(CompanyDatabase());
  form.exec();
}
