/*
 * Checks how pictures and shapes in a report description are read, placed, drawn and written back
 * as text. The fixture keeps a one-row master with a blob picture. Its run() wraps the elements in
 * a Print root, loads and prints them on a new canvas, and the tests then read the recorded page
 * operations through ops(). Two tests go further, to a PDF turned back into pixels and to the
 * preview window, while others call the element class directly or compare it with the designer's
 * TImageElement. Because run() replaces both the canvas and the document, results have to be read
 * before the next run.
 */
#include "CompressedZeros.h"
#include "DataSetField.h"
#include "GlobalUCompression.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "PrintEngineFixture.h"
#include "PrintImage.h"
#include "PrintStart.h"
#include "QStringPrint.h"
#include "QorPagePreview.h"
#include "QorPageRender.h"
#include "TestSupport.h"
#include "print/PdfProbe.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTimer>

#include <tuple>

#include <gtest/gtest.h>

namespace PrintImageTest {

// Decodes the literal as UTF-8, so the Cyrillic names and texts in the descriptions reach the
// engine intact.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Encodes through an in-memory buffer. A failed write marks the test as failed but still returns
// whatever bytes were produced, so the caller carries on with them.
QByteArray Encoded(const QImage& image, const char* format)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(95);
  EXPECT_TRUE(writer.write(image));
  return bytes;
}

// Gives a plain red picture, so that a test can tell it from the page by colour alone; w and h are
// in pixels and decide the proportions that the placement tests rely on.
QByteArray RedJpeg(int w, int h)
{
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 0));
  return Encoded(image, "jpeg");
}

// A master of one row whose Picture blob field holds the bytes (none: null).
class PrintImage : public ::testing::Test {
protected:
  // The picture is 300 by 600, twice as high as wide, so in a square box a kept proportion and a
  // stretched picture give different rectangles.
  void SetUp() override { master = MasterWith(RedJpeg(300, 600)); }
  // Builds a master separate from the fixture's own, for tests that need other bytes in Picture.
  // With no value the field is never assigned, which is how the null case is made; an empty array
  // would be assigned as a value instead.
  static std::unique_ptr<MemDataSet> MasterWith(const std::optional<QByteArray>& bytes)
  {
    auto data = std::make_unique<MemDataSet>();
    data->addField(QStringLiteral("Town"), FieldType::WideString, 20);
    data->addField(QStringLiteral("Picture"), FieldType::Blob);
    data->open();
    data->append();
    data->field(0)->setAsString(S("Русе"));
    if (bytes)
      data->field(1)->setAsBytes(*bytes);
    data->post();
    data->first();
    return data;
  }
  // Runs the elements as a report on a fresh canvas.
  void run(const QString& elements, DataSet* data = nullptr)
  {
    // The old document was built with a pointer to this canvas, so it is dropped before the canvas
    // is overwritten.
    document.reset();
    canvas = QorPageCanvas();
    // The current inflatedBound is passed here, so a test that wants another bound has to set it
    // before calling run().
    document = PrintEngineFixture::RunReport(data ? data : master.get(), &params, &tables, canvas,
                                             S("<Print>") + elements + S("</Print>"), inflatedBound);
  }
  // Returns copies of the matching operations in drawing order, taken from the canvas's current
  // page.
  QList<QorPageOp> ops(QorPageOp::Kind kind) const
  {
    QList<QorPageOp> out;
    for (const QorPageOp& op : canvas.page().ops) {
      if (op.kind == kind)
        out << op;
    }
    return out;
  }
  std::unique_ptr<MemDataSet> master;
  MemDataSet params;
  TNamedTables tables;
  QorPageCanvas canvas;
  // Declared after the master, params, tables and canvas it was given pointers to. Members are
  // destroyed in reverse order, so the document goes before them.
  std::unique_ptr<TPrintData> document;
  qint64 inflatedBound = MaxInflatedSize;
};

