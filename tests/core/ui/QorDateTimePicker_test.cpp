#include "QorDateTimePicker.h"

#include "GlobalUClock.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "StoredDateTimes.h"
#include "DataSetField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace QorDateTimePickerTest {

TEST(DateOfTypedText, TakesAWholeDateWithOrWithoutDots)
{
  struct Case {
    const char* text;
    QDate date;
  };
  const Case cases[] = {
      {"15.02.2026", QDate(2026, 2, 15)},
      {"15022026", QDate(2026, 2, 15)},
      {" 5.2.2026 ", QDate(2026, 2, 5)},
      {"29.02.2028", QDate(2028, 2, 29)},
      {"31122026", QDate(2026, 12, 31)},
      {"31.02.2026", QDate()},
      {"29022026", QDate()},
      {"15.13.2026", QDate()},
      {"00.01.2026", QDate()},
      // A year of one or two digits as the data-set model reads it (a grid's
      // date cell): in the hundred years from fifty before today.
      {"15.02.26", QDate(2026, 2, 15)},
      {"1.2.75", QDate(2075, 2, 1)},
      {"1.2.77", QDate(1977, 2, 1)},
      {"1.2.5", QDate(2005, 2, 1)},
      {"15.02.026", QDate()},
      {"150226", QDate()},
      {"1502202", QDate()},
      {"150220261", QDate()},
      {"15-02-2026", QDate()},
      // As a date cell reads its text: the ISO spelling, and a time after
      // the date, which a date does not keep.
      {"2026-02-15", QDate(2026, 2, 15)},
      {"15.02.2026 10:00", QDate(2026, 2, 15)},
      {"", QDate()},
      {"утре", QDate()},
  };
  SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
  for (const Case& c : cases)
    EXPECT_EQ(DateOfTypedText(QString::fromUtf8(c.text)), c.date) << c.text;
  SetQorNow(QDateTime());
}

