// The ini file reader and writer (QorIniFile.h) and the main program's
// Harvane.ini calls over it.
#include "FuzzSupport.h"
#include "MainServices.h"
#include "QorIniFile.h"

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  static QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Harvane.ini"));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  ReadIniString(file, QStringLiteral("dirs"), QStringLiteral("temp0"));
  ReadIniString(file, QStringLiteral("Main"), QStringLiteral("Path"));
  WriteIniString(file, QStringLiteral("dirs"), QStringLiteral("temp1"), QStringLiteral("/tmp/x"));
  ReadIniString(file, QStringLiteral("dirs"), QStringLiteral("temp1"));
  // What is written reads back as it was written: a second rewrite changes nothing.
  TQorIniFile first;
  first.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  for (const QString& section : first.Sections()) {
    for (const QString& key : first.Keys(section)) {
      first.ReadString(section, key);
    }
  }
  const QByteArray once = first.ToBytes();
  TQorIniFile second;
  second.LoadFromBytes(once);
  if (second.ToBytes() != once || second.Sections() != first.Sections()) {
    std::abort();
  }
  return 0;
}
