// The stylesheet transformation over outside documents: the input is a
// source document and a stylesheet separated by the first NUL byte (without
// one, the whole input is the stylesheet over a small fixed source). It runs
// in this process, where the fuzzer sees its coverage, under budgets of
// instructions and XPath operations that stand for the program's time limit
// and under the program's own output bound; a result that is taken must lie
// within that bound.
#include "FuzzSupport.h"
#include "XslTransform.h"

namespace {

const QByteArray kSource = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Лица><Лице ЕГН=\"1\"><Име>Иван</Име></Лице>"
                           "<Лице ЕГН=\"2\"><Име>Мария</Име></Лице></Лица>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QByteArray input = FuzzSupport::bytes(data, size);
  const qsizetype split = input.indexOf('\0');
  const QByteArray xml = split < 0 ? kSource : input.left(split);
  const QByteArray xsl = split < 0 ? input : input.mid(split + 1);
  XslWorkBudget budget;
  budget.instructions = 100000;
  budget.xpathOperations = 1000000;
  budget.outputBytes = 1 << 20;
  QByteArray result;
  if (RunXslTransformInThisProcess(xml, xsl, budget, result) == XslRunOutcome::Done &&
      result.size() > budget.outputBytes)
    __builtin_trap();
  return 0;
}
