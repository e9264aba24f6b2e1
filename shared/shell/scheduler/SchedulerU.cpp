/*
 * Reads and writes a schedule as XML and works out when its task is due. CheckForEvent lists the
 * due days since the last run, and GetNextEvent searches forward for the next moment; both first
 * reload the object from the XML they get, so earlier field values are lost. The calculations use
 * plain wall-clock milliseconds counted from day zero, 30 December 1899, and turn to the local
 * time zone only in dateTimeOf. Day numbers, week numbers and moments all share that origin.
 */
#include "SchedulerU.h"

#include "GlobalUClock.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QTime>

#include <cmath>
#include <memory>

namespace Internal::SchedulerUImpl {

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsPerMinute = 60000;
// 400 * 365 + 97 leap days. The number is divisible by 7 (20871 weeks), so weekdays repeat
// together with the dates.
constexpr qint64 GregorianCycleDays = 146097; // 400 years

// Division rounding down, where C++ rounds toward zero: -1 / 7 is 0, but floorDiv(-1, 7) is -1.
// Days before day zero need this. b must not be 0.
qint64 floorDiv(qint64 a, qint64 b)
{
  qint64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0)))
    --q;
  return q;
}

// A moment as milliseconds since day zero (no time zone: wall-clock values).
qint64 momentOf(const QDateTime& value)
{
  // The day is widened before multiplying, because day 45000 is already 3888000000000 ms, far
  // beyond an int.
  return qint64(TSchedulerObj::DayNumber(value.date())) * MsPerDay + value.time().msecsSinceStartOfDay();
}

// The local moment of a wall-clock value. A wall time the local clock skips
// (the hour lost when summer time begins) is moved past the gap by the gap's
// length: read at the offset in force before the gap, so 03:30 in a gap
// 03:00..04:00 becomes 04:30.
QDateTime dateTimeOf(qint64 moment)
{
  // Rounding down keeps the remainder within one day, as QTime needs: moment -1 is day -1 at
  // 23:59:59.999.
  const qint64 day = floorDiv(moment, MsPerDay);
  const QDate date = TSchedulerObj::DateOfDayNumber(int(day));
  const QTime time = QTime::fromMSecsSinceStartOfDay(int(moment - day * MsPerDay));
  const QDateTime local(date, time);
  if (local.isValid())
    return local;
  // The same time one day earlier supplies the offset before the gap. With +2 hours, 03:30 is
  // taken as 01:30 UTC, which the new offset of +3 shows as 04:30.
  const int offsetBefore = QDateTime(date.addDays(-1), time).offsetFromUtc();
  return QDateTime::fromMSecsSinceEpoch(QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() -
                                        qint64(offsetBefore) * 1000);
}

// The wall-clock moment at which an event set for a wall-clock moment
// happens: the same, or past the gap for a wall time the local clock skips.
// The limitation window starts there.
qint64 dueMomentOf(qint64 moment) { return momentOf(dateTimeOf(moment)); }

int dayOf(qint64 moment) { return int(floorDiv(moment, MsPerDay)); }

// Drops seconds, so the limitation window is compared in whole minutes: 10:05:59 counts as 10:05.
qint64 cutToMinute(qint64 moment) { return floorDiv(moment, MsPerMinute) * MsPerMinute; }

// Blank text gives null, which means default settings; text that does not parse throws with the
// parser's message.
std::unique_ptr<QorXmlNode> parseSettings(const QString& xml)
{
  if (xml.trimmed().isEmpty())
    return nullptr;
  QString error;
  auto root = QorXmlNode::parse(xml, &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  return root;
}

// Text that does not convert to a number yields the default instead of 0.
double readFloat(const QorXmlNode* node, const QString& name, double defaultValue)
{
  bool ok = false;
  const double value = GetValueByXMLFloat(node, name, defaultValue).toDouble(&ok);
  return ok ? value : defaultValue;
}

} // namespace Internal::SchedulerUImpl

using namespace Internal::SchedulerUImpl;

// Index 0 is Monday. These exact spellings are used both for reading and for writing; with a
// changed one, stored documents would read that day as off.
const char* const TSchedulerObj::WeekDayAttributes[7] = {"OnMondey",   "OnTuesday", "OnWednesday", "OnThursday",
                                                         "OnFriday",   "OnSaturday", "OnSunday"};
