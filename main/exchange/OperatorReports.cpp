/*
 * Lets an operator keep named reports in groups and run them with a period and person filter.
 * TFiddor shows the groups of one operator and, through the data set events of the group table,
 * the entries of the current group. Adding, editing and copying go through the TFiddors dialog,
 * which writes with SQL of its own, so TFiddor reopens its tables after an accepted dialog.
 * RunEntry hands the stored report number and the filter to a TVaziruv form. The edit right is
 * read once when the form is built and decides which of these commands work.
 */
#include "OperatorReports.h"

#include "CompanySchema.h"
#include "DataModules.h"
#include "DataSetTableModel.h"
#include "DeclrFormFrame.h"
#include "FindFirstNextAdv.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "CompCN.h"
#include "LegacyQorEdit.h"
#include "LegacyStoreForm.h"
#include "QorDateTimePicker.h"
#include "QorDBNavigator.h"
#include "QorDialogs.h"
#include "SqlHelpers.h"
#include "UStatusBarMD.h"
#include "UserReports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace Internal::OperatorReportsImpl {

// The operators of the program folder by name.
void fillOperators(QComboBox* combo, int current)
{
  combo->clear();
  QSqlQuery q = ExecSql(ProgramDatabase(), QStringLiteral("select \"Op\", \"Opname\" from \"dosts\" order by \"Opname\""));
  while (q.next()) {
    combo->addItem(q.value(1).toString(), q.value(0).toInt());
  }
  const int index = combo->findData(current);
  if (index < 0 && current != 0) {
    // An operator the list lacks (the service operator) is shown and kept.
    combo->addItem(QString::number(current), current);
  }
  // The search is repeated because the item may just have been added. Operator 0 that is not in
  // the list gives index -1, so nothing is selected.
  combo->setCurrentIndex(combo->findData(current));
}

} // namespace Internal::OperatorReportsImpl

// Add passes entry 0 and a group; Edit and Copy pass an entry and group 0, and the group is then
// taken from the entry's row. The combos are filled last because their content depends on the
// values read.
TFiddors::TFiddors(Mode mode, int entry, int group, QWidget* parent) : QDialog(parent), mode_(mode), entry_(entry)
{
  using namespace Internal::OperatorReportsImpl;
  setObjectName(QStringLiteral("Fiddors"));
  ComboOperator = new QComboBox(this);
  ComboOperator->setObjectName(QStringLiteral("ComboOperator"));
  ComboGroup = new QComboBox(this);
  ComboGroup->setObjectName(QStringLiteral("ComboGroup"));
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  // The same length as the Name field that TFiddor declares for the entries.
  EditName->setMaxLength(40);
  ComboReport = new QComboBox(this);
  ComboReport->setObjectName(QStringLiteral("ComboReport"));
  ComboType = new QComboBox(this);
  ComboType->setObjectName(QStringLiteral("ComboType"));
  ComboType->addItem(QStringLiteral("1"), 1);
  ComboType->addItem(QStringLiteral("2"), 2);
  ComboType->hide();
  BtnSave = new QPushButton(QStringLiteral("Запис"), this);
  BtnSave->setObjectName(QStringLiteral("BtnSave"));
  BtnSave->setToolTip(QStringLiteral("Изход с запис"));
  BtnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setToolTip(QStringLiteral("Изход без запис"));
  // accept is virtual, so the click reaches TFiddors::accept and saves before the dialog can
  // close.
  connect(BtnSave, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(BtnSave);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Оператор:"), ComboOperator);
  form->addRow(QStringLiteral("Група справки:"), ComboGroup);
  form->addRow(QStringLiteral("Име на справката:"), EditName);
  form->addRow(QStringLiteral("Справка:"), ComboReport);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnSave);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  // The entry's values (a copy starts from the current entry).
  int type = 1;
  // With no entry to read, the defaults are report number 1 of type 1 and an empty name.
  int nom = 1;
  QString name;
  if (entry_ != 0) {
    QSqlQuery q = ExecSql(CompanyDatabase(),
                          QStringLiteral("select \"Fiddor\", \"Name\", \"Tip\", \"Nom\", \"Smset\", \"Rs\", \"Nr\" "
                                         "from \"Fiddors\" where \"Fiddors\" = ?"),
                          {entry_});
    if (q.next()) {
      group = q.value(0).toInt();
      name = q.value(1).toString();
      // An entry without a type counts as type 1; a plain toInt would give 0 and list other
      // reports.
      type = q.value(2).isNull() ? 1 : q.value(2).toInt();
      nom = q.value(3).toInt();
      // The order is Tip, Smset, Rs, Nr, and Save() relies on these positions. Nom is left out
      // because the user chooses it in ComboReport.
      copied_ = {type, q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()};
    }
  }
  // The operator is derived from the group, so the dialog shows the group's owner even when
  // somebody else is logged in.
  const int op = SqlScalar(CompanyDatabase(), QStringLiteral("select \"Op\" from \"Fiddor\" where \"Fiddor\" = ?"), {group})
                     .toInt();
  fillOperators(ComboOperator, op);
  // The operator is chosen in a copy only; the groups stay those of the group's operator.
  ComboOperator->setEnabled(mode_ == Mode::Copy);
  fillGroups(op, group);
  EditName->setText(name);
  ComboType->setCurrentIndex(ComboType->findData(type));
  fillReports(type, nom);
}

