// What product code does with files that both checks let through: reading,
// making folders, a fresh temporary file, a buffer or a stream in memory, a
// text holding "//", a quote or a call's name.
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <filesystem>

QByteArray OrdinaryRead(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool OrdinaryFolder(const QString& path) { return QDir().mkpath(path) && QFile::exists(path); }

bool OrdinaryTemporary(const QString& folder)
{
  QTemporaryFile file(folder + QStringLiteral("/x-XXXXXX"));
  return file.open();
}

QByteArray OrdinaryMemory()
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream << 1;
  return bytes;
}

QString OrdinaryText() { return QStringLiteral("https://example.org // \"unlink(\" ") + QLatin1Char('"'); }

bool OrdinaryExists(const std::filesystem::path& path) { return std::filesystem::exists(path); }
