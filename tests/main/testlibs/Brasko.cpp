// Stands in for the appendix 15 library: records every line it converts and
// returns a small document holding the line; a line holding "REFUSE" is
// refused.
#include "../../core/testlibs/TestLibRecord.h"
#include "BraskoExports.h"

TESTLIB_RECORDER

TESTLIB_EXPORT bool DravoToPril15(const QString& line, QString& xml)
{
  testLibCalls() << QStringLiteral("DravoToPril15 ") + line;
  if (line.contains(QLatin1String("REFUSE"))) {
    xml.clear();
    return false;
  }
  xml = QStringLiteral("<Pril15>") + line + QStringLiteral("</Pril15>");
  return true;
}
