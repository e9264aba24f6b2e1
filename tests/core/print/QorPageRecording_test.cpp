// Recording operations in place in the page's list: texts and boxes that
// come from the page's own operations are copied whole, however the list
// grows while they are recorded.
#include "QorPage.h"

#include <gtest/gtest.h>

TEST(QorPageRecording, TextsAndSidesTakenFromThePageItselfAreCopiedWhileItsListGrows)
{
  QorPageCanvas canvas;
  const QorPagePen blue{Qt::blue, Qt::DashLine, 12};
  canvas.box(QRectF(10, 10, 20, 5), {blue, std::nullopt, QorPagePen(), blue}, 30, Qt::red);
  canvas.gotoXY(10, 30);
  canvas.print(QStringLiteral("Сбор по отдели"));
  // Each call appends to the list it reads from: thousands of them make it
  // grow many times.
  for (int i = 0; i < 3000; ++i) {
    const QList<QorPageOp>& ops = canvas.page().ops;
    canvas.box(ops.first().rect, ops.first().sides, ops.first().shade, ops.first().shadeColor);
    canvas.printLeft(canvas.page().ops.at(1).text, 10);
  }
  const QList<QorPageOp>& ops = canvas.page().ops;
  ASSERT_EQ(ops.size(), 6002);
  for (int i = 2; i < ops.size(); i += 2) {
    ASSERT_EQ(ops[i].kind, QorPageOp::Kind::Box);
    EXPECT_EQ(ops[i].rect, QRectF(10, 10, 20, 5));
    EXPECT_EQ(ops[i].sides, ops.first().sides);
    EXPECT_EQ(ops[i].shade, 30);
    EXPECT_EQ(ops[i].shadeColor, QColor(Qt::red));
    ASSERT_EQ(ops[i + 1].kind, QorPageOp::Kind::Text);
    EXPECT_EQ(ops[i + 1].text, QStringLiteral("Сбор по отдели"));
    EXPECT_DOUBLE_EQ(ops[i + 1].advance, ops.at(1).advance);
  }
}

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
  EXPECT_NEAR(canvas.page().ops.first().left + canvas.page().ops.first().advance / 2, 50, 1e-9);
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
  canvas.newPage();
  const QorPageDocument& document = canvas.document();
  ASSERT_EQ(document.pageCount(), 3);
  EXPECT_EQ(document.pages.at(0).ops.size(), 2000);
  EXPECT_EQ(document.pages.at(1).ops.size(), 1);
  EXPECT_LE(document.pages.at(1).ops.capacity(), 66);
  EXPECT_EQ(document.pages.at(1).ops.first().text, QStringLiteral("Итого"));
}
