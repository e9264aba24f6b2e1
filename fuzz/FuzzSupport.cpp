#include "FuzzSupport.h"

#include "ExportFuncU.h"
#include "GlobalVariablesU.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include <dlfcn.h>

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

void keepLibrariesLoaded(const QStringList& names)
{
  for (const QString& name : names) {
    const QString path = LibraryFilePath(name);
    if (!path.isEmpty() && QFile::exists(path)) {
      // The handle is kept on purpose: the library stays to the end of the process.
      dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NODELETE);
    }
  }
}

} // namespace FuzzSupport

// The font configuration library keeps its caches to the end of the process
// once a window has measured text; they are not leaks of the readers.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
