/*
 * Edits the operator table dosts through an in-memory copy and writes each posted row straight
 * back to the database. OperatorDataSet reads and writes, while the rules of
 * AttachOperatorTableRules run before a post or delete and abandon it with EAbortQor after telling
 * the user. The dialog reads the rows when first shown, moving to another row refreshes the access
 * boxes, and leaving the boxes posts them. Closing goes through done(), which settles unposted
 * work before the data set is closed. The service password is kept apart from the rows, as a
 * setting.
 */
#include "Operators.h"

#include "DataModules.h"
#include "GlobalUFiles.h"
#include "DataSetTableModel.h"
#include "FlatBtn.h"
#include "FormGrid.h"
#include "GlobalUMessages.h"
#include "LegacyStoreForm.h"
#include "Login.h"
#include "OperatorPasswords.h"
#include "QorException.h"
#include "MemDataSet.h"
#include "SmallDialogs.h"
#include "SqlHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace Internal::Operators {

QToolButton* navButton(QWidget* parent, const QString& text, const QString& hint, const char* name)
{
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setObjectName(QLatin1String(name));
  return b;
}

TFlatBtn* flatButton(QWidget* parent, const QString& caption, const QString& hint, const char* name)
{
  auto* b = new TFlatBtn(parent, TFlatBtn::Older);
  b->SetCaption(caption);
  b->setToolTip(hint);
  b->setObjectName(QLatin1String(name));
  b->setFixedSize(90, 26);
  return b;
}

// The operators table in memory, written through to dosts on every post.
class OperatorDataSet : public MemDataSet {
public:
  OperatorDataSet()
  {
    // The field order is a contract: load() fills the fields by index from its select, values()
    // sends fields 1 to 5 in this order to the insert and update, and field 0 is the key. Change
    // them together.
    addField(QStringLiteral("Op"), FieldType::Integer);
    addField(QStringLiteral("Opname"), FieldType::String, 40);
    addField(QStringLiteral("Cod"), FieldType::String, 64);
    addField(QStringLiteral("Dost"), FieldType::Integer);
    addField(QStringLiteral("Firma"), FieldType::Integer);
    addField(QStringLiteral("CodKey"), FieldType::String, 64);
    // A copy of the stored operators: names and password hashes are kept
    // whole, never refused for their length.
    for (int i = 0; i < fieldCount(); ++i)
      field(i)->setSizeLimited(false);
  }
  // Rows are appended raw, without a post, because a post would write each one back to the table
  // it was just read from.
  void load()
  {
    if (active()) {
      close();
    }
    open();
    disableControls();
    QSqlQuery q = ExecSql(ProgramDatabase(), QStringLiteral("select \"Op\", \"Opname\", \"Cod\", \"Dost\", \"Firma\", "
                                                            "\"CodKey\" from \"dosts\" order by \"Op\""));
    while (q.next()) {
      const std::size_t row = appendRawRow();
      for (int i = 0; i < 6; ++i) {
        storeValue(row, field(i), q.value(i));
      }
    }
    finishLoad();
    enableControls();
    first();
  }

protected:
  void writeInsert() override
  {
    QSqlQuery q = ExecSql(ProgramDatabase(),
                          QStringLiteral("insert into \"dosts\" (\"Opname\", \"Cod\", \"Dost\", \"Firma\", \"CodKey\") "
                                         "values (?, ?, ?, ?, ?)"),
                          values());
    // Op is left out of the insert and numbered by the database; the row needs that number, since
    // writeUpdate finds its record by field 0.
    storeValue(currentRow(), field(0), q.lastInsertId());
  }
  void writeUpdate() override
  {
    QVariantList v = values();
    v << field(0)->value();
    ExecSql(ProgramDatabase(),
            QStringLiteral("update \"dosts\" set \"Opname\" = ?, \"Cod\" = ?, \"Dost\" = ?, \"Firma\" = ?, \"CodKey\" = ? "
                           "where \"Op\" = ?"),
            v);
  }
  // Refuses a delete even when no beforeDelete rule is attached.
  void writeDelete() override { throw EAbortQor(); }

private:
  QVariantList values() const
  {
    QVariantList v;
    for (int i = 1; i < 6; ++i) {
      v << (field(i)->isNull() ? QVariant() : field(i)->value());
    }
    return v;
  }
};

