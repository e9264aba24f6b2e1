/*
 * Keeps processes apart with locks on the program folder and on the installation.
 * ProgramFolderLock opens its file at the first request, asks for a shared or exclusive flock and
 * remembers in mode_ what it holds; after a false answer refusal() words the reason.
 * HoldInstallationShared does the whole check for the installation, messages included, and leaves
 * the lock in the caller's object.
 */
#include "ProgramFolderLock.h"

#include "FileFlock.h"
#include "GlobalUMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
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
  failure_.clear();
  // The descriptor stays open across calls, since a flock belongs to the open file and a change of
  // mode must act on the same one. O_CLOEXEC keeps it from programs started with exec, which could
  // hold the lock on.
  if (fd_ < 0) {
    // Opened only as itself: a link planted at its name is not followed.
    fd_ = ::open(QFile::encodeName(file_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
      failure_ = TFileFlock::FailureCause(errno);
      return false;
    }
  }
  // LOCK_NB makes a conflicting lock fail at once instead of blocking the program.
  if (::flock(fd_, operation | LOCK_NB) == 0) {
    return true;
  }
  // Saved before another call can overwrite errno. A lock that is merely busy leaves failure_
  // empty, which is how refusal() tells it from an error.
  const int error = errno;
  if (TFileFlock::ResultOfFailedLock(error) == TFileFlock::Result::Failed) {
    failure_ = TFileFlock::FailureCause(error);
  }
  return false;
}

QString ProgramFolderLock::refusal() const
{
  return failure_.isEmpty() ? QStringLiteral("Извършва се администриране на данните")
                            : QStringLiteral("Папката %1 не може да бъде заключена: %2")
                                  .arg(QFileInfo(file_).absolutePath(), failure_);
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

// May be called repeatedly; a later hold opens the file again. The lock file stays: were it
// deleted, two processes could each lock a different file of the same name.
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

QString InstallationFolder()
{
  return installationFolder().isEmpty() ? QCoreApplication::applicationDirPath() : installationFolder();
}

QString InstallationLockFile() { return QDir(InstallationFolder()).filePath(QStringLiteral("l.db")); }

bool HoldInstallationShared(TInstallationLock& lock)
{
  const QString folder = InstallationFolder();
  QString refusal;
  switch (lock.hold(TFileFlock::Mode::Shared)) {
  case TFileFlock::Result::Busy:
    refusal = QStringLiteral("Извършва се актуализация на програмата!");
    break;
  case TFileFlock::Result::NoFile:
    refusal = QStringLiteral("Папката на програмата ") + folder + QStringLiteral(" не може да бъде отворена за четене!");
    break;
  case TFileFlock::Result::Failed:
    refusal = QStringLiteral("Папката на програмата ") + folder + QStringLiteral(" не може да бъде заключена: ") +
              lock.failure();
    break;
  case TFileFlock::Result::Held:
    // Holding the lock is not enough: an update that broke off no longer blocks it but has left
    // journals.
    if (!InterruptedUpdateJournals(folder).isEmpty()) {
      // Let go first: the updater that finishes the update may be started
      // while the message is still open.
      lock.release();
      refusal = QStringLiteral("Актуализацията на програмата в ") + folder +
                QStringLiteral(" е прекъсната и не е завършена!\nСтартирайте отново актуализацията (Update): тя ще "
                               "я завърши или ще върне предишната версия.");
    }
    break;
  }
  if (refusal.isEmpty()) {
    return true;
  }
  // Printed and flushed first, because the message box waits for the user.
  std::fprintf(stderr, "%s\n", refusal.toUtf8().constData());
  std::fflush(stderr);
  MessageDlgQor(refusal, mtWarning, mbOK, 0);
  return false;
}
