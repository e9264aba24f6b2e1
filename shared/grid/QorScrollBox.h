#pragma once
// TQorScrollBox: a scroll area that scrolls with the mouse wheel only while
// the cursor lies strictly inside its own screen rectangle: a turn towards
// the user moves the vertical scroll bar down one single step, a turn away
// up one step. A wheel turned over the box's children outside that rectangle
// (a child that sticks out) does not scroll it.

#include "corvex_global.h"

#include <QScrollArea>

class CORVEX_EXPORT TQorScrollBox : public QScrollArea {
  Q_OBJECT
public:
  explicit TQorScrollBox(QWidget* parent = nullptr);
  // The wheel message at a global cursor point; true when the box scrolled.
  bool WheelAt(const QPoint& globalPos, int delta);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};
