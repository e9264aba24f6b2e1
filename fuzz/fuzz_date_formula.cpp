// The date-by-formula language.
#include "DateByFormulaU.h"
#include "FuzzSupport.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  try {
    QDateTime date;
    // The third argument is a fixed leap day, 29 February 2024, not today's date, which would vary
    // between runs.
    GetDateByFormula(FuzzSupport::text(data, size), date, QDate(2024, 2, 29));
  } catch (const EQorException&) {
  }
  return 0;
}
