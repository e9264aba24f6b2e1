/*
 * Checks a typed password against the program database and records who is logged in through the
 * session globals that the rest of the program reads. A text travels from the dialog's OK button,
 * or from TryPassword, to LoginWithPassword, which waits out any penalty, tries the service
 * password and then scans the operators. One dialog serves both login and the collecting of new
 * passwords, and PasswordEntryMode decides whether OK verifies the text or merely accepts it. New
 * passwords pass a uniqueness check before they are hashed and stored.
 */
#include "Login.h"

#include "DataModules.h"
#include "GlobalUMessages.h"
#include "OperatorPasswords.h"
#include "Operators.h"
#include "SqlHelpers.h"

#include <QGuiApplication>
#include <QHash>
#include <QThread>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Internal::Login {

const QString kPrompt = QStringLiteral("Въведете парола:");

// The QPointer turns null by itself when the dialog is deleted, so PasswordDlg() can tell that it
// must create a new one.
QPointer<TPasswordDlg>& dialog()
{
  static QPointer<TPasswordDlg> dlg;
  return dlg;
}

} // namespace Internal::Login

namespace Internal::Login {

// Wrong attempts are counted by operator name, and an empty wait function means a real sleep.
struct Delays {
  QHash<QString, int> failures;
  std::function<void(int)> wait;
};

Delays& delays()
{
  static Delays d;
  return d;
}

// The operator (Op) whose stored password the text is, or 0; Except is left out.
int operatorOfPassword(const QSqlDatabase& exe, const QString& text, int except, QString* stored)
{
  // The rows are tested one by one through OperatorPasswordMatches. The order by Op makes the
  // lowest matching operator number win.
  QSqlQuery q = ExecSql(exe, QStringLiteral("select \"Op\", \"Cod\" from \"dosts\" order by \"Op\""));
  while (q.next()) {
    const int op = q.value(0).toInt();
    const QString cod = q.value(1).toString();
    if (op != except && OperatorPasswordMatches(exe, cod, text)) {
      if (stored) {
        *stored = cod;
      }
      return op;
    }
  }
  return 0;
}

} // namespace Internal::Login

// With 3 free failures, the third wrong password gives 3 - 3 + 1 = 1 second and the fourth gives
// 2. From the 32nd on, the result stays at 30.
int LoginDelaySeconds(const QString& name)
{
  const int failures = Internal::Login::delays().failures.value(name);
  return failures < kLoginFreeFailures ? 0 : std::min(failures - kLoginFreeFailures + 1, kLoginMaxDelay);
}

void ResetLoginDelays()
{
  Internal::Login::delays().failures.clear();
}

void SetLoginWaiter(std::function<void(int seconds)> waiter)
{
  Internal::Login::delays().wait = std::move(waiter);
}

bool LoginWithPassword(const QString& text)
{
  using namespace Internal::Login;
  const QString name; // the login names no operator: one count for the process
  // The wait comes before the password is looked at, so a correct one is delayed too. The default
  // sleep blocks the calling thread.
  if (const int seconds = LoginDelaySeconds(name); seconds > 0) {
    if (delays().wait) {
      delays().wait(seconds);
    } else {
      QThread::sleep(static_cast<unsigned long>(seconds));
    }
  }
  const QSqlDatabase exe = ProgramDatabase();
  if (IsServicePassword(exe, text)) {
    delays().failures.remove(name);
    // Rehashing needs the plain text, which is at hand only during a successful login.
    if (ServicePasswordNeedsRehash(exe)) {
      SetServicePassword(exe, text);
    }
    LoggedOperator = kServiceOperator;
    LoggedOperatorName = QStringLiteral("Tesmar");
    LoggedOperatorAccess = kServiceOperator;
    return true;
  }
  QString stored;
  // An empty text never reaches the operator scan and counts as a wrong password.
  const int op = text.isEmpty() ? 0 : operatorOfPassword(exe, text, -1, &stored);
  if (op == 0) {
    // A missing entry starts at 0, so the first failure makes it 1.
    ++delays().failures[name];
    return false;
  }
  delays().failures.remove(name);
  if (OperatorPasswordNeedsRehash(stored)) {
    const QString hash = OperatorPasswordHash(exe, text);
    ExecSql(exe, QStringLiteral("update \"dosts\" set \"Cod\" = ?, \"CodKey\" = ? where \"Op\" = ?"), {hash, hash, op});
  }
  // The row is read again by number. If it has vanished meanwhile, the login fails with the
  // session globals untouched.
  QSqlQuery q = ExecSql(exe, QStringLiteral("select \"Op\", \"Opname\", \"Dost\" from \"dosts\" where \"Op\" = ?"), {op});
  if (!q.next()) {
    return false;
  }
  LoggedOperator = q.value(0).toInt();
  LoggedOperatorName = q.value(1).toString();
  LoggedOperatorAccess = q.value(2).toInt();
  return true;
}

