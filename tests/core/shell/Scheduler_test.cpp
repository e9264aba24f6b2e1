/*
 * Checks when a scheduled task is due and how its settings travel between an XML text, a
 * TSchedulerObj and the settings dialog. CheckForEvent takes the document and the last run and
 * lists the day numbers now due, while GetNextEvent searches a range for the next moment. The
 * current time comes from SetQorNow, so a test sets it before asking. Kinds 0, 1 and 2 are the
 * daily, weekly and monthly rules, and each stores its own attributes after the common ones. The
 * clock changes of spring and autumn are tested under a fixed time zone.
 */
#include "SchedulerU.h"

#include "DateFieldTabs.h"
#include "SchedulerFormU.h"
#include "ModalDriver.h"

#include "GlobalUClock.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "QuietTest.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ctime>

namespace SchedulerTest {

// Arguments run day, month, year, the reverse of what QDate takes.
QDateTime at(int d, int m, int y, int hh = 0, int mm = 0) { return QDateTime(QDate(y, m, d), QTime(hh, mm)); }
int day(int d, int m, int y) { return TSchedulerObj::DayNumber(QDate(y, m, d)); }

class Scheduler : public QuietTest {
protected:
  void TearDown() override
  {
    // The time set by a test outlives the test object, so a null value is put back before the next
    // test runs.
    SetQorNow(QDateTime());
    QuietTest::TearDown();
  }
};

// A schedule document from attributes after the common ones.
QString doc(int kind, double startTime, const QString& kindAttributes, const QString& common = QString())
{
  // 17 significant digits keep a double such as 8.0 / 24 exact when the text is read back. The
  // last call fills %3 and %4 in one pass, so a percent sign inside the attributes is not taken
  // for a placeholder. The common attributes come first in the text although they are the last
  // parameter.
  return QStringLiteral("<SchedulerSettings Kind=\"%1\" StartTime=\"%2\" %3 %4/>")
      .arg(kind)
      .arg(QString::number(startTime, 'g', 17))
      .arg(common, kindAttributes);
}

// Start times are fractions of a day, so 9.0 / 24 is 0.375 and means 09:00.
const double eight = 8.0 / 24;
const double nine = 9.0 / 24;
const double noon = 0.5;

TEST_F(Scheduler, DueDaysFollowTheKindsRules)
{
  struct Case {
    const char* what;
    // PerformTaskKind depends on Kind. For daily tasks 1 means weekdays and 2 every OnDays days;
    // for monthly ones 0 picks a day of the month and 1 the nth weekday. OnNWeek 5 is the last
    // such weekday: the fifth Friday of January 2025, the 31st, but the fourth of February, the
    // 28th.
    QString xml;
    QDateTime last;
    QDateTime now;
    QList<int> due;
  };
  // Days are taken from the one after the last run up to today, and today counts once its hour has
  // come. Weekdays at 08:00 after Friday 4 April, asked on Tuesday 8 April at 07:30, give Monday 7
  // alone; at 08:00 exactly they give 7 and 8. With a one-day window and the clock at 10:00 on the
  // 8th, the event of the 7th at 09:00 is 25 hours old and drops out.
  const QList<Case> cases = {
      {"weekdays at 08:00, before the hour", doc(0, eight, "PerformTaskKind=\"1\""), at(4, 4, 2025, 18),
       at(8, 4, 2025, 7, 30), {day(7, 4, 2025)}},
      {"weekdays at 08:00, at the hour", doc(0, eight, "PerformTaskKind=\"1\""), at(4, 4, 2025, 18),
       at(8, 4, 2025, 8), {day(7, 4, 2025), day(8, 4, 2025)}},
      {"daily at 09:00, a minute early", doc(0, nine, ""), at(7, 4, 2025, 23), at(8, 4, 2025, 8, 59), {}},
      {"daily at 09:00, on time", doc(0, nine, ""), at(7, 4, 2025, 23), at(8, 4, 2025, 9), {day(8, 4, 2025)}},
      {"daily, last run five days ago", doc(0, nine, ""), at(3, 4, 2025, 9), at(8, 4, 2025, 10),
       {day(4, 4, 2025), day(5, 4, 2025), day(6, 4, 2025), day(7, 4, 2025), day(8, 4, 2025)}},
      {"daily with a one-day window drops yesterday",
       doc(0, nine, "", "Legal=\"True\" LegalDay=\"1\" LegalHour=\"0\" LegalMin=\"0\""), at(6, 4, 2025, 9),
       at(8, 4, 2025, 10), {day(8, 4, 2025)}},
      {"every 3 days", doc(0, 0, "PerformTaskKind=\"2\" OnDays=\"3\""), at(1, 4, 2025, 12), at(10, 4, 2025, 12),
       {day(4, 4, 2025), day(7, 4, 2025), day(10, 4, 2025)}},
      {"every 2 weeks on Monday", doc(1, 0, "OnWeeks=\"2\" OnMondey=\"True\""), at(7, 4, 2025, 1),
       at(30, 4, 2025, 12), {day(21, 4, 2025)}},
      {"Monday and Thursday every week: only Mondays",
       doc(1, 0, "OnWeeks=\"1\" OnMondey=\"True\" OnThursday=\"True\""), at(6, 4, 2025, 1), at(20, 4, 2025, 12),
       {day(7, 4, 2025), day(14, 4, 2025)}},
      {"monthly day 31 skips short months", doc(2, 0, "PerformTaskKind=\"0\" OnDay=\"31\""), at(1, 3, 2025),
       at(1, 6, 2025), {day(31, 3, 2025), day(31, 5, 2025)}},
      {"last Friday: fifth or fourth", doc(2, 0, "PerformTaskKind=\"1\" OnNWeek=\"5\" OnDayOfWeek=\"5\""),
       at(1, 1, 2025), at(1, 3, 2025), {day(31, 1, 2025), day(28, 2, 2025)}},
      {"second Tuesday", doc(2, 0, "PerformTaskKind=\"1\" OnNWeek=\"2\" OnDayOfWeek=\"2\""), at(1, 4, 2025),
       at(30, 5, 2025), {day(8, 4, 2025), day(13, 5, 2025)}},
      {"only December", doc(2, 0, "PerformTaskKind=\"0\" OnDay=\"1\" OnJan=\"False\" OnFeb=\"False\" OnMar=\"False\""
                                  " OnApr=\"False\" OnMay=\"False\" OnJun=\"False\" OnJul=\"False\" OnAug=\"False\""
                                  " OnSep=\"False\" OnOct=\"False\" OnNov=\"False\""),
       at(31, 12, 2024), at(30, 11, 2025), {}},
      {"day out of range never matches", doc(2, 0, "PerformTaskKind=\"0\" OnDay=\"32\""), at(1, 1, 2025),
       at(1, 4, 2025), {}},
      {"valid-to before the day after the last run",
       doc(0, 0, "", QStringLiteral("LegalTo=\"True\" LegalToDate=\"%1\"").arg(day(5, 4, 2025))), at(6, 4, 2025),
       at(9, 4, 2025), {}},
      {"valid-from raises the first day",
       doc(0, 0, "", QStringLiteral("LegalFrom=\"True\" LegalFromDate=\"%1\"").arg(day(8, 4, 2025))),
       at(1, 4, 2025), at(9, 4, 2025, 1), {day(8, 4, 2025), day(9, 4, 2025)}},
      {"unknown kind", doc(7, 0, ""), at(1, 4, 2025), at(9, 4, 2025), {}},
      {"empty document: daily at midnight", QString(), at(6, 4, 2025, 15), at(8, 4, 2025, 0),
       {day(7, 4, 2025), day(8, 4, 2025)}},
  };
  for (const Case& c : cases) {
    SetQorNow(c.now);
    TSchedulerObj s;
    // Starts with a stray -1, so a call that finds nothing must still empty the list.
    QList<int> list{-1};
    EXPECT_EQ(s.CheckForEvent(c.xml, c.last, &list), !c.due.isEmpty()) << c.what;
    EXPECT_EQ(list, c.due) << c.what;
  }
}

TEST_F(Scheduler, NextEventIsTheFirstCandidateInTheRange)
{
  SetQorNow(at(1, 1, 2025, 9));
  struct Case {
    const char* what;
    QString xml;
    // From counts as the first day of an interval, whereas CheckForEvent counts from the last run:
    // every 3 days gives 3 April for a From of 1 April, but 4 April after a run on 1 April.
    QDateTime from;
    QDateTime to;
    QDateTime expected;
  };
  // A match must lie before To; the end itself is excluded. When no day matches, the first
  // candidate is returned: day 31 in April gives 1 April 09:00, and a Monday event exactly at To
  // gives Saturday 5 April 09:00. A result alone therefore does not show that the rule matched.
  const QList<Case> cases = {
      {"weekly on Friday at noon", doc(1, noon, "OnWeeks=\"1\" OnFriday=\"True\""), at(7, 4, 2025),
       at(30, 4, 2025), at(11, 4, 2025, 12)},
      {"every 2 weeks on Monday", doc(1, noon, "OnWeeks=\"2\" OnMondey=\"True\""), at(2, 4, 2025),
       at(30, 4, 2025), at(7, 4, 2025, 12)},
      {"monthly second Tuesday", doc(2, 0, "PerformTaskKind=\"1\" OnNWeek=\"2\" OnDayOfWeek=\"2\""),
       at(1, 4, 2025), at(30, 4, 2025), at(8, 4, 2025)},
      {"monthly last Monday", doc(2, 0, "PerformTaskKind=\"1\" OnNWeek=\"5\" OnDayOfWeek=\"1\""), at(1, 3, 2025),
       at(31, 3, 2025, 23), at(31, 3, 2025)},
      {"monthly day 31 in April: the first candidate", doc(2, nine, "PerformTaskKind=\"0\" OnDay=\"31\""),
       at(1, 4, 2025), at(30, 4, 2025), at(1, 4, 2025, 9)},
      {"weekdays from a Saturday", doc(0, nine, "PerformTaskKind=\"1\""), at(5, 4, 2025, 10), at(30, 4, 2025),
       at(7, 4, 2025, 9)},
      {"every 3 days", doc(0, nine, "PerformTaskKind=\"2\" OnDays=\"3\""), at(1, 4, 2025, 9), at(30, 4, 2025),
       at(3, 4, 2025, 9)},
      {"a candidate at To is not before it: none, so the first candidate", doc(0, nine, "PerformTaskKind=\"1\""),
       at(5, 4, 2025), at(7, 4, 2025, 9), at(5, 4, 2025, 9)},
      {"valid-from raises the first candidate",
       doc(0, nine, "", QStringLiteral("LegalFrom=\"True\" LegalFromDate=\"%1\"").arg(day(10, 4, 2025))),
       at(1, 4, 2025), at(30, 4, 2025), at(10, 4, 2025)},
      {"unknown kind gives From", doc(5, nine, ""), at(1, 4, 2025, 7, 15), at(30, 4, 2025), at(1, 4, 2025, 7, 15)},
  };
  for (const Case& c : cases) {
    TSchedulerObj s;
    EXPECT_EQ(s.GetNextEvent(c.xml, c.from, c.to), c.expected) << c.what;
  }
}

// The local zone Europe/Sofia while an instance lives, whatever the
// environment gives.
class SofiaZone {
public:
  SofiaZone() : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
  {
    qputenv("TZ", "Europe/Sofia");
    // The C library keeps the zone it has read, so tzset is needed after each change of TZ.
    tzset();
  }
  ~SofiaZone()
  {
    if (had_)
      qputenv("TZ", saved_);
    else
      qunsetenv("TZ");
    tzset();
  }
  SofiaZone(const SofiaZone&) = delete;
  SofiaZone& operator=(const SofiaZone&) = delete;

private:
  QByteArray saved_;
  // Tells an unset TZ from an empty one, so the destructor can remove the variable again instead
  // of leaving it empty.
  bool had_;
};

// The local clock skips 03:00..04:00 on 30.03.2025 and repeats 03:00..04:00
// on 26.10.2025 in Europe/Sofia (the zone the tests run in): an event at
// 03:30 on those days is still a real moment, moved past the gap in spring.
TEST_F(Scheduler, NextEventOnADaylightSavingChangeIsARealMoment)
{
  // Created before local times are converted, since their offset depends on the zone in force, and
  // kept to the end of the test.
  const SofiaZone zone;
  SetQorNow(at(1, 1, 2025, 9));
  const double half3 = 3.5 / 24;
  struct Case {
    const char* what;
    QString xml;
    QDateTime from;
    QDateTime to;
    QTime expected;
  };
  const QTime moved(4, 30), kept(3, 30);
  QList<Case> cases;
  const struct Change {
    QDate day;
    QTime expected;
  } changes[] = {{QDate(2025, 3, 30), moved}, {QDate(2025, 10, 26), kept}};
  // Both days are Sundays and the last ones of their month, so one set of rules falls on either
  // change. The weekdays row matches nothing on a Sunday, which shows that the fallback candidate
  // is moved out of the gap as well.
  for (const Change& ch : changes) {
    const QDateTime dayBefore(ch.day.addDays(-1), QTime(0, 0));
    const QDateTime weekAfter(ch.day.addDays(7), QTime(0, 0));
    const QString dom = QString::number(ch.day.day());
    cases += {
        {"daily, every day", doc(0, half3, "PerformTaskKind=\"0\""), QDateTime(ch.day, QTime(0, 0)), weekAfter,
         ch.expected},
        {"daily, every 2 days", doc(0, half3, "PerformTaskKind=\"2\" OnDays=\"2\""), dayBefore, weekAfter,
         ch.expected},
        {"daily, weekdays: none, so the first candidate", doc(0, half3, "PerformTaskKind=\"1\""),
         QDateTime(ch.day, QTime(0, 0)), QDateTime(ch.day, QTime(23, 0)), ch.expected},
        {"weekly on Sunday", doc(1, half3, "OnWeeks=\"1\" OnSunday=\"True\""), dayBefore, weekAfter,
         ch.expected},
        {"monthly on the day", doc(2, half3, "PerformTaskKind=\"0\" OnDay=\"" + dom + "\""), dayBefore,
         weekAfter, ch.expected},
        {"monthly on the last Sunday", doc(2, half3, "PerformTaskKind=\"1\" OnNWeek=\"5\" OnDayOfWeek=\"7\""),
         dayBefore, weekAfter, ch.expected},
    };
  }
  // Each change adds six rows, and i / 6 below finds the change from the row index: 0 to 5 are
  // March, 6 to 11 October. A row added to the list needs both numbers changed.
  ASSERT_EQ(cases.size(), 12);
  for (int i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const QDate day = changes[i / 6].day;
    TSchedulerObj s;
    const QDateTime next = s.GetNextEvent(c.xml, c.from, c.to);
    ASSERT_TRUE(next.isValid()) << c.what << " on " << qPrintable(day.toString(Qt::ISODate));
    EXPECT_EQ(next.date(), day) << c.what;
    EXPECT_EQ(next.time(), c.expected) << c.what << " on " << qPrintable(day.toString(Qt::ISODate));
    // A real moment of the local clock: it reads back as the same wall time.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(next.toMSecsSinceEpoch()).time(), c.expected) << c.what;
  }
  // Moved by exactly the gap's length: 03:30 at the winter offset is 01:30 UTC.
  TSchedulerObj s;
  EXPECT_EQ(s.GetNextEvent(doc(0, half3, ""), at(30, 3, 2025), at(31, 3, 2025)).toSecsSinceEpoch(),
            QDateTime(QDate(2025, 3, 30), QTime(1, 30), Qt::UTC).toSecsSinceEpoch());
}

// On 30.03.2025 the local clock skips 03:00..04:00: a task due in the gap is
// due at the moved moment, and its limitation window starts there, for the
// due days as for the next event.
TEST_F(Scheduler, LimitationWindowOfATaskInTheSpringGapStartsAtTheMovedMoment)
{
  const SofiaZone zone;
  // The window lasts 59 minutes and its last minute counts: a 03:00 task moved to 04:00 is due at
  // 04:59 but not at 05:00. Measured from 03:00 on the wall clock it would end at 03:59, before
  // the task could be due at all.
  const QString window59 = QStringLiteral("Legal=\"True\" LegalDay=\"0\" LegalHour=\"0\" LegalMin=\"59\"");
  const QString at3 = doc(0, 3.0 / 24, "", window59);
  const QString at330 = doc(0, 3.5 / 24, "", window59);
  // Later than the event of the 29th at 03:00 or 03:30, so the gap day is the first one still
  // open.
  const QDateTime last = at(29, 3, 2025, 4);
  const QList<int> gapDay{day(30, 3, 2025)};
  struct Case {
    const char* what;
    QString xml;
    QDateTime now;
    QList<int> due;
    // While the window is open this is the gap day's own moment, even if already past: at 04:59 it
    // is still 04:00. Once the window is over the search moves on, so at 05:30 the 03:30 task goes
    // to 31 March 03:30.
    QDateTime next; // the next event from the gap day's midnight on
  };
  const QList<Case> cases = {
      {"03:00 at the moved 04:00", at3, at(30, 3, 2025, 4), gapDay, at(30, 3, 2025, 4)},
      {"03:00 at 04:59, the window's last minute", at3, at(30, 3, 2025, 4, 59), gapDay, at(30, 3, 2025, 4)},
      {"03:00 at 05:00, past the window", at3, at(30, 3, 2025, 5), {}, at(31, 3, 2025, 3)},
      {"03:30 before its moved 04:30", at330, at(30, 3, 2025, 4, 10), {}, at(30, 3, 2025, 4, 30)},
      {"03:30 at 05:29", at330, at(30, 3, 2025, 5, 29), gapDay, at(30, 3, 2025, 4, 30)},
      {"03:30 at 05:30, past the window", at330, at(30, 3, 2025, 5, 30), {}, at(31, 3, 2025, 3, 30)},
      {"a day later the window holds as before", at3, at(31, 3, 2025, 3, 59), {day(31, 3, 2025)},
       at(31, 3, 2025, 3)},
  };
  for (const Case& c : cases) {
    SetQorNow(c.now);
    TSchedulerObj s;
    QList<int> list;
    EXPECT_EQ(s.CheckForEvent(c.xml, last, &list), !c.due.isEmpty()) << c.what;
    EXPECT_EQ(list, c.due) << c.what;
    EXPECT_EQ(s.GetNextEvent(c.xml, at(30, 3, 2025), at(2, 4, 2025)), c.next) << c.what;
  }
}

// A task that never ran (a null last run, null range ends) is reckoned from
// its validity start or from today, never from the null date.
TEST_F(Scheduler, NeverRunTaskStartsFromItsValidityOrToday)
{
  SetQorNow(at(10, 4, 2025, 10));
  const QString from = QStringLiteral("LegalFrom=\"True\" LegalFromDate=\"%1\"").arg(day(7, 4, 2025));
  struct Case {
    const char* what;
    QString xml;
    QList<int> due;
  };
  // Without a last run the starting day itself is included. At 10:00 on 10 April a 09:00 task is
  // due today and a noon task is not. A validity start of 7 April gives 7, 8, 9 and 10 for a daily
  // task, and 7 and 9 for every 2 days.
  const QList<Case> cases = {
      {"daily: today only", doc(0, nine, ""), {day(10, 4, 2025)}},
      {"daily before the hour: nothing", doc(0, noon, ""), {}},
      {"daily from the validity start", doc(0, nine, "", from),
       {day(7, 4, 2025), day(8, 4, 2025), day(9, 4, 2025), day(10, 4, 2025)}},
      {"every 2 days from the validity start: its first day too", doc(0, nine, "PerformTaskKind=\"2\" OnDays=\"2\"", from),
       {day(7, 4, 2025), day(9, 4, 2025)}},
      {"every week on Monday and Thursday from the validity start",
       doc(1, 0, "OnWeeks=\"1\" OnMondey=\"True\" OnThursday=\"True\"", from), {day(7, 4, 2025)}},
      {"monthly on the 10th", doc(2, 0, "PerformTaskKind=\"0\" OnDay=\"10\""), {day(10, 4, 2025)}},
  };
  for (const Case& c : cases) {
    TSchedulerObj s;
    QList<int> list{-1};
    EXPECT_EQ(s.CheckForEvent(c.xml, QDateTime(), &list), !c.due.isEmpty()) << c.what;
    EXPECT_EQ(list, c.due) << c.what;
  }

  struct Next {
    const char* what;
    QString xml;
    QDateTime from;
    QDateTime to;
    QDateTime expected;
  };
  // A null end lets the search run past April, which has no 31st, to 31 May instead of falling
  // back to the first candidate. A null start means today, unless the validity starts later: then
  // the result is that date at 00:00, here 20 April.
  const QList<Next> next = {
      {"daily at noon, null range: today", doc(0, noon, ""), QDateTime(), QDateTime(), at(10, 4, 2025, 12)},
      {"monthly on the 31st, null end: the next month that has one",
       doc(2, noon, "PerformTaskKind=\"0\" OnDay=\"31\""), at(10, 4, 2025), QDateTime(), at(31, 5, 2025, 12)},
      {"monthly on the 31st, null start", doc(2, noon, "PerformTaskKind=\"0\" OnDay=\"31\""), QDateTime(),
       at(30, 6, 2025), at(31, 5, 2025, 12)},
      {"weekly every 2 weeks, null start: from this week", doc(1, 0, "OnWeeks=\"2\" OnFriday=\"True\""),
       QDateTime(), QDateTime(), at(18, 4, 2025)},
      {"valid from later: from its start",
       doc(0, nine, "", QStringLiteral("LegalFrom=\"True\" LegalFromDate=\"%1\"").arg(day(20, 4, 2025))),
       QDateTime(), QDateTime(), at(20, 4, 2025)},
  };
  for (const Next& c : next) {
    TSchedulerObj s;
    EXPECT_EQ(s.GetNextEvent(c.xml, c.from, c.to), c.expected) << c.what;
  }
}

TEST_F(Scheduler, NextEventHonoursTheLimitationWindowFromNow)
{
  // The window is measured back from this moment and not from the range, so the answer may lie in
  // the past, here by 23 hours.
  SetQorNow(at(10, 4, 2025, 8));
  TSchedulerObj s;
  const QString xml = doc(0, nine, "", "Legal=\"True\" LegalDay=\"1\" LegalHour=\"0\" LegalMin=\"0\"");
  // 08.04 09:00 is older than a day at 10.04 08:00, 09.04 09:00 is within it.
  EXPECT_EQ(s.GetNextEvent(xml, at(8, 4, 2025), at(30, 4, 2025)), at(9, 4, 2025, 9));
}

TEST_F(Scheduler, DocumentKeepsTheOrderAndOnlyTheChosenKindsAttributes)
{
  SetQorNow(at(8, 4, 2025, 10));
  const QString common = QStringLiteral("Kind,StartTime,Legal,LegalDay,LegalHour,LegalMin,LegalFrom,LegalFromDate,"
                                        "LegalTo,LegalToDate");
  // The order is fixed as part of the stored text, and so is the spelling OnMondey, since
  // documents are read by these names. PerformTaskKind appears for the daily and the monthly kind,
  // with a different meaning in each.
  const QList<std::pair<int, QString>> kinds = {
      {0, common + ",PerformTaskKind,OnDays"},
      {1, common + ",OnWeeks,OnMondey,OnTuesday,OnWednesday,OnThursday,OnFriday,OnSaturday,OnSunday"},
      {2, common + ",PerformTaskKind,OnDay,OnNWeek,OnDayOfWeek,OnJan,OnFeb,OnMar,OnApr,OnMay,OnJun,OnJul,OnAug,"
                   "OnSep,OnOct,OnNov,OnDec"},
  };
  for (const auto& [kind, names] : kinds) {
    TSchedulerObj s;
    s.Initialize();
    s.Kind = kind;
    const auto root = QorXmlNode::parse(s.PrepareXML());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), QStringLiteral("SchedulerSettings"));
    QStringList written;
    for (const auto& a : root->attributes())
      written << a.first;
    EXPECT_EQ(written.join(QLatin1Char(',')), names) << kind;
  }
  TSchedulerObj fresh;
  fresh.Initialize();
  // A new schedule takes today as its validity start and has the months ticked; index 0 is January
  // and 11 December.
  EXPECT_EQ(fresh.LegalFromDate, day(8, 4, 2025));
  EXPECT_TRUE(fresh.OnMonth[0] && fresh.OnMonth[11]);
}

