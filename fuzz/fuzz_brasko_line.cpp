// The benefit line's conversion into the appendix-15 XML (Brasko's own
// DravoToPril15): any text as the line.
#include "BraskoExports.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  QString xml;
  try {
    DravoToPril15(FuzzSupport::text(data, size), xml);
  } catch (const std::exception&) {
  }
  return 0;
}
