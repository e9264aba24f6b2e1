// Common main() of every test executable: a private environment, one
// QApplication, Qt warnings turned into failures. With
// --harvane_case_shard=<index>/<count> (as CTest runs it) each case of that
// part runs in a process of its own (CaseProcesses.h).
#include "CaseProcesses.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

namespace TestSupport::Internal {
QString& tempRoot();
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

// What every test process does: its own folders, its QApplication, the
// cases GoogleTest's flags choose.
int runProcess(int argc, char** argv)
{
  QTemporaryDir root;
  if (!root.isValid()) {
    return 2;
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
  setClockAndLocale();

  qInstallMessageHandler(testMessageHandler);
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("HarvaneTests"));
  QApplication::setApplicationName(QStringLiteral("HarvaneTests"));
  QLocale::setDefault(QLocale::c());
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  TestSupport::Internal::dropProcessSchema();
  return result;
}

// A case that runs longer is killed and fails (a hang guard).
constexpr int kCaseTimeoutSeconds = 300;

} // namespace

int main(int argc, char** argv)
{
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
  return TestSupport::runCasesInOwnProcesses(*shard, kCaseTimeoutSeconds,
                                             [argc, argv]() mutable { return runProcess(argc, argv); });
}
