/*
 * Keeps one pinned moment in a function-local static; QorNow returns it while valid and otherwise
 * reads the system clock.
 */
#include "GlobalUClock.h"

namespace Internal::GlobalUClockImpl {
QDateTime& pinned()
{
  static QDateTime moment;
  return moment;
}
} // namespace Internal::GlobalUClockImpl

QDateTime QorNow()
{
  const QDateTime& p = Internal::GlobalUClockImpl::pinned();
  return p.isValid() ? p : QDateTime::currentDateTime();
}

QDate QorToday() { return QorNow().date(); }

void SetQorNow(const QDateTime& moment) { Internal::GlobalUClockImpl::pinned() = moment; }
