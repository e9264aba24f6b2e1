/*
 * Checks how the program picks and locks a work folder, opens the logged operator's company, keeps
 * operator settings and sets the modes of files it makes. State passes through globals: a test
 * writes candidates to the ini file or sets LoggedOperator, calls a function such as
 * ChooseWorkFolder or OpenCompany, then reads results such as WorkFolder, NoCompanyData and
 * QuietProcessingMessage. The Shell fixture resets those globals around each test and runs helper
 * processes as rival copies; Company builds on it with a program database and one real company
 * folder. Inputs must be in place before the call, because the functions take them from that
 * shared state.
 */
#include "DataModules.h"

#include "CompanySchema.h"
#include "CompanyUpgrade.h"
#include "GlobalVariablesU.h"
#include "MainServices.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class Shell : public ::testing::Test {
protected:
  // Removing the ini file drops candidates written by an earlier test, which NoCandidatesAtAll
  // depends on. Quiet processing is on so that the tests can read messages from
  // QuietProcessingMessage.
  void SetUp() override
  {
    ResetSessionVariables();
    QuietProcessing = true;
    QFile::remove(HarvaneIniPath());
    InitProgramFolder(TestSupport::newTempFolder(QStringLiteral("program")));
  }
  void TearDown() override
  {
    // Closing the write channel gives a helper end of input, its cue to finish. One still running
    // after 5 seconds is killed by the QProcess destructor.
    for (QProcess* p : copies) {
      p->closeWriteChannel();
      p->waitForFinished(5000);
      delete p;
    }
    CloseAllDatabases();
    LoggedOperator = 0;
    ResetSessionVariables();
  }
  // Writes [dirs] temp0..temp4; an empty entry leaves the key out.
  void setCandidates(const QStringList& folders)
  {
    // Keys count from 0 while the folders of fiveFolders() are numbered from 1, so key temp0 holds
    // ".../temp1". A failed ASSERT here leaves only this helper, not the calling test.
    for (int i = 0; i < folders.size(); ++i) {
      ASSERT_TRUE(WriteIniString(HarvaneIniPath(), QStringLiteral("dirs"), QStringLiteral("temp%1").arg(i), folders[i]));
    }
  }
  // Returns paths only. A test that needs a folder to exist beforehand, for example to put a lock
  // file in it, must call ForceFolderPath itself.
  QStringList fiveFolders()
  {
    const QString root = TestSupport::newTempFolder(QStringLiteral("work"));
    QStringList list;
    for (int i = 1; i <= 5; ++i) {
      list << root + QStringLiteral("/temp%1").arg(i);
    }
    return list;
  }
  // Starts another running copy and returns the folder it claimed ("none" when none).
  QString startCopy()
  {
    auto* p = new QProcess;
    // Registered before the start, so TearDown cleans the process up even when an expectation
    // below fails. The checks are EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    copies << p;
    p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/main_claim_helper"), {});
    EXPECT_TRUE(p->waitForStarted(5000));
    EXPECT_TRUE(p->waitForReadyRead(10000));
    // The one line read is the helper's answer. The process is left running, so it goes on holding
    // its folder while the test continues.
    return QString::fromLocal8Bit(p->readLine()).trimmed();
  }
  // Owns the processes: TearDown deletes what is still listed, so a test that deletes one itself
  // must take it out first.
  QList<QProcess*> copies;
};

TEST_F(Shell, ClaimsTheFirstUsableCandidate)
{
  QStringList folders = fiveFolders();
  folders[0].clear();
  setCandidates(folders);
  ChooseWorkFolder();
  EXPECT_FALSE(NoWorkFolder);
  EXPECT_EQ(WorkFolder, folders[1]);
  EXPECT_TRUE(QFileInfo(folders[1]).isDir()); // created level by level
  EXPECT_TRUE(TempDatabase().isOpen());
  EXPECT_EQ(QuietProcessingMessage, QString());
}

TEST_F(Shell, SkipsAFolderThatCannotBeUsed)
{
  QStringList folders = fiveFolders();
  // A regular file stands where a folder is expected, so the path can neither be used nor created
  // as a folder.
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/plain-file");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  folders[0] = file;
  setCandidates(folders);
  ChooseWorkFolder();
  EXPECT_EQ(WorkFolder, folders[1]);
}

