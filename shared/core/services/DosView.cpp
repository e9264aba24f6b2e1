/*
 * Writes text bytes to one file in a private temporary folder and starts a print command on it.
 * The folder and the pids of the started commands share one static object, made on first use and
 * consulted again when the program ends. A later print replaces the same file, and the command
 * line is taken from the setting anew for each print.
 */
#include "DosView.h"

#include "GlobalUFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <cerrno>
#include <signal.h>

namespace Internal::DosViewImpl {

QString& commandSetting()
{
  static QString command;
  return command;
}

// The folder and the print commands started from it; at the end of the
// program the folder goes unless one of them still runs.
struct PrintFolder {
  std::unique_ptr<QTemporaryDir> dir;
  std::vector<qint64> started;
  ~PrintFolder()
  {
    if (!dir)
      return;
    // Signal 0 sends nothing and just tests the pid: success or EPERM means a process with that
    // number exists, so the folder is left in place for it.
    for (qint64 pid : started)
      if (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) {
        dir->setAutoRemove(false);
        return;
      }
  }
};

PrintFolder& printFolder()
{
  static PrintFolder folder;
  return folder;
}

QStringList commandParts()
{
  // When the splitting gives no value the list is empty, which the callers take as no program.
  return CommandWordsWithValues(DosPrintCommandSetting(), nullptr).value_or(QStringList());
}

} // namespace Internal::DosViewImpl

using namespace Internal::DosViewImpl;

bool WriteWholeFile(const QString& path, const QByteArray& bytes) { return WriteFileReplacing(path, bytes).isEmpty(); }

QString DosPrintCommandSetting()
{
  const QString command = commandSetting().trimmed();
  return command.isEmpty() ? QStringLiteral("lp") : command;
}

void SetDosPrintCommandSetting(const QString& command) { commandSetting() = command; }

bool DosPrintCommandFound()
{
  const QStringList parts = commandParts();
  if (parts.isEmpty())
    return false;
  const QString& program = parts.first();
  if (program.contains(QLatin1Char('/'))) {
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
  }
  return !QStandardPaths::findExecutable(program).isEmpty();
}

QString DosPrintFolder()
{
  PrintFolder& folder = printFolder();
  if (!folder.dir) {
    // QTemporaryDir makes the folder for its owner only (0700).
    auto dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("harvane-dos-XXXXXX")));
    // An invalid folder is not kept, so the next call tries again.
    if (!dir->isValid())
      return QString();
    folder.dir = std::move(dir);
  }
  return folder.dir->path();
}

bool StartDosPrint(const QByteArray& bytes, QString* error, bool* written)
{
  const QString folder = DosPrintFolder();
  const QString path = folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kDosViewFileName));
  const bool ok = !path.isEmpty() && WriteWholeFile(path, bytes);
  if (written)
    *written = ok;
  if (!ok) {
    if (error)
      *error = QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(path.isEmpty() ? QLatin1String(kDosViewFileName) : path);
    return false;
  }
  QStringList parts = commandParts();
  const QString program = parts.isEmpty() ? QString() : parts.takeFirst();
  qint64 pid = 0;
  // The file follows the setting's own arguments: "lp -s" is started as lp -s <folder>/dos.txt.
  if (program.isEmpty() || !StartCommand(program, parts << path, folder, &pid)) {
    if (error)
      *error = QStringLiteral("Неуспешно стартиране на \"%1\"!").arg(DosPrintCommandSetting());
    return false;
  }
  // A command that failed to start is not recorded, so it cannot hold the folder back at program
  // end.
  printFolder().started.push_back(pid);
  return true;
}