TEST_F(Scheduler, WrittenValuesReadBackAndAbsentOnesTakeDefaults)
{
  SetQorNow(at(8, 4, 2025, 10));
  TSchedulerObj s;
  s.Kind = 2;
  // This is 0.5625, which has an exact binary form and so survives the decimal text. 6.5 / 24 in
  // the dialog test has none and is compared with a tolerance.
  s.StartTime = 13.5 / 24;
  s.Legal = true;
  s.LegalDay = 2, s.LegalHour = 3, s.LegalMin = 45;
  s.LegalFrom = true, s.LegalFromDate = day(1, 5, 2025);
  s.LegalTo = true, s.LegalToDate = day(31, 12, 2025);
  s.MonthPerformTaskKind = 1, s.OnNWeek = 5, s.OnDayOfWeek = 7;
  s.OnMonth[3] = false;
  const QString xml = s.PrepareXML();
  TSchedulerObj r;
  r.LoadFromXML(xml);
  EXPECT_EQ(r.PrepareXML(), xml);
  EXPECT_DOUBLE_EQ(r.StartTime, 13.5 / 24);
  EXPECT_EQ(r.LegalToDate, day(31, 12, 2025));
  EXPECT_FALSE(r.OnMonth[3]);
  EXPECT_TRUE(r.OnMonth[4]);

  // Weekly attributes are not read for a daily document.
  r.LoadFromXML(QStringLiteral("<Other Kind=\"0\" OnWeeks=\"4\" OnMondey=\"True\" OnDays=\"5\"/>"));
  EXPECT_EQ(r.OnWeeks, 1);
  EXPECT_FALSE(r.OnWeekDay[0]);
  EXPECT_EQ(r.OnDays, 5);
  EXPECT_EQ(r.LegalFromDate, day(8, 4, 2025));
  EXPECT_THROW(r.LoadFromXML(QStringLiteral("<SchedulerSettings Kind=")), EQorException);
}

