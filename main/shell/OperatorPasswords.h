#pragma once
// Installation secrets of a program folder and the operators' passwords.
//
// The program folder's database keeps a small settings table "setup" (Nast,
// M) created on first start: "PassKey", the installation's random key, and
// "ServicePass", the slow salted hash of the service password (the service
// operator 2147483647 logs in with it; letter case counts, so it is hashed
// as typed; its older form, the unsalted SHA-256, is still taken and
// replaced at the next correct login; the published value once shared by
// every installation is never written nor taken). No password text is ever
// stored: dosts.Cod (and its key column dosts.CodKey, the same text) hold a
// slow salted hash of the case-folded password,
//   "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>"
// (PBKDF2-HMAC-SHA256, a random 16-byte salt per password, at least
// kPasswordIterations rounds), so a copy of the database does not give the
// passwords away by fast guessing. A password typed in another letter case
// matches the same operator; a login compares the text with every
// operator's hash, and two operators cannot have passwords that differ only
// in letter case (PasswordTakenByOther, Login.h). The older form, the
// HMAC-SHA256 (hex) of the case-folded password under PassKey, is still
// recognised and replaced by the salted form at the next successful login.

#include <QSqlDatabase>
#include <QString>

// The program database's settings table and its values ("" when missing).
QString InstallationSetting(const QSqlDatabase& db, const QString& name);
void SetInstallationSetting(const QSqlDatabase& db, const QString& name, const QString& value);

// Creates the settings table and the missing secret: a new random PassKey.
// Existing values are kept; no service password is set here.
void EnsureInstallationSecrets(const QSqlDatabase& db);

inline constexpr int kPasswordIterations = 200000;

// The stored form of an operator's password (a new salt each call); empty
// for an empty password.
QString OperatorPasswordHash(const QSqlDatabase& db, const QString& password);

// Whether Password (letter case ignored) is the one Stored was made from;
// false for an empty password or an empty or unknown stored form.
bool OperatorPasswordMatches(const QSqlDatabase& db, const QString& stored, const QString& password);

// Whether a stored form should be made again at the next login (the older
// keyed hash, or fewer rounds than kPasswordIterations).
bool OperatorPasswordNeedsRehash(const QString& stored);

// Whether the text is the service password (exact comparison).
bool IsServicePassword(const QSqlDatabase& db, const QString& text);
// The stored form of a service password (a new salt each call; letter case kept).
QString ServicePasswordHash(const QString& text);
// Whether a stored service password is the value all installations once shared.
bool IsPublishedServiceHash(const QString& stored);
// Whether the stored service password is in an older form to be made again.
bool ServicePasswordNeedsRehash(const QSqlDatabase& db);
