// The PDF writer shares the painter's pen, font and transformation between
// the operations of a page (a frame's hairline and the next text use one
// pen). These tests draw the same pages op by op with a painter state of
// their own for every operation, as a plain QPainter program would, and
// compare what a reader sees in both files: the words with their boxes and
// the pages' pixels.
#include "PdfProbe.h"
#include "QorPage.h"
#include "QorPageRender.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// Letter: whole points, so the written page needs no correction of its size.
constexpr double kWidthMm = 215.9;
constexpr double kHeightMm = 279.4;
constexpr int kDpi = 1200;

QPen referencePen(const QorPagePen& pen, double perMm)
{
  QPen p(pen.drawnColor());
  p.setStyle(pen.style);
  p.setWidthF(pen.widthMm() * perMm);
  p.setCapStyle(Qt::SquareCap);
  p.setJoinStyle(Qt::MiterJoin);
  return p;
}

// Every operation sets its own font, pen and transformation.
void drawReference(QPainter& painter, const QorPageData& page)
{
  const double perMm = kDpi / 25.4;
  const double kx = perMm * page.scaleX / 100.0, ky = perMm * page.scaleY / 100.0;
  const auto at = [&](double x, double y) { return QPointF(x * kx, y * ky); };
  for (const QorPageOp& op : page.ops) {
    painter.save();
    if (op.kind == QorPageOp::Kind::Text) {
      QList<std::pair<QString, double>> parts{{op.text, op.left()}};
      if (op.align == QorTextAlign::Block)
        parts = QorPageMetrics::blockWords(op.font(), op.text, op.x, op.width());
      painter.setFont(QorPageMetrics::qfont(op.font()));
      painter.setPen(op.font().color);
      for (const auto& [text, left] : parts) {
        painter.save();
        painter.translate(at(left, op.y));
        painter.scale(page.scaleX / 100.0, page.scaleY / 100.0);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
      }
    } else if (op.kind == QorPageOp::Kind::Line) {
      painter.setPen(referencePen(op.pen(), perMm));
      painter.drawLine(at(op.x, op.y), at(op.x2(), op.y2()));
    } else if (op.kind == QorPageOp::Kind::Box) {
      const QRectF r(at(op.rect().left(), op.rect().top()), at(op.rect().right(), op.rect().bottom()));
      const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
      const std::pair<int, int> ends[4] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
      for (std::size_t s = 0; s < 4; ++s) {
        if (op.sides()[s]) {
          painter.setPen(referencePen(*op.sides()[s], perMm));
          painter.drawLine(corners[ends[s].first], corners[ends[s].second]);
        }
      }
    }
    painter.restore();
  }
}

