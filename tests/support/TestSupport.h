#pragma once
// Test support shared by every test executable.
//
// The common main() (test_main.cpp) gives each test process its own
// temporary HOME, XDG folders, TMPDIR and HARVANE_CONFIG_DIR before the
// QApplication is made, so no test touches the real home folder; it also
// turns every Qt warning into a test failure unless a test declares it
// expects warnings with QtWarningsAllowed.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The private root folder of this test process (removed at exit).
QString processTempRoot();

// A fresh empty folder under processTempRoot(), unique per call.
QString newTempFolder(const QString& hint = QStringLiteral("t"));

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

// A PostgreSQL connection named connectionName (not opened) set from
// HARVANE_TEST_PGSQL, "host=<socket folder or host>;port=<n>;user=<name>;
// dbname=<database>"; an invalid one when the variable is not set.
QSqlDatabase addPostgresTestDatabase(const QString& connectionName);

} // namespace TestSupport
