/*
 * Supplies what the pack tool and the updater must do in the same way: masking the program's head,
 * taking checksums, judging file names and reading the version embedded in an executable. The rest
 * is a thin layer over POSIX file calls that reports success as a bool. Writes and copies sync the
 * file itself, while a changed folder entry is made durable by syncFolder, so a caller that relies
 * on the order of its steps after a power loss calls it between them.
 */
#include "UpdateFiles.h"

#include "FileFlock.h"
#include "VersionMarker.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Internal::UpdateFilesImpl {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool writeAll(int fd, const char* data, qint64 size)
{
  // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
  // interrupted call is repeated; a result of 0 counts as a failure, which keeps the loop from
  // running forever.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

// Closes fd; false when closing (the last chance to report a write error) failed.
bool closeFile(int fd) { return ::close(fd) == 0; }

} // namespace Internal::UpdateFilesImpl

namespace UpdateFormat {

QByteArray MaskHead(QByteArray content)
{
  for (int i = 0; i < kMaskedBytes && i < content.size(); ++i) {
    // For example, the first byte of an ELF file, 0x7F, becomes 0xDA, and masking 0xDA gives 0x7F
    // again.
    content[i] = char(static_cast<unsigned char>(content.at(i)) ^ kMask);
  }
  return content;
}

QString Sha256Hex(const QByteArray& bytes)
{
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool ReservedName(const QString& name, const QString& programName)
{
  // Matches the hidden work names of a replacement, such as ".a.txt.updnew".
  static const QRegularExpression workName(QStringLiteral("^\\..*\\.upd(new|old|prev|tmp)$"));
  const QStringList reserved{programName,
                             programName + QStringLiteral(".bak"),
                             programName + QStringLiteral(".upd"),
                             programName + QLatin1String(kDeliveredSuffix),
                             QStringLiteral("l.db"),
                             UpdateJournalName(programName),
                             QLatin1String(kSettingsFile),
                             QStringLiteral("Update"),
                             QLatin1String(kUpdaterLibraryFolder)};
  return reserved.contains(name) || name.startsWith(QLatin1String(kExtraPrefix)) || workName.match(name).hasMatch();
}

} // namespace UpdateFormat

TExeVersion GetExeVersion(const QString& fileName)
{
  QFile f(fileName);
  // An empty file cannot be mapped, so it is answered here with 0.0.
  if (!f.open(QIODevice::ReadOnly) || f.size() == 0) {
    return {};
  }
  const uchar* data = f.map(0, f.size());
  if (!data) {
    return {};
  }
  const QByteArrayView all(data, f.size());
  const QByteArrayView tag(HARVANE_VERSION_MARKER_TAG);
  TExeVersion result;
  // A tag without a well-formed number after it is passed over and the search goes on one byte
  // further.
  for (qsizetype at = all.indexOf(tag); at >= 0; at = all.indexOf(tag, at + 1)) {
    // major "." minor, each at least one digit.
    qsizetype i = at + tag.size();
    quint32 numbers[2] = {0, 0};
    bool valid = true;
    for (int part = 0; part < 2 && valid; ++part) {
      const qsizetype start = i;
      // Nine digits at most keep the value within 32 bits. After "3.12" the numbers are 3 and 12;
      // a major number of ten digits is refused, because a digit stands where the dot must be.
      while (i < all.size() && all.at(i) >= '0' && all.at(i) <= '9' && i - start < 9) {
        numbers[part] = numbers[part] * 10 + quint32(all.at(i) - '0');
        ++i;
      }
      valid = i > start && (part == 1 || (i < all.size() && all.at(i) == '.'));
      ++i;
    }
    if (valid) {
      // The cast keeps the low 16 bits: 70000 becomes 4464.
      result.major = quint16(numbers[0]);
      result.minor = quint16(numbers[1]);
      break;
    }
  }
  f.unmap(const_cast<uchar*>(data));
  return result;
}

bool TUpdateFileOps::writeFile(const QString& path, const QByteArray& bytes, uint permissions)
{
  using namespace Internal::UpdateFilesImpl;
  const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  // fchmod sets the exact bits, which the mode given to open would not, as the process's umask
  // reduces it.
  const bool ok = writeAll(fd, bytes.constData(), bytes.size()) && ::fchmod(fd, mode_t(permissions & 0777)) == 0 &&
                  ::fsync(fd) == 0;
  // closeFile stands first so that the descriptor is closed after a failed write too.
  return closeFile(fd) && ok;
}

bool TUpdateFileOps::copyFile(const QString& from, const QString& to, QString* sha256)
{
  using namespace Internal::UpdateFilesImpl;
  const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    return false;
  }
  struct stat st {};
  const int out = ::fstat(in, &st) == 0 ? ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                                        : -1;
  if (out < 0) {
    ::close(in);
    return false;
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // The checksum is taken from the bytes on their way to the copy, so the caller can tell
    // whether the source changed since it was checked.
    hash.addData(QByteArrayView(buffer, n));
    if (!writeAll(out, buffer, n)) {
      ok = false;
      break;
    }
  }
  ::close(in);
  ok = ok && ::fchmod(out, st.st_mode & 0777) == 0 && ::fsync(out) == 0;
  ok = closeFile(out) && ok;
  if (ok && sha256) {
    *sha256 = QString::fromLatin1(hash.result().toHex());
  }
  return ok;
}

bool TUpdateFileOps::link(const QString& existing, const QString& newName)
{
  using namespace Internal::UpdateFilesImpl;
  return ::link(native(existing).constData(), native(newName).constData()) == 0;
}

bool TUpdateFileOps::rename(const QString& from, const QString& to)
{
  using namespace Internal::UpdateFilesImpl;
  struct stat a {};
  struct stat b {};
  if (::lstat(native(from).constData(), &a) == 0 && ::lstat(native(to).constData(), &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino) {
    // A rename between two names of one file leaves both.
    return ::unlink(native(from).constData()) == 0;
  }
  return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool TUpdateFileOps::remove(const QString& path)
{
  using namespace Internal::UpdateFilesImpl;
  // A missing file counts as removed, which lets a clean-up or a roll-back be repeated.
  return ::unlink(native(path).constData()) == 0 || errno == ENOENT;
}

bool TUpdateFileOps::syncFolder(const QString& folder)
{
  using namespace Internal::UpdateFilesImpl;
  const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void TUpdateFileOps::step(const QString&) {}

void TStoppingFileOps::step(const QString& name)
{
  // With stopAt 2 the steps 0 and 1 are printed and the third call kills the process. SIGKILL
  // flushes no buffers, hence the fflush before it.
  if (count_++ == stopAt_) {
    std::fflush(stdout);
    std::raise(SIGKILL);
  }
  std::printf("%s\n", qPrintable(name));
  std::fflush(stdout);
}