// With Tip 0 EndY is a height, so 80 and 40 end at 120; with Tip 1 it is a position, so 120 ends
// at 120. Without Tip an image takes EndY as a height but a shape takes it as a position, which
// the third and fourth cases pin down.
TEST_F(PrintImage, EndYIsAHeightOrAPositionByTip)
{
  const struct {
    const char* element;
    QorPageOp::Kind kind;
    double top, bottom;
  } cases[] = {
      {"<Image ObjectTypeIdx=\"6\" PrintFrom=\"1\" FieldName=\"Picture\" BeginX=\"20\" EndX=\"80\" BeginY=\"80\" "
       "EndY=\"40\" Tip=\"0\"/>",
       QorPageOp::Kind::Image, 80, 120},
      {"<Image ObjectTypeIdx=\"6\" PrintFrom=\"1\" FieldName=\"Picture\" BeginX=\"20\" EndX=\"80\" BeginY=\"80\" "
       "EndY=\"120\" Tip=\"1\"/>",
       QorPageOp::Kind::Image, 80, 120},
      {"<Image ObjectTypeIdx=\"6\" PrintFrom=\"1\" FieldName=\"Picture\" BeginX=\"20\" EndX=\"80\" BeginY=\"80\" "
       "EndY=\"40\"/>",
       QorPageOp::Kind::Image, 80, 120},
      {"<Shape ObjectTypeIdx=\"9\" ShapeStyle=\"Rect\" BeginX=\"20\" EndX=\"80\" BeginY=\"80\" EndY=\"120\"/>",
       QorPageOp::Kind::Box, 80, 120},
      {"<Shape ObjectTypeIdx=\"9\" ShapeStyle=\"Rect\" Tip=\"0\" BeginX=\"20\" EndX=\"80\" BeginY=\"80\" EndY=\"40\"/>",
       QorPageOp::Kind::Box, 80, 120},
      {"<Shape ObjectTypeIdx=\"9\" ShapeStyle=\"Ellipse\" BeginX=\"20\" EndX=\"80\" BeginY=\"250\" EndY=\"400\"/>",
       QorPageOp::Kind::Ellipse, 250, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    run(S(c.element));
    const QList<QorPageOp> drawn = ops(c.kind);
    ASSERT_EQ(drawn.size(), 1);
    // The ellipse ending at 400 is expected at its full size: the drawn rectangle is not cut at
    // the printable area, unlike the position checked below.
    EXPECT_DOUBLE_EQ(drawn[0].rect().top(), c.top);
    EXPECT_DOUBLE_EQ(drawn[0].rect().bottom(), c.bottom);
    EXPECT_DOUBLE_EQ(drawn[0].rect().left(), 20);
    // The next element continues below it, never below the printable area.
    EXPECT_DOUBLE_EQ(canvas.y(), qMin(c.bottom, canvas.bottomLimit()));
  }
}

// The box is 60 by 60 and the picture 300 by 600, so the scale is the smaller of 60/300 and
// 60/600, which is 0.1, giving 30 by 60. The spare width of 30 is split for HorType 0 (left edge
// 20 + 15 = 35), put on the right for 1 (20) and on the left for 2 (50). ScaleType 0 fills the
// box, and HorType 2 then changes nothing.
TEST_F(PrintImage, KeptProportionsPlaceThePictureByHorTypeAndVertType)
{
  const struct {
    const char* attributes;
    QRectF rect;
  } cases[] = {{"HorType=\"0\"", QRectF(35, 100, 30, 60)},
               {"HorType=\"1\"", QRectF(20, 100, 30, 60)},
               {"HorType=\"2\"", QRectF(50, 100, 30, 60)},
               {"HorType=\"2\" ScaleType=\"0\"", QRectF(20, 100, 60, 60)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    // ScaleType 1 is added unless the case brings its own, since the same attribute twice in one
    // tag is not well-formed XML.
    const QString attributes =
        S(c.attributes).contains(S("ScaleType")) ? S(c.attributes) : S(c.attributes) + S(" ScaleType=\"1\"");
    run(S("<Image ObjectTypeIdx=\"6\" PrintFrom=\"1\" FieldName=\"Picture\" BeginX=\"20\" "
          "EndX=\"80\" BeginY=\"100\" EndY=\"60\" %1/>")
            .arg(attributes));
    const QList<QorPageOp> images = ops(QorPageOp::Kind::Image);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].rect(), c.rect);
    // The operation carries the picture with its original pixels; the scaling shows in the
    // rectangle alone.
    EXPECT_EQ(images[0].image().size(), QSize(300, 600));
  }
  // A wide picture in a square: as wide as the box, placed by VertType.
  TPrintContext context;
  // PictureRect is called directly, without a report run, so the box is set in the resolved
  // numbers beginX, endX, top and bottom and not in the element's text values.
  TPrintImage image(context);
  image.element.scaleType = 1;
  image.beginX = 0;
  image.endX = 100;
  image.top = 0;
  image.bottom = 100;
  // A 400 by 200 picture in a box of 100 by 100 is scaled by 0.25 to 100 by 50, leaving 50 of
  // height: VertType 0 centres it at 25, 1 puts it at the top, 2 at the bottom.
  const std::pair<int, double> vertical[] = {{0, 25}, {1, 0}, {2, 50}};
  for (const auto& [type, y] : vertical) {
    image.element.vertType = type;
    EXPECT_EQ(image.PictureRect(QSize(400, 200)), QRectF(0, y, 100, 50)) << type;
  }
}