const QString kServicePass = QStringLiteral("ServicePass");

} // namespace Internal::Operators

bool ServicePasswordIsSet(const QSqlDatabase& db)
{
  const QString stored = InstallationSetting(db, Internal::Operators::kServicePass).trimmed();
  return !stored.isEmpty() && !IsPublishedServiceHash(stored);
}

bool SetServicePassword(const QSqlDatabase& db, const QString& text)
{
  // size() counts UTF-16 units, so a character such as an emoji takes two of the ten.
  if (text.isEmpty() || text.size() > 10) {
    return false;
  }
  SetInstallationSetting(db, Internal::Operators::kServicePass, ServicePasswordHash(text));
  return true;
}

// The environment goes first and is final: a value that is too long ends with false and does not
// fall back to the dialog.
bool SetUpServicePassword()
{
  const QSqlDatabase exe = ProgramDatabase();
  const QString fromEnv = TakeEnvironmentSecret("HARVANE_SERVICE_PASSWORD");
  if (!fromEnv.isEmpty()) {
    if (!SetServicePassword(exe, fromEnv)) {
      std::fprintf(stderr, "HARVANE_SERVICE_PASSWORD: at most 10 characters\n");
      return false;
    }
    return true;
  }
  TPasswordDlg* dlg = PasswordDlg();
  QString first;
  QString second;
  // Cancelling either question ends the setup with false. An empty first text or a mismatch shows
  // a message and asks both again.
  while (dlg->AskText(QStringLiteral("Служебна парола:"), first) &&
         dlg->AskText(QStringLiteral("Повторете паролата:"), second)) {
    if (!first.isEmpty() && first == second) {
      return SetServicePassword(exe, first);
    }
    MessageDlgQor(first.isEmpty() ? QStringLiteral("Нужна е парола!") : QStringLiteral("Грешна парола!"), mtError, mbOK, 0);
  }
  return false;
}

std::unique_ptr<DataSet> MakeOperatorDataSet() { return std::make_unique<Internal::Operators::OperatorDataSet>(); }

// The data set must come from MakeOperatorDataSet: the static_cast is unchecked, and another kind
// gives undefined behaviour.
void ReloadOperators(DataSet& ds) { static_cast<Internal::Operators::OperatorDataSet&>(ds).load(); }

QString AccessFlagCaption(int flag)
{
  switch (flag) {
  case 1: return QStringLiteral("Информация");
  case 2: return QStringLiteral("Операции");
  case 3: return QStringLiteral("Справки");
  case 6: return QStringLiteral("Редакция на справки");
  case 9: return QStringLiteral("Операторски справки");
  case 12: return QStringLiteral("Конфигурация");
  case 15: return QStringLiteral("Настройки");
  case 18: return QStringLiteral("Консистентност");
  case 27: return QStringLiteral("Външни команди");
  default: return QString();
  }
}

// Thirty bits give at most 1073741823, which fits an int. Flags 1 and 3 (bits 0 and 2) give 1 + 4
// = 5.
int AccessValueOf(const std::bitset<30>& flags) { return int(flags.to_ulong()); }

