// Stands in for the protocol library: records the protocol lines it is given.
#include "../../core/testlibs/TestLibRecord.h"
#include "MeridelExports.h"

TESTLIB_RECORDER

#include <functional>

// A test's look at the program when a print starts (TestLibOnPrint; an empty
// function ends it).
std::function<void()> g_onPrint;
TESTLIB_EXPORT void TestLibOnPrint(const std::function<void()>* hook) { g_onPrint = hook ? *hook : nullptr; }

inline void printing()
{
  if (g_onPrint)
    g_onPrint();
}

TESTLIB_EXPORT void PrintProtocol(const QStringList& params)
{
  printing();
  testLibCalls() << QStringLiteral("PrintProtocol ") + params.join(QLatin1Char('|'));
}

// The protocol and the declaration 6 sheet: "-" for a part not given.
TESTLIB_EXPORT void PrintProtocolAndDeclr6(const QStringList* params, const QStringList* sheet)
{
  printing();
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
