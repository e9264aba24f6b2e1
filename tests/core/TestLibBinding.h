#pragma once
// Fixture of the tests that bind the test libraries by name: the library
// folder points at the test libraries, dialogs are quiet, and what a test
// library recorded is read back through its export TestLibCalls.

#include "ExportFuncU.h"
#include "GlobalVariablesU.h"

#include <gtest/gtest.h>

class TestLibBinding : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
    QuietProcessing = true;
  }
  void TearDown() override
  {
    SetLibraryFolder(QString());
    ResetSessionVariables();
  }
  static QStringList* recorder(const QString& library)
  {
    auto f = reinterpret_cast<QStringList* (*)()>(FindLoadedDllFunction(library, "TestLibCalls"));
    return f ? f() : nullptr;
  }
  static QStringList calls(const QString& library)
  {
    const QStringList* r = recorder(library);
    return r ? *r : QStringList{QStringLiteral("<not loaded>")};
  }
  static void clearCalls(const QString& library)
  {
    if (QStringList* r = recorder(library))
      r->clear();
  }
};