void AttachOperatorTableRules(DataSet& ds)
{
  ds.events.beforeDelete = [](DataSet&) {
    MessageDlgQor(QStringLiteral("Не можете да изтривате оператор!"), mtWarning, mbOK, 0);
    throw EAbortQor();
  };
  // The user is told before the throw, because the form's handlers catch EAbortQor silently.
  ds.events.beforePost = [](DataSet& d) {
    if (d.fieldByName(QStringLiteral("Cod"))->asString().isEmpty()) {
      MessageDlgQor(QStringLiteral("Нужна е парола!"), mtWarning, mbOK, 0);
      throw EAbortQor();
    }
    // Copied on each post, so that CodKey cannot drift from Cod.
    d.fieldByName(QStringLiteral("CodKey"))->setAsString(d.fieldByName(QStringLiteral("Cod"))->asString());
  };
}

// An empty text skips the check for duplicates, hashes to an empty Cod and is refused by the
// beforePost rule, so the rules must be attached to the data set. That path leaves the row in
// edit, while a duplicate cancels it. Errors other than EAbortQor go on to the caller.
bool SetCurrentOperatorPassword(DataSet& ds, const QString& text)
{
  if (ds.isEmpty() && ds.state() == DataSetState::Browse) {
    return false;
  }
  Field* op = ds.fieldByName(QStringLiteral("Op"));
  if (ds.state() == DataSetState::Browse) {
    ds.edit();
  }
  // A row without a number yet passes -1 as its own. The check takes the plain text: each hash has
  // a new salt, so equal passwords do not show as equal hashes.
  if (!text.isEmpty() && PasswordTakenByOther(op->isNull() ? -1 : op->asInteger(), text)) {
    MessageDlgQor(QStringLiteral("Некоректна парола!"), mtError, mbOK, 0);
    ds.cancel();
    return false;
  }
  ds.fieldByName(QStringLiteral("Cod"))->setAsString(OperatorPasswordHash(ProgramDatabase(), text));
  try {
    ds.post();
  } catch (const EAbortQor&) {
    return false;
  }
  return true;
}

