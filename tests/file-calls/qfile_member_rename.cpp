// A shape of a raw file change: a QFile variable renames its file.
#include <QFile>

void ShapeQFileMemberRename(const QString& from, const QString& to)
{
  QFile f(from);
  f.rename(to);
}
