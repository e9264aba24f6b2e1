// The filling of an RTF blank of 40 placeholders (text, float, integer and
// date fields; plain, with arguments, in words and date parts) over 1 000
// and over 2 000 records, both in edit mode into the merged document and
// measured in the same run: twice the records must take at most 2.2 times
// as long (the benchmark reports an error otherwise), so the fill stays
// linear in the number of records.
#include "BenchSupport.h"
#include "BlankRun.h"
#include "MemDataSet.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QTextDocument>

#include <chrono>

namespace {

constexpr int Fields = 10;

// Fields T0..T9 text, F0..F9 float, I0..I9 integer, D0..D9 date.
void buildRecords(MemDataSet& records, int count)
{
  records.addField(QStringLiteral("RecID"), FieldType::Integer);
  for (int i = 0; i < Fields; ++i) {
    records.addField(QStringLiteral("T%1").arg(i), FieldType::String, 30);
    Field* f = records.addField(QStringLiteral("F%1").arg(i), FieldType::Float);
    f->displayFormat = QStringLiteral("0.00");
    f->setDisplayWidth(12);
    records.addField(QStringLiteral("I%1").arg(i), FieldType::Integer)->setDisplayWidth(8);
    records.addField(QStringLiteral("D%1").arg(i), FieldType::Date);
  }
  records.open();
  for (int r = 0; r < count; ++r) {
    records.append();
    records.field(0)->setAsInteger(r + 1);
    for (int i = 0; i < Fields; ++i) {
      records.fieldByName(QStringLiteral("T%1").arg(i))->setAsString(QStringLiteral("Текст %1-%2").arg(r).arg(i));
      records.fieldByName(QStringLiteral("F%1").arg(i))->setAsFloat(r * 1.25 + i);
      records.fieldByName(QStringLiteral("I%1").arg(i))->setAsInteger(r + i);
      records.fieldByName(QStringLiteral("D%1").arg(i))
          ->setAsDateTime(QDateTime(QDate(2025, 1, 1).addDays(r % 365 + i), QTime()));
    }
    records.post();
  }
}

// 40 placeholders over ten lines.
QString blankText()
{
  QString text = QStringLiteral("{FirmaName}, {$y$temDate}\n");
  for (int i = 0; i < Fields; ++i)
    text += QStringLiteral("Ред %1: {T%1[20;0]} {F%1} {WRD.I%1} {DML.D%1} {DY.D%1}\n").arg(i);
  return text;
}

double fillSeconds(const QTextDocument& blank, int count, int* filled)
{
  MemDataSet records;
  buildRecords(records, count);
  const QStringList fixed{QStringLiteral("Алфа"), QStringLiteral("01.01.2026")};
  TBlankRun run(blank, records, nullptr, fixed);
  const auto start = std::chrono::steady_clock::now();
  run.Run(false, true, false);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *filled = run.FilledCount();
  return seconds;
}

void BM_BlankFillIsLinearInRecords(benchmark::State& state)
{
  QTextDocument blank;
  blank.setPlainText(blankText());
  double small = 0, large = 0;
  for (auto _ : state) {
    int filledSmall = 0, filledLarge = 0;
    small += fillSeconds(blank, 1000, &filledSmall);
    large += fillSeconds(blank, 2000, &filledLarge);
    if (filledSmall != 1000 || filledLarge != 2000) {
      state.SkipWithError("not every record was filled");
      return;
    }
  }
  const double ratio = large / small;
  state.counters["ms_1000"] = 1000 * small / double(state.iterations());
  state.counters["ms_2000"] = 1000 * large / double(state.iterations());
  state.counters["ratio"] = ratio;
  if (ratio > 2.2)
    state.SkipWithError("2 000 records take more than 2.2 times the time of 1 000");
}
BENCHMARK(BM_BlankFillIsLinearInRecords)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv);
}