TEST_F(Scheduler, WeekNumbersStartOnMonday)
{
  // 1 January 1900 was a Monday and opens week 0, so Sunday the 7th still gives 0 and Monday the
  // 8th gives 1. In 2025 the step falls between Sunday 13 and Monday 14 April.
  EXPECT_EQ(TSchedulerObj::GetGlobalWeekNumber(day(1, 1, 1900)), 0);
  EXPECT_EQ(TSchedulerObj::GetGlobalWeekNumber(day(7, 1, 1900)), 0);
  EXPECT_EQ(TSchedulerObj::GetGlobalWeekNumber(day(8, 1, 1900)), 1);
  EXPECT_EQ(TSchedulerObj::GetGlobalWeekNumber(day(13, 4, 2025)),
            TSchedulerObj::GetGlobalWeekNumber(day(7, 4, 2025)));
  EXPECT_EQ(TSchedulerObj::GetGlobalWeekNumber(day(14, 4, 2025)),
            TSchedulerObj::GetGlobalWeekNumber(day(13, 4, 2025)) + 1);
}

TEST_F(Scheduler, DialogWritesBackTheAttributesItReadForEachKind)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SetQorNow(at(8, 4, 2025, 10));
  // Values that are switched off must survive the dialog too, such as LegalToDate 45100 with
  // LegalTo False. The weekly document has both Monday and Thursday set, so filling the form must
  // not clear one day for the other, as ticking a box by hand does in the next test.
  const QStringList documents = {
      TSchedulerObj().PrepareXML(),
      QStringLiteral("<SchedulerSettings Kind=\"0\" StartTime=\"0.375\" Legal=\"True\" LegalDay=\"3\" LegalHour=\"4\""
                     " LegalMin=\"5\" LegalFrom=\"True\" LegalFromDate=\"45000\" LegalTo=\"False\""
                     " LegalToDate=\"45100\" PerformTaskKind=\"1\" OnDays=\"6\"/>"),
      QStringLiteral("<SchedulerSettings Kind=\"1\" StartTime=\"0.5\" Legal=\"False\" LegalDay=\"0\" LegalHour=\"0\""
                     " LegalMin=\"0\" LegalFrom=\"False\" LegalFromDate=\"45000\" LegalTo=\"True\""
                     " LegalToDate=\"45100\" OnWeeks=\"2\" OnMondey=\"True\" OnTuesday=\"False\""
                     " OnWednesday=\"False\" OnThursday=\"True\" OnFriday=\"False\" OnSaturday=\"False\""
                     " OnSunday=\"False\"/>"),
      QStringLiteral("<SchedulerSettings Kind=\"2\" StartTime=\"0.75\" Legal=\"False\" LegalDay=\"0\" LegalHour=\"0\""
                     " LegalMin=\"0\" LegalFrom=\"False\" LegalFromDate=\"45000\" LegalTo=\"False\""
                     " LegalToDate=\"45000\" PerformTaskKind=\"1\" OnDay=\"12\" OnNWeek=\"5\" OnDayOfWeek=\"7\""
                     " OnJan=\"True\" OnFeb=\"False\" OnMar=\"True\" OnApr=\"True\" OnMay=\"True\" OnJun=\"True\""
                     " OnJul=\"True\" OnAug=\"True\" OnSep=\"True\" OnOct=\"True\" OnNov=\"True\" OnDec=\"False\"/>"),
  };
  for (const QString& document : documents) {
    QString xml = document;
    // Registered before ChangeSettings, which does not return until the form closes. A failed
    // ASSERT_TRUE leaves only the lambda, not the test.
    ModalDriver::onNextModal([](QWidget* w) {
      auto* form = qobject_cast<TSchedulerForm*>(w);
      ASSERT_TRUE(form);
      const int kind = form->cbKind->currentIndex();
      EXPECT_EQ(form->FrDayScheduler->isVisible(), kind == 0);
      EXPECT_EQ(form->FrWeekScheduler->isVisible(), kind == 1);
      EXPECT_EQ(form->FrMonthScheduler->isVisible(), kind == 2);
      form->btnOK->click();
    });
    TSchedulerObj s;
    EXPECT_TRUE(s.ChangeSettings(xml));
    // Compared with the document parsed and written again, so differences in the layout of the
    // literal do not count.
    EXPECT_EQ(xml, QorXmlNode::parse(document)->toString());
  }
}

