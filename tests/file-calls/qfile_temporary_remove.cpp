// A shape of a raw file change: a temporary QFile removes its name.
#include <QFile>

void ShapeQFileTemporaryRemove(const QString& path) { QFile(path).remove(); }
