#pragma once
// Shared by the test libraries that stand in for outside modules: each
// records what it receives as text lines, read back by the tests through
// the export TestLibCalls.

// Every export of a test library is checked against its declaration.
#define HARVANE_EXPORTING_LIBRARY
#include "ExportSignatures.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#define TESTLIB_EXPORT extern "C" __attribute__((visibility("default")))

inline QStringList& testLibCalls();
#define TESTLIB_RECORDER                                                                                               \
  QStringList g_testLibCalls;                                                                                          \
  inline QStringList& testLibCalls() { return g_testLibCalls; }                                                       \
  TESTLIB_EXPORT QStringList* TestLibCalls() { return &g_testLibCalls; }
