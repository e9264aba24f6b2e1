#pragma once
// Fixture of the tests that bind the test libraries by name: the library
// folder points at the test libraries, dialogs are quiet, and what a test
// library recorded is read back through its export TestLibCalls.

#include "ExportFuncU.h"
#include "GlobalVariablesU.h"

#include <gtest/gtest.h>

#include <vector>

class TestLibBinding : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
    QuietProcessing = true;
  }
  void TearDown() override
  {
    releaseHeld();
    SetLibraryFolder(QString());
    ResetSessionVariables();
  }
  void releaseHeld()
  {
    for (void* h : held_)
      FreeDllHandle(h);
    held_.clear();
  }
  // Keeps a test library loaded until the end of the test: the wrappers free
  // a library they loaded after the call, and with it what it recorded.
  void hold(const QString& library)
  {
    void* handle = nullptr;
    void* proc = nullptr;
    bool loadedHere = false;
    if (FindDllFunction(library, "TestLibCalls", handle, proc, loadedHere, false))
      held_.push_back(handle);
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

private:
  std::vector<void*> held_;
};
