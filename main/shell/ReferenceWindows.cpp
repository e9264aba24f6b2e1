/*
 * Runs the modal windows in which the user picks a row from a company's reference tables and hands
 * the picked values back through reference parameters. Grid choosers build a TRefGridForm, call
 * OpenTable, run exec and then read the current row of Table, which the grid, navigator and status
 * bar share through one data source. Tree choosers go through chooseFromTree, which first checks
 * that the period has rows; the form then builds its tree on the first showing. Overloads without
 * a database argument pass CompanyDatabase(). In both kinds of form the data sets are members, so
 * the widgets that watch them have to be deleted earlier.
 */
#include "ReferenceWindows.h"

#include "BusyCursor.h"
#include "DataModules.h"
#include "DataSetTableModel.h"
#include "DataSource.h"
#include "FindFirstNextAdv.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "CompCN.h"
#include "LegacyQorEdit.h"
#include "LegacyStoreForm.h"
#include "SmallDialogs.h"
#include "UStatusBarSec.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::ReferenceWindowsImpl {

// Field names are plain Latin-1 identifiers, while titles are Cyrillic literals and so must be
// decoded as UTF-8.
GridColumn column(const char* field, const char* title)
{
  GridColumn c;
  c.fieldName = QString::fromLatin1(field);
  c.title = QString::fromUtf8(title);
  return c;
}

// The parent owns the button and deletes it. The caption is decoded as UTF-8 for its Cyrillic
// text, the object name as Latin-1.
QPushButton* button(QWidget* parent, const char* caption, const char* name)
{
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Posts an edit the user left pending; false (after the error box) when the
// post fails, so the window stays with the row to mend.
bool postPending(DataSet& ds)
{
  // A closed data set or one that is only browsing has nothing to post and counts as success.
  if (!ds.active() || ds.state() == DataSetState::Browse)
    return true;
  try {
    ds.checkBrowseMode();
  } catch (const EAbortQor&) {
    // An abort shows no box here, but it still counts as a failed post, so the caller keeps the
    // window open.
    return false;
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return false;
  }
  return true;
}

} // namespace Internal::ReferenceWindowsImpl

using namespace Internal::ReferenceWindowsImpl;

// ---- the grid choosers ----

TRefGridForm::TRefGridForm(const QSqlDatabase& db, const QString& objectName, const QString& caption,
                           const QString& table, bool editable, QWidget* parent)
    : QDialog(parent), Table(db), editable_(editable)
{
  // The constructor only wires the widgets to Table and leaves it closed, so that a derived form
  // can add fields first. OpenTable has to be called before the form is shown.
  setObjectName(objectName);
  setWindowTitle(caption);
  Table.tableName = table;
  Table.readOnly = !editable;
  QorDBGrid1 = new Legacy::TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  // The data set is attached before the navigator and the status bar are set up, because both take
  // their data source from this grid's model and so follow the same current row.
  QorDBGrid1->SetDataSet(&Table);
  QorDBGrid1->SetReadOnly(!editable);
  if (editable) // a double click confirms, so it does not start an edit
    QorDBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  connect(QorDBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  DBNavigator1 = new TQorDBNavigator(this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  // A read-only table gets just the browsing buttons, in step with Table.readOnly and the grid's
  // own read-only flag.
  DBNavigator1->SetVisibleButtons(editable ? TQorDBNavigator::AllButtons : TQorDBNavigator::BrowseButtons);
  DBNavigator1->SetDataSource(QorDBGrid1->Model()->dataSource());
  // Delete asks the grid's question.
  DBNavigator1->onDelete = [this] { QorDBGrid1->DeleteCurrent(); };
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid1);
  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->setSizeGripEnabled(false);
  UStatusBarSec1->SetDataSource(QorDBGrid1->Model()->dataSource());
  ChooseButton = button(this, "Избор", "ChooseBtn");
  ChooseButton->setDefault(true);
  CancelButton = button(this, "Отказ", "CancelBtn");
  connect(ChooseButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  EmptyHint = new QLabel(QStringLiteral("Таблицата \"%1\" е празна: добавете запис с бутона \"+\" на навигатора.")
                             .arg(caption),
                         this);
  EmptyHint->setObjectName(QStringLiteral("EmptyHint"));
  EmptyHint->setWordWrap(true);
  // Stays hidden until OpenTable or a change in the model calls updateEmptyHint.
  EmptyHint->hide();
  QAbstractItemModel* rows = QorDBGrid1->Model();
  // These two signals have the same signature and can share a loop; modelReset carries no row
  // range, so it is connected separately below.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(rows, signal, this, &TRefGridForm::updateEmptyHint);
  }
  connect(rows, &QAbstractItemModel::modelReset, this, &TRefGridForm::updateEmptyHint);
  auto* top = new QHBoxLayout;
  top->addWidget(DBNavigator1);
  top->addStretch();
  top->addWidget(ChooseButton);
  top->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FindFirstNextAdv1);
  layout->addWidget(EmptyHint);
  layout->addWidget(QorDBGrid1, 1);
  layout->addWidget(UStatusBarSec1);
  resize(520, 440);
  StoreForm1 = new Legacy::TStoreForm(this);
  // The so... constants are bit positions, hence the shifts. The form, its fields and the find bar
  // are stored together.
  StoreForm1->SaveOptions = (1u << Legacy::soForm) | (1u << Legacy::soFields) | (1u << Legacy::soFindFirstNextAdv);
}

