#include "MainServices.h"

#include "QorCommonU.h"
#include "GlobalURegionalSettings.h"
#include "QorException.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>

QString GetWindowsFolder() { return GetWinDir(); }

QString HarvaneIniPath() { return GetWindowsFolder() + QStringLiteral("/Harvane.ini"); }

namespace Internal::MainServices {

QStringList readLines(const QString& file)
{
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    return {};
  }
  QString text = QString::fromUtf8(f.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();
  }
  return lines;
}

// The section's name of a "[name]" line, or a null string for other lines.
QString sectionOf(const QString& line)
{
  const QString t = line.trimmed();
  if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
    return t.mid(1, t.size() - 2).trimmed();
  }
  return QString();
}

// The key of a "key=value" line, or a null string.
QString keyOf(const QString& line)
{
  const QString t = line.trimmed();
  if (t.startsWith(QLatin1Char(';'))) {
    return QString();
  }
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace Internal::MainServices

QString ReadIniString(const QString& file, const QString& section, const QString& key)
{
  using namespace Internal::MainServices;
  bool inSection = false;
  for (const QString& line : readLines(file)) {
    const QString s = sectionOf(line);
    if (!s.isNull()) {
      inSection = same(s, section);
      continue;
    }
    if (inSection && same(keyOf(line), key)) {
      QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
      if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
        value = value.mid(1, value.size() - 2);
      }
      return value.left(255);
    }
  }
  return QString();
}

bool WriteIniString(const QString& file, const QString& section, const QString& key, const QString& value)
{
  using namespace Internal::MainServices;
  QStringList lines = readLines(file);
  // Bounds of the section: [start, end) holds its header and its lines.
  qsizetype start = -1;
  qsizetype end = lines.size();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString s = sectionOf(lines[i]);
    if (s.isNull()) {
      continue;
    }
    if (start >= 0) {
      end = i;
      break;
    }
    if (same(s, section)) {
      start = i;
    }
  }
  if (key.isEmpty()) {
    if (start >= 0) {
      lines.remove(start, end - start);
    }
  } else if (value.isEmpty()) {
    for (qsizetype i = end - 1; start >= 0 && i > start; --i) {
      if (same(keyOf(lines[i]), key)) {
        lines.removeAt(i);
      }
    }
  } else {
    const QString entry = key + QLatin1Char('=') + value;
    if (start < 0) {
      lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else {
      qsizetype at = -1;
      for (qsizetype i = start + 1; i < end && at < 0; ++i) {
        if (same(keyOf(lines[i]), key)) {
          at = i;
        }
      }
      if (at >= 0) {
        lines[at] = entry;
      } else {
        // After the section's last non-empty line.
        qsizetype pos = end;
        while (pos > start + 1 && lines[pos - 1].trimmed().isEmpty()) {
          --pos;
        }
        lines.insert(pos, entry);
      }
    }
  }
  QDir().mkpath(QFileInfo(file).absolutePath());
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    return false;
  }
  for (const QString& line : lines) {
    out.write(line.toUtf8());
    out.write("\n");
  }
  return out.commit();
}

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
  const QString text = QString::fromLatin1(compilerDate).simplified();
  const QStringList parts = text.split(QLatin1Char(' '));
  if (parts.size() != 3) {
    return QString();
  }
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
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw EQorException(QStringLiteral("Грешка в ") + target);
  }
  constexpr qint64 kChunk = 65534;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (chunk.isEmpty() && !in.atEnd()) {
      throw EQorException(QStringLiteral("Грешка в ") + source);
    }
    if (out.write(chunk) != chunk.size()) {
      throw EQorException(QStringLiteral("Disk full with file: %1").arg(target));
    }
  }
  if (!out.flush()) {
    throw EQorException(QStringLiteral("Disk full with file: %1").arg(target));
  }
  return true;
}

void ApplyProgramFormats()
{
  SetApplicationRegionalFormat(TRegionalFormat{QStringLiteral("dd.MM.yyyy"), QStringLiteral(".")});
}
