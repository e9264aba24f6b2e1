/*
 * Covers the progress window with its time arithmetic, the striped backgrounds, and the small
 * date, about, splash and consistency dialogs. The pure functions are checked with worked values,
 * while the windows are driven by real clicks, keys and timers. For a modal dialog a handler is
 * queued with ModalDriver::onNextModal before the blocking call, and it acts as the user while the
 * dialog is open. Several tests change process-wide state such as ProgressInterrupted,
 * OrganisationName, LoggedOperator or the program folder, and put it back so that later tests
 * start clean.
 */
#include "ModalDriver.h"
#include "DataModules.h"
#include "LegacyStoreForm.h"
#include "QorDateTimePicker.h"
#include "TestSupport.h"
#include "MainServices.h"
#include "QorLinkLabel.h"
#include "ProgressWindow.h"
#include "QorProgressBar.h"
#include "SmallDialogs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ProgressEstimate, FromPositionAndElapsedTime)
{
  // Positions count from zero, so after position p there are p + 1 steps done and total - p - 1
  // left. The estimate is left * elapsed / done: here 99 * 10 / 1 = 990, and for position 49 it is
  // 50 * 10 / 50 = 10.
  EXPECT_EQ(ProgressEstimate(100, 0, 10), 990);
  EXPECT_EQ(ProgressEstimate(100, 99, 10), 0);
  EXPECT_EQ(ProgressEstimate(100, 49, 10), 10);
  EXPECT_EQ(ProgressEstimate(10, 2, 7), 16); // 7 * 7 / 3 = 16.33
}

struct TextCase {
  const char* name;
  int seconds;
  const char* text;
};

class RemainingText : public ::testing::TestWithParam<TextCase> {};

