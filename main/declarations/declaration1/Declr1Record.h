#pragma once
// One row of DravoBasic: an insured person's month in Declaration 1 as used
// up to 2014. The columns in the order of the current-data form's data set
// with their labels (empty: hidden) and display formats, the look-up columns
// over the code lists memFlagCh, memContinue, memCodCor, memPol and memYN,
// and the batch kind (DravoBasic key, DateIzp, current ExportNo null).

#include "DeclrRecord.h"

namespace Declr1 {
const DeclrRecordKind& Record();
} // namespace Declr1
