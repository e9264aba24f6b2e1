/*
 * Drives the modal date, time and memo dialogs as a user would and checks what reaches the caller.
 * A test first hands onNextModal a handler and only then makes the call that opens the dialog,
 * because that call returns only once the dialog has closed. The handler gets the dialog's window,
 * changes its controls and presses a button. The value passed by reference should then hold the
 * entry after OK and stay untouched after Cancel.
 */
#include "DateFormU.h"

#include "ModalDriver.h"
#include "StoredDateTimes.h"
#include "TextMemoFormsU.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>

using ModalDriver::onNextModal;

namespace {
// An invalid date or time leaves that control as the dialog offered it, so pick(w, QDate(),
// QTime(), "btnOK") accepts the offer unchanged. The button is found by its object name.
void pick(QWidget* w, QDate date, QTime time, const char* button)
{
  auto* form = qobject_cast<TDateForm*>(w);
  ASSERT_NE(form, nullptr);
  if (date.isValid()) {
    form->MC->setSelectedDate(date);
  }
  if (time.isValid()) {
    form->dtpTime->setTime(time);
  }
  QTest::mouseClick(form->findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}
} // namespace

class DateDialogs : public ::testing::Test {
protected:
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_F(DateDialogs, DateAndTimeTogether)
{
  QDateTime value(QDate(2020, 1, 1), QTime(8, 0));
  onNextModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Начало"));
    EXPECT_EQ(w->height(), 250);
    pick(w, QDate(2015, 3, 12), QTime(14, 30), "btnOK");
  });
  EXPECT_TRUE(GetDateAndTime(value, QStringLiteral("Начало")));
  // The result is expected in UTC although the value went in as local time. QDateTime compares
  // instants, so away from UTC a result left in local time would not match.
  EXPECT_EQ(value, QDateTime(QDate(2015, 3, 12), QTime(14, 30), Qt::UTC));
}

TEST_F(DateDialogs, TimeAloneHasNoDatePart)
{
  QDateTime value(QDate(2015, 3, 12), QTime(9, 15));
  onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TDateForm*>(w);
    EXPECT_EQ(form->dtpTime->time(), QTime(9, 15));
    EXPECT_TRUE(form->pnlDate->isHidden());
    EXPECT_EQ(form->height(), 92);
    EXPECT_EQ(form->btnOK->y(), 92 - 54);
    pick(w, QDate(), QTime(10, 0), "btnOK");
  });
  EXPECT_TRUE(GetTime(value, QStringLiteral("Час")));
  // The day that went in, 12 March 2015, is gone: a time on its own is carried on
  // DateTimeDayZero().
  EXPECT_EQ(value, QDateTime(DateTimeDayZero(), QTime(10, 0), Qt::UTC));
}

TEST_F(DateDialogs, DateAloneAndCancelLeavesTheValue)
{
  QDateTime value(QDate(2014, 5, 6), QTime(11, 0));
  onNextModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Избор на дата"));
    EXPECT_EQ(qobject_cast<TDateForm*>(w)->MC->selectedDate(), QDate(2014, 5, 6));
    pick(w, QDate(2016, 1, 2), QTime(), "btnCancel");
  });
  EXPECT_FALSE(GetDate(value));
  // The handler did select 2 January 2016 before cancelling, so this shows that a selection alone
  // is not written back.
  EXPECT_EQ(value, QDateTime(QDate(2014, 5, 6), QTime(11, 0)));

  onNextModal([](QWidget* w) {
    qobject_cast<TDateForm*>(w)->MC->setSelectedDate(QDate(2016, 1, 2));
    // Ctrl+Enter accepts the form just as the OK button does.
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
  });
  EXPECT_TRUE(GetDate(value, QStringLiteral("Дата")));
  // Accepting a date alone sets the time to midnight; the 11:00 of the old value is dropped.
  EXPECT_EQ(value, QDateTime(QDate(2016, 1, 2), QTime(0, 0), Qt::UTC));
}

TEST_F(DateDialogs, MemoSavesOrKeepsTheText)
{
  QString text = QStringLiteral("ред 1");
  onNextModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Бележка"));
    auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("TntMemo1"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ред 1"));
    memo->setPlainText(QStringLiteral("ред 1\nред 2"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
  });
  EXPECT_TRUE(EditMemoText(QStringLiteral("Бележка"), text));
  EXPECT_EQ(text, QStringLiteral("ред 1\nред 2"));
  onNextModal([](QWidget* w) {
    w->findChild<QPlainTextEdit*>(QStringLiteral("TntMemo1"))->setPlainText(QStringLiteral("друго"));
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(), QStringLiteral("Отказ"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
  });
  EXPECT_FALSE(EditMemoText(QStringLiteral("Бележка"), text));
  // The text is still the one accepted in the first round, not the replacement typed before
  // Cancel.
  EXPECT_EQ(text, QStringLiteral("ред 1\nред 2"));
}

TEST_F(DateDialogs, TextFormShowsTranslationReadOnly)
{
  // Built directly and not run as a modal dialog, so no handler is queued.
  TTextForm form;
  form.showTranslation(QStringLiteral("АКО(А>1; 2; 3)"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Превод"));
  EXPECT_TRUE(form.Text->isReadOnly());
  EXPECT_EQ(form.Text->toPlainText(), QStringLiteral("АКО(А>1; 2; 3)"));
  EXPECT_EQ(form.Text->font().pointSize(), 10);
}

// A stored date-time offered in the wall-clock form and accepted as offered
// comes back as it was in every zone whose local clock skips it.
TEST_F(DateDialogs, AStoredValueAcceptedAsOfferedComesBackInEveryZone)
{
  for (const StoredDateTimes::Zone& zone : StoredDateTimes::kZones) {
    SCOPED_TRACE(zone.name);
    // Lives for one turn of the outer loop, so both dialogs below run under the same zone.
    StoredDateTimes::ZoneScope scope(zone.tz);
    for (const StoredDateTimes::Stored& v : StoredDateTimes::kValues) {
      // Made in UTC, where no hour is skipped, so the value starts out exactly as stored.
      QDateTime value(v.date, v.time, Qt::UTC);
      onNextModal([](QWidget* w) { pick(w, QDate(), QTime(), "btnOK"); });
      ASSERT_TRUE(GetDateAndTime(value, QStringLiteral("Начало")));
      EXPECT_EQ(value.date(), v.date);
      EXPECT_EQ(value.time(), v.time);
      // Midnight needs its own round: in zones that change their clocks at 00:00 it is the skipped
      // time itself.
      QDateTime day(v.date, QTime(0, 0), Qt::UTC);
      onNextModal([](QWidget* w) { pick(w, QDate(), QTime(), "btnOK"); });
      ASSERT_TRUE(GetDate(day));
      EXPECT_EQ(day.date(), v.date);
    }
  }
}
