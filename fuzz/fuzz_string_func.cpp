// The string-function language of templates.
#include "FuzzSupport.h"
#include "QorException.h"
#include "QorStringFuncU.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  // Both exception types count as ordinary refusals of the text; anything else thrown escapes and
  // ends the run.
  try {
    CheckForStringFunc(FuzzSupport::text(data, size));
  } catch (const EQorException&) {
  } catch (const EStrFuncError&) {
  }
  return 0;
}
