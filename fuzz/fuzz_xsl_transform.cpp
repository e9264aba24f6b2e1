// The stylesheet transformation over outside documents, as the transformation
// worker takes it: the input is read by the worker's own request reader, one
// request after another (a source document, a stylesheet and the bounds),
// and each request read is transformed in this process, where the fuzzer sees
// its coverage, under budgets of instructions and XPath operations that stand
// for the worker's time limit and under the request's output bound (at most
// a megabyte); a result that is taken must lie within that bound.
#include "FuzzSupport.h"
#include "XslRun.h"
#include "XslWorker.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  size_t at = 0;
  const XslWorkerRead read = [&](char* buffer, qint64 wanted) {
    if (wanted < 0 || quint64(wanted) > size - at)
      return false;
    if (wanted > 0)
      std::memcpy(buffer, data + at, size_t(wanted));
    at += size_t(wanted);
    return true;
  };
  XslWorkerRequest request;
  for (int i = 0; i < 4 && ReadXslWorkerRequest(read, request) == XslRequestRead::Read; ++i) {
    XslWorkBudget budget;
    budget.instructions = 100000;
    budget.xpathOperations = 1000000;
    budget.outputBytes = std::min<qint64>(request.outputBytes, 1 << 20);
    QByteArray result;
    if (RunXslTransformInThisProcess(request.xml, request.xsl, budget, result) == XslRunOutcome::Done &&
        result.size() > budget.outputBytes)
      __builtin_trap();
  }
  return 0;
}
