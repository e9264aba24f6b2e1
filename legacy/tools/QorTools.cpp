/*
 * Runs a modal window that opens a table or an SQL statement in one grid, executes statements, and
 * keeps them in a history and in query files. The path text is resolved by PathDatabase to one of
 * three given connections or to a folder's data.sqlite, and Open then loads Table or Query from
 * it. The cbSql check box decides which of the two the grid, navigator and status bar show.
 * Folders, tables and indexes are picked in a second window, used in the order Prepare, run,
 * Result. Datasets must let go of the folder connection before it is removed, which both
 * PathDatabase and the destructor see to.
 */
#include "QorTools.h"
#include "GlobalUFiles.h"

#include "DataSetTableModel.h"
#include "DataSource.h"
#include "FindFirstNextAdv.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "QorDBNavigator.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "UStatusBarSec.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace Internal::QorToolsImpl {

const QString queryFilter = QStringLiteral("Заявки (*.usq);;Всички файлове (*.*)");

bool ctrlEnter(QEvent* event)
{
  if (event->type() != QEvent::KeyPress)
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Key_Return is the main key and Key_Enter the one on the keypad; either counts, and further
  // modifiers beside Ctrl do not matter.
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier);
}

} // namespace Internal::QorToolsImpl

namespace Legacy {

using namespace Internal::QorToolsImpl;

// ---- the choice window ----

TToolsChForm::TToolsChForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("ToolsChForm"));
  Folders = new QFileSystemModel(this);
  Folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  FolderList = new QTreeView(this);
  FolderList->setObjectName(QStringLiteral("DirectoryListBox1"));
  FolderList->setModel(Folders);
  // The file system model has four columns; size, type and date are hidden and the name stays.
  for (int c = 1; c < 4; ++c)
    FolderList->hideColumn(c);
  FolderList->setHeaderHidden(true);
  FileList = new QListWidget(this);
  FileList->setObjectName(QStringLiteral("FileListBox1"));
  IndexList = new QTreeWidget(this);
  IndexList->setObjectName(QStringLiteral("IndexList"));
  IndexList->setRootIsDecorated(false);
  IndexList->setHeaderLabels({QStringLiteral("Индекс"), QStringLiteral("Полета")});
  ChooseButton = new QPushButton(QStringLiteral("Избор"), this);
  ChooseButton->setObjectName(QStringLiteral("ChooseBtn"));
  CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
  CancelButton->setObjectName(QStringLiteral("CancelBtn"));
  connect(ChooseButton, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(ChooseButton);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(FileList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(IndexList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  // The lists take the key presses while they have the focus, so the filter sits on them to let
  // Ctrl+Enter accept the window.
  for (QWidget* w : std::initializer_list<QWidget*>{FolderList, FileList, IndexList})
    w->installEventFilter(this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ChooseButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FolderList, 1);
  layout->addWidget(FileList, 1);
  layout->addWidget(IndexList, 1);
  layout->addLayout(buttons);
  resize(480, 420);
}

// Must run before the window is shown: it sets which list is visible and, through mode_, how
// Result reads the choice. The window is used again for later choices, so the list being filled is
// emptied first.
void TToolsChForm::Prepare(Mode mode, const QString& folder, const QStringList& tables,
                           const QList<TTableIndex>& indexes)
{
  mode_ = mode;
  FolderList->setVisible(mode == FolderMode);
  FileList->setVisible(mode == TableMode);
  IndexList->setVisible(mode == IndexFieldsMode || mode == IndexNameMode);
  switch (mode) {
  case FolderMode: {
    setWindowTitle(QStringLiteral("Избор на директория"));
    Folders->setRootPath(QDir::rootPath());
    // An empty path counts as the current directory for QDir and would pass exists(), hence the
    // separate isEmpty test. A folder that is empty or missing starts the tree at the current
    // directory.
    const QString start = QDir(folder).exists() && !folder.isEmpty() ? folder : QDir::currentPath();
    FolderList->setCurrentIndex(Folders->index(start));
    FolderList->scrollTo(FolderList->currentIndex());
    break;
  }
  case TableMode:
    setWindowTitle(QStringLiteral("Избор на таблица"));
    FileList->clear();
    FileList->addItems(tables);
    break;
  case IndexFieldsMode:
  case IndexNameMode:
    setWindowTitle(QStringLiteral("Избор на индекс"));
    indexes_ = indexes;
    IndexList->clear();
    for (const TTableIndex& index : indexes)
      IndexList->addTopLevelItem(new QTreeWidgetItem({index.name, index.fields}));
    // The first index is made current, so accepting at once already gives a result.
    if (IndexList->topLevelItemCount() > 0)
      IndexList->setCurrentItem(IndexList->topLevelItem(0));
    // Each column as wide as its widest value.
    IndexList->resizeColumnToContents(0);
    IndexList->resizeColumnToContents(1);
    break;
  }
}

// Read after the window was accepted. An empty string means that nothing was chosen in the table
// or index list.
QString TToolsChForm::Result() const
{
  switch (mode_) {
  case FolderMode:
    return Folders->filePath(FolderList->currentIndex());
  case TableMode:
    return FileList->currentItem() ? TableNameOfFile(FileList->currentItem()->text()) : QString();
  case IndexFieldsMode:
  case IndexNameMode: {
    const QTreeWidgetItem* item = IndexList->currentItem();
    if (!item)
      return QString();
    // Column 0 holds the name and column 1 the fields: an index IX1 over A;B gives "A;B" in
    // IndexFieldsMode and "IX1" in IndexNameMode.
    return item->text(mode_ == IndexFieldsMode ? 1 : 0);
  }
  }
  return QString();
}

bool TToolsChForm::eventFilter(QObject* watched, QEvent* event)
{
  if (ctrlEnter(event)) {
    accept();
    // True keeps the key from the list, which would otherwise handle it as well.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- the tool window ----

TToolsForm::TToolsForm(const QSqlDatabase& main, const QSqlDatabase& exe, const QSqlDatabase& temp, QWidget* parent)
    : QDialog(parent), main_(main), exe_(exe), temp_(temp)
{
  setObjectName(QStringLiteral("ToolsForm"));
  setWindowTitle(QStringLiteral("Помощна"));
  // The table may be edited in the grid, the result of a statement may not.
  Table.readOnly = false;
  Query.readOnly = true;
  edPath = new QLineEdit(this);
  edPath->setObjectName(QStringLiteral("edPath"));
  edPath->setToolTip(QStringLiteral("Alias"));
  edTable = new QLineEdit(this);
  edTable->setObjectName(QStringLiteral("edTable"));
  edTable->setToolTip(QStringLiteral("Име на база от данните на програмата"));
  edIndexFields = new QLineEdit(this);
  edIndexFields->setObjectName(QStringLiteral("edIndexFields"));
  edIndexFields->setToolTip(QStringLiteral("Полета за индекс"));
  edIndexName = new QLineEdit(this);
  edIndexName->setObjectName(QStringLiteral("edIndexName"));
  edIndexName->setToolTip(QStringLiteral("Полета за индекс"));
  btnOpen = new QPushButton(QStringLiteral("Отвори"), this);
  btnClose = new QPushButton(QStringLiteral("Затвори"), this);
  btnExecute = new QPushButton(QStringLiteral("Изпълни"), this);
  cbSql = new QCheckBox(QStringLiteral("SQL Заявка"), this);
  cbSql->setObjectName(QStringLiteral("cbSql"));
  btnBack = new QToolButton(this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnBack->setArrowType(Qt::LeftArrow);
  btnBack->setEnabled(false);
  btnForward = new QToolButton(this);
  btnForward->setObjectName(QStringLiteral("btnForward"));
  btnForward->setArrowType(Qt::RightArrow);
  btnForward->setEnabled(false);
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  // Keys arrive at the edit itself but mouse presses at its viewport, so eventFilter has to be
  // installed on both.
  Memo1->installEventFilter(this);
  Memo1->viewport()->installEventFilter(this);

  PathMenu = new QMenu(this);
  PathMenu->addAction(QStringLiteral("Данни при \"ехе\""), this, [this] { ChoosePath(0); });
  PathMenu->addAction(QStringLiteral("Главни данни"), this, [this] { ChoosePath(1); });
  PathMenu->addAction(QStringLiteral("Временни данни"), this, [this] { ChoosePath(2); });
  PathMenu->addAction(QStringLiteral("Избор на директория"), this, [this] { ChoosePath(3); });
  TableMenu = new QMenu(this);
  TableMenu->addAction(QStringLiteral("Избор на таблица"), this, [this] { ChooseTable(); });
  IndexMenu = new QMenu(this);
  SqlMenu = new QMenu(this);
  SqlMenu->addAction(QStringLiteral("Запис на заявка"), this, [this] { SaveQuery(); });
  SqlMenu->addAction(QStringLiteral("Зареждане на заявка"), this, [this] { LoadQuery(); });
  for (QWidget* w : std::initializer_list<QWidget*>{edPath, edTable, edIndexFields, edIndexName, cbSql}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  connect(edPath, &QWidget::customContextMenuRequested, this, [this](QPoint p) { PathMenu->exec(edPath->mapToGlobal(p)); });
  connect(edTable, &QWidget::customContextMenuRequested, this,
          [this](QPoint p) { TableMenu->exec(edTable->mapToGlobal(p)); });
  connect(edIndexFields, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
    QMenu menu;
    menu.addAction(QStringLiteral("Избор на индекс"), this, [this] { ChooseIndex(TToolsChForm::IndexFieldsMode); });
    menu.exec(edIndexFields->mapToGlobal(p));
  });
  connect(edIndexName, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
    QMenu menu;
    menu.addAction(QStringLiteral("Избор на индекс"), this, [this] { ChooseIndex(TToolsChForm::IndexNameMode); });
    menu.exec(edIndexName->mapToGlobal(p));
  });
  IndexMenu->addAction(QStringLiteral("Избор на индекс"), this, [this] { ChooseIndex(TToolsChForm::IndexFieldsMode); });
  connect(cbSql, &QWidget::customContextMenuRequested, this, [this](QPoint p) { SqlMenu->exec(cbSql->mapToGlobal(p)); });

  // Enter in the table name means the table, even while a statement is shown. cbSql must be
  // cleared before Open, which reads it to choose its branch.
  connect(edTable, &QLineEdit::returnPressed, this, [this] {
    if (Table.active())
      Table.close();
    cbSql->setChecked(false);
    Open();
  });
  connect(btnOpen, &QPushButton::clicked, this, &TToolsForm::Open);
  connect(btnClose, &QPushButton::clicked, this, &TToolsForm::CloseShown);
  connect(btnExecute, &QPushButton::clicked, this, &TToolsForm::Execute);
  connect(btnBack, &QToolButton::clicked, this, &TToolsForm::Back);
  connect(btnForward, &QToolButton::clicked, this, &TToolsForm::Forward);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
  // Moves the grid to the other dataset, then hands its data source to the navigator and status
  // bar so that all three stay on the same one. These widgets are created further down, so nothing
  // may toggle cbSql before that.
  connect(cbSql, &QCheckBox::toggled, this, [this](bool on) { QorDBGrid1->SetDataSet(on ? static_cast<DataSet*>(&Query) : &Table);
    QorDBGrid1->SetColumns({});
    DBNavigator1->SetDataSource(QorDBGrid1->Model()->dataSource());
    UStatusBarSec1->SetDataSource(QorDBGrid1->Model()->dataSource());
  });
  // Typing is reported to the history; text put in by showEntry is not, since stepping through the
  // history would then count as an edit.
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_)
      return;
    History.TextChanged();
    btnBack->setEnabled(History.BackEnabled());
  });

  QorDBGrid1 = new TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetNewMultiSelect(true);
  QorDBGrid1->SetDataSet(&Table);
  FindFirstNextAdv1 = new TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid1);
  DBNavigator1 = new TQorDBNavigator(this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  DBNavigator1->SetDataSource(QorDBGrid1->Model()->dataSource());
  // Deleting from the navigator goes through the grid.
  DBNavigator1->onDelete = [this] { QorDBGrid1->DeleteCurrent(); };
  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->SetDataSource(QorDBGrid1->Model()->dataSource());
  ChForm = new TToolsChForm(this);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("Път"), this), 0, 0);
  fields->addWidget(edPath, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("Таблица"), this), 1, 0);
  fields->addWidget(edTable, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("Индекс\nполета"), this), 2, 0);
  fields->addWidget(edIndexFields, 2, 1);
  fields->addWidget(new QLabel(QStringLiteral("Индекс"), this), 3, 0);
  fields->addWidget(edIndexName, 3, 1);
  auto* actions = new QHBoxLayout;
  actions->addWidget(btnOpen);
  actions->addWidget(btnClose);
  actions->addWidget(btnExecute);
  actions->addStretch();
  fields->addLayout(actions, 4, 0, 1, 2);
  auto* rightTop = new QHBoxLayout;
  rightTop->addWidget(cbSql);
  rightTop->addWidget(btnBack);
  rightTop->addWidget(btnForward);
  rightTop->addStretch();
  rightTop->addWidget(btnExit);
  auto* right = new QVBoxLayout;
  right->addLayout(rightTop);
  right->addWidget(Memo1, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(fields, 2);
  top->addLayout(right, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FindFirstNextAdv1);
  layout->addWidget(DBNavigator1);
  layout->addWidget(QorDBGrid1, 1);
  layout->addWidget(UStatusBarSec1);
  resize(1000, 700);
}

