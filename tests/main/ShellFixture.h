#pragma once
// A program folder for the tests of the main program's shell: its database
// with the installation secrets, operators and companies made on demand,
// quiet processing on, and the shared state put back after each test.

#include "ModalDriver.h"
#include "CompanySchema.h"
#include "DataModules.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LegacyStoreForm.h"
#include "Login.h"
#include "MainServices.h"
#include "OperatorPasswords.h"
#include "Operators.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ShellFixture {

inline void resetSharedState()
{
  LoggedOperator = 0;
  LoggedOperatorName.clear();
  LoggedOperatorAccess = 0;
  CompanyNumber = 0;
  CompanyName.clear();
  CompanySubfolder.clear();
  OrganisationName.clear();
  NoWorkFolder = false;
  NoCompanyData = false;
  ResetLoginDelays();
  IsAdministrator = false;
  AccessFlags.reset();
  ProgressInterrupted = false;
}

// The service password the tests' installation is given (its own: the
// value earlier versions gave every installation counts as not set).
inline const QString kServicePassword = QStringLiteral("Srv4Tests");
// The service password earlier versions gave every installation.
inline const QString kFormerSharedServicePassword = QStringLiteral("harvanesrv");

// The stored form of a password, made by the product's own hash (a slow
// PBKDF2 of about a tenth of a second) once per run and shared by the cases
// (TestSupport::sharedFixture): a case needs a valid stored form, not a salt
// of its own. kind names the hash ("operator" folds letter case, "service"
// keeps it); the file is named by the product's round count and the
// password's digest, so any text is a file name and a shared folder kept
// across builds never hands out a form of another count. The tests of the
// hashes themselves call them directly.
inline QString storedPassword(const QString& kind, const QString& password, const std::function<QString()>& hash)
{
  const QString name =
      QStringLiteral("%1-password-%2-%3")
          .arg(kind)
          .arg(kPasswordIterations)
          .arg(QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex()));
  return QString::fromLatin1(TestSupport::sharedFixture(name, [&] { return hash().toLatin1(); }));
}

inline QString storedOperatorPassword(const QString& password)
{
  if (password.isEmpty()) {
    return OperatorPasswordHash(ProgramDatabase(), password);
  }
  return storedPassword(QStringLiteral("operator"), password,
                        [&] { return OperatorPasswordHash(ProgramDatabase(), password); });
}

// The service password's setting as SetServicePassword writes it.
inline void setStoredServicePassword(const QSqlDatabase& db, const QString& password)
{
  SetInstallationSetting(db, QStringLiteral("ServicePass"),
                         storedPassword(QStringLiteral("service"), password, [&] { return ServicePasswordHash(password); }));
}

class Shell : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    resetSharedState();
    ScriptedAnswers::clear();
    QuietProcessing = true;
    QFile::remove(HarvaneIniPath());
    InitProgramFolder(TestSupport::newTempFolder(QStringLiteral("program")));
    OpenProgramDatabase();
    EnsureInstallationSecrets(ProgramDatabase());
    setStoredServicePassword(ProgramDatabase(), kServicePassword);
    Legacy::TStoreForm::SetProgramFolder(ProgramFolder);
  }
  void TearDown() override
  {
    Legacy::TStoreForm::SetProgramFolder(QString());
    FreePasswordDlg();
    CloseAllDatabases();
    QFile::remove(HarvaneIniPath());
    ScriptedAnswers::clear();
    resetSharedState();
    ResetSessionVariables();
  }
  QSqlDatabase exe() { return ProgramDatabase(); }
  void addOperator(int op, const QString& name, const QString& password, int dost = 0, int firma = 0)
  {
    const QString hash = storedOperatorPassword(password);
    ExecSql(exe(), QStringLiteral("insert into \"dosts\" (\"Op\", \"Opname\", \"Cod\", \"Dost\", \"Firma\", \"CodKey\") values (?, ?, ?, ?, ?, ?)"),
            {op, name, hash, dost, firma, hash});
  }
  // A company row; with data, its folder holds the company tables.
  void addCompany(int fir, const QString& name, const QString& subdir, bool withData)
  {
    ExecSql(exe(), QStringLiteral("insert into \"firmi\" (\"Fir\", \"Name\", \"Subdir\", \"SubdirKey\") values (?, ?, ?, ?)"),
            {fir, name, subdir, NormalisedKey(subdir)});
    if (withData) {
      ASSERT_TRUE(ForceFolderPath(ProgramFolder + QLatin1Char('/') + subdir));
      ScopedSqlite company(DataFileOf(ProgramFolder + QLatin1Char('/') + subdir));
      CreateCompanyTables(company.db());
    }
  }
  QVariant value(const QString& sql, const QVariantList& values = {}) { return SqlScalar(exe(), sql, values); }
  void clearMessages() { QuietProcessingMessage.clear(); }
  QString messages() const { return QuietProcessingMessage; }
};

// Types a text key by key (Cyrillic included).
inline void typeText(QWidget* w, const QString& text)
{
  for (QChar ch : text) {
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// Types a text into the login dialog and presses its OK button.
inline void answerPasswordDialog(QWidget* w, const QString& text)
{
  auto* dlg = qobject_cast<TPasswordDlg*>(w);
  ASSERT_NE(dlg, nullptr);
  dlg->Password->clear();
  typeText(dlg->Password, text);
  QTest::mouseClick(dlg->OkButton, Qt::LeftButton);
}

// Answers the next modal login dialogs with the texts in order.
inline void answerPasswordDialogs(QStringList texts)
{
  if (texts.isEmpty()) {
    return;
  }
  const QString first = texts.takeFirst();
  ModalDriver::onNextModal([first, texts](QWidget* w) {
    answerPasswordDialogs(texts);
    answerPasswordDialog(w, first);
  });
}

// Answers the next message boxes in order with the buttons named ("Yes",
// "No", "OK") and records their texts.
inline void answerMessageBoxes(QStringList buttons, QStringList* shown)
{
  if (buttons.isEmpty()) {
    return;
  }
  const QString button = buttons.takeFirst();
  ModalDriver::onNextModal([button, buttons, shown](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    shown->append(box->text());
    answerMessageBoxes(buttons, shown);
    auto* b = box->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    b->click();
  });
}

} // namespace ShellFixture
