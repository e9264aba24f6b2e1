#include "OperatorPasswords.h"

#include "SqlHelpers.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

namespace Internal::OperatorPasswords {

const QString kPassKey = QStringLiteral("PassKey");
const QString kServicePass = QStringLiteral("ServicePass");
// The unsalted SHA-256 of the service password earlier versions delivered in
// every installation; it is published, so it is never taken.
const char* const kPublishedServiceHash = "a7cbfc5073bb6c0f27304ed69d590bf49303b0cdd3c083b6ab7486f7a8a5a017";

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

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kMaxIterations = 10000000; // a stored count above it is not taken (denial of service)

// PBKDF2 with HMAC-SHA-256 (RFC 8018) for a key of one hash's length: the
// HMAC's inner and outer SHA-256 states are keyed once and copied for each
// round, two compressions a round. OpenSSL's PKCS5_PBKDF2_HMAC gives the
// same bytes, but in each round it copies its HMAC context through the
// provider layer (an allocation and a wipe), four times this work for the
// same count; a login compares the typed text with every operator's form.
// SHA-256's own functions are deprecated in OpenSSL 3 only in favour of that
// layer; they are kept and use the processor's SHA instructions.
QByteArray pbkdf2Sha256(const QByteArray& text, const QByteArray& salt, int iterations)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  unsigned char key[SHA256_CBLOCK] = {};
  SHA256_CTX ctx;
  if (text.size() > SHA256_CBLOCK) {
    // A key longer than the block is its hash.
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, text.constData(), size_t(text.size()));
    SHA256_Final(key, &ctx);
  } else if (!text.isEmpty()) {
    std::memcpy(key, text.constData(), size_t(text.size()));
  }
  unsigned char pad[SHA256_CBLOCK];
  SHA256_CTX inner;
  SHA256_CTX outer;
  for (int i = 0; i < SHA256_CBLOCK; ++i) {
    pad[i] = key[i] ^ 0x36;
  }
  SHA256_Init(&inner);
  SHA256_Update(&inner, pad, sizeof pad);
  for (int i = 0; i < SHA256_CBLOCK; ++i) {
    pad[i] = key[i] ^ 0x5c;
  }
  SHA256_Init(&outer);
  SHA256_Update(&outer, pad, sizeof pad);

  // U1 = HMAC(text, salt || INT(1)), Ui = HMAC(text, Ui-1); the key is their
  // exclusive or.
  unsigned char u[SHA256_DIGEST_LENGTH];
  unsigned char innerHash[SHA256_DIGEST_LENGTH];
  const unsigned char blockIndex[4] = {0, 0, 0, 1};
  ctx = inner;
  SHA256_Update(&ctx, salt.constData(), size_t(salt.size()));
  SHA256_Update(&ctx, blockIndex, sizeof blockIndex);
  SHA256_Final(innerHash, &ctx);
  ctx = outer;
  SHA256_Update(&ctx, innerHash, sizeof innerHash);
  SHA256_Final(u, &ctx);
  unsigned char derived[SHA256_DIGEST_LENGTH];
  std::memcpy(derived, u, sizeof u);
  for (int round = 1; round < iterations; ++round) {
    ctx = inner;
    SHA256_Update(&ctx, u, sizeof u);
    SHA256_Final(innerHash, &ctx);
    ctx = outer;
    SHA256_Update(&ctx, innerHash, sizeof innerHash);
    SHA256_Final(u, &ctx);
    for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) {
      derived[i] ^= u[i];
    }
  }
#pragma GCC diagnostic pop
  const QByteArray out(reinterpret_cast<const char*>(derived), SHA256_DIGEST_LENGTH);
  OPENSSL_cleanse(derived, sizeof derived);
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(pad, sizeof pad);
  OPENSSL_cleanse(u, sizeof u);
  OPENSSL_cleanse(innerHash, sizeof innerHash);
  OPENSSL_cleanse(&ctx, sizeof ctx);
  OPENSSL_cleanse(&inner, sizeof inner);
  OPENSSL_cleanse(&outer, sizeof outer);
  return out;
}

// Operators' passwords are hashed case-folded, the service password as typed.
QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations, bool foldCase = true)
{
  return pbkdf2Sha256((foldCase ? password.toCaseFolded() : password).toUtf8(), salt, iterations);
}

