/*
 * Checks lengths of service: their coding as one number of days, their text form, and their
 * calculation from employment periods. Tables cover the conversions and the refused input first.
 * The calculation is then tested on plain period vectors, where a trace captures the log and the
 * working tables after each named step, and afterwards on a dataset that must give the same result
 * and keep its cursor. The last tests cover dataset fields that show and accept the text form.
 * Several tests set global session variables and reset them at the end, because later tests read
 * the same globals.
 */
#include "StajU.h"
#include "QorException.h"

#include "ExportFuncU.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <limits>

#include <map>
#include <ostream>

#include "QStringPrint.h"

namespace {

// For skOsig and skTSWorkDays a year is 252 days and a month 21; for skTSCalDays they are 360 and
// 30. Only skOsig has hours, stored as eighths of a day: 1 year, 2 months, 3 days and 4 hours give
// 252 + 42 + 3 + 0.5 = 297.5.
struct StajCase {
  const char* name;
  TStajKind kind;
  int years, months, days, hours;
  double encoded;
  const char* text;
};

class StajConversions : public ::testing::TestWithParam<StajCase> {};

TEST_P(StajConversions, BothWays)
{
  const StajCase& c = GetParam();
  EXPECT_DOUBLE_EQ(EncodeStaj(c.kind, c.years, c.months, c.days, c.hours), c.encoded);
  // No valid part is -1, so an output that DecodeStaj leaves unwritten is noticed.
  int y = -1, m = -1, d = -1, h = -1;
  DecodeStaj(c.kind, c.encoded, y, m, d, h);
  EXPECT_EQ(y, c.years);
  EXPECT_EQ(m, c.months);
  EXPECT_EQ(d, c.days);
  EXPECT_EQ(h, c.hours);
  EXPECT_EQ(StajToText(c.kind, c.encoded), QString::fromUtf8(c.text));
  // In quiet mode a refusal leaves its message in QuietProcessingMessage, where the test can read
  // it. A successful conversion must leave that empty.
  QuietProcessing = true;
  double back = -1;
  EXPECT_TRUE(TextToStaj(c.kind, QString::fromUtf8(c.text), back));
  EXPECT_DOUBLE_EQ(back, c.encoded);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  ResetSessionVariables();
}

// The parts stay at or below their largest allowed values, so each number decodes to exactly one
// text. For example 40:11:29 is 14400 + 330 + 29 = 14759 days, and one day more would already be
// 41 years.
const StajCase stajCases[] = {
    {"OsigWithHours", skOsig, 1, 2, 3, 4, 297.5, "01:02:03.4"},
    {"OsigZero", skOsig, 0, 0, 0, 0, 0, "00:00:00.0"},
    {"OsigMaxParts", skOsig, 12, 11, 20, 7, 12 * 252 + 11 * 21 + 20 + 7 / 8.0, "12:11:20.7"},
    {"WorkDays", skTSWorkDays, 3, 4, 5, 0, 3 * 252 + 4 * 21 + 5, "03:04:05"},
    {"CalDays", skTSCalDays, 1, 1, 10, 0, 400, "01:01:10"},
    {"CalDaysLong", skTSCalDays, 40, 11, 29, 0, 40 * 360 + 11 * 30 + 29, "40:11:29"},
};

INSTANTIATE_TEST_SUITE_P(Table, StajConversions, ::testing::ValuesIn(stajCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadTextCase {
  const char* name;
  TStajKind kind;
  const char* text;
  const char* message;
};

class StajBadTexts : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(StajBadTexts, MessageAndUnchanged)
{
  QuietProcessing = true;
  // The preset 123 shows that refused text does not touch the output.
  double staj = 123;
  EXPECT_FALSE(TextToStaj(GetParam().kind, QString::fromUtf8(GetParam().text), staj));
  EXPECT_EQ(staj, 123);
  EXPECT_EQ(QuietProcessingMessage, QString::fromUtf8(GetParam().message));
  ResetSessionVariables();
}

// Parts are checked from left to right and the first bad one is reported: 00:15:25.9 breaks the
// limits for months, days and hours but names the months. The limit for days depends on the kind,
// 0 to 20 for months of 21 days and 0 to 29 for months of 30. Hours without their separator count
// as an empty number and not as zero.
const BadTextCase badTexts[] = {
    {"Months", skTSWorkDays, "01:12:00", "Позволени стойности за месеци: [0..11]!"},
    {"DaysWorkDays", skTSWorkDays, "01:01:21", "Позволени стойности за дни: [0..20]!"},
    {"DaysCalDays", skTSCalDays, "01:01:30", "Позволени стойности за дни: [0..29]!"},
    {"Hours", skOsig, "01:01:01.8", "Позволени стойности за часове: [0..7]!"},
    {"MonthsBeforeDays", skOsig, "00:15:25.9", "Позволени стойности за месеци: [0..11]!"},
    {"NotANumber", skTSCalDays, "0a:01:01", "'0a' is not a valid integer value"},
    {"MissingHours", skOsig, "01:01:01", "'' is not a valid integer value"},
    {"NegativeYears", skOsig, "-9:01:01.0", "Позволени стойности за години: [0..99]!"},
    {"NegativeMonths", skTSCalDays, "01:-9:01", "Позволени стойности за месеци: [0..11]!"},
    {"NegativeDays", skTSWorkDays, "01:01:-9", "Позволени стойности за дни: [0..20]!"},
    {"AllNegative", skOsig, "-9:-9:-9.0", "Позволени стойности за години: [0..99]!"},
};

INSTANTIATE_TEST_SUITE_P(Table, StajBadTexts, ::testing::ValuesIn(badTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Staj, TextOfValuesBeyondWholeNumbersIsRefused)
{
  // The third value is 2147483648 months of 21 days, one more than an int can hold. Infinity and
  // NaN have no whole part at all and must be refused before any conversion. The value accepted
  // below splits as 5965232 * 360 + 4 * 30 + 6 = 2147483646.
  for (const double v : {1e300, -1e300, 2147483648.0 * 21, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
    // Names the value in a failure message, as the assertions in the loop look alike for all of
    // them.
    SCOPED_TRACE(v);
    EXPECT_THROW(StajToText(skOsig, v), EQorException);
    EXPECT_THROW(StajToText(skTSCalDays, v), EQorException);
  }
  // The largest length that still decodes keeps its text.
  EXPECT_EQ(StajToText(skTSCalDays, 2147483646.0), QStringLiteral("5965232:04:06"));
}

// td is the daily hours of the contract and kt the hours of a full day, passed on as HoursTD and
// HoursKT.
struct BadHoursCase {
  const char* name;
  int td;
  int kt;
};

class StajBadHours : public ::testing::TestWithParam<BadHoursCase> {};

TEST_P(StajBadHours, AreRefusedForEveryKind)
{
  // The period lies well inside the calculated range, so it cannot be skipped before its hours are
  // checked.
  const std::vector<TStajPeriod> rows = {
      {StajDayOfDate(QDate(2020, 1, 1)), StajDayOfDate(QDate(2020, 12, 31)), GetParam().td, GetParam().kt, 0, 1}};
  for (const TStajKind kind : {skOsig, skTSWorkDays, skTSCalDays}) {
    // Caught by hand because the message is compared as well: it must name the period and both
    // numbers as they were given.
    try {
      // The end of the calculation comes before its start in the argument list; swapping them
      // would still compile.
      CalcStajPeriods(kind, StajDayOfDate(QDate(2021, 1, 1)), StajDayOfDate(QDate(2019, 1, 1)), 0, rows, {},
                      [](QDate, QDate) { return 250; });
      ADD_FAILURE() << "no error for kind " << int(kind);
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Невалидни часове за периода 01.01.2020 - 31.12.2020: HoursTD = %1, "
                                            "HoursKT = %2!")
                                 .arg(GetParam().td)
                                 .arg(GetParam().kt));
    }
  }
}

// HoursKT divides HoursTD, so zero is refused. The huge values fit an int, but overlapping periods
// multiply hours with each other, and 2000000000 * 8 no longer fits.
const BadHoursCase badHours[] = {
    {"NegativeContractZeroFullDay", -1, 0},
    {"ZeroFullDay", 4, 0},
    {"NegativeFullDay", 4, -8},
    {"NegativeContract", -1, 8},
    {"HugeContract", 2000000000, 8},
    {"HugeFullDay", 8, 2000000000},
};

INSTANTIATE_TEST_SUITE_P(Table, StajBadHours, ::testing::ValuesIn(badHours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Staj, BlanksReadAsZero)
{
  double staj = 5;
  // Blanks come from a partly filled edit mask and count as zero, as long as the separators are
  // there.
  EXPECT_TRUE(TextToStaj(skTSWorkDays, QStringLiteral("  :  :  "), staj));
  EXPECT_EQ(staj, 0);
  EXPECT_TRUE(TextToStaj(skOsig, QStringLiteral(" 1: 2: 3. "), staj));
  EXPECT_DOUBLE_EQ(staj, EncodeStaj(skOsig, 1, 2, 3, 0));
}

TEST(Staj, ConvertFrom30To21)
{
  // 2 years 3 months 15 days in calendar days -> days 15 * 21 / 30 = 10.5 -> 11.
  EXPECT_DOUBLE_EQ(ConvertStajFrom30To21(EncodeStaj(skTSCalDays, 2, 3, 15, 0)), EncodeStaj(skOsig, 2, 3, 11, 0));
  // 29 * 21 / 30 = 20.3 is rounded to 20 days, and the fraction 0.25 is kept apart from that
  // rounding as 2 of 8 hours.
  EXPECT_DOUBLE_EQ(ConvertStajFrom30To21(EncodeStaj(skTSCalDays, 0, 0, 29, 0) + 0.25),
                   EncodeStaj(skOsig, 0, 0, 20, 2));
}

// Expects the whole months and the remaining days of a period with both ends included; byWorkDays
// selects months of 21 working days instead of 30 calendar days.
struct PeriodCase {
  const char* name;
  QDate from, to;
  bool byWorkDays;
  int months, days;
};

class MonthsAndDays : public ::testing::TestWithParam<PeriodCase> {};

// Working days Monday to Friday.
int weekdays(QDate a, QDate b)
{
  // Both ends are counted, and a reversed range gives 0. Holidays are not considered, which keeps
  // the expected numbers easy to check by hand.
  int n = 0;
  for (QDate d = a; d <= b; d = d.addDays(1))
    n += d.dayOfWeek() <= 5 ? 1 : 0;
  return n;
}

TEST_P(MonthsAndDays, Count)
{
  const PeriodCase& c = GetParam();
  int months = -1, days = -1;
  // The fractions are times of day and must be ignored. The end even carries the earlier time, so
  // plain subtraction would come out half a day short.
  GetMonthsAndDaysCount(StajDayOfDate(c.from) + 0.75, StajDayOfDate(c.to) + 0.25, c.byWorkDays, months, days, weekdays);
  EXPECT_EQ(months, c.months);
  EXPECT_EQ(days, c.days);
}

// Whole calendar months are counted first, then the days of the broken first and last month are
// added and turned into months. For 10.01 to 20.03.2020 February is one month, 22 + 20 = 42 days
// make another, and 12 remain. In working days 15.01 to 08.03.2024 leaves 13 + 6 = 19, which stays
// below the 21 needed.
const PeriodCase periodCases[] = {
    {"WholeYear", QDate(2020, 1, 1), QDate(2020, 12, 31), false, 12, 0},
    {"HeadAndTail", QDate(2020, 1, 15), QDate(2020, 2, 10), false, 0, 27},
    {"WithinOneMonth", QDate(2020, 3, 5), QDate(2020, 3, 9), false, 0, 5},
    {"OneWholeMonth", QDate(2021, 2, 1), QDate(2021, 2, 28), false, 1, 0},
    {"AcrossYears", QDate(2019, 11, 20), QDate(2021, 1, 10), false, 13, 21},
    {"RestMakesMonth", QDate(2020, 1, 10), QDate(2020, 3, 20), false, 2, 12},
    {"HeadAndTailMakeTwoMonths", QDate(2020, 1, 2), QDate(2020, 3, 30), false, 3, 0},
    {"Reversed", QDate(2020, 3, 9), QDate(2020, 3, 5), false, 0, 0},
    {"WorkWholeMonth", QDate(2024, 4, 1), QDate(2024, 4, 30), true, 1, 0},
    // Head 15.01..31.01.2024: 13 working days; tail 01.03..12.03: 8; 21 make a month.
    {"WorkHeadAndTail", QDate(2024, 1, 15), QDate(2024, 3, 12), true, 2, 0},
    {"WorkRestDays", QDate(2024, 1, 15), QDate(2024, 3, 8), true, 1, 19},
    // Head from a Saturday: all working days of the month remain -> whole month.
    {"WorkHeadCoversAllWorkingDays", QDate(2024, 6, 1), QDate(2024, 7, 31), true, 2, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, MonthsAndDays, ::testing::ValuesIn(periodCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Staj, DayNumbersCountFrom18991230)
{
  // Day 0 is 30 December 1899, so 1 January 1900 is day 2. A fraction is a time of day and is
  // dropped when going back to a date.
  EXPECT_EQ(StajDayOfDate(QDate(1900, 1, 1)), 2);
  EXPECT_EQ(StajDateOfDay(43831.9), QDate(2020, 1, 1));
}

} // namespace

namespace {

double day(int y, int m, int d) { return StajDayOfDate(QDate(y, m, d)); }

// Builds a row in the member order of TStajPeriod. The defaults stand for no overtime and the
// working calendar flag set.
TStajPeriod period(QDate from, QDate to, int td, int kt, int overTime = 0, int calendar = 1)
{
  return {StajDayOfDate(from), StajDayOfDate(to), td, kt, overTime, calendar};
}

// Captures the table after a named step of the calculation.
struct Steps {
  QStringList log;
  // Keyed by the exact step title, so a changed title shows up as an empty table.
  std::map<QString, std::vector<TStajPeriod>> tables;
  // The trace keeps a pointer to log and a lambda bound to this object, so the object must stay in
  // place until the calculation has finished.
  TStajTrace trace()
  {
    TStajTrace t;
    t.log = &log;
    t.dumpTable = [this](const QString& title, const std::vector<TStajPeriod>& table) { tables[title] = table; };
    return t;
  }
  const std::vector<TStajPeriod>& afterSplit() { return tables[QStringLiteral("Данни след разделяне на покриващите се периоди")]; }
};

TEST(CalcStaj, CalendarYearAddsToTheHeldLength)
{
  const std::vector<TStajPeriod> rows = {period(QDate(2020, 1, 1), QDate(2020, 12, 31), 8, 8)};
  // All twelve months count as 30 days each, so the leap year gives 360 and not 366, on top of the
  // 10 already held.
  EXPECT_DOUBLE_EQ(CalcStajPeriods(skTSCalDays, day(2021, 1, 1), day(2019, 1, 1), 10, rows), 370);
  // ToDate itself is not counted: the last day of the year is cut off.
  EXPECT_DOUBLE_EQ(CalcStajPeriods(skTSCalDays, day(2020, 12, 31), day(2019, 1, 1), 0, rows), 11 * 30 + 30);
}

TEST(CalcStaj, PeriodsOutsideAreIgnored)
{
  // The first row ends before the start, the second begins on the end date, which is itself
  // excluded, and the third is reversed. The held 5 days must come back unchanged.
  const std::vector<TStajPeriod> rows = {period(QDate(2018, 1, 1), QDate(2018, 12, 31), 8, 8),
                                         period(QDate(2021, 3, 1), QDate(2021, 3, 31), 8, 8),
                                         period(QDate(2020, 5, 10), QDate(2020, 5, 1), 8, 8)};
  EXPECT_DOUBLE_EQ(CalcStajPeriods(skTSCalDays, day(2021, 3, 1), day(2019, 1, 1), 5, rows), 5);
}

TEST(CalcStaj, OverlappingFullTimePeriodsSplitInThree)
{
  Steps s;
  // The periods share February and March. The shared part becomes a row of its own with the hours
  // and the overtime of both added, 8 + 8 and 2 + 3, while January and April keep the values of
  // their single period.
  const std::vector<TStajPeriod> rows = {period(QDate(2020, 1, 1), QDate(2020, 3, 31), 8, 8, 2),
                                         period(QDate(2020, 2, 1), QDate(2020, 4, 30), 8, 8, 3)};
  CalcStajPeriods(skTSCalDays, day(2021, 1, 1), day(2019, 1, 1), 0, rows, s.trace());
  const auto& t = s.afterSplit();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(StajDateOfDay(t[0].ToDate), QDate(2020, 1, 31));
  EXPECT_EQ(t[0].HoursTD, 8);
  EXPECT_EQ(StajDateOfDay(t[1].FromDate), QDate(2020, 2, 1));
  EXPECT_EQ(StajDateOfDay(t[1].ToDate), QDate(2020, 3, 31));
  EXPECT_EQ(t[1].HoursTD, 16);
  EXPECT_EQ(t[1].HoursKT, 8);
  EXPECT_EQ(t[1].OverTime, 5);
  EXPECT_EQ(StajDateOfDay(t[2].FromDate), QDate(2020, 4, 1));
  EXPECT_EQ(t[2].OverTime, 3);
}

TEST(CalcStaj, HalfTimePeriodsWithDifferentFullTimeCombineAsFractions)
{
  Steps s;
  const std::vector<TStajPeriod> rows = {period(QDate(2020, 1, 1), QDate(2020, 1, 31), 4, 8),
                                         period(QDate(2020, 1, 1), QDate(2020, 1, 31), 3, 6)};
  CalcStajPeriods(skTSCalDays, day(2021, 1, 1), day(2019, 1, 1), 0, rows, s.trace());
  ASSERT_EQ(s.afterSplit().size(), 1u);
  // Different full days are brought to a common base: 4/8 + 3/6 becomes (4 * 6 + 8 * 3) / (8 * 6)
  // = 48/48, exactly full time.
  EXPECT_EQ(s.afterSplit()[0].HoursKT, 48);
  EXPECT_EQ(s.afterSplit()[0].HoursTD, 4 * 6 + 8 * 3);
}

TEST(CalcStaj, TouchingPeriodsMerge)
{
  Steps s;
  // The rows are deliberately out of order. January and February touch, so they merge and their
  // overtime adds up to 3. 1 March is covered by no row, and this one-day gap keeps the last
  // period separate.
  const std::vector<TStajPeriod> rows = {period(QDate(2020, 2, 1), QDate(2020, 2, 29), 8, 8, 1),
                                         period(QDate(2020, 1, 1), QDate(2020, 1, 31), 8, 8, 2),
                                         period(QDate(2020, 3, 2), QDate(2020, 3, 31), 8, 8, 4)};
  CalcStajPeriods(skTSCalDays, day(2021, 1, 1), day(2019, 1, 1), 0, rows, s.trace());
  const auto& t = s.tables[QStringLiteral("Данни след обединяване на допиращите се периоди")];
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(StajDateOfDay(t[0].FromDate), QDate(2020, 1, 1));
  EXPECT_EQ(StajDateOfDay(t[0].ToDate), QDate(2020, 2, 29));
  EXPECT_EQ(t[0].OverTime, 3);
  EXPECT_EQ(StajDateOfDay(t[1].FromDate), QDate(2020, 3, 2));
}

TEST(CalcStaj, InsuranceTotalBefore2005IsRoundedOnce)
{
  // 2004: 3 calendar days at 4 of 8 hours -> 1 day and 4 hours = 1.5; 2005: 0.5.
  const std::vector<TStajPeriod> rows = {period(QDate(2004, 12, 1), QDate(2004, 12, 3), 4, 8),
                                         period(QDate(2005, 1, 3), QDate(2005, 1, 3), 4, 8),
                                         period(QDate(2005, 2, 1), QDate(2005, 2, 1), 4, 8)};
  Steps s;
  // The 1.5 days before 2005 are rounded to 2 once, after which the two half days of 2005 are
  // added as they are: 2 + 0.5 + 0.5 = 3. Without the rounding the sum would be 2.5.
  EXPECT_DOUBLE_EQ(CalcStajPeriods(skOsig, day(2006, 1, 1), day(2000, 1, 1), 0, rows, s.trace(), weekdays), 3);
  EXPECT_TRUE(s.log.contains(QStringLiteral("Стаж: 1 дни и 4 часа (часове на база 8)")));
  EXPECT_TRUE(s.log.contains(
      QStringLiteral("Стаж = 1.5 (Закръглено спрямо 8 часа и след това натрупан извънреден труд)")));
}

TEST(CalcStaj, InsurancePeriodSplitAt2005)
{
  Steps s;
  // One period across New Year 2005 has to be cut there, because only the part before that date
  // takes part in the rounding.
  const std::vector<TStajPeriod> rows = {period(QDate(2004, 12, 1), QDate(2005, 1, 31), 8, 8, 4)};
  const double r = CalcStajPeriods(skOsig, day(2006, 1, 1), day(2000, 1, 1), 0, rows, s.trace(), weekdays);
  const auto& t = s.tables[QStringLiteral(
      "Данни след разделяне на периода в 01.01.2005 - Заради закръгляне на часовете в осигурителен стаж")];
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(StajDateOfDay(t[0].ToDate), QDate(2004, 12, 31));
  EXPECT_EQ(StajDateOfDay(t[1].FromDate), QDate(2005, 1, 1));
  // Two whole months, each part carrying the overtime (4 / 8): 21 + 0.5 rounded to 22, + 21.5.
  EXPECT_DOUBLE_EQ(r, 43.5);
  EXPECT_TRUE(s.log.contains(QStringLiteral("Стаж = 21.5   (Месеци(1) * 21) + Дни(0) + Извънреден труд(4) / 8")));
}

TEST(CalcStaj, LabourServiceProportionalBelowHalfTime)
{
  Steps s;
  s.log.clear();
  TStajTrace trace = s.trace();
  // The labels appear literally in the log line about proportional counting, so the caller can
  // name the hours in its own terms.
  trace.hoursTDLabel = QStringLiteral("Часове ТД");
  trace.hoursKTLabel = QStringLiteral("Часове КТ");
  const std::vector<TStajPeriod> rows = {period(QDate(2024, 4, 1), QDate(2024, 6, 30), 2, 8, 0, 0)};
  // Three whole months count as 3 * 21 = 63 working days, not the actual weekdays. Two of eight
  // hours is below half time, so only that share counts: 2 * 63 / 8 = 15.75, rounded to 16.
  EXPECT_DOUBLE_EQ(CalcStajPeriods(skTSWorkDays, day(2025, 1, 1), day(2024, 1, 1), 0, rows, trace, weekdays),
                   std::round(2.0 * 63 / 8));
  EXPECT_TRUE(s.log.contains(QStringLiteral("Часове ТД < Часове КТ / 2  СМЯТАМЕ ПРОПОРЦИОНАЛНО"))) << s.log.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(s.log.mid(0, 5), QStringList({"---- Входни данни ----", "", "Изчисляване на ТРУДОВ СТАЖ В РАБОТНИ ДНИ",
                                          "Стаж към 01.01.2024 - 00:00:00", "До дата 01.01.2025"}));
}

} // namespace

namespace {

// Periods as the host holds them: a person column besides the six the calculation reads.
class StajDataSet : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Person is added before the loop so that it comes first and has a text type; the loop then
    // finds it and only sets its label.
    ds_.addField(QStringLiteral("Person"), FieldType::WideString, 20)->setDisplayWidth(6);
    for (const auto& [name, label] : {std::pair{"Person", "Лице"}, std::pair{"FromDate", "От"},
                                      std::pair{"ToDate", "До"}, std::pair{"HoursTD", "ТД"},
                                      std::pair{"HoursKT", "КТ"}, std::pair{"OverTime", "ИТ"},
                                      std::pair{"ByWorkingCalendar", "К"}}) {
      Field* f = ds_.findField(QString::fromLatin1(name));
      if (!f) {
        // The type follows from the name: columns ending in Date hold dates, the others integers.
        const bool date = QByteArray(name).endsWith("Date");
        f = ds_.addField(QString::fromLatin1(name), date ? FieldType::Date : FieldType::Integer);
        // Display widths and labels decide the column layout of the tables in the log, which a
        // test compares blank by blank.
        if (!date)
          f->setDisplayWidth(QByteArray(name) == "ByWorkingCalendar" ? 1 : 2);
      }
      f->setDisplayLabel(QString::fromUtf8(label));
    }
    ds_.open();
  }
  void add(const QString& person, const TStajPeriod& p)
  {
    ds_.append();
    ds_.fieldByName(QStringLiteral("Person"))->setAsString(person);
    // Dates are stored through their day number, the same count from 1899 that the periods use.
    ds_.fieldByName(QStringLiteral("FromDate"))->setAsDayNumber(p.FromDate);
    ds_.fieldByName(QStringLiteral("ToDate"))->setAsDayNumber(p.ToDate);
    ds_.fieldByName(QStringLiteral("HoursTD"))->setAsInteger(p.HoursTD);
    ds_.fieldByName(QStringLiteral("HoursKT"))->setAsInteger(p.HoursKT);
    ds_.fieldByName(QStringLiteral("OverTime"))->setAsInteger(p.OverTime);
    ds_.fieldByName(QStringLiteral("ByWorkingCalendar"))->setAsInteger(p.ByWorkingCalendar);
    ds_.post();
  }
  MemDataSet ds_;
};

TEST_F(StajDataSet, SameResultAsThePeriodsAndTraceInTheHostColumns)
{
  const std::vector<TStajPeriod> rows = {period(QDate(2020, 1, 1), QDate(2020, 3, 31), 8, 8, 2),
                                         period(QDate(2020, 2, 1), QDate(2020, 4, 30), 8, 8, 3)};
  add(QStringLiteral("Иван"), rows[0]);
  add(QStringLiteral("Иван"), rows[1]);
  ds_.first();
  int scrolls = 0;
  // Attached after first(), so that only movements caused by the calculation are counted. It has
  // to read all rows without the host's handlers noticing.
  ds_.events.afterScroll = [&](DataSet&) { ++scrolls; };
  QStringList log;
  const double r = CalcStaj(skTSCalDays, day(2021, 1, 1), day(2019, 1, 1), 10, ds_, &log, weekdays);
  EXPECT_DOUBLE_EQ(r, CalcStajPeriods(skTSCalDays, day(2021, 1, 1), day(2019, 1, 1), 10, rows));
  // Held 10, January 30, the shared February and March 60, April 30. The overlap counts once
  // although its hours add up to 16 of 8.
  EXPECT_DOUBLE_EQ(r, 10 + 30 + 60 + 30);
  // The cursor is back on its record and the controls are enabled again after the calculation.
  EXPECT_EQ(ds_.recNo(), 1);
  EXPECT_EQ(scrolls, 0);
  EXPECT_FALSE(ds_.controlsDisabled());

  const QString header = QStringLiteral("Ред  Лице    От          До          ТД  КТ  ИТ  К  ");
  // The input as the host holds it, without a title.
  const qsizetype input = log.indexOf(header);
  ASSERT_GE(input, 0) << log.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(log.at(input - 1), QString());
  EXPECT_EQ(log.at(input + 1), QStringLiteral("1    Иван    01.01.2020  31.03.2020  8   8   2   1  "));
  // The working tables: titled, upper-cased, the other columns empty.
  const qsizetype split = log.indexOf(QStringLiteral("ДАННИ СЛЕД РАЗДЕЛЯНЕ НА ПОКРИВАЩИТЕ СЕ ПЕРИОДИ"));
  ASSERT_GT(split, input);
  // Six lines from the blank one before the title. The person column is blank because the working
  // tables hold only the six values of a period.
  EXPECT_EQ(log.mid(split - 1, 6),
            (QStringList{QString(), QStringLiteral("ДАННИ СЛЕД РАЗДЕЛЯНЕ НА ПОКРИВАЩИТЕ СЕ ПЕРИОДИ"), QString(), header,
                         QStringLiteral("1            01.01.2020  31.01.2020  8   8   2   1  "),
                         QStringLiteral("2            01.02.2020  31.03.2020  16  8   5   1  ")}));
  // Each row's calculation starts with its line of the working table.
  const qsizetype row2 = log.indexOf(QStringLiteral("--------- Изчисляване на ред 2 ---------"));
  // The second row is the overlap, February and March, hence the two whole months in its log.
  ASSERT_GT(row2, split);
  EXPECT_EQ(log.at(row2 + 1), QStringLiteral("2            01.02.2020  31.03.2020  16  8   5   1  "));
  EXPECT_EQ(log.at(row2 + 2), QStringLiteral("2 месеца и 0 дни"));
}

TEST_F(StajDataSet, DisplayLabelsNameTheHours)
{
  add(QStringLiteral("Мария"), period(QDate(2024, 4, 1), QDate(2024, 6, 30), 2, 8, 0, 0));
  QStringList log;
  // No labels are passed here: the names in the log line come from the display labels of the two
  // hour fields.
  CalcStaj(skTSWorkDays, day(2025, 1, 1), day(2024, 1, 1), 0, ds_, &log, weekdays);
  EXPECT_TRUE(log.contains(QStringLiteral("ТД < КТ / 2  СМЯТАМЕ ПРОПОРЦИОНАЛНО")));
  // Without a log nothing is written and the result is the same.
  EXPECT_DOUBLE_EQ(CalcStaj(skTSWorkDays, day(2025, 1, 1), day(2024, 1, 1), 0, ds_, nullptr, weekdays),
                   std::round(2.0 * 63 / 8));
}

TEST_F(StajDataSet, MissingPeriodFieldRaises)
{
  MemDataSet partial;
  partial.addField(QStringLiteral("FromDate"), FieldType::Date);
  partial.addField(QStringLiteral("ToDate"), FieldType::Date);
  partial.open();
  // The dataset has no rows, so the error comes from the missing hour, overtime and calendar
  // fields and not from any data.
  EXPECT_THROW(CalcStaj(skOsig, day(2025, 1, 1), day(2024, 1, 1), 0, partial, nullptr, weekdays), EQorException);
}

TEST_F(StajDataSet, WorkingDaysComeFromTheReferenceModuleByDefault)
{
  SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
  QuietProcessing = true;
  // Held while the calculation binds it, so what it recorded can be read.
  void* handle = nullptr;
  void* proc = nullptr;
  bool loadedHere = false;
  // The extra handle keeps the module loaded when the calculation releases its own, since an
  // unload would take the recorded calls with it.
  ASSERT_TRUE(FindDllFunction(QStringLiteral("QorBaseData.dll"), "TestLibCalls", handle, proc, loadedHere, false));
  add(QStringLiteral("Петър"), period(QDate(2024, 4, 10), QDate(2024, 4, 19), 8, 8, 0, 0));
  // The test module counts 21 working days for any period, so ten days of
  // April count as the whole month.
  EXPECT_DOUBLE_EQ(CalcStaj(skTSWorkDays, day(2025, 1, 1), day(2024, 1, 1), 0, ds_, nullptr), 21);
  // The cast must match the signature of the exported function, which returns a pointer to a list
  // owned by the module.
  auto calls = reinterpret_cast<QStringList* (*)()>(FindLoadedDllFunction(QStringLiteral("QorBaseData.dll"), "TestLibCalls"));
  ASSERT_NE(calls, nullptr);
  EXPECT_TRUE(calls()->contains(QStringLiteral("GetWorkDaysCount")));
  // Released only after the list has been read, as its pointer is not valid beyond the module's
  // life. The library folder is global and is cleared as well.
  FreeDllHandle(handle);
  SetLibraryFolder(QString());
  ResetSessionVariables();
}

struct StajFieldCase {
  const char* name;
  TStajKind kind;
  const char* mask;    // empty: no mask, no handlers
  double value;
  const char* text;    // display text of value
  const char* typed;   // text set through the field
  double stored;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const StajFieldCase& c, std::ostream* os) { *os << c.name; }

class StajFields : public ::testing::TestWithParam<StajFieldCase> {};

TEST_P(StajFields, PreparedFieldShowsAndTakesText)
{
  const StajFieldCase& c = GetParam();
  MemDataSet ds;
  Field* f = ds.addField(QStringLiteral("Staj"), FieldType::Float);
  ds.open();
  ds.append();
  f->setAsFloat(c.value);
  TStajPomObj::PrepareStajField(f, c.kind, true, true, true, true);
  EXPECT_EQ(f->alignment, Qt::AlignLeft);
  EXPECT_EQ(f->editMask, QString::fromLatin1(c.mask));
  EXPECT_EQ(f->displayFormat, QString::fromLatin1(c.mask));
  // The text handler exists exactly where a mask does; for working days the field is only aligned
  // and shows its plain number.
  EXPECT_EQ(bool(f->onGetText), c.mask[0] != '\0');
  EXPECT_EQ(f->displayText(), QString::fromLatin1(c.text));
  // Setting the text runs the same parsing as user input and stores the encoded number.
  f->setText(QString::fromLatin1(c.typed));
  EXPECT_DOUBLE_EQ(f->asFloat(), c.stored);
}

// 00:01:02.4 is stored as 21 + 2 + 4 / 8 = 23.5 and 00:02:05 as 2 * 30 + 5 = 65, while without a
// mask 43 is taken as the number itself.
const StajFieldCase stajFieldCases[] = {
    {"Insurance", skOsig, "!99:99:99.9;1;0", 297.5, "01:02:03.4", "00:01:02.4", 23.5},
    {"CalendarDays", skTSCalDays, "!99:99:99;1;0", 400, "01:01:10", "00:02:05", 65},
    {"WorkDaysOnlyAligned", skTSWorkDays, "", 42, "42", "43", 43},
};

INSTANTIATE_TEST_SUITE_P(Table, StajFields, ::testing::ValuesIn(stajFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StajField, RefusedTextAbortsSilentlyAndKeepsTheValue)
{
  QuietProcessing = true;
  MemDataSet ds;
  Field* f = ds.addField(QStringLiteral("Staj"), FieldType::Float);
  Field* text = ds.addField(QStringLiteral("Text"), FieldType::WideString);
  ds.open();
  ds.append();
  f->setAsFloat(30);
  // With the last three flags off, neither the mask nor the display handler is set, yet typed text
  // is still parsed, as the refusal below shows.
  TStajPomObj::PrepareStajField(f, skOsig, true, false, false, false);
  TStajPomObj::PrepareStajField(text, skOsig, true, true, true, true); // not numeric: untouched
  EXPECT_FALSE(f->onGetText);
  EXPECT_TRUE(f->editMask.isEmpty());
  EXPECT_FALSE(text->onSetText);
  EXPECT_TRUE(text->editMask.isEmpty());
  // Twelve months exceed the limit of 11. The field stops the change with the abort exception, so
  // the old value stays, and the reason is found only in the quiet message.
  EXPECT_THROW(f->setText(QStringLiteral("00:12:00.0")), EAbortQor);
  EXPECT_DOUBLE_EQ(f->asFloat(), 30);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Позволени стойности за месеци: [0..11]!"));
  ResetSessionVariables();
}

} // namespace
