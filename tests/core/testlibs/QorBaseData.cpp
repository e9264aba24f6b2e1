/*
 * Returns fixed figures: 21 for a period whose start is not after its end, an exception otherwise,
 * and four constants through references.
 */
#include "TestLibRecord.h"

#include <stdexcept>

TESTLIB_RECORDER

TESTLIB_EXPORT int GetWorkDaysCount(const QDate& fromDate, const QDate& toDate)
{
  testLibCalls() << QStringLiteral("GetWorkDaysCount");
  if (fromDate > toDate) {
    throw std::runtime_error("обратен период");
  }
  return 21;
}

TESTLIB_EXPORT void GetMRZandMinMaxOsigDoh(const QDate&, double& f1, double& f2, double& f3, double& f4)
{
  f1 = 933;
  f2 = 933;
  f3 = 3750;
  f4 = 0;
}