QString legacyHash(const QSqlDatabase& db, const QString& password)
{
  const QByteArray key = QByteArray::fromHex(InstallationSetting(db, kPassKey).toLatin1());
  if (key.isEmpty()) {
    return QString();
  }
  return QString::fromLatin1(
      QMessageAuthenticationCode::hash(password.toCaseFolded().toUtf8(), key, QCryptographicHash::Sha256).toHex());
}

bool isLegacy(const QString& stored)
{
  static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
  return hex.match(stored).hasMatch();
}

QString saltedHash(const QString& password, bool foldCase)
{
  QByteArray salt(16, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
  return QStringLiteral("%1$%2$%3$%4")
      .arg(kScheme)
      .arg(kPasswordIterations)
      .arg(QString::fromLatin1(salt.toHex()),
           QString::fromLatin1(pbkdf2(password, salt, kPasswordIterations, foldCase).toHex()));
}

bool saltedMatches(const QString& stored, const QString& password, bool foldCase)
{
  const QStringList parts = stored.split(QLatin1Char('$'));
  if (parts.size() != 4 || parts[0] != kScheme) {
    return false;
  }
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
  const QByteArray hash = QByteArray::fromHex(parts[3].toLatin1());
  if (!ok || iterations < 1 || iterations > kMaxIterations || salt.isEmpty() || hash.size() != 32) {
    return false;
  }
  return sameText(pbkdf2(password, salt, iterations, foldCase), hash);
}

bool needsRehash(const QString& stored)
{
  if (isLegacy(stored)) {
    return true;
  }
  const QStringList parts = stored.split(QLatin1Char('$'));
  return parts.size() == 4 && parts[0] == kScheme && parts[1].toInt() < kPasswordIterations;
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
  if (!InstallationSetting(db, kPassKey).isEmpty()) {
    return;
  }
  // The table and the key in one write (one flush to the disk); under the
  // write lock the key is looked for again, another copy may have made it.
  ImmediateTransaction transaction(db);
  ensureTable(db);
  if (InstallationSetting(db, kPassKey).isEmpty()) {
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), key.size() / 4);
    SetInstallationSetting(db, kPassKey, QString::fromLatin1(key.toHex()));
  }
  transaction.commit();
}

QString OperatorPasswordHash(const QSqlDatabase& db, const QString& password)
{
  Q_UNUSED(db);
  using namespace Internal::OperatorPasswords;
  if (password.isEmpty()) {
    return QString();
  }
  return saltedHash(password, true);
}

bool OperatorPasswordMatches(const QSqlDatabase& db, const QString& stored, const QString& password)
{
  using namespace Internal::OperatorPasswords;
  if (password.isEmpty() || stored.isEmpty()) {
    return false;
  }
  if (isLegacy(stored)) {
    const QString typed = legacyHash(db, password);
    return !typed.isEmpty() && sameText(typed.toLatin1(), stored.toLower().toLatin1());
  }
  return saltedMatches(stored, password, true);
}

bool OperatorPasswordNeedsRehash(const QString& stored) { return Internal::OperatorPasswords::needsRehash(stored); }

bool IsServicePassword(const QSqlDatabase& db, const QString& text)
{
  using namespace Internal::OperatorPasswords;
  const QString stored = InstallationSetting(db, kServicePass).trimmed();
  if (stored.isEmpty() || text.isEmpty() || IsPublishedServiceHash(stored)) {
    return false;
  }
  if (isLegacy(stored)) {
    const QByteArray typed = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    return sameText(typed, stored.toLower().toLatin1());
  }
  return saltedMatches(stored, text, false);
}

QString ServicePasswordHash(const QString& text) { return Internal::OperatorPasswords::saltedHash(text, false); }

bool IsPublishedServiceHash(const QString& stored)
{
  return stored.trimmed().compare(QLatin1String(Internal::OperatorPasswords::kPublishedServiceHash),
                                  Qt::CaseInsensitive) == 0;
}

bool ServicePasswordNeedsRehash(const QSqlDatabase& db)
{
  return Internal::OperatorPasswords::needsRehash(InstallationSetting(db, Internal::OperatorPasswords::kServicePass).trimmed());
}
