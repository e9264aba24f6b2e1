/*
 * Holds the program's global state and its three named database connections: the program folder's,
 * the open company's and the working folder's. InitProgramFolder has to run first, since the paths
 * are built on ProgramFolder, and then OpenProgramDatabase, whose tables lead OpenCompany from the
 * logged operator to a company folder. OpenCompany switches the company connection, upgrades the
 * data, applies the operator's settings and runs the registered handlers. The TDM functions look
 * the company connection up by name at each call, so they work on whichever company is open.
 */
#include "DataModules.h"

#include "CompanySchema.h"
#include "CompanyUpgrade.h"
#include "FileFlock.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MainServices.h"
#include "QorException.h"
#include "SqlHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <vector>

#include <sys/stat.h>
#include <QVariant>

#include <memory>

QString ProgramFolder;
QString WindowsFolder;
QString WorkFolder;
int CompanyNumber = 0;
QString CompanySubfolder;
QString CompanyName;
QString OrganisationName;
int LoggedOperator = 0;
QString LoggedOperatorName;
int LoggedOperatorAccess = 0;
std::bitset<30> AccessFlags;
bool IsAdministrator = false;
bool NoWorkFolder = false;
bool NoCompanyData = false;
bool UseControlTables = false;
bool DosPrintView = false;
bool ProgressInterrupted = false;

namespace Internal::DataModules {

const QString kExe = QStringLiteral("exe");
const QString kDravo = QStringLiteral("dravo");
const QString kTemp = QStringLiteral("temp");
// The lock file that marks a working folder as claimed by a running copy.
const QString kWorkLockName = QStringLiteral("harvane-work.lock");

// Keeps the lock from claim() until ReleaseWorkFolder; null while no folder is claimed.
std::unique_ptr<TFileFlock>& workLock()
{
  static std::unique_ptr<TFileFlock> lock;
  return lock;
}

// Claims one candidate folder; false when it is held by another copy. The
// lock lives as long as its process: a copy may run for days, and a killed
// one holds nothing.
bool claim(const QString& folder)
{
  auto lock = std::make_unique<TFileFlock>(QDir(folder).filePath(kWorkLockName));
  if (lock->hold(TFileFlock::Mode::Exclusive) != TFileFlock::Result::Held) {
    return false;
  }
  workLock() = std::move(lock);
  return true;
}

} // namespace Internal::DataModules

void InitProgramFolder(const QString& folder)
{
  // cleanPath removes a trailing slash, so CompanyFolderOf can add its own.
  ProgramFolder = QDir::cleanPath(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
  WindowsFolder = GetWindowsFolder();
}

bool ApplyPrivateFileModes(const QString& programFolder)
{
  struct stat st {};
  // A folder open to group or others, such as mode 0750, gives false and leaves the umask alone.
  // Otherwise the umask becomes 077 for the whole process, so a file requested with 0666 is
  // created as 0600. A path that does not exist passes.
  if (::stat(QFile::encodeName(programFolder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return false;
  }
  ::umask(S_IRWXG | S_IRWXO);
  return true;
}

// The false argument means a closed connection is returned closed instead of being opened by the
// lookup; this holds for all three accessors.
QSqlDatabase ProgramDatabase() { return QSqlDatabase::database(Internal::DataModules::kExe, false); }
QSqlDatabase CompanyDatabase() { return QSqlDatabase::database(Internal::DataModules::kDravo, false); }
QSqlDatabase TempDatabase() { return QSqlDatabase::database(Internal::DataModules::kTemp, false); }

void OpenProgramDatabase()
{
  const QSqlDatabase db = OpenSqliteConnection(Internal::DataModules::kExe, DataFileOf(ProgramFolder));
  CreateProgramTables(db);
}

void LoadOrganisationName()
{
  OrganisationName = SqlScalar(ProgramDatabase(), QStringLiteral("select \"Firma\" from \"par\" order by rowid limit 1")).toString();
}

void PointCompanyDatabase(const QString& folder)
{
  OpenSqliteConnection(Internal::DataModules::kDravo, DataFileOf(folder));
}

void CloseCompanyDatabase() { CloseSqliteConnection(Internal::DataModules::kDravo); }

void CloseAllDatabases()
{
  ReleaseWorkFolder();
  CloseSqliteConnection(Internal::DataModules::kDravo);
  CloseSqliteConnection(Internal::DataModules::kExe);
}

// Accepts only a single name directly under the program folder: "firma1" passes, while "..",
// "a/b", "C:" and a name with a space at either end do not.
bool IsPlainFolderName(const QString& subdir)
{
  if (subdir.isEmpty() || subdir == QLatin1String(".") || subdir == QLatin1String("..")) {
    return false;
  }
  for (QChar c : subdir) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0) || c == QLatin1Char(':')) {
      return false;
    }
  }
  return !QDir::isAbsolutePath(subdir) && subdir.trimmed() == subdir;
}

