#pragma once
// The spine of the main program: the shared state every form reads, the
// three databases and the services around them.
//
// Databases (Qt SQL connections of these names, each one SQLite file
// data.sqlite in its folder):
//   "exe"   the program folder: dosts (operators), firmi (companies), par;
//   "dravo" the open company's folder: the company tables (CompanySchema.h);
//   "temp"  the private working folder of this running copy.
// Fetch them with ProgramDatabase(), CompanyDatabase(), TempDatabase(); never
// keep a copy of a connection past the call, so it can be re-pointed.
//
// Call order at start: set ProgramFolder (InitProgramFolder), open the
// program database, log in (LoggedOperator), then OpenWorkAndCompany().
// ReleaseWorkFolder() at shutdown. Everything runs on the main thread.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <bitset>
#include <functional>

inline constexpr int kServiceOperator = 2147483647;

// The folder of the program's tables (the old program folder), no trailing
// separator. The program sets it to DefaultProgramFolder() (FirstSetUp.h:
// $HARVANE_PROGRAM_FOLDER, else the user's data folder); the libraries are
// still loaded from the executable's own folder (LibraryFolder() of Corvex).
extern QString ProgramFolder;
extern QString WindowsFolder;     // configuration folder, where Harvane.ini lives
extern QString WorkFolder;        // the claimed private working folder
extern int CompanyNumber;         // firmi.Fir of the open company
extern QString CompanySubfolder;  // its subfolder under ProgramFolder
extern QString CompanyName;
extern QString OrganisationName;  // par.Firma
extern int LoggedOperator;        // 0 while nobody is logged in
extern QString LoggedOperatorName;
extern int LoggedOperatorAccess;
extern std::bitset<30> AccessFlags; // flag N is bit N-1 of LoggedOperatorAccess
extern bool IsAdministrator;
extern bool NoWorkFolder;
extern bool NoCompanyData;
extern bool UseControlTables;     // on-setting "CtrlCheck" of the operator is 1
extern bool DosPrintView;         // on-setting "ddos" of the operator is "1"
extern bool ProgressInterrupted;

// Sets ProgramFolder (the executable's folder unless Folder is given) and
// WindowsFolder (GetWindowsFolder()).
void InitProgramFolder(const QString& folder = QString());

// Files and folders the program creates are private to the user (folders
// 0700, databases, settings and files 0600): the process's file mode mask
// becomes 077. A program folder that already grants its group or others
// access was shared by an administrator: then the mask is left as it is, so
// what is created there keeps the shared mode. Returns whether the mask
// was made private.
bool ApplyPrivateFileModes(const QString& programFolder);

QSqlDatabase ProgramDatabase();
QSqlDatabase CompanyDatabase();
QSqlDatabase TempDatabase();

// Opens "exe" on ProgramFolder and creates its missing tables.
void OpenProgramDatabase();
// OrganisationName := Firma of the first row of par (empty when it has none).
void LoadOrganisationName();
// Points "dravo" at a folder (opening or creating its data.sqlite).
void PointCompanyDatabase(const QString& folder);
// Closes the company connection (before its folder is deleted).
void CloseCompanyDatabase();
// Closes the three connections and releases the working folder.
void CloseAllDatabases();

// A company folder's name is one plain folder name: not empty, no separator,
// not "." or "..", nothing absolute.
bool IsPlainFolderName(const QString& subdir);
// ProgramFolder + "/" + Subdir; empty when Subdir is not a plain folder name.
QString CompanyFolderOf(const QString& subdir);
// Whether the folder holds a company's data (its data.sqlite holds table "on").
bool IsCompanyFolder(const QString& folder);

// Claims the first usable of [dirs] temp0..temp4 of Harvane.ini by holding
// a lock file inside it; sets WorkFolder and NoWorkFolder and opens "temp".
// With none usable: error "Няма временна", NoWorkFolder set.
void ChooseWorkFolder();
// Gives the claimed working folder back.
void ReleaseWorkFolder();
// Opens the logged-in operator's company and upgrades its schema; sets
// CompanyNumber, CompanyName, CompanySubfolder and NoCompanyData.
void OpenCompany();
// Run, in the order added, each time a company has been opened for work
// (its tables upgraded): what a killed operation of the company left is put
// right there.
void AddCompanyOpenedHandler(std::function<void()> handler);
void CompanyOpened();
void OpenWorkAndCompany();

// Operator settings in the company's table "on" (operator 0: company-wide).
namespace TDM {
QString GetSetting(int op, const QString& name);
int GetSettingInt(int op, const QString& name);
void SetSetting(int op, const QString& name, const QString& value);
void SetSettingInt(int op, const QString& name, int value);
// PeriodMOD of the latest period whose FromDate is not later than Date; 0 when none.
int GetPeriodMOD(const QDate& date);
int GetPeriodMOD(const QSqlDatabase& db, const QDate& date);
} // namespace TDM

// The export folder: setting "path" of operator 0, with a trailing "/".
// When empty and Ask is set, a folder dialog "Път за запис на файла" asks
// (not in quiet processing); cancel leaves it empty.
QString GetExportFolder(bool ask);

// Puts the operator's settings into effect: UseControlTables, DosPrintView.
void ApplySettings();
