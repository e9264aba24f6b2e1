// Recording operations in place in the page's list: texts and boxes that
// come from the page's own operations are copied whole, however the list
// grows while they are recorded; operations drawn alike share their style.
#include "PageOpValues.h"
#include "QorPage.h"

#include <gtest/gtest.h>

#include <functional>

// The box recorded first and the text recorded second become the source for all later calls. Each
// later round records one more box and one more text from them, and the closing loop compares the
// results with the known values.
TEST(QorPageRecording, TextsAndSidesTakenFromThePageItselfAreCopiedWhileItsListGrows)
{
  QorPageCanvas canvas;
  const QorPagePen blue{Qt::blue, Qt::DashLine, 12};
  // The sides mix a dashed pen, a missing side and a default pen, so a copy that dropped or
  // swapped one would differ from the first operation.
  canvas.box(QRectF(10, 10, 20, 5), {blue, std::nullopt, QorPagePen(), blue}, 30, Qt::red);
  canvas.gotoXY(10, 30);
  canvas.print(QStringLiteral("Сбор по отдели"));
  // Each call appends to the list it reads from: thousands of them make it
  // grow many times.
  for (int i = 0; i < 3000; ++i) {
    // This must stay a reference to the live list. A copy would share the list's storage and keep
    // it alive across the append, so the arguments would no longer be read from memory that the
    // same call can move.
    const QList<QorPageOp>& ops = canvas.page().ops;
    canvas.box(ops.first().rect(), ops.first().sides(), ops.first().shade(), ops.first().shadeColor());
    canvas.printLeft(canvas.page().ops.at(1).text, 10);
  }
  const QList<QorPageOp>& ops = canvas.page().ops;
  // Two operations to begin with plus two for each of 3000 rounds make 6002; it also shows that
  // gotoXY records nothing.
  ASSERT_EQ(ops.size(), 6002);
  // Even places hold boxes and odd places hold texts. The loop starts at 2 because the first pair
  // is the source itself.
  for (int i = 2; i < ops.size(); i += 2) {
    ASSERT_EQ(ops[i].kind, QorPageOp::Kind::Box);
    EXPECT_EQ(ops[i].rect(), QRectF(10, 10, 20, 5));
    EXPECT_EQ(ops[i].sides(), ops.first().sides());
    EXPECT_EQ(ops[i].shade(), 30);
    EXPECT_EQ(ops[i].shadeColor(), QColor(Qt::red));
    ASSERT_EQ(ops[i + 1].kind, QorPageOp::Kind::Text);
    EXPECT_EQ(ops[i + 1].text, QStringLiteral("Сбор по отдели"));
    EXPECT_DOUBLE_EQ(ops[i + 1].advance(), ops.at(1).advance());
  }
}

// An empty text has no width, so only the x moves: to the given right edge, or to the given
// centre.
TEST(QorPageRecording, AnEmptyTextMovesTheXByItsAlignmentAndRecordsNothing)
{
  QorPageCanvas canvas;
  canvas.gotoXY(10, 20);
  canvas.printRight(QString(), 80);
  EXPECT_DOUBLE_EQ(canvas.x(), 80);
  canvas.printCenter(QString(), 50);
  EXPECT_DOUBLE_EQ(canvas.x(), 50);
  EXPECT_TRUE(canvas.page().ops.isEmpty());
  canvas.printCenter(QStringLiteral("А"), 50);
  ASSERT_EQ(canvas.page().ops.size(), 1);
  // The middle of the recorded text, its left end plus half its advance, must fall on the x it was
  // centred on.
  EXPECT_NEAR(canvas.page().ops.first().left() + canvas.page().ops.first().advance() / 2, 50, 1e-9);
  // The next page starts empty whatever room it was given.
  canvas.newPage();
  EXPECT_TRUE(canvas.page().ops.isEmpty());
  EXPECT_EQ(canvas.pageCount(), 2);
}

