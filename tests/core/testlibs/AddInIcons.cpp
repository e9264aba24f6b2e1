/*
 * PrepareIcon records its call, appends a 16x16 pixmap and returns its index.
 */
#include "TestLibRecord.h"

#include <QPixmap>

TESTLIB_RECORDER

TESTLIB_EXPORT int PrepareIcon(int addInNo, QList<QPixmap>* images)
{
  testLibCalls() << QStringLiteral("PrepareIcon %1").arg(addInNo);
  images->append(QPixmap(16, 16));
  return int(images->size()) - 1;
}