// The text moves to the next step even from an exact boundary. Below a minute it is (s / 5 + 1) *
// 5, so 4 gives 5 and 5 gives 10. From 60 seconds on it is s / 60 + 1 minutes, so 60 gives 2 and
// 3600 gives 61.
TEST_P(RemainingText, RoundsUp) { EXPECT_EQ(ProgressRemainingText(GetParam().seconds), QString::fromUtf8(GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(ProgressWindow, RemainingText,
                         ::testing::Values(TextCase{"Zero", 0, "5 сек."}, TextCase{"Four", 4, "5 сек."},
                                           TextCase{"Five", 5, "10 сек."}, TextCase{"FiftyNine", 59, "60 сек."},
                                           TextCase{"Sixty", 60, "2  мин."}, TextCase{"Hour", 3600, "61  мин."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressWindow, ElapsedText)
{
  EXPECT_EQ(ProgressElapsedText(65), QStringLiteral("01 : 05  мин."));
  EXPECT_EQ(ProgressElapsedText(0), QStringLiteral("00 : 00  мин."));
  // Minutes are not carried into hours: 6000 seconds stay 100 minutes.
  EXPECT_EQ(ProgressElapsedText(6000), QStringLiteral("100 : 00  мин."));
}

class Progress : public ::testing::Test {
protected:
  void SetUp() override
  {
    ind = new TInd;
    // The global pointer is set as well, so code that reaches the window through it finds the one
    // under test.
    ProgressWindow = ind;
    ind->setWindowTitle(QStringLiteral("Експорт на данни"));
  }
  void TearDown() override
  {
    delete ind;
    // The flag is global and would otherwise carry a stop over into the next test.
    ProgressInterrupted = false;
  }
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TInd* ind = nullptr;
};

TEST_F(Progress, CounterAndEstimateFollowThePosition)
{
  ind->Start(100, TInd::CopyFiles, true);
  EXPECT_TRUE(ind->isVisible());
  EXPECT_TRUE(ind->running());
  // Before any position is reported the estimate is a fixed starting value.
  EXPECT_EQ(ind->estimate(), 3600);
  // Each Tick() counts one second; calling it by hand gives ten seconds without waiting.
  for (int i = 0; i < 10; ++i) {
    ind->Tick();
  }
  EXPECT_EQ(ind->ElapsedLabel->text(), QStringLiteral("00 : 10  мин."));
  ind->SetPosition(0);
  // 99 steps left * 10 seconds / 1 step done.
  EXPECT_EQ(ind->estimate(), 990);
  EXPECT_EQ(ind->Label1->text(), QStringLiteral("0 от 100"));
  EXPECT_EQ(ind->pb1->value(), 0);
  ind->SetPosition(99);
  EXPECT_EQ(ind->estimate(), 0);
  EXPECT_EQ(ind->Label1->text(), QStringLiteral("99 от 100"));
  ind->Tick(); // the estimate would go below zero: it becomes 1
  EXPECT_EQ(ind->estimate(), 1);
  EXPECT_EQ(ind->RemainingLabel->text(), QStringLiteral("5 сек."));
  EXPECT_TRUE(ind->Label1->isVisibleTo(ind));
}

// Runs a tight loop of positions that never returns to the event loop by itself. The stop click
// can arrive only if SetPosition() lets events through, and the number of paints shows that it
// does not repaint for each position.
TEST_F(Progress, ALongLoopPaintsSeldomAndTheStopButtonStaysLive)
{
  ind->Start(1000000, TInd::CopyFiles, true);
  int paints = 0;
  struct Counter : QObject {
    int* n;
    explicit Counter(int* count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
      if (e->type() == QEvent::Paint)
        ++*n;
      // False passes the event on, so the widgets still paint while they are counted.
      return false;
    }
  } counter(&paints);
  ind->pb1->installEventFilter(&counter);
  ind->Label1->installEventFilter(&counter);
  // Queued before the loop starts and due after 150 ms, in the middle of it.
  QTimer::singleShot(150, ind, [this] { QTest::mouseClick(ind->StopButton, Qt::LeftButton); });
  QElapsedTimer clock;
  clock.start();
  int i = 0;
  // The modulo keeps i below 999999, the last position of this run, which would be shown at once
  // and spoil the count. The ten-second limit ends the loop if the click is never heard.
  for (; !ProgressInterrupted && clock.elapsed() < 10000; i = (i + 1) % 999999) {
    ind->SetPosition(i);
  }
  const qint64 ms = clock.elapsed();
  EXPECT_TRUE(ProgressInterrupted) << "the stop button was heard inside the loop";
  // Half of the loop's own limit, so a run that ended by timeout fails here too.
  EXPECT_LT(ms, 5000);
  // The bar and the counter line, each at most once per interval.
  // Painting per position would give thousands; the slack covers the first and
  // last positions and paints the platform adds on a busy machine.
  EXPECT_LE(paints, 2 * (ms / TInd::PaintInterval + 3) + 12) << ms << " ms, " << i << " positions";
}

TEST_F(Progress, TheLastPositionAndAPausedOneAreShown)
{
  ind->Start(50, TInd::CopyFiles, true);
  ind->SetPosition(0);
  // Follows position 0 at once, so it may fall inside the paint interval. The wait below lets a
  // held-back position appear although no further one arrives.
  ind->SetPosition(20);
  QTest::qWait(3 * TInd::PaintInterval);
  EXPECT_EQ(ind->Label1->text(), QStringLiteral("20 от 50"));
  EXPECT_EQ(ind->pb1->value(), 20);
  ind->SetPosition(30);
  // 49 is the last of 50 positions and must show immediately, without a wait.
  ind->SetPosition(49);
  EXPECT_EQ(ind->Label1->text(), QStringLiteral("49 от 50"));
  EXPECT_EQ(ind->pb1->value(), 49);
}

TEST_F(Progress, TheCounterLineCanBeHidden)
{
  ind->Start(5, TInd::CopyFiles, false);
  EXPECT_FALSE(ind->Label1->isVisibleTo(ind));
}

TEST_F(Progress, StopInterruptsAndANewWindowClearsTheFlag)
{
  ind->Start(10, TInd::CopyFiles, true);
  EXPECT_FALSE(ProgressInterrupted);
  QTest::mouseClick(ind->StopButton, Qt::LeftButton);
  EXPECT_TRUE(ProgressInterrupted);
  EXPECT_FALSE(ind->isVisible());
  EXPECT_FALSE(ind->running());
  // A tick that arrives after the stop must not count: the elapsed time stays 0.
  ind->Tick();
  EXPECT_EQ(ind->elapsed(), 0);
  // The flag is still set from the first window; starting another run must clear it, or the new
  // run would stop at once.
  TInd next;
  next.Start(3, TInd::CopyFiles, true);
  EXPECT_FALSE(ProgressInterrupted);
}

TEST(Background, AboutBoxStripes)
{
  const QList<Stripe> stripes = BackgroundStripes(QSize(320, 264), 5);
  // 264 / 5 gives 52 full stripes and a rest of 4 pixels, which needs a 53rd.
  ASSERT_EQ(stripes.size(), 53);
  EXPECT_EQ(stripes[0].rect, QRect(0, 0, 319, 5));
  // Blue falls by 4 with each stripe, starting from 255 - 4 = 251.
  EXPECT_EQ(stripes[0].color, QColor(0, 0, 251));
  EXPECT_EQ(stripes[51].rect.top(), 255);
  EXPECT_EQ(stripes[52].rect.top(), 260);
  // The rectangles are one pixel short of the area they close, hence the + 1: 260 + 3 + 1 = 264.
  EXPECT_EQ(stripes[52].rect.top() + stripes[52].rect.height() + 1, 264); // the 4-pixel rest
  EXPECT_EQ(stripes[52].color, QColor(0, 0, 255 - 4 * 53));
}

TEST(Background, SplashStripesNeverGoBelowBlack)
{
  const QList<Stripe> stripes = BackgroundStripes(QSize(592, 378), 9);
  // An exact division still gets a closing stripe: 378 / 9 = 42, and the list has 43. The last
  // blue is 255 - 172 = 83, so it stays above zero.
  ASSERT_EQ(stripes.size(), 43);
  EXPECT_EQ(stripes.last().color, QColor(0, 0, 255 - 4 * 43));
}

TEST(SmallDialogs, SendDateIsReturnedHoweverTheDialogCloses)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const QDate shown(2026, 3, 5);
  ModalDriver::onNextModal([shown](QWidget* w) {
    auto* dlg = qobject_cast<TDateSend*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->DatePicker->date(), QDate::currentDate());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Дата на изпращане"));
    dlg->DatePicker->setDate(shown);
    // Closed without any confirming button, and the chosen date must still come back.
    dlg->close();
  });
  EXPECT_EQ(EnterSendDate(), shown);
}

TEST(SmallDialogs, PickDateCancelledKeepsTheDate)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QDate date(2025, 12, 31);
  ModalDriver::onNextModal([](QWidget* w) {
    // The calendar is moved before cancelling, so an unchanged date proves that the choice was
    // dropped and not that nothing was chosen.
    w->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2026, 1, 2));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
  });
  EXPECT_FALSE(PickDate(date));
  EXPECT_EQ(date, QDate(2025, 12, 31));
  ModalDriver::onNextModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Избор на дата"));
    w->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2026, 1, 2));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("ChooseBtn")), Qt::LeftButton);
  });
  EXPECT_TRUE(PickDate(date));
  EXPECT_EQ(date, QDate(2026, 1, 2));
}

