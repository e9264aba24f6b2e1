#include "TestLibRecord.h"

TESTLIB_RECORDER

TESTLIB_EXPORT void SetHaveConnection() { testLibCalls() << QStringLiteral("SetHaveConnection"); }
