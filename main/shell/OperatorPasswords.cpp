#include "OperatorPasswords.h"

#include "QorException.h"
#include "SqlHelpers.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace Internal::OperatorPasswords {

const QString kPassKey = QStringLiteral("PassKey");
const QString kServicePass = QStringLiteral("ServicePass");
// SHA-256 of the service password delivered with the program; an
// installation may replace the setting with the hash of its own.
const char* const kDefaultServiceHash = "a7cbfc5073bb6c0f27304ed69d590bf49303b0cdd3c083b6ab7486f7a8a5a017";

void ensureTable(const QSqlDatabase& db)
{
  ExecSql(db, QStringLiteral("create table if not exists \"setup\" (\"Nast\" VARCHAR(30) PRIMARY KEY, \"M\" TEXT)"));
}

// Compares two texts in a time that does not depend on where they differ.
bool sameText(const QByteArray& a, const QByteArray& b)
{
  if (a.size() != b.size()) {
    return false;
  }
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

} // namespace Internal::OperatorPasswords

QString InstallationSetting(const QSqlDatabase& db, const QString& name)
{
  if (!TableExists(db, QStringLiteral("setup"))) {
    return QString();
  }
  return SqlScalar(db, QStringLiteral("select \"M\" from \"setup\" where \"Nast\" = ?"), {name}).toString();
}

void SetInstallationSetting(const QSqlDatabase& db, const QString& name, const QString& value)
{
  Internal::OperatorPasswords::ensureTable(db);
  ExecSql(db,
          QStringLiteral("insert into \"setup\" (\"Nast\", \"M\") values (?, ?) "
                         "on conflict (\"Nast\") do update set \"M\" = excluded.\"M\""),
          {name, value});
}

void EnsureInstallationSecrets(const QSqlDatabase& db)
{
  using namespace Internal::OperatorPasswords;
  ensureTable(db);
  if (InstallationSetting(db, kPassKey).isEmpty()) {
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), key.size() / 4);
    SetInstallationSetting(db, kPassKey, QString::fromLatin1(key.toHex()));
  }
  if (InstallationSetting(db, kServicePass).isEmpty()) {
    SetInstallationSetting(db, kServicePass, QString::fromLatin1(kDefaultServiceHash));
  }
}

QString OperatorPasswordHash(const QSqlDatabase& db, const QString& password)
{
  if (password.isEmpty()) {
    return QString();
  }
  const QByteArray key = QByteArray::fromHex(InstallationSetting(db, Internal::OperatorPasswords::kPassKey).toLatin1());
  if (key.isEmpty()) {
    throw EQorException(QStringLiteral("Липсва ключът на инсталацията."));
  }
  return QString::fromLatin1(
      QMessageAuthenticationCode::hash(password.toCaseFolded().toUtf8(), key, QCryptographicHash::Sha256).toHex());
}

bool IsServicePassword(const QSqlDatabase& db, const QString& text)
{
  const QString stored = InstallationSetting(db, Internal::OperatorPasswords::kServicePass).trimmed().toLower();
  if (stored.isEmpty() || text.isEmpty()) {
    return false;
  }
  const QByteArray typed = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
  return Internal::OperatorPasswords::sameText(typed, stored.toLatin1());
}