TEST_F(Shell, SkipsAFolderHeldInThisProcess)
{
  const QStringList folders = fiveFolders();
  setCandidates(folders);
  // The lock file can only be made in an existing folder, and fiveFolders() creates none of the
  // candidates.
  ASSERT_TRUE(ForceFolderPath(folders[0]));
  // Any holder of the folder's lock file keeps it, the way a running copy does.
  QLockFile holder(folders[0] + QStringLiteral("/harvane-work.lock"));
  ASSERT_TRUE(holder.tryLock(0));
  ChooseWorkFolder();
  EXPECT_EQ(WorkFolder, folders[1]);
  // Giving it back makes it free again.
  ReleaseWorkFolder();
  holder.unlock();
  ChooseWorkFolder();
  EXPECT_EQ(WorkFolder, folders[0]);
}

// A FIFO, a link or a folder planted at a folder's lock file: the folder is
// passed over at once (never waited on, nothing made where a link leads), and
// the next one is claimed.
TEST_F(Shell, APlantedLockFileIsPassedOverWithoutWaiting)
{
  const QStringList folders = fiveFolders();
  setCandidates(folders);
  const QString elsewhere = TestSupport::newTempFolder() + QStringLiteral("/made");
  for (const char* shape : {"fifo", "link", "folder"}) {
    SCOPED_TRACE(shape);
    ASSERT_TRUE(ForceFolderPath(folders[0]));
    const QString lock = folders[0] + QStringLiteral("/harvane-work.lock");
    // Clears the shape left by the previous round: remove() takes a FIFO or a link, rmdir() takes
    // an empty folder. The call that does not match simply fails, so neither result is checked.
    QFile::remove(lock);
    QDir().rmdir(lock);
    if (QByteArray(shape) == "fifo") {
      // Opening a FIFO that has no other end open can block for good, so a claim that waited on it
      // would hang the test here.
      ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    } else if (QByteArray(shape) == "link") {
      // The link dangles, since nothing exists at its target. Opening it for creation would make
      // the target file, which the check on elsewhere would reveal.
      ASSERT_TRUE(QFile::link(elsewhere, lock));
    } else {
      ASSERT_TRUE(QDir().mkdir(lock));
    }
    ChooseWorkFolder();
    EXPECT_EQ(WorkFolder, folders[1]);
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    ReleaseWorkFolder();
  }
}

TEST_F(Shell, RunningCopiesClaimDifferentFoldersAndASixthFindsNone)
{
  const QStringList folders = fiveFolders();
  setCandidates(folders);
  QStringList claimed;
  // Each helper keeps its claim, so the four take folders[0] to folders[3] in order. This process
  // then takes folders[4], and the next copy finds nothing left.
  for (int i = 0; i < 4; ++i) {
    claimed << startCopy();
  }
  EXPECT_EQ(claimed, folders.mid(0, 4));
  ChooseWorkFolder();
  EXPECT_EQ(WorkFolder, folders[4]);
  EXPECT_EQ(startCopy(), QStringLiteral("none"));
  // The copy that gives up its folder frees it for the next.
  ReleaseWorkFolder();
  EXPECT_EQ(startCopy(), folders[4]);
  // The copy started just above now holds folders[4], so this process, having released it, is the
  // one left without a folder.
  ChooseWorkFolder();
  EXPECT_TRUE(NoWorkFolder);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Няма временна"));
  EXPECT_TRUE(WorkFolder.isEmpty());
}

TEST_F(Shell, AFolderOfAFinishedCopyIsFreeAgain)
{
  const QStringList folders = fiveFolders();
  setCandidates(folders);
  EXPECT_EQ(startCopy(), folders[0]);
  // Taken off the list because the test deletes it here; TearDown would otherwise use a dangling
  // pointer.
  QProcess* copy = copies.takeLast();
  copy->kill(); // ends without giving the folder back
  // The process must really be gone before the claim below, or its lock would still belong to a
  // live holder.
  copy->waitForFinished(5000);
  delete copy;
  ChooseWorkFolder();
  EXPECT_EQ(WorkFolder, folders[0]);
}

TEST_F(Shell, NoCandidatesAtAll)
{
  ChooseWorkFolder();
  EXPECT_TRUE(NoWorkFolder);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Няма временна"));
}

