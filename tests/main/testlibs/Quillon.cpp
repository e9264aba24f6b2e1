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

// One application: records its arguments ("icon" when an icon is given) and
// answers 1 with "<App edited=\"1\"/>" (also when read-only, so that a caller
// that stores a read-only answer shows it).
#include "batch/QuillonExports.h"

TESTLIB_EXPORT int ShowApplication(const QString& headInfo, const QString& baseXml, const QString& params, QString& xml,
                                   QIcon* icon)
{
  testLibCalls() << QStringLiteral("ShowApplication ") + headInfo + QLatin1Char('|') + baseXml + QLatin1Char('|') +
                        params + QLatin1Char('|') + xml + (icon ? QStringLiteral("|icon") : QStringLiteral("|no icon"));
  xml = QStringLiteral("<App edited=\"1\"/>");
  return 1;
}

// The packed applications list: records the parameters and the packet.
TESTLIB_EXPORT bool SendApplicationsLegacy(const QString& params, const QString& packed, QIcon* icon)
{
  testLibCalls() << QStringLiteral("SendApplicationsLegacy ") + params + QLatin1Char('#') + packed +
                        (icon ? QStringLiteral("|icon") : QStringLiteral("|no icon"));
  return false;
}
