/*
 * Builds a small frameless window, centred on the primary screen, that a caller shows during long
 * work. The constructor places all parts at fixed positions and hides the second line until
 * SetLabel fills it.
 */
#include "WaitU.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

TWait::TWait(QWidget* owner, int pictureNumber) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("Wait"));
  setFixedSize(257, 82);
  bevel_ = new QFrame(this);
  bevel_->setObjectName(QStringLiteral("Bevel1"));
  bevel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // Needs the fixed size set above, as rect() is the window's current area.
  bevel_->setGeometry(rect());
  label1_ = new QLabel(QStringLiteral("Моля изчакайте..."), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  QFont bold = label1_->font();
  bold.setBold(true);
  bold.setPointSize(10);
  label1_->setFont(bold);
  label1_->move(78, 33);
  label1_->adjustSize();
  label2_ = new QLabel(this);
  label2_->setObjectName(QStringLiteral("Label2"));
  label2_->move(0, 55);
  label2_->hide();
  const QStyle::StandardPixmap pictures[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_BrowserReload,
                                             QStyle::SP_DriveNetIcon, QStyle::SP_FileDialogContentsView};
  // All four pictures are created, but just the one asked for is shown and moved into place.
  for (int i = 1; i <= 4; ++i) {
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image%1").arg(i));
    image->setPixmap(style()->standardIcon(pictures[i - 1]).pixmap(32, 32));
    image->resize(32, 32);
    image->setVisible(i == pictureNumber);
    if (i == pictureNumber) {
      image->move(23, 25);
    }
  }
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
}

void TWait::SetLabel(const QString& text)
{
  label2_->setText(text);
  label2_->adjustSize();
  label2_->show();
  // Centred after adjustSize(), when the width fits the new text: a label 101 wide on the 257
  // bevel starts at 78.
  label2_->move((bevel_->width() - label2_->width()) / 2, label2_->y());
  // repaint() draws at once, so the text appears even if the caller does not return to the event
  // loop.
  repaint();
}
