/*
 * Runs the program's whole start, RunHarvane, inside the test process and checks its exit code,
 * the messages it collected and what it left on disk and in the environment. A typical case
 * prepares files and HARVANE_ variables, queues callbacks for the windows to come, and then calls
 * run(), which blocks until the start gives up or the main window is closed. Callbacks must be
 * queued first, because they fire from the event loop inside that call. What they see goes into
 * the fixture's fields or the case's locals, which are checked after run() returns. A second run()
 * in a case meets the folder that the first one set up.
 */
#include "ShellFixture.h"

#include "FileFlock.h"
#include "FirstSetUp.h"
#include "CompanyUpgrade.h"
#include "LegacyStoreForm.h"
#include "MainWindow.h"
#include "OperatorPasswords.h"
#include "Operators.h"
#include "ProgramFolderLock.h"
#include "StartUp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

namespace {

// Runs Action on the main window once it is shown, then closes it. The
// chain of a finished case stops: its action would reach that case's gone
// locals from a later case's main window.
void onMainWindow(std::function<void(Tmainf*)> action, int attempts = 1000,
                  const ::testing::TestInfo* owner = ModalDriver::currentTest())
{
  // Polls instead of waiting for a signal: one look every 10 ms, at most 1001 looks with the
  // default of 1000 further attempts, so roughly ten seconds.
  QTimer::singleShot(10, [action, attempts, owner] {
    if (ModalDriver::currentTest() != owner) {
      return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // An open modal dialog puts the action off to a later look, so a login or message box is
      // dealt with before the main window is used and closed.
      if (auto* main = qobject_cast<Tmainf*>(w); main && main->isVisible() && !QApplication::activeModalWidget()) {
        // The action runs to its end before the close, even when it opens a modal dialog itself;
        // the window's labels are therefore still there to read.
        action(main);
        main->close();
        return;
      }
    }
    // At 0 the chain stops quietly: the action is not run, and what it would have filled keeps its
    // earlier value.
    if (attempts > 0) {
      onMainWindow(action, attempts - 1, owner);
    }
  });
}

class StartUp : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    ShellFixture::resetSharedState();
    // Messages then gather in QuietProcessingMessage, where the cases look for them.
    QuietProcessing = true;
    // A [Host] section or folder entry left by an earlier case would steer this one's start.
    QFile::remove(HarvaneIniPath());
    // A path of its own for each case, so that the first run() in it is a first start with
    // everything still to set up.
    folder = TestSupport::newTempFolder(QStringLiteral("program")) + QStringLiteral("/Harvane");
    qputenv("HARVANE_PROGRAM_FOLDER", QFile::encodeName(folder));
    // With these two passwords in the environment a first start asks for neither; the cases about
    // the dialogs unset them.
    qputenv("HARVANE_FIRST_PASSWORD", "Start1");
    qputenv("HARVANE_SERVICE_PASSWORD", "Servis9");
    // Every test program in the build folder would share "l.db" beside it,
    // and a case that watches the files beside the program would see it made.
    SetInstallationFolder(TestSupport::newTempFolder(QStringLiteral("install")));
  }
  void TearDown() override
  {
    SetInstallationFolder(QString());
    qunsetenv("HARVANE_PROGRAM_FOLDER");
    qunsetenv("HARVANE_FIRST_PASSWORD");
    qunsetenv("HARVANE_SERVICE_PASSWORD");
    // Removed by the program as it reads them; here too when a case stopped
    // before it started the program.
    qunsetenv("HARVANE_PASSWORD");
    qunsetenv("HARVANE_HOST_PASSWORD");
    QFile::remove(HarvaneIniPath());
    Legacy::TStoreForm::SetProgramFolder(QString());
    ShellFixture::resetSharedState();
    ResetSessionVariables();
  }
  int run(const QStringList& extra = {})
  {
    // The program's name comes first, as in argv, so run({"Start1"}) hands over the password as
    // the second entry.
    return RunHarvane(*qApp, QStringList{QStringLiteral("Harvane")} + extra);
  }
  // What the main window showed.
  void watch()
  {
    // Good for one run, since the chain ends with the window it closes; a case calls watch() again
    // before each further window it wants to read.
    onMainWindow([this](Tmainf* w) {
      company = w->Panel4->text();
      operatorLine = w->Panel2->text();
      work = WorkFolder;
      menusEnabled = w->InfoMenu->menuAction()->isEnabled();
    });
  }
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QString folder, company, operatorLine, work;
  // Starts false, so a window that never came up fails the check for enabled menus.
  bool menusEnabled = false;
};

