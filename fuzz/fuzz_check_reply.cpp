// The agency check service's reply: the SOAP envelope around the answer and
// the answer's report, for each kind of application.
#include "AgencyCheckClient.h"
#include "ApplicationsBatch.h"
#include "FuzzSupport.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QByteArray bytes = FuzzSupport::bytes(data, size);
  try {
    TAgencyCheckClient::AnswerFromEnvelope(bytes);
  } catch (const std::exception&) {
  }
  const QString text = FuzzSupport::text(data, size);
  for (int kind = 9; kind <= 11; ++kind) {
    try {
      ReadCheckAnswer(text, kind, 3);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