TEST_F(Scheduler, DialogEditsAndCancelLeavesTheText)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SetQorNow(at(8, 4, 2025, 10));
  QString xml;
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TSchedulerForm*>(w);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Плануване"));
    EXPECT_FALSE(form->seLegalDay->isEnabled());
    // The tick comes before the values because the limit fields stay disabled until it is set.
    form->chLegal->setChecked(true);
    EXPECT_TRUE(form->seLegalDay->isEnabled());
    EXPECT_EQ(form->seLegalDay->maximum(), 999);
    EXPECT_EQ(form->seLegalHour->maximum(), 23);
    form->seLegalHour->setValue(2);
    form->cbKind->setCurrentIndex(1);
    EXPECT_TRUE(form->FrWeekScheduler->isVisible());
    EXPECT_FALSE(form->FrDayScheduler->isVisible());
    EXPECT_EQ(form->FrWeekScheduler->seWeeks->maximum(), 52);
    form->FrWeekScheduler->chDay[0]->setChecked(true);
    form->FrWeekScheduler->chDay[2]->setChecked(true); // Wednesday unticks Monday
    EXPECT_FALSE(form->FrWeekScheduler->chDay[0]->isChecked());
    form->dtpStartTime->setTime(QTime(6, 30));
    form->btnOK->click();
  });
  TSchedulerObj s;
  ASSERT_TRUE(s.ChangeSettings(xml));
  TSchedulerObj r;
  r.LoadFromXML(xml);
  EXPECT_EQ(r.Kind, 1);
  EXPECT_TRUE(r.Legal);
  EXPECT_EQ(r.LegalHour, 2);
  EXPECT_NEAR(r.StartTime, 6.5 / 24, 1e-12); // 15 significant digits in the document
  EXPECT_FALSE(r.OnWeekDay[0]);
  EXPECT_TRUE(r.OnWeekDay[2]);

  // The text is weekly by now, so the monthly frame has only defaults to show: December is ticked
  // although no month was stored. The choice of the nth weekday opens with rbOn.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TSchedulerForm*>(w);
    ASSERT_TRUE(form);
    form->cbKind->setCurrentIndex(2);
    EXPECT_TRUE(form->FrMonthScheduler->chMonth[11]->isChecked());
    EXPECT_FALSE(form->FrMonthScheduler->cbNWeek->isEnabled());
    form->FrMonthScheduler->rbOn->setChecked(true);
    EXPECT_TRUE(form->FrMonthScheduler->cbNWeek->isEnabled());
    form->btnCancel->click();
  });
  const QString before = xml;
  // The kind was changed in the form, so this proves that Cancel returns false and drops the
  // edits.
  EXPECT_FALSE(s.ChangeSettings(xml));
  EXPECT_EQ(xml, before);
}

// The validity dates refuse a typed date naming their own caption.
TEST_F(Scheduler, ValidityDatesRefuseATypedDateNamingTheirField)
{
  TSchedulerForm form;
  // Each field must be refused under its own caption, so that the user can tell which of the two
  // dates is meant.
  DateFieldTabs::expectRefusalNamesField(form.dtpLegalFrom, QStringLiteral("Валидно от"));
  DateFieldTabs::expectRefusalNamesField(form.dtpLegalTo, QStringLiteral("Валидно до"));
}

} // namespace SchedulerTest
