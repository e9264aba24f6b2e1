// The ini file reader and writer of the main program (Harvane.ini).
#include "FuzzSupport.h"
#include "MainServices.h"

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
  return 0;
}