QString CompanyFolderOf(const QString& subdir)
{
  return IsPlainFolderName(subdir) ? ProgramFolder + QLatin1Char('/') + subdir : QString();
}

bool IsCompanyFolder(const QString& folder)
{
  const QString file = DataFileOf(folder);
  if (folder.isEmpty() || !QFileInfo(file).isFile()) {
    return false;
  }
  ScopedSqlite probe(file, true);
  if (!probe.isOpen()) {
    return false;
  }
  try {
    // Only table "on" is asked for, because a missing "ver" is created by the upgrade.
    return TableExists(probe.db(), QStringLiteral("on"));
  } catch (const EQorException&) {
    return false;
  }
}

void ChooseWorkFolder()
{
  // The program's own earlier claim is given up first, so the same folder can be chosen again.
  ReleaseWorkFolder();
  NoWorkFolder = false;
  const QString ini = QDir(WindowsFolder.isEmpty() ? GetWindowsFolder() : WindowsFolder).filePath(QStringLiteral("Harvane.ini"));
  // Tries temp0 to temp4 in order and keeps the first that is usable, unclaimed and can be opened.
  // With temp0 held by another copy and temp1 empty, temp2 is next.
  for (int i = 0; i < 5; ++i) {
    const QString candidate = ReadIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp%1").arg(i));
    if (candidate.isEmpty() || FolderUnusable(candidate)) {
      continue;
    }
    if (!Internal::DataModules::claim(candidate)) {
      continue;
    }
    try {
      OpenSqliteConnection(Internal::DataModules::kTemp, DataFileOf(candidate));
    } catch (const EQorException&) {
      // Gives back the claim on this candidate before the next one is tried.
      ReleaseWorkFolder();
      continue;
    }
    WorkFolder = QDir::cleanPath(candidate);
    return;
  }
  MessageDlgQor(QStringLiteral("Няма временна"), mtError, mbOK, 0);
  NoWorkFolder = true;
}

void ReleaseWorkFolder()
{
  // The connection closes before the lock goes, so another copy cannot claim the folder while its
  // database is still open here.
  CloseSqliteConnection(Internal::DataModules::kTemp);
  Internal::DataModules::workLock().reset();
  WorkFolder.clear();
}

void OpenCompany()
{
  if (LoggedOperator == kServiceOperator) {
    NoCompanyData = true;
    MessageDlgQor(QStringLiteral("Изберете данни."), mtInformation, mbOK, 0);
    return;
  }
  const QSqlDatabase exe = ProgramDatabase();
  // Cleared so that an operator without a matching company ends with an empty subfolder, which
  // leads to the error branch below.
  CompanyName.clear();
  CompanySubfolder.clear();
  CompanyNumber = SqlScalar(exe, QStringLiteral("select \"Firma\" from \"dosts\" where \"Op\" = ?"), {LoggedOperator}).toInt();
  QSqlQuery firm = ExecSql(exe, QStringLiteral("select \"Name\", \"Subdir\" from \"firmi\" where \"Fir\" = ?"), {CompanyNumber});
  if (firm.next()) {
    CompanyName = firm.value(0).toString();
    CompanySubfolder = firm.value(1).toString();
  }
  firm.finish();
  // The previous company is closed before the new folder is tested, so a failure leaves no old
  // data open.
  CloseSqliteConnection(Internal::DataModules::kDravo);
  const QString folder = CompanyFolderOf(CompanySubfolder);
  if (IsCompanyFolder(folder)) {
    NoCompanyData = false;
    PointCompanyDatabase(folder);
    if (!UpgradeCompanySchema()) {
      // The failure was shown; a company whose tables are not of this
      // version is not worked on.
      CloseCompanyDatabase();
      NoCompanyData = true;
      return;
    }
    // Needs the opened and upgraded database, and comes before the handlers so that they see the
    // new settings.
    ApplySettings();
    CompanyOpened();
  } else {
    NoCompanyData = true;
    MessageDlgQor(QStringLiteral("Данните не съществуват!"), mtError, mbOK, 0);
  }
}

