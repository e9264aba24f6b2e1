// The protocol data file: the three persons read back from any bytes.
#include "FuzzSupport.h"
#include "ProtData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QString path = FuzzSupport::inputFile(FuzzSupport::bytes(data, size), QStringLiteral("ProtData.xml"));
  if (path.isEmpty())
    return 0;
  TPersonTriple persons;
  ReadProtData(path, persons);
  return 0;
}
