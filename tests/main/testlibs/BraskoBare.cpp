// An appendix 15 library without the DravoToPril15 export.
#include "../../core/testlibs/TestLibRecord.h"

TESTLIB_RECORDER
