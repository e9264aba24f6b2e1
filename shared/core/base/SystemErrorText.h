#pragma once
// The one Bulgarian text of a system error (an errno value) for the user's
// messages: why a file could not be made, written, renamed or locked. The
// causes a user can act on (a full disk, a read-only one, missing rights, a
// size limit) say what to do, as the database writes say it; any other error
// is named with its number and the system's own text.

#include "corvex_global.h"

#include <QString>

CORVEX_EXPORT QString SystemErrorText(int error);
