#pragma once
// Fixture of the tests that bind the test libraries by name: the library
// folder points at the test libraries, dialogs are quiet, and what a test
// library recorded is read back through its export TestLibCalls.

#include "ExportFuncU.h"
#include "GlobalVariablesU.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    heldNames_.clear();
  }
  // Keeps a test library loaded until the end of the test, so that a call
  // through the wrappers finds it loaded and adds no reference of its own. A
  // library still loaded from an earlier test of the same process (a wrapper
  // that loaded it keeps it) starts with an empty record here, so a test
  // reads only the calls it made itself.
  void hold(const QString& library)
  {
    void* handle = nullptr;
    void* proc = nullptr;
    bool loadedHere = false;
    const bool heldAlready = std::find(heldNames_.begin(), heldNames_.end(), library) != heldNames_.end();
    if (FindDllFunction(library, "TestLibCalls", handle, proc, loadedHere, false)) {
      held_.push_back(handle);
      heldNames_.push_back(library);
      if (!loadedHere && !heldAlready)
        clearCalls(library);
    }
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
  std::vector<QString> heldNames_;
};
