// A shape of a raw file change: a QFile variable removes its name.
#include <QFile>

void ShapeQFileMemberRemove(const QString& path)
{
  QFile f(path);
  f.remove();
}