// An empty text never counts as taken, so this check lets it through for several operators.
bool PasswordTakenByOther(int op, const QString& text)
{
  return !text.isEmpty() && Internal::Login::operatorOfPassword(ProgramDatabase(), text, op, nullptr) != 0;
}

bool StoreOperatorPassword(int op, const QString& text)
{
  if (PasswordTakenByOther(op, text)) {
    MessageDlgQor(QStringLiteral("Некоректна парола!"), mtError, mbOK, 0);
    return false;
  }
  const QSqlDatabase exe = ProgramDatabase();
  // The count tells a missing operator apart, since the update below would match no row without
  // reporting it.
  if (SqlScalar(exe, QStringLiteral("select count(*) from \"dosts\" where \"Op\" = ?"), {op}).toInt() == 0) {
    return false;
  }
  const QString hash = OperatorPasswordHash(exe, text);
  ExecSql(exe, QStringLiteral("update \"dosts\" set \"Cod\" = ?, \"CodKey\" = ? where \"Op\" = ?"), {hash, hash, op});
  return true;
}

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("PasswordDlg"));
  // Known to the window system by its role, which no caption changes (the
  // start benchmark waits for this window by it).
  setWindowRole(objectName());
  setWindowTitle(QStringLiteral("Парола"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(pal);
  Label1 = new QLabel(Internal::Login::kPrompt, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Password = new QLineEdit(this);
  Password->setObjectName(QStringLiteral("Password"));
  // This limits the field only: TryPassword checks its argument, not the field's content.
  Password->setMaxLength(10);
  Password->setEchoMode(QLineEdit::Password);
  OkButton = new QPushButton(QStringLiteral("ОК"), this);
  OkButton->setObjectName(QStringLiteral("OKBtn"));
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("ОТКАЗ"), this);
  CancelButton->setObjectName(QStringLiteral("CancelBtn"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Password);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OkButton, &QPushButton::clicked, this, &TPasswordDlg::accept);
  connect(CancelButton, &QPushButton::clicked, this, &TPasswordDlg::reject);
  setFixedWidth(260);
}

void TPasswordDlg::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
  Password->setFocus();
}

// In entry mode the short circuit skips LoginWithPassword, so collecting a text neither logs in
// nor counts a failure.
void TPasswordDlg::accept()
{
  if (PasswordEntryMode || LoginWithPassword(Password->text())) {
    QDialog::accept();
    return;
  }
  // The dialog stays open for another try.
  Password->clear();
  MessageDlgQor(QStringLiteral("Грешна парола !"), mtError, mbOK, 0);
  Password->setFocus();
}

bool TPasswordDlg::TryPassword(const QString& text)
{
  Password->setText(text);
  if (PasswordEntryMode || LoginWithPassword(text)) {
    return true;
  }
  Password->clear();
  return false;
}

// LoggedOperator is zeroed first, so after a cancelled login it stays 0 instead of naming the
// previous operator.
bool TPasswordDlg::Login()
{
  PasswordEntryMode = false;
  LoggedOperator = 0;
  Password->clear();
  Label1->setText(Internal::Login::kPrompt);
  return exec() == QDialog::Accepted && LoggedOperator > 0;
}

// Entry mode stays set after the return; Login() clears it for itself.
bool TPasswordDlg::AskText(const QString& prompt, QString& text)
{
  PasswordEntryMode = true;
  Label1->setText(prompt);
  Password->clear();
  if (exec() != QDialog::Accepted) {
    return false;
  }
  text = Password->text();
  return true;
}

TPasswordDlg* PasswordDlg()
{
  QPointer<TPasswordDlg>& dlg = Internal::Login::dialog();
  if (!dlg) {
    dlg = new TPasswordDlg;
  }
  return dlg;
}

// The dialog has no parent to delete it. Without a dialog this does nothing, and a later
// PasswordDlg() creates a fresh one.
void FreePasswordDlg() { delete Internal::Login::dialog().data(); }

bool AskNewPassword(QString& text)
{
  TPasswordDlg* dlg = PasswordDlg();
  QString first;
  if (!dlg->AskText(Internal::Login::kPrompt, first)) {
    return false;
  }
  QString second;
  if (!dlg->AskText(QStringLiteral("Повторете паролата:"), second)) {
    return false;
  }
  // This comparison is case-sensitive, although a stored password is matched without regard to
  // case.
  if (first != second) {
    MessageDlgQor(QStringLiteral("Грешна парола!"), mtError, mbOK, 0);
    return false;
  }
  text = first;
  return true;
}

bool ChangeOwnPassword()
{
  QString text;
  if (!AskNewPassword(text)) {
    return false;
  }
  // The empty text is refused here because StoreOperatorPassword would accept it.
  if (text.isEmpty()) {
    MessageDlgQor(QStringLiteral("Нужна е парола!"), mtWarning, mbOK, 0);
    return false;
  }
  return StoreOperatorPassword(LoggedOperator, text);
}