void TFiddors::fillGroups(int op, int group)
{
  ComboGroup->clear();
  QSqlQuery q = ExecSql(CompanyDatabase(),
                        QStringLiteral("select \"Fiddor\", \"Name\" from \"Fiddor\" where \"Op\" = ? order by \"Name\""), {op});
  while (q.next()) {
    ComboGroup->addItem(q.value(1).toString(), q.value(0).toInt());
  }
  // A group that is not among the operator's groups gives index -1 and leaves the combo without a
  // selection.
  ComboGroup->setCurrentIndex(ComboGroup->findData(group));
}

void TFiddors::fillReports(int type, int nom)
{
  ComboReport->clear();
  try {
    // The type selects the reports through column n, and the report number becomes the item data
    // that Save() stores as Nom.
    QSqlQuery q = ExecSql(CompanyDatabase(),
                          QStringLiteral("select distinct spr, name from spr where n = ? order by name"), {type});
    while (q.next()) {
      ComboReport->addItem(q.value(1).toString(), q.value(0).toInt());
    }
  } catch (const std::exception&) {
    // The report table belongs to the reports library: without it, no reports.
  }
  // If the number is not in the list, or the list is empty, no report is selected; Save() handles
  // that case.
  ComboReport->setCurrentIndex(ComboReport->findData(nom));
}

bool TFiddors::Save()
{
  // An entry must belong to a group. Returning false keeps the dialog open, since accept() closes
  // it only after a successful save.
  if (ComboGroup->count() == 0) {
    MessageDlgQor(QStringLiteral("Операторът няма групи!"), mtError, mbOK, 0, mrOk);
    return false;
  }
  const QVariant group = ComboGroup->currentData();
  // With no report selected, number 1 is stored.
  const QVariant nom = ComboReport->currentIndex() >= 0 ? ComboReport->currentData() : QVariant(1);
  const QSqlDatabase db = CompanyDatabase();
  if (mode_ == Mode::Edit) {
    // Editing changes the group, name and report number and leaves Tip, Smset, Rs and Nr as they
    // are in the row.
    ExecSql(db, QStringLiteral("update \"Fiddors\" set \"Fiddor\" = ?, \"Name\" = ?, \"Nom\" = ? where \"Fiddors\" = ?"),
            {group, EditName->text(), nom, entry_});
  } else {
    // A copy carries over the fields the dialog does not show. Copied values {2, 5, 0, 1} insert
    // Tip 2, Smset 5, Rs 0 and Nr 1, while a new entry gets Tip 1 and zeros.
    const QList<int> extra = mode_ == Mode::Copy && copied_.size() == 4 ? copied_ : QList<int>{1, 0, 0, 0};
    ExecSql(db,
            QStringLiteral("insert into \"Fiddors\" (\"Fiddor\", \"Name\", \"Tip\", \"Nom\", \"Smset\", \"Rs\", \"Nr\") "
                           "values (?, ?, ?, ?, ?, ?, ?)"),
            {group, EditName->text(), extra[0], nom, extra[1], extra[2], extra[3]});
  }
  return true;
}

