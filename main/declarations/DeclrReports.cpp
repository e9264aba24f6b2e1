#include "DeclrReports.h"

#include "GlobalUMessages.h"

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
  MessageDlgQor(QStringLiteral("Справките не са достъпни: библиотеката с потребителски справки липсва."), mtError, mbOK,
                0, mrOk);
}