// A [Host] server that cannot be reached: the user is told and the program
// ends before its program folder's tables are made or read.
TEST_F(StartUp, UnreachableHostServerEndsBeforeAnyDataIsTouched)
{
  // The PostgreSQL client takes a host that begins with a slash as the folder of a Unix socket.
  // This new folder holds none, so connecting fails without any network.
  const QString nowhere = TestSupport::newTempFolder(QStringLiteral("nosocket"));
  for (const auto& [key, value] :
       {std::pair{"Driver", QStringLiteral("PostgreSQL")}, std::pair{"Host", nowhere},
        std::pair{"Database", QStringLiteral("harvane")}, std::pair{"User", QStringLiteral("harvane")}})
    ASSERT_TRUE(WriteIniString(HarvaneIniPath(), QStringLiteral("Host"), QString::fromLatin1(key), value));
  qputenv("HARVANE_HOST_PASSWORD", "secret");
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(
      QuietProcessingMessage.contains(QStringLiteral("Няма връзка със сървъра на базата данни %1").arg(nowhere)))
      << QuietProcessingMessage.toStdString();
  // The host password has to leave the environment even though the start failed.
  EXPECT_FALSE(qEnvironmentVariableIsSet("HARVANE_HOST_PASSWORD"));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/data.sqlite")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/host.sqlite")));
  EXPECT_FALSE(PackAdoConnection.isValid());
  QFile::remove(HarvaneIniPath());
}

// The descriptors of this process open on a file.
int DescriptorsOn(const QString& file)
{
  int count = 0;
  // The links under /proc name the resolved file, so the path is resolved too. It comes out empty
  // for a file that does not exist, and the count is then 0.
  const QString target = QFileInfo(file).canonicalFilePath();
  // One link stands here for each open descriptor, so a file opened twice by this process counts
  // 2.
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    if (!target.isEmpty() && fd.symLinkTarget() == target)
      ++count;
  return count;
}

// The installation is held once, from the start to the end, and a copy does
// not start while the updater holds it.
TEST_F(StartUp, TheInstallationIsHeldOnceAndNoCopyStartsWhileItIsUpdated)
{
  // Both start with values the checks below refuse, so the case fails if the callback never runs.
  int held = -1;
  TFileFlock::Result updaterWhileRunning = TFileFlock::Result::Held;
  onMainWindow([&](Tmainf*) {
    // Counted before the updater's lock below comes into play, so that it cannot add a descriptor
    // to the program's own.
    held = DescriptorsOn(InstallationLockFile());
    TInstallationLock updater(InstallationFolder());
    // A second lock object conflicts with the program's even within one process, so the updater
    // needs no process of its own.
    updaterWhileRunning = updater.hold(TFileFlock::Mode::Exclusive);
  });
  EXPECT_EQ(run({QStringLiteral("START1")}), 0);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(updaterWhileRunning, TFileFlock::Result::Busy);
  // Stays held to the end of the case, across the second run.
  TInstallationLock updater(InstallationFolder());
  ASSERT_EQ(updater.hold(TFileFlock::Mode::Exclusive), TFileFlock::Result::Held);
  QuietProcessingMessage.clear();
  // Being turned away by an update is an orderly end: the exit code is 0, and only the message
  // tells it from a normal run.
  EXPECT_EQ(run({QStringLiteral("START1")}), 0);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Извършва се актуализация на програмата!")))
      << QuietProcessingMessage.toStdString();
}

