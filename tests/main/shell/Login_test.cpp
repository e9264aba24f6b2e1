#include "ShellFixture.h"
#include "QStringPrint.h"

#include <QLabel>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <random>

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

TEST_F(Login, PasswordsAreStoredAsSaltedSlowHashesNeverAsText)
{
  // The fixture's operators share stored forms made once per run; this case
  // stores one made here.
  const QString fresh = OperatorPasswordHash(exe(), QStringLiteral("Tajna1"));
  ExecSql(exe(), QStringLiteral("update \"dosts\" set \"Cod\" = ?, \"CodKey\" = ? where \"Op\" = 1"), {fresh, fresh});
  const QString cod = value(QStringLiteral("select \"Cod\" from \"dosts\" where \"Op\" = 1")).toString();
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$(\\d+)\\$([0-9a-f]{32})\\$([0-9a-f]{64})$")).match(cod);
  ASSERT_TRUE(m.hasMatch()) << cod.toStdString();
  EXPECT_GE(m.captured(1).toInt(), 200000);
  EXPECT_EQ(cod, value(QStringLiteral("select \"CodKey\" from \"dosts\" where \"Op\" = 1")).toString());
  // The same password gets another salt, hence another hash, each time.
  const QString again = OperatorPasswordHash(exe(), QStringLiteral("Tajna1"));
  EXPECT_NE(again, cod);
  EXPECT_NE(again.section(QLatin1Char('$'), 2, 2), m.captured(2));
  // Letter case does not change what matches.
  EXPECT_TRUE(OperatorPasswordMatches(exe(), cod, QStringLiteral("tAJNA1")));
  EXPECT_FALSE(OperatorPasswordMatches(exe(), cod, QStringLiteral("Tajna2")));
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

TEST_F(Login, TheServicePasswordIsStoredSaltedAndTheOlderFormIsReplaced)
{
  const QString setting = QStringLiteral("ServicePass");
  // The fixture's setting is made once per run; this case sets its own.
  ASSERT_TRUE(SetServicePassword(exe(), kServicePassword));
  const QRegularExpression salted(QStringLiteral("^pbkdf2-sha256\\$(\\d+)\\$([0-9a-f]{32})\\$([0-9a-f]{64})$"));
  const QRegularExpressionMatch m = salted.match(InstallationSetting(exe(), setting));
  ASSERT_TRUE(m.hasMatch()) << InstallationSetting(exe(), setting).toStdString();
  EXPECT_GE(m.captured(1).toInt(), kPasswordIterations);
  EXPECT_NE(ServicePasswordHash(kServicePassword), ServicePasswordHash(kServicePassword));
  EXPECT_FALSE(ServicePasswordNeedsRehash(exe()));

  // The older unsalted form is taken once and replaced at that login.
  const auto sha256 = [](const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
  };
  SetInstallationSetting(exe(), setting, sha256(kServicePassword));
  EXPECT_TRUE(ServicePasswordNeedsRehash(exe()));
  ASSERT_TRUE(LoginWithPassword(kServicePassword));
  EXPECT_TRUE(salted.match(InstallationSetting(exe(), setting)).hasMatch());
  EXPECT_TRUE(IsServicePassword(exe(), kServicePassword));
  EXPECT_FALSE(IsServicePassword(exe(), kServicePassword.toLower()));

  // The value all installations once shared is never taken, nor written for a new one.
  const QString published = sha256(ShellFixture::kFormerSharedServicePassword);
  EXPECT_TRUE(IsPublishedServiceHash(published));
  SetInstallationSetting(exe(), setting, published);
  LoggedOperator = 0;
  EXPECT_FALSE(IsServicePassword(exe(), ShellFixture::kFormerSharedServicePassword));
  EXPECT_FALSE(LoginWithPassword(ShellFixture::kFormerSharedServicePassword));
  EXPECT_NE(LoggedOperator, kServiceOperator);
  SetInstallationSetting(exe(), setting, QString());
  EnsureInstallationSecrets(exe());
  EXPECT_EQ(InstallationSetting(exe(), setting), QString());
  EXPECT_FALSE(ServicePasswordIsSet(exe()));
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

// The window is known by its role, which does not change with its caption:
// the start benchmark waits for the drawn window of that role, so that a
// start that shows anything else (an error box) is never timed as a start.
TEST_F(Login, TheWindowsRoleIsItsObjectName)
{
  TPasswordDlg* dlg = PasswordDlg();
  EXPECT_EQ(dlg->windowRole(), QStringLiteral("PasswordDlg"));
  EXPECT_EQ(dlg->windowRole(), dlg->objectName());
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

namespace {

class LoginHardening : public ShellFixture::Shell {
protected:
  void SetUp() override
  {
    Shell::SetUp();
    addOperator(1, QStringLiteral("Админ"), QStringLiteral("Tajna1"), 7, 0);
    SetLoginWaiter([this](int seconds) { waits << seconds; });
  }
  void TearDown() override
  {
    SetLoginWaiter({});
    Shell::TearDown();
  }
  QList<int> waits;
};

// A hash of the older keyed form still logs in and is replaced by the salted
// form; a wrong password leaves it as it was.
TEST_F(LoginHardening, OlderKeyedHashIsConvertedAtTheNextLogin)
{
  const QByteArray key = QByteArray::fromHex(InstallationSetting(exe(), QStringLiteral("PassKey")).toLatin1());
  const QString old = QString::fromLatin1(
      QMessageAuthenticationCode::hash(QStringLiteral("маша").toUtf8(), key, QCryptographicHash::Sha256).toHex());
  ExecSql(exe(), QStringLiteral("insert into \"dosts\" (\"Op\", \"Opname\", \"Cod\", \"Dost\", \"Firma\", \"CodKey\") "
                                "values (2, 'Мария', ?, 1, 0, ?)"),
          {old, old});
  EXPECT_FALSE(LoginWithPassword(QStringLiteral("маша2")));
  EXPECT_EQ(value(QStringLiteral("select \"Cod\" from \"dosts\" where \"Op\" = 2")).toString(), old);
  ASSERT_TRUE(LoginWithPassword(QStringLiteral("МАША")));
  EXPECT_EQ(LoggedOperator, 2);
  const QString now = value(QStringLiteral("select \"Cod\" from \"dosts\" where \"Op\" = 2")).toString();
  EXPECT_TRUE(now.startsWith(QStringLiteral("pbkdf2-sha256$"))) << now.toStdString();
  EXPECT_EQ(value(QStringLiteral("select \"CodKey\" from \"dosts\" where \"Op\" = 2")).toString(), now);
  LoggedOperator = 0;
  ASSERT_TRUE(LoginWithPassword(QStringLiteral("маша")));
  EXPECT_EQ(LoggedOperator, 2);
}

TEST_F(LoginHardening, StoredFormsThatAreNotOursNeverMatch)
{
  for (const QString& stored :
       {QString(), QStringLiteral("Tajna1"), QStringLiteral("pbkdf2-sha256$0$00$00"),
        QStringLiteral("pbkdf2-sha256$2000000000$00112233445566778899aabbccddeeff$") + QString(64, QLatin1Char('0')),
        QStringLiteral("md5$1$aa$bb")}) {
    EXPECT_FALSE(OperatorPasswordMatches(exe(), stored, QStringLiteral("Tajna1"))) << stored.toStdString();
  }
}

// The stored forms' hash is PBKDF2-HMAC-SHA256: compared with OpenSSL's own
// PKCS5_PBKDF2_HMAC for random passwords, salts and round counts. The
// passwords are Latin and Cyrillic letters of both cases (an operator's is
// hashed case-folded, the service password as typed); their UTF-8 text is
// shorter than, as long as and longer than the HMAC's 64-byte block (a longer
// key is hashed first). The salts run from 1 to 80 bytes. A form whose hash
// differs in one bit never matches.
namespace PasswordHash {
QByteArray openSslPbkdf2(const QByteArray& text, const QByteArray& salt, int rounds)
{
  QByteArray out(32, Qt::Uninitialized);
  EXPECT_EQ(PKCS5_PBKDF2_HMAC(text.constData(), int(text.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                              int(salt.size()), rounds, EVP_sha256(), int(out.size()),
                              reinterpret_cast<unsigned char*>(out.data())),
            1);
  return out;
}
QString form(int rounds, const QByteArray& salt, const QByteArray& hash)
{
  return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
      .arg(rounds)
      .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}
} // namespace PasswordHash

TEST(PasswordHash, IsOpenSslsPbkdf2ForRandomPasswordsSaltsAndCounts)
{
  using PasswordHash::form;
  using PasswordHash::openSslPbkdf2;
  std::mt19937 random(20261217);
  const auto draw = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  // 63, 64 and 65 bytes, 64 and 66 in two-byte letters, then random ones.
  QStringList passwords = {QString(63, QLatin1Char('A')), QString(64, QLatin1Char('b')), QString(65, QLatin1Char('C')),
                           QString(32, QChar(0x416)), QString(33, QChar(0x449))};
  const QString letters = QStringLiteral("aZq9 ЖщЯюьTxЁ!$-");
  for (int n = 0; n < 400; ++n) {
    QString password;
    for (int i = draw(1, n % 4 == 0 ? 120 : 40); i > 0; --i)
      password += letters.at(draw(0, int(letters.size()) - 1));
    passwords << password;
  }
  QSqlDatabase service = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("password-hash"));
  service.setDatabaseName(QStringLiteral(":memory:"));
  ASSERT_TRUE(service.open());
  for (const QString& password : std::as_const(passwords)) {
    QByteArray salt(draw(1, 80), Qt::Uninitialized);
    for (char& c : salt)
      c = char(draw(0, 255));
    const int rounds = draw(1, 3000);
    const QByteArray folded = openSslPbkdf2(password.toCaseFolded().toUtf8(), salt, rounds);
    EXPECT_TRUE(OperatorPasswordMatches(service, form(rounds, salt, folded), password))
        << password.toStdString() << " " << rounds;
    QByteArray wrong = folded;
    wrong[draw(0, 31)] ^= char(1 << draw(0, 7));
    EXPECT_FALSE(OperatorPasswordMatches(service, form(rounds, salt, wrong), password));
    SetInstallationSetting(service, QStringLiteral("ServicePass"),
                           form(rounds, salt, openSslPbkdf2(password.toUtf8(), salt, rounds)));
    EXPECT_TRUE(IsServicePassword(service, password)) << password.toStdString() << " " << rounds;
    if (password.toCaseFolded() != password) {
      EXPECT_FALSE(IsServicePassword(service, password.toCaseFolded()));
    }
  }

  // Published values of PBKDF2-HMAC-SHA256: the first of RFC 7914's and the
  // common one of "password" and "salt" at 4096 rounds.
  EXPECT_TRUE(OperatorPasswordMatches(
      service, form(1, "salt", QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc")),
      QStringLiteral("passwd")));
  EXPECT_TRUE(OperatorPasswordMatches(
      service, form(4096, "salt", QByteArray::fromHex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a")),
      QStringLiteral("password")));
  // The forms the program makes, at its own round count.
  const QString typed = QStringLiteral("Тайна Z");
  const std::pair<QString, QByteArray> made[] = {{OperatorPasswordHash(service, typed), typed.toCaseFolded().toUtf8()},
                                                 {ServicePasswordHash(typed), typed.toUtf8()}};
  for (const auto& [stored, text] : made) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4) << stored.toStdString();
    EXPECT_EQ(parts[1].toInt(), kPasswordIterations);
    EXPECT_EQ(QString::fromLatin1(
                  openSslPbkdf2(text, QByteArray::fromHex(parts[2].toLatin1()), kPasswordIterations).toHex()),
              parts[3]);
  }
  service.close();
  service = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("password-hash"));
}

// After three wrong passwords each attempt waits one second more, up to 30;
// a right one clears the count.
TEST_F(LoginHardening, WrongPasswordsSlowTheNextAttempts)
{
  // The count is kept before any stored form is compared: here the older
  // forms, still taken, hold the passwords (the keyed hash of operator 1's,
  // the unsalted one of the service password), which are compared at once,
  // so the 38 attempts do not cost 76 slow hashes.
  const QByteArray key = QByteArray::fromHex(InstallationSetting(exe(), QStringLiteral("PassKey")).toLatin1());
  const QString keyed = QString::fromLatin1(
      QMessageAuthenticationCode::hash(QStringLiteral("tajna1").toUtf8(), key, QCryptographicHash::Sha256).toHex());
  ExecSql(exe(), QStringLiteral("update \"dosts\" set \"Cod\" = ?, \"CodKey\" = ? where \"Op\" = 1"), {keyed, keyed});
  SetInstallationSetting(
      exe(), QStringLiteral("ServicePass"),
      QString::fromLatin1(QCryptographicHash::hash(kServicePassword.toUtf8(), QCryptographicHash::Sha256).toHex()));
  for (int i = 0; i < 36; ++i) {
    EXPECT_FALSE(LoginWithPassword(QStringLiteral("guess%1").arg(i)));
  }
  QList<int> expected;
  for (int attempt = 4; attempt <= 36; ++attempt) {
    expected << std::min(attempt - 3, 30);
  }
  EXPECT_EQ(waits, expected);
  waits.clear();
  ASSERT_TRUE(LoginWithPassword(QStringLiteral("tajna1")));
  EXPECT_EQ(waits, QList<int>{30});
  EXPECT_EQ(LoginDelaySeconds(QString()), 0);
  EXPECT_FALSE(LoginWithPassword(QStringLiteral("x")));
  EXPECT_EQ(LoginDelaySeconds(QString()), 0);
}

// The same delays with the salted forms the fixture stores: a wrong
// password compared with every slow hash counts as one.
TEST_F(LoginHardening, WrongPasswordsAgainstSaltedFormsSlowTheNextAttempts)
{
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(LoginWithPassword(QStringLiteral("guess%1").arg(i)));
  }
  EXPECT_EQ(waits, (QList<int>{1, 2}));
  waits.clear();
  ASSERT_TRUE(LoginWithPassword(QStringLiteral("tajna1")));
  EXPECT_EQ(waits, QList<int>{3});
  EXPECT_EQ(LoginDelaySeconds(QString()), 0);
}

// Two operators cannot hold passwords that differ only in letter case, now
// that the stored forms are salted.
TEST_F(LoginHardening, PasswordOfAnotherOperatorInAnotherCaseIsTaken)
{
  addOperator(2, QStringLiteral("Мария"), QStringLiteral("маша"), 1, 0);
  EXPECT_TRUE(PasswordTakenByOther(1, QStringLiteral("МАША")));
  EXPECT_FALSE(PasswordTakenByOther(2, QStringLiteral("МАША")));
  EXPECT_FALSE(StoreOperatorPassword(1, QStringLiteral("Маша")));
  EXPECT_TRUE(StoreOperatorPassword(1, QStringLiteral("Нова1")));
  LoggedOperator = 0;
  ASSERT_TRUE(LoginWithPassword(QStringLiteral("нова1")));
  EXPECT_EQ(LoggedOperator, 1);
}

} // namespace
