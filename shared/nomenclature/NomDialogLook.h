#pragma once
// The look of the nomenclature framework's small dialogs: navy text in
// "Microsoft Sans Serif" of 11 pixels.

#include "corvex_global.h"

class QWidget;

CORVEX_EXPORT void ApplyNomDialogLook(QWidget* dialog);