TEST(SmallDialogs, AboutBoxAndSplashTexts)
{
  OrganisationName = QStringLiteral("Сметки ЕООД");
  TAboutBox about;
  EXPECT_EQ(about.windowTitle(), QStringLiteral("Относно"));
  EXPECT_EQ(about.Version->text(), QStringLiteral("Версия: ") + GetVersionInfo().version);
  EXPECT_EQ(about.Organisation->text(), QStringLiteral("Сметки ЕООД"));
  EXPECT_EQ(about.Picture->toolTip(), QStringLiteral("Посетете нашата страница"));
  // The heading reads on the dark blue stripes, as the texts under it do.
  EXPECT_GT(about.Picture->fontColor().lightness(), 200);
  EXPECT_GT(about.Picture->GetLinkColor().lightness(), 150) << "and under the mouse";
  OrganisationName.clear();
  TForm3 splash;
  EXPECT_EQ(splash.size(), QSize(592, 378));
  EXPECT_EQ(splash.VersionLabel->text(), QStringLiteral("ВЕРСИЯ: ") + GetVersionInfo().version);
  splash.SetGauge(60);
  EXPECT_EQ(splash.Gauge->value(), 60);
}

TEST(SmallDialogs, ConsistencyClearsLayoutsOnlyWhenAsked)
{
  int cleared = 0;
  // The setter returns the former callback, which is put back at the end. The lambda refers to a
  // local counter and must not stay installed after this test.
  const auto previous = SetClearStoredLayouts([&] { ++cleared; });
  TConsist dlg;
  // With the box unchecked, starting must not call the callback.
  dlg.Start();
  EXPECT_EQ(cleared, 0);
  dlg.ClearBox->setChecked(true);
  QTest::mouseClick(dlg.StartButton, Qt::LeftButton);
  EXPECT_EQ(cleared, 1);
  SetClearStoredLayouts(previous);
}

