/*
 * Makes a label behave like a link. Enter and leave events lead to CMMouseEnter and CMMouseLeave,
 * which swap the font colour with linkColor_, and a left release leads to Click, which opens the
 * address through one function shared by all labels.
 */
#include "QorLinkLabel.h"

#include "GlobalUFiles.h"

#include <QMouseEvent>
#include <QUrl>

namespace Internal::QorLinkLabel {
// The desktop's opener, started without this process's passwords.
bool desktopOpen(const QString& address) { return OpenWithDesktop(QUrl::fromUserInput(address)); }

TOpenUrlFunction& openUrlFunction()
{
  // Made at the first call, so it is ready whenever a label or a replacement first asks for it.
  static TOpenUrlFunction function = desktopOpen;
  return function;
}
} // namespace Internal::QorLinkLabel

TOpenUrlFunction SetLinkLabelOpenUrlFunction(TOpenUrlFunction function)
{
  TOpenUrlFunction previous = Internal::QorLinkLabel::openUrlFunction();
  Internal::QorLinkLabel::openUrlFunction() = function ? std::move(function) : Internal::QorLinkLabel::desktopOpen;
  return previous;
}

TQorLinkLabel::TQorLinkLabel(QWidget* parent) : QLabel(parent), linkColor_(Qt::blue)
{
  setCursor(Qt::PointingHandCursor);
  setFontColor(Qt::blue);
}

QColor TQorLinkLabel::fontColor() const { return palette().color(QPalette::WindowText); }

void TQorLinkLabel::setFontColor(const QColor& color)
{
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
}

QString TQorLinkLabel::address() const
{
  const QString page = webPage_.trimmed();
  return page.isEmpty() ? text() : page;
}

void TQorLinkLabel::CMMouseEnter()
{
  // A second enter without a leave must not swap again, or the normal colour would come back under
  // the mouse.
  if (!isEnabled() || hovering_) {
    return;
  }
  hovering_ = true;
  QFont f = font();
  // Kept so that a font underlined from the start stays underlined after the mouse leaves.
  wasUnderlined_ = f.underline();
  f.setUnderline(true);
  setFont(f);
  const QColor normal = fontColor();
  setFontColor(linkColor_);
  // During hovering linkColor_ holds the normal colour, ready for the swap back.
  linkColor_ = normal;
}

void TQorLinkLabel::CMMouseLeave()
{
  if (!isEnabled() || !hovering_) {
    return;
  }
  hovering_ = false;
  QFont f = font();
  f.setUnderline(wasUnderlined_);
  setFont(f);
  const QColor hoverColor = fontColor();
  setFontColor(linkColor_);
  linkColor_ = hoverColor;
}

void TQorLinkLabel::Click()
{
  if (goToWebPage_) {
    try {
      Internal::QorLinkLabel::openUrlFunction()(address());
    } catch (...) {
      // Opening the address is a courtesy; a failure changes nothing here.
    }
  }
  // Emitted also when opening is turned off or has thrown.
  emit clicked();
}

void TQorLinkLabel::enterEvent(QEnterEvent* event)
{
  QLabel::enterEvent(event);
  CMMouseEnter();
}

void TQorLinkLabel::leaveEvent(QEvent* event)
{
  QLabel::leaveEvent(event);
  CMMouseLeave();
}

void TQorLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
  QLabel::mouseReleaseEvent(event);
  // Releasing outside the label cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Click();
  }
}
