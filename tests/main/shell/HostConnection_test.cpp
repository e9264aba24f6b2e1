/*
 * Checks how the [Host] section of the ini file becomes the session's database connection. A test
 * writes the section with writeHost() and calls open(), which reads it back and passes it to
 * OpenHostConnection() with a counting password prompt; then the result, the error text, the
 * connections and the program folder are examined. No section means an SQLite file in that folder,
 * while PostgreSQL takes its password from the environment or the prompt. The ini file, the
 * environment and the connections are shared by the whole process, so the fixture resets them
 * around each test.
 */
#include "HostConnection.h"

#include "GlobalDBU.h"
#include "GlobalULog.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MainServices.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace HostConnectionTest {

class HostConnection : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    // Removed before the test as well as after it, so that a file left by an interrupted run
    // cannot supply a [Host] section.
    QFile::remove(HarvaneIniPath());
    folder = TestSupport::newTempFolder(QStringLiteral("program"));
  }
  void TearDown() override
  {
    // The connection is closed first, while the session variables still describe it.
    CloseHostConnection();
    // A password left behind by a test that stopped early would answer for the prompt in the next
    // one and upset its count.
    qunsetenv("HARVANE_HOST_PASSWORD");
    QFile::remove(HarvaneIniPath());
    ResetSessionVariables();
  }
  static void writeHost(const QString& key, const QString& value)
  {
    ASSERT_TRUE(WriteIniString(HarvaneIniPath(), QStringLiteral("Host"), key, value));
  }
  // Opens with a prompt that counts its calls and answers Answer (or cancels).
  THostOpen open(QString* error = nullptr, const QString& answer = QStringLiteral("secret"), bool cancel = false)
  {
    QString e;
    // The settings are read from the ini file at each call, so everything written with writeHost()
    // has to be written before open().
    const THostOpen r = OpenHostConnection(
        ReadHostSettings(HarvaneIniPath()), folder,
        [&](QString& password) {
          // Counted before the answer is known, so a cancelled prompt counts too. Zero therefore
          // means the user was never asked.
          ++prompts;
          password = answer;
          return !cancel;
        },
        e);
    if (error)
      *error = e;
    return r;
  }
  static bool nothingOpen()
  {
    // Qt's list of named connections is checked besides the two variables, because a connection
    // can stay registered under its name after the variables have let go of it.
    return !QSqlDatabase::contains(QString::fromLatin1(kHostConnection)) && !PackAdoConnection.isValid() &&
           !MainAdoConnection.isValid();
  }
  // A new folder for each test, so a host.sqlite found in it was made by that test.
  QString folder;
  int prompts = 0;
};

// The host password handed over in the environment leaves it at once, whatever
// the driver, so that no program started later inherits it.
TEST_F(HostConnection, TheEnvironmentsPasswordIsRemovedWhateverTheDriver)
{
  // The empty name stands for no [Host] section at all and the last one for a driver that is
  // refused, so the password must be gone after success and failure alike.
  for (const QString driver : {QString(), QStringLiteral("SQLite"), QStringLiteral("Непознат")}) {
    QFile::remove(HarvaneIniPath());
    if (!driver.isEmpty())
      writeHost(QStringLiteral("Driver"), driver);
    qputenv("HARVANE_HOST_PASSWORD", "from-environment");
    // The result is left aside on purpose: it differs between the drivers, and only the
    // environment matters here.
    open();
    EXPECT_FALSE(qEnvironmentVariableIsSet("HARVANE_HOST_PASSWORD")) << driver.toStdString();
    CloseHostConnection();
  }
}

