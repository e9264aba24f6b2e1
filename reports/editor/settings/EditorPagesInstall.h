#pragma once
// Gives the report-definition editor its fixed-table tab and its output
// settings window (EditorPageHooks.h); hooks already set are kept.

#include "vaziruv_global.h"

VAZIRUV_EXPORT void InstallEditorPageHooks();
