/*
 * Tests small windows around the grid: the go-to-row planner and its dialog, the sum window, the
 * find options and the search progress window. A modal dialog blocks inside exec, so a test queues
 * its clicks with a zero timer first and the dialog's own event loop runs them. The outcome is
 * then read from the dialog or from the options passed in. The planner is a plain function,
 * checked from a table without a window.
 */
#include "FNAnimateU.h"
#include "FNOptionsU.h"
#include "FlatBtn.h"
#include "GoToRowU.h"
#include "SumaU.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "TestSupport.h"

#include <gtest/gtest.h>

// Top-level windows on the offscreen platform warn about size hints and raise().
class ShownWindows : public ::testing::Test {
protected:
  TestSupport::QtWarningsAllowed offscreenWarnings_;
};

// Rows are counted from 1. The expected walk is a starting point plus a signed number of steps.
struct PlanCase {
  const char* name;
  int current, target, count;
  TGoToRowMove::From from;
  int steps;
};

class GoToRowPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(GoToRowPlans, ShortestWalk)
{
  const PlanCase& c = GetParam();
  const TGoToRowMove m = GoToRowPlan(c.current, c.target, c.count);
  EXPECT_EQ(m.from, c.from);
  EXPECT_EQ(m.steps, c.steps);
}

// Row 9 of 10 is 7 steps from row 2, 8 from the first row and 1 from the last, so the plan is Last
// with -1. Row 3 of 100 is First plus 2, since 1 + 2 = 3.
INSTANTIATE_TEST_SUITE_P(Table, GoToRowPlans,
                         ::testing::Values(PlanCase{"Row9Of10FromRow2", 2, 9, 10, TGoToRowMove::Last, -1},
                                           PlanCase{"NearbyForward", 50, 53, 100, TGoToRowMove::Current, 3},
                                           PlanCase{"NearbyBackward", 50, 45, 100, TGoToRowMove::Current, -5},
                                           PlanCase{"FromStart", 90, 3, 100, TGoToRowMove::First, 2},
                                           PlanCase{"FromEnd", 5, 98, 100, TGoToRowMove::Last, -2},
                                           PlanCase{"Same", 7, 7, 100, TGoToRowMove::Current, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShownWindows, GoToRowDialogEnterInNumberBoxAccepts)
{
  TGoToRow dlg;
  dlg.SetRows(300, 12);
  EXPECT_EQ(dlg.SE1->maximum(), 300);
  EXPECT_EQ(dlg.SE1->value(), 12);
  EXPECT_EQ(dlg.LabelMax->text(), QStringLiteral("300"));
  QTimer::singleShot(0, [&] {
    // The box still holds 12, so its text is selected first and the typed 250 replaces it.
    dlg.SE1->selectAll();
    QTest::keyClicks(dlg.SE1, QStringLiteral("250"));
    QTest::keyClick(dlg.SE1, Qt::Key_Return);
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(dlg.RowNo(), 250);
  QTimer::singleShot(0, [&] { dlg.BtnExit->Click(); });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  EXPECT_EQ(dlg.BtnExit->GetCaption(), QStringLiteral("Изход"));
}

TEST_F(ShownWindows, SumaWindowWidensForLongLabelAndEscClosesAndClearsReference)
{
  TSuma* s = ShowSuma(QStringLiteral("Сума на Много дълго име на поле за сумиране на стойности"), QStringLiteral("12.50"));
  ASSERT_EQ(Suma.data(), s);
  EXPECT_EQ(s->Edit1->text(), QStringLiteral("12.50"));
  EXPECT_TRUE(s->Edit1->isReadOnly());
  EXPECT_EQ(s->width(), s->Label1->sizeHint().width() + 25);
  QTest::keyClick(s->Edit1, Qt::Key_Escape);
  // No event loop runs here, so the deferred delete has to be delivered by hand before the
  // reference can become null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Suma.isNull());
}

TEST_F(ShownWindows, FindOptionsDialogWritesBackOnSaveOnly)
{
  TFindOptions opts;
  opts.KindFind = kfAll;
  opts.StringKindFind = skfFinish;
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TFNOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->RBAll->isChecked());
    EXPECT_TRUE(dlg->RBFinish->isChecked());
    EXPECT_FALSE(dlg->RBField->isEnabled());
    dlg->RBBegin->setChecked(true);
    dlg->CBCaseSens->setChecked(true);
    dlg->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
  });
  // The mask has one bit for each kind of search on offer. The kind of RBField is not among the
  // two bits, which is why the button was disabled.
  EXPECT_FALSE(ShowFNOptions(nullptr, opts, (1u << kfInCol) | (1u << kfAll)));
  EXPECT_EQ(opts.StringKindFind, skfFinish);
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TFNOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->RBInCol->setChecked(true);
    dlg->RBWhole->setChecked(true);
    dlg->CBCaseSens->setChecked(true);
    dlg->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
  });
  EXPECT_TRUE(ShowFNOptions(nullptr, opts));
  EXPECT_EQ(opts.KindFind, kfInCol);
  EXPECT_EQ(opts.StringKindFind, skfWhole);
  EXPECT_TRUE(opts.CaseSensitive);
}

TEST_F(ShownWindows, SearchProgressWindowAnimatesWhileShownAndCancels)
{
  TFNAnimate w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Търсене"));
  QSignalSpy cancels(&w, &TFNAnimate::cancelRequested);
  w.show();
  EXPECT_TRUE(w.Animating());
  w.CancelButton()->click();
  EXPECT_EQ(cancels.count(), 1);
  w.hide();
  EXPECT_FALSE(w.Animating());
  w.show();
  // Closing counts as a cancel but hiding does not: over hide, show and close the count goes from
  // 1 to 2.
  w.close();
  EXPECT_EQ(cancels.count(), 2);
}
