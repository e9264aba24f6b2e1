// A shape of a raw file change: the open mode named through OpenModeFlag.
#include <QFile>

bool ShapeOpenModeFlag(QFile& file) { return file.open(QIODevice::OpenModeFlag::WriteOnly); }
