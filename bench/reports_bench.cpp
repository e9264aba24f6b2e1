// Calculated fields of a user report over 100 000 rows, against the formula
// interpreter alone executing the same program 100 000 times with its words
// answered from an array (as formula_bench does). Both are measured in the
// same run; the report's calculation must reach at least a third of the
// interpreter's rate (the benchmark fails with an error otherwise).
//
// The run of a report (conditions, order and totals; then grouping) over
// 200 000 rows of 10 fields, against MemDataSet::sortBy alone sorting the
// same rows by the same fields in the same run: the run must reach at least
// half the sort's rate, the grouped run must take at most twice its time.
//
// The text outputs over 100 000 rows of 8 fields, each against its base in
// the same run: the text table at no less than half the rate of a plain loop
// joining the same cell texts with "|"; the paged text within 1.5 times the
// text table; the printed report within twice the page layer alone drawing
// the same lines.
//
// The spreadsheet export of 100 000 rows of 10 fields within 1.5 times the
// spreadsheet writer alone writing the same cells; the text-file lines at no
// less than half the rate of the text table over the same rows.
#include "BenchSupport.h"
#include "DataSetFormat.h"
#include "ExpressionCalc.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "PagedText.h"
#include "ReportPageSetup.h"
#include "ReportRun.h"
#include "ReportTextTable.h"
#include "dxfExplorer.h"
#include "GlobalUFiles.h"
#include "QorSpreadsheetWriter.h"
#include "ReportProgress.h"
#include "TExcelExp.h"
#include "TextFileLines.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int Rows = 100000;
const QString Formula = QStringLiteral("F.A.F + F.B.F * 2 - F.C.F / 4 + F.D.F * 3");

double value(int row, int column)
{
  switch (column) {
  case 0: return (row % 1000) * 0.01;
  case 1: return (row % 37) - 18.5;
  case 2: return (row % 101) * 0.25;
  default: return row % 9;
  }
}

