#pragma once
// Unit StajU: length of service (стаж) as one number and as text.
//
// An encoded length is days + unit * (months + 12 * years), the unit (days of
// a month) being 30 for labour service in calendar days and 21 otherwise; for
// insurance service the fraction adds hours / 8. The text form is YY:MM:DD,
// with ".H" (hours) for insurance service. Dates are day numbers counted from
// 30.12.1899, their fraction (time of day) ignored.

#include "corvex_global.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DataSet;
class Field;

enum TStajKind { skOsig = 0, skTSWorkDays = 1, skTSCalDays = 2 };

// Days of a month for the kind: 30 for skTSCalDays, 21 for the others.
CORVEX_EXPORT int StajMonthUnit(TStajKind kind);

CORVEX_EXPORT double EncodeStaj(TStajKind kind, int years, int months, int days, int hours);
CORVEX_EXPORT void DecodeStaj(TStajKind kind, double staj, int& years, int& months, int& days, int& hours);
CORVEX_EXPORT QString StajToText(TStajKind kind, double staj);
// Reads YY:MM:DD[.H] (blanks read as 0). A value out of range or a text that
// is not a number is shown in an error box and false is returned; staj is then
// unchanged.
CORVEX_EXPORT bool TextToStaj(TStajKind kind, const QString& text, double& staj);
CORVEX_EXPORT double ConvertStajFrom30To21(double staj);

// Working days from the first to the last date inclusive, by the reference
// calendar. Without a counter working-day counts are 0, as when the
// reference-data module is missing.
using TWorkDaysCount = std::function<int(QDate from, QDate to)>;

// Whole months and remaining days of the period [fromDate, toDate].
CORVEX_EXPORT void GetMonthsAndDaysCount(double fromDate, double toDate, bool byWorkDays, int& months, int& days,
                                         const TWorkDaysCount& workDays = {});

// One employment period of the calculation (dates are day numbers).
struct CORVEX_EXPORT TStajPeriod {
  double FromDate = 0;
  double ToDate = 0;
  int HoursTD = 0;           // daily working hours
  int HoursKT = 0;           // full-time daily hours
  int OverTime = 0;          // overtime hours of the period
  int ByWorkingCalendar = 0; // non-zero: counted in calendar days
};

// Where the calculation writes its trace. Lines go to log when it is given;
// the table dumps (which show the host data set's own fields) are written by
// the host through dumpTable and dumpRow when they are set.
struct CORVEX_EXPORT TStajTrace {
  QStringList* log = nullptr;
  QString hoursTDLabel = QStringLiteral("HoursTD");
  QString hoursKTLabel = QStringLiteral("HoursKT");
  std::function<void(const QString& title, const std::vector<TStajPeriod>& table)> dumpTable;
  std::function<void(int recordNumber, const TStajPeriod& row)> dumpRow;
};

// The length at toDate given the length stajValue held at stajDate, from
// the periods: cut to [stajDate, toDate - 1], overlapping periods split,
// touching ones merged, (insurance service) split at 01.01.2005, then each
// row's service added. The periods are the rows of the host's data set in
// their order.
CORVEX_EXPORT double CalcStajPeriods(TStajKind kind, double toDate, double stajDate, double stajValue,
                                     const std::vector<TStajPeriod>& periods, const TStajTrace& trace = {},
                                     const TWorkDaysCount& workDays = {});

// CalcStajPeriods over a data set of periods, one row each, with the fields
// FromDate, ToDate (dates), HoursTD, HoursKT, OverTime and ByWorkingCalendar
// (integers); a missing field raises EQorException. With log the trace is
// written there, its tables in the data set's own columns (every field's
// display label and display text padded to its display width + 2). The data
// set's position and controls are restored. workDays counts working days;
// by default the reference-data module's calendar (ExpGetWorkDaysCount).
CORVEX_EXPORT double CalcStaj(TStajKind kind, double toDate, double stajDate, double stajValue, DataSet& dataSet,
                              QStringList* log, const TWorkDaysCount& workDays = {});

// Prepares a numeric field to show and take a length of service as text.
class CORVEX_EXPORT TStajPomObj {
public:
  // Only numeric fields are touched. leftJustify aligns left. For skOsig
  // (skTSCalDays): formatAndMask sets the display format and the edit mask
  // "!99:99:99.9;1;0" ("!99:99:99;1;0"), assignGetText and assignSetText
  // install the handlers below. skTSWorkDays gets only the alignment.
  static void PrepareStajField(Field* field, TStajKind kind, bool assignSetText, bool assignGetText,
                               bool leftJustify, bool formatAndMask);
  // The value as StajToText; the set-text handlers store TextToStaj's value
  // and, when the text is refused (its message shown), abort silently (EAbortQor).
  static void StajOsigGetText(Field& field, QString& text, bool forDisplay);
  static void StajOsigSetText(Field& field, const QString& text);
  static void StajCalDaysGetText(Field& field, QString& text, bool forDisplay);
  static void StajCalDaysSetText(Field& field, const QString& text);
};

CORVEX_EXPORT QDate StajDateOfDay(double day);
CORVEX_EXPORT double StajDayOfDate(QDate date);
