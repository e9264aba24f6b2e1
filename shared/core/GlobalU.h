#pragma once
// Unit GlobalU: the shared helpers of the library. The unit is split into
// topic files GlobalU<Topic>.h; include this header for all of them.

#include "GlobalUMessages.h"
#include "GlobalUFormat.h"
#include "GlobalUNumbers.h"
#include "GlobalUText.h"
#include "GlobalUXml.h"
#include "GlobalUVariantList.h"
#include "GlobalUIdentifiers.h"
#include "GlobalUFiles.h"
#include "GlobalULog.h"
#include "GlobalUCompression.h"
#include "GlobalUDataSet.h"
#include "GlobalURegionalSettings.h"
#include "GlobalUInterface.h"
#include "GlobalUVelAction.h"
