// A running copy whose PostgreSQL host server stops and starts again: the
// first host operation that finds the connection gone asks "В момента няма
// връзка със сървъра ... Опит за свързване?", reconnects and is done, and
// the later ones work. The server is the test's own, made, stopped and
// started by the test in a folder of its own and reached only through a
// Unix socket there, found and run as the test command runs its server.

#include "GlobalDBU.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "StoreForm.h"
#include "StoreFormDB.h"
#include "TestSupport.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace HostReconnectTest {

// The newest installed server's programs, as the test command finds them;
// empty when initdb or pg_ctl is missing.
QString serverPrograms()
{
  QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCollator byVersion;
  byVersion.setNumericMode(true);
  std::sort(versions.begin(), versions.end(), byVersion);
  if (versions.isEmpty())
    return QString();
  const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
  for (const char* program : {"initdb", "pg_ctl"})
    if (!QFileInfo(bin + QLatin1Char('/') + QLatin1String(program)).isExecutable())
      return QString();
  return bin;
}

// A throw-away server: the server refuses to run as root, so as root it runs
// as "nobody".
class OwnServer {
public:
  ~OwnServer()
  {
    if (QFileInfo::exists(data() + QStringLiteral("/postmaster.pid")))
      run(QStringLiteral("pg_ctl"), {QStringLiteral("stop"), QStringLiteral("-D"), data(), QStringLiteral("-m"),
                                     QStringLiteral("immediate"), QStringLiteral("-s")});
    if (!folder_.isEmpty())
      QDir(folder_).removeRecursively();
  }
  // Makes the cluster and starts it; false with the reason otherwise.
  bool create(const QString& bin, QString* why)
  {
    bin_ = bin;
    // Under /tmp, which "nobody" may enter (a test's own temporary folder
    // is its runner's alone), and short enough for a socket's path.
    QByteArray name = QByteArrayLiteral("/tmp/harvane-pg.XXXXXX");
    if (!::mkdtemp(name.data())) {
      *why = QStringLiteral("no temporary folder");
      return false;
    }
    folder_ = QString::fromLocal8Bit(name);
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::chown(name.constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
        *why = QStringLiteral("the folder cannot be given to nobody");
        return false;
      }
    }
    if (!makeCluster(why))
      return false;
    return start(why);
  }
  // The cluster as initdb makes it with the test's options, made once per
  // run and copied for the other cases (initdb takes seconds, a copy a
  // tenth of one): kept in the run's shared folder, and each copy handed to
  // "nobody" when that user runs the server.
  bool makeCluster(QString* why)
  {
    const QString kept = TestSupport::runSharedFolder() + QStringLiteral("/postgres-cluster");
    if (QFileInfo::exists(kept + QStringLiteral("/PG_VERSION")))
      return copy(kept, data(), why) && giveToServerUser(why);
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("harvane"), QStringLiteral("--auth=trust"),
              QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             why))
      return false;
    // Kept whole under a name of this process's own, then renamed into
    // place; when another case kept one meanwhile, that one stays.
    const QString part = kept + QStringLiteral(".%1").arg(::getpid());
    if (copy(data(), part) && !QDir().rename(part, kept))
      QDir(part).removeRecursively();
    return true;
  }
  bool start(QString* why = nullptr)
  {
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("start"), QStringLiteral("-D"), data(), QStringLiteral("-w"), QStringLiteral("-t"),
                QStringLiteral("60"), QStringLiteral("-l"), folder_ + QStringLiteral("/server.log"), QStringLiteral("-o"),
                QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -c port=5432 -c fsync=off "
                               "-c jit=off -c timezone=Europe/Sofia")
                    .arg(folder_)},
               why);
  }
  bool stop(QString* why = nullptr)
  {
    return run(QStringLiteral("pg_ctl"), {QStringLiteral("stop"), QStringLiteral("-D"), data(), QStringLiteral("-m"),
                                          QStringLiteral("fast"), QStringLiteral("-w")},
               why);
  }
  const QString& socketFolder() const { return folder_; }

private:
  QString data() const { return folder_ + QStringLiteral("/data"); }
  // Copies a cluster's folder with its modes (the server wants its data
  // folder closed to others).
  static bool copy(const QString& from, const QString& to, QString* why = nullptr)
  {
    QProcess p;
    p.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && why)
      *why = QStringLiteral("cp: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return ok;
  }
  bool giveToServerUser(QString* why) const
  {
    if (::geteuid() != 0)
      return true;
    QProcess p;
    p.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:"), data()});
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && why)
      *why = QStringLiteral("chown: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return ok;
  }

  bool run(const QString& program, QStringList args, QString* why = nullptr) const
  {
    QString path = bin_ + QLatin1Char('/') + program;
    if (::geteuid() == 0) {
      args = QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), path} + args;
      path = QStringLiteral("runuser");
    }
    QProcess p;
    p.setWorkingDirectory(QStringLiteral("/"));
    p.start(path, args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && why)
      *why = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()) +
             QString::fromLocal8Bit(p.readAllStandardOutput());
    return ok;
  }
  QString bin_;
  QString folder_;
};

// The first value a query of the host's database gives.
QVariant scalar(const QString& sql, const QVariantList& values = {})
{
  QSqlQuery q(PackAdoConnection);
  q.prepare(sql);
  for (const QVariant& v : values)
    q.addBindValue(v);
  return q.exec() && q.next() ? q.value(0) : QVariant();
}

