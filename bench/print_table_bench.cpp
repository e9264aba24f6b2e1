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
#include "PdfTextSupport.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "PrintEditorUBlank.h"
#include "PrintStart.h"
#include "PrintTableAttributes.h"
#include "QorPage.h"
#include "QorPageRender.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <memory>

#include <sys/resource.h>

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
QString tableElement(DataSet* ds, const std::function<void(TPrintTableAttributes&)>& set = {}, int fontSize = kFontSize)
{
  TPrintTableAttributes table(ds);
  table.TableName = QStringLiteral("T");
  table.BeginX = 10;
  table.EndX = 190;
  table.Align = QStringLiteral("Left");
  table.PrintKind = 2;
  table.Font.Name = QStringLiteral("Courier New");
  table.Font.Size = fontSize;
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

// The print run against Qt's PDF writer alone: a description of one ruled
// Table element (six framed columns, the heading and the carry-over on every
// page, page sums and the sum at the end; Courier New 9, margins 11 mm) over
// 12 768 rows, 200 pages, run through the print start into a PDF file, and
// the same recorded pages drawn with plain QPainter calls on a QPdfWriter.
constexpr int kPlainRows = 12768;
constexpr int kPlainPages = 200;
constexpr int kPlainFontSize = 10;
constexpr int kPlainMargin = 12; // mm, top and bottom
constexpr int kPdfDpi = 1200;
constexpr int kPeopleRows = 12580;

// The recorded pages drawn as a plain program draws them: one black
// hairline pen for texts and frames, the font set when it changes, each text
// at its place, each box a rectangle (the sides it has as lines).
void plainPdf(const QorPageDocument& pages, const QString& file)
{
  QPdfWriter writer(file);
  writer.setCreator(QStringLiteral("Harvane"));
  writer.setResolution(kPdfDpi);
  const double k = kPdfDpi / 25.4;
  QPainter painter;
  for (int i = 0; i < pages.pageCount(); ++i) {
    const QorPageData& page = pages.pages.at(i);
    writer.setPageSize(QPageSize(page.size, QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    if (i == 0)
      check(painter.begin(&writer), "the plain PDF begun");
    else
      writer.newPage();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    QorPageFont font;
    bool fontSet = false;
    for (const QorPageOp& op : page.ops) {
      if (op.kind == QorPageOp::Kind::Text) {
        if (!fontSet || !(op.font() == font)) {
          font = op.font();
          fontSet = true;
          painter.setFont(QorPageMetrics::qfont(font));
        }
        painter.drawText(QPointF(op.left() * k, op.y * k), op.text);
        continue;
      }
      check(op.kind == QorPageOp::Kind::Box, "only texts and boxes on the pages");
      const QRectF rect = op.rect();
      const QorPageOp::Sides& sides = op.sides();
      const QRectF r(rect.left() * k, rect.top() * k, rect.width() * k, rect.height() * k);
      if (sides[0] && sides[1] && sides[2] && sides[3]) {
        painter.drawRect(r);
        continue;
      }
      if (sides[QorPageOp::Left])
        painter.drawLine(r.bottomLeft(), r.topLeft());
      if (sides[QorPageOp::Top])
        painter.drawLine(r.topLeft(), r.topRight());
      if (sides[QorPageOp::Right])
        painter.drawLine(r.topRight(), r.bottomRight());
      if (sides[QorPageOp::Bottom])
        painter.drawLine(r.bottomRight(), r.bottomLeft());
    }
  }
  painter.end();
}

// Both PDFs hold the recorded pages: as many pages, and on each the words
// drawn on it (sorted: the reading order of a PDF need not be the order of
// drawing). Also checks that the pages hold only black texts and black solid
// hairline frames, which the plain drawing assumes.
void compareRunWithPlain(const QorPageDocument& pages, const QString& ours, const QString& plain)
{
  using PdfTextSupport::sortedWords;
  const QStringList oursText = PdfTextSupport::pdfPageTexts(ours);
  const QStringList plainText = PdfTextSupport::pdfPageTexts(plain);
  bool same = oursText.size() == pages.pageCount() && plainText.size() == pages.pageCount();
  if (!same)
    std::fprintf(stderr, "pages: recorded %d, run's PDF %lld, plain PDF %lld\n", pages.pageCount(),
                 static_cast<long long>(oursText.size()), static_cast<long long>(plainText.size()));
  for (int i = 0; same && i < pages.pageCount(); ++i) {
    QString drawn;
    for (const QorPageOp& op : pages.pages.at(i).ops) {
      if (op.kind == QorPageOp::Kind::Text) {
        drawn += op.text + QLatin1Char(' ');
        same = same && op.font().color == QColor(Qt::black) && op.align != QorTextAlign::Block;
      } else {
        for (const auto& side : op.sides())
          same = same && (!side || (side->drawnColor() == QColor(Qt::black) && side->style == Qt::SolidLine &&
                                    side->width <= 1 && !side->insideFrame));
        same = same && op.shade() == 0 && op.brush().style == Qt::NoBrush;
      }
    }
    const QStringList words = sortedWords(drawn);
    if (sortedWords(oursText.at(i)) != words || sortedWords(plainText.at(i)) != words) {
      std::fprintf(stderr, "page %d differs:\nrun:   %s\nplain: %s\ndrawn: %s\n", i + 1,
                   sortedWords(oursText.at(i)).join(QLatin1Char(' ')).left(300).toUtf8().constData(),
                   sortedWords(plainText.at(i)).join(QLatin1Char(' ')).left(300).toUtf8().constData(),
                   words.join(QLatin1Char(' ')).left(300).toUtf8().constData());
      same = false;
    }
  }
  if (!same) {
    std::fprintf(stderr, "\nRESULTS DIFFER\n");
    std::abort();
  }
}

// The people of a payroll: number, name, personal identifier, department,
// amount ("0.00") and date ("dd.mm.yyyy") over rows rows.
std::unique_ptr<MemDataSet> peopleTable(int rows)
{
  static const char16_t* const names[] = {u"Иван Петров Иванов", u"Мария Георгиева", u"Петър Димитров Стоянов",
                                          u"Елена Николова", u"Георги Тодоров Ангелов", u"Йорданка Василева"};
  static const char16_t* const departments[] = {u"Счетоводство", u"Производство", u"Търговски отдел", u"Склад",
                                                u"Администрация"};
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("No"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Номер"));
  ds->addField(QStringLiteral("Name"), FieldType::WideString, 40)->setDisplayLabel(QStringLiteral("Име"));
  ds->addField(QStringLiteral("Egn"), FieldType::WideString, 10)->setDisplayLabel(QStringLiteral("ЕГН"));
  ds->addField(QStringLiteral("Dept"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Отдел"));
  Field* amount = ds->addField(QStringLiteral("Amount"), FieldType::Float);
  amount->setDisplayLabel(QStringLiteral("Сума"));
  amount->displayFormat = QStringLiteral("0.00");
  Field* day = ds->addField(QStringLiteral("Day"), FieldType::Date);
  day->setDisplayLabel(QStringLiteral("Дата"));
  day->displayFormat = QStringLiteral("dd.mm.yyyy");
  ds->open();
  ds->disableControls();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    ds->field(0)->setAsInteger(i);
    ds->field(1)->setAsString(QString::fromUtf16(names[(i * 7) % 6]));
    ds->field(2)->setAsString(QStringLiteral("%1").arg(7501010000LL + (i * 7919LL) % 100000, 10, 10, QLatin1Char('0')));
    ds->field(3)->setAsString(QString::fromUtf16(departments[i % 5]));
    ds->field(4)->setAsFloat((i % 4001) * 3.17);
    ds->field(5)->setValue(QDate(2026, 1, 1).addDays(i % 365));
    ds->post();
  }
  ds->enableControls();
  ds->first();
  return ds;
}

// Minor page faults of this thread so far: memory touched for the first time.
long minorFaults()
{
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// One ruled table over ds in fontName run through the print start against
// the same recorded pages drawn by plain QPdfWriter calls (see above).
void tableRunAgainstPlainPdf(benchmark::State& state, DataSet* ds, const QString& fontName)
{
  QTemporaryDir folder;
  auto master = oneRowMaster();
  const TNamedTables tables{{QStringLiteral("T"), ds}};
  const QString file = folder.path() + QStringLiteral("/run.pdf");
  const QString plainFile = folder.path() + QStringLiteral("/plain.pdf");
  const QString layerFile = folder.path() + QStringLiteral("/layer.pdf");
  const QString description =
      QStringLiteral("<Print ActionType=\"2\" BlankSaveFileType=\"3\" MultiFile=\"False\" FixedPath=\"True\" "
                     "Path=\"%1\" MarginTop=\"%3\" MarginBottom=\"%3\">%2</Print>")
          .arg(file,
               tableElement(
                   ds, [&](TPrintTableAttributes& t) { t.Font.Name = fontName; }, kPlainFontSize),
               QString::number(kPlainMargin));
  {
    // What the process does once for both sides comes first, untimed: the
    // font system finds and loads the table's font, the PDF writer starts.
    QorPageCanvas warm;
    warm.setFont(fontName, kPlainFontSize);
    warm.gotoXY(20, 20);
    warm.print(QStringLiteral("Номер 0.125"));
    warm.rectangle(10, 10, 50, 30);
    plainPdf(warm.document(), plainFile);
  }
  double ours = 0;
  double plain = 0;
  double layer = 0;
  double firstRun = 0;
  double firstPlain = 0;
  long faults = 0;
  long firstFaults = 0;
  bool first = true;
  for (auto _ : state) {
    const long f0 = minorFaults();
    const double t0 = cpuNow();
    TPrintStart run(master.get(), master.get(), tables, description, QString());
    check(run.Execute(0), "the run");
    const double t1 = cpuNow();
    const long runFaults = minorFaults() - f0;
    plainPdf(run.pages, plainFile);
    const double t2 = cpuNow();
    // The page layer's own PDF writing of the same pages, for the share of
    // the recording in the run.
    check(QorWritePdf(run.pages, layerFile), "the pages written by the page layer");
    const double t3 = cpuNow();
    if (first) {
      if (run.pages.pageCount() != kPlainPages)
        std::fprintf(stderr, "pages made: %d\n", run.pages.pageCount());
      check(run.pages.pageCount() == kPlainPages, "200 pages");
      compareRunWithPlain(run.pages, file, plainFile);
      // The run's PDF kept where KEEP_RUN_PDF names, to compare the files of
      // two builds byte for byte.
      if (qEnvironmentVariableIsSet("KEEP_RUN_PDF")) {
        QFile::remove(qEnvironmentVariable("KEEP_RUN_PDF"));
        check(QFile::copy(file, qEnvironmentVariable("KEEP_RUN_PDF")), "the run's PDF kept");
      }
      firstRun = t1 - t0;
      firstPlain = t2 - t1;
      firstFaults = runFaults;
      first = false;
    }
    ours += t1 - t0;
    plain += t2 - t1;
    layer += t3 - t2;
    faults += runFaults;
    state.SetIterationTime(t1 - t0);
  }
  const double it = double(state.iterations());
  state.counters["run_ms"] = 1000 * ours / it;
  state.counters["run_first_ms"] = 1000 * firstRun;
  state.counters["plain_ms"] = 1000 * plain / it;
  state.counters["layer_pdf_ms"] = 1000 * layer / it;
  state.counters["pages_per_s"] = kPlainPages * it / ours;
  state.counters["plain_pages_per_s"] = kPlainPages * it / plain;
  state.counters["ratio"] = ours / plain;
  state.counters["layer_pdf_ratio"] = layer / plain;
  // The first run takes the memory of its pages fresh from the system (its
  // page faults below); the runs after it reuse what the one before freed.
  const double laterRatio = it > 1 ? (ours - firstRun) / (plain - firstPlain) : 0.0;
  state.counters["later_ratio"] = laterRatio;
  // The run's minor page faults: in the first run and on average in the others.
  state.counters["run_first_faults"] = double(firstFaults);
  state.counters["run_later_faults"] = it > 1 ? double(faults - firstFaults) / (it - 1) : 0.0;
  std::fprintf(stderr,
               "table run to PDF: %.1f ms (the first %.1f ms), %.0f pages/s; plain QPdfWriter %.1f ms (the first "
               "%.1f ms), %.0f pages/s; ratio %.3f, without the first runs %.3f (the page layer's PDF alone %.1f "
               "ms, %.3f); the run's page faults %ld (the first), %.0f (a later one)\n",
               1000 * ours / it, 1000 * firstRun, kPlainPages * it / ours, 1000 * plain / it, 1000 * firstPlain,
               kPlainPages * it / plain, ours / plain, laterRatio, 1000 * layer / it, layer / plain, firstFaults,
               it > 1 ? double(faults - firstFaults) / (it - 1) : 0.0);
  if (ours > 1.2 * plain)
    state.SkipWithError("the run takes more than 1.2 times the plain PDF writer's time");
}

void BM_TableRunAgainstPlainPdf(benchmark::State& state)
{
  auto ds = rowsTable(kPlainRows);
  tableRunAgainstPlainPdf(state, ds.get(), QStringLiteral("Courier New"));
}

// The same against plain drawing for a payroll in a proportional font: six
// framed columns (number, name, identifier, department, amount, date) in
// Times New Roman 10, the heading on every page, 200 pages.
void BM_ProportionalTableRunAgainstPlainPdf(benchmark::State& state)
{
  auto ds = peopleTable(kPeopleRows);
  tableRunAgainstPlainPdf(state, ds.get(), QStringLiteral("Times New Roman"));
}

BENCHMARK(BM_TableReportToPdf)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RemoveEmptyColumnsAndRecords)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_TableRunAgainstPlainPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProportionalTableRunAgainstPlainPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv, [] { QuietProcessing = true; });
}