TEST(QorPageRecording, ASmallPageAfterALargeOneKeepsOnlyTheRoomItUses)
{
  QorPageCanvas canvas;
  for (int i = 0; i < 2000; ++i)
    canvas.line(10, 10, 20, 20);
  canvas.newPage();
  canvas.print(QStringLiteral("Итого"));
  // The third page is opened first so that the page under test is a finished one with another page
  // after it.
  canvas.newPage();
  const QorPageDocument& document = canvas.document();
  ASSERT_EQ(document.pageCount(), 3);
  EXPECT_EQ(document.pages.at(0).ops.size(), 2000);
  EXPECT_EQ(document.pages.at(1).ops.size(), 1);
  // The size alone would not show memory held in reserve, so the capacity is bounded too: a page
  // of one operation must not keep the room that 2000 lines took on the page before.
  EXPECT_LE(document.pages.at(1).ops.capacity(), 66);
  EXPECT_EQ(document.pages.at(1).ops.first().text, QStringLiteral("Итого"));
}

namespace QorPageRecordingTest {

// Pairs a label for the failure trace with one setter call, so that a single loop can run the same
// checks for each part of a style.
struct StyleEdit {
  const char* name;
  std::function<void(QorPageOp&)> edit;
};

} // namespace QorPageRecordingTest

// For each edit a fresh canvas records three rounds of a text, a box and a line. One operation of
// the middle round is then changed in a copy of the list, and the other operations, the canvas's
// own list and whatever the canvas draws next must all keep their old values.
TEST(QorPageRecording, OperationsDrawnAlikeShareAStyleThatAChangeToOneOfThemDoesNotReach)
{
  using namespace QorPageRecordingTest;
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  const QorPagePen red{Qt::red, Qt::DashLine, 8};
  // Each edit sets a value that differs from the recorded one, such as a shade of 55 where the
  // boxes have 20. Each is applied to a text, a box and a line alike, even where that kind has no
  // use for the part.
  const StyleEdit edits[] = {
      {"font", [](QorPageOp& op) { op.setFont({QStringLiteral("Arial"), 14, true}); }},
      {"pen", [](QorPageOp& op) { op.setPen({Qt::green, Qt::DotLine, 3}); }},
      {"brush", [](QorPageOp& op) { op.setBrush({Qt::yellow, Qt::CrossPattern}); }},
      {"shade", [](QorPageOp& op) { op.setShade(55); }},
      {"shade colour", [](QorPageOp& op) { op.setShadeColor(Qt::magenta); }},
      {"sides", [](QorPageOp& op) { op.setSides({QorPagePen{Qt::cyan}, std::nullopt, std::nullopt, std::nullopt}); }},
      {"one side", [](QorPageOp& op) { op.setSide(QorPageOp::Bottom, QorPagePen{Qt::cyan, Qt::DashLine, 4}); }},
      {"image", [&picture](QorPageOp& op) { op.setImage(picture); }},
      {"radii", [](QorPageOp& op) { op.setRadii(2, 3); }},
  };
  for (const StyleEdit& e : edits) {
    SCOPED_TRACE(e.name);
    QorPageCanvas canvas;
    canvas.setFont(QStringLiteral("Courier New"), 10);
    canvas.setPen(red);
    for (int i = 0; i < 3; ++i) {
      // The rounds differ only in text and position, y being 20, 25 and 30, so these must not keep
      // alike operations from sharing a style.
      canvas.gotoXY(10, 20 + 5 * i);
      canvas.print(QStringLiteral("ред %1").arg(i));
      canvas.box(QRectF(10, 20 + 5 * i, 30, 5), {red, red, red, red}, 20, Qt::blue);
      canvas.line(10, 40 + i, 50, 40 + i);
    }
    const QList<QorPageOp> recorded = canvas.page().ops;
    ASSERT_EQ(recorded.size(), 9);
    // A text, a box and a line each: the three of a kind hold one part.
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(recorded[kind].sharedStyle(), recorded[kind + 3].sharedStyle());
      EXPECT_EQ(recorded[kind].sharedStyle(), recorded[kind + 6].sharedStyle());
      // Taking the next kind modulo 3 compares text with box, box with line and line with text, so
      // all three styles are shown to be distinct.
      EXPECT_NE(recorded[kind].sharedStyle(), recorded[(kind + 1) % 3].sharedStyle());
    }
    // The values are kept as strings, so a write leaking through a shared style cannot change the
    // reference along with the operation.
    QStringList before;
    for (const QorPageOp& op : recorded)
      before << PageOpValues::valuesOf(op);
    // Places 3 to 5 are the middle round: the text at 3, for instance, has its likes at 0 and 6,
    // one on either side.
    for (int changed = 3; changed < 6; ++changed) {
      // A new copy for each pass keeps earlier edits out. The canvas's list gains three operations
      // per pass, but they lie beyond the nine compared.
      QList<QorPageOp> ops = canvas.page().ops;
      e.edit(ops[changed]);
      EXPECT_NE(PageOpValues::valuesOf(ops[changed]), before[changed]) << "the change took";
      for (int i = 0; i < before.size(); ++i) {
        if (i != changed) {
          EXPECT_EQ(PageOpValues::valuesOf(ops[i]), before[i]) << i;
        }
        EXPECT_EQ(PageOpValues::valuesOf(canvas.page().ops[i]), before[i]) << i;
      }
      // The canvas draws on in the style it recorded before.
      canvas.gotoXY(10, 20);
      // Same text, place and style as operation 0, so a style kept by the canvas for reuse and
      // altered by the edit would show here. The box and the line below do the same for operations
      // 1 and 2.
      canvas.print(QStringLiteral("ред 0"));
      EXPECT_EQ(PageOpValues::valuesOf(canvas.page().ops.last()), before[0]);
      canvas.box(QRectF(10, 20, 30, 5), {red, red, red, red}, 20, Qt::blue);
      EXPECT_EQ(PageOpValues::valuesOf(canvas.page().ops.last()), before[1]);
      canvas.line(10, 40, 50, 40);
      EXPECT_EQ(PageOpValues::valuesOf(canvas.page().ops.last()), before[2]);
    }
  }
}