// Only builds and wires the widgets. The rows are read in showEvent, so ShowCurrentAccess, hooked
// to afterScroll here, finds the boxes already made when they arrive.
Topers::Topers(QWidget* parent) : QDialog(parent), dosts1_(MakeOperatorDataSet())
{
  using namespace Internal::Operators;
  setObjectName(QStringLiteral("opers"));
  setWindowTitle(QStringLiteral("Достъпи"));
  dosts1_->name = QStringLiteral("dosts1");
  AttachOperatorTableRules(*dosts1_);
  dosts1_->events.afterScroll = [this](DataSet&) { ShowCurrentAccess(); };

  auto* top = new QHBoxLayout;
  auto* first = navButton(this, QStringLiteral("|<"), QStringLiteral("Първи запис"), "NavFirst");
  auto* prior = navButton(this, QStringLiteral("<"), QStringLiteral("Предишен запис"), "NavPrior");
  auto* next = navButton(this, QStringLiteral(">"), QStringLiteral("Следващ запис"), "NavNext");
  auto* last = navButton(this, QStringLiteral(">|"), QStringLiteral("Последен запис"), "NavLast");
  PasswordButton = flatButton(this, QStringLiteral("Парола"), QStringLiteral("Смяна на парола на текущия оператор"), "PasswordBtn");
  FirmaEdit = new QLineEdit(this);
  FirmaEdit->setObjectName(QStringLiteral("FirmaEdit"));
  FirmaEdit->setMaxLength(50);
  SaveFirmaButton = flatButton(this, QStringLiteral("Запис"), QStringLiteral("Запис на името на фирмата"), "SaveFirmaBtn");
  ExitButton = flatButton(this, QStringLiteral("Изход"), QString(), "ExitBtn");
  ServicePasswordButton =
      flatButton(this, QStringLiteral("Служебна парола"), QStringLiteral("Смяна на служебната парола"), "ServicePasswordBtn");
  ServicePasswordButton->setFixedSize(120, 26);
  ServicePasswordButton->setVisible(IsAdministrator);
  for (QWidget* w : std::initializer_list<QWidget*>{first, prior, next, last, PasswordButton, ServicePasswordButton,
                                                    FirmaEdit, SaveFirmaButton, ExitButton}) {
    top->addWidget(w);
  }
  connect(ServicePasswordButton, &TFlatBtn::clicked, this, [this] { ChangeServicePassword(); });
  connect(first, &QToolButton::clicked, this, [this] { dosts1_->first(); });
  connect(prior, &QToolButton::clicked, this, [this] { dosts1_->prior(); });
  connect(next, &QToolButton::clicked, this, [this] { dosts1_->next(); });
  connect(last, &QToolButton::clicked, this, [this] { dosts1_->last(); });
  connect(PasswordButton, &TFlatBtn::clicked, this, [this] { ChangePasswordOfCurrent(); });
  connect(SaveFirmaButton, &TFlatBtn::clicked, this, [this] { SaveOrganisationName(); });
  // reject() ends in done(), so leaving this way also saves what is pending.
  connect(ExitButton, &TFlatBtn::clicked, this, [this] { reject(); });

  Grid = new FormGrid(dosts1_.get(),
                      {FormGridColumn(QStringLiteral("Op"), QStringLiteral("Номер"), true),
                       FormGridColumn(QStringLiteral("Opname"), QStringLiteral("Оператор"))},
                      this);
  Grid->setObjectName(QStringLiteral("QorDBGrid1"));

  AccessPanel = new QWidget(this);
  AccessPanel->setObjectName(QStringLiteral("Panel1"));
  AccessPanel->setToolTip(QStringLiteral("Достъпи на текущия оператор"));
  for (int i = 0; i < 30; ++i) {
    Boxes[i] = new QCheckBox(AccessFlagCaption(i + 1), AccessPanel);
    Boxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    // Boxes fill three columns row by row. Flag 12 has i = 11: column 11 % 3 = 2 and row 11 / 3 =
    // 3, so x = 2 + 390 = 392 and y = 2 + 54 = 56.
    Boxes[i]->setGeometry(2 + 195 * (i % 3), 2 + 18 * (i / 3), 200, 17);
  }
  // The boxes are placed without a layout, so the panel must state its own size: 596 by 186.
  AccessPanel->setMinimumSize(2 + 195 * 2 + 200 + 4, 2 + 18 * 10 + 4);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Grid, 1);
  layout->addWidget(AccessPanel);
  resize(620, 520);
  for (QCheckBox* box : Boxes) {
    box->installEventFilter(this);
  }
  StoreForm1 = new Legacy::TStoreForm(this);
  // Comes after resize(), so that the default size does not overwrite the stored layout.
  StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
}

