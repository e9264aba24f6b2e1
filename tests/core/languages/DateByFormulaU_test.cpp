/*
 * Checks dates computed from a formula that changes day, month and year separately, by an offset
 * or a fixed value, starting from the current date or from a given one. A table drives the
 * calculation both directly and through its XML text form, so the two paths must agree. Further
 * tests cover reading and writing that text, the modal dialog that edits it, and the date picker
 * that stores and applies it. Tests that open the dialog modally queue their answer first, because
 * the opening call blocks until the dialog closes.
 */
#include "DateByFormulaU.h"
#include "QorDateTimePicker.h"
#include "QorException.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Operation 0 adds the value to its part, 1 sets the part to the value, and 2, for the day, takes
// the last of the month. With systemDate the start is today at midnight; otherwise it is given,
// with its time of day.
struct FormulaCase {
  const char* name;
  bool systemDate;
  int dayOp, dayValue, monthOp, monthValue, yearOp, yearValue;
  QDate today;
  QDateTime given;
  QDateTime expected;
};

QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
  return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}

// A fixed current date keeps the expected results independent of the day on which the tests run.
const QDate Today(2026, 3, 15);

// A day that does not fit its month has two outcomes. A month offset from 31 January gives 28
// February and keeps the start's time, while constant month 2 from 30 January, or constant day 31
// in April, gives the last day at 23:59:59.999. Day operation 2 also ends at that millisecond: 5
// December 2025 plus two months becomes 28 February 2026. Operation 7 matches no known code and
// leaves its part unchanged.
const FormulaCase FormulaCases[] = {
    {"LastDayOfPreviousMonth", true, 2, 0, 0, -1, 0, 0, Today, {}, at(2026, 2, 28, 23, 59, 59, 999)},
    {"LastDayOfPreviousMonthLeapYear", true, 2, 0, 0, -1, 0, 0, QDate(2024, 3, 31), {}, at(2024, 2, 29, 23, 59, 59, 999)},
    {"ConstantDay31InApril", true, 1, 31, 1, 4, 0, 0, Today, {}, at(2026, 4, 30, 23, 59, 59, 999)},
    {"FirstJanuaryNextYear", true, 1, 1, 1, 1, 0, 1, Today, {}, at(2027, 1, 1)},
    {"FirstDayOfThisMonth", true, 1, 1, 0, 0, 0, 0, Today, {}, at(2026, 3, 1)},
    {"MonthOffsetClampsTheDay", true, 0, 0, 0, 1, 0, 0, QDate(2026, 1, 31), {}, at(2026, 2, 28)},
    {"DayOffsetAcrossYearEnd", true, 0, 3, 0, 0, 0, 0, QDate(2026, 12, 30), {}, at(2027, 1, 2)},
    {"ConstantMonthShorterThanTheDay", true, 0, 0, 1, 2, 0, 0, QDate(2026, 1, 30), {}, at(2026, 2, 28, 23, 59, 59, 999)},
    {"YearOffsetFromLeapDay", true, 0, 0, 0, 0, 0, 1, QDate(2024, 2, 29), {}, at(2025, 2, 28)},
    {"GivenDateKeepsItsTime", false, 0, 1, 0, 0, 0, 0, Today, at(2025, 6, 10, 8, 30), at(2025, 6, 11, 8, 30)},
    {"GivenDateLastOfMonth", false, 2, 0, 0, 2, 0, 0, Today, at(2025, 12, 5, 8, 30), at(2026, 2, 28, 23, 59, 59, 999)},
    {"UnknownOperationsLeavePartsAlone", true, 7, 9, 7, 9, 7, 9, Today, {}, at(2026, 3, 15)},
};

