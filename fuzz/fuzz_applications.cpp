// The application files and documents: a file read back as an application,
// its kind, and its conversion into each kind's batch document.
#include "ApplicationFiles.h"
#include "ApplicationPackets.h"
#include "BatchConverters.h"
#include "FuzzSupport.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QString path = FuzzSupport::inputFile(FuzzSupport::bytes(data, size), QStringLiteral("application.xml"));
  if (path.isEmpty())
    return 0;
  QString stored;
  try {
    stored = ReadApplicationFile(path);
  } catch (const std::exception&) {
    stored = FuzzSupport::text(data, size);
  }
  try {
    ApplicationKindOf(stored, true);
  } catch (const std::exception&) {
  }
  using Convert = QString (*)(const QString&);
  for (Convert convert : {Convert(ConvertPril9ToBatch), Convert(ConvertPril10ToBatch), Convert(ConvertPril11ToBatch)}) {
    try {
      convert(stored);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
