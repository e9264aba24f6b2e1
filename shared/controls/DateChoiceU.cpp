/*
 * Runs a frameless calendar window and turns keys, day activation and loss of activation into one
 * callback carrying a result flag. Open creates the window, gives it value and callback, publishes
 * the pointer and only then places and shows it. The ways of closing meet in CloseWith, where a
 * latch lets the first through. CloseWith neither hides nor deletes the window.
 */
#include "DateChoiceU.h"

#include "DataSetField.h"
#include "GlobalUClock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <cstdlib>

TDateChoice::TDateChoice(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("DateChoice"));
  resize(DesignedWidth, DesignedHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
  pal.setColor(QPalette::Text, QColor(0, 0, 128));
  setPalette(pal);
  QFont f = font();
  f.setFamily(QStringLiteral("MS Sans Serif"));
  f.setPixelSize(11);
  setFont(f);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  panel_ = new QFrame(this);
  panel_->setFrameShape(QFrame::NoFrame);
  layout->addWidget(panel_);
  auto* inner = new QVBoxLayout(panel_);
  inner->setContentsMargins(0, 0, 0, 0);
  mc_ = new QCalendarWidget(panel_);
  mc_->setObjectName(QStringLiteral("MC"));
  mc_->setSelectedDate(QorToday());
  inner->addWidget(mc_);
  // Enter and a double click on a day both arrive as activated.
  connect(mc_, &QCalendarWidget::activated, this, [this] { CloseWith(rpfChoice); });
  // A key press goes to the focused widget, which may be an inner child of the calendar, so the
  // filter is put on the calendar and on the children it has at this point.
  mc_->installEventFilter(this);
  for (QWidget* w : mc_->findChildren<QWidget*>())
    w->installEventFilter(this);
  setFocusProxy(mc_);
}

void TDateChoice::SetValue(const QVariant& value)
{
  QDate d;
  if (!value.isNull() && value.isValid()) {
    if (value.typeId() == QMetaType::QDate)
      d = value.toDate();
    else
      d = WallClockOfValue(value).date();
  }
  SetDate(d.isValid() ? d : QorToday());
}

QDate TDateChoice::Date() const { return mc_->selectedDate(); }

void TDateChoice::SetDate(const QDate& date)
{
  mc_->setSelectedDate(date);
  mc_->setCurrentPage(date.year(), date.month());
}

QDateTime TDateChoice::ChosenDateTime() const { return WallClockDateTime(Date()); }

QPoint TDateChoice::PlaceFor(const TWinRect& r, const QSize& form, const QRect& desktop)
{
  const int dw = desktop.width();
  const int dh = desktop.height();
  // On a desktop of height 1040 starting at 0, a window 157 high under a field with Top 980 and
  // Bottom 1000 would need 1157, so it goes above, at 823. With Bottom 500 it needs 657 and opens
  // at 500.
  const int top = (dh - std::abs(desktop.top()) < r.Bottom + form.height()) ? r.Top - form.height() : r.Bottom;
  const int l = dw - std::abs(desktop.left());
  int left;
  // With a desktop 1920 wide starting at 0 and a window 439 wide, a field from 1600 to 1700 gives
  // 1700 - 439 = 1261, so the right edges line up. If the field itself ends at 1950, the desktop's
  // edge is used: 1481.
  if (l < r.Left + form.width()) {
    left = (l < r.Right) ? l - form.width() : r.Right - form.width();
    if (left < desktop.left())
      left = desktop.left();
  } else {
    left = r.Left < desktop.left() ? desktop.left() : r.Left;
  }
  return {left, top};
}

void TDateChoice::Open(QPointer<TDateChoice>& into, const QVariant& value, const TWinRect& r,
                       std::function<void(TReturnProcFlag)> onClose)
{
  // Created without a parent, so no Qt owner deletes it.
  auto* c = new TDateChoice();
  c->SetValue(value);
  c->OnClose = std::move(onClose);
  into = c;
  c->SetPlace(r);
  const QPoint at = c->pos();
  c->show();
  c->activateWindow();
  if (c->pos() != at)
    c->SetPlace(r);
}

void TDateChoice::SetPlace(const TWinRect& r) { move(PlaceFor(r, size(), ChoiceScreen::DesktopRect())); }

void TDateChoice::FormDeactivate()
{
  if (CloseOnDeactivate)
    CloseWith(rpfCancel);
}

void TDateChoice::CloseWith(TReturnProcFlag flag)
{
  if (closed_)
    return;
  // Set before the callback runs, so that a close raised from inside it, such as the deactivation
  // when the window is hidden, stops at the check above.
  closed_ = true;
  if (OnClose)
    OnClose(flag);
}

void TDateChoice::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    CloseWith(rpfChoice);
    return;
  case Qt::Key_Escape:
    CloseWith(rpfCancel);
    return;
  case Qt::Key_Left:
    SetDate(Date().addDays(-1));
    return;
  case Qt::Key_Right:
    SetDate(Date().addDays(1));
    return;
  case Qt::Key_Up:
    SetDate(Date().addDays(-7));
    return;
  case Qt::Key_Down:
    SetDate(Date().addDays(7));
    return;
  default:
    QWidget::keyPressEvent(event);
  }
}

bool TDateChoice::eventFilter(QObject* watched, QEvent* event)
{
  // Esc on the calendar closes; Enter goes through activated.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    CloseWith(rpfCancel);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TDateChoice::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  // Qt sends ActivationChange on gaining activation as well as on losing it; isActiveWindow tells
  // the two apart, and a hidden window reports nothing.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
    FormDeactivate();
}