// Stored bytes may be a JPEG or BMP packed with zlib, or a plain JPEG. A whole PNG is refused just
// like a truncated JPEG or a null field, so being readable by Qt is not enough to be drawn.
TEST_F(PrintImage, BlobsInflatedOrAsStoredAndBrokenBytesDrawNothing)
{
  const QByteArray jpeg = RedJpeg(300, 600);
  QImage blue(40, 20, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  const struct {
    const char* what;
    std::optional<QByteArray> bytes;
    bool drawn;
  } cases[] = {{"zlib JPEG", CompressBytes(jpeg), true},
               {"plain JPEG", jpeg, true},
               {"zlib BMP", CompressBytes(Encoded(blue, "bmp")), true},
               {"truncated", jpeg.left(jpeg.size() / 2), false},
               {"PNG", Encoded(blue, "png"), false},
               {"null", std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto data = MasterWith(c.bytes);
    run(S("<Image ObjectTypeIdx=\"6\" PrintFrom=\"1\" FieldName=\"Picture\" BeginX=\"20\" EndX=\"80\" "
          "BeginY=\"100\" EndY=\"60\"/><TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">след</TextBox>"),
        data.get());
    EXPECT_EQ(ops(QorPageOp::Kind::Image).size(), c.drawn ? 1 : 0);
    // The text box after the image must still be printed, which shows that an undrawable picture
    // neither stops the run nor raises an error.
    EXPECT_EQ(canvas.page().texts().size(), 1);
  }
  // A file that is missing and a field that is not there draw nothing either.
  run(S("<Image ObjectTypeIdx=\"6\" FileName=\"/nonexistent/x.jpg\" BeginX=\"20\" EndX=\"80\" BeginY=\"10\" "
        "EndY=\"10\"/><Image ObjectTypeIdx=\"6\" PrintFrom=\"1\" FieldName=\"Няма\" BeginY=\"10\" EndY=\"10\"/>"));
  EXPECT_TRUE(ops(QorPageOp::Kind::Image).isEmpty());
}

// A stored picture that would inflate past the bound is an error of the
// element, not a picture quietly left out. The bound is the document's, set
// here to kBound so that the picture is quick to make and inflate; the
// program's own is MaxInflatedSize.
TEST_F(PrintImage, ABlobThatExpandsPastTheBoundIsAnErrorOfTheElement)
{
  constexpr qint64 kBound = 8LL << 20;
  // A document made without run() shows the default bound, before the fixture's smaller one comes
  // into play.
  EXPECT_EQ(TPrintData(master.get(), &params, &tables, nullptr).inflatedBound, MaxInflatedSize);
  inflatedBound = kBound;
  // The blob expands to 12 MB, one and a half times the bound of 8 MB, while its stored form is
  // far smaller, so the size has to be noticed while inflating.
  auto data = MasterWith(TestSupport::CompressedZeros(kBound * 3 / 2));
  // The lambda turns either outcome into text, because the result is read back from
  // limited.output. A run that raises nothing reports how many images it drew, which then appears
  // in the failure message.
  const TestSupport::LimitedRun limited = TestSupport::runLimited(1500LL << 20, 60, [&] {
    try {
      run(S("<Image ObjectTypeIdx=\"6\" PrintFrom=\"1\" FieldName=\"Picture\" BeginX=\"20\" EndX=\"80\" "
            "BeginY=\"100\" EndY=\"60\"/>"),
          data.get());
      return "drawn " + QByteArray::number(ops(QorPageOp::Kind::Image).size());
    } catch (const EQorException& e) {
      // Message and details are joined, so the check below finds the size text in whichever of the
      // two carries it.
      return (e.message() + QLatin1Char('|') + e.details()).toUtf8();
    }
  });
  ASSERT_TRUE(limited.finished);
  const QString output = QString::fromUtf8(limited.output);
  // The 8 in the expected text comes from kBound, so changing the bound means changing this text
  // too.
  EXPECT_TRUE(output.contains(S("данните са по-големи от 8 MB"))) << output.toStdString();
}

// Follows a picture from a file with a Cyrillic name to the pixels of the finished PDF. With kept
// proportions and the default HorType it is centred, so it covers 35 to 65 across and 100 to 160
// down within a box that spans 20 to 80.
TEST_F(PrintImage, APictureFromAFileLandsInItsBoxInThePdf)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("image"));
  QFile file(folder + QStringLiteral("/червено.jpg"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(RedJpeg(300, 600));
  // Closing writes out the buffered bytes, so the engine finds the complete file when it opens it
  // by name.
  file.close();
  run(S("<Image ObjectTypeIdx=\"6\" FileName=\"%1\" ScaleType=\"1\" BeginX=\"20\" EndX=\"80\" BeginY=\"100\" "
        "EndY=\"60\"/>")
          .arg(file.fileName()));
  const QString pdf = folder + QStringLiteral("/out.pdf");
  ASSERT_TRUE(QorWritePdf(canvas.document(), pdf));
  const QImage page = PdfProbe::raster(pdf, 72);
  ASSERT_FALSE(page.isNull());
  // Converts millimetres to pixels at the 72 dpi of the raster: 50 mm is 50 * 72 / 25.4, pixel
  // 141. The colour limits leave room for the small shifts of JPEG coding and rasterising.
  const auto red = [&](double xMm, double yMm) {
    const QRgb c = page.pixel(int(xMm * 72 / 25.4), int(yMm * 72 / 25.4));
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
  };
  EXPECT_TRUE(red(50, 130));
  // Just inside the top left corner of the picture at 35, 100, so a picture that is too small or
  // shifted is caught as well.
  EXPECT_TRUE(red(37, 102));
  // 30 and 70 are inside the box but outside the centred picture; a stretched picture would be red
  // there. The last two points lie above and below the box.
  EXPECT_FALSE(red(30, 130));
  EXPECT_FALSE(red(70, 130));
  EXPECT_FALSE(red(50, 95));
  EXPECT_FALSE(red(50, 165));
}

// One run draws four shapes: one with defaults, one fully specified, one with unreadable values
// and one with an unknown style name and mode. Colours are numbers with red in the lowest byte, so
// 255 is red and 65280 is green.
TEST_F(PrintImage, ShapesDrawWithTheirPenAndBrush)
{
  run(S("<Shape ObjectTypeIdx=\"9\" BeginX=\"20\" EndX=\"80\" BeginY=\"50\" EndY=\"70\"/>"
        "<Shape ObjectTypeIdx=\"9\" ShapeStyle=\"RoundRect\" RoundX=\"4\" RoundY=\"-2\" BeginX=\"20\" EndX=\"80\" "
        "BeginY=\"80\" EndY=\"90\"><PenMode Color=\"255\" Width=\"6\" Style=\"1\" Mode=\"0\"/>"
        "<BrushMode Color=\"65280\" Style=\"6\"/></Shape>"
        "<Shape ObjectTypeIdx=\"9\" ShapeStyle=\"Ellipse\" BeginX=\"20\" EndX=\"80\" BeginY=\"100\" EndY=\"110\">"
        "<PenMode Color=\"x\" Width=\"-3\" Style=\"9\"/><BrushMode Color=\"y\" Style=\"1\"/></Shape>"
        "<Shape ObjectTypeIdx=\"9\" ShapeStyle=\"rect\" BeginX=\"20\" EndX=\"80\" BeginY=\"120\" EndY=\"130\">"
        "<PenMode Color=\"255\" Mode=\"22\"/></Shape>"));
  const QList<QorPageOp>& all = canvas.page().ops;
  // Has to stop the test when it fails, because the operations are indexed up to 3 below.
  ASSERT_EQ(all.size(), 4);
  // Without ShapeStyle: a line from the top-left to the bottom-right corner,
  // black, solid, a hairline, copied.
  EXPECT_EQ(all[0].kind, QorPageOp::Kind::Line);
  EXPECT_EQ(QLineF(all[0].x, all[0].y, all[0].x2(), all[0].y2()), QLineF(20, 50, 80, 70));
  EXPECT_EQ(all[0].pen().color, QColor(Qt::black));
  EXPECT_EQ(all[0].pen().mode, QorPagePen::Copy);
  EXPECT_EQ(all[0].pen().width, 1);

  EXPECT_EQ(all[1].kind, QorPageOp::Kind::RoundRect);
  EXPECT_DOUBLE_EQ(all[1].radiusX(), 4);
  // RoundY is -2 in the description; a negative radius is taken as 0.
  EXPECT_DOUBLE_EQ(all[1].radiusY(), 0);
  EXPECT_EQ(all[1].pen().color, QColor(Qt::red));
  EXPECT_EQ(all[1].pen().style, Qt::DashLine);
  EXPECT_EQ(all[1].pen().width, 6);
  EXPECT_EQ(all[1].pen().mode, QorPagePen::Black);
  EXPECT_EQ(all[1].brush().color, QColor(Qt::green));
  EXPECT_EQ(all[1].brush().style, Qt::CrossPattern);

  // Numbers that cannot be read take the defaults.
  EXPECT_EQ(all[2].kind, QorPageOp::Kind::Ellipse);
  EXPECT_EQ(all[2].pen().color, QColor(Qt::black));
  // A width of -3 is replaced by 1, just as the pen style 9 below falls back to a solid line.
  EXPECT_EQ(all[2].pen().width, 1);
  EXPECT_EQ(all[2].pen().style, Qt::SolidLine);
  EXPECT_EQ(all[2].brush().color, QColor(Qt::white));
  EXPECT_EQ(all[2].brush().style, Qt::NoBrush);

  // "rect" is not "Rect": a line; an unknown mode draws black.
  EXPECT_EQ(all[3].kind, QorPageOp::Kind::Line);
  EXPECT_EQ(all[3].pen().mode, QorPagePen::Black);

  // Mode 0 draws black whatever the colour says.
  const QImage image = QorRenderPageImage(canvas.page(), 150);
  // Scans the top edge of the rounded rectangle, at 80 mm, from 30 to 70 mm across, which keeps
  // clear of the rounded corners near 20 and 80.
  int dark = 0;
  int red = 0;
  for (int x = int(30 * 150 / 25.4); x < int(70 * 150 / 25.4); ++x) {
    const QRgb c = image.pixel(x, int(80 * 150 / 25.4));
    dark += qGray(c) < 60 ? 1 : 0;
    red += qRed(c) > 200 && qGreen(c) < 80 ? 1 : 0;
  }
  // The pen is dashed, so many columns fall in gaps; a modest count of dark pixels is enough to
  // prove the line was drawn.
  EXPECT_GT(dark, 10);
  EXPECT_EQ(red, 0);
}

// Fills the element, compares its text with a literal, then loads that text and saves it again.
// The literal fixes the attribute order, the decimal point, the escaped quotes, the single space
// of content and the closing line break, so a change in any of these fails here.
TEST_F(PrintImage, TheElementTextRoundTripsEveryField)
{
  TPrintContext context;
  TPrintImage written(context);
  written.element.objectName = S("Лого \"А\"");
  written.element.beginX = 12.5;
  written.element.endX = 80.25;
  written.element.beginY = S("BOOKMARK_BOTTOM(Итог)5");
  written.element.endY = S("30");
  written.element.tip = 1;
  written.element.scaleType = 1;
  written.element.horType = 2;
  written.element.vertType = 1;
  written.element.printFrom = 2;
  written.element.fileName = S("/tmp/лого.jpg");
  written.element.fieldName = S("Picture");
  written.element.fieldType = S("ftBlob");
  written.element.nomFileID = 42;
  written.element.showInCopies = S("1,3");
  written.element.printKind = pkPageHeader;
  const QString text = written.SaveToXML();
  EXPECT_EQ(text,
            S("<Image ObjectTypeIdx=\"6\" ObjectName=\"Лого &quot;А&quot;\" BeginX=\"12.5\" EndX=\"80.25\" "
              "BeginY=\"BOOKMARK_BOTTOM(Итог)5\" EndY=\"30\" ScaleType=\"1\" HorType=\"2\" VertType=\"1\" "
              "Tip=\"1\" ShowInCopies=\"1,3\" PrintKind=\"PageHeader\" PrintFrom=\"2\" "
              "FileName=\"/tmp/лого.jpg\" FieldName=\"Picture\" FieldType=\"ftBlob\" NomFileID=\"42\"> </Image>\r\n"));
  TPrintImage read(context);
  read.LoadFromXML(text);
  EXPECT_EQ(read.SaveToXML(), text);
  // ShowInCopies "1,3" is a list of copy numbers and not a range, so copy 2 is left out.
  EXPECT_TRUE(read.InCopy(3));
  EXPECT_FALSE(read.InCopy(2));

  // Another root changes nothing; out-of-range kinds count as 0.
  TPrintImage other(context);
  other.LoadFromXML(S("<Shape ObjectName=\"x\"/>"));
  // The name is still the default one a new element starts with, not the "x" of the Shape.
  EXPECT_EQ(other.element.objectName, S("Картинка"));
  other.LoadFromXML(S("<Image Tip=\"2\" PrintFrom=\"3\"/>"));
  EXPECT_EQ(other.element.tip, 0);
  EXPECT_EQ(other.element.printFrom, 0);
  EXPECT_EQ(other.printKind, pkData);
}

// With HARVANE_SAMPLE_PREVIEW_DIR set to a folder, the preview is left
// there as "tabs-picture-shapes.png" to look at.
TEST_F(PrintImage, AReportWithTabsAPictureAndShapesIsShownInThePreview)
{
  // The bookmark is set after the row of tabs, and the picture and the ellipse both start at its
  // top, so they stand side by side. The rounded frame comes last because its end is the position
  // reached by then.
  const QString description =
      S("<Print FontName=\"Arial\" FontSize=\"11\" NotModal=\"True\">"
        "<Tabs ObjectTypeIdx=\"2\" PrintKind=\"Header\"><Tab Pos=\"10\" Width=\"60\" Align=\"Left\">"
        "<values Bold=\"True\">Град</values></Tab><Tab Pos=\"70\" Width=\"40\" Align=\"Right\">"
        "<values Bold=\"True\">Снимка</values></Tab></Tabs>"
        "<Tabs ObjectTypeIdx=\"2\" UserLineHeight=\"True\" UserLineHeightValue=\"8\">"
        "<Tab Pos=\"10\" Width=\"60\" Align=\"Left\"><values>F.Town.F</values></Tab></Tabs>"
        "<BookMark ObjectTypeIdx=\"8\" NameBookMark=\"Ред\"/>"
        "<Image ObjectTypeIdx=\"6\" PrintFrom=\"1\" FieldName=\"Picture\" ScaleType=\"1\" BeginX=\"90\" "
        "EndX=\"120\" BeginY=\"BOOKMARK_TOP(Ред)\" EndY=\"30\"/>"
        "<Shape ObjectTypeIdx=\"9\" ShapeStyle=\"Ellipse\" Tip=\"0\" BeginX=\"130\" EndX=\"180\" "
        "BeginY=\"BOOKMARK_TOP(Ред)\" EndY=\"30\"><PenMode Color=\"16711680\" Width=\"12\"/>"
        "<BrushMode Color=\"65535\" Style=\"7\"/></Shape>"
        "<Shape ObjectTypeIdx=\"9\" ShapeStyle=\"RoundRect\" RoundX=\"4\" RoundY=\"4\" BeginX=\"5\" EndX=\"190\" "
        "BeginY=\"10\" EndY=\"GETCURRENTPOSITION_BOTTOM()\"><PenMode Style=\"1\"/><BrushMode Style=\"1\"/></Shape>"
        "</Print>");
  QStringList seen;
  QTimer grabber;
  // StartPrintRun is called once and seen is checked straight after it, so the timer has to find,
  // record and close the preview while that call is still running.
  QObject::connect(&grabber, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* preview = qobject_cast<TQorPagePreview*>(w);
      // A preview already closed may still be among the top-level widgets; skipping hidden ones
      // keeps it from being counted again.
      if (!preview || !preview->isVisible())
        continue;
      seen << QString::number(preview->pageCount());
      const QString folder = qEnvironmentVariable("HARVANE_SAMPLE_PREVIEW_DIR");
      if (!folder.isEmpty()) {
        // Lets pending layout and paint events run first, so the saved picture shows the finished
        // window.
        QApplication::processEvents();
        preview->grab().save(QDir(folder).filePath(QStringLiteral("tabs-picture-shapes.png")));
      }
      preview->close();
    }
  });
  grabber.start(50);
  ASSERT_TRUE(StartPrintRun(master.get(), &params, description, tables, QString()));
  // One entry with the value 1 means that a single preview was seen, once, and that the report
  // fitted on one page.
  EXPECT_EQ(seen, QStringList{S("1")});
}

// The engine runs the element the designer writes: what the designer's
// class writes the engine reads and writes again unchanged, and back.
TEST(ImageElementReadings, TheEngineRunsWhatTheDesignerWrites)
{
  TImageElement edited;
  edited.objectName = S("Печат <кръгъл>");
  edited.beginX = 20.75;
  edited.endX = 60;
  edited.beginY = S("BOOKMARK_TOP(Начало)2");
  edited.endY = S("25");
  edited.tip = 1;
  edited.scaleType = 1;
  edited.horType = 1;
  edited.vertType = 2;
  edited.printFrom = 1;
  edited.fieldName = S("Stamp");
  edited.showInCopies = S("2");
  edited.printKind = pkFooter;
  const QString text = edited.ToXML();
  TPrintContext context;
  TPrintImage run(context);
  run.LoadFromXML(text);
  EXPECT_EQ(run.SaveToXML(), text);
  // Compares the fields of the running element itself, which LoadFromXML has to fill along with
  // the nested element that the text is saved from.
  EXPECT_EQ(std::tie(run.beginX, run.endX, run.beginY, run.endY, run.printKind),
            std::tie(edited.beginX, edited.endX, edited.beginY, edited.endY, edited.printKind));
  EXPECT_TRUE(run.InCopy(2));
  EXPECT_FALSE(run.InCopy(1));
  TImageElement again;
  ASSERT_TRUE(again.LoadFromXML(run.SaveToXML()));
  EXPECT_EQ(again.ToXML(), text);
}

// The two readings part only where a value is malformed, out of range or
// missing with another default; each keeps its own way.
TEST(ImageElementReadings, TheDesignerAndTheEngineEachKeepTheirWayWithMalformedValues)
{
  struct Case {
    const char* attributes;
    int editTip, editPrintFrom;
    double editBeginX;
    QString editBeginY;
    // When set, loading must raise EConvertError and the run values after it are not compared. An
    // empty Tip raises just as a word in BeginX does, while the designer reads both as 0.
    bool runRaises;
    int runTip, runPrintFrom;
    QString runBeginY;
  };
  const Case cases[] = {
      {"Tip=\"2\" PrintFrom=\"3\"", 2, 3, 0, S("0"), false, 0, 0, QString()},
      {"Tip=\"-1\" PrintFrom=\"2\" BeginY=\"7\"", -1, 2, 0, S("7"), false, -1, 2, S("7")},
      {"BeginX=\"ляво\"", 0, 0, 0, S("0"), true, 0, 0, QString()},
      {"Tip=\"\"", 0, 0, 0, S("0"), true, 0, 0, QString()},
  };
  for (const Case& c : cases) {
    const QString text = S("<Image ObjectTypeIdx=\"6\" %1/>").arg(S(c.attributes));
    TImageElement edited;
    ASSERT_TRUE(edited.LoadFromXML(text)) << c.attributes;
    EXPECT_EQ(std::tie(edited.tip, edited.printFrom, edited.beginX, edited.beginY),
              std::tie(c.editTip, c.editPrintFrom, c.editBeginX, c.editBeginY))
        << c.attributes;
    TPrintContext context;
    TPrintImage run(context);
    if (c.runRaises) {
      EXPECT_THROW(run.LoadFromXML(text), EConvertError) << c.attributes;
      continue;
    }
    run.LoadFromXML(text);
    EXPECT_EQ(std::tie(run.element.tip, run.element.printFrom, run.beginY),
              std::tie(c.runTip, c.runPrintFrom, c.runBeginY))
        << c.attributes;
  }
}

} // namespace PrintImageTest
