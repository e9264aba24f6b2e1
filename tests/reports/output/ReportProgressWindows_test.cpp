/*
 * Checks the two progress windows of the reports and how a press of their stop button ends running
 * work. The button raises a stop flag that is shared through free functions, and the code doing
 * the work reads it with ReportStopped(). The last test passes such a window to a text table and
 * counts the lines written. The flag outlives a window, so the fixture sets it before a test and
 * lowers it afterwards.
 */
#include "MemDataSet.h"
#include "QorProgressBar.h"
#include "ReportProgressWindows.h"
#include "ReportTextTable.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace ReportProgressWindowsTest {

class ProgressWindows : public ::testing::Test {
protected:
  // Starts with the flag raised, so that a false ReportStopped() after begin() proves that begin()
  // lowered it.
  void SetUp() override { SetReportStopped(true); }
  void TearDown() override { SetReportStopped(false); }
};

TEST_F(ProgressWindows, ShowingClearsTheFlagAndOnlyTheStopButtonCloses)
{
  Tind ind;
  ind.begin(QStringLiteral("Подготовка за справката"), true);
  EXPECT_TRUE(ind.isVisible());
  EXPECT_EQ(ind.windowTitle(), QStringLiteral("Подготовка за справката"));
  EXPECT_EQ(ind.StopButton->text(), QStringLiteral("Прекъсване на подготовката"));
  EXPECT_FALSE(ReportStopped());
  // close() and reject() are what the title bar's button and Esc lead to in a dialog; neither may
  // take the window away while the work goes on.
  ind.close();
  ind.reject();
  EXPECT_TRUE(ind.isVisible());
  ind.StopButton->click();
  EXPECT_TRUE(ReportStopped());
  EXPECT_FALSE(ind.isVisible());
}

TEST_F(ProgressWindows, AQuietJobShowsNoWindow)
{
  Tind ind;
  ind.begin(QStringLiteral("Подготовка за справката"), false);
  EXPECT_FALSE(ind.isVisible());
  EXPECT_FALSE(ReportStopped());
}

TEST_F(ProgressWindows, ElapsedTimeFreezesAtHundredAndRestartsOnEveryShow)
{
  Tindf f(QStringLiteral("Експорт"), QStringLiteral("Прекъсване на подготовката"));
  EXPECT_EQ(f.Label1->text(), QStringLiteral("00:00:00"));
  f.show();
  EXPECT_TRUE(f.Timer1->isActive());
  f.SetPosition(42.9);
  EXPECT_EQ(f.PB->value(), 42);
  EXPECT_EQ(f.Label2->text(), QStringLiteral("42%"));
  f.SetPosition(100);
  EXPECT_FALSE(f.Timer1->isActive());
  f.SetPosition(0);
  EXPECT_TRUE(f.Timer1->isActive());
  // Moving the start 65 seconds back and calling the timer's slot directly gives 00:01:05 without
  // waiting.
  f.setStartTime(QDateTime::currentDateTime().addSecs(-65));
  f.Timer1Timer();
  EXPECT_EQ(f.Label1->text(), QStringLiteral("00:01:05"));
  f.hide();
  EXPECT_FALSE(f.Timer1->isActive());
  f.show();
  EXPECT_EQ(f.Label1->text(), QStringLiteral("00:00:00"));
  f.StopButton->click();
  EXPECT_TRUE(f.stoppedHere());
  EXPECT_TRUE(ReportStopped());
  EXPECT_FALSE(f.Timer1->isActive());
  // No stop caption: no stop button.
  f.SetTexts(QStringLiteral("Друго"), QString());
  EXPECT_TRUE(f.StopButton->isHidden());
}

TEST_F(ProgressWindows, StopButtonEndsTheTextTableAfterTheCurrentRecord)
{
  MemDataSet d;
  Field* f = d.addField(QStringLiteral("N"), FieldType::Integer);
  f->setDisplayWidth(3);
  d.open();
  for (int i = 1; i <= 50; ++i) {
    d.append();
    f->setAsInteger(i);
    d.post();
  }
  // A window that the user stops while the third record is made.
  class Stopper : public Tind {
  public:
    void setPercent(int percent) override
    {
      Tind::setPercent(percent);
      if (++calls == 3)
        StopButton->click();
    }
    int calls = 0;
  } ind;
  QStringList lines;
  const QStringList bottom{QStringLiteral("Долу")};
  RenderTextTable(lines, d, nullptr, &bottom, {}, &ind);
  // Title frame of three lines, the three records made up to the click, and the closing rule: the
  // record in progress is finished, the other 47 are not.
  EXPECT_EQ(lines.size(), 3 + 3 + 1);
  EXPECT_FALSE(ind.isVisible());
  EXPECT_FALSE(lines.contains(QStringLiteral("Долу")));
}

} // namespace ReportProgressWindowsTest
