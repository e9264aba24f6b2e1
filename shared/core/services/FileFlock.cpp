#include "FileFlock.h"
#include "SystemErrorText.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Internal::FileFlockImpl {
const char kJournalSuffix[] = ".updjournal";
} // namespace Internal::FileFlockImpl

TFileFlock::TFileFlock(const QString& fileName, bool makeWhenMissing)
    : fileName_(fileName), makeWhenMissing_(makeWhenMissing)
{
}

TFileFlock::~TFileFlock() { release(); }

TFileFlock::Result TFileFlock::hold(Mode mode)
{
  failure_.clear();
  if (fd_ < 0) {
    const QByteArray name = QFile::encodeName(fileName_);
    // A lock file is opened only as itself: a link planted at its name is
    // neither followed nor made into a file where it leads.
    // Nor is anything but a regular file (or the folder) waited on: a FIFO
    // at the name is opened without blocking and refused.
    const int noLink = makeWhenMissing_ ? O_NOFOLLOW : 0;
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noLink);
    if (fd_ < 0 && errno == ENOENT && makeWhenMissing_) {
      fd_ = ::open(name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (fd_ < 0 && errno == EEXIST) {
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
      }
    }
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !(S_ISREG(st.st_mode) || (!makeWhenMissing_ && S_ISDIR(st.st_mode))))) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0) {
      return Result::NoFile;
    }
  }
  if (::flock(fd_, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    const int error = errno;
    const Result result = ResultOfFailedLock(error);
    if (result == Result::Failed) {
      failure_ = FailureCause(error);
    }
    return result;
  }
  held_ = true;
  return Result::Held;
}

TFileFlock::Result TFileFlock::ResultOfFailedLock(int error)
{
  return error == EWOULDBLOCK ? Result::Busy : Result::Failed;
}

QString TFileFlock::FailureCause(int error) { return SystemErrorText(error); }

void TFileFlock::release()
{
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
  held_ = false;
}

TInstallationLock::TInstallationLock(const QString& folder)
    : folder_(folder, false), file_(QDir(folder).filePath(QStringLiteral("l.db")))
{
}

TFileFlock::Result TInstallationLock::hold(TFileFlock::Mode mode)
{
  using Result = TFileFlock::Result;
  Result result = folder_.hold(mode);
  failure_ = folder_.failure();
  if (result == Result::Held) {
    // Without the right to make "l.db" the folder's lock alone is enough.
    const Result file = file_.hold(mode);
    result = file == Result::NoFile ? Result::Held : file;
    failure_ = file_.failure();
  }
  if (result != Result::Held) {
    release();
  }
  return result;
}

void TInstallationLock::release()
{
  file_.release();
  folder_.release();
}

QString UpdateJournalName(const QString& programName)
{
  return QLatin1Char('.') + programName + QLatin1String(Internal::FileFlockImpl::kJournalSuffix);
}

QStringList InterruptedUpdateJournals(const QString& folder)
{
  return QDir(folder).entryList({QStringLiteral(".*") + QLatin1String(Internal::FileFlockImpl::kJournalSuffix)},
                                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
