#pragma once
// One row of Declr3: a person's month of insurable income in Declaration 3.
// The columns in table order with their grid labels, the look-up columns
// FlagEGNxLNCHL and CodCorrectionL over memFlagCh (0 "ЕГН", 2 "ЛНЧ") and
// memCodCor (0, 1, 8), and the batch kind (Declr3 key, DateIzp, current
// ExportNo null).

#include "DeclrRecord.h"

namespace Declr3 {
const DeclrRecordKind& Record();
} // namespace Declr3
