#pragma once
// TInd: the progress window of the main program's long loops.
//
// The caller creates it into ProgressWindow (one at a time), sets its
// caption, calls Start(Max, Animation, ShowCounter), then SetPosition(N) for
// each item, and tests ProgressInterrupted (DataModules.h) after each; at the
// end it hides and frees the window and clears ProgressWindow. SetPosition
// lets the application process pending events, so "Прекъсни" and the
// one-second clock work inside the loop; it shows the position and processes
// events at most every PaintInterval milliseconds (the first position after
// Start and the last one at once; a position held back is shown by a timer
// when the loop leaves it standing). Closing the window, by "Прекъсни"
// or its close box, sets ProgressInterrupted; showing it clears the flag.
//
// Corvex's TQorInd counts elapsed time and percentages; this window shows a
// counter line and an estimate of the remaining time instead, so it is its
// own small window over the same progress bar.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
class TProgressBar;

// Remaining-seconds estimate at position N of Max after Elapsed seconds:
// round((Max - N - 1) * Elapsed / (N + 1)).
int ProgressEstimate(int max, int position, int elapsedSeconds);
// "01 : 05  мин.": minutes and seconds, at least two digits each.
QString ProgressElapsedText(int elapsedSeconds);
// A minute or more: (Estimate div 60) + 1 and "  мин."; otherwise the
// seconds rounded up to the next multiple of 5 and " сек.".
QString ProgressRemainingText(int estimateSeconds);

class TInd : public QDialog {
  Q_OBJECT
public:
  enum Animation { CopyFiles = 4 };
  static constexpr int PaintInterval = 60;

  explicit TInd(QWidget* parent = nullptr);

  QLabel* AnimationLabel;
  TProgressBar* pb1;
  QLabel* ElapsedLabel;
  QLabel* RemainingLabel;
  QPushButton* StopButton;
  QLabel* Label1;
  QTimer* Timer1;

  bool running() const { return running_; }
  int elapsed() const { return elapsed_; }
  int estimate() const { return estimate_; }
  int maximum() const { return max_; }

  void Start(int max, int animation, bool showCounter);
  void SetPosition(int position);
  // One tick of the one-second clock.
  void Tick();
  // Esc closes the window like its close box: the loop is interrupted.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void showPosition();

  QElapsedTimer lastPaint_;
  QTimer* pendingTimer_;
  int position_ = 0;
  bool positionPending_ = false;
  bool running_ = false;
  int elapsed_ = 0;
  int estimate_ = 3600;
  int max_ = 0;
};

// The program-wide progress window (null when none is shown).
extern QPointer<TInd> ProgressWindow;
