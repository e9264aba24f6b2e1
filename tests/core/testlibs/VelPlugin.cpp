#include "TestLibRecord.h"

#include <QByteArray>

TESTLIB_RECORDER

// A plug-in procedure run by an action list: records the text and leaves it
// in the environment variable VEL_PLUGIN_PROBE, which outlives the library.
TESTLIB_EXPORT void RunProbe(const QString& text)
{
  testLibCalls() << QStringLiteral("RunProbe ") + text;
  qputenv("VEL_PLUGIN_PROBE", text.toUtf8());
}
