/*
 * Makes the DOS print follow the operator's own setting: each start reads the command again,
 * stores it as the DOS-print command setting and only then calls StartDosPrint, so a changed
 * setting works without a restart.
 */
#include "DosPrintSetting.h"

#include "DataModules.h"
#include "ReportPreview.h"


QString DosPrintCommand(int operatorId)
{
  const QString command =
      NoCompanyData ? QString() : TDM::GetSetting(operatorId, QStringLiteral("dosprint")).trimmed();
  return command.isEmpty() ? QStringLiteral("lp") : command;
}

bool StartOperatorDosPrint(int operatorId, const QByteArray& bytes, QString* error, bool* written)
{
  // The setting may have changed since the start (the settings window).
  SetDosPrintCommandSetting(DosPrintCommand(operatorId));
  return StartDosPrint(bytes, error, written);
}

void UseOperatorDosPrint(TReportPreview& view)
{
  view.setDosMode(DosPrintView);
  // LoggedOperator is read when a print starts, not when the view is set up.
  view.setDosStarter([](const QByteArray& bytes, QString* error, bool* written) {
    return StartOperatorDosPrint(LoggedOperator, bytes, error, written);
  });
}