void Topers::ChangeServicePassword()
{
  if (!IsAdministrator) {
    return;
  }
  QString text;
  if (!AskNewPassword(text)) {
    return;
  }
  try {
    if (!SetServicePassword(ProgramDatabase(), text)) {
      MessageDlgQor(QStringLiteral("Некоректна парола!"), mtError, mbOK, 0);
    }
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

// Stores the boxes when the focus leaves the panel, not at each step from box to box. A null focus
// widget counts as outside and stores too. The event is passed on, so the box still does its own
// focus handling.
bool Topers::eventFilter(QObject* watched, QEvent* event)
{
  // The focus is already on the new widget when the box loses it.
  if (event->type() == QEvent::FocusOut && AccessPanel->isAncestorOf(qobject_cast<QWidget*>(watched)) &&
      !AccessPanel->isAncestorOf(QApplication::focusWidget())) {
    StoreCurrentAccess();
  }
  return QDialog::eventFilter(watched, event);
}

Topers::~Topers() = default;

void Topers::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // A dialog can get further show events while open, and reading again would disturb a row being
  // edited. done() clears the flag, so the next opening reads fresh rows.
  if (opened_) {
    return;
  }
  opened_ = true;
  ReloadOperators(*dosts1_);
  for (const char* hidden : {"Cod", "Dost", "Firma", "CodKey"}) {
    dosts1_->fieldByName(QLatin1String(hidden))->visible = false;
  }
  // setText() clears the modified flag of the edit, so done() writes the name only if the user has
  // changed it since.
  FirmaEdit->setText(SqlScalar(ProgramDatabase(), QStringLiteral("select \"Firma\" from \"par\" order by rowid limit 1")).toString());
  ShowCurrentAccess();
}

// A closed or empty table counts as access 0 and clears the boxes. Dost 2052 = 2048 + 4 has bits
// 11 and 2 set, which ticks flags 12 and 3.
void Topers::ShowCurrentAccess()
{
  const int dost = dosts1_->active() && !dosts1_->isEmpty() ? dosts1_->fieldByName(QStringLiteral("Dost"))->asInteger() : 0;
  for (int i = 0; i < 30; ++i) {
    Boxes[i]->setChecked((dost >> i) & 1);
  }
}

// A row already in edit or insert is posted with its other changes too. If it has no password, the
// beforePost rule abandons the post; the abort is swallowed here because the user has had the
// message.
void Topers::StoreCurrentAccess()
{
  if (!dosts1_->active() || (dosts1_->isEmpty() && dosts1_->state() == DataSetState::Browse)) {
    return;
  }
  std::bitset<30> flags;
  for (int i = 0; i < 30; ++i) {
    flags[std::size_t(i)] = Boxes[i]->isChecked();
  }
  try {
    if (dosts1_->state() == DataSetState::Browse) {
      dosts1_->edit();
    }
    dosts1_->fieldByName(QStringLiteral("Dost"))->setAsInteger(AccessValueOf(flags));
    dosts1_->post();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void Topers::ChangePasswordOfCurrent()
{
  QString text;
  if (!AskNewPassword(text)) {
    return;
  }
  try {
    SetCurrentOperatorPassword(*dosts1_, text);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

// Writes the row of par with the lowest rowid, the same one showEvent reads, or makes a first row
// when there is none.
void Topers::SaveOrganisationName()
{
  const QSqlDatabase exe = ProgramDatabase();
  if (SqlScalar(exe, QStringLiteral("select count(*) from \"par\"")).toInt() == 0) {
    ExecSql(exe, QStringLiteral("insert into \"par\" (\"Firma\") values (?)"), {FirmaEdit->text()});
  } else {
    ExecSql(exe, QStringLiteral("update \"par\" set \"Firma\" = ? where rowid = (select min(rowid) from \"par\")"), {FirmaEdit->text()});
  }
  FirmaEdit->setModified(false);
}

void Topers::done(int result)
{
  // Closing by key can leave the focus in the panel, and then eventFilter has not stored the boxes
  // yet.
  if (AccessPanel->isAncestorOf(QApplication::focusWidget())) {
    StoreCurrentAccess();
  }
  try {
    // Settles an edit still open. If the rules abandon it, its changes are given up so that the
    // dialog can close.
    dosts1_->checkBrowseMode();
  } catch (const EAbortQor&) {
    dosts1_->cancel();
  }
  if (FirmaEdit->isModified()) {
    SaveOrganisationName();
  }
  const QSqlDatabase exe = ProgramDatabase();
  if (SqlScalar(exe, QStringLiteral("select count(*) from \"par\"")).toInt() > 0) {
    LoadOrganisationName();
  }
  // The logged operator's own rights may have changed here, so the running program takes them over
  // at once. An operator without a row in dosts gives an invalid value and keeps the present
  // rights.
  const QVariant access = SqlScalar(exe, QStringLiteral("select \"Dost\" from \"dosts\" where \"Op\" = ?"), {LoggedOperator});
  if (access.isValid()) {
    LoggedOperatorAccess = access.toInt();
  }
  dosts1_->close();
  opened_ = false;
  StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  // Comes last, since it hides the dialog and ends exec(), after which the caller may destroy it.
  QDialog::done(result);
}
