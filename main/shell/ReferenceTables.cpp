#include "ReferenceTables.h"

#include "CompanyUpgrade.h"
#include "DataModules.h"
#include "SqlHelpers.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace Internal::ReferenceTables {

CodeTreeNode nodeOf(const CodeTreeRow& row, int parent)
{
  return CodeTreeNode{row.id, row.code, row.name, row.code + QStringLiteral("   ") + row.name, parent};
}

CodeTreeNode root(const QString& caption) { return CodeTreeNode{0, QStringLiteral("0"), QString(), caption, -1}; }

} // namespace Internal::ReferenceTables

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
  for (int i = 1; i < nodes.size(); ++i) {
    if (nodes[i].id == id) {
      return i;
    }
  }
  return -1;
}

int CopyMinOsigDohPeriod(const QSqlDatabase& db, int period)
{
  SqlTransaction transaction(db);
  const QVariant fromDate = SqlScalar(db, QStringLiteral("select \"FromDate\" from \"PeriodMOD\" where \"PeriodMOD\" = ?"), {period});
  const QString dateText = QDate::fromString(fromDate.toString(), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
  ExecSql(db, QStringLiteral("insert into \"PeriodMOD\" (\"FromDate\", \"Comment\") values (?, ?)"),
          {fromDate, QStringLiteral("Копие на ") + dateText});
  const int copy = SqlScalar(db, QStringLiteral("select last_insert_rowid()")).toInt();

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
    ExecSql(db,
            QStringLiteral("insert into \"EconomActivity\" (\"MinOsigDoh\", \"PeriodMOD\", \"Code\", \"Name\") "
                           "select ?, ?, \"Code\", \"Name\" from \"EconomActivity\" where \"MinOsigDoh\" = ? "
                           "order by \"EconomActivity\""),
            {newIncome, copy, income});
  }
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
  for (const char* table : {"MinOsigDoh", "Professions", "EconomActivity", "PeriodMOD"}) {
    ExecSql(db, QStringLiteral("delete from %1 where \"PeriodMOD\" = ?").arg(QuoteIdent(QLatin1String(table))), {period});
  }
  transaction.commit();
}

void DeleteMinOsigDohRow(const QSqlDatabase& db, int minOsigDoh)
{
  SqlTransaction transaction(db);
  ExecSql(db, QStringLiteral("delete from \"EconomActivity\" where \"MinOsigDoh\" = ?"), {minOsigDoh});
  ExecSql(db, QStringLiteral("delete from \"MinOsigDoh\" where \"MinOsigDoh\" = ?"), {minOsigDoh});
  transaction.commit();
}

TKrnDCh::TKrnDCh(const QString& tolvenFolder, QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("KrnDCh"));
  setWindowTitle(QStringLiteral("Tolven 2 - данни"));
  QorDBGrid1 = new QTreeWidget(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->setRootIsDecorated(false);
  QorDBGrid1->setHeaderLabels({QStringLiteral("Фирма"), QStringLiteral("Данни")});
  QorDBGrid1->setColumnWidth(0, 320);
  const QString file = DataFileOf(tolvenFolder);
  if (QFileInfo(file).isFile()) {
    ScopedSqlite tolven(file, true);
    if (tolven.isOpen()) {
      QSqlQuery q(tolven.db());
      if (q.exec(QStringLiteral("select \"Name\", \"Subdir\" from \"Firmi\" where \"tinst\" = 0"))) {
        while (q.next()) {
          QorDBGrid1->addTopLevelItem(new QTreeWidgetItem({q.value(0).toString(), q.value(1).toString()}));
        }
      }
    }
  }
  if (QorDBGrid1->topLevelItemCount() > 0) {
    QorDBGrid1->setCurrentItem(QorDBGrid1->topLevelItem(0));
  }
  auto* choose = new QPushButton(QStringLiteral("Избор"), this);
  choose->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(choose, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(QorDBGrid1, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(choose);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(QorDBGrid1);
  layout->addLayout(buttons);
  resize(520, 400);
}

QString TKrnDCh::selectedSubdir() const
{
  const QTreeWidgetItem* item = QorDBGrid1->currentItem();
  return item ? item->text(1).trimmed() : QString();
}

bool CopyBasicTablesFromTolven(const TolvenCopySeams& seams)
{
  QString folder = QDir::cleanPath(ProgramFolder + QStringLiteral("/.."));
  while (!QFileInfo(folder + QStringLiteral("/Tolven2.exe")).isFile()) {
    folder = seams.askFolder ? seams.askFolder()
                             : QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Задайте пътя до Tolven2.exe"),
                                                                 folder);
    if (folder.isEmpty()) {
      return false;
    }
  }
  TKrnDCh chooser(folder);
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
  return CopyBasicTables(folder + QLatin1Char('/') + subdir, CompanyFolderOf(CompanySubfolder));
}