// The pages drawn by draw, in a writer set up as the page layer sets up its own.
QString referencePdf(const QorPageDocument& document, const QString& path,
                     const std::function<void(QPainter&, const QorPageData&)>& draw = drawReference)
{
  QPdfWriter writer(path);
  writer.setCreator(QStringLiteral("Harvane"));
  writer.setResolution(kDpi);
  writer.setPageLayout(
      QPageLayout(QPageSize(QSizeF(kWidthMm, kHeightMm), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
  QPainter painter(&writer);
  for (int i = 0; i < document.pageCount(); ++i) {
    if (i > 0)
      writer.newPage();
    draw(painter, document.pages.at(i));
  }
  painter.end();
  return path;
}

// The document written by the page layer and, drawn text by text, by the
// painter alone (ours, reference), both without their creation time.
std::pair<QByteArray, QByteArray> ourAndReferencePdf(const QorPageDocument& document, const QString& folder)
{
  const QString ours = folder + QStringLiteral("/ours.pdf");
  EXPECT_TRUE(QorWritePdf(document, ours));
  const QString reference =
      referencePdf(document, folder + QStringLiteral("/reference.pdf"),
                   [](QPainter& painter, const QorPageData& page) { QorRenderPage(painter, page, kDpi / 25.4); });
  const auto bytes = [](const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    QByteArray all = file.readAll();
    const qsizetype at = all.indexOf("/CreationDate (D:");
    if (at >= 0)
      all.replace(at + 17, 14, "00000000000000");
    return all;
  };
  return {bytes(ours), bytes(reference)};
}

// The pages: fonts of two families, sizes and styles on one page, one text in three pens with frames of
// mixed side pens between them, a page without operations, a scaled page.
QorPageDocument pages()
{
  QorPageCanvas c;
  c.setPageSize(kWidthMm, kHeightMm);
  c.setFont(QStringLiteral("Arial"), 14);
  c.setBold(true);
  c.gotoXY(20, 30);
  c.print(QStringLiteral("Заглавие"));
  c.setFont(QStringLiteral("Times New Roman"), 10);
  c.print(QStringLiteral(" и текст"));
  c.setY(45);
  c.printBlock(QStringLiteral("думи  в блок"), 20, 120);

  const QorPagePen thick{Qt::blue, Qt::SolidLine, 20};
  const QorPagePen red{Qt::red, Qt::SolidLine, 10};
  const QorPagePen hairline;
  c.gotoXY(20, 60);
  c.setFontColor(Qt::red);
  c.print(QStringLiteral("Сума"));
  c.box(QRectF(18, 65, 60, 10), {thick, std::nullopt, hairline, red});
  c.setFontColor(Qt::black);
  c.gotoXY(20, 72);
  c.print(QStringLiteral("Сума"));
  c.box(QRectF(18, 80, 60, 10), {hairline, hairline, hairline, hairline});
  c.setFont(QStringLiteral("Courier New"), 12);
  c.setFontColor(Qt::blue);
  c.gotoXY(20, 87);
  c.print(QStringLiteral("Сума"));
  c.setPen(QColor(Qt::darkGreen), Qt::DashLine, 1);
  c.line(20, 100, 150, 100);
  c.setFontColor(Qt::black);
  c.gotoXY(20, 110);
  c.print(QStringLiteral("след линията"));
  // One family in two sizes, then italic.
  c.setFont(QStringLiteral("Times New Roman"), 10);
  c.gotoXY(20, 125);
  c.print(QStringLiteral("малък"));
  c.setFontSize(16);
  c.print(QStringLiteral(" голям"));
  c.setItalic(true);
  c.print(QStringLiteral(" наклонен"));

  c.newPage();
  c.newPage();
  c.setScale(80, 120);
  c.setFont(QStringLiteral("Arial"), 11);
  c.gotoXY(30, 40);
  c.print(QStringLiteral("Мащабирана страница"));
  c.rectangle(25, 30, 120, 45);
  return c.document();
}

// Pixels of the two images that differ by more than a quarter of the range
// in a channel.
int differingPixels(const QImage& a, const QImage& b)
{
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      n += std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
           std::abs(qBlue(p) - qBlue(q)) > 64;
    }
  }
  return n;
}

int inkPixels(const QImage& image)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += qGray(image.pixel(x, y)) < 192;
  return n;
}

// The drawing operators of the PDF's pages: its compressed streams
// inflated, those that set the page's transformation.
QByteArray pageContents(const QString& pdf)
{
  QFile file(pdf);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray bytes = file.readAll();
  QByteArray out;
  for (qsizetype at = bytes.indexOf("stream"); at >= 0; at = bytes.indexOf("stream", at + 1)) {
    if (at > 0 && bytes.at(at - 1) == 'd') // endstream
      continue;
    qsizetype begin = at + 6;
    if (bytes.at(begin) == '\r')
      ++begin;
    ++begin; // the line feed
    const qsizetype end = bytes.indexOf("endstream", begin);
    if (end < 0)
      break;
    // Compressed streams only: the dictionary before the stream names the filter.
    const qsizetype object = bytes.lastIndexOf(" obj", at);
    if (object < 0 || !bytes.mid(object, at - object).contains("/FlateDecode"))
      continue;
    // qUncompress wants the size first; a larger one is a first guess only.
    const QByteArray inflated = qUncompress(QByteArray("\x00\x10\x00\x00", 4) + bytes.mid(begin, end - begin));
    if (inflated.contains(" cm\n"))
      out += inflated;
  }
  return out;
}

