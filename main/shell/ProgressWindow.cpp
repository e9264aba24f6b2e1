/*
 * Shows how far a long loop has come and lets the user break it off. The loop's calls to
 * SetPosition feed the bar and the counter, while a one-second timer drives Tick for the two time
 * labels. Both work on one estimate, which SetPosition recomputes and Tick counts down in between.
 * Start must come before the first position, since the estimate and the test for the last position
 * use its maximum.
 */
#include "ProgressWindow.h"

#include "DataModules.h"
#include "QorProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

QPointer<TInd> ProgressWindow;

// The position counts from zero, so position + 1 items are done: with 10 items, position 3 after 8
// seconds gives 6 * 8 / 4 = 12 seconds. Position -1 would divide by zero.
int ProgressEstimate(int max, int position, int elapsedSeconds)
{
  return int(std::lround(double(max - position - 1) * double(elapsedSeconds) / double(position + 1)));
}

QString ProgressElapsedText(int elapsedSeconds)
{
  return QStringLiteral("%1 : %2  мин.").arg(elapsedSeconds / 60, 2, 10, QLatin1Char('0')).arg(elapsedSeconds % 60, 2, 10, QLatin1Char('0'));
}

QString ProgressRemainingText(int estimateSeconds)
{
  if (estimateSeconds >= 60) {
    return QString::number(estimateSeconds / 60 + 1) + QStringLiteral("  мин.");
  }
  // Integer division goes down to a multiple of 5 before 5 is added, so 0 gives 5, 12 gives 15 and
  // an exact 10 also gives 15.
  return QString::number((estimateSeconds / 5) * 5 + 5) + QStringLiteral(" сек.");
}

TInd::TInd(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("Ind"));
  AnimationLabel = new QLabel(this);
  AnimationLabel->setObjectName(QStringLiteral("Animate1"));
  AnimationLabel->setAlignment(Qt::AlignCenter);
  pb1 = new TProgressBar(this);
  pb1->setObjectName(QStringLiteral("pb1"));
  pb1->setTextVisible(false);
  ElapsedLabel = new QLabel(ProgressElapsedText(0), this);
  ElapsedLabel->setObjectName(QStringLiteral("ElapsedLabel"));
  RemainingLabel = new QLabel(this);
  RemainingLabel->setObjectName(QStringLiteral("RemainingLabel"));
  StopButton = new QPushButton(QStringLiteral("Прекъсни"), this);
  StopButton->setObjectName(QStringLiteral("StopBtn"));
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  auto* times = new QGridLayout;
  times->addWidget(new QLabel(QStringLiteral("Изминало време:"), this), 0, 0);
  times->addWidget(ElapsedLabel, 0, 1);
  times->addWidget(new QLabel(QStringLiteral("Необходимо време:"), this), 1, 0);
  times->addWidget(RemainingLabel, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AnimationLabel);
  layout->addWidget(pb1);
  layout->addLayout(times);
  layout->addWidget(StopButton, 0, Qt::AlignCenter);
  layout->addWidget(Label1);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TInd::Tick);
  connect(StopButton, &QPushButton::clicked, this, &TInd::close);
  pendingTimer_ = new QTimer(this);
  pendingTimer_->setSingleShot(true);
  pendingTimer_->setInterval(PaintInterval);
  connect(pendingTimer_, &QTimer::timeout, this, &TInd::showPosition);
  setFixedWidth(340);
}

void TInd::Start(int max, int animation, bool showCounter)
{
  max_ = max;
  pb1->setMaximum(max);
  AnimationLabel->setText(animation == CopyFiles ? QStringLiteral("⎘ ⇢ ⎘") : QString());
  Label1->setVisible(showCounter);
  estimate_ = 3600;
  // An invalid clock lets the next SetPosition paint at once, and the stopped timer cannot bring
  // up a position of an earlier run.
  lastPaint_.invalidate();
  positionPending_ = false;
  pendingTimer_->stop();
  show();
}

void TInd::showPosition()
{
  lastPaint_.start();
  if (!positionPending_) {
    return;
  }
  positionPending_ = false;
  pb1->setValue(position_);
  Label1->setText(QString::number(position_) + QStringLiteral(" от ") + QString::number(max_));
}

void TInd::SetPosition(int position)
{
  position_ = position;
  positionPending_ = true;
  estimate_ = ProgressEstimate(max_, position, elapsed_);
  if (position < max_ - 1 && lastPaint_.isValid() && lastPaint_.elapsed() < PaintInterval) {
    // Restarting an active timer would push the held-back paint further away with every call.
    if (!pendingTimer_->isActive()) {
      pendingTimer_->start();
    }
    return;
  }
  showPosition();
  QApplication::processEvents();
  // The events just processed may have included a Tick, which changes elapsed_ and the estimate,
  // so it is worked out again.
  estimate_ = ProgressEstimate(max_, position, elapsed_);
}

void TInd::Tick()
{
  if (running_) {
    --estimate_;
    ++elapsed_;
  } else {
    elapsed_ = 0;
  }
  ElapsedLabel->setText(ProgressElapsedText(elapsed_));
  // A loop that takes longer than estimated goes on showing 5 seconds instead of a negative time.
  if (estimate_ < 0) {
    estimate_ = 1;
  }
  RemainingLabel->setText(ProgressRemainingText(estimate_));
}

void TInd::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
  running_ = true;
  ProgressInterrupted = false;
  pb1->setValue(0);
  Timer1->start();
}

void TInd::hideEvent(QHideEvent* event)
{
  running_ = false;
  Timer1->stop();
  QDialog::hideEvent(event);
}

void TInd::closeEvent(QCloseEvent* event)
{
  ProgressInterrupted = true;
  QDialog::closeEvent(event);
}

// Esc arrives here without a close event, so the flag is set here too. A plain hide() takes
// neither way and leaves the flag alone.
void TInd::reject()
{
  ProgressInterrupted = true;
  QDialog::reject();
}
