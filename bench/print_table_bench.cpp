// The ruled Table element of a print description: a report of 20 000 rows of
// six columns (about 500 pages) whose page footer asks for the page count
// (two passes) onto the recording page canvas and into a PDF file (goal: at
// least 2 000 rows per second with the peak memory bounded), against the
// page layer alone drawing the same cells (six boxed tab cells and their
// texts a row, one pass) into a PDF (goal: at most 3 times as long, measured
// in the same run); and a table of 100 000 records of 20 number columns of
// which 18 are all zero and 99 records in 100 are all zero, printed with
// RemNullFields and RemNullRecords (goal: at least 100 000 records per
// second). The first iteration of each checks the pages, the cells and the
// columns and rows printed; the program stops when they are wrong.
#include "BenchSupport.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "PrintEditorUBlank.h"
#include "PrintStart.h"
#include "PrintTableAttributes.h"
#include "QorPage.h"
#include "QorPageRender.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

constexpr int kColumns = 6;
constexpr int kFontSize = 12;
constexpr int kMargin = 25; // mm, top and bottom

// Number, town, count, rate, amount and a note over rows rows.
std::unique_ptr<MemDataSet> rowsTable(int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("No"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Номер"));
  ds->addField(QStringLiteral("Town"), FieldType::WideString, 20)->setDisplayLabel(QStringLiteral("Град"));
  ds->addField(QStringLiteral("Count"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Брой"));
  Field* rate = ds->addField(QStringLiteral("Rate"), FieldType::Float);
  rate->setDisplayLabel(QStringLiteral("Ставка"));
  rate->displayFormat = QStringLiteral("0.000");
  Field* amount = ds->addField(QStringLiteral("Amount"), FieldType::Float);
  amount->setDisplayLabel(QStringLiteral("Сума"));
  amount->displayFormat = QStringLiteral("0.00");
  ds->addField(QStringLiteral("Note"), FieldType::WideString, 20)->setDisplayLabel(QStringLiteral("Бележка"));
  ds->open();
  ds->disableControls();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    ds->field(0)->setAsInteger(i);
    ds->field(1)->setAsString(i % 2 ? QStringLiteral("Пловдив") : QStringLiteral("Русе"));
    ds->field(2)->setAsInteger(i % 17);
    ds->field(3)->setAsFloat(i / 8.0);
    ds->field(4)->setAsFloat(i * 1.25);
    ds->field(5)->setAsString(QStringLiteral("ред %1").arg(i));
    ds->post();
  }
  ds->enableControls();
  ds->first();
  return ds;
}

// The Table element over "T": every field a column 25 mm wide, the heading on
// every page, the sums at the end and at each page's foot with carry-over.
QString tableElement(DataSet* ds, const std::function<void(TPrintTableAttributes&)>& set = {})
{
  TPrintTableAttributes table(ds);
  table.TableName = QStringLiteral("T");
  table.BeginX = 10;
  table.EndX = 190;
  table.Align = QStringLiteral("Left");
  table.PrintKind = 2;
  table.Font.Name = QStringLiteral("Courier New");
  table.Font.Size = kFontSize;
  table.Header = TPrintHeader{true, false, true, false, true};
  table.Footer.Print_SumRow = true;
  table.Footer.Print_SumRow_PageFooter = true;
  for (int i = 0; i < ds->fieldCount(); ++i) {
    TPrintField* column = table.AddField(ds->field(i));
    column->Width = 27;
    column->WordWrap = false;
    column->AgregatFunction = ds->field(i)->dataType() == FieldType::Float ? 1 : 0;
  }
  if (set)
    set(table);
  return table.SaveToXML();
}

std::unique_ptr<MemDataSet> oneRowMaster()
{
  auto master = std::make_unique<MemDataSet>();
  PrepareOneRowMaster(*master);
  return master;
}

// The cells of rows drawn by the page layer alone: a heading row, then each
// record as six boxed tab cells with their texts, a new page with the heading
// when the next row would pass the page's foot.
QorPageDocument cellsAlone(DataSet* ds)
{
  QorPageCanvas canvas;
  canvas.setMargins(0, kMargin, 0, kMargin);
  canvas.beginPages();
  canvas.setFont(QStringLiteral("Courier New"), kFontSize);
  canvas.clearTabs();
  for (int c = 0; c < kColumns; ++c) {
    QorPageTab tab;
    tab.pos = 10 + 27 * c;
    tab.width = 27;
    tab.margin = 1;
    tab.justify = ds->field(c)->dataType() == FieldType::WideString ? QorTextAlign::Left : QorTextAlign::Right;
    tab.sides = QorPageTab::AllSides;
    canvas.addTab(tab);
  }
  const auto heading = [&] {
    canvas.gotoXY(0, canvas.y());
    for (int c = 0; c < kColumns; ++c)
      canvas.printNextTab(ds->field(c)->displayLabel());
    canvas.lineDown();
  };
  canvas.gotoXY(0, canvas.y() + canvas.ascent());
  heading();
  for (ds->first(); !ds->eof(); ds->next()) {
    if (canvas.y() + canvas.lineHeight() > canvas.bottomLimit()) {
      canvas.newPage();
      canvas.gotoXY(0, canvas.y() + canvas.ascent());
      heading();
    }
    canvas.gotoXY(0, canvas.y());
    for (int c = 0; c < kColumns; ++c)
      canvas.printNextTab(TPrintObj::FieldText(*ds->field(c)));
    canvas.lineDown();
  }
  canvas.endPages();
  return canvas.document();
}

// The texts of a page, in order.
QStringList pageTexts(const QorPageData& page)
{
  QStringList texts;
  for (const QorPageOp& op : page.texts())
    texts << op.text;
  return texts;
}

void BM_TableReportToPdf(benchmark::State& state)
{
  const int rows = int(state.range(0));
  QTemporaryDir folder;
  auto ds = rowsTable(rows);
  auto master = oneRowMaster();
  const TNamedTables tables{{QStringLiteral("T"), ds.get()}};
  const QString file = folder.path() + QStringLiteral("/table.pdf");
  const QString description =
      QStringLiteral("<Print ActionType=\"2\" BlankSaveFileType=\"3\" MultiFile=\"False\" FixedPath=\"True\" "
                     "Path=\"%1\" MarginTop=\"%3\" MarginBottom=\"%3\" PageFooterHeight=\"10\">%2"
                     "<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\" PrintKind=\"PageFooter\">"
                     "лист V.CurrPage.V от V.PageCount.V</TextBox></Print>")
          .arg(file, tableElement(ds.get()), QString::number(kMargin));
  double ours = 0;
  double alone = 0;
  long peak = 0;
  int made = 0;
  bool first = true;
  for (auto _ : state) {
    BenchSupport::resetPeakKb();
    const long before = BenchSupport::peakKb();
    const double t0 = cpuNow();
    TPrintStart run(master.get(), master.get(), tables, description, QString());
    check(run.Execute(0), "the run");
    const double t1 = cpuNow() - t0;
    peak = std::max(peak, BenchSupport::peakKb() - before);
    made = run.pages.pageCount();
    const double t2 = cpuNow();
    const QorPageDocument cells = cellsAlone(ds.get());
    check(QorWritePdf(cells, folder.path() + QStringLiteral("/alone.pdf")), "the PDF alone");
    alone += cpuNow() - t2;
    if (first) {
      const QStringList firstPage = pageTexts(run.pages.pages.first());
      const QStringList lastPage = pageTexts(run.pages.pages.last());
      check(firstPage.contains(QStringLiteral("Пловдив")) && firstPage.contains(QStringLiteral("1.25")),
            "the first row on the first page");
      check(lastPage.contains(QStringLiteral("ред")) && lastPage.contains(QString::number(rows)), "the last row");
      check(lastPage.contains(QStringLiteral("%1").arg(made)), "the page count in the footer");
      check(QFileInfo(file).size() > 0, "the PDF file");
      check(cells.pageCount() >= made / 2, "the page layer's pages");
      first = false;
    }
    ours += t1;
    state.SetIterationTime(t1);
  }
  if (made < 400)
    std::fprintf(stderr, "pages made: %d\n", made);
  check(made >= 400, "about 500 pages");
  const double iterations = double(state.iterations());
  state.counters["pages"] = made;
  state.counters["rows_per_s"] = double(rows) * iterations / ours;
  state.counters["ratio"] = ours / alone;
  state.counters["peak_MB"] = double(peak) / 1024.0;
  check(peak < 1024L * 1024L, "the peak memory stays under 1 GB");
}

// 20 number columns: 0 and 1 hold values in every hundredth record, the
// other 18 are zero throughout.
std::unique_ptr<MemDataSet> mostlyZero(int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  for (int c = 0; c < 20; ++c)
    ds->addField(QStringLiteral("N%1").arg(c), c % 2 ? FieldType::Float : FieldType::Integer);
  ds->open();
  ds->disableControls();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    const bool filled = i % 100 == 0;
    for (int c = 0; c < 20; ++c) {
      if (c % 2)
        ds->field(c)->setAsFloat(filled && c < 2 ? i * 0.5 : 0.0);
      else
        ds->field(c)->setAsInteger(filled && c < 2 ? i : 0);
    }
    ds->post();
  }
  ds->enableControls();
  ds->first();
  return ds;
}

void BM_RemoveEmptyColumnsAndRecords(benchmark::State& state)
{
  const int rows = int(state.range(0));
  auto ds = mostlyZero(rows);
  auto master = oneRowMaster();
  TNamedTables tables{{QStringLiteral("T"), ds.get()}};
  const QString description =
      QStringLiteral("<Print MarginTop=\"10\" MarginBottom=\"10\">%1</Print>")
          .arg(tableElement(ds.get(), [](TPrintTableAttributes& t) {
            t.Header.Print_Antetka_Number = true;
            t.Footer.Print_SumRow_PageFooter = false;
            t.Header.Print_Prenos = false;
            for (auto& column : t.Fields)
              column->Width = 8;
            t.Rows.RemNullFields = true;
            t.Rows.RemNullRecords = true;
          }));
  double total = 0;
  bool first = true;
  for (auto _ : state) {
    const double t0 = cpuNow();
    QorPageCanvas canvas;
    TPrintData document(master.get(), master.get(), &tables, &canvas);
    check(document.LoadDescription(description), "the description");
    canvas.beginPages();
    document.PrintToReport();
    canvas.endPages();
    const double t = cpuNow() - t0;
    if (first) {
      const QStringList firstPage = pageTexts(canvas.document().pages.first());
      check(firstPage.contains(QStringLiteral("N1")) && !firstPage.contains(QStringLiteral("N2")),
            "only the two filled columns");
      check(firstPage.contains(QStringLiteral("100")) && !firstPage.contains(QStringLiteral("99")),
            "the empty records left out");
      check(firstPage.contains(QStringLiteral("1")) && firstPage.contains(QStringLiteral("2")) &&
                !firstPage.contains(QStringLiteral("3")),
            "the number row counts the columns left");
      first = false;
    }
    total += t;
    state.SetIterationTime(t);
  }
  state.counters["records_per_s"] = double(rows) * double(state.iterations()) / total;
}

BENCHMARK(BM_TableReportToPdf)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RemoveEmptyColumnsAndRecords)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv, [] { QuietProcessing = true; });
}