TEST_F(HostConnection, WithoutHostSectionTheTablesAreASQLiteFileInTheProgramFolder)
{
  const THostSettings s = ReadHostSettings(HarvaneIniPath());
  EXPECT_TRUE(s.driver.isEmpty());
  // The port used when the section gives none.
  EXPECT_EQ(s.port, 5432);
  QString error;
  ASSERT_EQ(open(&error), THostOpen::Opened) << error.toStdString();
  EXPECT_EQ(prompts, 0) << "no password for a file";
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/host.sqlite")));
  EXPECT_FALSE(IsPostgres(PackAdoConnection));
  EXPECT_EQ(PackAdoConnection.connectionName(), QString::fromLatin1(kHostConnection));
  // Both variables name the same connection, so the packet tables and the main ones are reached
  // through one database.
  EXPECT_EQ(MainAdoConnection.connectionName(), QString::fromLatin1(kHostConnection));
  QuietProcessing = true;
  // False is the answer when the lock was obtained, which needs the lock table to exist in the new
  // file.
  EXPECT_FALSE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето")))
      << "the host tables are there";
  CloseHostConnection();
  EXPECT_TRUE(nothingOpen());
}

TEST_F(HostConnection, HostSectionIsReadAsWritten)
{
  writeHost(QStringLiteral("Driver"), QStringLiteral("PostgreSQL"));
  writeHost(QStringLiteral("Host"), QStringLiteral("db.office.local"));
  writeHost(QStringLiteral("Port"), QStringLiteral("5433"));
  writeHost(QStringLiteral("Database"), QStringLiteral("harvane"));
  writeHost(QStringLiteral("User"), QStringLiteral("счетоводител"));
  const THostSettings s = ReadHostSettings(HarvaneIniPath());
  EXPECT_EQ(s.driver, QStringLiteral("PostgreSQL"));
  EXPECT_EQ(s.host, QStringLiteral("db.office.local"));
  EXPECT_EQ(s.port, 5433);
  EXPECT_EQ(s.database, QStringLiteral("harvane"));
  EXPECT_EQ(s.user, QStringLiteral("счетоводител"));
  writeHost(QStringLiteral("Port"), QStringLiteral("пет"));
  // A port that is not a number reads as -1, not as the default 5432, so a mistyped port can be
  // told from one left out.
  EXPECT_EQ(ReadHostSettings(HarvaneIniPath()).port, -1);
}

// One faulty [Host] section. The name becomes part of the test's name, and message is only the
// beginning of the expected error.
struct BadSection {
  const char* name;
  const char* driver;
  const char* port;
  const char* user;
  const char* message;
};

class HostSectionRefused : public HostConnection, public ::testing::WithParamInterface<BadSection> {};

TEST_P(HostSectionRefused, NothingIsOpenedAndTheUserIsTold)
{
  const BadSection& c = GetParam();
  writeHost(QStringLiteral("Driver"), QString::fromUtf8(c.driver));
  // Host and database are the same good values in each case, so the refusal can only come from the
  // driver, port or user under test.
  writeHost(QStringLiteral("Host"), QStringLiteral("/run/postgresql"));
  writeHost(QStringLiteral("Port"), QString::fromUtf8(c.port));
  writeHost(QStringLiteral("Database"), QStringLiteral("harvane"));
  writeHost(QStringLiteral("User"), QString::fromUtf8(c.user));
  QString error;
  EXPECT_EQ(open(&error), THostOpen::Failed);
  EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << error.toStdString();
  EXPECT_TRUE(error.endsWith(QStringLiteral("Програмата ще бъде затворена.")));
  // The section is judged before the password is asked, so nobody types one for a connection that
  // cannot be made.
  EXPECT_EQ(prompts, 0);
  EXPECT_TRUE(nothingOpen());
  // A faulty section must not fall back to the local file, or the user would work in an empty
  // database without noticing.
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/host.sqlite")));
}

