#pragma once
// One row of Declr6: a month's contributions and withheld tax of the employer
// in Declaration 6. The columns in table order with their grid labels, the
// look-up columns FlagChangeL (memCodCor: 0, 1) and KindPayL (memKindPay: the
// payment kinds), and the batch kind (Declr6 key, DateIzp, current ExportNo
// null).

#include "DeclrRecord.h"

namespace Declr6 {
const DeclrRecordKind& Record();
} // namespace Declr6
