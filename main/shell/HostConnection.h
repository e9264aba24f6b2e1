#pragma once
// Harvane's host connection: the database the shared library keeps its
// tables in (function locks, the operation log, form and grid settings,
// rights and additional-field metadata). By default it is the SQLite file
// "host.sqlite" in the program folder. A [Host] section of Harvane.ini with
// Driver=PostgreSQL points it at a server instead:
//
//   [Host]
//   Driver=PostgreSQL
//   Host=<server name, or the folder of the server's Unix socket>
//   Port=<port, 5432 when missing>
//   Database=<database>
//   User=<user>
//
// The password is never stored in the file: it is taken from
// $HARVANE_HOST_PASSWORD (removed from the environment as soon as it is
// read, whatever the driver, so no program started later sees it) or asked.

#include <QSqlDatabase>
#include <QString>

#include <functional>

// The name of the host connection (QSqlDatabase::database(kHostConnection)).
inline constexpr const char* kHostConnection = "host";

struct THostSettings {
  QString driver; // "SQLite" or "PostgreSQL"
  QString host;
  int port = 5432;
  QString database;
  QString user;
};

// [Host] of the ini file; Driver empty or missing means SQLite.
THostSettings ReadHostSettings(const QString& iniFile);

// Asks for the server's password; false when the user cancels.
using THostPasswordPrompt = std::function<bool(QString& password)>;

enum class THostOpen { Opened, Cancelled, Failed };

// Opens the host connection the settings describe (SQLite: "host.sqlite" in
// ProgramFolder), makes the host tables that are missing and sets it as the
// session's packet and main connection. On failure nothing is opened or
// written and Error holds the Bulgarian message for the user.
THostOpen OpenHostConnection(const THostSettings& settings, const QString& programFolder,
                             const THostPasswordPrompt& askPassword, QString& error);

// Closes and removes the host connection (nothing when none is open).
void CloseHostConnection();