// The widgets bound to the datasets are deleted by hand, the grid last because the others use it
// or its data source. Left to QDialog they would go only after Table and Query, which are members,
// had been destroyed.
TToolsForm::~TToolsForm()
{
  closeBoth();
  delete UStatusBarSec1;
  delete DBNavigator1;
  delete FindFirstNextAdv1;
  delete QorDBGrid1;
  // removeDatabase needs every copy of the connection handle gone, so the datasets give up theirs
  // first.
  Table.setConnection(QSqlDatabase());
  Query.setConnection(QSqlDatabase());
  if (!folderConnection_.isEmpty()) {
    // The handle is a temporary that ends with this statement, so none is left for the removal;
    // false keeps the lookup from opening the connection.
    QSqlDatabase::database(folderConnection_, false).close();
    QSqlDatabase::removeDatabase(folderConnection_);
  }
}

// Turns the path text into a connection: the name of a given connection, matched exactly, else a
// folder. Throws EQorDatabaseError when neither gives data. Naming another folder takes the
// connection away from Table and Query, so callers set it on their dataset afterwards.
QSqlDatabase TToolsForm::PathDatabase()
{
  const QString path = edPath->text().trimmed();
  for (const QSqlDatabase& db : {exe_, main_, temp_})
    if (db.isValid() && !path.isEmpty() && db.connectionName() == path)
      return db;
  // A folder: its data.sqlite over a connection of the window's own.
  const QString file = QDir(path).filePath(QStringLiteral("data.sqlite"));
  if (!folderConnection_.isEmpty()) {
    QSqlDatabase db = QSqlDatabase::database(folderConnection_, false);
    // The same folder again keeps its connection, and the datasets on it are left alone.
    if (db.databaseName() == file)
      return db;
    // Both datasets and the local handle let go before the removal, because Qt warns about a
    // connection still in use and its queries stop working.
    Table.setConnection(QSqlDatabase());
    Query.setConnection(QSqlDatabase());
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(folderConnection_);
    folderConnection_.clear();
  }
  // The file is tested first because SQLite would create a missing one on opening instead of
  // failing.
  if (path.isEmpty() || !QFileInfo(file).isFile())
    throw EQorDatabaseError(QStringLiteral("Няма данни в \"%1\".").arg(path));
  // Connection names are shared by the whole process and addDatabase replaces one of the same
  // name, so each gets a fresh unique name.
  folderConnection_ = QStringLiteral("tools-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), folderConnection_);
  db.setDatabaseName(file);
  if (!db.open())
    throw EQorDatabaseError(QStringLiteral("Няма данни в \"%1\".").arg(path), db.lastError().text());
  return db;
}

// Resolves names in the same way as PathDatabase, but gives a folder and opens nothing. Other text
// is returned as typed, so callers must check that it exists.
QString TToolsForm::PathFolder() const
{
  const QString path = edPath->text().trimmed();
  for (const QSqlDatabase& db : {exe_, main_, temp_})
    if (db.isValid() && !path.isEmpty() && db.connectionName() == path)
      return DatabaseFolder(db);
  return path;
}

// Closes only the dataset that cbSql selects; the other one keeps its state.
void TToolsForm::CloseShown()
{
  DataSet* shown = cbSql->isChecked() ? static_cast<DataSet*>(&Query) : &Table;
  if (shown->active())
    shown->close();
}

// Items 0 to 2 take the name of a given connection, which PathDatabase later recognises; any other
// asks for a folder. Cancelling leaves the path and the open data as they were.
void TToolsForm::ChoosePath(int item)
{
  QString text;
  switch (item) {
  case 0: text = exe_.connectionName(); break;
  case 1: text = main_.connectionName(); break;
  case 2: text = temp_.connectionName(); break;
  default:
    ChForm->Prepare(TToolsChForm::FolderMode, PathFolder(), {}, {});
    // When runChoice is set it stands in for exec() and must return a dialog code in the same way.
    if ((runChoice ? runChoice(*ChForm) : ChForm->exec()) != QDialog::Accepted)
      return;
    text = ChForm->Result();
    break;
  }
  edPath->setText(text);
  // The rows on show came from the former path, so they are closed; nothing opens until Open is
  // called.
  CloseShown();
}

void TToolsForm::ChooseTable()
{
  const QString folder = PathFolder();
  // No message here: without an existing folder there is nothing to list.
  if (folder.isEmpty() || !QDir(folder).exists())
    return;
  QStringList tables;
  try {
    tables = ReadTableNames(PathDatabase());
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return;
  }
  ChForm->Prepare(TToolsChForm::TableMode, folder, tables, {});
  if ((runChoice ? runChoice(*ChForm) : ChForm->exec()) != QDialog::Accepted)
    return;
  const QString name = ChForm->Result();
  // Accepted with no table selected; the name in the edit is kept.
  if (name.isEmpty())
    return;
  edTable->setText(name);
  CloseShown();
}

// The indexes are those of the table named in edTable, which need not be open. A failure to reach
// the database or read them gives one fixed message.
void TToolsForm::ChooseIndex(int mode)
{
  QList<TTableIndex> indexes;
  try {
    indexes = ReadTableIndexes(PathDatabase(), edTable->text().trimmed());
  } catch (const std::exception&) {
    ShowErrorMsg(QStringLiteral("Не може да се намерят индексите на таблицата!"));
    return;
  }
  if (indexes.isEmpty()) {
    MessageDlgQor(QStringLiteral("Таблицата няма индекси!"), mtInformation, mbOK, 0);
    return;
  }
  // Any value other than IndexNameMode is taken as the choice of fields.
  const auto m = mode == TToolsChForm::IndexNameMode ? TToolsChForm::IndexNameMode : TToolsChForm::IndexFieldsMode;
  ChForm->Prepare(m, QString(), {}, indexes);
  if ((runChoice ? runChoice(*ChForm) : ChForm->exec()) != QDialog::Accepted)
    return;
  if (m == TToolsChForm::IndexFieldsMode) {
    edIndexFields->setText(ChForm->Result());
    // Only one of the two edits may be filled: Open looks at the fields first, so old fields would
    // hide a newly chosen name.
    edIndexName->clear();
  } else {
    edIndexName->setText(ChForm->Result());
    edIndexFields->clear();
  }
}

QStringList TToolsForm::StatementLines() const
{
  QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
  // Splitting an empty text gives one empty line; an empty statement is to be an empty list
  // instead.
  if (lines.size() == 1 && lines.first().isEmpty())
    lines.clear();
  return lines;
}

// Stores the path with the statement, so that stepping back restores both, and then updates both
// buttons from the history.
void TToolsForm::recordStatement()
{
  History.Record(edPath->text(), StatementLines());
  btnForward->setEnabled(History.ForwardEnabled());
  btnBack->setEnabled(History.BackEnabled());
}

// Loads the dataset chosen by cbSql. In both branches the old data is closed first, then
// connection and text or table are set, and the grid is attached again whether the opening
// succeeds or not.
void TToolsForm::Open()
{
  try {
    if (cbSql->isChecked()) {
      if (Query.active())
        Query.close();
      Query.setConnection(PathDatabase());
      Query.commandText = Memo1->toPlainText();
      Query.clearFields(); // each statement brings its own columns
      // The grid is taken off while the dataset opens and its columns change; on failure it is put
      // back before the error goes on to be shown.
      QorDBGrid1->SetDataSet(nullptr);
      try {
        Query.open();
      } catch (...) {
        QorDBGrid1->SetDataSet(&Query);
        throw;
      }
      QorDBGrid1->SetDataSet(&Query);
      QorDBGrid1->SetColumns({});
      DBNavigator1->SetDataSource(QorDBGrid1->Model()->dataSource());
      UStatusBarSec1->SetDataSource(QorDBGrid1->Model()->dataSource());
      // Reached only after a successful opening, unlike in Execute, which records before it runs
      // the statement.
      recordStatement();
      return;
    }
    // Without a table name nothing happens and an open table stays open.
    if (edTable->text().trimmed().isEmpty())
      return;
    if (Table.active())
      Table.close();
    QSqlDatabase db = PathDatabase();
    Table.setConnection(db);
    Table.tableName = edTable->text().trimmed();
    // Cleared so that nothing set for the former table carries over to this one.
    Table.updateTable.clear();
    Table.keyFields.clear();
    // The order: the index fields, else the fields of the named index, else none.
    QString order;
    if (!edIndexFields->text().trimmed().isEmpty()) {
      order = edIndexFields->text().trimmed();
    } else if (!edIndexName->text().trimmed().isEmpty()) {
      const QString name = edIndexName->text().trimmed();
      for (const TTableIndex& index : ReadTableIndexes(db, Table.tableName))
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
          order = index.fields;
      if (order.isEmpty())
        throw EQorDatabaseError(QStringLiteral("Няма индекс \"%1\".").arg(name));
    }
    // The table takes its order fields separated by ";": "A,B" becomes "A;B".
    Table.indexFieldNames = order.replace(QLatin1Char(','), QLatin1Char(';'));
    Table.clearFields(); // each table brings its own columns
    QorDBGrid1->SetDataSet(nullptr);
    try {
      Table.open();
    } catch (...) {
      QorDBGrid1->SetDataSet(&Table);
      throw;
    }
    QorDBGrid1->SetDataSet(&Table);
    QorDBGrid1->SetColumns({});
    DBNavigator1->SetDataSource(QorDBGrid1->Model()->dataSource());
    UStatusBarSec1->SetDataSource(QorDBGrid1->Model()->dataSource());
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

// Runs the text as it stands and reports only success or failure; rows a statement may return are
// not shown. It is recorded first, so a failing statement can still be found in the history and
// corrected.
void TToolsForm::Execute()
{
  recordStatement();
  try {
    // An open result is closed before the statement runs on the database it may be reading.
    if (Query.active())
      Query.close();
    QSqlDatabase db = PathDatabase();
    QSqlQuery q(db);
    if (!q.exec(Memo1->toPlainText())) {
      ShowErrorMsg(QStringLiteral("Заявката не може да се изпълни!"), q.lastError().text());
      return;
    }
  } catch (const EQorException& e) {
    ShowErrorMsg(QStringLiteral("Заявката не може да се изпълни!"), e.message() + QLatin1Char('\n') + e.details());
    return;
  }
  MessageDlgQor(QStringLiteral("Заявката се изпълни успешно!"), mtInformation, mbOK, 0);
}

// Puts a history entry back into the edits. With no entry the texts stay as they are, but both
// buttons are still refreshed.
void TToolsForm::showEntry(const std::optional<TQueryHistory::Entry>& entry)
{
  if (entry) {
    // Set around setPlainText because that emits textChanged at once, and the handler must not
    // take it for typing.
    showing_ = true;
    edPath->setText(entry->path);
    Memo1->setPlainText(entry->statement.join(QLatin1Char('\n')));
    showing_ = false;
  }
  btnBack->setEnabled(History.BackEnabled());
  btnForward->setEnabled(History.ForwardEnabled());
}

void TToolsForm::Back() { showEntry(History.Back()); }
void TToolsForm::Forward() { showEntry(History.Forward()); }

void TToolsForm::SaveQuery()
{
  const QStringList statement = StatementLines();
  if (!StatementHasText(statement)) {
    ShowErrorMsg(QStringLiteral("Заявката не може да се запише!"));
    return;
  }
  // When askQueryFile is set it replaces the file dialogs, with true for saving and false for
  // loading. An empty name means cancelled.
  QString file = askQueryFile ? askQueryFile(true)
                              : QFileDialog::getSaveFileName(this, QString(), SaveDialogPath(), queryFilter);
  if (file.isEmpty())
    return;
  // "q1" becomes "q1.usq", while "q1.txt" keeps its own suffix.
  if (QFileInfo(file).suffix().isEmpty())
    file += QStringLiteral(".usq");
  if (!SaveQueryFile(file, edPath->text(), statement))
    ShowErrorMsg(QStringLiteral("Заявката не може да се запише!"));
}

// Fills in the path and statement of a query file without running it. The text is set outside
// showing_, so the history treats it like typing.
void TToolsForm::LoadQuery()
{
  const QString file = askQueryFile ? askQueryFile(false)
                                    : QFileDialog::getOpenFileName(this, QString(), QString(), queryFilter);
  if (file.isEmpty())
    return;
  QString path;
  QStringList statement;
  if (!LoadQueryFile(file, path, statement))
    return;
  edPath->setText(path);
  Memo1->setPlainText(statement.join(QLatin1Char('\n')));
}

// Serves the statement edit: Ctrl+E opens the text as a query, Ctrl with the right button brings
// up the query file menu. Both return true, so the edit does not see these events; all others go
// on to QDialog.
bool TToolsForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == Memo1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+E whatever the keyboard layout: by the key's position, not its letter.
    // (X11 key code 26 is the E key; Cyrillic layouts give Е there.)
    const bool e = key->key() == Qt::Key_E || key->key() == 0x0415 || key->nativeScanCode() == 26;
    if ((key->modifiers() & Qt::ControlModifier) && e) {
      // Closed before cbSql is set, since toggling it attaches the grid to Query, which would
      // otherwise still hold the former result.
      if (Query.active())
        Query.close();
      cbSql->setChecked(true);
      Open();
      return true;
    }
  }
  // The viewport is the watched object here, with the position taken from the mouse event in
  // screen coordinates as popup needs.
  if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::ControlModifier)) {
      SqlMenu->popup(mouse->globalPosition().toPoint());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TToolsForm::closeBoth()
{
  if (Table.active())
    Table.close();
  if (Query.active())
    Query.close();
}

// Accepting, rejecting and closing the window all end here, so both datasets are closed before
// exec() returns. The destructor closes them again for a window that was never run.
void TToolsForm::done(int result)
{
  closeBoth();
  QDialog::done(result);
}

// Blocks until the window is closed. The window lives on the stack, so its datasets and folder
// connection end with this call, while the three program connections passed in are not closed by
// it.
void TQorTools::Execute(QWidget* parent)
{
  TToolsForm form(DatabaseMain, DatabaseExe, DatabaseTemp, parent);
  form.setWindowState(Qt::WindowMaximized);
  form.exec();
}

} // namespace Legacy
