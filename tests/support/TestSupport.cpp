/*
 * Gives tests temporary folders, shared fixtures, a start-recording script, access to recorded Qt
 * warnings, databases of their own and a resource-limited child process. State that lasts as long
 * as the process sits in function-local statics behind the Internal accessors. The temporary root
 * must be assigned there before a folder is asked for, since paths are built from it. For
 * PostgreSQL, an environment variable is split into parts, addPostgres puts them on an unopened
 * connection, and the search path leads that connection to a schema that a separate admin
 * connection creates beforehand and drops at the end.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace Internal {
// Returns a reference so that other source files can assign the root. The static is built at the
// first call, so it does not depend on the initialisation order between files.
QString& tempRoot()
{
  static QString root;
  return root;
}
QString& sharedRoot()
{
  static QString root;
  return root;
}
QStringList& warnings()
{
  static QStringList list;
  return list;
}
bool& warningsAllowed()
{
  static bool allowed = false;
  return allowed;
}
} // namespace Internal

QString processTempRoot() { return Internal::tempRoot(); }

QString runSharedFolder()
{
  // A variable that is set but empty counts as not set.
  const QString named = qEnvironmentVariable("HARVANE_TEST_SHARED");
  return named.isEmpty() ? Internal::sharedRoot() : named;
}

QByteArray sharedFixture(const QString& name, const std::function<QByteArray()>& make)
{
  const QString path = runSharedFolder() + QLatin1Char('/') + name;
  QFile kept(path);
  // A failed open is taken to mean that no case has made the fixture yet.
  if (kept.open(QIODevice::ReadOnly))
    return kept.readAll();
  const QByteArray bytes = make();
  const QString part = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
  QFile file(part);
  // The size check and flush() catch a short write, such as on a full disk, before the rename can
  // publish a cut-off file.
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()) {
    file.close();
    // rename(2) replaces a file another process put there meanwhile (the same bytes).
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0)
      return bytes;
  }
  // Reached when writing or renaming failed. The caller still gets its bytes; only the sharing is
  // lost, and the next case makes the fixture again.
  QFile::remove(part);
  return bytes;
}

StartRecorder::StartRecorder(const QString& folder, const QString& name)
    : program(folder + QLatin1Char('/') + name), record(folder + QLatin1Char('/') + name + QStringLiteral(".record"))
{
  QFile script(program);
  if (script.open(QIODevice::WriteOnly)) {
    // arg() replaces only the %1, because a percent sign without a digit, as in printf's %s, is no
    // place marker. The path stands in single quotes in the script, so the folder and name must
    // not contain one.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "out='%1'\n"
                                "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf -- '--\\n'; env; } > \"$out.part\"\n"
                                "mv \"$out.part\" \"$out\"\n")
                     .arg(record)
                     .toUtf8());
    script.close();
    // A newly created file has no execute permission, and without it the script could not be
    // started as a program.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

bool StartRecorder::waitForRecord() const
{
  // At most 2000 waits of 10 ms, so about 20 seconds, and then the last check decides.
  for (int i = 0; i < 2000 && !QFile::exists(record); ++i)
    QThread::msleep(10);
  return QFile::exists(record);
}

namespace Internal {
QStringList recordLines(const QString& record)
{
  QFile file(record);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  // The text ends with a line break, so splitting leaves an empty last entry: "a\n--\n" gives "a",
  // "--" and "". That one is removed, while empty lines further up stay, since they may be empty
  // arguments.
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}
} // namespace Internal

QStringList StartRecorder::arguments() const
{
  const QStringList lines = Internal::recordLines(record);
  // For the lines a, b, --, X=1 the index is 2, so a and b are returned. A missing record gives no
  // lines and so an empty list.
  return lines.mid(0, lines.indexOf(QStringLiteral("--")));
}

QStringList StartRecorder::environment() const
{
  const QStringList lines = Internal::recordLines(record);
  const qsizetype end = lines.indexOf(QStringLiteral("--"));
  return end < 0 ? QStringList() : lines.mid(end + 1);
}

QString newTempFolder(const QString& hint)
{
  const QString path = Internal::tempRoot() + QLatin1Char('/') + hint + QLatin1Char('-')
                       + QUuid::createUuid().toString(QUuid::Id128).left(12);
  QDir().mkpath(path);
  return path;
}

bool copyFolder(const QString& from, const QString& to)
{
  if (!QDir().mkpath(to))
    return false;
  // Hidden brings dot files along. NoDotAndDotDot keeps the recursion from entering the folder
  // itself and its parent.
  for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(f.fileName());
    // QFile::copy does not overwrite, so a file already present at the target ends the copy with
    // false. What was copied before a failure stays.
    if (f.isDir() ? !copyFolder(f.filePath(), target) : !QFile::copy(f.filePath(), target))
      return false;
  }
  return true;
}

PlantedLinkTargets::PlantedLinkTargets()
    : folder(newTempFolder(QStringLiteral("links"))), victim(folder + QStringLiteral("/victim.txt")),
      absent(folder + QStringLiteral("/absent.txt"))
{
  QFile file(victim);
  if (file.open(QIODevice::WriteOnly))
    file.write("keep");
}

bool PlantedLinkTargets::plant(const QString& target, const QString& name)
{
  // A link cannot be made where a name already exists, so the old entry goes first.
  QFile::remove(name);
  return QFile::link(target, name);
}

bool PlantedLinkTargets::intact() const
{
  QFile file(victim);
  // exists() follows links and reports false for a dangling one, so isSymLink() is needed to
  // notice a link left at the absent name.
  return file.open(QIODevice::ReadOnly) && file.readAll() == "keep" && !QFileInfo::exists(absent) &&
         !QFileInfo(absent).isSymLink();
}

QStringList qtWarnings() { return Internal::warnings(); }
void clearQtWarnings() { Internal::warnings().clear(); }

// Keeps the former value instead of assuming false, so that nested instances restore the outer
// one's permission.
QtWarningsAllowed::QtWarningsAllowed() : previous_(Internal::warningsAllowed())
{
  Internal::warningsAllowed() = true;
}
QtWarningsAllowed::~QtWarningsAllowed() { Internal::warningsAllowed() = previous_; }

namespace Internal {
// The variable that names the server of a PostgreSQL driver parameter.
const char* postgresVariable(const char* driver)
{
  // Compares the text, not the pointers. Any other driver name, SQLite too, gets the main
  // variable, which is why postgresMissing asks isPostgres first.
  return QLatin1String(driver) == QLatin1String(kPostgresCtypeC) ? "HARVANE_TEST_PGSQL_C" : "HARVANE_TEST_PGSQL";
}
bool isPostgres(const char* driver)
{
  return QLatin1String(driver) == QLatin1String(kPostgres) || QLatin1String(driver) == QLatin1String(kPostgresCtypeC);
}
} // namespace Internal

bool postgresMissing(const char* driver)
{
  return Internal::isPostgres(driver) && qEnvironmentVariable(Internal::postgresVariable(driver)).isEmpty();
}

QHash<QString, QString> postgresServer(const char* driver)
{
  QHash<QString, QString> parts;
  // "port=5433;user=test" gives port and user. The value is everything after the first equals
  // sign, so it may contain further ones.
  for (const QString& part :
       qEnvironmentVariable(Internal::postgresVariable(driver)).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    parts.insert(part.section(QLatin1Char('='), 0, 0).trimmed(), part.section(QLatin1Char('='), 1).trimmed());
  return parts;
}

namespace Internal {
// A connection of that name to the test server, with the options given.
QSqlDatabase addPostgres(const QString& name, const QString& options, const char* driver = kPostgres)
{
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
  const QHash<QString, QString> server = postgresServer(driver);
  db.setHostName(server.value(QStringLiteral("host")));
  if (server.contains(QStringLiteral("port")))
    db.setPort(server.value(QStringLiteral("port")).toInt());
  db.setUserName(server.value(QStringLiteral("user")));
  db.setDatabaseName(server.value(QStringLiteral("dbname")));
  db.setConnectOptions(options);
  return db;
}
} // namespace Internal

TestDatabases::TestDatabases(const char* driver) : postgres_(Internal::isPostgres(driver)), driver_(driver)
{
  static std::atomic<int> counter{0};
  const int n = ++counter;
  if (!postgres_) {
    folder_ = newTempFolder(QStringLiteral("db"));
    return;
  }
  // Schema names are lower case and unique per process and object.
  prefix_ = QStringLiteral("t%1_%2_").arg(QCoreApplication::applicationPid()).arg(n);
  admin_ = QStringLiteral("testdatabases-admin-%1").arg(n);
  Internal::addPostgres(admin_, QStringLiteral("options='-c client_min_messages=warning'"), driver_).open();
}

TestDatabases::~TestDatabases()
{
  if (!postgres_)
    return;
  {
    // The false keeps database() from reopening the connection. The inner block ends the handle
    // and the query before removeDatabase, which warns when a connection is still in use.
    QSqlDatabase admin = QSqlDatabase::database(admin_, false);
    QSqlQuery q(admin);
    for (const QString& schema : std::as_const(schemas_))
      q.exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
    admin.close();
  }
  QSqlDatabase::removeDatabase(admin_);
}

QSqlDatabase TestDatabases::open(const QString& connection, const QString& database)
{
  if (!postgres_) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(folder_ + QLatin1Char('/') + database + QStringLiteral(".sqlite"));
    db.open();
    return db;
  }
  // The name is quoted in CREATE SCHEMA but not in the search path, where the server folds it to
  // lower case, so both agree only in lower case. Process 4321, first object, "Data" gives
  // t4321_1_data.
  const QString schema = prefix_ + database.toLower();
  // Later connections to the same database name join the schema made by the first. Only schemas
  // really created are listed, and the destructor drops just those.
  if (!schemas_.contains(schema)) {
    QSqlQuery q(QSqlDatabase::database(admin_, false));
    if (q.exec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(schema)))
      schemas_ << schema;
  }
  QSqlDatabase db = Internal::addPostgres(
      connection, QStringLiteral("options='-c search_path=%1 -c client_min_messages=warning'").arg(schema), driver_);
  db.open();
  return db;
}

namespace Internal {
// The process's own schema of addTestPostgres, once made; dropped at the
// process's end (dropProcessSchema).
QString& processSchema()
{
  static QString schema;
  return schema;
}

// Runs one statement on a short-lived connection of its own to the test
// server; false when it could not connect or the statement failed.
bool runAsAdmin(const QString& sql)
{
  // The connection name is fixed, so calls must not overlap.
  const QString admin = QStringLiteral("addtestpostgres-admin");
  bool done = false;
  {
    QSqlDatabase db = addPostgres(admin, QStringLiteral("options='-c client_min_messages=warning'"));
    if (db.open()) {
      QSqlQuery q(db);
      done = q.exec(sql);
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(admin);
  return done;
}

// SET and DROP go in one call because the timeout lasts only for its session and runAsAdmin opens
// a new one each time. Clearing the name makes a second call do nothing.
void dropProcessSchema()
{
  if (processSchema().isEmpty())
    return;
  // A connection of the process still in a transaction on the schema's
  // tables would make the drop wait for the process itself: it gives up
  // instead and the schema stays.
  runAsAdmin(QStringLiteral("SET lock_timeout = '10s'; DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(processSchema()));
  processSchema().clear();
}
} // namespace Internal

QSqlDatabase addTestPostgres(const QString& connectionName)
{
  if (qEnvironmentVariable("HARVANE_TEST_PGSQL").isEmpty())
    return QSqlDatabase();
  // One schema per process, so test programs that ctest runs side by side
  // never drop or fill each other's tables. It goes when the process ends
  // (test_main.cpp): each case is a process of its own, and the schemas
  // of thousands of cases left on the server would make every catalog
  // lookup and table made after them slower.
  const QString schema = QStringLiteral("p%1").arg(QCoreApplication::applicationPid());
  // The name is kept only after success, so a failed creation is tried again at the next call.
  if (Internal::processSchema().isEmpty() &&
      Internal::runAsAdmin(QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(schema)))
    Internal::processSchema() = schema;
  return Internal::addPostgres(
      connectionName, QStringLiteral("options='-c search_path=%1 -c client_min_messages=warning'").arg(schema));
}

LimitedRun runLimited(qint64 memoryBytes, int cpuSeconds, const std::function<QByteArray()>& work)
{
  QFile statm(QStringLiteral("/proc/self/statm"));
  // The first field of statm is the address space in pages: 50000 pages of 4096 bytes are
  // 204800000 bytes. RLIMIT_AS counts the whole space, so this base is added to the allowance for
  // work.
  const qint64 addressSpace =
      statm.open(QIODevice::ReadOnly) ? statm.readLine().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
  int ends[2];
  if (::pipe(ends) != 0)
    return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    const rlimit memory{rlim_t(addressSpace + memoryBytes), rlim_t(addressSpace + memoryBytes)};
    const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds)};
    ::setrlimit(RLIMIT_AS, &memory);
    ::setrlimit(RLIMIT_CPU, &cpu);
    // Stays 1 until work returns, so an exception, such as bad_alloc at the memory limit, reports
    // failure. The child leaves by _exit, which skips the exit handlers and static destructors it
    // inherited from the parent.
    int status = 1;
    try {
      const QByteArray output = work();
      status = 0;
      for (qsizetype done = 0; status == 0 && done < output.size();) {
        // A pipe may take only part of the output, so the loop goes on from the bytes already
        // written.
        const ssize_t n = ::write(ends[1], output.constData() + done, size_t(output.size() - done));
        if (n <= 0)
          status = 1;
        done += n;
      }
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  ::close(ends[1]);
  LimitedRun run;
  char buffer[65536];
  // Reads to the end before waitpid, because a child with more output than the pipe holds would
  // block in write while the parent waited for it. The end is seen only because the parent closed
  // its own write end.
  for (ssize_t n; child > 0 && (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0)
      run.output.append(buffer, n);
    else if (errno != EINTR)
      break;
  }
  ::close(ends[0]);
  int status = 0;
  // A failed fork, an end by signal and a nonzero status all leave finished false; output may then
  // hold a partial result.
  run.finished = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

} // namespace TestSupport