// Table is a member and is destroyed right after this body, while Qt deletes the child widgets
// only later, in the base destructor. Without dropViews the grid and its watchers would outlive
// the table they show.
TRefGridForm::~TRefGridForm() { dropViews(); }

// May run twice: a derived destructor calls it before its own tables go, and the base destructor
// calls it again. Clearing each pointer makes the second pass do nothing.
void TRefGridForm::dropViews()
{
  // The watchers go before the table they watch.
  delete UStatusBarSec1;
  UStatusBarSec1 = nullptr;
  delete DBNavigator1;
  DBNavigator1 = nullptr;
  delete FindFirstNextAdv1;
  FindFirstNextAdv1 = nullptr;
  delete QorDBGrid1;
  QorDBGrid1 = nullptr;
}

// Fields that the lookup needs must be added before this call, as TTownForm does. The hint is
// updated explicitly at the end, so it is right even if no model signal reached it.
void TRefGridForm::OpenTable(const std::vector<GridColumn>& columns)
{
  Table.open();
  QorDBGrid1->SetColumns(columns);
  Table.first();
  updateEmptyHint();
}

void TRefGridForm::updateEmptyHint()
{
  // Does nothing once dropViews has cleared the grid pointer.
  if (QorDBGrid1) {
    // The hint tells the user to add a record with the navigator, which a read-only table does not
    // offer, so it is shown for editable tables alone.
    EmptyHint->setVisible(editable_ && QorDBGrid1->Model()->rowCount() == 0);
  }
}

