// Stands in for the people's nomenclature module.
#include "TestLibChoosers.h"

TESTLIB_RECORDER
TESTLIB_CHOICE_SCRIPT

TESTLIB_NOMENCLATURE(People)

// A window without arguments and the details of one person (their documents).
TESTLIB_EXPORT void ShowPeopleForm() { testLibCalls() << QStringLiteral("ShowPeopleForm"); }
TESTLIB_EXPORT void ShowPeopleDocs(int masterID, const QString& text)
{
  testLibCalls() << QStringLiteral("ShowPeopleDocs %1 ").arg(masterID) + text;
}
TESTLIB_EXPORT bool OneChoicePeopleDoc(int masterID, int& id, const QString& text)
{
  testLibCalls() << QStringLiteral("OneChoicePeopleDoc %1 %2 ").arg(masterID).arg(id) + text;
  return testLibAnswer(id);
}
TESTLIB_EXPORT bool MultiChoicePeopleDoc(int masterID, QList<int>* ids, const QString& text)
{
  testLibCalls() << QStringLiteral("MultiChoicePeopleDoc %1 %2 ").arg(masterID).arg(testLibIDs(ids)) + text;
  return testLibAnswer(ids);
}
