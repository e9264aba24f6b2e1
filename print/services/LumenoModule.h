#pragma once
// The library's module state: whether a host announced a database connection
// (the export SetHaveConnection). False when the library is loaded; set,
// never reset.

#include "lumeno_global.h"

LUMENO_EXPORT bool LumenoHaveConnection();
LUMENO_EXPORT void LumenoSetHaveConnection();
