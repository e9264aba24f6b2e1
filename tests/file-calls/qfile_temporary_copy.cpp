// A shape of a raw file change: a temporary QFile copies its file.
#include <QFile>

void ShapeQFileTemporaryCopy(const QString& from, const QString& to) { QFile(from).copy(to); }
