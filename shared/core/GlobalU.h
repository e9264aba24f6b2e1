#pragma once
// Unit GlobalU: the shared helpers of the library. The unit is split into
// topic files GlobalU<Topic>.h; include this header for all of them.

#include "GlobalUMessages.h"
#include "GlobalURegionalSettings.h"
#include "GlobalUInterface.h"