void TFiddors::accept()
{
  if (Save()) {
    QDialog::accept();
  }
}

TFiddor::TFiddor(QWidget* parent)
    : QDialog(parent), tblFiddor(CompanyDatabase()), tblFiddors(CompanyDatabase()), qryPpl(CompanyDatabase())
{
  setObjectName(QStringLiteral("Fiddor"));
  setWindowTitle(QStringLiteral("Операторски справки"));
  resize(800, 600);
  // Must run before the group and entry tables are opened further down in this constructor.
  EnsureFiddorTables(CompanyDatabase());
  // Decides whether the group table and grid can be written, which navigator buttons appear,
  // whether another operator can be chosen and whether the popup menu is attached.
  canEdit_ = AccessFlags[5];

  tblFiddor.name = QStringLiteral("tblFiddor");
  tblFiddor.tableName = QStringLiteral("Fiddor");
  // Op leads the index because ShowOperator sets its range on that field; Name then orders the
  // groups inside the range.
  tblFiddor.indexFieldNames = QStringLiteral("Op;Name");
  tblFiddor.addField(QStringLiteral("Fiddor"), FieldType::AutoInc)->visible = false;
  tblFiddor.addField(QStringLiteral("Op"), FieldType::Integer)->visible = false;
  tblFiddor.addField(QStringLiteral("Name"), FieldType::String, 40)->setDisplayLabel(QStringLiteral("Група справки"));
  // Op is hidden from the user, so a new group gets the shown operator here. Without it the row
  // would fall outside the current range.
  tblFiddor.events.onNewRecord = [this](DataSet& ds) { ds.fieldByName(QStringLiteral("Op"))->setValue(operator_); };
  // The entries follow the current group on moving and opening. Posting is covered too, because
  // openEntries() shows no entries while the group's key is still null.
  tblFiddor.events.afterScroll = [this](DataSet&) { openEntries(); };
  tblFiddor.events.afterOpen = [this](DataSet&) { openEntries(); };
  tblFiddor.events.afterPost = [this](DataSet&) { openEntries(); };
  tblFiddor.readOnly = !canEdit_;
  tblFiddors.name = QStringLiteral("tblFiddors");
  tblFiddors.tableName = QStringLiteral("Fiddors");
  tblFiddors.indexFieldNames = QStringLiteral("Fiddor;Name");
  tblFiddors.addField(QStringLiteral("Fiddors"), FieldType::AutoInc)->visible = false;
  tblFiddors.addField(QStringLiteral("Fiddor"), FieldType::Integer)->visible = false;
  tblFiddors.addField(QStringLiteral("Name"), FieldType::String, 40)->setDisplayLabel(QStringLiteral("Справка"));
  // Hidden from the grid but still loaded: RunEntry reads Nom from the current row.
  for (const char* hidden : {"Tip", "Nom", "Smset", "Rs", "Nr"}) {
    tblFiddors.addField(QLatin1String(hidden), FieldType::Integer)->visible = false;
  }
  // Entries are changed by the SQL in TFiddors::Save and DeleteEntry, not through this data set.
  tblFiddors.readOnly = true;
  qryPpl.name = QStringLiteral("qryPpl");

  ComboOperator = new QComboBox(this);
  ComboOperator->setObjectName(QStringLiteral("ComboOperator"));
  ComboOperator->setEnabled(canEdit_);
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Оператор:"), this));
  top->addWidget(ComboOperator, 1);
  top->addWidget(btnExit);

  QorDBGrid1 = new Legacy::TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetDataSet(&tblFiddor);
  QorDBGrid1->SetReadOnly(!canEdit_);
  modelGroups = QorDBGrid1->Model();
  DBNavigator1 = new TQorDBNavigator(&tblFiddor, canEdit_ ? TQorDBNavigator::AllButtons : TQorDBNavigator::BrowseButtons,
                                     this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  QorDBGrid2 = new Legacy::TQorDBGrid(this);
  QorDBGrid2->setObjectName(QStringLiteral("QorDBGrid2"));
  QorDBGrid2->SetDataSet(&tblFiddors);
  QorDBGrid2->SetReadOnly(true);
  QorDBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
  modelReports = QorDBGrid2->Model();
  DBNavigator2 = new TQorDBNavigator(&tblFiddors, TQorDBNavigator::BrowseButtons, this);
  DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid2);
  btnReport = new QPushButton(QStringLiteral("Справка"), this);
  btnReport->setObjectName(QStringLiteral("btnReport"));
  connect(btnReport, &QPushButton::clicked, this, [this] { RunFormCommand([this] { RunEntry(); }); });
  auto* reportBar = new QHBoxLayout;
  reportBar->addWidget(DBNavigator2);
  reportBar->addWidget(FindFirstNextAdv1);
  reportBar->addStretch();
  reportBar->addWidget(btnReport);

  filters_ = new TUserReportFilterBox(qryPpl, this);
  filters_->setObjectName(QStringLiteral("GroupBox1"));
  // These are shortcuts to widgets created by the filter box, not widgets of their own.
  CheckBoxFrom = filters_->CheckBoxFrom;
  DateFrom = filters_->DateFrom;
  CheckBoxTo = filters_->CheckBoxTo;
  DateTo = filters_->DateTo;
  CheckBoxPerson = filters_->CheckBoxPerson;
  QorEdit1 = filters_->QorEdit1;

  UStatusBarMD1 = new TUStatusBarMD(this);
  UStatusBarMD1->setObjectName(QStringLiteral("UStatusBarMD1"));
  UStatusBarMD1->SetDataSource(modelGroups->dataSource());
  UStatusBarMD1->SetDataSourceDet(modelReports->dataSource());

  auto* groupsPane = new QWidget(this);
  auto* groupsLayout = new QVBoxLayout(groupsPane);
  groupsLayout->setContentsMargins(0, 0, 0, 0);
  groupsLayout->addWidget(DBNavigator1);
  groupsLayout->addWidget(QorDBGrid1);
  auto* reportsPane = new QWidget(this);
  auto* reportsLayout = new QVBoxLayout(reportsPane);
  reportsLayout->setContentsMargins(0, 0, 0, 0);
  reportsLayout->addWidget(QorDBGrid2);
  reportsLayout->addLayout(reportBar);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->addWidget(groupsPane);
  splitter->addWidget(reportsPane);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  layout->addWidget(filters_);
  layout->addWidget(UStatusBarMD1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  actAdd = PopupMenu1->addAction(QStringLiteral("Добавяне"), this, [this] { RunFormCommand([this] { AddEntry(); }); });
  actEdit = PopupMenu1->addAction(QStringLiteral("Редакция"), this, [this] { RunFormCommand([this] { EditEntry(); }); });
  actCopy = PopupMenu1->addAction(QStringLiteral("Копиране"), this, [this] { RunFormCommand([this] { CopyEntry(); }); });
  actDelete =
      PopupMenu1->addAction(QStringLiteral("Изтриване"), this, [this] { RunFormCommand([this] { DeleteEntry(); }); });
  // The popup is attached only for an operator who edits reports.
  if (canEdit_) {
    connect(QorDBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(QorDBGrid2->viewport()->mapToGlobal(pos)); });
  }
  // QComboBox::activated fires on a user's choice and not on setCurrentIndex, so filling the combo
  // below does not trigger it. That is why ShowOperator is called explicitly there.
  connect(ComboOperator, &QComboBox::activated, this,
          [this](int index) { RunFormCommand([this, index] { ShowOperator(ComboOperator->itemData(index).toInt()); }); });
  // The list of persons depends on the period, so it is queried again when the period changes.
  connect(filters_, &TUserReportFilterBox::periodChanged, this, [this] { RunFormCommand([this] { RefreshPersons(); }); });
  connect(CheckBoxPerson, &QCheckBox::toggled, this, [this](bool on) { QorEdit1->SetControlEnabled(on); });
  connect(QorEdit1, &Legacy::TQorEdit::OnChoise, this, [this](Legacy::TQorEdit*, DataSet* ds) {
    if (ds && ds->active() && !ds->isEmpty()) {
      // Field 0 is EGN and field 1 the surname, in the order RefreshPersons declares them;
      // changing that order changes this text.
      QorEdit1->SetText(ds->field(0)->asString() + QLatin1Char(' ') + ds->field(1)->asString());
    }
  });

  StoreForm1 = new Legacy::TStoreForm(this);
  // The form starts with the logged operator's own groups. Without the edit right the combo is
  // disabled, so these remain the only groups shown.
  Internal::OperatorReportsImpl::fillOperators(ComboOperator, LoggedOperator);
  ShowOperator(LoggedOperator);
  RefreshPersons();
}

