/*
 * Stands in for the module of roles and rights: calls are logged, and the right values come from
 * what a test scripted. GetRightValue looks in a table by object first and falls back to one
 * common value. Both stay set between calls until scripted anew, and ClearObjectRights empties the
 * table alone.
 */
#include "TestLibRecord.h"

#include <QHash>

TESTLIB_RECORDER

TESTLIB_EXPORT bool RefreshSystemRoles(bool flag)
{
  testLibCalls() << QStringLiteral("RefreshSystemRoles %1").arg(flag);
  return true;
}

TESTLIB_EXPORT bool HaveRight(int a, int b, int c, int d, int e, int f, int g, int h)
{
  testLibCalls() << QStringLiteral("HaveRight %1 %2 %3 %4 %5 %6 %7 %8").arg(a).arg(b).arg(c).arg(d).arg(e).arg(f).arg(g).arg(h);
  // Only the first argument decides; the others are just logged.
  return a == 1;
}

TESTLIB_EXPORT void ShowSecurity(TQorActionAccess* actionAccess)
{
  testLibCalls() << QStringLiteral("ShowSecurity %1").arg(actionAccess ? QStringLiteral("access") : QStringLiteral("nil"));
}

// The operator's right on an object kind: the scripted value (ScriptRightValue), 0 at first.
int objectRight(int object, int fallback);
namespace {
int g_rightValue = 0;
}
TESTLIB_EXPORT void ScriptRightValue(int value) { g_rightValue = value; }
TESTLIB_EXPORT int GetRightValue(int a, int b, int c, int d, int e, int f, int g, int h)
{
  testLibCalls() << QStringLiteral("GetRightValue %1 %2 %3 %4 %5 %6 %7 %8").arg(a).arg(b).arg(c).arg(d).arg(e).arg(f).arg(g).arg(h);
  // After ScriptRightValue(1) and ScriptRightValueFor(5, 3), b = 5 gives 3 and b = 6 gives 1.
  return objectRight(b, g_rightValue);
}

TESTLIB_EXPORT void ShowRights(int a, int b, int c, int d, int e)
{
  testLibCalls() << QStringLiteral("ShowRights %1 %2 %3 %4 %5").arg(a).arg(b).arg(c).arg(d).arg(e);
}

// A right scripted for one object (ScriptRightValueFor) wins over the common one.
namespace {
QHash<int, int> g_objectRights;
}
// A scripted 0 also wins, because the fallback is used only for an absent key.
TESTLIB_EXPORT void ScriptRightValueFor(int object, int value) { g_objectRights.insert(object, value); }
TESTLIB_EXPORT void ClearObjectRights() { g_objectRights.clear(); }
int objectRight(int object, int fallback) { return g_objectRights.value(object, fallback); }
