// The income certificate file read back into the company's tables: any bytes
// are either loaded into the period or refused with a message, never a fault.
#include "CompanySchema.h"
#include "FuzzSupport.h"
#include "IncomeCertificateFile.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const char kConnection[] = "fuzz_income_certificate";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  static QTemporaryDir dir;
  static bool ready = false;
  if (!ready) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
    db.setDatabaseName(dir.filePath(QStringLiteral("company.sqlite")));
    if (!db.open())
      return 0;
    for (const char* table : {"Spr73_6_Period", "Spr73_6", "Spr73_6_Income"})
      CreateCompanyTable(db, QString::fromLatin1(table));
    QSqlQuery(db).exec(QStringLiteral("INSERT INTO Spr73_6_Period (ID, FlagTermination, TaxYear) VALUES (1, 0, 2024)"));
    ready = true;
  }
  const QString path = FuzzSupport::inputFile(FuzzSupport::bytes(data, size), QStringLiteral("Spr73_6.xml"));
  if (path.isEmpty())
    return 0;
  LoadSpr73_6DataFromFile(path, QLatin1String(kConnection), 1);
  // Each input starts from an empty period.
  QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnection));
  QSqlQuery(db).exec(QStringLiteral("DELETE FROM Spr73_6_Income"));
  QSqlQuery(db).exec(QStringLiteral("DELETE FROM Spr73_6"));
  return 0;
}
