/*
 * Drives ChooseAddParamValue through the date dialog and through the paths where nothing can be
 * chosen, and checks both its answer and the value it was given. The dialog is modal and blocks
 * the call, so each test that expects it queues a zero timer first; the timer fires inside the
 * dialog's event loop, inspects the form and presses a button. A true answer goes with the chosen
 * text in the value, a false one with the old text intact. The message paths use the global
 * QuietProcessing and ScriptedAnswers, which the tests set back themselves.
 */
#include "AddParams.h"
#include "DateFormU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QStringPrint.h"
#include "StoredDateTimes.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace ChooseAddParamValueTest {

// Answers the next date dialog: records its caption and start, sets the
// day and time and confirms (or cancels).
struct DateAnswer {
  DateAnswer(QDate d, QTime t, bool c = true) : date(d), time(t), confirm(c) {}
  QDate date;
  QTime time;
  bool confirm = true;
  QString caption;
  QDateTime start;
  // Must run before the call that opens the dialog, since that call does not return until the
  // dialog closes. The timer keeps a pointer to this object, so the answer has to live until then.
  void arm()
  {
    QTimer::singleShot(0, [this] {
      auto* form = qobject_cast<TDateForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      caption = form->windowTitle();
      // Read before the selection below, otherwise the recorded start would be the test's own day.
      start = form->GetDate();
      form->MC->setSelectedDate(date);
      form->dtpTime->setTime(time);
      confirm ? form->btnOKClick() : form->btnCancelClick();
    });
  }
};

TEST(ChooseAddParamValue, TypesWithoutChooserLeaveTheValue)
{
  for (int type : {0, 1, 2, 6, 14, -3}) {
    QVariant value = QStringLiteral("12");
    EXPECT_FALSE(ChooseAddParamValue(type, 0, 0, value)) << type;
    EXPECT_EQ(value.toString(), QStringLiteral("12"));
  }
}

TEST(ChooseAddParamValue, DateTimeAndBothAsTextsInTheHostsFormats)
{
  struct Case {
    int type;
    QString start;
    QString caption;
    QDateTime expectedStart;
    QString result;
  };
  // One chosen moment, 5 November 2025 09:30:05, gives three texts: type 3 drops the time, type 4
  // drops the day, type 5 keeps both. A time alone starts on DateTimeDayZero(), as the dialog
  // works with a full date-time.
  const Case cases[] = {
      {3, QStringLiteral("01.02.2024"), QStringLiteral("Избор на дата"), QDateTime(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC),
       QStringLiteral("05.11.2025")},
      {4, QStringLiteral("08:15:00"), QStringLiteral("Избор на час"), QDateTime(DateTimeDayZero(), QTime(8, 15), Qt::UTC),
       QStringLiteral("09:30:05")},
      {5, QStringLiteral("01.02.2024 08:15:00"), QStringLiteral("Избор на дата и час"),
       QDateTime(QDate(2024, 2, 1), QTime(8, 15), Qt::UTC), QStringLiteral("05.11.2025 09:30:05")},
  };
  for (const Case& c : cases) {
    DateAnswer answer{QDate(2025, 11, 5), QTime(9, 30, 5)};
    answer.arm();
    QVariant value = c.start;
    ASSERT_TRUE(ChooseAddParamValue(c.type, 0, 0, value)) << c.type;
    EXPECT_EQ(value.toString(), c.result);
    EXPECT_EQ(answer.caption, c.caption);
    EXPECT_EQ(answer.start, c.expectedStart) << c.type;
  }
}

TEST(ChooseAddParamValue, CancelledDialogOrAbsentChooserLeavesTheValue)
{
  DateAnswer answer{QDate(2025, 11, 5), QTime(9, 30), false};
  answer.arm();
  QVariant value = QStringLiteral("не е дата");
  EXPECT_FALSE(ChooseAddParamValue(3, 0, 0, value));
  EXPECT_EQ(value.toString(), QStringLiteral("не е дата"));
  // The start was recorded before Cancel was pressed, so it can be checked even though no value
  // came back.
  EXPECT_EQ(answer.start.date(), QDate::currentDate()) << "a text that is no date starts at today";
  ScriptedAnswers::push(mrOk); // the binder tells that the contracts' module is missing
  value = QStringLiteral("стар");
  EXPECT_FALSE(ChooseAddParamValue(10, 3, 2, value));
  EXPECT_EQ(value.toString(), QStringLiteral("стар"));
  ScriptedAnswers::clear();
}

TEST(ChooseAddParamValue, NomenclatureTypesAskTheElementChooserOfTheirKindAndNumber)
{
  // Without the choosers' modules the binder names the module it looked for;
  // a number without a chooser binds nothing.
  const struct {
    int type, nomID;
    const char* module; // nullptr: no message
  } cases[] = {{7, 3, "Brevond"}, {7, 10, nullptr}, {8, 5, "Wexmor"}, {9, 31, "Wexmor"}};
  QuietProcessing = true;
  for (const auto& c : cases) {
    // Emptied on each pass: the row {7, 10} expects no message and would otherwise still see the
    // one left by {7, 3}.
    QuietProcessingMessage.clear();
    QVariant value = QStringLiteral("стар");
    EXPECT_FALSE(ChooseAddParamValue(c.type, c.nomID, 2, value)) << c.type;
    EXPECT_EQ(value.toString(), QStringLiteral("стар"));
    if (c.module)
      EXPECT_TRUE(QuietProcessingMessage.contains(QLatin1String(c.module))) << QuietProcessingMessage.toStdString();
    else
      EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  }
  QuietProcessing = false;
  QuietProcessingMessage.clear();
}

// A stored date or date-time of a run's additional parameter, accepted in the
// dialog as offered, stays the stored value in every zone whose local clock
// skips it (never the current moment, never another hour).
TEST(ChooseAddParamValue, AStoredValueAcceptedAsOfferedStaysInEveryZone)
{
  for (const StoredDateTimes::Zone& zone : StoredDateTimes::kZones) {
    SCOPED_TRACE(zone.name);
    StoredDateTimes::ZoneScope scope(zone.tz);
    for (const StoredDateTimes::Stored& v : StoredDateTimes::kValues) {
      for (int type : {3, 5}) {
        const QString stored = type == 3 ? v.date.toString(QStringLiteral("dd.MM.yyyy")) : StoredDateTimes::textOf(v);
        // DateAnswer would not do here: it sets a day and time, while this test must press OK on
        // the untouched offer.
        QTimer::singleShot(0, [] {
          auto* form = qobject_cast<TDateForm*>(QApplication::activeModalWidget());
          ASSERT_NE(form, nullptr);
          form->btnOKClick();
        });
        QVariant value = stored;
        ASSERT_TRUE(ChooseAddParamValue(type, 0, 0, value)) << type;
        EXPECT_EQ(value.toString(), stored) << type;
      }
    }
  }
}

} // namespace ChooseAddParamValueTest
