/*
 * Writes log entries through two prepared commands, appends lines to a debug text file, and takes
 * and releases named locks through stored procedures. LogAdd is the filtered way in and hands over
 * to LogAddMain when its own command is not set; both build their values with the same helper and
 * report failure as false instead of throwing. The debug file depends on neither command.
 */
#include "GlobalULog.h"

#include "GlobalDBU.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorCommonU.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariantList>

namespace Internal::GlobalULog {

// The values go by position, so changing the order here shifts the parameters of both log
// commands. Operator 0 and empty details become an empty QVariant.
QVariantList positions(int code, int kind, const QString& details, const QString& text)
{
  const QString t = text.isEmpty() ? LogMessageText(code) : text;
  return {OperatorID == 0 ? QVariant() : QVariant(OperatorID),
          kind,
          code,
          t,
          details.isEmpty() ? QVariant() : QVariant(details),
          ComputerName,
          ProcessID,
          AppVersion};
}

} // namespace Internal::GlobalULog

bool LogAdd(int code, int kind, const QString& details, const QString& text)
{
  // The range is tested first: a negative kind would turn into a huge index for test(), and this
  // line stands outside the try.
  if (kind < 0 || kind > 255 || !LogStatusSet.test(size_t(kind))) {
    return false;
  }
  try {
    if (cmdLogAdd) {
      QVariantList p = Internal::GlobalULog::positions(code, kind, details, text);
      p << true;
      cmdLogAdd(p);
      return true;
    }
    return LogAddMain(code, kind, PacketID, PacketName, details, text);
  } catch (...) {
    return false;
  }
}

// Does not look at LogStatusSet, so a direct call logs a kind that LogAdd would drop. Packet id
// and name follow the eight shared values, ten in all.
bool LogAddMain(int code, int kind, int packetID, const QString& packetName, const QString& details,
                const QString& text)
{
  try {
    if (!cmdLogAddMain) {
      return false;
    }
    QVariantList p = Internal::GlobalULog::positions(code, kind, details, text);
    p << (packetID == 0 ? QVariant() : QVariant(packetID)) << (packetName.isEmpty() ? QVariant() : QVariant(packetName));
    cmdLogAddMain(p);
    return true;
  } catch (...) {
    return false;
  }
}

QString DebugLogFileName()
{
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
      .filePath(QStringLiteral("Velmira_Debug.txt"));
}

void AddToLogFile(const QString& text)
{
  // The folder is the program's own (only its owner may enter it); the file
  // is written whole with the line added, never through a link.
  const QString name = DebugLogFileName();
  const QString folder = QFileInfo(name).absolutePath();
  if (!QDir().mkpath(folder))
    return;
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QByteArray bytes;
  // With a link at the name nothing is read, and WriteFileReplacing then refuses the write.
  if (!IsSymLinkAt(name)) {
    QFile f(name);
    if (f.open(QIODevice::ReadOnly))
      bytes = f.readAll();
  }
  WriteFileReplacing(name, bytes + text.toUtf8() + "\r\n");
}

// True means the caller must stay out; false means go on, either with the lock taken (result 1)
// or, under read-only access, with no lock requested.
bool CheckAndLockFunctionality(const QString& identifier, int secondKey, const QString& caption)
{
  if (PacketAccessReadOnly()) {
    return false;
  }
  const QVariantList out = ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("ZorvCheckAndLockFunctionality"),
                                                     {identifier, secondKey, QVariant(), QVariant(), QVariant()});
  // An empty answer gives 0 here, which ends in the last branch and keeps the caller out.
  const int result = out.value(0).toInt();
  if (result == 2) {
    ShowWarningMsg(caption, QStringLiteral("Заключен идентификатор - ") + identifier +
                                QStringLiteral("\r\nSQL Сесия ID - ") + out.value(3).toString() +
                                QStringLiteral("\r\nОператор - ") + out.value(4).toString() +
                                QStringLiteral("\r\nВреме на заключване - ") +
                                out.value(5).toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
  } else if (result == 3) {
    MessageDlgQor(QStringLiteral("Възникнала е грешка при проверка за заключване на функционалност!"), mtError, mbOK, 0);
  } else if (result != 1) {
    // Any other answer keeps the caller out: say so rather than nothing.
    MessageDlgQor(QStringLiteral("Функционалността не може да бъде заключена (код %1)!").arg(result), mtError, mbOK, 0);
  }
  return result != 1;
}

// Needs the same identifier and secondKey the lock was taken with. Read-only access is not checked
// here, unlike when locking.
void UnLockFunctionality(const QString& identifier, int secondKey)
{
  ExecutePackStoredProcedure(QStringLiteral("ZorvUnLockFunctionality"), {identifier, secondKey, true}, -1);
}
