/*
 * Uses the call recorder macro and adds no function of its own.
 */
#include "TestLibRecord.h"

TESTLIB_RECORDER