// A picker in a dialog with a default button, the clock pinned.
class PickerWindow : public ::testing::Test {
protected:
  ModalDriver::PlatformLimitWarningsAllowed platform_;
  void SetUp() override
  {
    SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    auto* layout = new QVBoxLayout(&dialog);
    picker = new TQorDateTimePicker(QDate(2026, 12, 17), &dialog);
    picker->setCalendarPopup(true);
    other = new QLineEdit(&dialog);
    ok = new QPushButton(QStringLiteral("Запис"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(picker);
    layout->addWidget(other);
    layout->addWidget(ok);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    picker->setFocus(Qt::TabFocusReason);
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    // The window closes while quiet: a refusal it says once the focus has
    // moved is no box over the next test.
    dialog.hide();
    QApplication::processEvents();
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    SetQorNow(QDateTime());
  }

  QDialog dialog;
  TQorDateTimePicker* picker = nullptr;
  QLineEdit* other = nullptr;
  QPushButton* ok = nullptr;
};

// The calendar opens from the field's arrow.
void openCalendar(TQorDateTimePicker& picker)
{
  QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(picker.width() - 5, picker.height() / 2));
}

// Where the caret stands when the typing starts: the first typed character
// replaces the whole shown date wherever that is.
enum class Caret { FocusedDay, Start, End, InYear };

void placeCaret(TQorDateTimePicker& picker, Caret caret)
{
  switch (caret) {
  case Caret::FocusedDay: break;
  case Caret::Start: QTest::keyClick(&picker, Qt::Key_Home); break;
  case Caret::End: QTest::keyClick(&picker, Qt::Key_End); break;
  case Caret::InYear: picker.setSelectedSection(QDateTimeEdit::YearSection); break;
  }
}

TEST_F(PickerWindow, EnterTakesTheTypedDateWholeWhereverTheCaretStands)
{
  for (const char* typed : {"15.02.2026", "15022026", "3.1.2027"}) {
    for (Caret caret : {Caret::FocusedDay, Caret::Start, Caret::End, Caret::InYear}) {
      picker->setDate(QDate(2026, 12, 17));
      placeCaret(*picker, caret);
      QTest::keyClicks(picker, QString::fromLatin1(typed));
      EXPECT_TRUE(picker->IsTyping());
      EXPECT_EQ(picker->date(), QDate(2026, 12, 17)) << "taken before Enter: " << typed;
      QTest::keyClick(picker, Qt::Key_Return);
      EXPECT_EQ(picker->Date(), DateOfTypedText(QString::fromLatin1(typed))) << typed << " " << int(caret);
      EXPECT_EQ(picker->text(), DateOfTypedText(QString::fromLatin1(typed)).toString(QStringLiteral("dd.MM.yyyy")));
      EXPECT_FALSE(picker->IsTyping());
      // Enter with a date taken reaches the dialog's default button.
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      dialog.setResult(QDialog::Rejected);
      dialog.show();
      QApplication::setActiveWindow(&dialog);
      picker->setFocus(Qt::TabFocusReason);
    }
  }
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

// A save that reads the field while its typed text is not yet taken (a tool
// button, a shortcut or a menu leaves the focus in it) reads the typed date.
TEST_F(PickerWindow, TheDateReadWhileTypingIsTheTypedOne)
{
  picker->setDate(QDate(2026, 12, 17));
  QTest::keyClicks(picker, QStringLiteral("15022026"));
  ASSERT_TRUE(picker->IsTyping());
  EXPECT_EQ(picker->Date(), QDate(2026, 2, 15));
}

// What a save reads while the text is typed is what leaving the field then
// takes: the typed date when it is taken, the shown date when the text is
// refused, no date for an emptied field that may hold none.
TEST_F(PickerWindow, TheDateReadWhileTypingIsWhatLeavingTakes)
{
  const struct {
    const char* typed;
    bool allowsNoDate;
    QDate read;
  } cases[] = {
      {"15022026", false, QDate(2026, 2, 15)},
      {"15.02.26", true, QDate(2026, 2, 15)},
      {"31.12.2030", false, QDate(2030, 12, 31)},
      {"15.02.", false, QDate(2026, 12, 17)},
      {"31.02.2026", false, QDate(2026, 12, 17)},
      // Past the field's last date.
      {"01.01.2031", false, QDate(2026, 12, 17)},
      {"1", true, QDate()},
  };
  picker->setMaximumDate(QDate(2030, 12, 31));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    picker->SetAllowsNoDate(c.allowsNoDate);
    picker->setDate(QDate(2026, 12, 17));
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(picker, QString::fromLatin1(c.typed));
    if (QString::fromLatin1(c.typed) == QLatin1String("1"))
      QTest::keyClick(picker, Qt::Key_Backspace); // typed and emptied again
    ASSERT_TRUE(picker->IsTyping());
    const QDate read = picker->Date();
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(picker->Date(), read);
  }
  QApplication::processEvents();
}

TEST_F(PickerWindow, EnterRefusesTextThatIsNoDateAndKeepsItToBeCorrected)
{
  dialog.setResult(QDialog::Rejected);
  QTest::keyClicks(picker, QStringLiteral("31.02.2026"));
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(picker->date(), QDate(2026, 12, 17));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("\"31.02.2026\" не е валидна дата.")))
      << QuietProcessingMessage.toStdString();
  EXPECT_EQ(picker->text(), QStringLiteral("31.02.2026"));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Back from the message (the window active again), the text still stands.
  QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(picker, &back);
  EXPECT_EQ(picker->text(), QStringLiteral("31.02.2026"));
  // Corrected in place (all of it chosen with Ctrl+A, the Ctrl key taking
  // nothing) and taken.
  QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(picker->text(), QStringLiteral("31.02.2026"));
  QTest::keyClicks(picker, QStringLiteral("28.02.2026"));
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(picker->date(), QDate(2026, 2, 28));
}

TEST_F(PickerWindow, LeavingTheFieldTakesTheTypedDateOrSaysWhyNot)
{
  QTest::keyClicks(picker, QStringLiteral("15022026"));
  other->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(picker->date(), QDate(2026, 2, 15));
  EXPECT_EQ(picker->text(), QStringLiteral("15.02.2026"));

  picker->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(picker, QStringLiteral("1502"));
  other->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(picker->date(), QDate(2026, 2, 15));
  EXPECT_EQ(picker->text(), QStringLiteral("15.02.2026"));
  QApplication::processEvents();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("\"1502\" не е валидна дата.")))
      << QuietProcessingMessage.toStdString();
}

TEST_F(PickerWindow, EscDropsTheTypedTextAndBackspaceEditsIt)
{
  QTest::keyClicks(picker, QStringLiteral("01.01.2030"));
  QTest::keyClick(picker, Qt::Key_Escape);
  EXPECT_FALSE(picker->IsTyping());
  EXPECT_EQ(picker->text(), QStringLiteral("17.12.2026"));
  QTest::keyClicks(picker, QStringLiteral("01.01.2031"));
  QTest::keyClick(picker, Qt::Key_Backspace);
  QTest::keyClicks(picker, QStringLiteral("0"));
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(picker->date(), QDate(2030, 1, 1));
}

