/*
 * Reads the database settings from the ini file, opens the named host connection and closes it
 * again. Opening checks the settings, gets a password if the server needs one, connects and
 * creates the host tables. Only when all of this succeeds do the two shared connection variables
 * receive the connection; closing empties them before the connection is removed.
 */
#include "HostConnection.h"

#include "MainServices.h"

#include "GlobalDBU.h"
#include "GlobalUFiles.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorException.h"

#include <QSqlError>

namespace Internal::HostConnectionImpl {

// The port is added only when positive, so port 5432 on host db reads "db:5432".
QString serverText(const THostSettings& s)
{
  return s.port > 0 ? QStringLiteral("%1:%2").arg(s.host).arg(s.port) : s.host;
}

} // namespace Internal::HostConnectionImpl

THostSettings ReadHostSettings(const QString& iniFile)
{
  const QString section = QStringLiteral("Host");
  THostSettings s;
  s.driver = ReadIniString(iniFile, section, QStringLiteral("Driver")).trimmed();
  s.host = ReadIniString(iniFile, section, QStringLiteral("Host")).trimmed();
  const QString port = ReadIniString(iniFile, section, QStringLiteral("Port")).trimmed();
  bool ok = false;
  const int n = port.toInt(&ok);
  // An empty entry means 5432. Text that is no number, or one outside 1 to 65535 such as "70000",
  // becomes -1, which OpenHostConnection refuses for PostgreSQL.
  s.port = port.isEmpty() ? 5432 : (ok && n > 0 && n < 65536 ? n : -1);
  s.database = ReadIniString(iniFile, section, QStringLiteral("Database")).trimmed();
  s.user = ReadIniString(iniFile, section, QStringLiteral("User")).trimmed();
  return s;
}

THostOpen OpenHostConnection(const THostSettings& settings, const QString& programFolder,
                             const THostPasswordPrompt& askPassword, QString& error)
{
  error.clear();
  // Read and removed before anything else, whatever the driver: no program
  // started later may inherit it.
  QString password = TakeEnvironmentSecret("HARVANE_HOST_PASSWORD");
  const QString name = QString::fromLatin1(kHostConnection);
  const bool postgres = settings.driver.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
  // An empty driver passes this check and is handled as SQLite.
  if (!postgres && !settings.driver.isEmpty() &&
      settings.driver.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0) {
    error = QStringLiteral("Непознат вид база данни \"%1\" в раздел [Host] на Harvane.ini (възможни са SQLite и "
                           "PostgreSQL).\nПрограмата ще бъде затворена.")
                .arg(settings.driver);
    return THostOpen::Failed;
  }
  if (postgres &&
      (settings.host.isEmpty() || settings.database.isEmpty() || settings.user.isEmpty() || settings.port <= 0)) {
    error = QStringLiteral("Раздел [Host] на Harvane.ini трябва да посочва сървър (Host), порт (Port), база данни "
                           "(Database) и потребител (User).\nПрограмата ще бъде затворена.");
    return THostOpen::Failed;
  }
  if (postgres) {
    // The prompt is used only when the environment gave no password. Without a prompt the
    // connection is tried with an empty one.
    if (password.isEmpty() && askPassword && !askPassword(password)) {
      return THostOpen::Cancelled;
    }
  }
  {
    // The inner block ends the life of this handle before removeDatabase runs below; Qt requires
    // that no handle of a connection is still in use when it is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase(postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
    if (postgres) {
      db.setHostName(settings.host);
      db.setPort(settings.port);
      db.setDatabaseName(settings.database);
      db.setUserName(settings.user);
      db.setPassword(password);
      // The server's notices ("already exists, skipping") stay out of the
      // program's output.
      db.setConnectOptions(QStringLiteral("connect_timeout=10;options='-c client_min_messages=warning'"));
    } else {
      db.setDatabaseName(programFolder + QStringLiteral("/host.sqlite"));
    }
    password.fill(QLatin1Char(' '));
    if (!db.open()) {
      const QString reason = db.lastError().text().trimmed();
      error = postgres ? QStringLiteral("Няма връзка със сървъра на базата данни %1 (база \"%2\", потребител \"%3\"):\n"
                                        "%4\nПрограмата ще бъде затворена.")
                             .arg(Internal::HostConnectionImpl::serverText(settings), settings.database, settings.user,
                                  reason)
                       : QStringLiteral("Базата данни \"%1\" не може да се отвори:\n%2\nПрограмата ще бъде затворена.")
                             .arg(db.databaseName(), reason);
    } else {
      // The password stays in this process only, for the reconnect path.
      try {
        ConfigureConnection(db);
        CreateHostTables(db);
      } catch (const std::exception& e) {
        error = QStringLiteral("Таблиците на базата данни не могат да се създадат:\n%1\nПрограмата ще бъде затворена.")
                    .arg(QString::fromUtf8(e.what()));
        ClearPendingDbErrors(db);
      }
      // The error was cleared on entry, so an empty text here means the tables were created.
      // Otherwise control falls through to closing and removing the connection.
      if (error.isEmpty()) {
        PackAdoConnection = db;
        MainAdoConnection = db;
        return THostOpen::Opened;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return THostOpen::Failed;
}

// Does nothing when the connection was never added, so a second call is harmless. The shared
// variables are emptied only if they refer to this connection, not to another one.
void CloseHostConnection()
{
  const QString name = QString::fromLatin1(kHostConnection);
  if (!QSqlDatabase::contains(name)) {
    return;
  }
  if (PackAdoConnection.connectionName() == name) {
    PackAdoConnection = QSqlDatabase();
  }
  if (MainAdoConnection.connectionName() == name) {
    MainAdoConnection = QSqlDatabase();
  }
  // The false argument keeps Qt from opening a closed connection just to close it.
  QSqlDatabase::database(name, false).close();
  QSqlDatabase::removeDatabase(name);
}
