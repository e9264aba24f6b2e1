#include "DosView.h"

#include <QByteArray>
#include <QSaveFile>

bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