double secondsOf(const std::function<void()>& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CalculatedFieldsAgainstInterpreter(benchmark::State& state)
{
  static const char* names[4] = {"A", "B", "C", "D"};
  MemDataSet input;
  MemDataSet structure;
  structure.addField(QStringLiteral("RecID"), FieldType::AutoInc);
  for (const char* name : names) {
    input.addField(QLatin1String(name), FieldType::Float);
    structure.addField(QLatin1String(name), FieldType::Float);
  }
  structure.addField(QStringLiteral("Total"), FieldType::Float)->constraintMessage = Formula;
  input.open();
  std::vector<std::array<double, 4>> rows(Rows);
  double direct = 0;
  for (int r = 0; r < Rows; ++r) {
    input.append();
    for (int c = 0; c < 4; ++c) {
      rows[std::size_t(r)][std::size_t(c)] = value(r, c);
      input.field(c)->setAsFloat(value(r, c));
    }
    input.post();
    direct += value(r, 0) + value(r, 1) * 2 - value(r, 2) / 4 + value(r, 3) * 3;
  }

  // One untimed run first: the process's first result table of this size
  // faults its fresh memory in page by page (about twice the warm run on this
  // machine); the figures are those of the runs after it.
  TExpressionCalc().Calculate(input, structure);
  double calcSeconds = 0, interpreterSeconds = 0;
  for (auto _ : state) {
    double sum = 0;
    calcSeconds += secondsOf([&] {
      TExpressionCalc calc;
      auto result = calc.Calculate(input, structure);
      Field* total = result->fieldByName(QStringLiteral("Total"));
      for (result->first(); !result->eof(); result->next())
        sum += total->asFloat();
    });
    if (std::fabs(sum - direct) > 1e-6 * std::fabs(direct)) {
      state.SkipWithError("the calculated fields differ from the direct sum");
      return;
    }

    TdxfExpressionExplorer ex(TExpressionScanner::ReportsLibrary);
    ex.SetDecimalSeparator(QLatin1Char('.'));
    const std::array<double, 4>* current = nullptr;
    ex.OnWordValue = [&](TdxfExpressionExplorer*, int, const QString& word, double& v) {
      v = (*current)[std::size_t(word.at(2).unicode() - u'A')];
      return true;
    };
    ex.SetExpressions({TExpressionCalc::RemoveReferenceEnds(Formula)});
    double check = 0;
    interpreterSeconds += secondsOf([&] {
      for (const auto& row : rows) {
        current = &row;
        ex.Execute();
        check += ex.GetResult();
      }
    });
    benchmark::DoNotOptimize(check);
  }
  const double calcRate = Rows * double(state.iterations()) / calcSeconds;
  const double interpreterRate = Rows * double(state.iterations()) / interpreterSeconds;
  state.counters["calculated rows/s"] = calcRate;
  state.counters["interpreter runs/s"] = interpreterRate;
  state.counters["ratio"] = calcRate / interpreterRate;
  std::fprintf(stderr, "calculated rows/s %.0f, interpreter runs/s %.0f, ratio %.3f\n", calcRate, interpreterRate,
               calcRate / interpreterRate);
  if (calcRate * 3 < interpreterRate)
    state.SkipWithError("calculated fields run below a third of the interpreter's rate");
}

BENCHMARK(BM_CalculatedFieldsAgainstInterpreter)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int RunRows = 200000;

// Ten definitions: Kind, Name, Town (texts), Qty (summed integer), Price,
// Amount (floats), Day (date), Code, Year (integers), Note (text).
void describe(TSprDescription& d, bool grouped)
{
  const struct {
    const char* name;
    int type;
    bool sum;
  } defs[] = {{"Kind", 7, false}, {"Name", 7, false}, {"Town", 7, false}, {"Qty", 4, true}, {"Price", 10, false},
              {"Amount", 10, true}, {"Day", 5, false}, {"Code", 4, false}, {"Year", 4, false}, {"Note", 7, false}};
  for (const auto& def : defs) {
    auto f = std::make_unique<TFieldRef>();
    f->Name = QLatin1String(def.name);
    f->FieldType = def.type;
    f->Width = 20;
    f->Visible = true;
    f->Number = d.Fields.Count() + 1;
    f->Tag = def.sum ? -f->Number : f->Number;
    d.Fields.Add(std::move(f));
  }
  auto condition = [&](const char* field, int op, const char* value) {
    auto c = std::make_unique<TCondition>();
    if (field)
      c->SetField(d.Fields.FindByFieldName(QLatin1String(field)));
    c->Operator = op;
    if (value)
      c->Value = QString::fromUtf8(value);
    d.Conditions.Add(std::move(c));
  };
  condition("Qty", 2, "10");
  condition(nullptr, 7, nullptr);
  condition("Kind", 4, "X");
  if (grouped) {
    auto g = std::make_unique<TGroupBy>();
    g->SetField(d.Fields.FindByFieldName(QStringLiteral("Town")));
    d.GroupBy.Add(std::move(g));
    auto c = std::make_unique<TSprTables>();
    c->Kind = 1;
    c->TableFieldNameForFmla = QStringLiteral("Total");
    c->SetField(d.Fields.FindByFieldName(QStringLiteral("Amount")));
    d.TableColumns.Add(std::move(c));
  }
  for (const char* name : {"Name", "Day"}) {
    auto o = std::make_unique<TOrderBy>();
    o->SetField(d.Fields.FindByFieldName(QLatin1String(name)));
    o->Ascending = name[0] == 'N';
    d.OrderBy.Add(std::move(o));
  }
  d.RebuildResultTable();
}

void fillSource(MemDataSet& source)
{
  const FieldType types[] = {FieldType::String,  FieldType::String, FieldType::String, FieldType::Integer,
                             FieldType::Float,   FieldType::Float,  FieldType::DateTime, FieldType::Integer,
                             FieldType::Integer, FieldType::String};
  const char* names[] = {"Kind", "Name", "Town", "Qty", "Price", "Amount", "Day", "Code", "Year", "Note"};
  for (int i = 0; i < 10; ++i)
    source.addField(QLatin1String(names[i]), types[i], types[i] == FieldType::String ? 20 : 0);
  source.open();
  const QDate start(2020, 1, 1);
  for (int r = 0; r < RunRows; ++r) {
    source.append();
    source.field(0)->setAsString(QString(QChar(u'A' + r % 24)));
    source.field(1)->setAsString(QStringLiteral("Име %1").arg((r * 7919) % 100003));
    source.field(2)->setAsString(QStringLiteral("Град %1").arg(r % 250));
    source.field(3)->setAsInteger(r % 50);
    source.field(4)->setAsFloat((r % 1000) * 0.25);
    source.field(5)->setAsFloat((r % 313) * 1.5);
    source.field(6)->setAsDateTime(QDateTime(start.addDays(r % 1500), QTime(0, 0)));
    source.field(7)->setAsInteger(r);
    source.field(8)->setAsInteger(2000 + r % 25);
    source.field(9)->setAsString(QStringLiteral("Бележка"));
    source.post();
  }
}

// The run of one description against the sort of the same rows.
void runAgainstSort(benchmark::State& state, bool grouped)
{
  MemDataSet source;
  fillSource(source);
  // One untimed run and sort first: the process's first tables of this size
  // fault their fresh memory in page by page (the first sort takes several
  // times the later ones); the figures are those of the runs after them.
  {
    TSprDescription d;
    describe(d, grouped);
    TRepDog().RunDescription(d, source);
    source.sortBy(QStringLiteral("Name;Day:D"));
    source.sortBy(QString());
  }
  double runSeconds = 0, sortSeconds = 0;
  for (auto _ : state) {
    TSprDescription d;
    describe(d, grouped);
    bool ok = false;
    runSeconds += secondsOf([&] { ok = TRepDog().RunDescription(d, source); });
    const int expected = grouped ? 250 + 1 : RunRows * 39 / 50 * 23 / 24;
    if (!ok || std::abs(d.ResultTable()->recordCount() - expected) > RunRows / 100) {
      state.SkipWithError("the run gave an unexpected number of rows");
      return;
    }
    source.sortBy(QString());
    sortSeconds += secondsOf([&] { source.sortBy(QStringLiteral("Name;Day:D")); });
    benchmark::DoNotOptimize(source.recordCount());
    source.sortBy(QString());
  }
  const double ratio = runSeconds / sortSeconds;
  state.counters["run_ms"] = 1000 * runSeconds / double(state.iterations());
  state.counters["sort_ms"] = 1000 * sortSeconds / double(state.iterations());
  state.counters["run/sort"] = ratio;
  std::fprintf(stderr, "%s: run %.1f ms, sort %.1f ms, run/sort %.2f\n", grouped ? "grouped" : "ordered",
               1000 * runSeconds / double(state.iterations()), 1000 * sortSeconds / double(state.iterations()), ratio);
  if (ratio > 2)
    state.SkipWithError(grouped ? "the grouped run takes more than twice the sort"
                                : "the run goes at less than half the sort's rate");
}

void BM_ReportRunAgainstSort(benchmark::State& state) { runAgainstSort(state, false); }
void BM_GroupedRunAgainstSort(benchmark::State& state) { runAgainstSort(state, true); }

BENCHMARK(BM_ReportRunAgainstSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupedRunAgainstSort)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int TextRows = 100000;

// Name, Town, Kind, Note (texts), Qty, Code (integers), Price, Amount
// (floats "0.00", Amount summed); with dayAndRate also Day (date) and Rate
// (float "0.000").
void fillTextSource(MemDataSet& d, bool dayAndRate = false)
{
  const FieldType types[] = {FieldType::String,  FieldType::String,  FieldType::String, FieldType::String,
                             FieldType::Integer, FieldType::Integer, FieldType::Float,  FieldType::Float};
  const char* names[] = {"Name", "Town", "Kind", "Note", "Qty", "Code", "Price", "Amount"};
  const int widths[] = {20, 12, 3, 10, 5, 8, 10, 12};
  for (int i = 0; i < 8; ++i) {
    Field* f = d.addField(QLatin1String(names[i]), types[i], types[i] == FieldType::String ? 30 : 0);
    f->setDisplayWidth(widths[i]);
    if (types[i] == FieldType::Float)
      f->displayFormat = QStringLiteral("0.00");
  }
  d.field(7)->tag = -1;
  if (dayAndRate) {
    d.addField(QStringLiteral("Day"), FieldType::Date)->displayFormat = QStringLiteral("dd.mm.yyyy");
    d.addField(QStringLiteral("Rate"), FieldType::Float)->displayFormat = QStringLiteral("0.000");
  }
  d.open();
  for (int r = 0; r < TextRows; ++r) {
    d.append();
    d.field(0)->setAsString(QStringLiteral("Име %1").arg((r * 7919) % 100003));
    d.field(1)->setAsString(QStringLiteral("Град %1").arg(r % 250));
    d.field(2)->setAsString(QString(QChar(u'A' + r % 24)));
    d.field(3)->setAsString(QStringLiteral("Бележка"));
    d.field(4)->setAsInteger(r % 50);
    d.field(5)->setAsInteger(r);
    d.field(6)->setAsFloat((r % 1000) * 0.25);
    d.field(7)->setAsFloat((r % 313) * 1.5);
    if (dayAndRate) {
      d.field(8)->setValue(QDate(2026, 1, 1).addDays(r % 365));
      d.field(9)->setAsFloat(r * 0.001);
    }
    d.post();
  }
}

// The cell texts joined with "|", one line per row: the base of the text table.
double plainJoinSeconds(DataSet& d)
{
  return secondsOf([&] {
    QStringList lines;
    lines.reserve(d.recordCount());
    for (d.first(); !d.eof(); d.next()) {
      QString line;
      for (int i = 0; i < d.fieldCount(); ++i) {
        const Field* f = d.field(i);
        line += QLatin1Char('|');
        line += f->dataType() == FieldType::Float ? FieldDisplayText(*f) : f->asString();
      }
      lines << line;
    }
    benchmark::DoNotOptimize(lines.size());
  });
}

void report(benchmark::State& state, const char* what, const char* base, double seconds, double baseSeconds,
            double limit, const char* error)
{
  const double ratio = seconds / baseSeconds;
  state.counters["ms"] = 1000 * seconds / double(state.iterations());
  state.counters["base_ms"] = 1000 * baseSeconds / double(state.iterations());
  state.counters["ratio"] = ratio;
  std::fprintf(stderr, "%s %.1f ms, %s %.1f ms, ratio %.2f\n", what, 1000 * seconds / double(state.iterations()), base,
               1000 * baseSeconds / double(state.iterations()), ratio);
  if (ratio > limit)
    state.SkipWithError(error);
}

void BM_TextTableAgainstPlainJoin(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d);
  double tableSeconds = 0, joinSeconds = 0;
  for (auto _ : state) {
    QStringList lines;
    tableSeconds += secondsOf([&] { RenderTextTable(lines, d, nullptr, nullptr, {}); });
    if (lines.size() != TextRows + 4) {
      state.SkipWithError("the text table has an unexpected number of lines");
      return;
    }
    joinSeconds += plainJoinSeconds(d);
  }
  report(state, "text table", "plain join", tableSeconds, joinSeconds, 2,
         "the text table goes at less than half the rate of the plain join");
}

