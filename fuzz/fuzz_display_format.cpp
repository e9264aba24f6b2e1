// The one display formatter: a format text applied to numbers and dates, and
// number text read back.
#include "FuzzSupport.h"
#include "GlobalUFormat.h"
#include "QorException.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QString format = FuzzSupport::text(data, size);
  try {
    for (double v : {0.0, -1234567.891, 0.005, 1e300, -1e-300})
      FormatFloat(format, v);
    FormatDateTime(format, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    FormatDateTime(format, QDate(1899, 12, 30));
    bool ok = false;
    StrToFloatQor(format, &ok);
  } catch (const EQorException&) {
  }
  return 0;
}
