// The page layer's JPEG decoder: any bytes. A picture it gives stays within
// the bounds it promises.
#include "FuzzSupport.h"
#include "QorPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QImage image = QorDecodeJpeg(FuzzSupport::bytes(data, size));
  if (!image.isNull() && qint64(image.width()) * qint64(image.height()) > kQorJpegMaxPixels)
    __builtin_trap();
  return 0;
}
