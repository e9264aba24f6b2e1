#pragma once
// The hourglass cursor for the length of a scope, restored also on an error.
// Nothing changes without a GUI application (a run from a command-line program
// or a test without windows) or when the guard is made switched off.

#include "GlobalUInterface.h"

#include <QCoreApplication>
#include <QGuiApplication>

class BusyCursor {
public:
  explicit BusyCursor(bool on = true) : on_(on && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
  {
    if (on_)
      CursorChange(Qt::WaitCursor);
  }
  ~BusyCursor()
  {
    if (on_)
      CursorRestore();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

private:
  bool on_;
};
