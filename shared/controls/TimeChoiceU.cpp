/*
 * Shows an hour and a minute as text in two read-only edits, and that text is the only place the
 * values are kept: the getters parse it and the setters rewrite it. Buttons and arrow keys share
 * the same step methods. Every way of closing goes through CloseWith, which passes a choice or
 * cancel flag to OnClose; the receiver then reads the time with GetHour and GetMinute. OnClose and
 * the steps should be set before the user can act on the window.
 */
#include "TimeChoiceU.h"

#include "DateChoiceU.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace Internal::TimeChoiceUImpl {

QLineEdit* makeNumberEdit(QWidget* parent, const char* name, int left)
{
  auto* e = new QLineEdit(QStringLiteral("00"), parent);
  e->setObjectName(QString::fromLatin1(name));
  // Typing is blocked, so the text changes only through code and the getters can rely on finding
  // digits in it.
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignCenter);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(43);
  e->setFont(f);
  e->setGeometry(left, 40, 80, 56);
  return e;
}

QToolButton* makeStepButton(QWidget* parent, const char* name, Qt::ArrowType arrow, int left, int top)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setArrowType(arrow);
  b->setAutoRaise(true);
  // Step buttons take no focus, which keeps the arrow keys going to the number edits after a
  // click.
  b->setFocusPolicy(Qt::NoFocus);
  b->setGeometry(left, top, 80, 22);
  return b;
}

} // namespace Internal::TimeChoiceUImpl

using namespace Internal::TimeChoiceUImpl;

TTimeChoice::TTimeChoice(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("TimeChoice"));
  resize(DesignedWidth, DesignedHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  // The window background takes the Base colour, so it matches the background of the edits.
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
  pal.setColor(QPalette::Text, QColor(0, 0, 128));
  setPalette(pal);
  QFont f = font();
  f.setPointSize(8);
  setFont(f);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::NoFrame);
  panel->setGeometry(0, 0, DesignedWidth, DesignedHeight);
  editHour = makeNumberEdit(panel, "editHour", 50);
  editMinute = makeNumberEdit(panel, "editMinute", 168);
  auto* colon = new QLabel(QStringLiteral(":"), panel);
  QFont cf(QStringLiteral("Arial"));
  cf.setPixelSize(43);
  cf.setBold(true);
  colon->setFont(cf);
  colon->setGeometry(136, 40, 26, 56);
  colon->setAlignment(Qt::AlignCenter);
  sbHourUp = makeStepButton(panel, "sbHourUp", Qt::UpArrow, 50, 16);
  sbHourDown = makeStepButton(panel, "sbHourDown", Qt::DownArrow, 50, 98);
  sbMinuteUp = makeStepButton(panel, "sbMinuteUp", Qt::UpArrow, 168, 16);
  sbMinuteDown = makeStepButton(panel, "sbMinuteDown", Qt::DownArrow, 168, 98);
  btnSave = new QPushButton(QStringLiteral("Запис"), panel);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setFocusPolicy(Qt::NoFocus);
  btnSave->setGeometry(60, 136, 80, 25);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), panel);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setFocusPolicy(Qt::NoFocus);
  btnCancel->setGeometry(158, 136, 80, 25);

  connect(sbHourUp, &QToolButton::clicked, this, [this] { HourUp(); });
  connect(sbHourDown, &QToolButton::clicked, this, [this] { HourDown(); });
  connect(sbMinuteUp, &QToolButton::clicked, this, [this] { MinuteUp(); });
  connect(sbMinuteDown, &QToolButton::clicked, this, [this] { MinuteDown(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { CloseWith(rpfChoice); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { CloseWith(rpfCancel); });
  // The filter sees keys before the edits do, so Enter, Esc and the arrows work while either edit
  // has the focus.
  editHour->installEventFilter(this);
  editMinute->installEventFilter(this);
  // Giving focus to the window puts it in the hour edit, so Up and Down change the hour first.
  setFocusProxy(editHour);
}

int TTimeChoice::GetHour() const { return editHour->text().toInt(); }

int TTimeChoice::GetMinute() const { return editMinute->text().toInt(); }

void TTimeChoice::SetHour(int value)
{
  // Pads to two digits, so 7 becomes "07". The range is not checked here; the step methods wrap
  // the value before they call this.
  editHour->setText(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
  editHour->selectAll();
}

void TTimeChoice::SetMinute(int value)
{
  editMinute->setText(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
  editMinute->selectAll();
}

void TTimeChoice::HourUp()
{
  editHour->setFocus();
  const int h = GetHour() + HourStep;
  // Passing 23 restarts at 0 whatever the step: with HourStep 5, 20 gives 25 and so 0, not 1.
  SetHour(h > 23 ? 0 : h);
}

void TTimeChoice::HourDown()
{
  editHour->setFocus();
  const int h = GetHour() - HourStep;
  // Going below 0 lands on the last full step of the day: with HourStep 1, 0 gives 23; with
  // HourStep 2 it gives 22.
  SetHour(h < 0 ? 24 - HourStep : h);
}

void TTimeChoice::MinuteUp()
{
  editMinute->setFocus();
  const int m = GetMinute() + MinuteStep;
  // With MinuteStep 15, 45 gives 60 and wraps to 0. The hour is not carried over.
  SetMinute(m >= 60 ? 0 : m);
}

void TTimeChoice::MinuteDown()
{
  editMinute->setFocus();
  const int m = GetMinute() - MinuteStep;
  // With MinuteStep 15, 0 gives -15 and wraps to 45; 10 gives -5 and also becomes 45. The hour
  // stays as it is.
  SetMinute(m < 0 ? 60 - MinuteStep : m);
}

void TTimeChoice::SetPlace(const TWinRect& cell)
{
  // The same placement as the calendar's.
  move(TDateChoice::PlaceFor(cell, size(), ChoiceScreen::DesktopRect()));
}

// Reports the result but does not hide or delete the window itself; that is left to OnClose.
void TTimeChoice::CloseWith(TReturnProcFlag flag)
{
  if (closed_)
    return;
  // Set before the callback: if OnClose hides the window, the resulting loss of activation calls
  // CloseWith(rpfCancel) again, and that second call must be ignored. Nothing here clears the
  // flag, so an instance reports one close in its lifetime.
  closed_ = true;
  if (OnClose)
    OnClose(flag);
}

// With CloseOnDeactivate off, the window stays open when another window becomes active.
void TTimeChoice::FormDeactivate()
{
  if (CloseOnDeactivate)
    CloseWith(rpfCancel);
}

// Handles Enter and Esc when the key reaches the window itself rather than one of the edits.
void TTimeChoice::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    CloseWith(rpfChoice);
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    CloseWith(rpfCancel);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TTimeChoice::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && (watched == editHour || watched == editMinute)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool hour = watched == editHour;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      CloseWith(rpfChoice);
      return true;
    case Qt::Key_Escape:
      CloseWith(rpfCancel);
      return true;
    case Qt::Key_Up:
      // Going through click() runs the same connected step method as the mouse does. Returning
      // true keeps the key from the edit.
      hour ? sbHourUp->click() : sbMinuteUp->click();
      return true;
    case Qt::Key_Down:
      hour ? sbHourDown->click() : sbMinuteDown->click();
      return true;
    default:
      break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TTimeChoice::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  // ActivationChange arrives both on gaining and on losing activation, so the current state is
  // tested; changes while the window is hidden do not count as a cancel.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
    FormDeactivate();
}
