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

// The record of an appendix 15 document: "R[" + the document + "]"; a
// document holding "REFUSE" is refused.
TESTLIB_EXPORT bool Pril15ToDravo(const QString& xml, QString& line)
{
  testLibCalls() << QStringLiteral("Pril15ToDravo ") + xml;
  if (xml.contains(QLatin1String("REFUSE"))) {
    line.clear();
    return false;
  }
  line = QStringLiteral("R[") + xml + QStringLiteral("]");
  return true;
}

// The window stands in: a base holding "CANCEL" closes without saving (0),
// any other gives the document "<Edited>" + the base + "</Edited>" (1).
TESTLIB_EXPORT int PrintPrilojenie15(const QString& baseXml, QString& xml)
{
  testLibCalls() << QStringLiteral("PrintPrilojenie15 ") + baseXml + QLatin1Char('|') + xml;
  if (baseXml.contains(QLatin1String("CANCEL"))) {
    return 0;
  }
  xml = QStringLiteral("<Edited>") + baseXml + QStringLiteral("</Edited>");
  return 1;
}

// The main program's binding repeats these two signatures; they must be the export header's.
#include "BenefitBindings.h"
#include <type_traits>
static_assert(std::is_same_v<BenefitPril15ToDravoProc, Pril15ToDravoProc>);
static_assert(std::is_same_v<BenefitPrintPrilojenie15Proc, PrintPrilojenie15Proc>);