TFiddor::~TFiddor()
{
  // The data sets are members and are destroyed before the QDialog base deletes its child widgets.
  // The widgets bound to them are therefore deleted here first, while the data sets still exist.
  delete UStatusBarMD1;
  delete DBNavigator1;
  delete DBNavigator2;
  delete FindFirstNextAdv1;
  delete QorDBGrid1;
  delete QorDBGrid2;
  delete QorEdit1;
  // Dropping the handlers before closing keeps a late event from calling openEntries(), which
  // would open tblFiddors again.
  tblFiddor.events = DataSetEvents();
  tblFiddors.close();
  tblFiddor.close();
  qryPpl.close();
}

void TFiddor::LoadLayout() { StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName)); }

// accept, reject and closing the window all end in done(), so this work is carried out whichever
// way the form is left.
void TFiddor::done(int result)
{
  // Leaving the form posts a pending edit of a group.
  if (tblFiddor.active()) {
    tblFiddor.checkBrowseMode();
  }
  // Saved under the same operator and form name that LoadLayout() reads.
  StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  QDialog::done(result);
}

void TFiddor::ShowOperator(int op)
{
  // A pending group edit is settled before operator_ changes, while the form still stands on the
  // operator it belongs to.
  if (tblFiddor.active()) {
    tblFiddor.checkBrowseMode();
  }
  operator_ = op;
  tblFiddor.close();
  // Equal lower and upper bounds limit the table to one operator. Opening it fires afterOpen,
  // which brings in the entries of the first group.
  tblFiddor.setRange({op}, {op});
  tblFiddor.open();
}

