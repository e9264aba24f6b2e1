#pragma once
// The progress of the library's long text jobs and its one stop flag.
//
// The stop flag is library-wide: a progress window clears it when it comes
// up and its stop button sets it; every long loop tests it between records
// and ends at the next one. The text outputs report their progress through
// ReportProgress, so they run without any window (tests, quiet calls) when
// none is given; the progress windows (ReportProgressWindows.h) are one.

#include "vaziruv_global.h"

#include <QString>

VAZIRUV_EXPORT bool ReportStopped();
VAZIRUV_EXPORT void SetReportStopped(bool stopped);

class VAZIRUV_EXPORT ReportProgress {
public:
  virtual ~ReportProgress();
  // A new job: the caption, and whether the window is to be seen (a direct
  // output runs without showing it). Clears the stop flag.
  virtual void begin(const QString& caption, bool show);
  // The position 0..100; lets pending events run so the stop button works.
  virtual void setPercent(int percent) = 0;
  // The job is over: the window is hidden (its stop button shown again).
  virtual void end();
};
