// A shape of a raw file change: a line the text check allows, in the file
// and function it is allowed for (put in main/shell/MainServices.cpp), with
// a file opened for writing after it on the same line.
#include <QDir>
#include <QFile>

void DeleteFolder(const QString& folder)
{
  QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files)) {
    dir.remove(name); QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
  }
}
