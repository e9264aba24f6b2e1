/*
 * Builds an update folder from a request: everything that can be refused is checked first, then
 * the folder is made and filled. The program is read into memory once, and its size, its checksum
 * and the masked copy all come from those bytes. The settings are gathered in an ini object while
 * the files are written, and saved at the very end. A failure on the way returns its text at once
 * and leaves the files written so far in the folder.
 */
#include "UpdatePack.h"

#include "QorIniFile.h"
#include "UpdateFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Internal::UpdatePackImpl {

QByteArray readFile(const QString& path, bool& ok)
{
  QFile f(path);
  ok = f.open(QIODevice::ReadOnly);
  return ok ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
  // QSaveFile writes to a temporary file and gives it the final name on commit, so the permissions
  // are set afterwards on the final path.
  QSaveFile f(path);
  // Unbuffered, so that a short write is seen and not committed.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() || !f.commit()) {
    return false;
  }
  return QFile::setPermissions(path, permissions);
}

} // namespace Internal::UpdatePackImpl

QString MakeUpdatePack(const TUpdatePackRequest& request, const QString& folder)
{
  using namespace Internal::UpdatePackImpl;
  const QFileInfo programInfo(request.program);
  const QString name = request.programName.isEmpty() ? programInfo.fileName() : request.programName;
  bool ok = false;
  const QByteArray program = readFile(request.program, ok);
  // The updater refuses a delivered program shorter than the masked head, so such a file is
  // refused here already.
  if (!ok || program.size() < UpdateFormat::kMaskedBytes) {
    return QStringLiteral("Cannot read the program %1").arg(request.program);
  }
  // The name becomes a file name in the folder and in the installation.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))) {
    return QStringLiteral("The program name must be a plain file name: %1").arg(name);
  }
  // Padding restores the leading zero of the day: 1022024 becomes "01022024", read as day 01,
  // month 02, year 2024. A number of nine digits stays longer than eight and is refused.
  const QString digits = QString::number(request.pdt).rightJustified(8, QLatin1Char('0'));
  if (request.caption.trimmed().isEmpty() || request.pdt <= 0 || digits.size() != 8 ||
      !QDate::isValid(digits.mid(4).toInt(), digits.mid(2, 2).toInt(), digits.left(2).toInt())) {
    return QStringLiteral("The caption and a valid date (DDMMYYYY) are required");
  }
  QStringList extraNames;
  for (const QString& extra : request.extras) {
    // Files from different folders lose their paths here, so "a/x.txt" and "b/x.txt" would both be
    // delivered as "$@x.txt".
    const QString extraName = QFileInfo(extra).fileName();
    if (extraNames.contains(extraName)) {
      return QStringLiteral("Two further files are named %1").arg(extraName);
    }
    // The updater refuses a pack with such a file.
    if (UpdateFormat::ReservedName(extraName, name)) {
      return QStringLiteral("A further file cannot be named %1: the update uses that name itself").arg(extraName);
    }
    extraNames << extraName;
  }
  // A pack of its own: files left from another pack would be shipped too.
  if (QFileInfo::exists(folder) && !QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    return QStringLiteral("The folder %1 is not empty").arg(folder);
  }
  if (!QDir().mkpath(folder)) {
    return QStringLiteral("Cannot make the folder %1").arg(folder);
  }
  const QDir out(folder);
  const TExeVersion marker = GetExeVersion(request.program);
  TQorIniFile ini(out.filePath(QLatin1String(UpdateFormat::kSettingsFile)));
  ini.Clear();
  const QString options = QLatin1String(UpdateFormat::kSettingsSection);
  ini.WriteString(options, QStringLiteral("ProgramName"), name);
  ini.WriteString(options, QStringLiteral("ProgramCaption"), request.caption.trimmed());
  ini.WriteInteger(options, QStringLiteral("PDT"), request.pdt);
  // Each number falls back to the marker on its own: 3 and -1 with the marker 2.7 give 3.7.
  ini.WriteInteger(options, QStringLiteral("MasterVersion"),
                   request.masterVersion >= 0 ? request.masterVersion : marker.major);
  ini.WriteInteger(options, QStringLiteral("DetailVersion"),
                   request.detailVersion >= 0 ? request.detailVersion : marker.minor);
  // Size and checksum describe the unmasked program. Masking keeps the length, so the updater can
  // compare the size before it unmasks the file and the checksum after.
  ini.WriteString(options, QStringLiteral("PS"), QString::number(program.size()));
  ini.WriteString(options, QStringLiteral("SHA256"), UpdateFormat::Sha256Hex(program));
  const QString delivered = out.filePath(name + QLatin1String(UpdateFormat::kDeliveredSuffix));
  if (!writeFile(delivered, UpdateFormat::MaskHead(program), programInfo.permissions())) {
    return QStringLiteral("Cannot write %1").arg(delivered);
  }
  for (const QString& extra : request.extras) {
    const QByteArray bytes = readFile(extra, ok);
    if (!ok) {
      return QStringLiteral("Cannot read %1").arg(extra);
    }
    const QString deliveredName = QLatin1String(UpdateFormat::kExtraPrefix) + QFileInfo(extra).fileName();
    if (!writeFile(out.filePath(deliveredName), bytes, QFileInfo(extra).permissions())) {
      return QStringLiteral("Cannot write %1").arg(out.filePath(deliveredName));
    }
    // The key is the delivered name with its "$@", which is how the updater looks it up.
    ini.WriteString(QLatin1String(UpdateFormat::kChecksumSection), deliveredName, UpdateFormat::Sha256Hex(bytes));
  }
  if (!request.updater.isEmpty()) {
    // The updater finds its library in its subfolder first (its run path),
    // so the library never takes the name of the installation's own.
    const QString libraryFolder = QLatin1String(UpdateFormat::kUpdaterLibraryFolder);
    // The library is taken from the folder of the updater given, so it must lie beside it.
    const QString library = QFileInfo(request.updater).dir().filePath(QStringLiteral("libCorvex.so"));
    const QStringList copies[] = {{request.updater, QStringLiteral("Update")},
                                  {library, libraryFolder + QStringLiteral("/libCorvex.so")}};
    if (!out.mkpath(libraryFolder)) {
      return QStringLiteral("Cannot make the folder %1").arg(out.filePath(libraryFolder));
    }
    for (const QStringList& copy : copies) {
      const QByteArray bytes = readFile(copy[0], ok);
      if (!ok || !writeFile(out.filePath(copy[1]), bytes, QFileInfo(copy[0]).permissions())) {
        return QStringLiteral("Cannot copy %1").arg(copy[0]);
      }
    }
  }
  // Reached only after every file was written; an earlier failure returns without saving the
  // settings.
  if (!ini.Save()) {
    return QStringLiteral("Cannot write %1").arg(ini.FileName());
  }
  return QString();
}