void BM_PagedTextAgainstTextTable(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d);
  PagedTextSettings s;
  s.formatExit = true;
  s.rowCount = 60;
  s.sumRed = true;
  s.beginSumRed = true;
  s.endPages = true;
  s.endFromPages = true;
  double pagedSeconds = 0, tableSeconds = 0;
  for (auto _ : state) {
    QStringList paged, table;
    pagedSeconds += secondsOf([&] { MakeFormattedText(paged, d, {}, {}, s); });
    tableSeconds += secondsOf([&] { RenderTextTable(table, d, nullptr, nullptr, {}); });
    if (paged.size() < TextRows) {
      state.SkipWithError("the paged text is short");
      return;
    }
  }
  report(state, "paged text", "text table", pagedSeconds, tableSeconds, 1.5,
         "the paged text takes more than 1.5 times the text table");
}

void BM_PrintedReportAgainstPageLayer(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d);
  QStringList lines;
  RenderTextTable(lines, d, nullptr, nullptr, {});
  const ReportPageSetup setup;
  double reportSeconds = 0, layerSeconds = 0;
  for (auto _ : state) {
    int pages = 0;
    reportSeconds += secondsOf([&] { pages = PrintTextReport(lines, setup).pageCount(); });
    layerSeconds += secondsOf([&] {
      QorPageCanvas c;
      c.setOrientation(QPageLayout::Landscape);
      c.setMargins(8, 10, 20, 10);
      c.setFont(QStringLiteral("Courier New"), 8);
      double y = 10 + c.ascent();
      for (const QString& line : lines) {
        if (y > 200) {
          c.newPage();
          y = 10 + c.ascent();
        }
        c.setY(y);
        c.printLeft(line, 8);
        y += 17 * 25.4 / 96;
      }
      benchmark::DoNotOptimize(c.pageCount());
    });
    if (pages < lines.size() / 45) {
      state.SkipWithError("the printed report has too few pages");
      return;
    }
  }
  report(state, "printed report", "page layer", reportSeconds, layerSeconds, 2,
         "the printed report takes more than twice the page layer alone");
}

