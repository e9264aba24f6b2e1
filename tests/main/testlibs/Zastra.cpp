// Stands in for the external commands library: records each call.
#include "../../core/testlibs/TestLibRecord.h"

#include <QString>

TESTLIB_RECORDER

TESTLIB_EXPORT void Show_Zastra_InitSF(const QString& dir, bool canEdit, int operatorId, const QString& iniName,
                                       const QString& tableNames)
{
  // All five texts go in through one arg call, so a "%2" inside dir stays as it is and is not
  // filled with the next argument.
  testLibCalls() << QStringLiteral("Show_Zastra_InitSF %1 %2 %3 %4 %5")
                        .arg(dir, canEdit ? QStringLiteral("true") : QStringLiteral("false"), QString::number(operatorId),
                             iniName, tableNames);
}
