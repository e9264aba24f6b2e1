// The stylesheet transformation of TransXMLwithXSL as a print run calls it,
// once per row: a small stylesheet over a two-row document, 200 calls in a
// row, in a process that holds a gigabyte (allocated and touched first, as a
// program with large data sets open would). Each call runs in the
// transformation worker, so the figure is wall time (the worker's work is not
// this thread's): ms_per_call is the mean of the 200 calls, the worker's
// start on the first call included; first_call_ms is that first call alone.
#include "BenchSupport.h"
#include "XslTransform.h"

#include <QElapsedTimer>

#include <cstring>
#include <memory>

namespace {

const QByteArray kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Лица><Лице><Име>Иван</Име></Лице>"
                        "<Лице><Име>Мария</Име></Лице></Лица>";
const QByteArray kXsl = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:output method=\"text\" encoding=\"UTF-8\"/>"
                        "<xsl:template match=\"/\"><xsl:for-each select=\"Лица/Лице\">"
                        "<xsl:value-of select=\"Име\"/>;</xsl:for-each></xsl:template></xsl:stylesheet>";

constexpr size_t kHeld = size_t(1) << 30;

void BM_TransformTwoRows(benchmark::State& state)
{
  static std::unique_ptr<char[]> held;
  if (!held) {
    held.reset(new char[kHeld]);
    std::memset(held.get(), 1, kHeld);
  }
  double total = 0;
  double first = -1;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QByteArray result;
    const bool ok = ApplyXslTransform(kXml, kXsl, result);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    BenchSupport::check(ok && QString::fromUtf8(result) == QString::fromUtf8("Иван;Мария;"), "the transformation's text");
    if (first < 0)
      first = ms;
    total += ms;
    state.SetIterationTime(ms / 1000);
  }
  benchmark::DoNotOptimize(held[kHeld - 1]);
  state.counters["ms_per_call"] = total / double(state.iterations());
  state.counters["first_call_ms"] = first;
}

BENCHMARK(BM_TransformTwoRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
