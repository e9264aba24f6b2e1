/*
 * Keeps the stop flag in one function-local static behind ReportStopped and SetReportStopped; the
 * base begin clears it, and end does nothing.
 */
#include "ReportProgress.h"

namespace Internal::ReportProgressImpl {
bool& stopFlag()
{
  static bool stopped = false;
  return stopped;
}
} // namespace Internal::ReportProgressImpl

bool ReportStopped() { return Internal::ReportProgressImpl::stopFlag(); }
void SetReportStopped(bool stopped) { Internal::ReportProgressImpl::stopFlag() = stopped; }

ReportProgress::~ReportProgress() = default;
void ReportProgress::begin(const QString&, bool) { SetReportStopped(false); }
void ReportProgress::end() {}
