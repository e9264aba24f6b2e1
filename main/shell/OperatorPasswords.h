#pragma once
// Installation secrets of a program folder and the operators' passwords.
//
// The program folder's database keeps a small settings table "setup" (Nast,
// M) created on first start: "PassKey", the installation's random key, and
// "ServicePass", the SHA-256 of the service password (the service operator
// 2147483647 logs in with it; letter case counts). No password text is ever
// stored: dosts.Cod and its unique key column dosts.CodKey hold the
// HMAC-SHA256 (hex) of the case-folded password under PassKey, so a password
// typed in another letter case finds the same operator and two operators
// cannot have passwords that differ only in letter case.

#include <QSqlDatabase>
#include <QString>

// The program database's settings table and its values ("" when missing).
QString InstallationSetting(const QSqlDatabase& db, const QString& name);
void SetInstallationSetting(const QSqlDatabase& db, const QString& name, const QString& value);

// Creates the settings table and the missing secrets: a new random PassKey
// and the default service-password hash. Existing values are kept.
void EnsureInstallationSecrets(const QSqlDatabase& db);

// The stored form of an operator's password; empty for an empty password.
QString OperatorPasswordHash(const QSqlDatabase& db, const QString& password);

// Whether the text is the service password (exact comparison).
bool IsServicePassword(const QSqlDatabase& db, const QString& text);
