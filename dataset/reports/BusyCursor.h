#pragma once
// The hourglass cursor for the length of a scope, restored also on an error.

#include "GlobalUInterface.h"

struct BusyCursor {
  BusyCursor() { CursorChange(Qt::WaitCursor); }
  ~BusyCursor() { CursorRestore(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