class Company : public Shell {
protected:
  // Shell::SetUp comes first because it sets up the program folder that the database and company
  // paths are built on.
  void SetUp() override
  {
    Shell::SetUp();
    OpenProgramDatabase();
    exec(QStringLiteral("insert into \"firmi\" (\"Fir\", \"Name\", \"Subdir\", \"SubdirKey\") values (3, 'Алфа ООД', 'alfa', 'alfa')"));
    exec(QStringLiteral("insert into \"firmi\" (\"Fir\", \"Name\", \"Subdir\", \"SubdirKey\") values (4, 'Празна', 'empty', 'empty')"));
    exec(QStringLiteral("insert into \"firmi\" (\"Fir\", \"Name\", \"Subdir\", \"SubdirKey\") values (5, 'Извън', '../alfa', '../alfa')"));
    // Each operator leads to one case: 1 to company 3, which has data; 2 to company 4, whose
    // folder has none; 6 to company 5, whose subfolder climbs out with "../alfa".
    exec(QStringLiteral("insert into \"dosts\" (\"Op\", \"Opname\", \"Firma\") values (1, 'Админ', 3), (2, 'Друг', 4), (6, 'Трети', 5)"));
    ASSERT_TRUE(ForceFolderPath(ProgramFolder + QStringLiteral("/alfa")));
    ScopedSqlite company(DataFileOf(ProgramFolder + QStringLiteral("/alfa")));
    CreateCompanyTables(company.db());
    // Both switches are on for operator 1, so opening the company must turn UseControlTables and
    // DosPrintView on.
    ExecSql(company.db(), QStringLiteral("insert into \"on\" values (1, 'CtrlCheck', '1'), (1, 'ddos', '1')"));
  }
  void exec(const QString& sql) { ExecSql(ProgramDatabase(), sql); }
};

TEST_F(Company, OpensTheOperatorsCompany)
{
  LoggedOperator = 1;
  OpenCompany();
  EXPECT_FALSE(NoCompanyData);
  EXPECT_EQ(CompanyNumber, 3);
  EXPECT_EQ(CompanyName, QStringLiteral("Алфа ООД"));
  EXPECT_EQ(CompanySubfolder, QStringLiteral("alfa"));
  EXPECT_TRUE(UseControlTables);
  EXPECT_TRUE(DosPrintView);
  EXPECT_EQ(CompanySchemaVersion(CompanyDatabase()), 26);
  EXPECT_EQ(QuietProcessingMessage, QString());
}

TEST_F(Company, OpeningUpgradesAnOlderCompany)
{
  {
    ScopedSqlite company(DataFileOf(ProgramFolder + QStringLiteral("/alfa")));
    // Sets the company back to version 25 without a table the upgrade must restore. Checking the
    // table as well as the number shows that the step ran and did not merely raise the version.
    ExecSql(company.db(), QStringLiteral("update \"ver\" set \"Ver\" = 25"));
    ExecSql(company.db(), QStringLiteral("drop table \"Spr73_6_Income\""));
  }
  LoggedOperator = 1;
  OpenCompany();
  EXPECT_EQ(CompanySchemaVersion(CompanyDatabase()), 26);
  EXPECT_TRUE(TableExists(CompanyDatabase(), QStringLiteral("Spr73_6_Income")));
}

TEST_F(Company, AFolderWithoutDataIsNoCompany)
{
  ASSERT_TRUE(ForceFolderPath(ProgramFolder + QStringLiteral("/empty")));
  LoggedOperator = 2;
  OpenCompany();
  EXPECT_TRUE(NoCompanyData);
  EXPECT_EQ(CompanyName, QStringLiteral("Празна"));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Данните не съществуват!"));
  // SQLite creates a database file when it opens and writes to a path that has none, so this
  // proves that the failed opening left nothing behind.
  EXPECT_FALSE(QFileInfo::exists(DataFileOf(ProgramFolder + QStringLiteral("/empty"))));
  EXPECT_FALSE(CompanyDatabase().isOpen());
}

TEST_F(Company, ASubfolderOutsideTheProgramFolderIsRefused)
{
  LoggedOperator = 6;
  OpenCompany();
  EXPECT_TRUE(NoCompanyData);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Данните не съществуват!"));
}

TEST_F(Company, UnknownOperatorAndServiceOperator)
{
  LoggedOperator = 77;
  OpenCompany();
  EXPECT_TRUE(NoCompanyData);
  EXPECT_EQ(CompanyNumber, 0);
  // Cleared so that the check below sees the message of the second opening and not the one left by
  // operator 77.
  QuietProcessingMessage.clear();
  LoggedOperator = kServiceOperator;
  OpenCompany();
  EXPECT_TRUE(NoCompanyData);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Изберете данни."));
}

TEST_F(Company, WorkFolderAndCompanyTogether)
{
  setCandidates(fiveFolders());
  LoggedOperator = 1;
  OpenWorkAndCompany();
  EXPECT_FALSE(NoWorkFolder);
  EXPECT_FALSE(NoCompanyData);
}

TEST_F(Company, OrganisationNameFromTheFirstParRow)
{
  LoadOrganisationName();
  EXPECT_EQ(OrganisationName, QString());
  // With two rows present the first one supplies the name; the empty table before it gave an empty
  // name.
  exec(QStringLiteral("insert into \"par\" values ('Организация', 'x'), ('Втора', 'y')"));
  LoadOrganisationName();
  EXPECT_EQ(OrganisationName, QStringLiteral("Организация"));
}