// Rows of framed cells as a ruled table draws them (a row's frames, then its
// texts): each cell's left and right sides, the first rows in the hairline,
// the last in a dashed pen.
QorPageDocument ruledRows(int rows, int cells)
{
  QorPageCanvas c;
  c.setPageSize(kWidthMm, kHeightMm);
  c.setFont(QStringLiteral("Courier New"), 10);
  c.gotoXY(20, 30);
  for (int row = 0; row < rows; ++row) {
    c.clearTabs();
    for (int cell = 0; cell < cells; ++cell) {
      QorPageTab tab;
      tab.pos = 20;
      tab.afterPrevious = cell > 0;
      tab.width = 30.7;
      tab.margin = 1;
      tab.sides = QorPageTab::LeftSide | QorPageTab::RightSide;
      if (row == rows - 1)
        tab.pen = QorPagePen{Qt::black, Qt::DashLine, 1};
      c.addTab(tab);
    }
    // The row's frames first, then its texts.
    for (int cell = 0; cell < cells; ++cell)
      c.tab();
    for (int cell = 0; cell < cells; ++cell)
      c.printLeft(QStringLiteral("ред %1").arg(row * cells + cell), 21 + 30.7 * cell);
    c.lineDown();
  }
  return c.document();
}

} // namespace

TEST(QorPagePdfState, PagesReadAsTheSameDrawingMadeWithAPainterStatePerOperation)
{
  const QorPageDocument document = pages();
  ASSERT_EQ(document.pageCount(), 3);
  ASSERT_TRUE(document.pages.at(1).ops.isEmpty());
  const QString folder = TestSupport::newTempFolder(QStringLiteral("pdfstate"));
  const QString ours = folder + QStringLiteral("/ours.pdf");
  ASSERT_TRUE(QorWritePdf(document, ours));
  const QString reference = referencePdf(document, folder + QStringLiteral("/reference.pdf"));
  ASSERT_EQ(PdfProbe::pageCount(ours), 3);

  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const QList<PdfProbe::Word> got = PdfProbe::words(ours, page);
    const QList<PdfProbe::Word> want = PdfProbe::words(reference, page);
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, want[i].text);
      // Text positions agree to the writer's 1/64 of a device pixel.
      EXPECT_NEAR(got[i].xMin, want[i].xMin, 0.01);
      EXPECT_NEAR(got[i].xMax, want[i].xMax, 0.01);
      EXPECT_NEAR(got[i].yMin, want[i].yMin, 0.01);
    }
    const QImage a = PdfProbe::raster(ours, 150, page);
    const QImage b = PdfProbe::raster(reference, 150, page);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    // A word in a wrong pen or font would differ in hundreds of pixels.
    EXPECT_LE(differingPixels(a, b), 40);
    EXPECT_EQ(inkPixels(a) > 0, page != 2);
  }
  EXPECT_EQ(PdfProbe::words(ours, 1).size(), 14);
  const QString fonts = PdfProbe::fonts(ours);
  EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans-Bold")));
  EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif")));
  EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationMono")));
  EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif-Italic")));
}

TEST(QorPagePdfState, TheSameTextKeepsTheColourOfItsOwnPenAfterAFrame)
{
  const QString pdf = TestSupport::newTempFolder(QStringLiteral("pdfpens")) + QStringLiteral("/pens.pdf");
  ASSERT_TRUE(QorWritePdf(pages(), pdf));
  const QImage page = PdfProbe::raster(pdf, 150);
  ASSERT_FALSE(page.isNull());
  int found = 0;
  const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 255)};
  for (const PdfProbe::Word& w : PdfProbe::words(pdf, 1)) {
    if (w.text != QStringLiteral("Сума"))
      continue;
    // The darkest pixel of the word is its pen's colour.
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = int(w.yMin * 150 / 72); y <= int(w.yMax * 150 / 72); ++y)
      for (int x = int(w.xMin * 150 / 72); x <= int(w.xMax * 150 / 72); ++x)
        if (qGray(page.pixel(x, y)) < qGray(darkest))
          darkest = page.pixel(x, y);
    ASSERT_LT(found, colours.size());
    const QRgb want = colours.at(found++);
    EXPECT_NEAR(qRed(darkest), qRed(want), 60);
    EXPECT_NEAR(qGreen(darkest), qGreen(want), 60);
    EXPECT_NEAR(qBlue(darkest), qBlue(want), 60);
  }
  EXPECT_EQ(found, 3);
  // The frame's left side is the thick blue pen, its top is not drawn, its
  // bottom is red.
  const auto px = [&](double xMm, double yMm) { return page.pixel(int(xMm * 150 / 25.4), int(yMm * 150 / 25.4)); };
  EXPECT_EQ(qBlue(px(18, 70)), 255);
  EXPECT_LT(qRed(px(18, 70)), 60);
  EXPECT_EQ(px(48, 65), qRgb(255, 255, 255));
  EXPECT_GT(qRed(px(48, 75)), 200);
  EXPECT_LT(qGreen(px(48, 75)), 60);
}

