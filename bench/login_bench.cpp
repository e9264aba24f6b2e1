// A login's password check: the typed text compared with every operator's
// stored form (PBKDF2-HMAC-SHA256 at the program's round count, a salt of
// its own each), ten operators, the last one's password typed. Anchor, in
// the same run: OpenSSL's PKCS5_PBKDF2_HMAC over the same texts, salts and
// count. The figure is the CPU time of the measuring thread.
#include "BenchSupport.h"
#include "OperatorPasswords.h"

#include <QSqlDatabase>
#include <QStringList>

#include <openssl/evp.h>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

constexpr int Operators = 10;

QString password(int op) { return QStringLiteral("Оператор %1").arg(op); }

const QStringList& storedForms()
{
  static const QStringList forms = [] {
    QStringList made;
    for (int op = 1; op <= Operators; ++op)
      made << OperatorPasswordHash(QSqlDatabase(), password(op));
    return made;
  }();
  return forms;
}

void BM_LoginComparesEveryOperator(benchmark::State& state)
{
  const QStringList& forms = storedForms();
  const QString typed = password(Operators).toUpper();
  for (auto _ : state) {
    const double t0 = cpuNow();
    int matched = 0;
    for (const QString& stored : forms)
      matched += OperatorPasswordMatches(QSqlDatabase(), stored, typed) ? 1 : 0;
    state.SetIterationTime(cpuNow() - t0);
    check(matched == 1, "the typed password is one operator's");
  }
}
BENCHMARK(BM_LoginComparesEveryOperator)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenSslPbkdf2Anchor(benchmark::State& state)
{
  const QStringList& forms = storedForms();
  const QByteArray typed = password(Operators).toCaseFolded().toUtf8();
  for (auto _ : state) {
    const double t0 = cpuNow();
    int matched = 0;
    for (const QString& stored : forms) {
      const QStringList parts = stored.split(QLatin1Char('$'));
      const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
      QByteArray out(32, Qt::Uninitialized);
      PKCS5_PBKDF2_HMAC(typed.constData(), int(typed.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                        int(salt.size()), parts[1].toInt(), EVP_sha256(), int(out.size()),
                        reinterpret_cast<unsigned char*>(out.data()));
      matched += out.toHex() == parts[3].toLatin1() ? 1 : 0;
    }
    state.SetIterationTime(cpuNow() - t0);
    check(matched == 1, "the typed password is one operator's");
  }
}
BENCHMARK(BM_OpenSslPbkdf2Anchor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv);
}
