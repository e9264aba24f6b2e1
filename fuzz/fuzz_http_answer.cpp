// An HTTP answer as it arrives from the connection: the
// first two bytes choose the body limit and a place to cut the rest in two.
// Whole or cut, the reader comes to the same end, and never holds more body
// than the limit.
#include "FuzzSupport.h"
#include "HttpAnswerReader.h"

#include <cstdlib>

namespace {

struct End {
  bool done;
  bool tooLarge;
  bool broken;
  int status;
  QByteArray body;
};

End read(const QByteArray& raw, qint64 limit, qsizetype cut)
{
  THttpAnswerReader reader(limit);
  reader.take(raw.constData(), cut);
  reader.take(raw.constData() + cut, raw.size() - cut);
  reader.closed();
  if (reader.bodySize() > limit || reader.body().size() != reader.bodySize())
    std::abort();
  // What came before a refusal depends on the cut; the refusal does not.
  return {reader.done(), reader.tooLarge(), reader.broken(), reader.status(),
          reader.tooLarge() ? QByteArray() : reader.body()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  const qint64 limit = data[0] * 16;
  const QByteArray raw = FuzzSupport::bytes(data + 2, size - 2);
  const qsizetype cut = raw.isEmpty() ? 0 : data[1] % (raw.size() + 1);
  const End whole = read(raw, limit, 0);
  const End parts = read(raw, limit, cut);
  if (whole.done != parts.done || whole.tooLarge != parts.tooLarge || whole.broken != parts.broken ||
      whole.status != parts.status || whole.body != parts.body)
    std::abort();
  return 0;
}
