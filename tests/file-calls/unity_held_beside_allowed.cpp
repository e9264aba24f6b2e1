// A shape of a raw file change: one object (as a unity unit makes) with a
// function the allow-list names and another that makes the same call: only
// the function the list names may.
#include <QString>

#include <unistd.h>

void DeleteFolder(const QString& path) { ::unlink(path.toLocal8Bit().constData()); }

void ShapeHeldBesideAllowed(const QString& path) { ::unlink(path.toLocal8Bit().constData()); }