class FormulaEvaluation : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaEvaluation, GivesTheDate)
{
  const FormulaCase& c = GetParam();
  TObjDateByFormula f;
  f.SystemDate = c.systemDate;
  f.DayOperation = c.dayOp;
  f.DayValue = c.dayValue;
  f.MonthOperation = c.monthOp;
  f.MonthValue = c.monthValue;
  f.YearOperation = c.yearOp;
  f.YearValue = c.yearValue;
  EXPECT_EQ(f.CalcDateByformula(c.given, c.today), c.expected);
  // The same through the text form.
  QDateTime date = c.given;
  // The date goes in as the start and comes back as the result, so it has to be seeded with the
  // given value first.
  ASSERT_TRUE(GetDateByFormula(f.CreateXMLForDateByFormula(), date, c.today));
  EXPECT_EQ(date, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaEvaluation, ::testing::ValuesIn(FormulaCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateByFormula, TableIsNotEmpty)
{
  EXPECT_GT(std::size(FormulaCases), 5u);
}

TEST(DateByFormula, SystemDateUsesTodayOfTheMachine)
{
  TObjDateByFormula f;
  f.DayOperation = TObjDateByFormula::doConstant;
  f.DayValue = 1;
  const QDate today = QDate::currentDate();
  // A new formula starts from the system date, so nothing of the given day in 2000 may show
  // through. No current date is passed here, which makes the calculation read the clock itself.
  EXPECT_EQ(f.CalcDateByformula(at(2000, 5, 5)).date(), QDate(today.year(), today.month(), 1));
}

TEST(DateByFormula, ImpossibleConstantYearRaises)
{
  TObjDateByFormula f;
  f.YearOperation = TObjDateByFormula::poConstant;
  f.YearValue = 2025;
  // 29 February with constant year 2025 names a day that does not exist and raises, whereas a year
  // offset of 1 from the same day settles on 28 February.
  EXPECT_THROW(f.CalcDateByformula({}, QDate(2024, 2, 29)), EQorException);
}

TEST(DateByFormula, TextFormKeepsAttributeOrderAndReadsBack)
{
  TObjDateByFormula f;
  f.Deactivate = true;
  f.SystemDate = false;
  f.DayOperation = 2;
  f.MonthValue = -1;
  f.YearOperation = 1;
  f.YearValue = 2027;
  const QString text = f.CreateXMLForDateByFormula();
  // The literal comparison fixes the attribute order and the True/False spelling, and shows that
  // zero values are written out too.
  EXPECT_EQ(text, QStringLiteral("<DateByFormula DeactivateFormula=\"True\" SystemDate=\"False\" DayOperation=\"2\" "
                                 "DayValue=\"0\" MonthOperation=\"0\" MonthValue=\"-1\" YearOperation=\"1\" "
                                 "YearValue=\"2027\"/>"));
  TObjDateByFormula back;
  ASSERT_TRUE(back.LoadDateByFormulaByXML(text));
  EXPECT_EQ(back.CreateXMLForDateByFormula(), text);
}

TEST(DateByFormula, MissingAttributesTakeDefaults)
{
  TObjDateByFormula f;
  f.SystemDate = false;
  f.DayValue = 9;
  // Loading replaces the whole formula instead of merging into it: the absent DayValue falls from
  // 9 to 0 and SystemDate returns to true.
  ASSERT_TRUE(f.LoadDateByFormulaByXML(QStringLiteral("<DateByFormula DayOperation=\"1\"/>")));
  EXPECT_FALSE(f.Deactivate);
  EXPECT_TRUE(f.SystemDate);
  EXPECT_EQ(f.DayOperation, 1);
  EXPECT_EQ(f.DayValue, 0);
}

TEST(DateByFormula, EmptyForeignDeactivatedAndBrokenTexts)
{
  const QDateTime before = at(2020, 1, 2, 3, 4, 5);
  QDateTime date = before;
  // False means there was no formula to apply and the date stays as it was; XML that cannot be
  // parsed raises instead.
  EXPECT_FALSE(GetDateByFormula(QString(), date));
  EXPECT_FALSE(GetDateByFormula(QStringLiteral("<Other DayOperation=\"2\"/>"), date));
  EXPECT_FALSE(GetDateByFormula(QStringLiteral("<DateByFormula DeactivateFormula=\"True\" DayOperation=\"2\"/>"), date));
  EXPECT_EQ(date, before);
  EXPECT_THROW(GetDateByFormula(QStringLiteral("<DateByFormula DayOperation=\"2\""), date), EQorException);
}

TEST(DateByFormula, AttributesThatDoNotConvertRaise)
{
  TObjDateByFormula f;
  // Blanks around a boolean are ignored and 1 counts as true, but other words and an empty number
  // are refused.
  ASSERT_TRUE(f.LoadDateByFormulaByXML(QStringLiteral("<DateByFormula SystemDate=\" false \" DeactivateFormula=\"1\"/>")));
  EXPECT_FALSE(f.SystemDate);
  EXPECT_TRUE(f.Deactivate);
  EXPECT_THROW(f.LoadDateByFormulaByXML(QStringLiteral("<DateByFormula SystemDate=\"yes\"/>")), EQorException);
  EXPECT_THROW(f.LoadDateByFormulaByXML(QStringLiteral("<DateByFormula DayValue=\"\"/>")), EQorException);
  EXPECT_TRUE(f.Deactivate) << "a failed load leaves the formula as it was";
}

TEST(DateByFormulaDialog, EmptyFormulaOpensDeactivatedWithEverythingDisabled)
{
  TDateByFormula dialog;
  dialog.FormShow();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Дата по формула"));
  EXPECT_TRUE(dialog.chbDeactivate->isChecked());
  // The search is recursive and also returns helper widgets inside the controls, so just these
  // four kinds are checked.
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QRadioButton*>(w)) {
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
  }
  EXPECT_TRUE(dialog.chbDeactivate->isEnabled());
}

TEST(DateByFormulaDialog, LimitsAndEnablingFollowTheOperations)
{
  TDateByFormula dialog;
  TObjDateByFormula f;
  f.DayOperation = TObjDateByFormula::doConstant;
  // Day 45 and month 0 lie outside the ranges for constants, so the dialog shows them as 31 and 1.
  f.DayValue = 45;
  f.MonthOperation = TObjDateByFormula::poConstant;
  f.MonthValue = 0;
  dialog.SetFormula(f);
  dialog.FormShow();
  EXPECT_EQ(dialog.SpinEdit1->value(), 31);
  EXPECT_EQ(dialog.SpinEdit4->value(), 1);
  EXPECT_TRUE(dialog.SpinEdit1->isEnabled());
  // The index of the combo box doubles as the operation code.
  dialog.TntComboBox1->setCurrentIndex(TObjDateByFormula::doLastOfMonth);
  EXPECT_FALSE(dialog.SpinEdit1->isEnabled());
  EXPECT_FALSE(dialog.DayValueLabel->isEnabled());
  EXPECT_TRUE(dialog.SpinEdit4->isEnabled());
  dialog.SpinEdit1->setValue(-400);
  EXPECT_EQ(dialog.SpinEdit1->value(), -400) << "no limits outside a constant day";
  dialog.chbDeactivate->click();
  EXPECT_FALSE(dialog.TntComboBox5->isEnabled());
}

// Answers the dialog that opens next: Запис (accept) or Отказ.
void answerNextDialog(bool accept, int monthOffset)
{
  // The zero timer fires once an event loop runs, which is the dialog's own modal loop. The values
  // are captured by copy because this function has returned by then.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<TDateByFormula*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // An empty formula opens deactivated, so this click activates it. With an already active
    // formula the same click would switch it off.
    dialog->chbDeactivate->click();
    dialog->SpinEdit4->setValue(monthOffset);
    accept ? dialog->accept() : dialog->reject();
  });
}