BENCHMARK(BM_TextTableAgainstPlainJoin)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PagedTextAgainstTextTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintedReportAgainstPageLayer)->Unit(benchmark::kMillisecond)->Iterations(2);

// The progress of a spreadsheet export without a window.
class SilentProgress : public ReportProgress {
public:
  void setPercent(int) override {}
};

void BM_ExcelExportAgainstWriterAlone(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d, true);
  QTemporaryDir folder;
  SetExportFolder(folder.path());
  SetOpenUrlHook([](const QString&) { return true; });
  double exportSeconds = 0, writerSeconds = 0;
  for (auto _ : state) {
    SilentProgress progress;
    QString path;
    exportSeconds += secondsOf([&] {
      TExcelExp exp(&d, nullptr, nullptr, TExcelExp::Excel);
      exp.Progress = &progress;
      path = exp.Execute();
    });
    if (path.isEmpty()) {
      state.SkipWithError("the export wrote nothing");
      return;
    }
    QFile::remove(path);
    // The same cells, kinds and column formats through the writer alone.
    writerSeconds += secondsOf([&] {
      QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, QStringLiteral("bench"));
      const QString alone = QDir(folder.path()).filePath(QStringLiteral("alone.xlsx"));
      w.open(alone, d.recordCount() + 1);
      w.addSheet(QStringLiteral("Sheet1"));
      std::vector<int> styles;
      for (int c = 0; c < d.fieldCount(); ++c)
        styles.push_back(w.addStyle({.thinBorder = true, .numberFormat = d.field(c)->displayFormat}));
      for (int c = 0; c < d.fieldCount(); ++c)
        w.writeString(1, c + 1, d.field(c)->displayLabel(), styles[c]);
      for (int rec = 0; rec < d.recordCount(); ++rec)
        for (int c = 0; c < d.fieldCount(); ++c) {
          const Field* f = d.field(c);
          const QVariant v = d.valueAt(rec, f);
          if (f->dataType() == FieldType::Date)
            w.writeDateTime(rec + 2, c + 1, v.toDateTime(), styles[c]);
          else if (isNumericType(f->dataType()))
            w.writeNumber(rec + 2, c + 1, v.toDouble(), styles[c]);
          else
            w.writeString(rec + 2, c + 1, v.toString(), styles[c]);
        }
      w.finish();
      QFile::remove(alone);
    });
  }
  SetOpenUrlHook(nullptr);
  SetExportFolder(QString());
  report(state, "spreadsheet export", "writer alone", exportSeconds, writerSeconds, 1.5,
         "the spreadsheet export takes more than 1.5 times the writer alone");
}

void BM_TextFileLinesAgainstTextTable(benchmark::State& state)
{
  MemDataSet d;
  fillTextSource(d);
  TSprDescription description;
  description.Tunes.SetValue(QStringLiteral("FixedLength"), -1);
  description.Tunes.SetValue(QStringLiteral("WithSeparators"), -1);
  description.Tunes.SetValue(QStringLiteral("TextSeparator"), QStringLiteral(";"));
  double fileSeconds = 0, tableSeconds = 0;
  for (auto _ : state) {
    QStringList lines, table;
    fileSeconds += secondsOf([&] { BuildTextFileLines(d, description, lines); });
    tableSeconds += secondsOf([&] { RenderTextTable(table, d, nullptr, nullptr, {}); });
    if (lines.size() != TextRows) {
      state.SkipWithError("the text file has an unexpected number of lines");
      return;
    }
  }
  report(state, "text-file lines", "text table", fileSeconds, tableSeconds, 2,
         "the text-file lines go at less than half the rate of the text table");
}

BENCHMARK(BM_ExcelExportAgainstWriterAlone)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TextFileLinesAgainstTextTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Offscreen: the printed report measures its text with the page layer's fonts.
int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
