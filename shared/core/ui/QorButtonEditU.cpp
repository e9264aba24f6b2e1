/*
 * Paints buttons over a line edit and routes the left mouse button to them. Geometry, hit testing
 * and drawing share the same two rectangles, and the mouse handlers keep the tracked, pressed and
 * hot state that painting reads. Mouse input that concerns no button goes on to the base edit.
 */
#include "QorButtonEditU.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

TQorButtonEdit::TQorButtonEdit(QWidget* parent, int inset)
    : QLineEdit(parent), inset_(inset), buttonWidth_(style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
  // Without tracking, moves arrive only while a mouse button is held, and the hot state and cursor
  // would not follow the pointer.
  setMouseTracking(true);
}

void TQorButtonEdit::SetButtonsShown(bool dropDown, bool push)
{
  // A subclass may call this from UpdateButtons, which runs in every paint; without this return
  // each paint would schedule another.
  if (dropDown == dropDown_ && push == push_)
    return;
  dropDown_ = dropDown;
  push_ = push;
  const int n = (dropDown_ ? 1 : 0) + (push_ ? 1 : 0);
  // With a button width of 17 and an inset of 2, two buttons reserve 2 * 17 + 2 - 2 = 34 pixels.
  setTextMargins(0, 0, n ? n * buttonWidth_ + 2 - inset_ : 0, 0);
  update();
}

QRect TQorButtonEdit::DropDownRect() const
{
  if (!dropDown_)
    return {};
  const int right = width() - inset_ - (push_ ? buttonWidth_ : 0);
  // The corners are inclusive: at width 100, inset 2 and button width 17, with both buttons shown,
  // this spans x 64 to 80.
  return QRect(QPoint(right - buttonWidth_, inset_), QPoint(right - 1, height() - inset_ - 1));
}

QRect TQorButtonEdit::PushRect() const
{
  if (!push_)
    return {};
  const int right = width() + 1 - inset_;
  // One pixel larger than the drop-down button: with the same numbers it spans x 81 to 98,
  // directly beside it.
  return QRect(QPoint(right - 1 - buttonWidth_, inset_ - 1), QPoint(right - 1, height() + 1 - inset_ - 1));
}

int TQorButtonEdit::buttonAt(const QPoint& pt) const
{
  if (push_ && PushRect().contains(pt))
    return 2;
  if (dropDown_ && DropDownRect().contains(pt))
    return 1;
  return 0;
}

void TQorButtonEdit::drawButton(QPainter& p, int which) const
{
  const QRect r = which == 2 ? PushRect() : DropDownRect();
  const bool down = tracking_ == which && pressed_;
  QStyleOptionButton opt;
  opt.initFrom(this);
  opt.rect = r;
  if (!isEnabled())
    opt.state &= ~QStyle::State_Enabled;
  else if (down)
    opt.state |= QStyle::State_Sunken;
  else
    opt.state |= QStyle::State_Raised;
  if (hot_ == which)
    opt.state |= QStyle::State_MouseOver;
  style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
  if (which == 1) {
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = r.adjusted(3, 3, -3, -3).translated(down ? 1 : 0, down ? 1 : 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    return;
  }
  // Three black squares of side max(1, B / 8), two sides apart, centred;
  // one pixel lower right while pressed.
  const int side = std::max(1, buttonWidth_ / 8);
  const int cx = r.left() + r.width() / 2 + (down ? 1 : 0) - 1;
  const int cy = r.top() + r.height() / 2 + (down ? 1 : 0) - 1;
  for (int i = -1; i <= 1; ++i)
    p.fillRect(QRect(cx + i * 2 * side - side / 2, cy - side / 2, side, side), Qt::black);
}

void TQorButtonEdit::paintEvent(QPaintEvent* e)
{
  // Comes before the base paint so that changed text margins already apply to the text drawn now.
  UpdateButtons();
  QLineEdit::paintEvent(e);
  if (!dropDown_ && !push_)
    return;
  QPainter p(this);
  if (dropDown_)
    drawButton(p, 1);
  if (push_)
    drawButton(p, 2);
}

void TQorButtonEdit::mousePressEvent(QMouseEvent* e)
{
  const int b = e->button() == Qt::LeftButton ? buttonAt(e->position().toPoint()) : 0;
  if (!b) {
    QLineEdit::mousePressEvent(e);
    return;
  }
  tracking_ = b;
  pressed_ = true;
  update();
  e->accept();
}

void TQorButtonEdit::mouseMoveEvent(QMouseEvent* e)
{
  const int over = buttonAt(e->position().toPoint());
  setCursor(over ? Qt::ArrowCursor : Qt::IBeamCursor);
  if (over != hot_) {
    hot_ = over;
    update();
  }
  // While a button is tracked the base edit sees no moves, so dragging off the button selects no
  // text.
  if (tracking_) {
    const bool inside = over == tracking_;
    if (inside != pressed_) {
      pressed_ = inside;
      update();
    }
    e->accept();
    return;
  }
  QLineEdit::mouseMoveEvent(e);
}

void TQorButtonEdit::leaveEvent(QEvent* e)
{
  if (hot_) {
    hot_ = 0;
    update();
  }
  QLineEdit::leaveEvent(e);
}

void TQorButtonEdit::mouseReleaseEvent(QMouseEvent* e)
{
  if (!tracking_ || e->button() != Qt::LeftButton) {
    QLineEdit::mouseReleaseEvent(e);
    return;
  }
  const int b = tracking_;
  const bool run = pressed_;
  // The state is cleared before the click runs, so a handler that repaints or opens a window finds
  // the button up.
  tracking_ = 0;
  pressed_ = false;
  update();
  e->accept();
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  // A click handler may delete the edit; the guarded pointer then turns null and no member is
  // touched afterwards. A release outside the button skips the click but still reaches
  // ButtonReleased.
  QPointer<TQorButtonEdit> self(this);
  if (run) {
    if (b == 1)
      DropDownClick();
    else
      PushClick();
  }
  if (self)
    ButtonReleased(mods);
}
