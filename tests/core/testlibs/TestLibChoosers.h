#pragma once
// Shared by the test libraries that stand in for nomenclature modules: a
// window and the four choosers of one nomenclature, each recording its
// export's name and arguments and answering with the scripted result
// (ScriptChoice: the result, the ID and the IDs it hands back; before any
// script the choosers answer False and change nothing).

#include "TestLibRecord.h"

#include <QList>

struct TestLibChoice {
  bool result = false;
  int id = 0;
  QList<int> ids;
};
inline TestLibChoice& testLibChoice();

#define TESTLIB_CHOICE_SCRIPT                                                                                          \
  TestLibChoice g_testLibChoice;                                                                                       \
  inline TestLibChoice& testLibChoice() { return g_testLibChoice; }                                                   \
  TESTLIB_EXPORT void ScriptChoice(bool result, int id, const QList<int>& ids) { g_testLibChoice = {result, id, ids}; }

// The scripted answer: the ID or the IDs are set only when it is True.
inline bool testLibAnswer(int& id)
{
  if (testLibChoice().result)
    id = testLibChoice().id;
  return testLibChoice().result;
}
inline bool testLibAnswer(QList<int>* ids)
{
  if (testLibChoice().result)
    *ids = testLibChoice().ids;
  return testLibChoice().result;
}

inline QString testLibIDs(const QList<int>* ids)
{
  QStringList parts;
  for (int id : *ids)
    parts << QString::number(id);
  return parts.join(QLatin1Char(','));
}

// The window Show<name> and the choosers OneChoice<name>, MultiChoice<name>,
// GroupChoice<name> and GroupMultiChoice<name>.
#define TESTLIB_NOMENCLATURE(name)                                                                                     \
  TESTLIB_EXPORT void Show##name(const QString& text) { testLibCalls() << QStringLiteral("Show" #name " ") + text; }  \
  TESTLIB_EXPORT bool OneChoice##name(int& id, const QString& text)                                                    \
  {                                                                                                                    \
    testLibCalls() << QStringLiteral("OneChoice" #name " %1 ").arg(id) + text;                                         \
    return testLibAnswer(id);                                                                                          \
  }                                                                                                                    \
  TESTLIB_EXPORT bool GroupChoice##name(int& id, const QString& text)                                                  \
  {                                                                                                                    \
    testLibCalls() << QStringLiteral("GroupChoice" #name " %1 ").arg(id) + text;                                       \
    return testLibAnswer(id);                                                                                          \
  }                                                                                                                    \
  TESTLIB_EXPORT bool MultiChoice##name(QList<int>* ids, const QString& text)                                          \
  {                                                                                                                    \
    testLibCalls() << QStringLiteral("MultiChoice" #name " %1 ").arg(testLibIDs(ids)) + text;                          \
    return testLibAnswer(ids);                                                                                         \
  }                                                                                                                    \
  TESTLIB_EXPORT bool GroupMultiChoice##name(QList<int>* ids, const QString& text)                                     \
  {                                                                                                                    \
    testLibCalls() << QStringLiteral("GroupMultiChoice" #name " %1 ").arg(testLibIDs(ids)) + text;                     \
    return testLibAnswer(ids);                                                                                         \
  }
