/*
 * Shows a small busy window during a search and passes on the wish to stop through
 * cancelRequested. Showing and hiding switch the range of the progress bar, and Animating reads
 * that range instead of a flag.
 */
#include "FNAnimateU.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFNAnimate::TFNAnimate(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("FNAnimate"));
  setWindowTitle(QStringLiteral("Търсене"));
  resize(152, 74);
  auto* layout = new QVBoxLayout(this);
  animation_ = new QProgressBar(this);
  animation_->setObjectName(QStringLiteral("Animate1"));
  animation_->setTextVisible(false);
  // A range of 0 to 1 is the resting state; 0 to 0 is Qt's busy indicator.
  animation_->setRange(0, 1);
  cancelButton_ = new QPushButton(QStringLiteral("Прекъсни"), this);
  cancelButton_->setObjectName(QStringLiteral("Button1"));
  layout->addWidget(animation_);
  layout->addWidget(cancelButton_);
  connect(cancelButton_, &QPushButton::clicked, this, &TFNAnimate::cancelRequested);
}

bool TFNAnimate::Animating() const { return animation_->maximum() == 0; }

void TFNAnimate::showEvent(QShowEvent* event)
{
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
  animation_->setRange(0, 0); // busy: animates by itself
  QWidget::showEvent(event);
}

void TFNAnimate::hideEvent(QHideEvent* event)
{
  animation_->setRange(0, 1);
  QWidget::hideEvent(event);
}

// A close() from code emits the signal as well, while hide() takes the window away without it.
void TFNAnimate::closeEvent(QCloseEvent* event)
{
  emit cancelRequested();
  QWidget::closeEvent(event);
}
