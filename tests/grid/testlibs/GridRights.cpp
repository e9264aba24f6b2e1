// Stands in for the rights module in the grid tests: right 1 on every add-in
// (object kind 2901) except the add-in 99.
#include "../../core/testlibs/TestLibRecord.h"

TESTLIB_RECORDER

TESTLIB_EXPORT bool HaveRight(int a, int b, int c, int d, int e, int f, int g, int h)
{
  testLibCalls()
      << QStringLiteral("HaveRight %1 %2 %3 %4 %5 %6 %7 %8").arg(a).arg(b).arg(c).arg(d).arg(e).arg(f).arg(g).arg(h);
  return a == 2901 && b != 99 && f == 1;
}
