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
  Edit1->installEventFilter(this);
}

TSuma::~TSuma()
{
  if (Suma == this) {
    Suma = nullptr;
  }
}

void TSuma::showEvent(QShowEvent* event)
{
  const int labelWidth = Label1->sizeHint().width();
  if (labelWidth > Panel1->width() - 20) {
    resize(labelWidth + 25, height());
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
  QWidget::showEvent(event);
}

void TSuma::changeEvent(QEvent* event)
{
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) {
      wasActive_ = true;
    } else if (wasActive_) {
      close();
    }
  }
  QWidget::changeEvent(event);
}

bool TSuma::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == Edit1 && event->type() == QEvent::KeyPress
      && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

TSuma* ShowSuma(const QString& labelText, const QString& valueText)
{
  Suma = new TSuma(nullptr);
  Suma->Label1->setText(labelText);
  Suma->Edit1->setText(valueText);
  Suma->show();
  return Suma;
}
