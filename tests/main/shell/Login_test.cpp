#include "ShellFixture.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

using ShellFixture::answerPasswordDialog;
using ShellFixture::answerPasswordDialogs;
using ShellFixture::kServicePassword;

class Login : public ShellFixture::Shell {
protected:
  void SetUp() override
  {
    Shell::SetUp();
    addOperator(1, QStringLiteral("Админ"), QStringLiteral("Tajna1"), 7, 0);
    addOperator(2, QStringLiteral("Мария"), QStringLiteral("маша"), 1, 0);
  }
};

TEST_F(Login, PasswordsAreStoredAsKeyedHashesNeverAsText)
{
  const QString cod = value(QStringLiteral("select \"Cod\" from \"dosts\" where \"Op\" = 1")).toString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(cod).hasMatch()) << cod.toStdString();
  EXPECT_EQ(cod, value(QStringLiteral("select \"CodKey\" from \"dosts\" where \"Op\" = 1")).toString());
  // The same password gives another hash under another installation's key.
  const QString other = TestSupport::newTempFolder();
  ScopedSqlite second(DataFileOf(other));
  EnsureInstallationSecrets(second.db());
  EXPECT_NE(OperatorPasswordHash(second.db(), QStringLiteral("Tajna1")), cod);
  // Letter case does not change it.
  EXPECT_EQ(OperatorPasswordHash(exe(), QStringLiteral("tAJNA1")), cod);
  // The service password is kept as a hash too.
  EXPECT_NE(InstallationSetting(exe(), QStringLiteral("ServicePass")), kServicePassword);
}

TEST_F(Login, FindsTheOperatorInAnyLetterCase)
{
  ASSERT_TRUE(LoginWithPassword(QStringLiteral("TAJNA1")));
  EXPECT_EQ(LoggedOperator, 1);
  EXPECT_EQ(LoggedOperatorName, QStringLiteral("Админ"));
  EXPECT_EQ(LoggedOperatorAccess, 7);
  ASSERT_TRUE(LoginWithPassword(QStringLiteral("МАША")));
  EXPECT_EQ(LoggedOperator, 2);
}

TEST_F(Login, AnUnknownPasswordChangesNothing)
{
  ASSERT_TRUE(LoginWithPassword(QStringLiteral("Tajna1")));
  EXPECT_FALSE(LoginWithPassword(QStringLiteral("Tajna2")));
  EXPECT_FALSE(LoginWithPassword(QString()));
  EXPECT_EQ(LoggedOperator, 1);
}

TEST_F(Login, TheServicePasswordCountsLetterCase)
{
  ASSERT_TRUE(LoginWithPassword(kServicePassword));
  EXPECT_EQ(LoggedOperator, kServiceOperator);
  EXPECT_EQ(LoggedOperatorName, QStringLiteral("Tesmar"));
  EXPECT_EQ(LoggedOperatorAccess, kServiceOperator);
  LoggedOperator = 0;
  // In another letter case it is looked up as an ordinary password.
  EXPECT_FALSE(LoginWithPassword(kServicePassword.toUpper()));
  EXPECT_EQ(LoggedOperator, 0);
  // The setting decides: an installation that changed it no longer takes the old one.
  SetInstallationSetting(exe(), QStringLiteral("ServicePass"), QString(64, QLatin1Char('0')));
  EXPECT_FALSE(LoginWithPassword(kServicePassword));
}

TEST_F(Login, CommandLinePassword)
{
  TPasswordDlg* dlg = PasswordDlg();
  EXPECT_TRUE(dlg->TryPassword(QStringLiteral("tajna1")));
  EXPECT_EQ(LoggedOperator, 1);
  LoggedOperator = 0;
  EXPECT_FALSE(dlg->TryPassword(QStringLiteral("nobody")));
  EXPECT_TRUE(dlg->Password->text().isEmpty());
  EXPECT_EQ(LoggedOperator, 0);
}

TEST_F(Login, TheDialogStaysOpenAfterAWrongPassword)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TPasswordDlg* dlg = PasswordDlg();
  bool stayedOpen = false;
  QString editAfterWrong = QStringLiteral("unset");
  ModalDriver::onNextModal([&](QWidget* w) {
    answerPasswordDialog(w, QStringLiteral("wrong"));
    stayedOpen = w->isVisible();
    editAfterWrong = dlg->Password->text();
    answerPasswordDialog(w, QStringLiteral("МаШа"));
  });
  EXPECT_TRUE(dlg->Login());
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(editAfterWrong, QString());
  EXPECT_EQ(messages(), QStringLiteral("Грешна парола !"));
  EXPECT_EQ(LoggedOperator, 2);
  EXPECT_EQ(dlg->Label1->text(), QStringLiteral("Въведете парола:"));
  EXPECT_EQ(dlg->Password->maxLength(), 10);
  EXPECT_EQ(dlg->Password->echoMode(), QLineEdit::Password);
}

TEST_F(Login, CancellingTheDialogLeavesNobodyLoggedIn)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  LoggedOperator = 1;
  ModalDriver::onNextModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TPasswordDlg*>(w)->CancelButton, Qt::LeftButton); });
  EXPECT_FALSE(PasswordDlg()->Login());
  EXPECT_EQ(LoggedOperator, 0);
}

struct OwnChange {
  const char* name;
  QStringList entries;
  const char* message;
  const char* loginAfter; // a password that logs operator 2 in afterwards
};

class OwnPassword : public Login, public ::testing::WithParamInterface<OwnChange> {};

TEST_P(OwnPassword, Change)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  LoginWithPassword(QStringLiteral("маша"));
  answerPasswordDialogs(GetParam().entries);
  const bool stored = ChangeOwnPassword();
  EXPECT_EQ(messages(), QString::fromUtf8(GetParam().message));
  EXPECT_EQ(stored, QString::fromUtf8(GetParam().message).isEmpty());
  LoggedOperator = 0;
  ASSERT_TRUE(LoginWithPassword(QString::fromUtf8(GetParam().loginAfter)));
  EXPECT_EQ(LoggedOperator, 2);
  EXPECT_EQ(PasswordDlg()->Label1->text(), QStringLiteral("Повторете паролата:"));
}

INSTANTIATE_TEST_SUITE_P(Login, OwnPassword,
                         ::testing::Values(OwnChange{"Stored", {"nova", "nova"}, "", "NOVA"},
                                           OwnChange{"EntriesDiffer", {"nova", "Nova"}, "Грешна парола!", "маша"},
                                           OwnChange{"TakenByAnother", {"tajna1", "tajna1"}, "Некоректна парола!", "маша"},
                                           OwnChange{"Empty", {"", ""}, "Нужна е парола!", "маша"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Login, TheServiceOperatorsOwnChangeStoresNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  LoginWithPassword(kServicePassword);
  const QString before = value(QStringLiteral("select group_concat(\"Cod\") from \"dosts\"")).toString();
  answerPasswordDialogs({QStringLiteral("abc"), QStringLiteral("abc")});
  EXPECT_FALSE(ChangeOwnPassword());
  EXPECT_EQ(value(QStringLiteral("select group_concat(\"Cod\") from \"dosts\"")).toString(), before);
}

} // namespace
