// The print-description engine's hot paths: the expansion of an element
// text with five codes (goal: at least 1 000 000 expansions per second), and
// a text box printed for each of 100 000 master rows on the recording page
// canvas (goal: at least 50 000 rows per second, and at most 3 times the
// page layer alone printing the same words at the same places, measured in
// the same run). The first iteration checks that both sides drew the same
// words at the same places; the program stops when they did not.
#include "BenchSupport.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintTextBox.h"

#include <cmath>
#include <memory>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

// Town, Count and Rate (display format "0.000") over rows rows.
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
    town->setAsString(i % 2 ? QStringLiteral("Пловдив") : QStringLiteral("Велико Търново"));
    count->setAsInteger(i);
    rate->setAsFloat(i / 8.0);
    ds->post();
  }
  ds->first();
  return ds;
}

const QString kFiveCodes = QStringLiteral("гр.F.Town.F, FN.Count.FN F.Count.F, курс F.Rate.F, стр. V.CurrPage.V");

void BM_ExpandFiveCodes(benchmark::State& state)
{
  auto ds = master(1);
  TPrintVariables variables;
  variables.setValue(QStringLiteral("CurrPage"), QStringLiteral("3"));
  TPrintContext context;
  context.master = ds.get();
  context.variables = &variables;
  TPrintTextBox element(context, false);
  const int n = 200000;
  QString text;
  for (auto _ : state) {
    const double t0 = cpuNow();
    for (int i = 0; i < n; ++i) {
      text = kFiveCodes;
      element.ExpandText(text, false);
    }
    state.SetIterationTime(cpuNow() - t0);
  }
  check(text == QStringLiteral("гр.Пловдив, Count 1, курс 0.125, стр. 3"), "the expanded text");
  state.counters["per_s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

struct Drawn {
  int texts = 0;
  double sumX = 0;
  double sumY = 0;
};

Drawn drawn(const QorPageCanvas& canvas)
{
  Drawn d;
  for (const QorPageData& page : canvas.document().pages)
    for (const QorPageOp& op : page.ops) {
      ++d.texts;
      d.sumX += op.x;
      d.sumY += op.y;
    }
  return d;
}

const QString kRowText = QStringLiteral("F.Town.F F.Count.F бр. по F.Rate.F лв.");

// The text box over every row, on a fresh canvas.
double textBoxRun(DataSet& ds, Drawn* result)
{
  QorPageCanvas canvas;
  canvas.setMargins(10, 10, 10, 10);
  TPrintVariables variables;
  TPrintContext context;
  context.master = &ds;
  context.variables = &variables;
  context.canvas = &canvas;
  TPrintTextBox box(context, false);
  box.font.family = QStringLiteral("Times New Roman");
  box.font.size = 10;
  box.beginX = 20;
  box.endX = 190;
  box.ParseText(kRowText);
  const double t0 = cpuNow();
  for (ds.first(); !ds.eof(); ds.next())
    box.PrintToReport();
  const double t = cpuNow() - t0;
  *result = drawn(canvas);
  return t;
}

// The page layer alone: the same words, measured and placed by hand.
double pageLayerRun(DataSet& ds, const std::vector<QStringList>& words, Drawn* result)
{
  QorPageCanvas canvas;
  canvas.setMargins(10, 10, 10, 10);
  QorPageFont font;
  font.family = QStringLiteral("Times New Roman");
  font.size = 10;
  canvas.setFont(font);
  const double t0 = cpuNow();
  const double space = canvas.textWidth(QStringLiteral(" "));
  for (const QStringList& row : words) {
    double x = 20;
    for (const QString& word : row) {
      canvas.printLeft(word, x);
      x += canvas.textWidth(word) + space;
    }
    canvas.lineDown();
    if (canvas.y() >= canvas.bottomLimit())
      canvas.newPage();
  }
  const double t = cpuNow() - t0;
  *result = drawn(canvas);
  Q_UNUSED(ds);
  return t;
}

void BM_TextBoxRows(benchmark::State& state)
{
  const int rows = int(state.range(0));
  auto ds = master(rows);
  std::vector<QStringList> words;
  words.reserve(std::size_t(rows));
  for (ds->first(); !ds->eof(); ds->next())
    words.push_back({ds->field(0)->asString().split(QLatin1Char(' ')).first()});
  // The words the text box prints: the town's words, the count, "бр.", "по", the rate, "лв.".
  int i = 0;
  for (ds->first(); !ds->eof(); ds->next(), ++i) {
    words[std::size_t(i)] = ds->field(0)->asString().split(QLatin1Char(' '));
    words[std::size_t(i)] << ds->field(1)->asString() << QStringLiteral("бр.") << QStringLiteral("по")
                          << TPrintObj::FieldText(*ds->field(2)) << QStringLiteral("лв.");
  }
  double ours = 0;
  double alone = 0;
  bool first = true;
  for (auto _ : state) {
    Drawn a;
    Drawn b;
    const double t1 = textBoxRun(*ds, &a);
    const double t2 = pageLayerRun(*ds, words, &b);
    if (first) {
      check(a.texts == b.texts, "the number of words drawn");
      check(std::abs(a.sumX - b.sumX) < 1e-6 * a.texts && std::abs(a.sumY - b.sumY) < 1e-6 * a.texts,
            "the places of the words");
      first = false;
    }
    ours += t1;
    alone += t2;
    state.SetIterationTime(t1);
  }
  const double iterations = double(state.iterations());
  state.counters["rows_per_s"] = double(rows) * iterations / ours;
  state.counters["page_layer_rows_per_s"] = double(rows) * iterations / alone;
  state.counters["ratio"] = ours / alone;
}

BENCHMARK(BM_ExpandFiveCodes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TextBoxRows)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv, [] { QuietProcessing = true; });
}
