/*
 * Drives a progress window for long work that runs on the user interface thread. SetProgress and
 * SetAdditionalText store the latest value and raise a pending flag; paintDue then decides whether
 * showPending puts it into the window now or the single-shot timer does so later. After a direct
 * update of a visible window the waiting events are processed, which is how a click on the stop
 * button can set Stopped while the work loop is still running.
 */
#include "QorInd.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "IndFormU.h"
#include "QorException.h"
#include "QorProgressBar.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

// An empty work counts as a failed run and gives false without a message.
bool RunIndWork(const std::function<bool()>& work)
{
  if (!work) {
    return false;
  }
  try {
    return work();
  } catch (const EAbortQor&) {
    return false;
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  } catch (...) {
    ShowErrorMsg(QStringLiteral("Възникнала е непредвидена грешка!"));
  }
  return false;
}

TQorInd::TQorInd(QObject* owner) : QObject(owner)
{
  pendingTimer_.setSingleShot(true);
  pendingTimer_.setInterval(PaintInterval);
  connect(&pendingTimer_, &QTimer::timeout, this, &TQorInd::showPending);
}

TQorInd::~TQorInd() { Stop(); }

TIndForm* TQorInd::window() const { return form_; }

void TQorInd::SetShowMinimize(bool value)
{
  showMinimize_ = value;
  if (form_) {
    form_->MinimizeButton->setVisible(value);
  }
}

void TQorInd::Start(const QString& caption, const QString& stopCaption, int min, int max, bool showNow)
{
  // Cleared here and not in Stop, so the caller can still read after the run whether it was
  // stopped.
  Stopped = false;
  Stop();
  form_ = new TIndForm(MultiTaskbarButtons ? nullptr : QApplication::activeWindow());
  form_->setAttribute(Qt::WA_DeleteOnClose, false);
  form_->setMultiTaskbarButtons(MultiTaskbarButtons);
  form_->PB->setRange(0, 65535);
  form_->setWindowTitle(caption);
  form_->MinimizeButton->setVisible(showMinimize_);
  if (stopCaption.isEmpty()) {
    form_->StopButton->hide();
  } else {
    form_->StopButton->setText(stopCaption);
    connect(form_->StopButton, &QPushButton::clicked, this, &TQorInd::StopButtonClick);
  }
  min_ = min;
  max_ = max;
  // An invalid clock makes paintDue answer true, so the first value of the new run is shown
  // without waiting.
  lastPaint_.invalidate();
  pendingTimer_.stop();
  positionPending_ = textPending_ = false;
  if (!tasks_.isEmpty()) {
    form_->setTasks(tasks_);
  }
  if (showNow) {
    Show();
  }
}

void TQorInd::Show()
{
  if (form_ && !QuietProcessing) {
    form_->show();
  }
}

void TQorInd::Hide()
{
  if (form_) {
    form_->hide();
  }
}

void TQorInd::Stop()
{
  pendingTimer_.stop();
  positionPending_ = textPending_ = false;
  // Deleting the window also empties form_, and deleting null does nothing, so Stop may be called
  // twice or without a Start.
  delete form_.data();
}

bool TQorInd::ShowModal(const std::function<bool()>& work)
{
  if (QuietProcessing) {
    return work ? RunIndWork(work) : false;
  }
  form_->setWork(work);
  return form_->exec() == 6;
}

int TQorInd::percentOf(int position, int min, int max)
{
  if (max == min) {
    return 0;
  }
  // The difference is widened before it is multiplied by 100, which could overflow an int.
  // Position 25 in 0 to 200 is 12.5, rounded to 13, and barPositionOf turns 13 into 8520.
  return static_cast<int>(std::llround(static_cast<double>(qint64(position - min) * 100) / (max - min)));
}

int TQorInd::barPositionOf(int percent) { return static_cast<int>(std::llround(percent * 65535.0 / 100.0)); }

bool TQorInd::paintDue()
{
  if (lastPaint_.isValid() && lastPaint_.elapsed() < PaintInterval) {
    // A running timer is left alone: restarting it for each held-back value would postpone it as
    // long as values keep coming.
    if (!pendingTimer_.isActive())
      pendingTimer_.start();
    return false;
  }
  lastPaint_.start();
  return true;
}

void TQorInd::showPending()
{
  if (!form_) {
    return;
  }
  lastPaint_.start();
  if (positionPending_) {
    positionPending_ = false;
    const int percent = percentOf(pendingPosition_, min_, max_);
    // A position outside the range keeps its own percent in the label, such as 120%, while the bar
    // stops at its end.
    form_->PB->setValue(std::clamp(barPositionOf(percent), 0, 65535));
    if (!QuietProcessing) {
      form_->PB->repaint();
    }
    form_->Label2->setText(QString::number(percent) + QLatin1Char('%'));
  }
  if (textPending_) {
    textPending_ = false;
    form_->Panel3->setText(pendingText_);
  }
}

void TQorInd::SetProgress(int position)
{
  pendingPosition_ = position;
  positionPending_ = true;
  // A position at or past the maximum skips paintDue, so the end is shown however recent the
  // previous update was.
  if (position < max_ && !paintDue()) {
    return;
  }
  showPending();
  processMessagesWhenVisible();
}

void TQorInd::InitializeRange(int min, int max)
{
  min_ = min;
  max_ = max;
  // Drops a held-back position of the previous range, which the timer would otherwise show against
  // the new limits.
  positionPending_ = false;
  form_->PB->setValue(0);
}

void TQorInd::SetProgressVisibility(bool visible)
{
  form_->PB->setVisible(visible);
  form_->Label2->setVisible(visible);
}

void TQorInd::SetAdditionalText(const QString& text)
{
  pendingText_ = text;
  textPending_ = true;
  if (!paintDue()) {
    return;
  }
  showPending();
  processMessagesWhenVisible();
}

void TQorInd::SelectTaskbarItem(int index, int min, int max)
{
  form_->TaskList->setCurrentRow(index);
  InitializeRange(min, max);
}

void TQorInd::CheckTaskbarItem(int index)
{
  // The list gives null for an index outside it, and such an index is ignored.
  if (QListWidgetItem* item = form_->TaskList->item(index)) {
    item->setCheckState(Qt::Checked);
  }
}

void TQorInd::UnCheckTaskbarItem(int index)
{
  if (QListWidgetItem* item = form_->TaskList->item(index)) {
    item->setCheckState(Qt::Unchecked);
  }
}

int TQorInd::SelectedIndex() const { return form_->TaskList->currentRow(); }

void TQorInd::processMessagesWhenVisible()
{
  if (form_->isVisible()) {
    QCoreApplication::processEvents();
  }
}