const char* const TSchedulerObj::MonthAttributes[12] = {"OnJan", "OnFeb", "OnMar", "OnApr", "OnMay", "OnJun",
                                                        "OnJul", "OnAug", "OnSep", "OnOct", "OnNov", "OnDec"};

// Day 0 is 30 December 1899, so 1 January 1900 is 2 and 1 January 2000 is 36526.
int TSchedulerObj::DayNumber(const QDate& date)
{
  static const qint64 zero = QDate(1899, 12, 30).toJulianDay();
  return int(date.toJulianDay() - zero);
}

QDate TSchedulerObj::DateOfDayNumber(int day)
{
  return QDate(1899, 12, 30).addDays(day);
}

// Weeks run Monday to Sunday: day 2 was a Monday, so days 2 to 8 are week 0 and day 1 is in week
// -1.
int TSchedulerObj::GetGlobalWeekNumber(int day) { return int(floorDiv(qint64(day) - 2, 7)); }

void TSchedulerObj::Initialize()
{
  *this = TSchedulerObj();
  // Today is also the fallback LoadFromXML uses when a validity date cannot be read.
  LegalFromDate = LegalToDate = DayNumber(QorToday());
}

// Resets every field first, so nothing of an earlier schedule survives. Blank XML leaves the
// defaults; malformed XML throws after the reset.
void TSchedulerObj::LoadFromXML(const QString& xml)
{
  Initialize();
  const auto root = Internal::SchedulerUImpl::parseSettings(xml);
  const QorXmlNode* n = root.get();
  if (!n)
    return;
  Kind = GetValueByXMLInt(n, QStringLiteral("Kind"), 0);
  StartTime = readFloat(n, QStringLiteral("StartTime"), 0);
  Legal = GetValueByXMLBool(n, QStringLiteral("Legal"), false);
  LegalDay = GetValueByXMLInt(n, QStringLiteral("LegalDay"), 0);
  LegalHour = GetValueByXMLInt(n, QStringLiteral("LegalHour"), 0);
  LegalMin = GetValueByXMLInt(n, QStringLiteral("LegalMin"), 0);
  LegalFrom = GetValueByXMLBool(n, QStringLiteral("LegalFrom"), false);
  // Dates are kept as floating numbers; rounding down removes a time part, so 45000.75 becomes day
  // 45000.
  LegalFromDate = int(std::floor(readFloat(n, QStringLiteral("LegalFromDate"), LegalFromDate)));
  LegalTo = GetValueByXMLBool(n, QStringLiteral("LegalTo"), false);
  LegalToDate = int(std::floor(readFloat(n, QStringLiteral("LegalToDate"), LegalToDate)));
  // Kind must be known by now, because the daily and the monthly rule share the attribute
  // PerformTaskKind.
  switch (Kind) {
  case 0:
    DayPerformTaskKind = GetValueByXMLInt(n, QStringLiteral("PerformTaskKind"), 0);
    OnDays = GetValueByXMLInt(n, QStringLiteral("OnDays"), 1);
    break;
  case 1:
    OnWeeks = GetValueByXMLInt(n, QStringLiteral("OnWeeks"), 1);
    for (int i = 0; i < 7; ++i)
      OnWeekDay[i] = GetValueByXMLBool(n, QString::fromLatin1(WeekDayAttributes[i]), false);
    break;
  case 2:
    MonthPerformTaskKind = GetValueByXMLInt(n, QStringLiteral("PerformTaskKind"), 0);
    OnDay = GetValueByXMLInt(n, QStringLiteral("OnDay"), 1);
    OnNWeek = GetValueByXMLInt(n, QStringLiteral("OnNWeek"), 1);
    OnDayOfWeek = GetValueByXMLInt(n, QStringLiteral("OnDayOfWeek"), 1);
    // An absent month counts as on, while an absent weekday above counts as off.
    for (int i = 0; i < 12; ++i)
      OnMonth[i] = GetValueByXMLBool(n, QString::fromLatin1(MonthAttributes[i]), true);
    break;
  default:
    break;
  }
}

