#include "FileFlock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TFileFlock::TFileFlock(const QString& fileName) : fileName_(fileName) {}

TFileFlock::~TFileFlock() { release(); }

TFileFlock::Result TFileFlock::hold(Mode mode)
{
  if (fd_ < 0) {
    const QByteArray name = QFile::encodeName(fileName_);
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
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
