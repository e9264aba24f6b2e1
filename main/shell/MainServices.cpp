/*
 * Wraps the program's ini file, rounding, version text, folder and copy operations, and the
 * formats set at start-up. The ini helpers go through TQorIniFile and UpdateIniFile, and the file
 * copy through WriteFileReplacing, so the actual writing stays in shared code. Folder helpers
 * report failure by their result, while CopyFileTo throws once the source is known to be a file.
 */
#include "MainServices.h"

#include "GlobalUFiles.h"
#include "QorCommonU.h"
#include "GlobalURegionalSettings.h"
#include "QorException.h"
#include "QorIniFile.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>

QString GetWindowsFolder() { return GetWinDir(); }

QString HarvaneIniPath() { return GetWindowsFolder() + QStringLiteral("/Harvane.ini"); }

QString ReadIniString(const QString& file, const QString& section, const QString& key)
{
  QString value = TQorIniFile(file).ReadString(section, key);
  // One surrounding pair of quotes is removed; the length test keeps a lone quote as it is.
  // Cutting to 255 happens afterwards, so the quotes do not use up the limit.
  if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
    value = value.mid(1, value.size() - 2);
  }
  return value.left(255);
}

bool WriteIniString(const QString& file, const QString& section, const QString& key, const QString& value)
{
  return UpdateIniFile(file, [&](TQorIniFile& ini) {
    // The empty key is tested first, so it erases the section even when a value is given.
    if (key.isEmpty()) {
      ini.EraseSection(section);
    } else if (value.isEmpty()) {
      ini.DeleteKey(section, key);
    } else {
      ini.WriteString(section, key, value);
    }
  });
}

// For digits 1 and value 2.25 the product 22.5 rounds away from zero to 23, giving 2.3. Digits
// must not exceed 18, as 10^19 does not fit in qint64.
double RoundToDigits(quint8 digits, double value)
{
  qint64 m = 1;
  for (int i = 0; i < digits; ++i) {
    m *= 10;
  }
  return double(RoundHalfAway(value * double(m))) / double(m);
}

QString BuildDateText(const char* compilerDate)
{
  // The compiler's date reads "Mmm dd yyyy" (the day padded with a blank).
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Collapsing the blanks turns "Feb  3 2024" into exactly three parts, which end up as
  // "03.02.2024".
  const QString text = QString::fromLatin1(compilerDate).simplified();
  const QStringList parts = text.split(QLatin1Char(' '));
  if (parts.size() != 3) {
    return QString();
  }
  // An unknown month name leaves 0, which makes the date invalid and the result empty.
  int month = 0;
  for (int i = 0; i < 12; ++i) {
    if (parts[0] == QLatin1String(months[i])) {
      month = i + 1;
    }
  }
  const QDate date(parts[2].toInt(), month, parts[1].toInt());
  return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

VersionInfo GetVersionInfo()
{
  const QStringList parts = QStringLiteral(HARVANE_VERSION).split(QLatin1Char('.'));
  return VersionInfo{QStringLiteral("Harvane"), parts.mid(0, 2).join(QLatin1Char('.')), BuildDateText(__DATE__)};
}

bool ForceFolderPath(const QString& folder)
{
  if (folder.trimmed().isEmpty()) {
    return false;
  }
  const QFileInfo info(folder);
  if (info.isDir()) {
    // For a folder, the execute permission means that it can be entered; write access is not
    // tested.
    return info.isExecutable();
  }
  return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

bool FolderUnusable(const QString& folder) { return !ForceFolderPath(folder); }

void DeleteFolder(const QString& folder)
{
  QDir dir(folder);
  if (!dir.exists()) {
    return;
  }
  // Subfolders are not listed here. The rmdir below removes only an empty folder, so one that has
  // subfolders stays.
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    dir.remove(name);
  }
  QDir().rmdir(folder);
}

bool CopyFileTo(const QString& source, const QString& destination)
{
  if (!QFileInfo::exists(source) || QFileInfo(source).isDir()) {
    return false;
  }
  QString target = destination;
  if (QFileInfo(destination).isDir()) {
    target = QDir(destination).filePath(QFileInfo(source).fileName());
  }
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    throw EQorException(QStringLiteral("Грешка в ") + source);
  }
  // The copy is written beside the target and renamed over it: a failed copy
  // keeps the old target, a link planted at the name is refused.
  QString copyError;
  const QString error = WriteFileReplacing(target, [&](QFile& out, QString&) {
    constexpr qint64 kChunk = 65534;
    while (!in.atEnd()) {
      const QByteArray chunk = in.read(kChunk);
      // An empty chunk before the end of the file means a read error; without this test the loop
      // would never end.
      if (chunk.isEmpty() && !in.atEnd()) {
        copyError = QStringLiteral("Грешка в ") + source;
        return false;
      }
      if (out.write(chunk) != chunk.size()) {
        copyError = QStringLiteral("Disk full with file: %1").arg(target);
        return false;
      }
    }
    return true;
  });
  if (error.isEmpty()) {
    return true;
  }
  // For a link at the target, the message from WriteFileReplacing is passed on instead of the
  // general one.
  if (IsSymLinkAt(target)) {
    throw EQorException(error);
  }
  throw EQorException(copyError.isEmpty() ? QStringLiteral("Грешка в ") + target : copyError);
}

namespace Internal::MainServicesImpl {
// Gives every calendar (the pop-ups of the date pickers too) the Bulgarian
// month and day names whenever it is shown: the program's default locale
// is C-numeric for the decimal point and would name them in English.
class BulgarianCalendars : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // The filter is installed on the application and sees events of all its objects, so the cheap
    // type test comes first.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
      if (auto* calendar = qobject_cast<QCalendarWidget*>(watched);
          calendar && calendar->locale().language() != QLocale::Bulgarian) {
        calendar->setLocale(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
      }
    }
    return QObject::eventFilter(watched, event);
  }
};
} // namespace Internal::MainServicesImpl

void ApplyProgramFormats()
{
  SetApplicationRegionalFormat(TRegionalFormat{QStringLiteral("dd.MM.yyyy"), QStringLiteral(".")});
  // The filter belongs to the application object and dies with it. The QPointer then turns null,
  // so repeated calls install one filter per application, not several.
  static QPointer<QObject> calendars;
  if (!calendars && QCoreApplication::instance()) {
    calendars = new Internal::MainServicesImpl::BulgarianCalendars(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(calendars);
  }
}
