/*
 * Keeps Enter away from a window's push buttons and fits windows into the screen's free area.
 * FitWindowToScreen measures the frame, lets FitWindowIntoScreen compute the rectangle and applies
 * only what differs.
 */
#include "QorWindowFit.h"

#include "QorDialogs.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

void ButtonsTakeNoEnter(QWidget* window)
{
  if (!window)
    return;
  window->setProperty(kEnterStaysInWindow, true);
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    // Both calls are needed: an auto-default button would become the default again on receiving
    // focus.
    button->setAutoDefault(false);
    button->setDefault(false);
  }
}

QRect FitWindowIntoScreen(const QRect& geometry, const QMargins& frame, const QRect& freeArea)
{
  if (!freeArea.isValid())
    return geometry;
  // At least one pixel remains even if the frame exceeds the area.
  const QSize room = freeArea.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
  QRect fitted(geometry.topLeft(), geometry.size().boundedTo(room));
  QRect outer = fitted.marginsAdded(frame);
  if (outer.right() > freeArea.right())
    outer.moveRight(freeArea.right());
  if (outer.bottom() > freeArea.bottom())
    outer.moveBottom(freeArea.bottom());
  // Left and top come last, so they win when the window cannot fit. With an area of 1920 by 1040
  // at the origin and side frames of 8, a 600 wide window at x 1500 moves to 1312.
  if (outer.left() < freeArea.left())
    outer.moveLeft(freeArea.left());
  if (outer.top() < freeArea.top())
    outer.moveTop(freeArea.top());
  return outer.marginsRemoved(frame);
}

QMargins WindowFrameMargins(const QWidget* window)
{
  if (!window || !window->isVisible())
    return {};
  const QRect inner = window->geometry();
  const QRect outer = window->frameGeometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

void FitWindowToScreen(QWidget* window, const QWidget* framedLike)
{
  if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
    return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  QMargins frame = WindowFrameMargins(window);
  if (frame.isNull() && framedLike)
    frame = WindowFrameMargins(framedLike->window());
  const QRect fitted = FitWindowIntoScreen(window->geometry(), frame, screen->availableGeometry());
  if (fitted.size() != window->size())
    window->resize(fitted.size());
  // move() positions the frame, while the fitted rectangle excludes it. A hidden window is only
  // resized.
  if (window->isVisible() && fitted.topLeft() != window->geometry().topLeft())
    window->move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}
