#pragma once
// Shared by the test libraries that stand in for outside modules: each
// records what it receives as text lines, read back by the tests through
// the export TestLibCalls.

// Every export of a test library that the shared library binds is checked
// against its declaration (test libraries built without the shared
// library's headers bind nothing of it).
#if __has_include("ExportSignatures.h")
#define HARVANE_EXPORTING_LIBRARY
#include "ExportSignatures.h"
#endif

#include <QDate>
#include <QDateTime>
#include <QStringList>

#define TESTLIB_EXPORT extern "C" __attribute__((visibility("default")))

inline QStringList& testLibCalls();
#define TESTLIB_RECORDER                                                                                               \
  QStringList g_testLibCalls;                                                                                          \
  inline QStringList& testLibCalls() { return g_testLibCalls; }                                                       \
  TESTLIB_EXPORT QStringList* TestLibCalls() { return &g_testLibCalls; }