class HostReconnect : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString bin = serverPrograms();
    if (bin.isEmpty())
      GTEST_SKIP() << "initdb and pg_ctl are missing: the test command cannot start its server either";
    QString why;
    ASSERT_TRUE(server_.create(bin, &why)) << why.toStdString();
    {
      QSqlDatabase admin = connection(QStringLiteral("reconnect_admin"), QStringLiteral("postgres"));
      ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
      QSqlQuery q(admin);
      ASSERT_TRUE(q.exec(QStringLiteral("CREATE DATABASE harvane_host"))) << q.lastError().text().toStdString();
      admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reconnect_admin"));
    QSqlDatabase db = connection(QStringLiteral("host"), QStringLiteral("harvane_host"));
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    ConfigureConnection(db);
    CreateHostTables(db);
    ASSERT_TRUE(CreateStoreFormTables(db));
    // As the program sets them: one host connection for both.
    PackAdoConnection = db;
    MainAdoConnection = db;
    OperatorID = 1;
    cmdLogAdd = MakeLogCommand(db, QStringLiteral("ZorvLogAdd"));
    LogStatusSet.set(LogKindErrors);
    // As the program's own end: the operation is unwound.
    SetProcessEndHook([this](int, const QString&) {
      ended_ = true;
      throw EAbortQor();
    });
  }
  void TearDown() override
  {
    SetProcessEndHook(nullptr);
    ScriptedAnswers::clear();
    if (PackAdoConnection.isValid())
      ClearPendingDbErrors(PackAdoConnection);
    ResetSessionVariables();
    QSqlDatabase::database(QStringLiteral("host"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("host"));
  }
  QSqlDatabase connection(const QString& name, const QString& database) const
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(server_.socketFolder());
    db.setPort(5432);
    db.setDatabaseName(database);
    db.setUserName(QStringLiteral("harvane"));
    db.setConnectOptions(QStringLiteral("connect_timeout=10;options='-c client_min_messages=warning'"));
    return db;
  }
  OwnServer server_;
  bool ended_ = false;
};

struct HostOperation {
  const char* name;
  // Runs the operation; true when it did its work.
  std::function<bool()> run;
};

TEST_F(HostReconnect, AnOperationThatFindsTheServerGoneReconnectsAndIsDone)
{
  int round = 0;
  const auto logWrite = [&] {
    const QString text = QStringLiteral("запис %1").arg(round);
    return LogAdd(7, LogKindErrors, QString(), text) &&
           scalar(QStringLiteral("SELECT COUNT(*) FROM \"Zorv_Log\" WHERE \"MsgText\" = ?"), {text}).toInt() == 1;
  };
  const auto functionLock = [&] {
    const QString identifier = QStringLiteral("Изпращане %1").arg(round);
    // False: locked for this copy.
    return !CheckAndLockFunctionality(identifier, 5, QStringLiteral("Изпращане")) &&
           scalar(QStringLiteral("SELECT \"SPID\" FROM \"Zorv_FuncLocks\" WHERE \"Identifier\" = ?"), {identifier})
                   .toInt() == GetServerSPID(PackAdoConnection);
  };
  const auto formSettings = [&] {
    QWidget form;
    form.setProperty("FormClassName", QStringLiteral("ReconnectForm"));
    const QStringList lines{QStringLiteral("ред %1").arg(round)};
    TStoreForm save(&form);
    save.SaveOptions = {soOther};
    save.OnSave = [&](QStringList& out) { out = lines; };
    if (!save.Save(1))
      return false;
    TStoreForm load(&form);
    load.SaveOptions = {soOther};
    QStringList read;
    load.OnLoad = [&](QStringList& in) { read = in; };
    return load.Load(1) && read == lines;
  };
  const HostOperation operations[] = {
      {"log write", logWrite}, {"function lock", functionLock}, {"form settings", formSettings}};
  for (const HostOperation& op : operations) {
    SCOPED_TRACE(op.name);
    ++round;
    ASSERT_TRUE(op.run()) << "before the server stops";
    QString why;
    ASSERT_TRUE(server_.stop(&why)) << why.toStdString();
    ASSERT_TRUE(server_.start(&why)) << why.toStdString();
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrRetry);
    ++round;
    EXPECT_TRUE(op.run()) << "the first operation after the server came back";
    const QStringList asked = ScriptedAnswers::answered();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("В момента няма връзка със сървъра")))
        << asked.first().toStdString();
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral(". Опит за свързване?"))) << asked.first().toStdString();
    EXPECT_FALSE(ScriptedAnswers::hasAnswer());
    ++round;
    EXPECT_TRUE(op.run()) << "a later operation";
    EXPECT_EQ(ScriptedAnswers::answered().size(), 1);
  }
  EXPECT_FALSE(ended_);
}

// Refusing to reconnect ends the program in order: the operation does not
// run on, and nothing asks again.
TEST_F(HostReconnect, RefusingTheReconnectionEndsTheProgram)
{
  QString why;
  ASSERT_TRUE(server_.stop(&why)) << why.toStdString();
  ASSERT_TRUE(server_.start(&why)) << why.toStdString();
  ScriptedAnswers::push(mrCancel);
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("отказ")));
  EXPECT_TRUE(ended_);
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
}

} // namespace HostReconnectTest
