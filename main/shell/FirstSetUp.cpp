/*
 * Prepares an empty program folder for its first use and tells where that folder lies. The setup
 * obtains the administrator's password before it creates the demo company, then records the
 * company and operator 1 in one transaction. The presence of any operator is what later marks the
 * folder as set up, so that row is written near the end.
 */
#include "FirstSetUp.h"

#include "CompanySchema.h"
#include "CompanyUpgrade.h"
#include "Configuration.h"
#include "DataModules.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "Login.h"
#include "MainServices.h"
#include "OperatorPasswords.h"
#include "SqlHelpers.h"

#include <QDir>

#include <cstdio>

namespace Internal::FirstSetUp {

// The first password: from the environment, else asked in the login dialog.
bool firstPassword(QString& text)
{
  const QString fromEnv = TakeEnvironmentSecret("HARVANE_FIRST_PASSWORD");
  if (!fromEnv.isEmpty()) {
    // Ten characters pass and eleven are refused. The refusal ends the setup without falling back
    // to the dialog.
    if (fromEnv.size() > 10) {
      std::fprintf(stderr, "HARVANE_FIRST_PASSWORD: at most 10 characters\n");
      return false;
    }
    text = fromEnv;
    return true;
  }
  TPasswordDlg* dlg = PasswordDlg();
  QString first;
  QString second;
  // Cancelling either question ends the loop with false; an empty or unequal pair shows a message
  // and asks both again.
  while (dlg->AskText(QStringLiteral("Първа парола на администратора:"), first) &&
         dlg->AskText(QStringLiteral("Повторете паролата:"), second)) {
    if (!first.isEmpty() && first == second) {
      text = first;
      return true;
    }
    MessageDlgQor(first.isEmpty() ? QStringLiteral("Нужна е парола!") : QStringLiteral("Грешна парола!"), mtError, mbOK, 0);
  }
  return false;
}

} // namespace Internal::FirstSetUp

QString DefaultProgramFolder()
{
  const QString own = qEnvironmentVariable("HARVANE_PROGRAM_FOLDER");
  if (!own.isEmpty()) {
    return QDir::cleanPath(own);
  }
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  // An empty variable counts the same as an unset one.
  if (base.isEmpty()) {
    base = QDir::homePath() + QStringLiteral("/.local/share");
  }
  return QDir::cleanPath(base + QStringLiteral("/Harvane"));
}

bool ProgramFolderIsSetUp()
{
  return SqlScalar(ProgramDatabase(), QStringLiteral("select count(*) from \"dosts\"")).toInt() > 0;
}

bool SetUpProgramFolder()
{
  const QSqlDatabase exe = ProgramDatabase();
  EnsureInstallationSecrets(exe);
  QString password;
  if (!Internal::FirstSetUp::firstPassword(password)) {
    return false;
  }
  const QString subdir = QString::fromUtf8(kDemoCompanySubdir);
  const QString folder = CompanyFolderOf(subdir);
  if (!ForceFolderPath(folder)) {
    MessageDlgQor(QStringLiteral("Директорията не може да се създаде!"), mtError, mbOK, 0);
    return false;
  }
  // An existing company folder is kept, so running the setup again does not recreate its tables.
  if (!IsCompanyFolder(folder)) {
    ScopedSqlite company(DataFileOf(folder));
    CreateCompanyTables(company.db());
  }
  CopyStandardMinOsigDoh(subdir);
  CopyStandardControlTable(subdir);
  {
    SqlTransaction tx(exe);
    // A missing row reads as 0. A company already registered under the same key is reused instead
    // of being entered twice.
    int fir = SqlScalar(exe, QStringLiteral("select \"Fir\" from \"firmi\" where \"SubdirKey\" = ?"), {NormalisedKey(subdir)}).toInt();
    if (fir == 0) {
      QSqlQuery q = ExecSql(exe, QStringLiteral("insert into \"firmi\" (\"Name\", \"Subdir\", \"SubdirKey\") values (?, ?, ?)"),
                            {QString::fromUtf8(kDemoCompanyName), subdir, NormalisedKey(subdir)});
      fir = q.lastInsertId().toInt();
    }
    const QString hash = OperatorPasswordHash(exe, password);
    // The rights value is 1073741823, the lowest 30 bits all set. The same hash goes into both Cod
    // and CodKey.
    ExecSql(exe,
            QStringLiteral("insert into \"dosts\" (\"Op\", \"Opname\", \"Cod\", \"Dost\", \"Firma\", \"CodKey\") values (1, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Администратор"), hash, (1 << 30) - 1, fir, hash});
    tx.commit();
  }
  // Standard folders are written only when all configured entries are blank.
  if (LoadWorkFolders().join(QString()).trimmed().isEmpty()) {
    WriteWorkFolders(StandardWorkFolders());
  }
  return true;
}
