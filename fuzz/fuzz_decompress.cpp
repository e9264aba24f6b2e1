// Blob decompression (a stored zlib stream).
#include "FuzzSupport.h"
#include "GlobalUCompression.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  try {
    DecompressBytes(FuzzSupport::bytes(data, size));
  } catch (const EQorException&) {
  }
  return 0;
}