void TRefGridForm::showEvent(QShowEvent* event)
{
  // The stored layout is loaded on the first showing and not again, so a later showing keeps what
  // the user has changed since. The flag also tells done that there is a layout worth saving.
  if (!layoutLoaded_) {
    layoutLoaded_ = true;
    StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
  QDialog::showEvent(event);
}

// Accepting, rejecting and closing the window all arrive here, so "Отказ" posts a pending edit
// too. When the post fails, the return skips QDialog::done and exec goes on running.
void TRefGridForm::done(int result)
{
  if (!postPending(Table))
    return;
  if (layoutLoaded_)
    StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  QDialog::done(result);
}

namespace Internal::ReferenceWindowsImpl {

// Returned by pointer because a QObject can be neither copied nor moved.
std::unique_ptr<TRefGridForm> regionForm(const QSqlDatabase& db)
{
  auto form = std::make_unique<TRefGridForm>(db, QStringLiteral("ChooseRegionForm"), QStringLiteral("Области"),
                                             QStringLiteral("Obl"), true);
  form->OpenTable({column("Kod", "Код"), column("Name", "Наименование")});
  return form;
}

} // namespace Internal::ReferenceWindowsImpl

bool ChooseRegion(const QSqlDatabase& db, int& obl)
{
  auto form = regionForm(db);
  const bool chosen = form->exec() == QDialog::Accepted;
  // Closing the dialog only hides it, so the table is still open and its current row can be read
  // after exec, also after "Отказ".
  if (!form->Table.isEmpty())
    obl = form->Table.fieldByName(QStringLiteral("Obl"))->asInteger();
  return chosen;
}

bool ChooseRegion(int& obl) { return ChooseRegion(CompanyDatabase(), obl); }

// The order matters: Regions is opened first because OblL looks into it, then the fields are
// added, and OpenTable comes last. The stored fields are listed by hand so that the lookup field
// can stand beside them.
TTownForm::TTownForm(const QSqlDatabase& db, QWidget* parent)
    : TRefGridForm(db, QStringLiteral("ChooseTownForm"), QStringLiteral("Населени места"), QStringLiteral("NMes"), true,
                   parent),
      Regions(db), db_(db)
{
  Regions.tableName = QStringLiteral("Obl");
  Regions.readOnly = true;
  Regions.open();
  Table.addField(QStringLiteral("NMes"), FieldType::AutoInc);
  Table.addField(QStringLiteral("Obl"), FieldType::Integer);
  Table.addField(QStringLiteral("Name"), FieldType::String, 30);
  Table.addField(QStringLiteral("PKod"), FieldType::String, 4);
  Table.addField(QStringLiteral("TKod"), FieldType::String, 10);
  // OblL is not stored in NMes. For a row whose Obl is 5 it finds the row of Regions whose Obl is
  // 5 and shows that row's Name.
  Field* region = Table.addField(QStringLiteral("OblL"), FieldType::String, 20, FieldKind::Lookup);
  region->lookupDataSet = &Regions;
  region->keyFields = QStringLiteral("Obl");
  region->lookupKeyFields = QStringLiteral("Obl");
  region->lookupResultField = QStringLiteral("Name");
  GridColumn regionColumn = column("OblL", "Област");
  regionColumn.buttonStyle = GridColumn::ButtonStyle::Ellipsis;
  OpenTable({column("Name", "Наименование"), column("PKod", "Пощенски код"), column("TKod", "Телефонен код"),
             regionColumn});
  connect(QorDBGrid1, &Legacy::TQorDBGrid::EditButtonClick, this, [this] {
    // Exceptions are caught here because Qt does not support letting them escape from a slot into
    // the event loop. An abort ends silently.
    try {
      ChooseRegionOfRow();
    } catch (const EAbortQor&) {
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
  });
}

// The region look-up goes before the table that looks into it.
TTownForm::~TTownForm() { dropViews(); }

void TTownForm::ChooseRegionOfRow()
{
  // The chooser does not open on this value; it is what comes back if the region table turns out
  // to be empty.
  int obl = Table.isEmpty() ? 0 : Table.fieldByName(QStringLiteral("Obl"))->asInteger();
  if (!ChooseRegion(db_, obl))
    return;
  // The regions may have been edited in the chooser.
  Regions.requery();
  // A row already being edited or inserted takes the region into that pending change, so edit() is
  // called from the browse state alone. In that state an empty table has no row to receive the
  // region; a row just being inserted passes this check.
  if (Table.state() == DataSetState::Browse) {
    if (Table.isEmpty())
      return;
    Table.edit();
  }
  Table.fieldByName(QStringLiteral("Obl"))->setAsInteger(obl);
  // Posts the whole row, including other changes the user had pending in it.
  Table.post();
}

bool ChooseTown(const QSqlDatabase& db, QString& name, QString& pkod, QString& region)
{
  TTownForm form(db);
  const bool chosen = form.exec() == QDialog::Accepted;
  if (!form.Table.isEmpty()) {
    name = form.Table.fieldByName(QStringLiteral("Name"))->asString();
    pkod = form.Table.fieldByName(QStringLiteral("PKod"))->asString();
    // Takes the region's name through the lookup field, not its Obl key.
    region = form.Table.fieldByName(QStringLiteral("OblL"))->asString();
  }
  return chosen;
}

bool ChooseTown(QString& name, QString& pkod, QString& region)
{
  return ChooseTown(CompanyDatabase(), name, pkod, region);
}

bool ChooseTPDravoRow(const QSqlDatabase& db, QString& kod, QString& name)
{
  TRefGridForm form(db, QStringLiteral("ChooseTPDravoForm"), QStringLiteral("ТП на Dravo"), QStringLiteral("TPDravo"),
                    false);
  form.OpenTable({column("Kod", "Код"), column("Name", "Наименование")});
  // Unlike ChooseRegion and ChooseTown, this one leaves the outputs untouched unless the user
  // confirms and there is a row to read.
  if (form.exec() != QDialog::Accepted || form.Table.isEmpty())
    return false;
  // Blanks around the code are cut, so that ChooseTPDravo can join it to the name with exactly one
  // blank.
  kod = form.Table.fieldByName(QStringLiteral("Kod"))->asString().trimmed();
  name = form.Table.fieldByName(QStringLiteral("Name"))->asString();
  return true;
}

bool ChooseTPDravo(const QSqlDatabase& db, QString& text)
{
  // Read into locals first, so text keeps its old value when nothing is chosen. With Kod "12 " and
  // Name "Север" the result is "12 Север".
  QString kod;
  QString name;
  if (!ChooseTPDravoRow(db, kod, name))
    return false;
  text = kod + QLatin1Char(' ') + name;
  return true;
}

bool ChooseTPDravo(QString& text) { return ChooseTPDravo(CompanyDatabase(), text); }

// ---- the code trees ----

TCodeTreeForm::TCodeTreeForm(const QSqlDatabase& db, Kind kind, const QString& code, const QDate& date, QWidget* parent)
    : QDialog(parent), qrySearch(db), db_(db), kind_(kind), code_(code), date_(date)
{
  const bool activities = kind == EconomActivities;
  setObjectName(activities ? QStringLiteral("EconomActivityForm") : QStringLiteral("ProfessionsForm"));
  setWindowTitle(activities ? QStringLiteral("Икономически дейности") : QStringLiteral("Професии"));
  // The table name also names the key column: for Professions the query selects "Professions",
  // "Code" and "Name" from "Professions". The query is only prepared here; Build binds the period
  // and opens it.
  const QString table = activities ? QStringLiteral("EconomActivity") : QStringLiteral("Professions");
  // The table comes from the fixed pair above, never from data.
  qrySearch.commandText =
      QStringLiteral("select \"%1\", \"Code\", \"Name\" from \"%1\" where \"PeriodMOD\" = :p order by \"Code\"").arg(table);
  qrySearch.readOnly = true;
  SearchLabel = new QLabel(QStringLiteral("Търсене:"), this);
  Edit1 = new Legacy::TQorEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->ShowGridOnKeyDown = true;
  Edit1->SetComboVisible(true);
  Edit1->ChoiseNew = true;
  SearchLabel->setBuddy(Edit1->InnerEdit());
  // A choice reported without a data set is ignored, because picked reads the current row of
  // qrySearch.
  connect(Edit1, &Legacy::TQorEdit::OnChoise, this, [this](Legacy::TQorEdit*, DataSet* ds) {
    if (ds)
      picked();
  });
  connect(Edit1, &Legacy::TQorEdit::OnComboClick, this, [this] { Edit1->OpenList(QString()); });
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  // The item is null when the tree loses its current item, for example when it is cleared; the
  // status bar is then emptied.
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    StatusBar1->showMessage(item ? item->text(0) : QString());
  });
  ChooseButton = button(this, "Избор", "ChooseBtn");
  CancelButton = button(this, "Отказ", "CancelBtn");
  connect(ChooseButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* search = new QHBoxLayout;
  search->addWidget(SearchLabel);
  search->addWidget(Edit1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ChooseButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(search);
  layout->addWidget(TreeView1, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1);
  resize(600, 560);
  StoreForm1 = new Legacy::TStoreForm(this);
  StoreForm1->SaveOptions = 1u << Legacy::soForm;
}

// Edit1 works on qrySearch through its data source, and qrySearch is a member that is destroyed
// before Qt deletes the child widgets. The edit therefore has to go first.
TCodeTreeForm::~TCodeTreeForm() { delete Edit1; }

void TCodeTreeForm::showEvent(QShowEvent* event)
{
  if (!layoutLoaded_) {
    layoutLoaded_ = true;
    StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
  QDialog::showEvent(event);
  // Skipped when a caller has already called Build. Errors are shown here, since an exception must
  // not leave an event handler.
  if (!built_) {
    try {
      Build();
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
  }
}

// Nothing has to be posted first, as in the grid forms, because the query is read-only.
void TCodeTreeForm::done(int result)
{
  if (layoutLoaded_)
    StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  QDialog::done(result);
}

void TCodeTreeForm::Build()
{
  if (built_)
    return;
  // Set before the work starts, so a build that throws is not tried again at the next showing.
  built_ = true;
  BusyCursor busy;
  const bool activities = kind_ == EconomActivities;
  // The date given to the constructor decides the period, and both the pick list and the tree use
  // this one key.
  const int period = TDM::GetPeriodMOD(db_, date_);
  qrySearch.close();
  qrySearch.setParam(QStringLiteral("p"), period);
  qrySearch.open();
  // The key column is hidden from the pick list but still fetched, because picked needs it to find
  // the node.
  qrySearch.field(0)->visible = false;
  qrySearch.fieldByName(QStringLiteral("Code"))
      ->setDisplayLabel(activities ? QStringLiteral("Код НКИД") : QStringLiteral("Код НКП"));
  qrySearch.fieldByName(QStringLiteral("Name"))->setDisplayLabel(QStringLiteral("Наименование"));
  auto* source = new DataSource(&qrySearch, this);
  Edit1->SetDataSource(source);

  const QList<CodeTreeRow> rows =
      LoadCodeTreeRows(db_, activities ? QStringLiteral("EconomActivity") : QStringLiteral("Professions"), period);
  nodes_ = activities ? BuildEconomActivityTree(rows) : BuildProfessionTree(rows);
  TreeView1->clear();
  items_.clear();
  // A node's parent is always added before it, so items_[n.parent] already exists. Items are
  // appended in node order, which keeps items_[i] and nodes_[i] the same entry; selectNode and the
  // Selected... methods depend on that.
  for (const CodeTreeNode& n : nodes_) {
    auto* item = n.parent < 0 ? new QTreeWidgetItem(TreeView1, {n.text}) : new QTreeWidgetItem(items_[n.parent], {n.text});
    item->setData(0, Qt::UserRole, n.id);
    items_ << item;
  }
  if (items_.isEmpty())
    return;
  // The root starts expanded and selected, and it stays selected when code_ is empty or not found
  // in this period.
  items_.first()->setExpanded(true);
  TreeView1->setCurrentItem(items_.first());
  TreeView1->scrollToItem(items_.first());
  if (!code_.isEmpty()) {
    for (const CodeTreeRow& r : rows) {
      // Codes must match exactly, and the first match wins.
      if (r.code == code_) {
        selectNode(r.id);
        break;
      }
    }
  }
}

void TCodeTreeForm::selectNode(int id)
{
  // The index found in nodes_ is used directly in items_, as the two lists run in parallel. An
  // unknown id leaves the selection alone.
  const int n = FindCodeTreeNode(nodes_, id);
  if (n < 0)
    return;
  TreeView1->setCurrentItem(items_[n]);
  TreeView1->scrollToItem(items_[n]);
  TreeView1->setFocus();
}

// The pick list moves qrySearch to the chosen row, so the code, name and key are read from there.
void TCodeTreeForm::picked()
{
  if (qrySearch.isEmpty())
    return;
  const QString code = qrySearch.fieldByName(QStringLiteral("Code"))->asString();
  const QString name = qrySearch.fieldByName(QStringLiteral("Name"))->asString();
  Edit1->SetText(code + QLatin1Char(' ') + name);
  // Field 0 is the hidden key column, the same id that the tree nodes carry.
  selectNode(qrySearch.field(0)->asInteger());
}

QString TCodeTreeForm::SelectedCode() const
{
  // The item's position in items_ is the index of its node. The const_cast is there because the
  // list holds non-const pointers, and indexOf changes nothing. Without a current item the result
  // is an empty string.
  const QTreeWidgetItem* item = TreeView1->currentItem();
  const int n = item ? items_.indexOf(const_cast<QTreeWidgetItem*>(item)) : -1;
  return n < 0 ? QString() : nodes_[n].code;
}

// Works like SelectedCode. For the root the name is empty although the item is selected, so an
// empty name does not mean that nothing was picked.
QString TCodeTreeForm::SelectedName() const
{
  const QTreeWidgetItem* item = TreeView1->currentItem();
  const int n = item ? items_.indexOf(const_cast<QTreeWidgetItem*>(item)) : -1;
  return n < 0 ? QString() : nodes_[n].name;
}

QString CodeTreeEmptyMessage(const QSqlDatabase& db, TCodeTreeForm::Kind kind, const QDate& date)
{
  const bool activities = kind == TCodeTreeForm::EconomActivities;
  const QString table = activities ? QStringLiteral("EconomActivity") : QStringLiteral("Professions");
  // Uses the same loader and the same period lookup as Build, so the check and the tree agree on
  // what counts as empty.
  if (!LoadCodeTreeRows(db, table, TDM::GetPeriodMOD(db, date)).isEmpty()) {
    return QString();
  }
  const QString what = activities ? QStringLiteral("икономически дейности (НКИД)") : QStringLiteral("професии (НКП)");
  const QString page =
      activities ? QStringLiteral("Минимални доходи за икономически дейности") : QStringLiteral("Професии");
  // The three arguments go in with one arg() call, which replaces the markers in a single pass; a
  // percent sign inside one of the texts is not taken for a marker.
  return QStringLiteral("Няма %1 за периода на датата %2. Попълнете ги от меню \"Информация\" - \"Мин. осиг. "
                        "доходи\", страница \"%3\".")
      .arg(what, date.toString(QStringLiteral("dd.MM.yyyy")), page);
}

namespace Internal::ReferenceWindowsImpl {

bool chooseFromTree(const QSqlDatabase& db, TCodeTreeForm::Kind kind, QString& code, QString* name, const QDate& date)
{
  // Checked before the form is created, so a period without rows gives a warning and leaves code
  // and name as they were.
  if (const QString empty = CodeTreeEmptyMessage(db, kind, date); !empty.isEmpty()) {
    MessageDlgQor(empty, mtWarning, mbOK, 0);
    return false;
  }
  // The incoming code preselects its node, and the same variable later receives the answer.
  TCodeTreeForm form(db, kind, code, date);
  if (form.exec() != QDialog::Accepted || !form.TreeView1->currentItem())
    return false;
  // The root can be confirmed as well; the caller then gets the code "0" and an empty name.
  code = form.SelectedCode();
  if (name)
    *name = form.SelectedName();
  return true;
}

} // namespace Internal::ReferenceWindowsImpl

bool ChooseEconomActivity(const QSqlDatabase& db, QString& code, const QDate& date)
{
  return chooseFromTree(db, TCodeTreeForm::EconomActivities, code, nullptr, date);
}
bool ChooseEconomActivity(QString& code, const QDate& date) { return ChooseEconomActivity(CompanyDatabase(), code, date); }
bool ChooseEconomActivityEx(const QSqlDatabase& db, QString& code, QString& name, const QDate& date)
{
  return chooseFromTree(db, TCodeTreeForm::EconomActivities, code, &name, date);
}
bool ChooseEconomActivityEx(QString& code, QString& name, const QDate& date)
{
  return ChooseEconomActivityEx(CompanyDatabase(), code, name, date);
}
bool ChooseProfession(const QSqlDatabase& db, QString& code, const QDate& date)
{
  return chooseFromTree(db, TCodeTreeForm::Professions, code, nullptr, date);
}
bool ChooseProfession(QString& code, const QDate& date) { return ChooseProfession(CompanyDatabase(), code, date); }
bool ChooseProfessionEx(const QSqlDatabase& db, QString& code, QString& name, const QDate& date)
{
  return chooseFromTree(db, TCodeTreeForm::Professions, code, &name, date);
}
bool ChooseProfessionEx(QString& code, QString& name, const QDate& date)
{
  return ChooseProfessionEx(CompanyDatabase(), code, name, date);
}
