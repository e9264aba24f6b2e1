/*
 * Small helpers around the DOS view file: its folder, the command that gets it, and a write that
 * is complete or changes nothing.
 */
#include "DosView.h"

#include "DataModules.h"

#include <QByteArray>
#include <QSaveFile>

bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
  QSaveFile file(path);
  // QSaveFile replaces the target only in commit(), so a short write leaves the old file.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString DosViewFolder(const QString& fallback) { return WorkFolder.isEmpty() ? fallback : WorkFolder; }

QString DosPrintCommand(int operatorId)
{
  const QString command =
      NoCompanyData ? QString() : TDM::GetSetting(operatorId, QStringLiteral("dosprint")).trimmed();
  return command.isEmpty() ? QStringLiteral("lp") : command;
}
