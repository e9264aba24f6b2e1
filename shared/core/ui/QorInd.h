#pragma once
// TQorInd: the progress indicator of long operations.
//
// Call order: Start (makes the window) -> Show / SetProgress /
// SetAdditionalText ... or ShowModal(work) -> Stop (frees the window); Start
// may follow again. Every operation but the constructor, Start, the property
// writers and StopProcess needs a preceding Start. The running work polls
// Stopped, which the stop button and StopProcess set and Start clears.
//
// The window shows a new position or text at most every PaintInterval
// milliseconds (the first one after Start and the last position at once; a
// value held back is shown by a timer when the work leaves it standing), and
// lets the application process its events at most that often, so a loop
// over many rows keeps the stop button live without painting every row.
//
// In quiet processing nothing is shown and ShowModal calls the work directly.
// A work function that raises ends the run with false; its error is shown in
// the error box (collected in quiet processing); EAbortQor ends it silently.

#include "corvex_global.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class TIndForm;

class CORVEX_EXPORT TQorInd : public QObject {
  Q_OBJECT
public:
  explicit TQorInd(QObject* owner = nullptr);
  ~TQorInd() override;

  QStringList Tasks() const { return tasks_; }
  void SetTasks(const QStringList& tasks) { tasks_ = tasks; }
  bool ShowMinimize() const { return showMinimize_; }
  void SetShowMinimize(bool value);
  bool Stopped = false;

  // The window between Start and Stop, else nullptr.
  TIndForm* window() const;
  int rangeMin() const { return min_; }
  int rangeMax() const { return max_; }

  void Start(const QString& caption, const QString& stopCaption, int min, int max, bool showNow);
  void Show();
  void Hide();
  void Stop();
  bool ShowModal(const std::function<bool()>& work);

  void SetProgress(int position);
  void InitializeRange(int min, int max);
  void SetProgressVisibility(bool visible);
  void SetAdditionalText(const QString& text);
  void SelectTaskbarItem(int index, int min, int max);
  void CheckTaskbarItem(int index);
  void UnCheckTaskbarItem(int index);
  int SelectedIndex() const;
  void StopProcess() { Stopped = true; }
  void StopButtonClick() { Stopped = true; }

  // Percent of a position in a range (0 for an empty range), rounded half away from zero.
  static int percentOf(int position, int min, int max);
  // The bar position (0..65535) of a percent.
  static int barPositionOf(int percent);
  static constexpr int PaintInterval = 60;

private:
  void processMessagesWhenVisible();
  // True when the window may be brought up to date now (and restarts the interval).
  bool paintDue();
  void showPending();

  QElapsedTimer lastPaint_;
  QTimer pendingTimer_;
  int pendingPosition_ = 0;
  QString pendingText_;
  bool positionPending_ = false;
  bool textPending_ = false;

  QStringList tasks_;
  bool showMinimize_ = false;
  QPointer<TIndForm> form_;
  int min_ = 0;
  int max_ = 0;
};

// Runs work with the error rules of a modal progress run: true only when the
// work returned true; a raised error is shown (EAbortQor silently) and gives false.
CORVEX_EXPORT bool RunIndWork(const std::function<bool()>& work);