void TFiddor::openEntries()
{
  // With no group, or a new one whose key is still null, the range is set to -1. The entry list is
  // then empty instead of keeping the entries of the previous group.
  const QVariant group = tblFiddor.active() && !tblFiddor.isEmpty() && !tblFiddor.fieldByName(QStringLiteral("Fiddor"))->isNull()
                             ? tblFiddor.fieldByName(QStringLiteral("Fiddor"))->value()
                             : QVariant(-1);
  tblFiddors.setRange({group}, {group});
  // An open table just gets the new range. A caller that has changed rows by SQL closes the table
  // first, so that it is read again here.
  if (!tblFiddors.active()) {
    tblFiddors.open();
  }
}

void TFiddor::RefreshPersons()
{
  const UserReportWhere where = UserReportCondition(1, filters_->period(), false);
  // Fields and parameters are cleared on every refresh because the code below declares and binds
  // them anew; otherwise those of the previous period would still be there.
  qryPpl.close();
  qryPpl.clearFields();
  qryPpl.clearParams();
  // Binds the values of the condition to the query and returns the text that is appended to the
  // select below.
  const QString text = BindUserReportWhere(qryPpl, where);
  qryPpl.addField(QStringLiteral("EGN"), FieldType::String, 10)->setDisplayLabel(QStringLiteral("ЕГН"));
  qryPpl.addField(QStringLiteral("Familija__po__pasport"), FieldType::String, 40)
      ->setDisplayLabel(QStringLiteral("Фамилия"));
  qryPpl.commandText = QStringLiteral("select distinct EGN, Familija__po__pasport from DravoBasic ") + text;
  qryPpl.open();
}

