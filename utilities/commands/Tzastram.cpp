/*
 * Shows the table of named commands in a grid dialog and runs the current row. The constructor
 * opens the folder's database, makes sure the table exists, binds grid, navigator, search and
 * status bar to one dataset, and opens it last. Run fills the row's text through
 * FillZastraCommand, with AskZastraValue as its prompt, closes the table, hands the launch to
 * StartZastraCommand and then reopens the table on the same record number. The widgets hold on to
 * the dataset, so the destructor has to remove them first.
 */
#include "Tzastram.h"
#include "SqlErrors.h"

#include "DataSetTableModel.h"
#include "FindFirstNextAdv.h"
#include "FolderDatabase.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "QorDBNavigator.h"
#include "QorException.h"
#include "UStatusBarSec.h"
#include "ZastraCommand.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

// Runs at each opening of the window; IF NOT EXISTS leaves a table that is already there, with its
// rows, untouched. SQLite does not enforce the VARCHAR lengths, and the constructor repeats the
// same 30 and 100 on the dataset's fields.
void CreateZastraTable(const QSqlDatabase& db)
{
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"ZASTRA\" (\"ZASTRA\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "\"Name\" VARCHAR(30), \"Com\" VARCHAR(100))"))) {
    throw SqlFailure(q.lastError(), QStringLiteral("Грешка при работа с базата данни."));
  }
}

// An empty answer and a cancelled one differ: OK on an empty edit returns an empty string, which
// is filled into the command, while Cancel returns nullopt, which abandons it.
std::optional<QString> AskZastraValue(const QString& label)
{
  if (ScriptedAnswers::hasAnswer()) {
    QString text;
    // The label selects the scripted answer, so a script has to match the full prompt text; a
    // result other than mrOk counts as Cancel.
    if (ScriptedAnswers::takeFor(label, &text) != mrOk) {
      return std::nullopt;
    }
    return text;
  }
  QDialog form(QApplication::activeWindow());
  form.setObjectName(QStringLiteral("Tintext"));
  form.setWindowTitle(QStringLiteral("Въведете информацията"));
  auto* caption = new QLabel(label, &form);
  // The label carries characters taken from the command line, so it must not be interpreted as
  // rich text.
  caption->setTextFormat(Qt::PlainText);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  auto* edit = new QLineEdit(&form);
  edit->setObjectName(QStringLiteral("Edit1"));
  auto* buttons = new QDialogButtonBox(&form);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(caption);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  if (form.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return edit->text();
}

Tzastram::Tzastram(const QString& folder, bool canEdit, int operatorId, QWidget* parent)
    : QDialog(parent), folder_(folder), canEdit_(canEdit), operatorId_(operatorId)
{
  setObjectName(QStringLiteral("zastram"));
  setWindowTitle(QStringLiteral("Външни команди"));
  resize(640, 420);
  database_ = std::make_unique<FolderDatabase>(folder, QStringLiteral("zastraexe"));
  CreateZastraTable(database_->db());

  table_ = std::make_unique<SqlTableDataSet>(database_->db());
  table_->name = QStringLiteral("Table1");
  table_->tableName = QStringLiteral("ZASTRA");
  table_->updateTable = QStringLiteral("ZASTRA");
  table_->keyFields = QStringLiteral("ZASTRA");
  // The key stays hidden but has to be a field, because keyFields names it.
  table_->addField(QStringLiteral("ZASTRA"), FieldType::AutoInc)->visible = false;
  table_->addField(QStringLiteral("Name"), FieldType::String, 30)->setDisplayLabel(QStringLiteral("Име на команда"));
  Field* com = table_->addField(QStringLiteral("Com"), FieldType::String, 100);
  com->setDisplayLabel(QStringLiteral("Команда"));
  com->setDisplayWidth(50);
  // Users without the edit right see the names only; Run still reads Com, since the field exists
  // even when hidden.
  com->visible = canEdit_;
  table_->readOnly = !canEdit_;

  QorDBGrid1 = new Legacy::TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetDataSet(table_.get());
  QorDBGrid1->SetReadOnly(!canEdit_);
  DBNavigator1 = new TQorDBNavigator(table_.get(), canEdit_ ? TQorDBNavigator::AllButtons : TQorDBNavigator::BrowseButtons,
                                     this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  DBNavigator1->SetHints({QStringLiteral("Първи запис"), QStringLiteral("Предишен запис"), QStringLiteral("Следващ запис"),
                          QStringLiteral("Последен запис"), QStringLiteral("Добавяне запис"),
                          QStringLiteral("Изтриване запис"), QStringLiteral("Редакция запис"),
                          QStringLiteral("Запис на диска"), QStringLiteral("Отказ от корекциите"),
                          QStringLiteral("Опресняване")});
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid1);
  btnRun = new QPushButton(QStringLiteral("Изпълнение"), this);
  btnRun->setObjectName(QStringLiteral("btnRun"));
  // In a QDialog buttons are auto-default, so Enter could press this one and start a command.
  btnRun->setAutoDefault(false);
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  btnExit->setAutoDefault(false);
  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->SetDataSource(QorDBGrid1->Model()->dataSource());

  auto* bar = new QHBoxLayout;
  bar->addWidget(DBNavigator1);
  bar->addWidget(FindFirstNextAdv1);
  bar->addStretch();
  bar->addWidget(btnRun);
  bar->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(QorDBGrid1, 1);
  layout->addWidget(UStatusBarSec1);

  connect(btnRun, &QPushButton::clicked, this, [this] { Run(); });
  connect(QorDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Run(); });
  // Escape closes the window (QDialog's own reject).
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

  StoreForm1 = new Legacy::TStoreForm(this);
  // The soXxx constants are bit positions, not masks: an option of value n sets bit n.
  StoreForm1->SaveOptions = (1u << Legacy::soForm) | (1u << Legacy::soFields) | (1u << Legacy::soFindFirstNextAdv);
  StoreForm1->IniName = QStringLiteral("ZastraFP");
  StoreForm1->TableNames = QStringLiteral("FormPos1");
  // Has to come after the grid is created, since openTable sets the focus to it. Record 0 asks for
  // no particular row.
  openTable(0);
}

