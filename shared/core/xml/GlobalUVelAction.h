#pragma once
// Action lists (part of unit GlobalU): a host or a print description asks
// the library to run a short list of actions of other modules, described as
// XML under the root element "VelAction", one child element per action in
// the order of execution, its ActionID attribute choosing the handler
// (ActionListU.h).
//
// ExecuteVelAction runs the children in order while each returns true;
// after a false result the later actions are skipped, but an ActionID
// outside 1..17 still raises "Не е открита функционалност с ActionID = N!".
// A text that is empty, not XML or without the root "VelAction" is shown as
// a loading error and runs nothing; an error while running is shown as a
// running error and ends the list (a silent abort is not shown). The result
// is true when every action succeeded (also for a list without actions).

#include "corvex_global.h"

#include <QString>

CORVEX_EXPORT bool ExecuteVelAction(const QString& text);
