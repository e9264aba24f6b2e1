// Length of service as text, in every kind, and back.
#include "FuzzSupport.h"
#include "QorException.h"
#include "StajU.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QString text = FuzzSupport::text(data, size);
  for (TStajKind kind : {skOsig, skTSWorkDays, skTSCalDays}) {
    try {
      double staj = 0;
      if (TextToStaj(kind, text, staj))
        StajToText(kind, staj);
    } catch (const EQorException&) {
    }
  }
  return 0;
}
