/*
 * Reads version details from program libraries, resolves a few standard folders, and turns picture
 * blobs into pixmaps for labels and icon lists. A version query resolves the file's path, gathers
 * its "name=value" lines and picks out single values by name; a file without such lines makes it
 * fail. The picture functions share one decoder that is told the format, and an undecodable blob
 * comes out of it as a null image. The two list functions append to the caller's list and give the
 * new index, or the caller's default when nothing is added.
 */
#include "QorCommonU.h"

#include "ExportSignatures.h"

#include "ExportFuncU.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QLabel>
#include <QLibrary>
#include <QPainter>
#include <QStandardPaths>

#include <cmath>

namespace Internal::QorCommonU {

// The version lines of a file; empty when it has none.
QStringList versionLines(const QString& filePath)
{
  // The running program is answered from Qt's application version, not loaded as a library. Its
  // one line is FileVersion, so its company name comes out empty and its date null.
  if (QFileInfo(filePath).canonicalFilePath() == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()) {
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringList() : QStringList{QStringLiteral("FileVersion=") + v};
  }
  if (!QFileInfo(filePath).isFile()) {
    return {};
  }
  QLibrary lib(filePath);
  if (!lib.load()) {
    return {};
  }
  QStringList lines;
  if (auto f = reinterpret_cast<decltype(&CorvexExports::QorVersionInfo)>(lib.resolve("QorVersionInfo"))) {
    // The text is copied into QStrings here, before unload may take the library's memory away.
    lines = QString::fromUtf8(f()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  lib.unload();
  return lines;
}

// The first line with the name wins, and the value runs to the line's end: "A=b=c" gives "b=c". A
// missing name and an empty value both come out empty.
QString value(const QStringList& lines, const QString& name)
{
  for (const QString& l : lines) {
    if (l.section(QLatin1Char('='), 0, 0).trimmed() == name) {
      return l.section(QLatin1Char('='), 1).trimmed();
    }
  }
  return QString();
}

QString resolveFile(const QString& path, const QString& fileName)
{
  QString folder = path.isEmpty() ? QCoreApplication::applicationDirPath() : path;
  // Stops at one character so that the root "/" survives.
  while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) {
    folder.chop(1);
  }
  QString name = fileName;
  // "Abc.dll" becomes "libAbc.so"; a name without that ending is kept.
  if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) {
    name = QStringLiteral("lib") + name.chopped(4) + QStringLiteral(".so");
  }
  return QDir(folder).absoluteFilePath(name);
}

QImage imageOf(const QVariant& blob, const char* format)
{
  QImage img;
  img.loadFromData(blob.toByteArray(), format);
  return img;
}

} // namespace Internal::QorCommonU

// On false, major and minor are 0 and the other outputs keep what the caller passed in.
bool GetFileVer(const QString& path, const QString& fileName, quint16& major, quint16& minor, quint16& release,
                quint16& build, QStringList* list, QVariant& dateUpdate, QString& companyName)
{
  major = 0;
  minor = 0;
  const QStringList lines = Internal::QorCommonU::versionLines(Internal::QorCommonU::resolveFile(path, fileName));
  const QStringList parts = Internal::QorCommonU::value(lines, QStringLiteral("FileVersion")).split(QLatin1Char('.'));
  if (lines.isEmpty() || parts.value(0).isEmpty()) {
    return false;
  }
  // Parts that are absent or not numbers count as 0: "3.12" gives 3, 12, 0, 0.
  major = quint16(parts.value(0).toUInt());
  minor = quint16(parts.value(1).toUInt());
  release = quint16(parts.value(2).toUInt());
  build = quint16(parts.value(3).toUInt());
  if (list) {
    list->clear();
    // Covers the majors before the current one: for major 4 the entries are "1=", "2=" and "3=",
    // each followed by its LastMinor value, if there is one.
    for (int n = 1; n < major; ++n) {
      *list << QString::number(n) + QLatin1Char('=') +
                   Internal::QorCommonU::value(lines, QStringLiteral("LastMinor") + QString::number(n));
    }
  }
  const QDate d =
      QDate::fromString(Internal::QorCommonU::value(lines, QStringLiteral("DateUpdate")), QStringLiteral("dd.MM.yyyy"));
  dateUpdate = d.isValid() ? QVariant(d) : QVariant();
  companyName = Internal::QorCommonU::value(lines, QStringLiteral("CompanyName"));
  return true;
}

