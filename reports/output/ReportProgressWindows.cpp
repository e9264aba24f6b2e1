/*
 * Shows the progress of long text jobs in a window and lets the user stop them. A job calls begin,
 * setPercent and end; setPercent also runs pending events, which is how a click on the stop button
 * gets through while the job holds the thread. The click only sets the shared stop flag and closes
 * the window, and the job has to test the flag itself. Tindf adds a clock and a percentage to the
 * same path.
 */
#include "ReportProgressWindows.h"

#include "QorProgressBar.h"
#include "ReportTextTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

Tind::Tind(QWidget* owner) : TIndForm(owner)
{
  setObjectName(QStringLiteral("ind"));
  StopButton->setText(QStringLiteral("Прекъсване на подготовката"));
  StopButton->setDefault(true);
  MinimizeButton->hide();
  PB->setRange(0, 100);
  Panel3->hide();
  Timer1->stop();
  setFixedSize(319, 52);
  // The lambda calls the virtual stopClicked, so a Tindf runs its own override.
  connect(StopButton, &QPushButton::clicked, this, [this] { stopClicked(); });
}

void Tind::stopClicked()
{
  // The flag must be set before close, since closeEvent ignores a close while it is clear.
  SetReportStopped(true);
  close();
}

void Tind::showEvent(QShowEvent* event)
{
  TIndForm::showEvent(event);
  PB->setValue(0);
  SetReportStopped(false);
}

void Tind::closeEvent(QCloseEvent* event)
{
  if (!ReportStopped()) {
    event->ignore();
    return;
  }
  TIndForm::closeEvent(event);
}

void Tind::reject()
{
  if (ReportStopped())
    TIndForm::reject();
}

void Tind::begin(const QString& caption, bool show)
{
  ReportProgress::begin(caption, show);
  setWindowTitle(caption);
  StopButton->show();
  if (show) {
    this->show();
    processPending(true);
  }
}

void Tind::processPending(bool now)
{
  if (!QApplication::instance())
    return;
  // Calls less than 50 ms after the last event run are skipped, so a fast loop is not slowed by
  // event handling at each record.
  if (now || !lastEvents_.isValid() || lastEvents_.elapsed() >= 50) {
    lastEvents_.start();
    QCoreApplication::processEvents();
  }
}

void Tind::setPercent(int percent)
{
  PB->setValue(std::clamp(percent, 0, 100));
  processPending(false);
}

void Tind::end()
{
  // Hiding raises no close event, so this works with the stop flag clear.
  hide();
  StopButton->show();
}

Tindf::Tindf(const QString& caption, const QString& stopCaption, QWidget* owner) : Tind(owner)
{
  setObjectName(QStringLiteral("indf"));
  PB->setFixedHeight(10);
  Panel3->show();
  Label1->setText(QStringLiteral("00:00:00"));
  Label2->setText(QStringLiteral("  0%"));
  setFixedSize(319, Panel1Height + Panel3Height);
  SetTexts(caption, stopCaption);
}

void Tindf::SetTexts(const QString& caption, const QString& stopCaption)
{
  setWindowTitle(caption);
  StopButton->setText(stopCaption);
  StopButton->setVisible(!stopCaption.isEmpty());
}

void Tindf::SetPosition(double percent)
{
  // The fraction is cut off, so 99.9 shows as 99% and the clock runs on until a full 100.
  const int p = std::clamp(int(percent), 0, 100);
  PB->setValue(p);
  Label2->setText(QString::number(p) + QLatin1Char('%'));
  if (p == 100)
    Timer1->stop();
  else if (p == 0 && isVisible() && !Timer1->isActive())
    Timer1->start();
  processPending(p == 0 || p == 100);
}

void Tindf::showEvent(QShowEvent* event)
{
  // A fresh clock for every show.
  setStartTime(QDateTime::currentDateTime());
  Label1->setText(QStringLiteral("00:00:00"));
  Timer1->start();
  stoppedHere_ = false;
  Tind::showEvent(event);
  Label2->show();
}

void Tindf::hideEvent(QHideEvent* event)
{
  Timer1->stop();
  Tind::hideEvent(event);
}

void Tindf::stopClicked()
{
  stoppedHere_ = true;
  Timer1->stop();
  Tind::stopClicked();
}

void RenderTextTable(QStringList& lines, DataSet& dataSet, const QStringList* topLines,
                     const QStringList* bottomLines, const TextTableOptions& options, bool showProgress)
{
  if (!showProgress) {
    RenderTextTable(lines, dataSet, topLines, bottomLines, options, static_cast<ReportProgress*>(nullptr));
    return;
  }
  Tind progress;
  RenderTextTable(lines, dataSet, topLines, bottomLines, options, &progress);
}
