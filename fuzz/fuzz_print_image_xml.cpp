// The picture element's text: reading either succeeds or raises
// EQorException; what is read is written back, and writing what was read
// from that text gives the same text again.
#include "FuzzSupport.h"
#include "PrintImage.h"
#include "QorException.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  if (size > 20000)
    return 0;
  const QString text = FuzzSupport::text(data, size);
  TPrintContext context;
  try {
    TPrintImage first(context);
    first.LoadFromXML(text);
    const QString written = first.SaveToXML();
    TPrintImage second(context);
    second.LoadFromXML(written);
    const QString again = second.SaveToXML();
    TPrintImage third(context);
    third.LoadFromXML(again);
    if (third.SaveToXML() != again)
      std::abort();
  } catch (const EQorException&) {
  }
  return 0;
}
