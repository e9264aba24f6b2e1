/*
 * Turns the coded tables of a minimum-income period into trees, copies and deletes such periods,
 * and takes basic tables over from a Tolven installation. The trees are flat lists in which each
 * node names its parent by index; their builders rely on the code order that LoadCodeTreeRows
 * delivers. Changes to a period span several linked tables and run in one transaction each. The
 * takeover finds an installation folder, lets the user choose a company in TKrnDCh and passes both
 * folders on to CopyBasicTables.
 */
#include "ReferenceTables.h"

#include "CompanyUpgrade.h"
#include "DataModules.h"
#include "SqlHelpers.h"
#include "DataSetTableModel.h"
#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "QorDBNavigator.h"
#include "SmallDialogs.h"
#include "UStatusBarSec.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace Internal::ReferenceTables {

CodeTreeNode nodeOf(const CodeTreeRow& row, int parent)
{
  return CodeTreeNode{row.id, row.code, row.name, row.code + QStringLiteral("   ") + row.name, parent};
}

// The parent -1 marks the root and ends every climb up the tree; id 0 ties it to no table row.
CodeTreeNode root(const QString& caption) { return CodeTreeNode{0, QStringLiteral("0"), QString(), caption, -1}; }

} // namespace Internal::ReferenceTables

