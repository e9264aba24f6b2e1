#pragma once
// Test support shared by every test executable.
//
// The common main() (test_main.cpp) gives each test process its own
// temporary HOME, XDG folders, TMPDIR and HARVANE_CONFIG_DIR before the
// QApplication is made, so no test touches the real home folder; it also
// turns every Qt warning into a test failure unless a test declares it
// expects warnings with QtWarningsAllowed.

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace TestSupport {

// The private root folder of this test process (removed at exit).
QString processTempRoot();

// A fresh empty folder under processTempRoot(), unique per call.
QString newTempFolder(const QString& hint = QStringLiteral("t"));

// Copies the folder from, with its subfolders, to the new folder to; false
// when a file or folder could not be made.
bool copyFolder(const QString& from, const QString& to);

// The folder the cases of one run share their costly fixtures in: the one
// HARVANE_TEST_SHARED names (the test command makes it for the whole run and
// removes it afterwards), otherwise the temporary folder of the program's
// process that forks the cases, removed when that process ends.
QString runSharedFolder();

// The bytes of a fixture that only depends on its name, made by make once per
// run: read from the file of that name in runSharedFolder() when a case made
// it already, otherwise made and kept there. The file is written whole under
// a name of this process's own and then renamed, so cases running side by
// side never read half of it (two of them may both make it, with the same
// bytes).
QByteArray sharedFixture(const QString& name, const std::function<QByteArray()>& make);

// Targets for a link planted at a writer's file name: a fresh folder with
// "victim.txt" holding "keep", and a name in it where nothing is (for a
// dangling link). plant() puts a symbolic link to a target at name, replacing
// what was there; intact() is true while the victim still holds "keep" and
// nothing exists at the absent name.
struct PlantedLinkTargets {
  PlantedLinkTargets();
  QString folder;
  QString victim;
  QString absent;
  QStringList targets() const { return {victim, absent}; }
  static bool plant(const QString& target, const QString& name);
  bool intact() const;
};

// A program that records how it was started: a shell script that writes
// its arguments (one a line), a line "--" and then its environment
// (name=value lines) into record, written aside and renamed so the record is
// whole once it exists. For programs started without waiting, waitForRecord
// polls for it (bounded; never a measure of time).
struct StartRecorder {
  explicit StartRecorder(const QString& folder, const QString& name = QStringLiteral("recorder"));
  QString program;
  QString record;
  bool waitForRecord() const;
  QStringList arguments() const;
  QStringList environment() const;
};

// Qt warnings seen since the process started (or since clearQtWarnings()).
QStringList qtWarnings();
void clearQtWarnings();

// While an instance lives, Qt warnings are recorded but do not fail the test.
class QtWarningsAllowed {
public:
  QtWarningsAllowed();
  ~QtWarningsAllowed();
  QtWarningsAllowed(const QtWarningsAllowed&) = delete;
  QtWarningsAllowed& operator=(const QtWarningsAllowed&) = delete;

private:
  bool previous_;
};

// The databases every host-layer case runs on (the parameter of its suite):
// SQLite always, PostgreSQL on the server HARVANE_TEST_PGSQL names:
// "host=<socket folder or host>;port=<n>;user=<name>;dbname=<database>"
// (the test command starts one of its own).
inline constexpr const char* kSqlite = "SQLite";
inline constexpr const char* kPostgres = "PostgreSQL";
// PostgreSQL on the database HARVANE_TEST_PGSQL_C names, one whose LC_CTYPE
// is 'C' (the server's lower() and ILIKE fold only ASCII letters there).
inline constexpr const char* kPostgresCtypeC = "PostgreSQLCtypeC";
#define HARVANE_HOST_DRIVERS ::testing::Values(::TestSupport::kSqlite, ::TestSupport::kPostgres)
// The host drivers and the PostgreSQL database with LC_CTYPE 'C'.
#define HARVANE_HOST_DRIVERS_AND_CTYPE_C                                                                               \
  ::testing::Values(::TestSupport::kSqlite, ::TestSupport::kPostgres, ::TestSupport::kPostgresCtypeC)

// True for a PostgreSQL parameter when its variable (HARVANE_TEST_PGSQL,
// HARVANE_TEST_PGSQL_C) is not set (the case is skipped then; the test
// command always sets them).
bool postgresMissing(const char* driver);
// The parts of HARVANE_TEST_PGSQL (or, for kPostgresCtypeC, of
// HARVANE_TEST_PGSQL_C) by name ("host", "port", "user", "dbname").
QHash<QString, QString> postgresServer(const char* driver = kPostgres);
#define HARVANE_SKIP_WITHOUT_POSTGRES(driver)                                                                          \
  if (::TestSupport::postgresMissing(driver))                                                                          \
  GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on"

// The databases of one case on one driver. open(connection, database) opens a
// Qt SQL connection of that name on the database: on SQLite a file
// "<database>.sqlite" in a fresh folder, on PostgreSQL a schema of its own on
// the test server (every connection to it has that schema as its search
// path), so cases of several test processes never meet. Connections to the
// same database name see the same tables. The PostgreSQL schemas are dropped
// with everything in them when the object goes; the caller removes its own
// connections first.
class TestDatabases {
public:
  explicit TestDatabases(const char* driver);
  ~TestDatabases();
  TestDatabases(const TestDatabases&) = delete;
  TestDatabases& operator=(const TestDatabases&) = delete;

  bool postgres() const { return postgres_; }
  // The opened connection; when it does not open, the returned connection is
  // closed and its lastError() says why.
  QSqlDatabase open(const QString& connection, const QString& database = QStringLiteral("data"));

private:
  bool postgres_;
  const char* driver_;
  QString folder_;
  QString prefix_;
  QString admin_;
  QStringList schemas_;
};

// A PostgreSQL connection of that name set up from HARVANE_TEST_PGSQL
// ("host=<socket folder or host>;port=<n>;user=<name>;dbname=<database>"),
// not yet open, on a schema of this process's own; an invalid connection
// when the variable is not set (the PostgreSQL cases then skip).
QSqlDatabase addTestPostgres(const QString& connectionName);

// How work run by runLimited ended: finished when it returned (its result is
// output); otherwise it crashed, threw, or was ended by a limit.
struct LimitedRun {
  bool finished = false;
  QByteArray output;
};

// Runs work in a forked child whose address space may grow by memoryBytes
// beyond the test process's and that may use cpuSeconds of processor time:
// a case whose code regresses into a runaway ends there, not on the machine.
// The processor time is a guard, not a measure: cases never assert speed.
LimitedRun runLimited(qint64 memoryBytes, int cpuSeconds, const std::function<QByteArray()>& work);

} // namespace TestSupport
