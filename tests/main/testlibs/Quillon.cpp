// Stands in for the applications library: records the income certificate
// file it is asked to read (file, connection, period) and answers true,
// or false for a file whose name ends in "bad.xml" (one ending in
// "person.xml" adds one person to the period); records the files it is
// asked to write (answering as SetSaveSpr73_6Result last set, true at first)
// and the certificates it is asked to print.
#include "../../core/testlibs/TestLibRecord.h"
#include "IncomeCertificateFile.h"
#include "IncomeCertificatePrint.h"

#include <QSqlDatabase>
#include <QSqlQuery>

TESTLIB_RECORDER

namespace {
bool saveResult = true;
}

TESTLIB_EXPORT void SetSaveSpr73_6Result(bool result) { saveResult = result; }

TESTLIB_EXPORT bool LoadSpr73_6DataFromFile(const QString& fileName, const QString& connection, int periodId)
{
  testLibCalls() << QStringLiteral("LoadSpr73_6DataFromFile %1|%2|%3").arg(fileName, connection).arg(periodId);
  if (fileName.endsWith(QLatin1String("person.xml"))) {
    // One person of the file, added to the period as the real load does.
    QSqlQuery q(QSqlDatabase::database(connection));
    q.prepare(QStringLiteral("insert into \"Spr73_6\" (\"ID__Spr73_6_Period\") values (?)"));
    q.addBindValue(periodId);
    return q.exec();
  }
  return !fileName.endsWith(QLatin1String("bad.xml"));
}

TESTLIB_EXPORT bool SaveSpr73_6DataToFile(const QString& fileName, const QString& connection, int periodId)
{
  testLibCalls() << QStringLiteral("SaveSpr73_6DataToFile %1|%2|%3").arg(fileName, connection).arg(periodId);
  return saveResult;
}

TESTLIB_EXPORT void PrintSpr73_6Blank(const QString& connection, const QString& idList)
{
  testLibCalls() << QStringLiteral("PrintSpr73_6Blank %1|%2").arg(connection, idList);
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
