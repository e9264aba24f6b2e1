// The print run's outputs: a text run of 100 000 master rows through three
// text boxes of ten codes each into the string list (goal: at least 50 000
// rows per second) and into the rich-text target that GetPrintText reads
// (goal: at least 20 000 rows per second); a report of 500 pages that asks
// for its page count (two passes) written as a PDF file (goal: at least 40
// pages per second, and at most 3 times QorWritePdf alone writing the same
// pages, measured in the same run); the peak memory of a 2 000-page report
// with its pages in memory and in a page file. The first iteration checks the text's
// first line and the page count; the program stops when they are wrong.
#include "BenchSupport.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "PrintStart.h"
#include "QorPageRender.h"

#include <QTemporaryDir>

#include <malloc.h>

#include <memory>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

std::unique_ptr<MemDataSet> master(int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  Field* town = ds->addField(QStringLiteral("Town"), FieldType::WideString, 30);
  Field* count = ds->addField(QStringLiteral("Count"), FieldType::Integer);
  Field* rate = ds->addField(QStringLiteral("Rate"), FieldType::Float);
  rate->displayFormat = QStringLiteral("0.000");
  ds->open();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    town->setAsString(i % 2 ? QStringLiteral("Пловдив") : QStringLiteral("Русе"));
    count->setAsInteger(i);
    rate->setAsFloat(i / 8.0);
    ds->post();
  }
  ds->first();
  return ds;
}

// Ten codes a box: field values, labels and a variable.
const QString kTenCodes = QStringLiteral("F.Town.F F.Count.F F.Rate.F FN.Town.FN FN.Count.FN F.Town.F F.Count.F "
                                         "F.Rate.F V.CopyNumber.V V.BlankCount.V");

QString textDescription()
{
  QString boxes;
  for (int i = 0; i < 3; ++i)
    boxes += QStringLiteral("<TextBox ObjectTypeIdx=\"1\" BeginX=\"0\" EndX=\"190\">%1</TextBox>").arg(kTenCodes);
  return QStringLiteral("<Print>%1</Print>").arg(boxes);
}

void BM_TextRunIntoList(benchmark::State& state)
{
  const int rows = int(state.range(0));
  auto ds = master(rows);
  const QString description = textDescription();
  bool first = true;
  double total = 0;
  for (auto _ : state) {
    const double t0 = cpuNow();
    TPrintData document(ds.get(), nullptr, nullptr, nullptr);
    document.LoadDescription(description);
    QStringList lines;
    document.PrintToText(lines);
    const double t = cpuNow() - t0;
    if (first) {
      check(lines.size() == 3 * rows + 1, "a line per box and row");
      check(lines.first() == QStringLiteral("Пловдив 1 0.125 Town Count Пловдив 1 0.125 1 %1").arg(rows),
            "the first line");
      first = false;
    }
    total += t;
    state.SetIterationTime(t);
  }
  state.counters["rows_per_s"] = double(rows) * double(state.iterations()) / total;
}

void BM_TextRunIntoRichText(benchmark::State& state)
{
  const int rows = int(state.range(0));
  auto ds = master(rows);
  const QString description = textDescription();
  double total = 0;
  bool first = true;
  for (auto _ : state) {
    const double t0 = cpuNow();
    const QString text = GetPrintTextRun(ds.get(), nullptr, description, {}, QString());
    const double t = cpuNow() - t0;
    if (first) {
      check(text.count(QStringLiteral("\r\n")) == 3 * rows, "a paragraph per box and row");
      first = false;
    }
    total += t;
    state.SetIterationTime(t);
  }
  state.counters["rows_per_s"] = double(rows) * double(state.iterations()) / total;
}

// A report into the PDF file: a line of three fields a row and a page footer
// that asks for the page count (two passes); more attributes of the root
// after PageFooterHeight.
QString reportDescription(const QString& file, const QString& moreAttributes)
{
  return QStringLiteral("<Print ActionType=\"2\" BlankSaveFileType=\"3\" MultiFile=\"False\" FixedPath=\"True\" "
                        "Path=\"%1\" PageFooterHeight=\"10\"%2>"
                        "<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">F.Town.F F.Count.F F.Rate.F</TextBox>"
                        "<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\" PrintKind=\"PageFooter\">"
                        "лист V.CurrPage.V от V.PageCount.V</TextBox></Print>")
      .arg(file, moreAttributes);
}

void BM_ReportToPdf(benchmark::State& state)
{
  const int pages = int(state.range(0));
  QTemporaryDir folder;
  // About 67 rows of 10 pt a page.
  auto ds = master(pages * 67);
  const QString file = folder.path() + QStringLiteral("/report.pdf");
  const QString description = reportDescription(file, QString());
  double ours = 0;
  double alone = 0;
  int made = 0;
  for (auto _ : state) {
    const double t0 = cpuNow();
    TPrintStart run(ds.get(), nullptr, {}, description, QString());
    check(run.Execute(0), "the run");
    const double t1 = cpuNow() - t0;
    made = run.pages.pageCount();
    const double t2 = cpuNow();
    check(QorWritePdf(run.pages, folder.path() + QStringLiteral("/alone.pdf")), "the PDF alone");
    alone += cpuNow() - t2;
    ours += t1;
    state.SetIterationTime(t1);
  }
  if (made < pages * 9 / 10)
    std::fprintf(stderr, "pages made: %d\n", made);
  check(made >= pages * 9 / 10, "the page count");
  const double iterations = double(state.iterations());
  state.counters["pages"] = made;
  state.counters["pages_per_s"] = double(made) * iterations / ours;
  state.counters["ratio"] = ours / alone;
}

// A report of 2 000 pages whose page footer asks for the page count (two
// passes) into a PDF file, its pages in memory (0) or in a page file (1):
// the peak of the process's resident set over the run, in MB, and the pages
// that stay in memory at its end.
void BM_ReportPeakMemory(benchmark::State& state)
{
  const bool inFile = state.range(0) != 0;
  constexpr int pages = 2000;
  QTemporaryDir folder;
  auto ds = master(pages * 67);
  const QString file = folder.path() + QStringLiteral("/report.pdf");
  const QString description = reportDescription(
      file, QStringLiteral(" UseFileStream=\"%1\"").arg(inFile ? QStringLiteral("True") : QStringLiteral("False")));
  double peakMb = 0;
  int made = 0;
  qsizetype inMemory = 0;
  for (auto _ : state) {
    malloc_trim(0); // what earlier work freed leaves the resident set first
    BenchSupport::resetPeakKb();
    const long start = BenchSupport::peakKb();
    const double t0 = cpuNow();
    {
      TPrintStart run(ds.get(), nullptr, {}, description, QString());
      check(run.Execute(0), "the run");
      made = run.pages.pageCount();
      inMemory = run.pages.pages.size();
      check(bool(run.pages.file) == inFile, "the pages where the description asks");
    }
    state.SetIterationTime(cpuNow() - t0);
    peakMb = double(BenchSupport::peakKb() - start) / 1024.0;
  }
  check(made >= pages * 9 / 10, "the page count");
  state.counters["pages"] = made;
  state.counters["pages_in_memory"] = double(inMemory);
  state.counters["peak_MB"] = peakMb;
}

BENCHMARK(BM_TextRunIntoList)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextRunIntoRichText)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportToPdf)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReportPeakMemory)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv, [] { QuietProcessing = true; });
}