// "postgresql" in small letters gets the complaint about the section's contents, not the one about
// an unknown driver, so the case of the driver's name does not matter. Port 0 is refused just like
// an empty user.
INSTANTIATE_TEST_SUITE_P(
    Sections, HostSectionRefused,
    ::testing::Values(BadSection{"UnknownDriver", "Oracle", "5432", "harvane",
                                 "Непознат вид база данни \"Oracle\" в раздел [Host] на Harvane.ini"},
                      BadSection{"NoUser", "PostgreSQL", "5432", "", "Раздел [Host] на Harvane.ini трябва да посочва"},
                      BadSection{"BadPort", "postgresql", "0", "harvane",
                                 "Раздел [Host] на Harvane.ini трябва да посочва"}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that cannot be reached: a socket folder where no server listens.
TEST_F(HostConnection, UnreachableServerOpensNothingAndNamesTheServer)
{
  const QString nowhere = TestSupport::newTempFolder(QStringLiteral("nosocket"));
  writeHost(QStringLiteral("Driver"), QStringLiteral("PostgreSQL"));
  writeHost(QStringLiteral("Host"), nowhere);
  writeHost(QStringLiteral("Database"), QStringLiteral("harvane"));
  writeHost(QStringLiteral("User"), QStringLiteral("harvane"));
  // The password comes from the environment so that the attempt needs no prompt, and so that its
  // text can be searched for in the error below.
  qputenv("HARVANE_HOST_PASSWORD", "from-environment");
  QString error;
  EXPECT_EQ(open(&error), THostOpen::Failed);
  // No port was written, so the message shows the default 5432. Only the beginning is compared,
  // because the text after the line break is left open.
  EXPECT_TRUE(error.startsWith(QStringLiteral("Няма връзка със сървъра на базата данни %1:5432 (база \"harvane\", "
                                              "потребител \"harvane\"):\n")
                                   .arg(nowhere)))
      << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral("from-environment")));
  EXPECT_EQ(prompts, 0) << "the environment's password is used";
  EXPECT_FALSE(qEnvironmentVariableIsSet("HARVANE_HOST_PASSWORD")) << "read once, then removed";
  EXPECT_TRUE(nothingOpen());
  EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing is written";
}

TEST_F(HostConnection, CancelledPasswordOpensNothing)
{
  writeHost(QStringLiteral("Driver"), QStringLiteral("PostgreSQL"));
  writeHost(QStringLiteral("Host"), QStringLiteral("/run/postgresql"));
  writeHost(QStringLiteral("Database"), QStringLiteral("harvane"));
  writeHost(QStringLiteral("User"), QStringLiteral("harvane"));
  QString error;
  // Cancelling is the user's choice and not a failure: it has its own result and leaves the error
  // empty, so there is nothing to report.
  EXPECT_EQ(open(&error, QString(), true), THostOpen::Cancelled);
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(nothingOpen());
}

// The test server of HARVANE_TEST_PGSQL named in [Host]: the password is
// asked (the server trusts its socket's users, so any is taken) and the host
// tables are made there.
TEST_F(HostConnection, ServerNamedInTheSectionIsTheSessionsConnection)
{
  HARVANE_SKIP_WITHOUT_POSTGRES(TestSupport::kPostgres);
  writeHost(QStringLiteral("Driver"), QStringLiteral("PostgreSQL"));
  const QHash<QString, QString> server = TestSupport::postgresServer();
  writeHost(QStringLiteral("Host"), server.value(QStringLiteral("host")));
  writeHost(QStringLiteral("Port"), server.value(QStringLiteral("port")));
  writeHost(QStringLiteral("Database"), server.value(QStringLiteral("dbname")));
  writeHost(QStringLiteral("User"), server.value(QStringLiteral("user")));
  QString error;
  ASSERT_EQ(open(&error), THostOpen::Opened) << error.toStdString();
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(IsPostgres(PackAdoConnection));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/host.sqlite")));
  // The locks are the server's: held by this session.
  QuietProcessing = true;
  EXPECT_FALSE(CheckAndLockFunctionality(QStringLiteral("HostConnectionTest"), 1, QStringLiteral("Заето")));
  // The lock's row is read directly to show who holds it: its "SPID" must be the number the server
  // gives this very session.
  QSqlQuery q =
      RunSql(PackAdoConnection, QStringLiteral("SELECT \"SPID\" FROM \"Zorv_FuncLocks\" WHERE \"Identifier\" = ?"),
             {QStringLiteral("HostConnectionTest")});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), GetServerSPID());
  // Released explicitly because the server outlives the test, unlike the SQLite file in a
  // temporary folder.
  UnLockFunctionality(QStringLiteral("HostConnectionTest"), 1);
}

} // namespace HostConnectionTest