// The counterpart of LoadFromXML: common attributes, then those of the current Kind only. A new
// attribute has to be added in both methods.
QString TSchedulerObj::PrepareXML() const
{
  QorXmlNode n(QStringLiteral("SchedulerSettings"));
  n.setAttribute(QStringLiteral("Kind"), Kind);
  n.setAttribute(QStringLiteral("StartTime"), StartTime);
  n.setAttribute(QStringLiteral("Legal"), Legal);
  n.setAttribute(QStringLiteral("LegalDay"), LegalDay);
  n.setAttribute(QStringLiteral("LegalHour"), LegalHour);
  n.setAttribute(QStringLiteral("LegalMin"), LegalMin);
  n.setAttribute(QStringLiteral("LegalFrom"), LegalFrom);
  n.setAttribute(QStringLiteral("LegalFromDate"), double(LegalFromDate));
  n.setAttribute(QStringLiteral("LegalTo"), LegalTo);
  n.setAttribute(QStringLiteral("LegalToDate"), double(LegalToDate));
  switch (Kind) {
  case 0:
    n.setAttribute(QStringLiteral("PerformTaskKind"), DayPerformTaskKind);
    n.setAttribute(QStringLiteral("OnDays"), OnDays);
    break;
  case 1:
    n.setAttribute(QStringLiteral("OnWeeks"), OnWeeks);
    for (int i = 0; i < 7; ++i)
      n.setAttribute(QString::fromLatin1(WeekDayAttributes[i]), OnWeekDay[i]);
    break;
  case 2:
    n.setAttribute(QStringLiteral("PerformTaskKind"), MonthPerformTaskKind);
    n.setAttribute(QStringLiteral("OnDay"), OnDay);
    n.setAttribute(QStringLiteral("OnNWeek"), OnNWeek);
    n.setAttribute(QStringLiteral("OnDayOfWeek"), OnDayOfWeek);
    for (int i = 0; i < 12; ++i)
      n.setAttribute(QString::fromLatin1(MonthAttributes[i]), OnMonth[i]);
    break;
  default:
    break;
  }
  return n.toString();
}

// Tests one day against the monthly rule; both forms also need the day's month to be switched on.
// An unknown MonthPerformTaskKind never holds.
bool TSchedulerObj::monthRuleHolds(int day) const
{
  const QDate date = DateOfDayNumber(day);
  bool holds = false;
  if (MonthPerformTaskKind == 0) {
    // There is no shift to a shorter month's end: OnDay 31 holds only in months with 31 days.
    holds = date.day() == OnDay;
  } else if (MonthPerformTaskKind == 1) {
    // Which occurrence of its weekday the date is: the 15th gives 14 / 7 + 1 = 3. For OnNWeek 5 a
    // fourth occurrence also counts when a week later is another month, so 25 February 2025 is the
    // last Tuesday.
    const int occurrence = (date.day() - 1) / 7 + 1;
    holds = date.dayOfWeek() == OnDayOfWeek &&
            (occurrence == OnNWeek || (OnNWeek == 5 && date.addDays(7).month() != date.month()));
  }
  return holds && OnMonth[date.month() - 1];
}

// The time a task may still start after it fell due: 1 day, 2 hours and 30 minutes give 95400000
// ms. The casts avoid int overflow from 25 days up.
qint64 TSchedulerObj::windowMs() const
{
  return qint64(LegalDay) * MsPerDay + qint64(LegalHour) * 3600000 + qint64(LegalMin) * MsPerMinute;
}

// Fills list with the numbers of the due days in ascending order and returns whether there are
// any. last is the previous run, or an invalid value for none. list must not be null.
bool TSchedulerObj::CheckForEvent(const QString& xml, const QDateTime& last, QList<int>* list)
{
  list->clear();
  LoadFromXML(xml);
  const qint64 now = momentOf(QorNow());
  const qint64 start = qRound64(StartTime * MsPerDay);
  const int today = dayOf(now);
  // A task that never ran (no last run) starts at its validity start, or
  // today without one; its first due day needs no interval from an earlier run.
  const bool ranBefore = last.isValid();
  // The day of the last run is not examined again; the scan begins one day later. The -1 makes a
  // first scan begin exactly on the validity start or today.
  const int lastDay = ranBefore ? DayNumber(last.date()) : (LegalFrom ? LegalFromDate : today) - 1;
  int d1 = lastDay + 1;
  if (LegalFrom && d1 < LegalFromDate)
    d1 = LegalFromDate;
  int d2 = today;
  if (LegalTo && d2 > LegalToDate)
    d2 = LegalToDate;
  // prev moves to each accepted day, so intervals are counted from the latest accepted day, not
  // always from the last run.
  int prev = lastDay;
  bool havePrev = ranBefore;
  for (int d = d1; d <= d2; ++d) {
    const qint64 due = dueMomentOf(qint64(d) * MsPerDay + start);
    if (now < due)
      continue;
    // With a window of 2 h 30 min, an event due at 10:00 still counts at 12:30:59 and is dropped
    // at 12:31.
    if (Legal && cutToMinute(now) - cutToMinute(due) > windowMs())
      continue;
    bool rule = false;
    const int weekDay = DateOfDayNumber(d).dayOfWeek();
    switch (Kind) {
    case 0:
      // With a last run on day 100 and OnDays 3, days 103 and 106 are accepted.
      rule = DayPerformTaskKind == 0 || (DayPerformTaskKind == 1 && weekDay <= 5) ||
             (DayPerformTaskKind == 2 && (!havePrev || d >= prev + OnDays));
      break;
    case 1:
      // Whole weeks are compared: after a run in week 10, OnWeeks 2 makes week 12 the earliest, on
      // whichever ticked weekday comes first.
      rule = OnWeeks >= 1 && (!havePrev || GetGlobalWeekNumber(d) >= GetGlobalWeekNumber(prev) + OnWeeks) &&
             OnWeekDay[weekDay - 1];
      break;
    case 2:
      rule = monthRuleHolds(d);
      break;
    default:
      break;
    }
    if (rule) {
      list->append(d);
      prev = d;
      havePrev = true;
    }
  }
  return !list->isEmpty();
}

