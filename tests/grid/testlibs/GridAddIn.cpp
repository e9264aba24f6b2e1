// A grid add-in library: its procedure records the grid it was given.
#include "../../core/testlibs/TestLibRecord.h"

#include <QObject>

TESTLIB_RECORDER

TESTLIB_EXPORT void MarkGrid(QObject* grid)
{
  testLibCalls() << QStringLiteral("MarkGrid %1").arg(grid ? grid->objectName() : QStringLiteral("nil"));
}
