// Stands in for the protocol library: records the protocol lines it is given.
#include "../../core/testlibs/TestLibRecord.h"
#include "MeridelExports.h"

TESTLIB_RECORDER

TESTLIB_EXPORT void PrintProtocol(const QStringList& params)
{
  testLibCalls() << QStringLiteral("PrintProtocol ") + params.join(QLatin1Char('|'));
}

// The protocol and the declaration 6 sheet: "-" for a part not given.
TESTLIB_EXPORT void PrintProtocolAndDeclr6(const QStringList* params, const QStringList* sheet)
{
  testLibCalls() << QStringLiteral("PrintProtocolAndDeclr6 ") +
                        (params ? params->join(QLatin1Char('|')) : QStringLiteral("-")) + QStringLiteral(" # ") +
                        (sheet ? sheet->join(QLatin1Char('/')) : QStringLiteral("-"));
}

// The benefit cover letter: the parameters, the lines and the kind.
TESTLIB_EXPORT void PrintCompens(const QStringList& params, const QStringList& lines, int kind)
{
  testLibCalls() << QStringLiteral("PrintCompens %1 # %2 # %3")
                        .arg(params.join(QLatin1Char('|')), lines.join(QLatin1Char('/')))
                        .arg(kind);
}