// Tries one candidate a day and returns the first that fits the rule. An unknown Kind gives from
// back unchanged.
QDateTime TSchedulerObj::GetNextEvent(const QString& xml, const QDateTime& from, const QDateTime& to)
{
  LoadFromXML(xml);
  if (Kind < 0 || Kind > 2)
    return from;
  const qint64 now = momentOf(QorNow());
  const qint64 start = qRound64(StartTime * MsPerDay);
  // A null From is today (raised to the validity start below); a null To
  // leaves the range open: up to the validity end, or one full Gregorian
  // cycle, in which every day-of-month and weekday pattern occurs.
  const qint64 fromMoment = from.isValid() ? momentOf(from) : qint64(dayOf(now)) * MsPerDay;
  const bool openEnd = !to.isValid();
  // The 0 is only a filler; toMoment is read solely when the range has an end.
  const qint64 toMoment = openEnd ? 0 : momentOf(to);
  const int fromDay = dayOf(fromMoment);
  qint64 d1 = qint64(fromDay) * MsPerDay + start;
  if (LegalFrom && qint64(LegalFromDate) * MsPerDay > d1)
    d1 = qint64(LegalFromDate) * MsPerDay;
  qint64 d2 = openEnd ? d1 + GregorianCycleDays * MsPerDay : qint64(dayOf(toMoment)) * MsPerDay + start;
  if (LegalTo && qint64(LegalToDate) * MsPerDay < d2)
    d2 = qint64(LegalToDate) * MsPerDay;
  const int fromWeek = GetGlobalWeekNumber(fromDay);
  // Stepping in wall-clock days keeps the time of day the same across summer time changes.
  for (qint64 c = d1; c <= d2; c += MsPerDay) {
    // The end is exclusive: a candidate exactly at to is skipped.
    if (!openEnd && c >= toMoment)
      continue;
    // Only past candidates can fail here; for a future one the difference is negative.
    if (Legal && cutToMinute(now) - cutToMinute(dueMomentOf(c)) > windowMs())
      continue;
    const int day = dayOf(c);
    const int weekDay = DateOfDayNumber(day).dayOfWeek();
    bool rule = false;
    switch (Kind) {
    case 0:
      // The starting day counts as the first: from Monday 00:00 with OnDays 3, the earliest
      // candidate is on Wednesday.
      rule = DayPerformTaskKind == 0 || (DayPerformTaskKind == 1 && weekDay <= 5) ||
             (DayPerformTaskKind == 2 && c >= fromMoment + qint64(OnDays - 1) * MsPerDay);
      break;
    case 1:
      // OnWeeks 1 admits the starting week itself, OnWeeks 2 the week after it.
      rule = OnWeeks >= 1 && GetGlobalWeekNumber(day) >= fromWeek + OnWeeks - 1 && OnWeekDay[weekDay - 1];
      break;
    // Only Kind 2 gets here, since other values have returned at the top.
    default:
      rule = monthRuleHolds(day);
      break;
    }
    if (rule)
      return dateTimeOf(c);
  }
  // When nothing in the range fits, the first candidate moment is returned, not a null value.
  return dateTimeOf(d1);
}