void TFiddor::runDialogOf(TFiddors& dialog)
{
  // When runDialog is set it replaces the modal loop and its result is treated the same way.
  const int result = runDialog ? runDialog(dialog) : dialog.exec();
  if (result == QDialog::Accepted) {
    // The key is remembered because reopening loses the position. The form returns to the group it
    // stood on, even if the dialog put the entry into another one.
    const QVariant group = tblFiddor.fieldByName(QStringLiteral("Fiddor"))->value();
    tblFiddor.close();
    tblFiddor.open();
    tblFiddor.locate(QStringLiteral("Fiddor"), group);
    // Moving between groups resets the range of an open table, so the entries are closed
    // explicitly to make the saved change appear.
    tblFiddors.close();
    openEntries();
  }
}

void TFiddor::AddEntry()
{
  if (!canEdit_ || !tblFiddor.active() || tblFiddor.isEmpty()) {
    return;
  }
  // A group still being typed must be settled first, because its number is passed to the dialog on
  // the next line.
  tblFiddor.checkBrowseMode();
  TFiddors dialog(TFiddors::Mode::Add, 0, tblFiddor.fieldByName(QStringLiteral("Fiddor"))->asInteger(), this);
  dialog.setWindowTitle(QStringLiteral("Добавяне"));
  runDialogOf(dialog);
}

void TFiddor::EditEntry()
{
  if (!canEdit_ || !tblFiddor.active() || tblFiddor.isEmpty() || !tblFiddors.active() || tblFiddors.isEmpty()) {
    return;
  }
  // Group 0 is a placeholder; the dialog reads the real group from the entry's row.
  TFiddors dialog(TFiddors::Mode::Edit, tblFiddors.fieldByName(QStringLiteral("Fiddors"))->asInteger(), 0, this);
  dialog.setWindowTitle(QStringLiteral("Редакция"));
  runDialogOf(dialog);
}

void TFiddor::CopyEntry()
{
  if (!canEdit_ || !tblFiddor.active() || tblFiddor.isEmpty() || !tblFiddors.active() || tblFiddors.isEmpty()) {
    return;
  }
  // Reads the entry as for editing, but Copy mode makes Save() insert a new row and enables the
  // choice of operator.
  TFiddors dialog(TFiddors::Mode::Copy, tblFiddors.fieldByName(QStringLiteral("Fiddors"))->asInteger(), 0, this);
  dialog.setWindowTitle(QStringLiteral("Копиране"));
  runDialogOf(dialog);
}

void TFiddor::DeleteEntry()
{
  // The right is checked again in the command itself, so it holds however the command is called.
  if (!canEdit_ || !tblFiddors.active() || tblFiddors.isEmpty()) {
    return;
  }
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrYes) != mrYes) {
    return;
  }
  // Deletes by key with SQL because tblFiddors is read-only; closing and reopening then rereads
  // the list.
  ExecSql(CompanyDatabase(), QStringLiteral("delete from \"Fiddors\" where \"Fiddors\" = ?"),
          {tblFiddors.fieldByName(QStringLiteral("Fiddors"))->value()});
  tblFiddors.close();
  openEntries();
}

void TFiddor::RunEntry()
{
  if (!tblFiddors.active() || tblFiddors.isEmpty()) {
    return;
  }
  const int nom = tblFiddors.fieldByName(QStringLiteral("Nom"))->asInteger();
  // The report form lives for this one run and serves as the engine: its controls receive the
  // filter values chosen here.
  TVaziruv reports(false, this);
  reports.OpenReportList(1);
  reports.CheckBoxFrom->setChecked(CheckBoxFrom->isChecked());
  reports.DateFrom->setDate(DateFrom->Date());
  reports.CheckBoxTo->setChecked(CheckBoxTo->isChecked());
  reports.DateTo->setDate(DateTo->Date());
  reports.CheckBoxPerson->setChecked(CheckBoxPerson->isChecked());
  // The hook runs after the period has been copied, so it can inspect or change what the report
  // will use.
  if (beforeRun) {
    beforeRun(reports);
  }
  // The stored number is looked up in the report list. If the list is not open or no longer has
  // that report, the command ends without running anything.
  if (reports.PomSpr.active() && reports.PomSpr.locate(QStringLiteral("spr"), nom)) {
    reports.RunReport(true);
  }
}

void ShowOperatorReports()
{
  TFiddor form;
  // The layout is loaded between building and showing the form, so the stored settings apply from
  // the start; done() stores them again on leaving.
  form.LoadLayout();
  form.exec();
}
