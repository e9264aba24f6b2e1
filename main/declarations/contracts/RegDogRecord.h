#pragma once
// One row of RegDog: a notification of an employment contract concluded,
// amended or terminated. The columns in table order with their grid labels,
// the look-up columns CodCorrectionL, TipDogL, FlagChL and OsnDogL over
// memCodCor (0, 1, 2), memTipDoc, memFlagCh and memOsnDog, and the batch kind
// (RegDog key, DateIzp, current ExportNo null).

#include "DeclrRecord.h"

namespace RegDog {
const DeclrRecordKind& Record();
} // namespace RegDog
