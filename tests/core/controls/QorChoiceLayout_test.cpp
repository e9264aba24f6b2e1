/*
 * Checks the arithmetic that sizes and places a drop-down list at an edit, without creating a
 * window. A shared helper supplies one common set of measures, the tests vary the edit's
 * rectangle, the columns or the records, and the expected rectangles are worked out by hand from
 * those numbers.
 */
#include "QorChoiceLayout.h"

#include <gtest/gtest.h>

namespace {

const QRect kDesktop(0, 0, 1280, 1024);

TQorChoiceLayoutInput input(TWinRect rect, std::vector<int> columns = {})
{
  TQorChoiceLayoutInput in;
  in.rect = rect;
  in.buttonsWidth = 17;
  in.desktop = kDesktop;
  in.columnWidths = std::move(columns);
  in.scrollBarWidth = 17;
  in.rowHeight = 17;
  in.recordCount = 10;
  return in;
}

// Without columns the width is a fixed 380. Otherwise it is the scroll bar, 15 and each column
// plus 1, so even a zero-wide column adds 1: 20 + 15 + 101 + 201 + 1 = 338.
TEST(QorChoiceLayout, NaturalWidth)
{
  EXPECT_EQ(QorChoiceLayout::CalcFormWidth({}, 17), 380);
  EXPECT_EQ(QorChoiceLayout::CalcFormWidth({100}, 17), 17 + 15 + 101);
  EXPECT_EQ(QorChoiceLayout::CalcFormWidth({100, 200, 0}, 20), 20 + 15 + 101 + 201 + 1);
}

TEST(QorChoiceLayout, SizeAndPlaceOfTheFullView)
{
  struct Case {
    const char* name;
    TQorChoiceLayoutInput in;
    QRect form;
    bool below;
  };
  // The height is 186 in each case. Placed below, the form starts at the edit's top, so 838 + 186
  // = 1024 just fits the desktop, while 900 + 186 = 1086 does not and the form moves up to 735.
  const Case cases[] = {
      {"no columns, narrow edit", input({100, 100, 250, 121}), {100, 100, 380, 186}, true},
      {"edit wider than the columns", input({100, 100, 600, 121}, {100, 200}), {100, 100, 500, 186}, true},
      {"columns wider than the edit", input({100, 100, 250, 121}, {100, 200}), {100, 100, 334, 186}, true},
      // cut to the desktop minus 6, kept 3 pixels off its left edge
      {"wider than the desktop", input({100, 100, 250, 121}, {1400}), {3, 100, 1274, 186}, true},
      // no room below: the pop-up's bottom is the edit's bottom
      {"bottom of the screen", input({100, 900, 250, 921}), {100, 921 - 186, 380, 186}, false},
      {"just fits below", input({100, 838, 250, 859}), {100, 838, 380, 186}, true},
      // right edges aligned
      {"right edge", input({1100, 100, 1250, 121}), {870, 100, 380, 186}, true},
      // the edit reaches past the desktop's edge less 3: aligned 3 pixels off that edge
      {"edit beyond the edge", input({1200, 100, 1300, 121}), {1277 - 380, 100, 380, 186}, true},
      {"edit left of the desktop", input({-50, 100, 100, 121}), {3, 100, 380, 186}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TQorChoiceLayout l = QorChoiceLayout::Compute(c.in);
    EXPECT_EQ(l.form, c.form);
    EXPECT_EQ(l.below, c.below);
    EXPECT_EQ(l.firstColumnWidth, -1);
  }
}

// No records still take one row, and the height is capped at 186: 20 rows would need 20 * 17 + 21
// = 361. Without the XP style 2 pixels are added after the cap. The first column gets the edit's
// 150 less 2 or 4, and less 17 more when the scroll bar is kept.
TEST(QorChoiceLayout, SimpleViewHeightAndFirstColumn)
{
  struct Case {
    int records;
    bool xp;
    int height;
    int firstColumn;
    bool suppress;
  };
  // edit 150 x 21, row height 17, scroll bar 17
  const Case cases[] = {
      {3, true, 3 * 17 + 21, 148, true},
      {3, false, 3 * 17 + 21 + 2, 146, true},
      {0, true, 17 + 21, 148, true},
      {20, true, 186, 150 - 17 - 2, false},
      {20, false, 188, 150 - 17 - 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records << " records, xp " << c.xp);
    TQorChoiceLayoutInput in = input({100, 100, 250, 121}, {300});
    in.simpleView = true;
    in.recordCount = c.records;
    in.xpStyle = c.xp;
    const TQorChoiceLayout l = QorChoiceLayout::Compute(in);
    EXPECT_EQ(l.form.size(), QSize(150, c.height));
    EXPECT_EQ(l.firstColumnWidth, c.firstColumn);
    EXPECT_EQ(l.suppressScrollBar, c.suppress);
  }
}

// The region joins the list with a tab over the edit. The tab ends at x 133, which is the edit's
// 150 less the buttons' 17, and the list takes the other 186 - 21 = 165 pixels of height.
TEST(QorChoiceLayout, FilterEditGridAndShapeBelowAndAbove)
{
  {
    const TQorChoiceLayout l = QorChoiceLayout::Compute(input({100, 100, 250, 121}));
    EXPECT_EQ(l.edit, QRect(2, 2, 132, 20));
    EXPECT_EQ(l.grid, QRect(0, 21, 380, 165));
    const QPolygon expected{QList<QPoint>{{0, 21}, {1, 21}, {1, 0}, {133, 0}, {133, 21}, {380, 21}, {380, 186}, {0, 186}}};
    EXPECT_EQ(l.region, expected);
  }
  {
    const TQorChoiceLayout l = QorChoiceLayout::Compute(input({100, 900, 250, 921}));
    EXPECT_EQ(l.edit, QRect(2, 186 - 21 + 2, 132, 20));
    EXPECT_EQ(l.grid, QRect(0, 0, 380, 165));
    const QPolygon expected{
        QList<QPoint>{{0, 165}, {1, 165}, {1, 186}, {133, 186}, {133, 165}, {380, 165}, {380, 0}, {0, 0}}};
    EXPECT_EQ(l.region, expected);
  }
  {
    // shifted left against the right edge: the edit and the tab follow the calling edit
    const TQorChoiceLayout l = QorChoiceLayout::Compute(input({1100, 100, 1250, 121}));
    // The form starts at 870 and the edit at 1100, so the tab sits 230 pixels into the form.
    EXPECT_EQ(l.edit.left(), 1100 - 870 + 2);
    EXPECT_EQ(l.region.point(1), QPoint(1100 - 870 + 1, 21));
  }
}

} // namespace