// Each table's key column bears the table's own name, which is why %1 serves as both column and
// table. Any name other than Professions, whatever its case, reads EconomActivity.
QList<CodeTreeRow> LoadCodeTreeRows(const QSqlDatabase& db, const QString& table, int period)
{
  // The table comes from a fixed list, never from data.
  const QString name = table.compare(QLatin1String("Professions"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("Professions")
                           : QStringLiteral("EconomActivity");
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("select %1, \"Code\", \"Name\" from %1 where \"PeriodMOD\" = ? order by \"Code\"")
                            .arg(QuoteIdent(name)),
                        {period});
  QList<CodeTreeRow> rows;
  while (q.next()) {
    rows.append(CodeTreeRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
  }
  return rows;
}

// A row's parent is the node whose code is one character shorter. In code order that node can only
// be the previous row or one of its ancestors, so climbing from there is enough: after 01, 011 and
// 0111, the row 012 climbs past 0111 and 011 to 01. If no such code exists the climb ends at the
// root, so rows out of order would land there too.
QList<CodeTreeNode> BuildEconomActivityTree(const QList<CodeTreeRow>& rowsInCodeOrder)
{
  QList<CodeTreeNode> nodes{Internal::ReferenceTables::root(QStringLiteral("Икономически дейности"))};
  int last = 0;
  for (const CodeTreeRow& row : rowsInCodeOrder) {
    const QString parentCode = row.code.left(row.code.size() - 1);
    int parent = last;
    while (nodes[parent].parent >= 0 && nodes[parent].code != parentCode) {
      parent = nodes[parent].parent;
    }
    nodes.append(Internal::ReferenceTables::nodeOf(row, parent));
    last = int(nodes.size()) - 1;
  }
  return nodes;
}

// Unlike the activities, a profession may skip levels: the code is shortened one character at a
// time until an ancestor of the previous row matches. After 11 and 112, the row 11205 finds no
// 1120 and goes under 112. Index 0 means both "not found yet" and the root, so a row without any
// matching prefix ends up under the root.
QList<CodeTreeNode> BuildProfessionTree(const QList<CodeTreeRow>& rowsInCodeOrder)
{
  QList<CodeTreeNode> nodes{Internal::ReferenceTables::root(QStringLiteral("Професии"))};
  int last = 0;
  for (const CodeTreeRow& row : rowsInCodeOrder) {
    int parent = 0;
    for (qsizetype cut = 1; cut < row.code.size() && parent == 0; ++cut) {
      const QString prefix = row.code.left(row.code.size() - cut);
      for (int n = last; n > 0; n = nodes[n].parent) {
        if (nodes[n].code == prefix) {
          parent = n;
          break;
        }
      }
    }
    nodes.append(Internal::ReferenceTables::nodeOf(row, parent));
    last = int(nodes.size()) - 1;
  }
  return nodes;
}

int FindCodeTreeNode(const QList<CodeTreeNode>& nodes, int id)
{
  // Starts after the root, whose id 0 belongs to no row. The result is an index into nodes, not an
  // id.
  for (int i = 1; i < nodes.size(); ++i) {
    if (nodes[i].id == id) {
      return i;
    }
  }
  return -1;
}

// Copies the period's row, its income groups with their activities, and its professions, and
// returns the new period's number. The copy keeps the same FromDate; its comment names that date,
// so 2016-01-01 gives "Копие на 01.01.2016". The commit comes last, after all tables are filled.
int CopyMinOsigDohPeriod(const QSqlDatabase& db, int period)
{
  SqlTransaction transaction(db);
  const QVariant fromDate = SqlScalar(db, QStringLiteral("select \"FromDate\" from \"PeriodMOD\" where \"PeriodMOD\" = ?"), {period});
  const QString dateText = QDate::fromString(fromDate.toString(), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
  ExecSql(db, QStringLiteral("insert into \"PeriodMOD\" (\"FromDate\", \"Comment\") values (?, ?)"),
          {fromDate, QStringLiteral("Копие на ") + dateText});
  // Must directly follow the insert: the next insert on this connection changes the value.
  const int copy = SqlScalar(db, QStringLiteral("select last_insert_rowid()")).toInt();

  // The numbers are collected first, and the inner block ends the query, because the loop below
  // inserts into the same table.
  QList<int> incomes;
  {
    QSqlQuery q = ExecSql(db, QStringLiteral("select \"MinOsigDoh\" from \"MinOsigDoh\" where \"PeriodMOD\" = ? order by \"MinOsigDoh\""),
                          {period});
    while (q.next()) {
      incomes << q.value(0).toInt();
    }
  }
  for (int income : incomes) {
    ExecSql(db,
            QStringLiteral("insert into \"MinOsigDoh\" (\"Nom\", \"PeriodMOD\", \"Name\", \"P1\", \"P2\", \"P3\", \"P4\", \"P5\", "
                           "\"P6\", \"P7\", \"P8\", \"P9\") select \"Nom\", ?, \"Name\", \"P1\", \"P2\", \"P3\", \"P4\", \"P5\", "
                           "\"P6\", \"P7\", \"P8\", \"P9\" from \"MinOsigDoh\" where \"MinOsigDoh\" = ?"),
            {copy, income});
    const int newIncome = SqlScalar(db, QStringLiteral("select last_insert_rowid()")).toInt();
    // The activities must point to the copied group, not the old one: if group 7 is copied as 52,
    // its activities are inserted with 52. They are found through their group, so an activity
    // without a group in this period is not copied.
    ExecSql(db,
            QStringLiteral("insert into \"EconomActivity\" (\"MinOsigDoh\", \"PeriodMOD\", \"Code\", \"Name\") "
                           "select ?, ?, \"Code\", \"Name\" from \"EconomActivity\" where \"MinOsigDoh\" = ? "
                           "order by \"EconomActivity\""),
            {newIncome, copy, income});
  }
  // Professions refer only to the period and not to a group, so one statement copies them all.
  ExecSql(db,
          QStringLiteral("insert into \"Professions\" (\"PeriodMOD\", \"Code\", \"Name\") select ?, \"Code\", \"Name\" "
                         "from \"Professions\" where \"PeriodMOD\" = ? order by \"Professions\""),
          {copy, period});
  transaction.commit();
  return copy;
}

void DeleteMinOsigDohPeriod(const QSqlDatabase& db, int period)
{
  SqlTransaction transaction(db);
  // The period's own row goes last, after the rows that carry its number. Table names cannot be
  // bound as values, so they come from this fixed list.
  for (const char* table : {"MinOsigDoh", "Professions", "EconomActivity", "PeriodMOD"}) {
    ExecSql(db, QStringLiteral("delete from %1 where \"PeriodMOD\" = ?").arg(QuoteIdent(QLatin1String(table))), {period});
  }
  transaction.commit();
}

void DeleteMinOsigDohRow(const QSqlDatabase& db, int minOsigDoh)
{
  SqlTransaction transaction(db);
  // The activities go with their group; left behind, they would refer to a group that no longer
  // exists.
  ExecSql(db, QStringLiteral("delete from \"EconomActivity\" where \"MinOsigDoh\" = ?"), {minOsigDoh});
  ExecSql(db, QStringLiteral("delete from \"MinOsigDoh\" where \"MinOsigDoh\" = ?"), {minOsigDoh});
  transaction.commit();
}

TKrnDCh::TKrnDCh(const QString& tolvenFolder, QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("KrnDCh"));
  setWindowTitle(QStringLiteral("Tolven 2 - данни"));
  Firms.addField(QStringLiteral("Name"), FieldType::String, 60)->setDisplayLabel(QStringLiteral("Фирма"));
  Firms.addField(QStringLiteral("Subdir"), FieldType::String, 60)->setDisplayLabel(QStringLiteral("Данни"));
  Firms.open();
  // The companies are copied into Firms and the database is closed at the end of this block, so
  // the dialog does not keep the other installation's file open. If the file is missing or the
  // query fails, the list simply stays empty.
  const QString file = DataFileOf(tolvenFolder);
  if (QFileInfo(file).isFile()) {
    ScopedSqlite tolven(file, true);
    if (tolven.isOpen()) {
      QSqlQuery q(tolven.db());
      if (q.exec(QStringLiteral("select * from \"Firmi\" where \"tinst\" = 0"))) {
        const int name = q.record().indexOf(QStringLiteral("Name"));
        const int subdir = q.record().indexOf(QStringLiteral("Subdir"));
        while (q.next()) {
          // The folder name comes from the other product's table: only a
          // plain subfolder of the installation is offered.
          const QString folder = q.value(subdir).toString().trimmed();
          if (!IsPlainFolderName(folder))
            continue;
          Firms.append();
          Firms.fieldByName(QStringLiteral("Name"))->setAsString(q.value(name).toString());
          Firms.fieldByName(QStringLiteral("Subdir"))->setAsString(folder);
          Firms.post();
        }
      }
    }
  }
  // Set only after the rows are in, since filling the table needs append and post. Moving to the
  // first row gives selectedSubdir a company even if the user just presses Enter.
  Firms.readOnly = true;
  Firms.first();
  QorDBGrid1 = new Legacy::TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetDataSet(&Firms);
  QorDBGrid1->SetColumns({});
  QorDBGrid1->SetReadOnly(true);
  connect(QorDBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  DBNavigator1 = new TQorDBNavigator(&Firms, TQorDBNavigator::BrowseButtons, this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->setSizeGripEnabled(false);
  UStatusBarSec1->SetDataSource(QorDBGrid1->Model()->dataSource());
  ChooseButton = new QPushButton(QStringLiteral("Избор"), this);
  ChooseButton->setObjectName(QStringLiteral("btnOK"));
  ChooseButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
  CancelButton->setObjectName(QStringLiteral("btnCancel"));
  connect(ChooseButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DBNavigator1);
  buttons->addStretch();
  buttons->addWidget(ChooseButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(QorDBGrid1, 1);
  layout->addWidget(UStatusBarSec1);
  resize(520, 400);
  StoreForm1 = new Legacy::TStoreForm(this);
  StoreForm1->SaveOptions = (1u << Legacy::soForm) | (1u << Legacy::soFields);
}

// Members are destroyed before the QDialog base deletes its child widgets, so without these
// deletes the widgets would outlive Firms while still attached to it.
TKrnDCh::~TKrnDCh()
{
  // The watchers go before the table they watch.
  delete UStatusBarSec1;
  delete DBNavigator1;
  delete QorDBGrid1;
}

void TKrnDCh::showEvent(QShowEvent* event)
{
  if (!layoutLoaded_) {
    layoutLoaded_ = true;
    StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
  QDialog::showEvent(event);
}

void TKrnDCh::done(int result)
{
  // Both accept and reject pass through here. A dialog that was never shown has not loaded its
  // layout, and saving then would overwrite the stored one with the defaults.
  if (layoutLoaded_)
    StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  QDialog::done(result);
}

QString TKrnDCh::selectedSubdir() const
{
  return Firms.isEmpty() ? QString() : Firms.fieldByName(QStringLiteral("Subdir"))->asString().trimmed();
}

bool IsTolvenInstallation(const QString& folder)
{
  const QString file = DataFileOf(folder);
  // Tested first, so that a database is opened only where a file exists. The Firmi table then
  // tells an installation from any other database under that name.
  if (!QFileInfo(file).isFile())
    return false;
  ScopedSqlite tolven(file, true);
  return tolven.isOpen() && tolven.db().tables().contains(QStringLiteral("Firmi"), Qt::CaseInsensitive);
}

bool CopyBasicTablesFromTolven(const TolvenCopySeams& seams)
{
  // The search begins beside the program: for a program folder /opt/apps/prog it tries /opt/apps.
  // After that the user is asked until a folder qualifies or the choice is cancelled, and the
  // dialog opens at the folder just refused.
  QString folder = QDir::cleanPath(ProgramFolder + QStringLiteral("/.."));
  while (!IsTolvenInstallation(folder)) {
    folder = seams.askFolder ? seams.askFolder()
                             : QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Задайте пътя до Tolven2.exe"),
                                                                 folder);
    if (folder.isEmpty()) {
      return false;
    }
  }
  TKrnDCh chooser(folder);
  // The seams replace the two dialogs when set, so the whole path can run without a user.
  const int answer = seams.runChooser ? seams.runChooser(chooser) : chooser.exec();
  if (answer != QDialog::Accepted) {
    return false;
  }
  const QString subdir = chooser.selectedSubdir();
  // The company's folder name comes from the other product's table: only a
  // plain subfolder of the installation is taken.
  if (!IsPlainFolderName(subdir)) {
    return false;
  }
  // False can mean a cancelled choice as well as what CopyBasicTables reports, so the caller
  // cannot tell the two apart.
  return CopyBasicTables(folder + QLatin1Char('/') + subdir, CompanyFolderOf(CompanySubfolder));
}
