/*
 * Records the arguments, with xml as it came in and the icon only as present or not, before
 * overwriting xml and returning 1.
 */
#include "TestLibRecord.h"

#include <QIcon>

TESTLIB_RECORDER

TESTLIB_EXPORT int ShowApplication(const QString& headInfo, const QString& baseXML, const QString& params,
                                   QString& xml, QIcon* icon)
{
  testLibCalls() << headInfo + QLatin1Char('|') + baseXML + QLatin1Char('|') + params + QLatin1Char('|') + xml +
                        (icon ? QStringLiteral("|icon") : QStringLiteral("|no icon"));
  xml = QStringLiteral("<App AppNo=\"9\"/>");
  return 1;
}