bool GetFileVer(const QString& path, const QString& fileName, quint16& major, quint16& minor, quint16& release)
{
  quint16 build = 0;
  QStringList list;
  QVariant date;
  QString company;
  return GetFileVer(path, fileName, major, minor, release, build, &list, date, company);
}

// A non-empty environment variable overrides the user's configuration folder. The path has no
// trailing slash, unlike the temporary folder's.
QString GetWinDir()
{
  const QString env = qEnvironmentVariable("HARVANE_CONFIG_DIR");
  if (!env.isEmpty()) {
    return QDir::cleanPath(env);
  }
  return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Harvane"));
}

QString GetWinSystemDir() { return LibraryFolder(); }

QString GetWinTempDir() { return QDir::tempPath() + QLatin1Char('/'); }

void ShowJPEGPicFromBlobFd(QLabel* image, const QVariant& blob, int)
{
  if (blob.isNull()) {
    image->clear();
  } else {
    image->setPixmap(QPixmap::fromImage(Internal::QorCommonU::imageOf(blob, "JPEG")));
  }
}

void ShowBMPPicFromBlobFd(QLabel* image, const QVariant& blob, int)
{
  if (blob.isNull()) {
    image->clear();
  } else {
    image->setPixmap(QPixmap::fromImage(Internal::QorCommonU::imageOf(blob, "BMP")));
  }
}

// Judges by the first two bytes, so the stream must be seekable. It is left just after them;
// rewind it before decoding. A shorter or unknown content gives false with both outputs empty.
bool FindGraphicClass(QIODevice* stream, QByteArray& format, QString& ext)
{
  format.clear();
  ext.clear();
  stream->seek(0);
  const QByteArray head = stream->read(2);
  if (head == "BM") {
    format = "BMP";
    ext = QStringLiteral("BMP");
  } else if (head == QByteArray("\xFF\xD8", 2)) {
    format = "JPEG";
    ext = QStringLiteral("JPG");
  }
  return !format.isEmpty();
}

// Fits the longer side to the square and centres the shorter one. For 200 by 100 in 50, d is 100 /
// (200 / 50) = 25 and top is (50 - 25) / 2 = 12, so the corners are (0, 12) and (49, 37). The
// picture's sides and s must be above 0.
QRect PictureRectInSquare(int w, int h, int s)
{
  if (w < h) {
    const int d = int(std::nearbyint(double(w) / (double(h) / s)));
    const int left = (s - d) / 2;
    return QRect(QPoint(left, 0), QPoint(left + d, s - 1));
  }
  const int d = int(std::nearbyint(double(h) / (double(w) / s)));
  const int top = (s - d) / 2;
  return QRect(QPoint(0, top), QPoint(s - 1, top + d));
}

int AddPictureFromBlobToImageList(const QVariant& blob, QList<QPixmap>& list, int imageWidth, int def)
{
  if (blob.isNull()) {
    return def;
  }
  const QImage picture = Internal::QorCommonU::imageOf(blob, "JPEG");
  const int s = imageWidth;
  QImage square(s, s, QImage::Format_RGB32);
  square.fill(Qt::white);
  // An undecodable picture still adds a blank square, so its index is valid; a null blob adds
  // nothing.
  if (!picture.isNull()) {
    const QRect r = PictureRectInSquare(picture.width(), picture.height(), s);
    QPainter p(&square);
    // The rectangle's right and bottom are exclusive when drawing.
    p.drawImage(QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()), picture);
  }
  QPixmap pm = QPixmap::fromImage(square);
  // White turns transparent, both the margins and any pure white inside the picture.
  pm.setMask(pm.createMaskFromColor(Qt::white));
  list.append(pm);
  return int(list.size()) - 1;
}

int AddMenuIconFromBlobToImageList(const QVariant& blob, QList<QPixmap>& list, int def)
{
  if (blob.isNull() || blob.metaType().id() != QMetaType::QByteArray) {
    return def;
  }
  const QImage img = Internal::QorCommonU::imageOf(blob, "BMP");
  if (img.isNull()) {
    return def;
  }
  QPixmap pm = QPixmap::fromImage(img);
  // The bottom left pixel names the transparent colour, as at (0, 15) in a 16 by 16 icon.
  pm.setMask(pm.createMaskFromColor(img.pixelColor(0, img.height() - 1)));
  list.append(pm);
  return int(list.size()) - 1;
}