TEST_F(Progress, EscapeInterruptsLikeTheCloseBox)
{
  ind->Start(10, TInd::CopyFiles, true);
  ASSERT_FALSE(ProgressInterrupted);
  // Escape goes to the window itself and must have the same three effects as the stop button.
  QTest::keyClick(ind, Qt::Key_Escape);
  EXPECT_TRUE(ProgressInterrupted);
  EXPECT_FALSE(ind->isVisible());
  EXPECT_FALSE(ind->running());
}

TEST(SmallDialogs, TheAboutBoxShowsTheBuildDate)
{
  struct Case {
    const char* compiler;
    const char* shown;
  };
  // The input has the form of __DATE__, where a one-digit day is padded with a space, hence the
  // two spaces in "Jan  5". Text that cannot be read as a date gives an empty string.
  const Case cases[] = {{"Dec 13 2026", "13.12.2026"}, {"Jan  5 2027", "05.01.2027"}, {"Xyz  5 2027", ""}, {"", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(BuildDateText(c.compiler), QString::fromLatin1(c.shown)) << c.compiler;
  }
  const QString date = GetVersionInfo().dateUpdate;
  EXPECT_TRUE(QDate::fromString(date, QStringLiteral("dd.MM.yyyy")).isValid()) << date.toStdString();
  TAboutBox about;
  EXPECT_EQ(about.DateUpdate->text(), QStringLiteral("От дата: ") + date);
}

TEST(SmallDialogs, ConsistencyStartClearsTheStoredLayoutsAndKeepsItsBox)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const QString folder = TestSupport::newTempFolder(QStringLiteral("prog"));
  Legacy::TStoreForm::SetProgramFolder(folder);
  LoggedOperator = 3;
  // A window's layout stored for some operator.
  {
    // The inner scope destroys the form and its store before the clearing, so only the stored
    // layout is left to find.
    QWidget form;
    form.setObjectName(QStringLiteral("SomeForm"));
    auto* box = new QCheckBox(&form);
    box->setObjectName(QStringLiteral("CheckBox7"));
    box->setChecked(true);
    Legacy::TStoreForm store(&form);
    ASSERT_TRUE(store.SaveByName(8, QStringLiteral("Dravo_SF")));
  }
  const QString ini = Legacy::TStoreForm::ConfigFolder() + QStringLiteral("/Dravo_SF.ini");
  ASSERT_TRUE(QFile::exists(ini));
  auto rows = [&folder] {
    // A connection of its own, opened and removed on each call, so the count reads what is really
    // in the file.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("consist_check"));
    db.setDatabaseName(QDir(folder).filePath(QStringLiteral("data.sqlite")));
    db.open();
    int n = 0;
    {
      QSqlQuery q(QStringLiteral("select count(*) from \"Dravo_SFDet\""), db);
      // -1 when the query gives no row, for example when the table is missing; this fails both the
      // check for rows and the check for none.
      n = q.next() ? q.value(0).toInt() : -1;
    }
    db.close();
    // The query ends with its scope and the handle is emptied here, because Qt warns about a
    // connection still in use when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("consist_check"));
    return n;
  };
  ASSERT_GT(rows(), 0);
  {
    TConsist dlg;
    dlg.ClearBox->setChecked(true);
    QTest::mouseClick(dlg.StartButton, Qt::LeftButton);
    EXPECT_EQ(rows(), 0) << "every window, every operator";
    EXPECT_FALSE(QFile::exists(ini));
    dlg.reject();
  }
  // A second dialog, built after the first was rejected and destroyed, so the checked box can only
  // come from stored state.
  TConsist again;
  EXPECT_TRUE(again.ClearBox->isChecked()) << "the box keeps its state";
  again.reject();
  LoggedOperator = 0;
  Legacy::TStoreForm::SetProgramFolder(QString());
}

} // namespace
