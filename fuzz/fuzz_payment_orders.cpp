// The payment-order data file: its lines (settings, field definitions,
// records) drawn over the blanks.
#include "FuzzSupport.h"
#include "PaymentOrders.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QStringList lines = SplitOrderLines(FuzzSupport::bytes(data, size));
  QorPageCanvas canvas;
  try {
    DrawPaymentOrders(canvas, lines);
  } catch (const std::exception&) {
  }
  return 0;
}
