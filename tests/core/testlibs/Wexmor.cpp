// Stands in for the user-nomenclatures module: the windows and choosers of
// the user nomenclatures and of the user structures.
#include "TestLibChoosers.h"

TESTLIB_RECORDER
TESTLIB_CHOICE_SCRIPT

TESTLIB_NOMENCLATURE(UserNom)
TESTLIB_NOMENCLATURE(UserStr)
