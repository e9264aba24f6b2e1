// The page layer: a table report of 200 pages (a title, a caption row and 50
// rows of six boxed cells a page, Cyrillic texts, numbers and dates) recorded
// on the page canvas and drawn to a PDF file (goal: at least 200 pages per
// second, `pages_per_s`), and the preview of page 150 of it shown (the window
// made, the page chosen and painted) against drawing 5 of its pages at the
// preview's resolution, measured in the same run (goal: `ratio` = preview /
// 5 pages at most 1: the preview draws the page it shows, not every page up
// front). The first iteration reads the PDF back with pdftotext and checks
// that every page holds exactly the words drawn on it; the program stops
// when it does not (or when pdftotext is missing).
#include "BenchSupport.h"
#include "PdfTextSupport.h"
#include "QorPage.h"
#include "QorPagePreview.h"
#include "QorPageRender.h"

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;
using PdfTextSupport::sortedWords;

constexpr int kPages = 200;
constexpr int kRowsPerPage = 50;

const QStringList& names()
{
  static const QStringList n = {QStringLiteral("Иванов Петър"), QStringLiteral("Георгиева Мария"),
                                QStringLiteral("Стоянов Кирил"), QStringLiteral("Димитрова Елена"),
                                QStringLiteral("Николов Христо"), QStringLiteral("Петкова Радка")};
  return n;
}

// The report recorded on the canvas.
QorPageDocument tableReport()
{
  QorPageCanvas c;
  c.setMargins(15, 15, 10, 15);
  const double widths[] = {12, 55, 28, 30, 28, 25};
  const QorTextAlign aligns[] = {QorTextAlign::Right, QorTextAlign::Left,  QorTextAlign::Left,
                                 QorTextAlign::Left,  QorTextAlign::Right, QorTextAlign::Center};
  const auto tabs = [&] {
    c.clearTabs();
    for (int i = 0; i < 6; ++i) {
      QorPageTab t;
      t.pos = 15;
      t.afterPrevious = i > 0;
      t.width = widths[i];
      t.justify = aligns[i];
      t.margin = 1;
      t.sides = QorPageTab::AllSides;
      c.addTab(t);
    }
  };
  const QDate start(2024, 1, 1);
  int row = 0;
  for (int page = 1; page <= kPages; ++page) {
    if (page > 1)
      c.newPage();
    c.setFont(QStringLiteral("Arial"), 12);
    c.setBold(true);
    c.gotoXY(15, 22);
    c.print(QStringLiteral("Ведомост на изплатените суми, страница %1").arg(page));
    c.setFont(QStringLiteral("Times New Roman"), 10);
    c.setFixedLineHeight(5);
    c.gotoXY(15, 32);
    tabs();
    for (const char* caption : {"№", "Име", "ЕГН", "Отдел", "Сума", "Дата"})
      c.printNextTab(QString::fromUtf8(caption));
    for (int r = 0; r < kRowsPerPage; ++r) {
      c.lineDown();
      ++row;
      c.printNextTab(QString::number(row));
      c.printNextTab(names().at(row % names().size()));
      c.printNextTab(QStringLiteral("%1").arg(7501010010LL + row * 7, 10, 10, QLatin1Char('0')));
      c.printNextTab(QStringLiteral("Отдел %1").arg(row % 17 + 1));
      c.printNextTab(QString::number(1000 + (row * 37) % 5000) + QStringLiteral(".") +
                     QStringLiteral("%1").arg(row % 100, 2, 10, QLatin1Char('0')));
      c.printNextTab(start.addDays(row % 366).toString(QStringLiteral("dd.MM.yyyy")));
    }
    c.setFixedLineHeight(0);
  }
  return c.document();
}

void checkPdfText(const QorPageDocument& doc, const QString& pdf)
{
  const QStringList pages = PdfTextSupport::pdfPageTexts(pdf);
  check(pages.size() >= doc.pageCount(), "a text per page in the PDF");
  for (int i = 0; i < doc.pageCount(); ++i) {
    QString drawn;
    for (const QorPageOp& op : doc.pages.at(i).texts())
      drawn += op.text + QLatin1Char(' ');
    if (sortedWords(pages.at(i)) != sortedWords(drawn)) {
      std::fprintf(stderr, "page %d differs:\nPDF:   %s\ndrawn: %s\n", i + 1,
                   sortedWords(pages.at(i)).join(QLatin1Char(' ')).left(300).toUtf8().constData(),
                   sortedWords(drawn).join(QLatin1Char(' ')).left(300).toUtf8().constData());
      check(false, "the PDF's text is what was drawn");
    }
  }
}

