#include "FileFlock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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
  if (fd_ < 0) {
    const QByteArray name = QFile::encodeName(fileName_);
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT && makeWhenMissing_) {
      fd_ = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd_ < 0) {
      return Result::NoFile;
    }
  }
  if (::flock(fd_, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    return Result::Busy;
  }
  held_ = true;
  return Result::Held;
}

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
  if (result == Result::Held) {
    // Without the right to make "l.db" the folder's lock alone is enough.
    const Result file = file_.hold(mode);
    result = file == Result::NoFile ? Result::Held : file;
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