TEST(QorPagePdfState, TheSideTwoCellsShareIsWrittenOnceAndThePageReadsTheSame)
{
  constexpr int kRows = 5, kCells = 4;
  const QorPageDocument document = ruledRows(kRows, kCells);
  const QString folder = TestSupport::newTempFolder(QStringLiteral("pdfsides"));
  const QString ours = folder + QStringLiteral("/ours.pdf");
  ASSERT_TRUE(QorWritePdf(document, ours));
  const QString reference = referencePdf(document, folder + QStringLiteral("/reference.pdf"));
  // Solid sides: each cell's right side is the next one's left side and is
  // written once; dashed sides are all written (a dash pattern drawn twice
  // in opposite directions is not the same line).
  const QByteArray content = pageContents(ours);
  ASSERT_FALSE(content.isEmpty());
  EXPECT_EQ(content.count(" l\n"), (kRows - 1) * (kCells + 1) + 2 * kCells);
  EXPECT_EQ(pageContents(reference).count(" l\n"), 2 * kRows * kCells);
  const QList<PdfProbe::Word> got = PdfProbe::words(ours);
  const QList<PdfProbe::Word> want = PdfProbe::words(reference);
  ASSERT_EQ(got.size(), 2 * kRows * kCells);
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_NEAR(got[i].xMin, want[i].xMin, 0.01);
    EXPECT_NEAR(got[i].yMin, want[i].yMin, 0.01);
  }
  for (const int dpi : {150, 300}) {
    SCOPED_TRACE(dpi);
    const QImage a = PdfProbe::raster(ours, dpi);
    const QImage b = PdfProbe::raster(reference, dpi);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(differingPixels(a, b), 0);
    EXPECT_GT(inkPixels(a), 0);
  }
}

// A PDF's texts are written from glyphs kept per font (numbers put together
// from their characters, other texts shaped once): the file is byte for byte
// the one drawn text by text, but for its creation time. Each text is drawn
// on two pages, so that the second drawing takes the kept glyphs.
TEST(QorPagePdfState, KeptGlyphsWriteTheFileOfTheTextsDrawnOneByOne)
{
  const QStringList texts{
      QStringLiteral("0123456789"), QStringLiteral("1 234,56"), QStringLiteral("-17.50"), QStringLiteral("01.12.2026"),
      QStringLiteral("(11) 7/1 = 7"), QStringLiteral("7501010000"), QStringLiteral("AVATAR To Wa LT Yo"),
      QStringLiteral("Иван Петров Иванов"), QStringLiteral("Счетоводство"), QStringLiteral("  отстъп "),
      QStringLiteral("   "), QStringLiteral("Ωμέγα"), QStringLiteral("Բարեւ"),
      QString::fromUtf16(u"уда\u0301рение"), QStringLiteral("שלום 12"), QStringLiteral("a\tb"), QStringLiteral("№ 5 €"),
      QStringLiteral("ffi fl"), QStringLiteral("1")};
  QorPageCanvas c;
  c.setPageSize(kWidthMm, kHeightMm);
  for (int page = 0; page < 2; ++page) {
    if (page > 0)
      c.newPage();
    double y = 15;
    for (const auto& [family, size] :
         {std::pair(QStringLiteral("Times New Roman"), 10.0), std::pair(QStringLiteral("Courier New"), 9.0),
          std::pair(QStringLiteral("Arial"), 11.5)}) {
      c.setFont(family, size);
      c.setBold(page == 1 && family == QStringLiteral("Arial"));
      for (int i = 0; i < texts.size(); i += 2) {
        c.gotoXY(12, y);
        c.print(texts.at(i));
        if (i + 1 < texts.size())
          c.printRight(texts.at(i + 1), 200);
        y += 4.5;
      }
      c.setUnderline(true);
      c.gotoXY(12, y);
      c.print(QStringLiteral("Подчертан 12,00"));
      c.setUnderline(false);
      c.printBlock(QStringLiteral("думи  в 12 блок"), 100, 90);
      y += 6;
    }
  }
  const QorPageDocument document = c.document();
  const QString folder = TestSupport::newTempFolder(QStringLiteral("pdfglyphs"));
  const QString ours = folder + QStringLiteral("/ours.pdf");
  const auto [got, want] = ourAndReferencePdf(document, folder);
  ASSERT_FALSE(got.isEmpty());
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "the files first differ at byte "
                           << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
  const QStringList words = PdfProbe::text(ours).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  EXPECT_EQ(words.count(QStringLiteral("Счетоводство")), 6);
  EXPECT_EQ(words.count(QStringLiteral("01.12.2026")), 6);
}

