/*
 * Shows a label and a value in a frameless pop-up that goes away by itself. ShowSuma creates the
 * window, stores it in the global Suma and fills it before showing it, because showEvent measures
 * the label to set the width. A TPopupAutoClose, a child of the window, watches window and edit
 * and closes the window, which then deletes itself and clears Suma if it still refers to it.
 */
#include "SumaU.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

QPointer<TSuma> Suma;

TPopupAutoClose::TPopupAutoClose(QWidget* window, QWidget* edit) : QObject(window), window_(window), edit_(edit)
{
  window->installEventFilter(this);
  edit->installEventFilter(this);
}

bool TPopupAutoClose::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == edit_ && event->type() == QEvent::KeyPress
      && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    window_->close();
    return true;
  }
  if (watched == window_ && event->type() == QEvent::ActivationChange) {
    // A new window can get activation changes before it is first active; wasActive_ keeps those
    // from closing it at once.
    if (window_->isActiveWindow()) {
      wasActive_ = true;
    } else if (wasActive_) {
      window_->close();
    }
  }
  // Activation changes are only observed, so the window still handles them itself.
  return false;
}

TSuma::TSuma(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("Suma"));
  setWindowTitle(QStringLiteral("Сума"));
  setAttribute(Qt::WA_DeleteOnClose);
  setBackgroundRole(QPalette::Button); // the menu colour
  setAutoFillBackground(true);
  resize(220, 36);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  outer->addWidget(Panel1);
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(4, 4, 4, 4);
  Label1 = new QLabel(Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(Panel1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  layout->addWidget(Label1);
  layout->addWidget(Edit1);
  new TPopupAutoClose(this, Edit1);
}

TSuma::~TSuma()
{
  // A later ShowSuma may already have put another window into Suma; that reference must stay.
  if (Suma == this) {
    Suma = nullptr;
  }
}

void TSuma::showEvent(QShowEvent* event)
{
  const int labelWidth = Label1->sizeHint().width();
  // With the panel 220 pixels wide, a label of 250 exceeds 200 and the window becomes 275 wide.
  if (labelWidth > Panel1->width() - 20) {
    resize(labelWidth + 25, height());
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Done after the resize, since the centring uses the final size.
    move(screen->geometry().center() - rect().center());
  }
  QWidget::showEvent(event);
}

TSuma* ShowSuma(const QString& labelText, const QString& valueText)
{
  Suma = new TSuma(nullptr);
  Suma->Label1->setText(labelText);
  Suma->Edit1->setText(valueText);
  Suma->show();
  return Suma;
}
