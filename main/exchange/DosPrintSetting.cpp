#include "DosPrintSetting.h"

#include "DataModules.h"

QString DosViewFolder(const QString& fallback) { return WorkFolder.isEmpty() ? fallback : WorkFolder; }

QString DosPrintCommand(int operatorId)
{
  const QString command =
      NoCompanyData ? QString() : TDM::GetSetting(operatorId, QStringLiteral("dosprint")).trimmed();
  return command.isEmpty() ? QStringLiteral("lp") : command;
}