namespace Internal::DataModules {
std::vector<std::function<void()>>& companyOpenedHandlers()
{
  // Created on first use, so handlers can be added even while other globals are still being
  // initialised.
  static std::vector<std::function<void()>> handlers;
  return handlers;
}
} // namespace Internal::DataModules

void AddCompanyOpenedHandler(std::function<void()> handler)
{
  Internal::DataModules::companyOpenedHandlers().push_back(std::move(handler));
}

void CompanyOpened()
{
  // Handlers run in the order they were added. One that adds another during this loop could make
  // the vector move its elements under it.
  for (const auto& handler : Internal::DataModules::companyOpenedHandlers()) {
    handler();
  }
}

void OpenWorkAndCompany()
{
  ChooseWorkFolder();
  OpenCompany();
}

namespace TDM {

QString GetSetting(int op, const QString& name)
{
  return SqlScalar(CompanyDatabase(), QStringLiteral("select \"M\" from \"on\" where \"Op\" = ? and \"Nast\" = ?"), {op, name})
      .toString();
}

int GetSettingInt(int op, const QString& name)
{
  bool ok = false;
  const int value = GetSetting(op, name).trimmed().toInt(&ok);
  // A missing setting and text that is not a number both give 0; " 12 " gives 12.
  return ok ? value : 0;
}

void SetSetting(int op, const QString& name, const QString& value)
{
  // The conflict clause needs a unique key on Op and Nast in table "on"; SQLite rejects the
  // statement without one.
  ExecSql(CompanyDatabase(),
          QStringLiteral("insert into \"on\" (\"Op\", \"Nast\", \"M\") values (?, ?, ?) "
                         "on conflict (\"Op\", \"Nast\") do update set \"M\" = excluded.\"M\""),
          {op, name, value});
}

void SetSettingInt(int op, const QString& name, int value) { SetSetting(op, name, QString::number(value)); }

int GetPeriodMOD(const QDate& date) { return GetPeriodMOD(CompanyDatabase(), date); }

int GetPeriodMOD(const QSqlDatabase& db, const QDate& date)
{
  // ISO text sorts in date order, so the latest start not after the date wins. With periods from
  // 2003-01-01 and 2004-01-01, 2003-07-15 finds the first; a date before both gives 0.
  return SqlScalar(db,
                   QStringLiteral("select \"PeriodMOD\" from \"PeriodMOD\" where \"FromDate\" <= ? "
                                  "order by \"FromDate\" desc limit 1"),
                   {date.toString(Qt::ISODate)})
      .toInt();
}

} // namespace TDM

QString GetExportFolder(bool ask)
{
  QString folder = TDM::GetSetting(0, QStringLiteral("path"));
  if (folder.isEmpty() && ask && !QuietProcessing) {
    // A cancelled choice leaves the folder empty.
    if (!SelectDirectoryEx(QApplication::activeWindow(), folder, QStringLiteral("Път за запис на файла"), QString())) {
      folder.clear();
    }
  }
  // An empty folder stays empty, since adding the slash would turn it into the root folder.
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
    folder += QLatin1Char('/');
  }
  return folder;
}

void ApplySettings()
{
  // Both settings belong to the logged operator, and one that is missing switches its option off.
  DosPrintView = TDM::GetSetting(LoggedOperator, QStringLiteral("ddos")) == QLatin1String("1");
  UseControlTables = TDM::GetSettingInt(LoggedOperator, QStringLiteral("CtrlCheck")) == 1;
}
