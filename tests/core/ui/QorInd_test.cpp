/*
 * Tests the progress indicator TQorInd and the helpers around it: the window it creates, the
 * cursor stack and the list of forms opened during a run. The usual order is SetTasks if wanted,
 * Start, then SetProgress either from a plain loop or from the work passed to ShowModal, and Stop
 * at the end. The tests share process-wide state, namely the error log hook, QuietProcessing and
 * the override cursor, so the fixture sets up and resets what they touch.
 */
#include "QorInd.h"

#include "ErrorFormU.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "IndFormU.h"
#include "ModalDriver.h"
#include "QorException.h"
#include "QorProgressBar.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Counts error log entries through a plain function, so the counter has to be a global that SetUp
// clears before each test.
int logCalls = 0;
void countLog(int, int, const QString&, const QString&) { ++logCalls; }
} // namespace

class ProgressWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    logCalls = 0;
    // The hook is global: the earlier one is kept here and put back in TearDown, or later tests
    // would go on counting into logCalls.
    previousHook_ = SetErrorLogHook(countLog);
  }
  void TearDown() override
  {
    SetErrorLogHook(previousHook_);
    ScriptedAnswers::clear();
    // Tests that set QuietProcessing do not put it back themselves; they leave it to this reset.
    ResetSessionVariables();
  }
  TQorInd ind;
  ModalDriver::PlatformLimitWarningsAllowed sizeHints_;
  TErrorLogHook previousHook_ = nullptr;
};

struct PercentCase {
  const char* name;
  int min, max, position, percent, bar;
};

class Percentages : public ProgressWindow, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(Percentages, LabelAndBar)
{
  const PercentCase& c = GetParam();
  // The last argument decides whether Start shows the window. The labels and the bar can be read
  // while it stays hidden.
  ind.Start(QStringLiteral("Работа"), QString(), c.min, c.max, false);
  ind.SetProgress(c.position);
  EXPECT_EQ(ind.window()->Label2->text(), QString::number(c.percent) + QLatin1Char('%'));
  EXPECT_EQ(ind.window()->PB->value(), c.bar);
}

