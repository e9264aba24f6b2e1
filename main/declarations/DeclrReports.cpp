/*
 * Routes a request for a group's reports to the function held in one static slot, or to
 * ShowVaziruvFor while that slot is empty.
 */
#include "DeclrReports.h"

#include "UserReports.h"

namespace Internal::DeclrReportsImpl {
DeclrReportsFn& slot()
{
  static DeclrReportsFn reports;
  return reports;
}
} // namespace Internal::DeclrReportsImpl

void SetDeclrReports(DeclrReportsFn reports) { Internal::DeclrReportsImpl::slot() = std::move(reports); }

void CallShowVaziruvFor(int kind, DataSet& rows)
{
  if (const DeclrReportsFn& reports = Internal::DeclrReportsImpl::slot()) {
    reports(kind, rows);
    return;
  }
  ShowVaziruvFor(kind, rows);
}
