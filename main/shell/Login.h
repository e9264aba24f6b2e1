#pragma once
// Operator login: the look-up of a password, the login dialog TPasswordDlg
// (one for the life of the program: PasswordDlg()), the own password change
// and the storing of a new password with the operator table's rules.
//
// The login fills LoggedOperator, LoggedOperatorName and LoggedOperatorAccess
// (DataModules.h) from dosts of the program database ("exe").

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Logs in by password: the service password makes the service operator
// ("Tesmar", every flag); otherwise the operator whose password it is, letter
// case ignored (a password in the older stored form is stored again in the
// salted form). False, and nothing changed, when neither matches.
// Guessing is slowed: after kLoginFreeFailures wrong passwords in a row each
// next attempt first waits one second more than the one before, up to
// kLoginMaxDelay seconds; a successful login clears the count. The count is
// kept per process and per operator name (this login names no operator, so
// it has one count).
bool LoginWithPassword(const QString& text);

inline constexpr int kLoginFreeFailures = 3;
inline constexpr int kLoginMaxDelay = 30;
// The wait before the next attempt under that operator name, in seconds.
int LoginDelaySeconds(const QString& name);
void ResetLoginDelays();
// Test seam: the wait (by default the thread sleeps); empty restores the default.
void SetLoginWaiter(std::function<void(int seconds)> waiter);

// Whether another operator than Op already has this password (letter case ignored).
bool PasswordTakenByOther(int op, const QString& text);

// Stores a new password for operator Op: "Некоректна парола!" (error) and
// false when another operator has it. True when stored (false, silently, when
// no row Op exists).
bool StoreOperatorPassword(int op, const QString& text);

class TPasswordDlg : public QDialog {
  Q_OBJECT
public:
  explicit TPasswordDlg(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* Password;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  // While set, "ОК" only collects the text (the caller reads Password).
  bool PasswordEntryMode = false;

  // The command-line login with one text (start-up only).
  bool TryPassword(const QString& text);
  // Shows the dialog for a login with the prompt "Въведете парола:" after
  // resetting LoggedOperator; true when an operator is logged in.
  bool Login();
  // Collects one text under the prompt in entry mode; false when cancelled.
  bool AskText(const QString& prompt, QString& text);

  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;
};

// The program's login dialog, created on first use.
TPasswordDlg* PasswordDlg();
// Frees the login dialog (at the end of the program).
void FreePasswordDlg();

// "Собствен код": asks the new password twice; differing entries give
// "Грешна парола!". Stores it for LoggedOperator (nothing for the service
// operator). True when stored.
bool ChangeOwnPassword();
// Asks a new password twice in the login dialog; true with the text when both
// entries were given and agree ("Грешна парола!" when they differ).
bool AskNewPassword(QString& text);
