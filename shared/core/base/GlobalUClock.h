#pragma once
// The one clock of the system: every "today" and "now" that ends up in a
// document, a file or a default value comes from here, so tests can pin it.

#include "corvex_global.h"

#include <QDate>
#include <QDateTime>

// The current local date and time; the pinned moment while one is set.
CORVEX_EXPORT QDateTime QorNow();
// The date part of QorNow().
CORVEX_EXPORT QDate QorToday();

// Test seam: pins the clock at that moment (an invalid value lets it run again).
CORVEX_EXPORT void SetQorNow(const QDateTime& moment);
