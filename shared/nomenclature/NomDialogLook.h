#pragma once
// The look of the nomenclature framework's small dialogs: navy text in
// "Microsoft Sans Serif" of 11 pixels.

#include "corvex_global.h"

class QWidget;

CORVEX_EXPORT void ApplyNomDialogLook(QWidget* dialog);

// A dock pane of a nomenclature window: a tool window without border icons
// that stays on top while floating, docks by automatic dragging, has the
// look above and the given size.
CORVEX_EXPORT void ApplyDriftPaneLook(QWidget* pane, int width, int height);

// The pane's "Panel1" filling it, with a layout for the one control it holds.
CORVEX_EXPORT QWidget* AddDriftPanel1(QWidget* pane);
