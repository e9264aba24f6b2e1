// The progress window of long compressions ("Компресиране", stop button
// "Прекъсни"): installed as the process-wide compression progress handler
// (DefaultCompressionProgress, GlobalUCompression.h) when the library loads;
// a host's own CompressionProgressHandler takes precedence.
// The compression reports 0 first, then each new percent up to 100; the
// window opens at 0, closes at 100 or when the user stopped the run.
#include "GlobalUCompression.h"
#include "IndFormU.h"
#include "QorInd.h"

#include <memory>

namespace Internal::CompressionProgressU {

bool report(int percent)
{
  static std::unique_ptr<TQorInd> ind;
  if (percent <= 0 || !ind) {
    ind = std::make_unique<TQorInd>();
    ind->Start(QStringLiteral("Компресиране"), QStringLiteral("Прекъсни"), 0, 100, true);
  }
  ind->SetProgress(percent);
  const bool goOn = !ind->Stopped;
  if (percent >= 100 || !goOn) {
    ind->Stop();
    ind.reset();
  }
  return goOn;
}

const bool installed = [] {
  DefaultCompressionProgress = &report;
  return true;
}();

} // namespace Internal::CompressionProgressU
