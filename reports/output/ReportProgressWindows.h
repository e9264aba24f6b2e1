#pragma once
// The two progress windows of the library, both on Corvex's progress form
// (IndFormU.h) and both a ReportProgress:
// - Tind: the stop button "Прекъсване на подготовката" over the bar;
// - Tindf: besides, the elapsed time (a one-second clock of the window,
//   frozen while the progress stands at 100 and going on from 0) and the
//   percentage.
// Coming up clears the library's stop flag; the stop button sets it and
// closes the window; the window refuses any other close while the flag is
// clear. The clock is a timer of the window itself, so nothing writes into
// its labels once it is gone.

#include "vaziruv_global.h"

#include "IndFormU.h"
#include "ReportProgress.h"

#include <QElapsedTimer>

class DataSet;
struct TextTableOptions;

class VAZIRUV_EXPORT Tind : public TIndForm, public ReportProgress {
  Q_OBJECT
public:
  explicit Tind(QWidget* owner = nullptr);

  void begin(const QString& caption, bool show) override;
  void setPercent(int percent) override;
  void end() override;
  // Escape: closes only once the stop flag is set.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Lets pending events run, at most every few milliseconds.
  void processPending(bool now);
  virtual void stopClicked();

private:
  QElapsedTimer lastEvents_;
};

class VAZIRUV_EXPORT Tindf : public Tind {
  Q_OBJECT
public:
  Tindf(const QString& caption, const QString& stopCaption, QWidget* owner = nullptr);

  // The caption and the stop button's; the button shows only with a caption.
  void SetTexts(const QString& caption, const QString& stopCaption);
  // The bar and "<n>%"; 100 freezes the clock, 0 lets it go on.
  void SetPosition(double percent);
  void setPercent(int percent) override { SetPosition(percent); }
  // Whether this window's stop button was pressed.
  bool stoppedHere() const { return stoppedHere_; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void stopClicked() override;

private:
  bool stoppedHere_ = false;
};

// The text table with the library's progress window when showProgress (not
// shown for a direct output, options.quiet).
VAZIRUV_EXPORT void RenderTextTable(QStringList& lines, DataSet& dataSet, const QStringList* topLines,
                                    const QStringList* bottomLines, const TextTableOptions& options,
                                    bool showProgress);
