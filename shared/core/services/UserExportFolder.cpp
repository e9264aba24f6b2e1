/*
 * Finds and creates the folder for exported files and picks unused names in it; the chosen folder
 * is one value for the whole process.
 */
#include "UserExportFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Internal::UserExportFolderImpl {
QString& chosenFolder()
{
  static QString folder;
  return folder;
}
} // namespace Internal::UserExportFolderImpl

using Internal::UserExportFolderImpl::chosenFolder;

void SetUserExportFolder(const QString& folder) { chosenFolder() = folder; }

QString UserExportFolder(QString* error)
{
  QString folder = chosenFolder();
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Harvane");
  // A relative choice is resolved against the current directory.
  folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) {
    if (error)
      *error = QStringLiteral("Папката \"%1\" не може да бъде създадена.").arg(folder);
    return QString();
  }
  return folder;
}

QString FirstFreeFileName(const QString& folder, const QString& stem, const QString& suffix, int first)
{
  const QDir dir(folder);
  for (int n = first;; ++n) {
    const QString name = n == 0 ? stem + suffix : stem + QString::number(n) + suffix;
    const QString path = dir.filePath(name);
    // The name is only tested, not reserved: until the caller creates the file, another call
    // returns the same path.
    if (!QFileInfo::exists(path))
      return path;
  }
}
