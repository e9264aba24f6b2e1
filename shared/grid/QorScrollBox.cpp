/*
 * Sends wheel events of the box and, through an event filter, of its viewport to WheelAt(). Both
 * paths accept the event even when nothing scrolled, so it does not pass on to an outer scroll
 * area.
 */
#include "QorScrollBox.h"

#include <QScrollBar>
#include <QWheelEvent>

TQorScrollBox::TQorScrollBox(QWidget* parent) : QScrollArea(parent)
{
  viewport()->installEventFilter(this);
}

bool TQorScrollBox::WheelAt(const QPoint& globalPos, int delta)
{
  const QRect box(mapToGlobal(QPoint(0, 0)), size());
  // Strictly inside: the border lines do not count.
  if (globalPos.x() <= box.left() || globalPos.x() >= box.right() || globalPos.y() <= box.top() ||
      globalPos.y() >= box.bottom())
    return false;
  QScrollBar* bar = verticalScrollBar();
  const int step = bar->singleStep();
  // One event is one step whatever its size: 120 and 240 both move up once. The scroll bar keeps
  // the value within its range.
  bar->setValue(bar->value() + (delta <= 0 ? step : -step));
  return true;
}

void TQorScrollBox::wheelEvent(QWheelEvent* event)
{
  WheelAt(event->globalPosition().toPoint(), event->angleDelta().y());
  event->accept();
}

bool TQorScrollBox::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == viewport() && event->type() == QEvent::Wheel) {
    auto* w = static_cast<QWheelEvent*>(event);
    WheelAt(w->globalPosition().toPoint(), w->angleDelta().y());
    w->accept();
    return true;
  }
  return QScrollArea::eventFilter(watched, event);
}