TEST_F(StartUp, FirstStartSetsUpTheProgramFolderAndLogsInFromTheCommandLine)
{
  watch();
  // The password was set as Start1; that START1 logs in shows that an operator's password is
  // compared without regard to case.
  EXPECT_EQ(run({QStringLiteral("START1")}), 0);
  EXPECT_EQ(company, QStringLiteral("Фирма: Демо фирма "));
  EXPECT_EQ(operatorLine, QStringLiteral("Оператор: Администратор "));
  EXPECT_TRUE(menusEnabled);
  EXPECT_EQ(work, folder + QStringLiteral("/temp1"));
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/demo/data.sqlite")));
  // The key's number is one behind the folder's: temp4 names the folder temp5.
  EXPECT_EQ(ReadIniString(HarvaneIniPath(), QStringLiteral("dirs"), QStringLiteral("temp4")), folder + QStringLiteral("/temp5"));
  // QFont::substitute returns the name it was asked for when no substitute is registered, so a
  // missing one fails here.
  EXPECT_EQ(QFont::substitute(QStringLiteral("Courier New")).toLower(), QStringLiteral("liberation mono"));
  EXPECT_EQ(QFont::substitute(QStringLiteral("Arial")).toLower(), QStringLiteral("liberation sans"));
  EXPECT_EQ(QFont::substitute(QStringLiteral("Times New Roman")).toLower(), QStringLiteral("liberation serif"));
}

TEST_F(StartUp, AWrongCommandLinePasswordLeadsToTheDialog)
{
  watch();
  ASSERT_EQ(run({QStringLiteral("Start1")}), 0);
  qunsetenv("HARVANE_FIRST_PASSWORD"); // set up already: no longer read
  company.clear();
  // Tells an empty password field, which is expected, from a dialog that never appeared.
  QString editShown = QStringLiteral("unset");
  ModalDriver::onNextModal([&](QWidget* w) {
    editShown = qobject_cast<TPasswordDlg*>(w)->Password->text();
    // Queued before the answer, because answering lets the start go on to the main window.
    watch();
    ShellFixture::answerPasswordDialog(w, QStringLiteral("sTART1"));
  });
  EXPECT_EQ(run({QStringLiteral("nope")}), 0);
  EXPECT_EQ(editShown, QString());
  EXPECT_EQ(operatorLine, QStringLiteral("Оператор: Администратор "));
}

// While another copy administers the data, a starting copy changes nothing:
// the company's schema is not upgraded before the program folder is held.
TEST_F(StartUp, NoUpgradeWhileAnotherCopyAdministersTheData)
{
  watch();
  ASSERT_EQ(run({QStringLiteral("Start1")}), 0);
  const QString demo = folder + QStringLiteral("/demo");
  {
    // The inner scope closes this connection before the program opens the same file.
    ScopedSqlite data(DataFileOf(demo));
    // Sets the schema back to a version that a start would upgrade; finding 25 again at the end
    // shows that no upgrade ran.
    ExecSql(data.db(), QStringLiteral("update \"ver\" set \"Ver\" = 25"));
  }
  ProgramFolderLock administration(folder);
  ASSERT_TRUE(administration.holdExclusive());
  QuietProcessingMessage.clear();
  EXPECT_EQ(run({QStringLiteral("Start1")}), 0);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Извършва се администриране на данните")));
  ScopedSqlite data(DataFileOf(demo));
  EXPECT_EQ(CompanySchemaVersion(data.db()), 25);
}

// Holding the program folder at start does not keep the administrator's
// configuration from holding it alone.
TEST_F(StartUp, TheConfigurationStillHoldsTheProgramFolderAlone)
{
  bool othersKeptOut = false;
  onMainWindow([&](Tmainf* w) {
    // Queued before RunKonfig, which blocks in its dialog. While that is open even a shared hold
    // must fail, and rejecting it lets RunKonfig return and the window close.
    ModalDriver::onNextModal([&](QWidget* dialog) {
      ProgramFolderLock other(folder);
      othersKeptOut = !other.holdShared();
      qobject_cast<QDialog*>(dialog)->reject();
    });
    w->RunKonfig();
  });
  EXPECT_EQ(run({QStringLiteral("Start1")}), 0);
  EXPECT_TRUE(othersKeptOut);
}

TEST_F(StartUp, ACancelledLoginEndsWithoutAWindow)
{
  watch();
  ASSERT_EQ(run({QStringLiteral("Start1")}), 0);
  operatorLine.clear();
  ModalDriver::onNextModal([](QWidget* w) { qobject_cast<TPasswordDlg*>(w)->reject(); });
  // A cancelled login ends with 0, while a cancelled set-up password ends with 1.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(operatorLine, QString());
  EXPECT_EQ(LoggedOperator, 0);
}

