#pragma once
// Guards of the legacy grid's commands: the data set's controls stay
// disabled and the hourglass cursor stays on for the life of a guard, and
// both come back however the command ends (also when a post is refused).

#include "DataSet.h"

#include <QApplication>

namespace Internal::LegacyQorDBGridGuards {

class ControlsOff {
public:
  explicit ControlsOff(DataSet& ds) : ds_(ds) { ds_.disableControls(); }
  ~ControlsOff() { ds_.enableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

private:
  DataSet& ds_;
};

class Hourglass {
public:
  Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QApplication::restoreOverrideCursor(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

// Cancels an edit or insert the command left open.
inline void cancelPending(DataSet& ds)
{
  if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert) {
    ds.cancel();
  }
}

} // namespace Internal::LegacyQorDBGridGuards
