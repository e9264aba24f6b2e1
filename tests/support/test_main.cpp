// Common main() of every test executable: a private environment, one
// QApplication, Qt warnings turned into failures. With
// --harvane_case_shard=<index>/<count> (as CTest runs it) each case of that
// part runs in a process of its own (CaseProcesses.h).
#include "CaseProcesses.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <clocale>
#include <memory>
#include <optional>
#include <cstdlib>
#include <ctime>

namespace TestSupport::Internal {
QString& tempRoot();
QString& sharedRoot();
QStringList& warnings();
bool& warningsAllowed();
void dropProcessSchema();
} // namespace TestSupport::Internal

namespace {

void testMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
  if (type == QtDebugMsg || type == QtInfoMsg) {
    return;
  }
  TestSupport::Internal::warnings().append(msg);
  if (!TestSupport::Internal::warningsAllowed()) {
    ADD_FAILURE() << "Qt warning: " << msg.toStdString();
  }
}

void setEnv(const char* name, const QString& value)
{
  ::setenv(name, QFile::encodeName(value).constData(), 1);
}

// The users' clock and a UTF-8 C locale, whoever starts the program (CTest,
// a developer's shell): time-dependent code is tested in Sofia's time zone,
// with its daylight-saving changes. A caller's own TZ or LC_ALL is kept.
void setClockAndLocale()
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    setEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
  }
  if (qEnvironmentVariableIsEmpty("TZ")) {
    setEnv("TZ", QStringLiteral("Europe/Sofia"));
  }
  ::tzset();
  if (qEnvironmentVariableIsEmpty("LC_ALL")) {
    setEnv("LC_ALL", QStringLiteral("C.UTF-8"));
  }
}

// The process's own folders below root: its home, XDG folders, temporary
// folder and configuration folder, which the environment names from now on.
bool useOwnFolders(const QTemporaryDir& root)
{
  if (!root.isValid()) {
    return false;
  }
  const QString base = root.path();
  TestSupport::Internal::tempRoot() = base;
  for (const char* sub : {"home", "config", "data", "cache", "runtime", "tmp"}) {
    QDir(base).mkpath(QString::fromLatin1(sub));
  }
  QFile::setPermissions(base + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  setEnv("HOME", base + QStringLiteral("/home"));
  setEnv("XDG_CONFIG_HOME", base + QStringLiteral("/config"));
  setEnv("XDG_DATA_HOME", base + QStringLiteral("/data"));
  setEnv("XDG_CACHE_HOME", base + QStringLiteral("/cache"));
  setEnv("XDG_RUNTIME_DIR", base + QStringLiteral("/runtime"));
  setEnv("TMPDIR", base + QStringLiteral("/tmp"));
  setEnv("HARVANE_CONFIG_DIR", base + QStringLiteral("/config/Harvane"));
  return true;
}

std::unique_ptr<QApplication>& application()
{
  static std::unique_ptr<QApplication> app;
  return app;
}

// The QApplication of the tests, Qt's warnings turned into failures.
void makeApplication(int& argc, char** argv)
{
  qInstallMessageHandler(testMessageHandler);
  application() = std::make_unique<QApplication>(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("HarvaneTests"));
  QApplication::setApplicationName(QStringLiteral("HarvaneTests"));
  QLocale::setDefault(QLocale::c());
}

// What every test process does: its own folders, its QApplication (unless
// the process was forked with one made already), the cases GoogleTest's
// flags choose.
int runProcess(int& argc, char** argv)
{
  QTemporaryDir root;
  if (!useOwnFolders(root)) {
    return 2;
  }
  if (TestSupport::Internal::sharedRoot().isEmpty()) {
    TestSupport::Internal::sharedRoot() = root.path();
  }
  setClockAndLocale();
  if (!application()) {
    makeApplication(argc, argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  TestSupport::Internal::dropProcessSchema();
  application().reset();
  return result;
}

// What each case's process would load the same way, loaded once before the
// processes are forked: the C library's data of the locale (QApplication
// sets the locale of the environment), and the Qt plugins nearly every case
// loads: the platform plugin QT_QPA_PLATFORM names and the SQL drivers of
// SQLite and PostgreSQL. A plugin loaded here is not yet Qt's: when a case
// asks for it, Qt finds and opens it as it would, and the dynamic linker
// hands back the one already loaded and relocated instead of loading it
// again in every child. A plugin that is missing is simply not loaded here.
void loadWhatEveryCaseLoads()
{
  std::setlocale(LC_ALL, "");
  const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
  QStringList files = {QStringLiteral("/sqldrivers/libqsqlite.so"), QStringLiteral("/sqldrivers/libqsqlpsql.so")};
  if (!platform.isEmpty()) {
    files.prepend(QStringLiteral("/platforms/libq%1.so").arg(platform));
  }
  for (const QString& file : std::as_const(files)) {
    // Kept loaded for the whole program: the handle is never closed.
    ::dlopen(QFile::encodeName(plugins + file).constData(), RTLD_NOW | RTLD_LOCAL);
  }
}

// True when the platform QT_QPA_PLATFORM names has no connection to a
// display that forked children would share: offscreen and minimal.
bool sharesApplication()
{
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// A case that runs longer is killed and fails (a hang guard).
constexpr int kCaseTimeoutSeconds = 300;

} // namespace

int main(int argc, char** argv)
{
  // The dynamic linker has read it (CTest sets it for the parts, see
  // cmake/HarvaneTargets.cmake): the programs the cases start bind lazily,
  // as they do when a user starts them.
  ::unsetenv("LD_BIND_NOW");
  const std::optional<TestSupport::CaseShard> shard = TestSupport::takeCaseShardOption(argc, argv);
  if (!shard) {
    return runProcess(argc, argv);
  }
  // GoogleTest registers the parameterised cases here, before any fork: each
  // child runs one of them with the filter set (runProcess's own
  // initialisation is then a no-op).
  setClockAndLocale();
  // Each child prints only what fails (the parent prints a line per case);
  // the option --gtest_brief=0 asks for the whole output.
  GTEST_FLAG_SET(brief, true);
  ::testing::InitGoogleTest(&argc, argv);
  loadWhatEveryCaseLoads();
  // On a platform without a display connection (the tests' own), the
  // QApplication is made once here and each child starts with it as made,
  // before any case: making it is most of what a child did before its case
  // (loading the platform plugin, setting up the event dispatcher). It is
  // made in folders of this process's own, as empty as a child's; Qt reads
  // the home, XDG and temporary folders from the environment when it uses
  // them, so a child's own folders are the ones its case sees. Warnings while
  // it is made fail every case, as they would in each child. The children's
  // folders are made below this process's temporary folder.
  std::optional<QTemporaryDir> root;
  if (sharesApplication()) {
    root.emplace();
    if (!useOwnFolders(*root)) {
      return 2;
    }
    // The cases' fixtures made once for the part (TestSupport::sharedFixture).
    TestSupport::Internal::sharedRoot() = root->path();
    makeApplication(argc, argv);
    // The font database read here once (fontconfig's configuration files and
    // font caches), not by each child at its first text: that was about half
    // of a short case's time. What it reads from the home and XDG folders is
    // as empty here as in a child's own; a font a case adds is its child's.
    QFontDatabase::families();
  }
  const int result = TestSupport::runCasesInOwnProcesses(*shard, kCaseTimeoutSeconds,
                                             [&argc, argv]() { return runProcess(argc, argv); });
  application().reset();
  return result;
}