TEST_F(PickerWindow, AFieldWithoutADateIsEmptyTakesADateAndOpensItsCalendarOnToday)
{
  picker->SetAllowsNoDate(true);
  EXPECT_FALSE(picker->Date().isValid());
  EXPECT_TRUE(picker->text().trimmed().isEmpty());

  openCalendar(*picker);
  QCalendarWidget* calendar = picker->calendarWidget();
  ASSERT_TRUE(calendar->isVisible());
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 16));
  EXPECT_EQ(calendar->yearShown(), 2026);
  EXPECT_EQ(calendar->monthShown(), 12);
  if (const QByteArray dir = qgetenv("HARVANE_SAMPLE_DATES_DIR"); !dir.isEmpty())
    calendar->window()->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/empty-date-calendar.png"));
  // Closed without a choice, the field stays empty.
  QTest::keyClick(calendar, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(picker->Date().isValid());

  picker->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(picker, QStringLiteral("15022026"));
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(picker->Date(), QDate(2026, 2, 15));
  // A calendar over a date opens on it.
  openCalendar(*picker);
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 2, 15));
  QTest::keyClick(calendar, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(picker->Date(), QDate(2026, 2, 15));

  picker->setFocus(Qt::TabFocusReason);
  QTest::keyClick(picker, Qt::Key_Delete);
  EXPECT_FALSE(picker->Date().isValid());
  picker->SetDate(QDate(2026, 3, 1));
  // Typed away to nothing, the field holds no date.
  QTest::keyClick(picker, Qt::Key_End);
  QTest::keyClicks(picker, QStringLiteral("x"));
  QTest::keyClick(picker, Qt::Key_Backspace);
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_FALSE(picker->Date().isValid());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

// A refused text stays in the field to be corrected while its message is
// up (the message's window takes the focus and gives it back), in a field
// with a date and in one that starts empty alike: after Enter, and when the
// window's accept (TakeTypedDates) brings it back after the field was left.
TEST_F(PickerWindow, ARefusedTextStaysWhileItsMessageIsUpWithOrWithoutADate)
{
  const auto messageWindowComesAndGoes = [this] {
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(picker, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(picker, &in);
  };
  for (const bool blank : {false, true}) {
    SCOPED_TRACE(blank ? "a field that starts empty" : "a field with a date");
    if (blank)
      picker->SetAllowsNoDate(true);
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(picker, QStringLiteral("31.02.2026"));
    QTest::keyClick(picker, Qt::Key_Return);
    messageWindowComesAndGoes();
    EXPECT_TRUE(picker->IsTyping());
    EXPECT_EQ(picker->findChild<QLineEdit*>()->text(), QStringLiteral("31.02.2026")) << "after Enter";
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(TakeTypedDates(&dialog));
    messageWindowComesAndGoes();
    EXPECT_TRUE(picker->IsTyping());
    EXPECT_EQ(picker->findChild<QLineEdit*>()->text(), QStringLiteral("31.02.2026")) << "after the accept";
    QTest::keyClick(picker, Qt::Key_Escape);
  }
}

TEST_F(PickerWindow, AFieldThatNeedsADateRefusesAnEmptyText)
{
  QTest::keyClick(picker, Qt::Key_End);
  for (int i = 0; i < 10; ++i)
    QTest::keyClick(picker, Qt::Key_Backspace);
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(picker->Date(), QDate(2026, 12, 17));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Въведете дата."))) << QuietProcessingMessage.toStdString();
}

// Tab and Shift+Tab leave a date field at once whatever it shows (a date, a
// blank, a date typed or half typed), the typed text taken or refused with a
// message naming the field; the next keys go to the field the focus moved to.
struct TabCase {
  const char* name;
  bool blank;        // a field that starts without a date
  const char* typed; // "" types nothing
  bool backwards;    // Shift+Tab
  QDate date;        // what the field holds afterwards (invalid: no date)
  bool refused;
};

inline void PrintTo(const TabCase& c, std::ostream* os) { *os << c.name; }

class TabLeavesTheField : public ::testing::TestWithParam<TabCase> {
protected:
  ModalDriver::PlatformLimitWarningsAllowed platform_;
  void SetUp() override
  {
    SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    SetQorNow(QDateTime());
  }
};

TEST_P(TabLeavesTheField, WhateverItShows)
{
  const TabCase& c = GetParam();
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* before = new QLineEdit(&dialog);
  auto* picker = new TQorDateTimePicker(QDate(2026, 12, 17), &dialog);
  picker->setCalendarPopup(true);
  picker->SetCaption(QStringLiteral("ЛК Дата"));
  if (c.blank)
    picker->SetAllowsNoDate(true);
  auto* after = new QLineEdit(&dialog);
  layout->addWidget(before);
  layout->addWidget(picker);
  layout->addWidget(after);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  picker->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(picker, QString::fromLatin1(c.typed));
  QTest::keyClick(picker, Qt::Key_Tab, c.backwards ? Qt::ShiftModifier : Qt::NoModifier);
  QApplication::processEvents();
  QLineEdit* next = c.backwards ? before : after;
  EXPECT_EQ(QApplication::focusWidget(), next) << "one Tab leaves the field";
  EXPECT_EQ(picker->Date(), c.date);
  const QString shown = picker->text();
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
  EXPECT_EQ(next->text(), QStringLiteral("12")) << "the next keys go to the next field";
  EXPECT_EQ(picker->text(), shown) << "and leave the date as it is";
  if (c.refused) {
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("\"%1\" не е валидна дата за поле \"ЛК Дата\".")
                                                    .arg(QString::fromLatin1(c.typed))))
        << QuietProcessingMessage.toStdString();
  } else {
    EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  }
  dialog.hide();
  QApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TabLeavesTheField,
    ::testing::Values(TabCase{"BlankTypedEightDigits", true, "15022026", false, QDate(2026, 2, 15), false},
                      TabCase{"BlankTypedShortYearBackwards", true, "1.3.26", true, QDate(2026, 3, 1), false},
                      TabCase{"BlankTypedNoDay", true, "31.02.2026", false, QDate(), true},
                      TabCase{"BlankNothingTyped", true, "", false, QDate(), false},
                      TabCase{"BlankNothingTypedBackwards", true, "", true, QDate(), false},
                      TabCase{"DatedNothingTyped", false, "", false, QDate(2026, 12, 17), false},
                      TabCase{"DatedNothingTypedBackwards", false, "", true, QDate(2026, 12, 17), false},
                      TabCase{"DatedTypedDots", false, "15.02.2026", false, QDate(2026, 2, 15), false},
                      TabCase{"DatedTypedHalf", false, "1502", false, QDate(2026, 12, 17), true}),
    [](const ::testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

// A typed date never passes the local clock: in every zone whose clock skips
// one of the days, each spelling of that day reads as that day, in a date
// field and in a date or date-time cell.
class TypedDatesInZones : public ::testing::TestWithParam<StoredDateTimes::Zone> {};

TEST_P(TypedDatesInZones, EachSpellingIsTheDayTyped)
{
  const StoredDateTimes::ZoneScope zone(GetParam().tz);
  for (const StoredDateTimes::Stored& v : StoredDateTimes::kValues) {
    SCOPED_TRACE(v.date.toString(Qt::ISODate).toStdString());
    for (const QString& typed : {v.date.toString(QStringLiteral("dd.MM.yyyy")), v.date.toString(QStringLiteral("d.M.yyyy")),
                                 v.date.toString(QStringLiteral("ddMMyyyy")), v.date.toString(Qt::ISODate)}) {
      SCOPED_TRACE(typed.toStdString());
      EXPECT_EQ(DateOfTypedText(typed), v.date);
      for (const FieldType type : {FieldType::Date, FieldType::DateTime}) {
        qint64 whole = 0;
        double day = -1;
        ASSERT_TRUE(FieldValueOfTypedText(type, typed, &whole, &day));
        EXPECT_EQ(day, double(QDate(1899, 12, 30).daysTo(v.date)));
      }
    }
    TQorDateTimePicker picker(QDate(), nullptr);
    picker.SetAllowsNoDate(true);
    picker.SetDate(v.date);
    EXPECT_EQ(picker.Date(), v.date);
    EXPECT_EQ(picker.text(), v.date.toString(QStringLiteral("dd.MM.yyyy")));
    // Typed into the field and taken, the day stays the day typed.
    TQorDateTimePicker typedInto(QDate(2024, 1, 2), nullptr);
    QTest::keyClicks(&typedInto, v.date.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(typedInto.TakeTypedText());
    EXPECT_EQ(typedInto.Date(), v.date);
    EXPECT_EQ(typedInto.text(), v.date.toString(QStringLiteral("dd.MM.yyyy")));
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, TypedDatesInZones, ::testing::ValuesIn(StoredDateTimes::kZones),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace QorDateTimePickerTest
