/*
 * Turns an errno value into a Bulgarian phrase through one switch. FileErrorText comes before it
 * for failures of a QFileDevice: it passes a real errno straight on and otherwise picks one that
 * fits the state of the file. Neither function reads errno itself, so the caller must save it
 * before another call changes it.
 */
#include "SystemErrorText.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

QString SystemErrorText(int error)
{
  switch (error) {
  case ENOSPC:
    return QStringLiteral("дискът е пълен (освободете място на диска и опитайте отново)");
  case EDQUOT:
    return QStringLiteral("дисковата квота на потребителя е изчерпана (освободете място и опитайте отново)");
  case EROFS:
    return QStringLiteral("дискът е само за четене (запишете на друго място)");
  case EACCES:
  case EPERM:
    return QStringLiteral("няма права за достъп до файла или папката");
  case EFBIG:
    return QStringLiteral("файлът надхвърля най-големия позволен размер");
  case EIO:
    return QStringLiteral("входно-изходна грешка на диска");
  case ENOENT:
    return QStringLiteral("файлът или папката не съществуват");
  case EEXIST:
    return QStringLiteral("файлът вече съществува");
  case ENOTDIR:
    return QStringLiteral("част от пътя не е папка");
  case EISDIR:
    return QStringLiteral("пътят е папка");
  case ENAMETOOLONG:
    return QStringLiteral("името е твърде дълго");
  case EMFILE:
  case ENFILE:
    return QStringLiteral("отворени са твърде много файлове");
  case ENOMEM:
    return QStringLiteral("няма достатъчно памет");
  case EBUSY:
  case ETXTBSY:
    return QStringLiteral("файлът се използва от друга програма");
  case ENOLCK:
    return QStringLiteral("системата не може да заключи файла");
  default:
    // strerror gives its text in the encoding of the locale, hence fromLocal8Bit.
    return QStringLiteral("системна грешка %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
  }
}

QString FileErrorText(const QFileDevice& file, int error)
{
  if (error)
    return SystemErrorText(error);
  // With no errno, a failed open on a path that is a folder is reported as EISDIR.
  if (file.error() == QFileDevice::OpenError && QFileInfo(file.fileName()).isDir())
    return SystemErrorText(EISDIR);
  // No errno and no folder: the general input/output text is the fallback.
  return SystemErrorText(EIO);
}
