// The user-reports library without Potrebitelski_vaziruv.
#include "../../core/testlibs/TestLibRecord.h"

TESTLIB_RECORDER