TEST(PlainFolderName, Table)
{
  // Letters of any script, digits and inner spaces pass. Refused are the empty name, dot names,
  // either kind of slash, a colon and a leading space, since a company subfolder must stay one
  // level below its parent.
  const std::pair<const char*, bool> cases[] = {{"alfa", true},  {"d7", true},     {"Фирма 1", true}, {"", false},
                                                {".", false},    {"..", false},    {"a/b", false},    {"a\\b", false},
                                                {"/abs", false}, {"../x", false},  {"c:", false},     {" lead", false}};
  for (const auto& [name, plain] : cases) {
    EXPECT_EQ(IsPlainFolderName(QString::fromUtf8(name)), plain) << name;
  }
}

TEST_F(Company, OperatorSettings)
{
  LoggedOperator = 1;
  OpenCompany();
  EXPECT_EQ(TDM::GetSetting(0, QStringLiteral("path")), QString());
  EXPECT_EQ(GetExportFolder(false), QString());
  TDM::SetSetting(0, QStringLiteral("path"), QStringLiteral("/srv/out"));
  EXPECT_EQ(GetExportFolder(false), QStringLiteral("/srv/out/"));
  // The slash is added only when absent: "/srv/out" and "/srv/out/" both give "/srv/out/".
  TDM::SetSetting(0, QStringLiteral("path"), QStringLiteral("/srv/out/"));
  EXPECT_EQ(GetExportFolder(true), QStringLiteral("/srv/out/"));
  // Two writes of the same key for operator 0 leave one row, so the second replaced the first.
  EXPECT_EQ(SqlScalar(CompanyDatabase(), QStringLiteral("select count(*) from \"on\" where \"Op\" = 0")).toInt(), 1);
  TDM::SetSetting(5, QStringLiteral("x"), QStringLiteral("няма"));
  // Text that is not a number reads as 0, while -12 is stored as the text "-12" and reads back
  // through both getters.
  EXPECT_EQ(TDM::GetSettingInt(5, QStringLiteral("x")), 0);
  TDM::SetSettingInt(5, QStringLiteral("x"), -12);
  EXPECT_EQ(TDM::GetSettingInt(5, QStringLiteral("x")), -12);
  EXPECT_EQ(TDM::GetSetting(5, QStringLiteral("x")), QStringLiteral("-12"));
  EXPECT_EQ(TDM::GetSetting(6, QStringLiteral("x")), QString());
  TDM::SetSetting(1, QStringLiteral("CtrlCheck"), QStringLiteral("0"));
  ApplySettings();
  EXPECT_FALSE(UseControlTables);
}

} // namespace

namespace {

QFileDevice::Permissions modeOf(const QString& path) { return QFileInfo(path).permissions(); }

// What the program creates is private to the user unless the program folder
// was shared by an administrator.
TEST(PrivateFileModes, PrivateUnlessTheProgramFolderIsShared)
{
  // The mask belongs to the whole process, so the old value is kept and put back at the end for
  // later tests.
  const mode_t saved = ::umask(022);
  struct Case {
    QFileDevice::Permissions folderMode;
    bool privateModes;
  };
  const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
  const QFileDevice::Permissions group = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
  // The folder modes are 0700, which asks for private files, and 0770, where group access marks
  // the folder as shared.
  for (const Case& c : {Case{owner, true}, Case{owner | group, false}}) {
    SCOPED_TRACE(c.privateModes);
    ::umask(022);
    const QString program = TestSupport::newTempFolder(QStringLiteral("program"));
    ASSERT_TRUE(QFile::setPermissions(program, c.folderMode));
    // Has to run before the folder and database are made, since the modes they get at creation are
    // what is checked. Under mask 022 a new folder gets 0755 and a SQLite file 0644, so both are
    // readable by others in the shared case.
    EXPECT_EQ(ApplyPrivateFileModes(program), c.privateModes);
    ASSERT_TRUE(QDir(program).mkdir(QStringLiteral("company")));
    {
      ScopedSqlite data(DataFileOf(program + QStringLiteral("/company")));
      ExecSql(data.db(), QStringLiteral("create table t (a)"));
    }
    const bool groupCanRead = modeOf(program + QStringLiteral("/company")).testFlag(QFileDevice::ReadGroup);
    EXPECT_EQ(groupCanRead, !c.privateModes);
    EXPECT_EQ(modeOf(DataFileOf(program + QStringLiteral("/company"))).testFlag(QFileDevice::ReadOther),
              !c.privateModes);
    EXPECT_TRUE(modeOf(DataFileOf(program + QStringLiteral("/company"))).testFlag(QFileDevice::WriteOwner));
  }
  ::umask(saved);
}

} // namespace
