#pragma once
// A send's progress that runs something once, as the send writes its first
// row: what another copy or program does while the file is written.

#include "AgencyFileWriter.h"

#include <functional>
#include <utility>

class ProgressMeanwhile : public AgencyProgress {
public:
  std::function<void()> once;
  void start(const QString&, int) override {}
  bool step(int) override
  {
    if (once) {
      std::exchange(once, nullptr)();
    }
    return true;
  }
  void finish() override {}
};