TEST(QorPageRecording, StylesTakenInTurnEachStayWithTheOperationsDrawnInThem)
{
  // More fonts, pens and frames in turn than the canvas keeps at hand: each
  // operation keeps the one it was drawn in.
  QorPageCanvas canvas;
  const int styles = 7;
  for (int round = 0; round < 3; ++round) {
    for (int s = 0; s < styles; ++s) {
      QorPageFont font;
      font.family = s % 2 ? QStringLiteral("Arial") : QStringLiteral("Courier New");
      font.size = 8 + s;
      font.color = QColor(30 * s, 0, 0);
      canvas.setFont(font);
      canvas.gotoXY(10, 10 + s);
      canvas.print(QString::number(s));
      const QorPagePen pen{QColor(0, 30 * s, 0), s % 2 ? Qt::DashLine : Qt::SolidLine, s};
      canvas.setPen(pen);
      canvas.line(0, s, 10, s);
      canvas.box(QRectF(0, s, 5, 5), {pen, std::nullopt, pen, std::nullopt}, s * 10);
    }
  }
  const QList<QorPageOp>& ops = canvas.page().ops;
  // Three rounds of seven styles with a text, a line and a box each: 63 operations.
  ASSERT_EQ(ops.size(), 3 * styles * 3);
  for (int i = 0; i < ops.size(); i += 3) {
    // Recovers the style number from the place: for i = 24, 24 / 3 is 8, and 8 % 7 gives style 1.
    const int s = (i / 3) % styles;
    SCOPED_TRACE(i);
    EXPECT_EQ(ops[i].text, QString::number(s));
    EXPECT_EQ(ops[i].font().size, 8 + s);
    EXPECT_EQ(ops[i].font().family, s % 2 ? QStringLiteral("Arial") : QStringLiteral("Courier New"));
    EXPECT_EQ(ops[i].font().color, QColor(30 * s, 0, 0));
    EXPECT_EQ(ops[i + 1].pen().width, s);
    EXPECT_EQ(ops[i + 1].pen().color, QColor(0, 30 * s, 0));
    EXPECT_EQ(ops[i + 1].y2(), s);
    // The side is optional, so it must be known to be present before the next line reads its
    // width.
    ASSERT_TRUE(ops[i + 2].sides()[QorPageOp::Left]);
    EXPECT_EQ(ops[i + 2].sides()[QorPageOp::Left]->width, s);
    EXPECT_FALSE(ops[i + 2].sides()[QorPageOp::Top]);
    EXPECT_EQ(ops[i + 2].shade(), s * 10);
    // The same style again, a round later, is the part made the first time.
    if (i >= 3 * styles) {
      // One round is 21 operations, so place 24 is compared with place 3, both drawn in style 1.
      EXPECT_EQ(ops[i].font(), ops[i - 3 * styles].font());
    }
  }
}