TEST_F(StartUp, WithoutTheVariableTheFirstPasswordIsAskedOnce)
{
  qunsetenv("HARVANE_FIRST_PASSWORD");
  ModalDriver::onNextModal([this](QWidget* w) {
    auto* dlg = qobject_cast<TPasswordDlg*>(w);
    EXPECT_EQ(dlg->Label1->text(), QStringLiteral("Първа парола на администратора:"));
    // Queued before this dialog is answered, as the answer brings up the next: first the same
    // password again, then the login, because run() passes none. There parola7 is accepted for
    // Parola7.
    ShellFixture::answerPasswordDialogs({QStringLiteral("Parola7"), QStringLiteral("parola7")});
    watch();
    ShellFixture::answerPasswordDialog(w, QStringLiteral("Parola7"));
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(operatorLine, QStringLiteral("Оператор: Администратор "));
}

TEST_F(StartUp, WithoutAFirstPasswordNothingIsSetUp)
{
  qunsetenv("HARVANE_FIRST_PASSWORD");
  ModalDriver::onNextModal([](QWidget* w) { qobject_cast<TPasswordDlg*>(w)->reject(); });
  EXPECT_EQ(run(), 1);
  OpenProgramDatabase();
  EXPECT_FALSE(ProgramFolderIsSetUp());
  CloseAllDatabases();
}

TEST_F(StartUp, TheServicePasswordIsTheInstallationsOwnAndAskedOnceWhenMissing)
{
  // From the environment at the first start; only its hash is stored.
  watch();
  ASSERT_EQ(run({QStringLiteral("Start1")}), 0);
  // The run is over, so the case opens the database itself and closes it after looking.
  OpenProgramDatabase();
  ASSERT_TRUE(ServicePasswordIsSet(ProgramDatabase()));
  EXPECT_TRUE(IsServicePassword(ProgramDatabase(), QStringLiteral("Servis9")));
  EXPECT_FALSE(InstallationSetting(ProgramDatabase(), QStringLiteral("ServicePass")).contains(QStringLiteral("Servis9")));
  CloseAllDatabases();
  // An installation still holding the value all installations shared (or
  // none) asks for its own once, at the next start.
  for (const QString& former : {QStringLiteral("a7cbfc5073bb6c0f27304ed69d590bf49303b0cdd3c083b6ab7486f7a8a5a017"), QString()}) {
    OpenProgramDatabase();
    SetInstallationSetting(ProgramDatabase(), QStringLiteral("ServicePass"), former);
    // Closed again so that the run below starts without the case's own opening.
    CloseAllDatabases();
    qunsetenv("HARVANE_SERVICE_PASSWORD");
    QString prompt;
    ModalDriver::onNextModal([&](QWidget* w) {
      prompt = qobject_cast<TPasswordDlg*>(w)->Label1->text();
      // The new password is asked for twice, so the repeat is queued before the first answer is
      // given.
      ShellFixture::answerPasswordDialogs({QStringLiteral("Nova5x")});
      watch();
      ShellFixture::answerPasswordDialog(w, QStringLiteral("Nova5x"));
    });
    // Cleared so that the text of the previous run cannot satisfy the check below.
    operatorLine.clear();
    EXPECT_EQ(run({QStringLiteral("Start1")}), 0);
    EXPECT_EQ(prompt, QStringLiteral("Служебна парола:"));
    EXPECT_EQ(operatorLine, QStringLiteral("Оператор: Администратор "));
    OpenProgramDatabase();
    EXPECT_TRUE(ServicePasswordIsSet(ProgramDatabase())) << "not asked again";
    EXPECT_FALSE(IsServicePassword(ProgramDatabase(), ShellFixture::kFormerSharedServicePassword));
    EXPECT_TRUE(IsServicePassword(ProgramDatabase(), QStringLiteral("Nova5x")));
    // Unlike an operator's password, this one is compared with regard to case.
    EXPECT_FALSE(IsServicePassword(ProgramDatabase(), QStringLiteral("NOVA5X")));
    CloseAllDatabases();
  }
}

TEST_F(StartUp, PasswordsLeaveTheEnvironmentSoNoStartedProgramSeesThem)
{
  const char* names[] = {"HARVANE_PASSWORD", "HARVANE_FIRST_PASSWORD", "HARVANE_SERVICE_PASSWORD"};
  qputenv("HARVANE_PASSWORD", "Start1");
  watch();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(operatorLine, QStringLiteral("Оператор: Администратор "));
  for (const char* name : names) {
    // A variable that is set but empty still counts as set, so each has to be removed, not merely
    // blanked.
    EXPECT_FALSE(qEnvironmentVariableIsSet(name)) << name;
  }
  // Set up already: set-up passwords handed over again are removed unread.
  qputenv("HARVANE_FIRST_PASSWORD", "Start1");
  qputenv("HARVANE_SERVICE_PASSWORD", "Servis9");
  watch();
  ASSERT_EQ(run({QStringLiteral("Start1")}), 0);
  for (const char* name : names) {
    EXPECT_FALSE(qEnvironmentVariableIsSet(name)) << name;
  }
}

TEST_F(StartUp, WithoutAServicePasswordTheProgramDoesNotStart)
{
  qunsetenv("HARVANE_SERVICE_PASSWORD");
  ModalDriver::onNextModal([](QWidget* w) { qobject_cast<TPasswordDlg*>(w)->reject(); });
  EXPECT_EQ(run({QStringLiteral("Start1")}), 1);
  // At 15 characters it could not be typed into the dialog later, so the start ends with 1 instead
  // of storing it.
  qputenv("HARVANE_SERVICE_PASSWORD", "much-too-long-1");
  EXPECT_EQ(run({QStringLiteral("Start1")}), 1) << "longer than the login dialog takes";
  OpenProgramDatabase();
  EXPECT_FALSE(ServicePasswordIsSet(ProgramDatabase()));
  CloseAllDatabases();
}

TEST_F(StartUp, WindowLayoutsGoToTheProgramFolderNeverBesideTheProgramFile)
{
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data.sqlite"));
  // A file left from earlier would fail the check below.
  QFile::remove(beside);
  watch();
  ASSERT_EQ(run({QStringLiteral("Start1")}), 0);
  EXPECT_FALSE(QFileInfo::exists(beside));
  EXPECT_EQ(Legacy::TStoreForm::ProgramFolder(), folder);
  OpenProgramDatabase();
  EXPECT_EQ(SqlScalar(ProgramDatabase(), QStringLiteral("select count(*) from \"Dravo_SF\" where \"FormName\" = 'Tmainf@0'")).toInt(), 1)
      << "the main window's layout";
  CloseAllDatabases();
}

TEST_F(StartUp, ThePasswordCanComeThroughTheEnvironmentAndIsNotPassedOn)
{
  qputenv("HARVANE_PASSWORD", "Start1");
  watch();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(operatorLine, QStringLiteral("Оператор: Администратор "));
  EXPECT_FALSE(qEnvironmentVariableIsSet("HARVANE_PASSWORD"));
  // A wrong one leads to the dialog, as a wrong command-line password does.
  qputenv("HARVANE_PASSWORD", "wrong");
  operatorLine.clear();
  ModalDriver::onNextModal([&](QWidget* w) {
    watch();
    ShellFixture::answerPasswordDialog(w, QStringLiteral("Start1"));
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(operatorLine, QStringLiteral("Оператор: Администратор "));
}

TEST(ProgramFolder, DefaultIsUnderTheUsersDataFolder)
{
  // The variable as the case found it, however the case ends.
  const bool wasSet = qEnvironmentVariableIsSet("HARVANE_PROGRAM_FOLDER");
  // qgetenv gives an empty value both for an unset and for an empty variable; wasSet keeps the two
  // apart.
  const QByteArray was = qgetenv("HARVANE_PROGRAM_FOLDER");
  const auto restore = qScopeGuard([&] {
    if (wasSet) {
      qputenv("HARVANE_PROGRAM_FOLDER", was);
    } else {
      qunsetenv("HARVANE_PROGRAM_FOLDER");
    }
  });
  qunsetenv("HARVANE_PROGRAM_FOLDER");
  // The expected path is built from XDG_DATA_HOME, which the surroundings of the test must have
  // set.
  EXPECT_EQ(DefaultProgramFolder(), QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Harvane")));
  qputenv("HARVANE_PROGRAM_FOLDER", "/srv/harvane/");
  // The trailing slash is dropped, so "/data.sqlite" can be appended without doubling it.
  EXPECT_EQ(DefaultProgramFolder(), QStringLiteral("/srv/harvane"));
}

} // namespace
