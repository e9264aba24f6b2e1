#include "FuzzSupport.h"

#include "GlobalVariablesU.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace FuzzSupport {

void init()
{
  static QApplication* app = nullptr;
  if (app) {
    return;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
  QuietProcessing = true;
}

QString runFolder()
{
  static QTemporaryDir dir;
  return dir.path();
}

QString inputFile(const QByteArray& bytes, const QString& name)
{
  const QString path = runFolder() + QLatin1Char('/') + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return QString();
  return path;
}

} // namespace FuzzSupport

// The font configuration library keeps its caches to the end of the process
// once a window has measured text; they are not leaks of the readers.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
