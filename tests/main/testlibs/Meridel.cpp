// Stands in for the protocol library: records the protocol lines it is given.
#include "../../core/testlibs/TestLibRecord.h"
#include "MeridelExports.h"

TESTLIB_RECORDER

TESTLIB_EXPORT void PrintProtocol(const QStringList& params)
{
  testLibCalls() << QStringLiteral("PrintProtocol ") + params.join(QLatin1Char('|'));
}
