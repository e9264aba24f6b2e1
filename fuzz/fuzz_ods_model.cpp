// The model sheet fill over an outside model: any bytes as an .ods model.
#include "ModelFillFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return ModelFillFuzz::fuzzModelFill(data, size, QStringLiteral("ods"));
}
