#pragma once
// TIndForm: the window of the progress indicator TQorInd (QorInd.h): caption,
// stop and minimise buttons, the bar with its percentage, the elapsed time
// (one-second clock), an additional text line and an optional task list.
// It can run a work function once it is on screen (runWork posts itself a
// message after showing) and closes with Yes when the work returns true.

#include "corvex_global.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;
class TProgressBar;

// "hh:mm:ss" of a number of seconds (hours may pass 23).
CORVEX_EXPORT QString ElapsedTimeText(qint64 seconds);

class CORVEX_EXPORT TIndForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int AfterShowEvent = 1001; // QEvent::User + 1
  static constexpr int TaskItemHeight = 16;
  static constexpr int Panel1Height = 51;
  static constexpr int Panel3Height = 19;

  explicit TIndForm(QWidget* owner);

  QPushButton* StopButton;
  QToolButton* MinimizeButton;
  TProgressBar* PB;
  QLabel* Panel3;
  QLabel* Label1;
  QLabel* Label2;
  QWidget* Panel2;
  QListWidget* TaskList;
  QTimer* Timer1;

  QDateTime startTime() const { return startTime_; }
  void setStartTime(const QDateTime& t) { startTime_ = t; }
  // Hands over the work of the next modal run (posted once after showing).
  void setWork(std::function<bool()> work)
  {
    work_ = std::move(work);
    afterShowPosted_ = false;
  }
  // Sets Label1 to the time since the window was made.
  void Timer1Timer();
  // The height with n tasks.
  static int heightForTasks(int taskCount);
  void setTasks(const QStringList& tasks);
  void setMultiTaskbarButtons(bool on);

protected:
  void showEvent(QShowEvent* event) override;
  void customEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void placeOnScreen();
  void MinimizeButtonClick();

  QDateTime startTime_;
  std::function<bool()> work_;
  bool afterShowPosted_ = false;
  bool activationHandling_ = false;
};
