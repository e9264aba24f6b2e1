#pragma once
// A throw-away PostgreSQL server of a test's (or a probe's) own, made,
// stopped and started in a folder of its own and reached only through a Unix
// socket there, found and run as the test command runs its server.

#include <QByteArray>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace OwnPostgres {

// The newest installed server's programs, as the test command finds them;
// empty when initdb or pg_ctl is missing.
inline QString serverPrograms()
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
class Server {
public:
  ~Server()
  {
    if (QFileInfo::exists(data() + QStringLiteral("/postmaster.pid")))
      run(QStringLiteral("pg_ctl"), {QStringLiteral("stop"), QStringLiteral("-D"), data(), QStringLiteral("-m"),
                                     QStringLiteral("immediate"), QStringLiteral("-s")});
    if (!folder_.isEmpty())
      QDir(folder_).removeRecursively();
  }
  // Makes the cluster and starts it; false with the reason otherwise.
  // keptFolder: where the initdb cluster is kept for the next server (none
  // when empty).
  bool create(const QString& bin, const QString& keptFolder, QString* why)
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
    if (!makeCluster(keptFolder, why))
      return false;
    return start(why);
  }
  // The cluster as initdb makes it with the test's options, made once per
  // run and copied for the other cases (initdb takes seconds, a copy a
  // tenth of one): kept in the run's shared folder, and each copy handed to
  // "nobody" when that user runs the server.
  bool makeCluster(const QString& keptFolder, QString* why)
  {
    const QString kept = keptFolder.isEmpty() ? QString() : keptFolder + QStringLiteral("/postgres-cluster");
    if (!kept.isEmpty() && QFileInfo::exists(kept + QStringLiteral("/PG_VERSION")))
      return copy(kept, data(), why) && giveToServerUser(why);
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("harvane"), QStringLiteral("--auth=trust"),
              QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             why))
      return false;
    if (kept.isEmpty())
      return true;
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
  // "fast" ends the sessions with a word to each; "immediate" drops them
  // without one.
  bool stop(QString* why = nullptr, const QString& mode = QStringLiteral("fast"))
  {
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("stop"), QStringLiteral("-D"), data(), QStringLiteral("-m"), mode, QStringLiteral("-w")},
               why);
  }
  // The newest installed server made and started (as create does) with a
  // database harvane_host, then the further statements run as the
  // superuser: Running, or Missing when the server's programs are not
  // installed (a test skips then), or Failed, with the reason in why.
  enum class Made { Running, Missing, Failed };
  Made createWithHostDatabase(const QString& keptFolder, QString* why, const QStringList& more = {})
  {
    const QString bin = serverPrograms();
    if (bin.isEmpty()) {
      *why = QStringLiteral("initdb and pg_ctl are missing: the test command cannot start its server either");
      return Made::Missing;
    }
    return create(bin, keptFolder, why) &&
                   runAsAdmin(QStringList{QStringLiteral("CREATE DATABASE harvane_host")} + more, why)
               ? Made::Running
               : Made::Failed;
  }
  const QString& socketFolder() const { return folder_; }
  // Runs each statement on the server's own database "postgres" as the
  // superuser (databases and roles are made so); false with the failing
  // statement and the reason otherwise.
  bool runAsAdmin(const QStringList& statements, QString* why) const
  {
    const QString name = QStringLiteral("own_postgres_admin");
    bool ok = true;
    {
      QSqlDatabase admin = connection(name, QStringLiteral("postgres"));
      ok = admin.open();
      if (!ok)
        *why = admin.lastError().text();
      for (const QString& sql : statements) {
        if (!ok)
          break;
        QSqlQuery q(admin);
        ok = q.exec(sql);
        if (!ok)
          *why = sql + QStringLiteral(": ") + q.lastError().text();
      }
      admin.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
  }
  // A connection (not opened) named name to the server's database.
  QSqlDatabase connection(const QString& name, const QString& database) const
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(folder_);
    db.setPort(5432);
    db.setDatabaseName(database);
    db.setUserName(QStringLiteral("harvane"));
    db.setConnectOptions(QStringLiteral("connect_timeout=10;options='-c client_min_messages=warning'"));
    return db;
  }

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

} // namespace OwnPostgres
