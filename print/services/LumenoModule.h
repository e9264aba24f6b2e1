#pragma once
// The library's module state: whether a host announced a database connection
// (the export SetHaveConnection). False when the library is loaded; the host
// only ever sets it (a test puts back what it found).

#include "lumeno_global.h"

LUMENO_EXPORT bool LumenoHaveConnection();
LUMENO_EXPORT void LumenoSetHaveConnection(bool have = true);
