// Stands in for the applications library: records the income certificate
// file it is asked to read (file, connection, period) and answers true,
// or false for a file whose name ends in "bad.xml".
#include "../../core/testlibs/TestLibRecord.h"
#include "IncomeCertificateFile.h"

TESTLIB_RECORDER

TESTLIB_EXPORT bool LoadSpr73_6DataFromFile(const QString& fileName, const QString& connection, int periodId)
{
  testLibCalls() << QStringLiteral("LoadSpr73_6DataFromFile %1|%2|%3").arg(fileName, connection).arg(periodId);
  return !fileName.endsWith(QLatin1String("bad.xml"));
}
