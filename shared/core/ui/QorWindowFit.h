#pragma once
// Window helpers shared by the windows of every library: a window's push
// buttons kept from Enter, and a window kept within the screen's free area
// with its frame.

#include "corvex_global.h"

#include <QMargins>
#include <QRect>

class QWidget;

// Enter belongs to the grids and edits of a window: no push button of it
// (now there) is its default button or becomes one when it gets the focus,
// so Enter in a cell never presses "Изход" or another button. A dialog so
// marked keeps no default when it is shown (QorDialogs.h).
CORVEX_EXPORT void ButtonsTakeNoEnter(QWidget* window);

// The window geometry (inside its frame) that keeps the whole window, frame
// included, within the free area of the screen: as large as asked but no
// larger than the free area less the frame, moved inside it when it sticks out.
CORVEX_EXPORT QRect FitWindowIntoScreen(const QRect& geometry, const QMargins& frame, const QRect& freeArea);
// The frame the window manager draws around a shown top-level window (empty
// for a window not shown or without a frame).
CORVEX_EXPORT QMargins WindowFrameMargins(const QWidget* window);
// Puts a top-level window that is not maximised within its screen's free
// area, its frame included (the frame of the window itself when shown, else
// that of the given window when shown, else none).
CORVEX_EXPORT void FitWindowToScreen(QWidget* window, const QWidget* framedLike = nullptr);
