#pragma once
// What the choice pop-ups share: the flag with which a pop-up calls back the
// object that opened it, a rectangle with exclusive right and bottom edges
// (the edges of the field the pop-up opens at), and the desktop rectangle the
// pop-ups are placed on. The desktop comes from a provider so that a host or
// a test can fix it; without one it is the primary screen's available area.

#include "corvex_global.h"

#include <QRect>

#include <functional>

enum TReturnProcFlag { rpfChoice, rpfCtrlChoice, rpfCancel };

// Left and top inclusive, right and bottom exclusive (right - left is the width).
struct TWinRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  static TWinRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
  QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
  bool operator==(const TWinRect&) const = default;
};

namespace ChoiceScreen {

// The desktop rectangle the pop-ups are placed on.
CORVEX_EXPORT QRect DesktopRect();
// Replaces the provider; an empty function restores the primary screen.
CORVEX_EXPORT void SetDesktopRectProvider(std::function<QRect()> provider);

} // namespace ChoiceScreen
