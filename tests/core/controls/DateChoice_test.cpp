/*
 * Checks a pop-up calendar: where it is placed beside its field, which date it opens on, and how
 * keys, clicks and loss of activation end it. The recorder hooks OnClose and collects the flags,
 * so a test sees both how the form ended and how often that was reported. The placement rule is
 * tested as a plain calculation first and then through SetPlace with a substitute desktop.
 */
#include "DateChoiceU.h"
#include "ModalDriver.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DateChoiceRecorder {
  std::vector<TReturnProcFlag> flags;
  void attach(TDateChoice& c)
  {
    // The callback holds a pointer to this recorder, so the recorder must not be copied or moved
    // in place of the attached one.
    c.OnClose = [this](TReturnProcFlag f) { flags.push_back(f); };
  }
};

// Keys and clicks are sent to the table inside the calendar widget, since that child shows the
// days.
QTableView* dayView(TDateChoice& c) { return c.MC()->findChild<QTableView*>(); }

TEST(DateChoice, PlacementBelowAboveAndAgainstTheRightEdge)
{
  struct Case {
    const char* name;
    QRect desktop;
    TWinRect field;
    QPoint expected;
  };
  const QSize form(TDateChoice::DesignedWidth, TDateChoice::DesignedHeight);
  // The form is 439 wide and 157 high. A field bottom of 867 gives 867 + 157 = 1024, which still
  // fits; 868 gives 1025, so the form goes above. On the narrow desktop 300 - 439 is negative, so
  // the left edge is held at 0.
  const Case cases[] = {
      {"room below", {0, 0, 1280, 1024}, {100, 100, 250, 120}, {100, 120}},
      // no room below: the calendar's bottom is on the field's top
      {"bottom of screen", {0, 0, 1280, 1024}, {100, 1000, 250, 1020}, {100, 1000 - 157}},
      {"just fits below", {0, 0, 1280, 1024}, {100, 847, 250, 867}, {100, 867}},
      {"one pixel short", {0, 0, 1280, 1024}, {100, 848, 250, 868}, {100, 848 - 157}},
      // passes the right edge: aligned to the field's right edge
      {"right edge", {0, 0, 1280, 1024}, {1000, 100, 1200, 120}, {1200 - 439, 120}},
      // the field itself reaches beyond the desktop: aligned to the desktop's edge
      {"field beyond the edge", {0, 0, 1280, 1024}, {1100, 100, 1300, 120}, {1280 - 439, 120}},
      {"field left of the desktop", {0, 0, 1280, 1024}, {-30, 100, 100, 120}, {0, 120}},
      {"narrow desktop", {0, 0, 300, 1024}, {10, 100, 400, 120}, {0, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TDateChoice::PlaceFor(c.field, form, c.desktop), c.expected);
  }
}

TEST(DateChoice, SetPlaceReadsTheDesktopFromTheProvider)
{
  ChoiceScreen::SetDesktopRectProvider([] { return QRect(0, 0, 800, 600); });
  TDateChoice c;
  // Below the field the form would end at 598 + 157 = 755, past the desktop's 600, so it goes
  // above.
  c.SetPlace({50, 580, 200, 598});
  EXPECT_EQ(c.pos(), QPoint(50, 580 - TDateChoice::DesignedHeight));
  // The provider is static and would outlive this test, so the substitute desktop is taken away
  // again.
  ChoiceScreen::SetDesktopRectProvider({});
}

TEST(DateChoice, ValueSetsTheDateAndAnEmptyFieldOpensOnToday)
{
  struct Case {
    QVariant value;
    QDate expected;
  };
  // The second value has a type but is null, which must count as empty just like the untyped one.
  const Case cases[] = {
      {QVariant(), QDate::currentDate()},
      {QVariant(QMetaType(QMetaType::QDateTime)), QDate::currentDate()},
      {QDate(2015, 2, 28), QDate(2015, 2, 28)},
      {QDateTime(QDate(2020, 12, 31), QTime(23, 59, 59)), QDate(2020, 12, 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    TDateChoice dc;
    dc.SetValue(c.value);
    EXPECT_EQ(dc.Date(), c.expected);
    // The time of day is dropped: 31.12.2020 23:59:59 comes back as midnight of the same day.
    EXPECT_EQ(dc.ChosenDateTime(), QDateTime(c.expected, QTime(0, 0), Qt::UTC)); // the wall-clock form
  }
}

TEST(DateChoice, FormKeysMoveTheDayOrCloseOnce)
{
  struct Case {
    Qt::Key key;
    QDate date;
    std::vector<TReturnProcFlag> flags;
  };
  // 2016 is a leap year, so one day back from 1 March is 29 February and one week back is 23
  // February.
  const QDate start(2016, 3, 1);
  const Case cases[] = {
      {Qt::Key_Left, QDate(2016, 2, 29), {}},
      {Qt::Key_Right, QDate(2016, 3, 2), {}},
      {Qt::Key_Up, QDate(2016, 2, 23), {}},
      {Qt::Key_Down, QDate(2016, 3, 8), {}},
      {Qt::Key_Return, start, {rpfChoice}},
      {Qt::Key_Escape, start, {rpfCancel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QTest::toString(c.key));
    TDateChoice dc;
    DateChoiceRecorder rec;
    rec.attach(dc);
    dc.SetDate(start);
    QTest::keyClick(&dc, c.key);
    EXPECT_EQ(dc.Date(), c.date);
    EXPECT_EQ(rec.flags, c.flags);
    // A later close is not reported again.
    dc.CloseWith(rpfCancel);
    dc.FormDeactivate();
    // Arrow keys leave the form open, so CloseWith above makes the first report. After Return or
    // Escape the report has already been made, and neither later call may add one.
    EXPECT_EQ(rec.flags.size(), c.flags.empty() ? 1u : c.flags.size());
  }
}

TEST(DateChoice, CalendarEnterEscAndDoubleClick)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  {
    TDateChoice dc;
    DateChoiceRecorder rec;
    rec.attach(dc);
    dc.SetDate(QDate(2019, 5, 15));
    dc.show();
    QTest::keyClick(dayView(dc), Qt::Key_Return);
    EXPECT_EQ(rec.flags, std::vector<TReturnProcFlag>{rpfChoice});
    EXPECT_EQ(dc.Date(), QDate(2019, 5, 15));
  }
  {
    TDateChoice dc;
    DateChoiceRecorder rec;
    rec.attach(dc);
    dc.show();
    QTest::keyClick(dayView(dc), Qt::Key_Escape);
    EXPECT_EQ(rec.flags, std::vector<TReturnProcFlag>{rpfCancel});
  }
  {
    TDateChoice dc;
    DateChoiceRecorder rec;
    rec.attach(dc);
    dc.SetDate(QDate(2019, 5, 15));
    dc.show();
    QTableView* view = dayView(dc);
    // The current cell is that of 15 May, so clicking it leaves the date unchanged and the test
    // sees just the closing.
    const QModelIndex idx = view->currentIndex();
    ASSERT_TRUE(idx.isValid());
    const QPoint at = view->visualRect(idx).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(rec.flags, std::vector<TReturnProcFlag>{rpfChoice});
    EXPECT_EQ(dc.Date(), QDate(2019, 5, 15));
  }
}

TEST(DateChoice, LosingActivationCancelsUnlessTheOpenerTookItAway)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (bool closeOnDeactivate : {true, false}) {
    SCOPED_TRACE(closeOnDeactivate);
    QWidget other;
    TDateChoice dc;
    DateChoiceRecorder rec;
    rec.attach(dc);
    dc.CloseOnDeactivate = closeOnDeactivate;
    dc.show();
    dc.activateWindow();
    // Activation arrives asynchronously. Without this wait the form might never have been active,
    // and then it could not lose activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dc));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(rec.flags, closeOnDeactivate ? std::vector<TReturnProcFlag>{rpfCancel} : std::vector<TReturnProcFlag>{});
  }
}

} // namespace
