#include "ProgramFolderLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ProgramFolderLock::ProgramFolderLock(const QString& programFolder)
    : file_(QDir(programFolder).filePath(QStringLiteral("harvane-program.lock")))
{
}

ProgramFolderLock::~ProgramFolderLock() { release(); }

bool ProgramFolderLock::take(int operation)
{
  if (fd_ < 0) {
    fd_ = ::open(QFile::encodeName(file_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      return false;
    }
  }
  return ::flock(fd_, operation | LOCK_NB) == 0;
}

bool ProgramFolderLock::holdShared()
{
  if (mode_ == Mode::Shared) {
    return true;
  }
  if (take(LOCK_SH)) {
    mode_ = Mode::Shared;
    return true;
  }
  return false;
}

bool ProgramFolderLock::holdExclusive()
{
  if (mode_ == Mode::Exclusive) {
    return true;
  }
  if (take(LOCK_EX)) {
    mode_ = Mode::Exclusive;
    return true;
  }
  // A failed conversion may have dropped the shared hold: take it again.
  if (mode_ == Mode::Shared && !take(LOCK_SH)) {
    mode_ = Mode::None;
  }
  return false;
}

void ProgramFolderLock::release()
{
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
  mode_ = Mode::None;
}

namespace {
QString& installationFolder()
{
  static QString folder;
  return folder;
}
} // namespace

void SetInstallationFolder(const QString& folder) { installationFolder() = folder; }

QString InstallationLockFile()
{
  const QString folder = installationFolder().isEmpty() ? QCoreApplication::applicationDirPath() : installationFolder();
  return QDir(folder).filePath(QStringLiteral("l.db"));
}
