// A protocol library without the PrintProtocol export.
#include "../../core/testlibs/TestLibRecord.h"

TESTLIB_RECORDER