// The kept glyphs against the texts drawn one by one, over random texts: the
// characters of numbers and amounts, Latin and Cyrillic words, soft hyphens,
// zero-width and combining characters and tabs, in three families at random
// sizes and places (fractions of a device pixel, across the left edge), as
// plain texts, right-aligned ones and block texts. Every text is drawn twice
// on the page and once more on the next one, so that the kept road draws it.
TEST(QorPagePdfState, KeptGlyphsDrawRandomTextsAsTheyAreDrawnOneByOne)
{
  const std::u16string pieces[] = {u"0", u"7", u"12", u"1 234,56", u"-", u".", u",", u" ", u"  ", u"Иван", u"Петров",
                                   u"Счето", u"водство", u"Ivan", u"AVATAR", u"Wa", u"\u00AD", u"\u200B", u"\u0301",
                                   u"\t", u"№", u"€", u"(", u")", u"/", u"ffi", u"ё", u"Щ", u"\u00A0", u"%",
                                   u"Ivan Иван", u"Петров\u00AD Иван"};
  const std::pair<const char*, bool> families[] = {
      {"Times New Roman", false}, {"Courier New", false}, {"Arial", false}, {"Arial", true}};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto below = [&random](int n) { return int(random() % unsigned(n)); };
    QStringList texts;
    for (int i = 0; i < 40; ++i) {
      std::u16string text;
      const int count = 1 + below(5);
      for (int p = 0; p < count; ++p)
        text += pieces[below(int(std::size(pieces)))];
      texts.append(QString::fromStdU16String(text));
    }
    struct Place {
      int family;
      double size;
      double x;
      int kind; // 0 left, 1 right, 2 block
    };
    // Every third text starts a hair left of a 1/64 device pixel, some of
    // them left of the page's edge.
    const double perMm = kDpi / 25.4;
    std::vector<Place> places;
    for (int i = 0; i < texts.size(); ++i) {
      const double x = i % 3 == 0 ? (below(2400) - 1200) / 64.0 / perMm - (below(2) ? 1e-12 : 1e-7)
                                  : (i % 10 == 1 ? -3.0 : 5.0) + below(200000) / 1000.0;
      places.push_back({below(int(std::size(families))), 6.0 + below(90) / 10.0, x, below(3)});
    }
    // Latin and Cyrillic words in one text of fixed pitch.
    for (const QString& mixed : {QStringLiteral("Ivan Иван"), QStringLiteral("12 Петров Wa 7")}) {
      texts.append(mixed);
      places.push_back({1, 6.0 + below(90) / 10.0, 5.0 + below(100000) / 1000.0, below(2)});
    }
    QorPageCanvas c;
    c.setPageSize(kWidthMm, kHeightMm);
    for (int page = 0; page < 2; ++page) {
      if (page > 0)
        c.newPage();
      double y = 10;
      for (int i = 0; i < texts.size(); ++i) {
        const Place& place = places[std::size_t(i)];
        c.setFont(QString::fromLatin1(families[place.family].first), place.size);
        c.setBold(families[place.family].second);
        for (int twice = 0; twice < 2; ++twice) {
          c.setY(y);
          if (place.kind == 0)
            c.printLeft(texts.at(i), place.x);
          else if (place.kind == 1)
            c.printRight(texts.at(i), place.x + 60);
          else
            c.printBlock(texts.at(i), place.x, 70);
          y += 3;
        }
        if (y > kHeightMm - 10)
          y = 10;
      }
    }
    const auto [got, want] = ourAndReferencePdf(c.document(), TestSupport::newTempFolder(QStringLiteral("pdfrandom")));
    ASSERT_FALSE(got.isEmpty());
    EXPECT_TRUE(got == want) << "the files first differ at byte "
                             << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin()
                             << " of " << got.size() << " and " << want.size();
  }
}