// Child widgets would otherwise be deleted by the QObject base, after the members are gone, and
// would outlive the dataset they show. The status bar and the search go before the grid they are
// attached to, and the dataset goes before database_, whose connection it uses.
Tzastram::~Tzastram()
{
  delete UStatusBarSec1;
  delete DBNavigator1;
  delete FindFirstNextAdv1;
  delete QorDBGrid1;
  table_->close();
  table_.reset();
}

// Not called by the constructor, so the host calls it once the window is built; done saves under
// the same operator.
void Tzastram::LoadFormState() { StoreForm1->Load(operatorId_); }

// Reached by btnExit and Escape through reject. An exception from checkBrowseMode or Save skips
// QDialog::done, so the window then stays open.
void Tzastram::done(int result)
{
  if (table_->active()) {
    table_->checkBrowseMode();
  }
  StoreForm1->Save(operatorId_);
  QDialog::done(result);
}

// Record numbers count from 1, and the row is found again by position, not by key. If record 5 was
// current and only 4 rows remain, setRecNo is skipped and the cursor stays where open left it.
void Tzastram::openTable(int recNo)
{
  table_->close();
  table_->open();
  if (recNo > 0 && recNo <= table_->recordCount()) {
    table_->setRecNo(recNo);
  }
  QorDBGrid1->setFocus();
}

void Tzastram::Run()
{
  if (!table_->active() || table_->isEmpty()) {
    return;
  }
  table_->checkBrowseMode();
  const QString line = table_->fieldByName(QStringLiteral("Com"))->asString();
  QString refusal;
  // Values are asked for while the table is still open and the window enabled, so Cancel needs no
  // cleanup. An empty refusal means the user cancelled, which passes without a message.
  const std::optional<ZastraLaunch> filled = FillZastraCommand(line, folder_, QorToday(), AskZastraValue, &refusal);
  if (!filled) {
    if (!refusal.isEmpty()) {
      MessageDlgQor(refusal, mtWarning, mbOK, 0);
    }
    return;
  }
  const ZastraLaunch& launch = *filled;
  // Counts the program, its arguments and one space between neighbours: "abc" with "d" and "ef"
  // gives 3+1+1+1+2 = 8. A length equal to the limit is accepted.
  if ((QStringList{launch.program} + launch.arguments).join(QLatin1Char(' ')).size() > ZastraMaxCommandLength) {
    MessageDlgQor(QStringLiteral("Командата е твърде дълга (над 1024 знака)!"), mtError, mbOK, 0);
    return;
  }
  // Must be read before close, as restore uses it to return to the row.
  const int recNo = table_->recNo();
  bool started = false;
  table_->close();
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Undoes the cursor, the disabling and the close together, on success and on exception alike.
  // Each setOverrideCursor needs its own restoreOverrideCursor, because Qt keeps these cursors on
  // a stack.
  auto restore = [&] {
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    openTable(recNo);
    raise();
    activateWindow();
  };
  try {
    started = StartZastraCommand(launch);
  } catch (...) {
    restore();
    throw;
  }
  // Comes before the message, so that it appears over an enabled window with the normal cursor.
  restore();
  if (!started) {
    MessageDlgQor(QStringLiteral("Командата не може да бъде стартирана!"), mtError, mbOK, 0);
  }
}
