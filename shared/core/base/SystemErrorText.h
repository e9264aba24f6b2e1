#pragma once
// The one Bulgarian text of a system error (an errno value) for the user's
// messages: why a file could not be made, written, renamed or locked. The
// causes a user can act on (a full disk, a read-only one, missing rights, a
// size limit) say what to do, as the database writes say it; any other error
// is named with its number and the system's own text.

#include "corvex_global.h"

#include <QString>

class QFileDevice;

CORVEX_EXPORT QString SystemErrorText(int error);
// The cause of an operation on file that just failed: error is errno as the
// operation left it (set to 0 before it), 0 when the system gave none, as
// for a folder opened as a file, which Qt refuses itself.
CORVEX_EXPORT QString FileErrorText(const QFileDevice& file, int error);