TEST(DateByFormulaDialog, SaveGivesTheNewTextCancelKeepsIt)
{
  QString formula;
  answerNextDialog(false, 3);
  EXPECT_FALSE(ShowDateByFormulaForm(formula));
  EXPECT_TRUE(formula.isEmpty());
  answerNextDialog(true, 3);
  ASSERT_TRUE(ShowDateByFormulaForm(formula));
  TObjDateByFormula f;
  ASSERT_TRUE(f.LoadDateByFormulaByXML(formula));
  EXPECT_FALSE(f.Deactivate);
  EXPECT_EQ(f.MonthValue, 3);
}

TEST(QorDateTimePicker, AppliesTheFormulaRaisedToTheMinimum)
{
  TQorDateTimePicker picker;
  picker.setDateTime(at(2026, 5, 20, 10, 0));
  EXPECT_FALSE(picker.ApplyDateInitSettings());
  EXPECT_EQ(picker.dateTime(), at(2026, 5, 20, 10, 0));
  // From the picker's own date: first day of the previous month.
  picker.DateInitSettings = QStringLiteral("<DateByFormula SystemDate=\"False\" DayOperation=\"1\" DayValue=\"1\" "
                                           "MonthValue=\"-1\"/>");
  // From 20 May 10:00 the month goes back to April and the day becomes 1, while the time stays.
  // Under the minimum set below, a start in April leads to 1 March, which is raised to 10 April at
  // midnight.
  ASSERT_TRUE(picker.ApplyDateInitSettings());
  EXPECT_EQ(picker.dateTime(), at(2026, 4, 1, 10, 0));
  picker.setMinimumDateTime(at(2026, 4, 10));
  ASSERT_TRUE(picker.ApplyDateInitSettings());
  EXPECT_EQ(picker.dateTime(), at(2026, 4, 10));
}

TEST(QorDateTimePicker, MenuItemEditsTheFormula)
{
  TQorDateTimePicker picker;
  ASSERT_EQ(picker.PopupMenu()->actions().size(), 1);
  EXPECT_EQ(picker.InitSettingsItem()->text(), QStringLiteral("Настройка на инициализация"));
  // The answer must be queued before the trigger, which returns only after the dialog has closed.
  answerNextDialog(true, -2);
  picker.InitSettingsItem()->trigger();
  TObjDateByFormula f;
  ASSERT_TRUE(f.LoadDateByFormulaByXML(picker.DateInitSettings));
  EXPECT_EQ(f.MonthValue, -2);
}

} // namespace
