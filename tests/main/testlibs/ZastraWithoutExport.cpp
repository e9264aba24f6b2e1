// A Zastra library that lacks the export the main program binds.
#include "../../core/testlibs/TestLibRecord.h"

TESTLIB_EXPORT int ZastraVersion() { return 1; }
