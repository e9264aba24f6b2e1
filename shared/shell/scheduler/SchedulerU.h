#pragma once
// TSchedulerObj: when a recurring task of the host is due. The schedule is a
// small XML document ("SchedulerSettings") the host keeps with its task:
// daily (every day, Monday to Friday, every N days), weekly (chosen weekdays
// every N weeks) or monthly (a day of the month, or the first .. last given
// weekday, in chosen months), always at one time of day, optionally within a
// validity period and a limitation window.
//
// Dates are the system's day numbers (whole days since 30.12.1899). Weeks run
// Monday to Sunday and are counted from Monday 1.1.1900 (day 2); weekdays are
// 1 Monday .. 7 Sunday. "Now" is taken from the one clock (QorNow), so tests
// pin it.
//
// The object keeps nothing between calls but the values the last call loaded.
// A text that is not well-formed XML raises EQorException.

#include "corvex_global.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class QorXmlNode;

class CORVEX_EXPORT TSchedulerObj {
public:
  // --- the values of a schedule, with the reader's defaults
  int Kind = 0;            // 0 daily, 1 weekly, 2 monthly
  double StartTime = 0;    // time of day as a fraction of a day
  bool Legal = false;      // the limitation window is on
  int LegalDay = 0, LegalHour = 0, LegalMin = 0;
  bool LegalFrom = false;
  int LegalFromDate = 0;   // day number; today when not in the document
  bool LegalTo = false;
  int LegalToDate = 0;
  // daily
  int DayPerformTaskKind = 0; // 0 every day, 1 Monday to Friday, 2 every OnDays days
  int OnDays = 1;
  // weekly
  int OnWeeks = 1;
  bool OnWeekDay[7] = {false, false, false, false, false, false, false}; // Monday .. Sunday
  // monthly
  int MonthPerformTaskKind = 0; // 0 on day OnDay, 1 on the OnNWeek-th OnDayOfWeek
  int OnDay = 1;
  int OnNWeek = 1;     // 1..5, 5 the last
  int OnDayOfWeek = 1; // 1 Monday .. 7 Sunday
  bool OnMonth[12] = {true, true, true, true, true, true, true, true, true, true, true, true};

  // The names of the weekday and month attributes, in document order.
  static const char* const WeekDayAttributes[7];
  static const char* const MonthAttributes[12];

  // Every value to its default (the validity dates to today).
  void Initialize();
  // Initialize, then the values of the document (an empty text gives the
  // defaults; the kind's values only for the kind read).
  void LoadFromXML(const QString& xml);
  // The document of the current values, the kind's attributes only for Kind.
  QString PrepareXML() const;

  // Clears list and fills it with the day numbers that became due since the
  // last run, ascending; true when there is at least one. A null last run
  // means the task never ran: the days from its validity start (today
  // without one), the first of them due whatever its interval.
  bool CheckForEvent(const QString& xml, const QDateTime& last, QList<int>* list);
  // The first event moment in [from, to]; when there is none the first
  // candidate (from's day at StartTime); from itself for an unknown Kind. A
  // null from is today, a null to leaves the range open. The result is a
  // real local moment: a wall time the clock skips at the start of summer
  // time is moved past the gap (03:30 in a gap 03:00..04:00 gives 04:30).
  QDateTime GetNextEvent(const QString& xml, const QDateTime& from, const QDateTime& to);
  // The dialog over xml: true with xml replaced when the operator saves.
  bool ChangeSettings(QString& xml);

  // Helpers of the rules, public for the dialog and tests.
  static int DayNumber(const QDate& date);
  static QDate DateOfDayNumber(int day);
  // (d - 2) div 7.
  static int GetGlobalWeekNumber(int day);

private:
  // Rules shared by both questions: the month rule of a day.
  bool monthRuleHolds(int day) const;
  qint64 windowMs() const;
};
