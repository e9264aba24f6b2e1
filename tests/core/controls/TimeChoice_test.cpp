/*
 * Checks the time picker through its edits, buttons and close callback: stepping past the ends of
 * the day and the hour, reporting a choice or a cancel, and placing itself beside a cell. The
 * table-driven tests build a fresh form for each case, so no case inherits state from the one
 * before. Placement is checked against a desktop of fixed size.
 */
#include "ModalDriver.h"
#include "TimeChoiceU.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace TimeChoiceTest {

TEST(TimeChoice, StepButtonsWrapAroundTheDayAndTheHour)
{
  struct Case {
    const char* name;
    bool hour;
    bool up;
    int step;
    int from;
    int expected;
  };
  // Stepping past an end does not carry the remainder. Upwards it lands on 0: hour 20 plus 5 gives
  // 0, not 1. Downwards it lands on the range less one step: hour 1 down by 3 gives 24 - 3 = 21,
  // and minute 10 down by 15 gives 60 - 15 = 45.
  const Case cases[] = {
      {"hour up", true, true, 1, 22, 23},
      {"hour up past 23", true, true, 1, 23, 0},
      {"hour up by 5 past 23", true, true, 5, 20, 0},
      {"hour down", true, false, 1, 5, 4},
      {"hour down from 0", true, false, 1, 0, 23},
      {"hour down by 3 from 1", true, false, 3, 1, 21},
      {"minute up", false, true, 15, 30, 45},
      {"minute up from 59", false, true, 1, 59, 0},
      {"minute up by 15 from 45", false, true, 15, 45, 0},
      {"minute down from 10 by 15", false, false, 15, 10, 45},
      {"minute down from 0", false, false, 1, 0, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTimeChoice t;
    t.HourStep = c.hour ? c.step : 1;
    t.MinuteStep = c.hour ? 1 : c.step;
    c.hour ? t.SetHour(c.from) : t.SetMinute(c.from);
    QToolButton* b = c.hour ? (c.up ? t.sbHourUp : t.sbHourDown) : (c.up ? t.sbMinuteUp : t.sbMinuteDown);
    b->click();
    EXPECT_EQ(c.hour ? t.GetHour() : t.GetMinute(), c.expected);
    // Two digits in the edit.
    QLineEdit* e = c.hour ? t.editHour : t.editMinute;
    EXPECT_EQ(e->text(), QStringLiteral("%1").arg(c.expected, 2, 10, QLatin1Char('0')));
  }
}

TEST(TimeChoice, KeysStepAndCloseOnce)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    QWidget* (*target)(TTimeChoice&);
    Qt::Key key;
    std::vector<TReturnProcFlag> flags;
  };
  const Case cases[] = {
      {"enter in the hour", [](TTimeChoice& t) -> QWidget* { return t.editHour; }, Qt::Key_Return, {rpfChoice}},
      {"esc in the minute", [](TTimeChoice& t) -> QWidget* { return t.editMinute; }, Qt::Key_Escape, {rpfCancel}},
      {"enter on the form", [](TTimeChoice& t) -> QWidget* { return &t; }, Qt::Key_Enter, {rpfChoice}},
      {"save", [](TTimeChoice& t) -> QWidget* { return t.btnSave; }, Qt::Key_unknown, {rpfChoice}},
      {"cancel", [](TTimeChoice& t) -> QWidget* { return t.btnCancel; }, Qt::Key_unknown, {rpfCancel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTimeChoice t;
    std::vector<TReturnProcFlag> flags;
    t.OnClose = [&](TReturnProcFlag f) { flags.push_back(f); };
    QWidget* w = c.target(t);
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      // The second click, like the second key press below, must add nothing: two entries in flags
      // would differ from the single one expected.
      b->click();
      b->click();
    } else {
      QTest::keyClick(w, c.key);
      QTest::keyClick(w, c.key);
    }
    EXPECT_EQ(flags, c.flags);
  }
  // Up and Down in an edit click that edit's buttons.
  TTimeChoice t;
  t.MinuteStep = 15;
  t.SetHour(0);
  t.SetMinute(10);
  QTest::keyClick(t.editHour, Qt::Key_Down);
  QTest::keyClick(t.editMinute, Qt::Key_Down);
  EXPECT_EQ(t.GetHour(), 23);
  EXPECT_EQ(t.GetMinute(), 45);
  QTest::keyClick(t.editMinute, Qt::Key_Up);
  EXPECT_EQ(t.GetMinute(), 0);
}

TEST(TimeChoice, PlacedBelowTheCellOrAboveAtTheScreenBottom)
{
  // The provider is not tied to the form, so it is replaced with an empty one at the end; later
  // tests would otherwise keep the 800 by 600 desktop.
  ChoiceScreen::SetDesktopRectProvider([] { return QRect(0, 0, 800, 600); });
  TTimeChoice t;
  t.SetPlace({50, 100, 150, 118});
  EXPECT_EQ(t.pos(), QPoint(50, 118));
  // Below the cell the form would start at 578 and pass the desktop's bottom at 600, so its lower
  // edge goes to the cell's top at 560.
  t.SetPlace({50, 560, 150, 578});
  EXPECT_EQ(t.pos(), QPoint(50, 560 - TTimeChoice::DesignedHeight));
  // Left aligned at 700 the form would pass the right edge at 800, so its right edge is lined up
  // with the cell's at 790.
  t.SetPlace({700, 100, 790, 118});
  EXPECT_EQ(t.pos(), QPoint(790 - TTimeChoice::DesignedWidth, 118));
  ChoiceScreen::SetDesktopRectProvider({});
}

} // namespace TimeChoiceTest