void BM_TableReportToPdf(benchmark::State& state)
{
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
  double recordSeconds = 0, pdfSeconds = 0, firstRecordSeconds = 0;
  bool first = true;
  for (auto _ : state) {
    QFile::remove(pdf);
    const double t0 = cpuNow();
    const QorPageDocument doc = tableReport();
    const double t1 = cpuNow();
    check(QorWritePdf(doc, pdf), "the PDF written");
    const double t2 = cpuNow();
    recordSeconds += t1 - t0;
    pdfSeconds += t2 - t1;
    state.SetIterationTime(t2 - t0);
    check(doc.pageCount() == kPages, "200 pages");
    if (first) {
      checkPdfText(doc, pdf);
      firstRecordSeconds = t1 - t0;
    }
    first = false;
  }
  const double it = double(state.iterations());
  state.counters["record_ms"] = 1000 * recordSeconds / it;
  state.counters["pdf_ms"] = 1000 * pdfSeconds / it;
  // The first recording takes its operations' memory fresh from the system;
  // the later ones reuse what the one before them freed.
  state.counters["record_first_ms"] = 1000 * firstRecordSeconds;
  state.counters["pages_per_s"] = kPages * it / (recordSeconds + pdfSeconds);
  std::fprintf(stderr, "table report: record %.1f ms (the first %.1f ms), PDF %.1f ms, %.0f pages/s\n",
               1000 * recordSeconds / it, 1000 * firstRecordSeconds, 1000 * pdfSeconds / it,
               kPages * it / (recordSeconds + pdfSeconds));
  if (kPages * it / (recordSeconds + pdfSeconds) < 200)
    state.SkipWithError("fewer than 200 pages per second");
}

void BM_PreviewOfPage150(benchmark::State& state)
{
  const QorPageDocument doc = tableReport();
  double previewSeconds = 0, drawSeconds = 0;
  bool first = true;
  for (auto _ : state) {
    const double t0 = cpuNow();
    QImage shown;
    {
      QorPreviewOptions options;
      options.modal = false;
      TQorPagePreview preview(doc, options);
      preview.goToPage(150);
      preview.show();
      QWidget* page = preview.findChild<QWidget*>(QStringLiteral("PreviewPage"));
      check(page != nullptr, "the preview's page");
      shown = page->grab().toImage();
      if (first) {
        const auto* edit = preview.findChild<QLineEdit*>(QStringLiteral("editPage"));
        check(edit && edit->text() == QStringLiteral("150"), "page 150 shown");
      }
    }
    const double t1 = cpuNow();
    // Five pages drawn at the preview's resolution (96 dots per inch, zoom 100).
    for (int i = 0; i < 5; ++i)
      benchmark::DoNotOptimize(QorRenderPageImage(doc.pages.at(i), 96));
    const double t2 = cpuNow();
    if (first) {
      int dark = 0;
      for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4)
          dark += qGray(shown.pixel(x, y)) < 100;
      check(dark > 100, "the preview's page is drawn");
    }
    first = false;
    previewSeconds += t1 - t0;
    drawSeconds += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  const double it = double(state.iterations());
  state.counters["preview_ms"] = 1000 * previewSeconds / it;
  state.counters["five_pages_ms"] = 1000 * drawSeconds / it;
  state.counters["ratio"] = previewSeconds / drawSeconds;
  std::fprintf(stderr, "preview of page 150: %.1f ms, 5 pages drawn %.1f ms, ratio %.2f\n",
               1000 * previewSeconds / it, 1000 * drawSeconds / it, previewSeconds / drawSeconds);
  if (previewSeconds > drawSeconds)
    state.SkipWithError("the preview of page 150 takes longer than drawing 5 pages");
}

BENCHMARK(BM_TableReportToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewOfPage150)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