// The percentage is rounded first and the bar is then scaled from it to 0..65535. One of three
// gives 33%, and 65535 * 0.33 = 21626.55 gives 21627, not the 21845 of an exact third. One of 200
// is 0.5% and rounds up to 1%, so the bar is at 655. A range with equal ends gives 0 instead of a
// division by zero.
INSTANTIATE_TEST_SUITE_P(Table, Percentages,
                         ::testing::Values(PercentCase{"Quarter", 0, 200, 50, 25, 16384},
                                           PercentCase{"EmptyRange", 5, 5, 5, 0, 0},
                                           PercentCase{"ThirdRoundsDown", 0, 3, 1, 33, 21627},
                                           PercentCase{"TwoThirdsRoundsUp", 0, 3, 2, 67, 43908},
                                           PercentCase{"HalfRoundsAway", 0, 200, 1, 1, 655},
                                           PercentCase{"Full", 10, 20, 20, 100, 65535}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressWindow, StartSetsUpTheWindow)
{
  ind.Start(QStringLiteral("Обработка"), QStringLiteral("Спри"), 0, 10, false);
  TIndForm* f = ind.window();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Обработка"));
  EXPECT_EQ(f->StopButton->text(), QStringLiteral("Спри"));
  EXPECT_FALSE(f->StopButton->isHidden());
  EXPECT_TRUE(f->MinimizeButton->isHidden());
  EXPECT_EQ(f->PB->maximum(), 65535);
  EXPECT_EQ(f->Label1->text(), QStringLiteral("00:00:00"));
  // Start pads the zero to three places, while the texts set by SetProgress carry no padding, as
  // the table above expects.
  EXPECT_EQ(f->Label2->text(), QStringLiteral("  0%"));
  EXPECT_TRUE(f->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(f->isVisible());
  ind.SetShowMinimize(true);
  EXPECT_FALSE(f->MinimizeButton->isHidden());
  ind.Stop();
  // Stop drops the window, so a pointer taken before it, such as f here, must not be used
  // afterwards.
  EXPECT_EQ(ind.window(), nullptr);
}

TEST_F(ProgressWindow, StopButtonAndStopProcessSetStoppedUntilNextStart)
{
  ind.Start(QStringLiteral("a"), QString(), 0, 1, false);
  // An empty button text hides the stop button, which leaves StopProcess as the way to stop such a
  // run.
  EXPECT_TRUE(ind.window()->StopButton->isHidden());
  EXPECT_FALSE(ind.Stopped);
  ind.StopProcess();
  EXPECT_TRUE(ind.Stopped);
  // A second Start without a Stop in between is allowed and clears Stopped, or the new run would
  // end before its first step.
  ind.Start(QStringLiteral("a"), QStringLiteral("Прекъсни"), 0, 1, true);
  EXPECT_FALSE(ind.Stopped);
  QTest::mouseClick(ind.window()->StopButton, Qt::LeftButton);
  EXPECT_TRUE(ind.Stopped);
}

TEST_F(ProgressWindow, HideAndShowBeforeStartOrAfterStopDoNothing)
{
  // A caller that hides the window around a form of its own may get an
  // indicator that was never started.
  ind.Hide();
  ind.Show();
  EXPECT_EQ(ind.window(), nullptr);
  ind.Start(QStringLiteral("a"), QString(), 0, 1, true);
  ind.Hide();
  EXPECT_FALSE(ind.window()->isVisible());
  ind.Show();
  EXPECT_TRUE(ind.window()->isVisible());
  ind.Stop();
  ind.Hide();
  ind.Show();
}

TEST_F(ProgressWindow, TasksGrowTheWindowByItemHeights)
{
  ind.SetTasks({QStringLiteral("Едно")});
  ind.Start(QStringLiteral("a"), QString(), 0, 1, false);
  const int oneTask = ind.window()->height();
  // The window was not shown, so isVisible would be false for every child. isVisibleTo asks
  // whether the panel would appear once its window does.
  EXPECT_TRUE(ind.window()->findChild<QWidget*>(QStringLiteral("Panel2"))->isVisibleTo(ind.window()));
  ind.SetTasks({QStringLiteral("Едно"), QStringLiteral("Две"), QStringLiteral("Три")});
  // The tasks are given before Start, which sizes the window for them: three tasks need two item
  // heights more than one.
  ind.Start(QStringLiteral("a"), QString(), 0, 1, false);
  EXPECT_EQ(ind.window()->height(), oneTask + 2 * TIndForm::TaskItemHeight);
  EXPECT_EQ(ind.window()->TaskList->count(), 3);
  // Selecting a task also sets the bar for it: position 0 of 50 puts it back at 0.
  ind.SelectTaskbarItem(1, 0, 50);
  EXPECT_EQ(ind.SelectedIndex(), 1);
  EXPECT_EQ(ind.window()->PB->value(), 0);
  ind.CheckTaskbarItem(1);
  EXPECT_EQ(ind.window()->TaskList->item(1)->checkState(), Qt::Checked);
  ind.UnCheckTaskbarItem(1);
  EXPECT_EQ(ind.window()->TaskList->item(1)->checkState(), Qt::Unchecked);
}

TEST_F(ProgressWindow, ClockShowsElapsedTimeEverySecond)
{
  ind.Start(QStringLiteral("a"), QString(), 0, 1, false);
  TIndForm* f = ind.window();
  EXPECT_EQ(f->Timer1->interval(), 1000);
  EXPECT_TRUE(f->Timer1->isActive());
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The start time is moved back and the timer's
  // handler called directly, so the test does not have to wait for a tick.
  f->setStartTime(QDateTime::currentDateTime().addSecs(-3725));
  f->Timer1Timer();
  EXPECT_EQ(f->Label1->text(), QStringLiteral("01:02:05"));
  EXPECT_EQ(ElapsedTimeText(0), QStringLiteral("00:00:00"));
  // Hours are not cut at 24 or at two digits: 360059 seconds read 100:00:59.
  EXPECT_EQ(ElapsedTimeText(100 * 3600 + 59), QStringLiteral("100:00:59"));
}

TEST_F(ProgressWindow, ModalRunReturnsTheWorkResult)
{
  ind.Start(QStringLiteral("a"), QString(), 0, 100, false);
  bool shownDuringWork = false;
  // ShowModal shows the window that Start left hidden, runs the work while it is visible and
  // returns what the work returns.
  EXPECT_TRUE(ind.ShowModal([&] {
    shownDuringWork = ind.window()->isVisible();
    for (int i = 0; i <= 100; i += 10) {
      ind.SetProgress(i);
    }
    return true;
  }));
  EXPECT_TRUE(shownDuringWork);
  EXPECT_EQ(ind.window()->Label2->text(), QStringLiteral("100%"));
  // The window outlives a modal run, so a second run needs no new Start.
  EXPECT_FALSE(ind.ShowModal([] { return false; }));
}

TEST_F(ProgressWindow, WindowIsPlacedAboveTheMiddle)
{
  ind.Start(QStringLiteral("a"), QString(), 0, 1, true);
  const QRect area = ind.window()->screen()->availableGeometry();
  const QRect frame = ind.window()->frameGeometry();
  EXPECT_EQ(frame.left(), area.left() + (area.width() - frame.width()) / 2);
  // The top is 110 pixels above the centred place, but at least 100 below the top of the area.
  // With 1080 pixels and a frame of 200 that is 440 - 110 = 330; with 600 pixels it would be 90,
  // so 100 is used.
  EXPECT_EQ(frame.top(), area.top() + std::max((area.height() - frame.height()) / 2 - 110, 100));
}

TEST_F(ProgressWindow, StopButtonReachesTheRunningWork)
{
  ind.Start(QStringLiteral("a"), QStringLiteral("Спри"), 0, 1000, false);
  // The click is queued before the run and can arrive only if events are processed while the work
  // is looping.
  QTimer::singleShot(50, [this] { QTest::mouseClick(ind.window()->StopButton, Qt::LeftButton); });
  QElapsedTimer clock;
  clock.start();
  const bool result = ind.ShowModal([&] {
    // The ten second limit ends the loop if the click never arrives; the work then returns true
    // and the test fails instead of hanging. The counter wraps at 1000 to stay inside the range
    // given to Start.
    for (int i = 0; !ind.Stopped && clock.elapsed() < 10000; i = (i + 1) % 1000) {
      ind.SetProgress(i);
    }
    return !ind.Stopped;
  });
  EXPECT_FALSE(result);
  EXPECT_TRUE(ind.Stopped);
}

TEST_F(ProgressWindow, FailingWorkIsReportedOnceAndGivesFalse)
{
  ind.Start(QStringLiteral("a"), QString(), 0, 1, false);
  QString shownMessage;
  // The error box is modal, so its handler must be registered before the run and must close it, or
  // ShowModal would not return. A window of another type leaves shownMessage empty and fails the
  // comparison below.
  ModalDriver::onNextModal(
      [&](QWidget* w) {
        if (auto* box = qobject_cast<TErrorForm*>(w)) {
          shownMessage = box->details();
        }
        w->close();
      },
      ind.window());
  EXPECT_FALSE(ind.ShowModal([]() -> bool { throw EQorException(QStringLiteral("Липсва таблица")); }));
  EXPECT_EQ(shownMessage, QStringLiteral("Липсва таблица"));
  EXPECT_EQ(logCalls, 1);
}

TEST_F(ProgressWindow, QuietRunCallsWorkWithoutWindowAndCollectsErrors)
{
  QuietProcessing = true;
  // The last argument asks for a visible window, but quiet processing overrides it.
  ind.Start(QStringLiteral("a"), QString(), 0, 1, true);
  EXPECT_FALSE(ind.window()->isVisible());
  bool windowShown = true;
  EXPECT_TRUE(ind.ShowModal([&] {
    windowShown = ind.window()->isVisible();
    return true;
  }));
  EXPECT_FALSE(windowShown);
  // A missing work function counts as a failed run; it is not called.
  EXPECT_FALSE(ind.ShowModal(nullptr));
  EXPECT_FALSE(ind.ShowModal([]() -> bool { throw std::runtime_error("disk full"); }));
  // A standard exception gets a general sentence in front of its text, unlike the EQorException
  // above, which is shown with its own text alone.
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Възникнала е непредвидена грешка! disk full"));
  // An abort also gives false but is no error: the collected message gains no further line and the
  // log count stays at the one entry from the runtime_error.
  EXPECT_FALSE(ind.ShowModal([]() -> bool { throw EAbortQor(); }));
  EXPECT_EQ(QuietProcessingMessage.count(QStringLiteral("\r\n")), 0);
  EXPECT_EQ(logCalls, 1);
}

TEST_F(ProgressWindow, CursorStack)
{
  // A restore on an empty stack must do nothing, so an unmatched call cannot take the depth below
  // zero.
  CursorRestore();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  CursorChange(Qt::WaitCursor);
  CursorChange(Qt::BusyCursor);
  EXPECT_EQ(CursorStackDepth(), 2);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
  CursorRestore();
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  CursorRestore();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(CursorStackDepth(), 0);
  // In quiet mode no override cursor is set.
  QuietProcessing = true;
  CursorChange(Qt::WaitCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressWindow, FormsOpenedDuringARunAreRaisedAndTheListFreed)
{
  QWidget a;
  QWidget hidden;
  a.show();
  AddFormToListOfFormsCreatedDuringModalIndProcess(&a);
  AddFormToListOfFormsCreatedDuringModalIndProcess(&hidden);
  // With false the list is kept for a later call; with true it is emptied. The list holds pointers
  // to the two local widgets, so it has to be empty before they are destroyed. A form that was
  // hidden is not shown by being in the list.
  BringToFrontLastFormCreatedDuringModalIndProcess(false);
  EXPECT_EQ(ListOfFormsCreatedDuringModalIndProcess.size(), 2);
  BringToFrontLastFormCreatedDuringModalIndProcess(true);
  EXPECT_TRUE(ListOfFormsCreatedDuringModalIndProcess.isEmpty());
  EXPECT_FALSE(hidden.isVisible());
}

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override
  {
    if (e->type() == QEvent::Paint)
      ++paints;
    // Returning false lets the event go on to the widget, so counting does not stop the painting.
    return false;
  }
};

} // namespace

TEST_F(ProgressWindow, ALongLoopPaintsAtMostEveryIntervalAndEndsFull)
{
  ind.Start(QStringLiteral("a"), QStringLiteral("Спри"), 0, 20000, true);
  PaintCounter counter;
  ind.window()->PB->installEventFilter(&counter);
  QElapsedTimer clock;
  clock.start();
  for (int i = 1; i <= 20000; ++i) {
    ind.SetAdditionalText(QStringLiteral("%1 от 20000").arg(i));
    // Each row changes both the text and the position, so either one painting without the limit
    // would break the count below.
    ind.SetProgress(i);
  }
  const qint64 ms = clock.elapsed();
  // A window painted per row would take thousands of paints; the slack covers
  // the first and last positions and paints the platform adds on a busy machine.
  EXPECT_LE(counter.paints, ms / TQorInd::PaintInterval + 12) << ms << " ms";
  // The last position must be shown at once, even inside the interval, because a loop that has
  // ended makes no further call to bring the window up to date.
  EXPECT_EQ(ind.window()->Label2->text(), QStringLiteral("100%"));
  EXPECT_EQ(ind.window()->PB->value(), 65535);
  EXPECT_EQ(ind.window()->Panel3->text(), QStringLiteral("20000 от 20000"));
}

TEST_F(ProgressWindow, AHeldBackPositionIsShownWhenTheLoopPauses)
{
  ind.Start(QStringLiteral("a"), QString(), 0, 100, true);
  ind.SetProgress(10);
  EXPECT_EQ(ind.window()->Label2->text(), QStringLiteral("10%")) << "the first position at once";
  // This comes within the interval after the first position, so it is held back and appears once
  // the event loop runs. Waiting three intervals leaves room for a late timer.
  ind.SetProgress(40);
  ind.SetAdditionalText(QStringLiteral("ред 40"));
  QTest::qWait(3 * TQorInd::PaintInterval);
  EXPECT_EQ(ind.window()->Label2->text(), QStringLiteral("40%"));
  EXPECT_EQ(ind.window()->Panel3->text(), QStringLiteral("ред 40"));
  // A row's text is shown as written, never read as markup.
  EXPECT_EQ(ind.window()->Panel3->textFormat(), Qt::PlainText);
  ind.Start(QStringLiteral("b"), QString(), 0, 100, true);
  ind.SetProgress(5);
  EXPECT_EQ(ind.window()->Label2->text(), QStringLiteral("5%")) << "a new start shows its first position at once";
}
