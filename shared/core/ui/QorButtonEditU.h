#pragma once
// TQorButtonEdit: a single-line edit that draws up to two buttons inside its
// right edge - a drop-down button and a push button with three dots - and
// keeps its text left of them. A left press on a button tracks it (pressed
// while the pointer stays inside); releasing it still pressed runs
// DropDownClick or PushClick. The pointer over a button is an arrow. The
// choice edits of forms and the grid's in-place editor are built on it; the
// inset is the edit's frame (the buttons sit inside it).

#include "corvex_global.h"

#include <QLineEdit>

class CORVEX_EXPORT TQorButtonEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TQorButtonEdit(QWidget* parent = nullptr, int inset = 2);

  // B: the system's vertical scroll-bar width.
  int ButtonWidth() const { return buttonWidth_; }
  bool DropDownShown() const { return dropDown_; }
  bool PushShown() const { return push_; }
  // Shows or hides the buttons; the text area ends left of the shown ones.
  void SetButtonsShown(bool dropDown, bool push);
  // Empty when the button is not shown.
  QRect DropDownRect() const;
  QRect PushRect() const;
  bool DropDownPressed() const { return tracking_ == 1 && pressed_; }
  bool PushPressed() const { return tracking_ == 2 && pressed_; }
  bool DropDownHot() const { return hot_ == 1; }
  bool PushHot() const { return hot_ == 2; }

protected:
  // Run before every paint: a subclass decides its buttons there.
  virtual void UpdateButtons() {}
  virtual void DropDownClick() {}
  virtual void PushClick() {}
  // After a left release that ended a button's tracking (the click ran
  // first); the edit may be gone when the click closed it.
  virtual void ButtonReleased(Qt::KeyboardModifiers) {}

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

private:
  int buttonAt(const QPoint& pt) const; // 0 none, 1 drop-down, 2 push
  void drawButton(QPainter& p, int which) const;

  int inset_;
  int buttonWidth_;
  bool dropDown_ = false;
  bool push_ = false;
  int tracking_ = 0;
  bool pressed_ = false;
  int hot_ = 0;
};
