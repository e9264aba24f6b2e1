/*
 * Computes length of service as one number of days and converts it to and from years:months:days
 * text, with hours held as eighths of a day for skOsig. CalcStaj reads the periods of a data set,
 * sets up the optional trace and passes both to CalcStajPeriods, which clips the periods, splits
 * overlapping neighbours, merges touching ones and sums a value per row. These passes rewrite one
 * table held by Calc and their order matters: merging works on rows already split, and the 2005
 * rounding needs rows sorted by start. PrepareStajField binds the same text conversions to numeric
 * fields.
 */
#include "StajU.h"

#include "DataSource.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "MemDataSet.h"
#include "QorException.h"

#include <cmath>

namespace Internal::StajU {

// Half away from zero.
int roundr(double v) { return int(std::round(v)); }

// Stricter than QString::toInt, which skips surrounding white space: such text is refused here, as
// is empty text. A sign is accepted, so callers check for negative values themselves. Failure is
// std::invalid_argument, the type TextToStaj catches.
int parseInt(const QString& text)
{
  bool ok = false;
  const int v = text.toInt(&ok);
  // The empty test must stand before at(0) and back(), which need at least one character.
  if (!ok || text.isEmpty() || text.at(0).isSpace() || text.back().isSpace())
    throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
  return v;
}

// An empty counter gives 0 work days instead of the exception an empty std::function would throw.
int workDaysOf(const TWorkDaysCount& workDays, QDate from, QDate to) { return workDays ? workDays(from, to) : 0; }

} // namespace Internal::StajU

// Days in a month of service: 30 for calendar days, 21 for the kinds counted in work days.
// Encoding and decoding must use the same kind, or the same number reads as different months and
// days.
int StajMonthUnit(TStajKind kind) { return kind == skTSCalDays ? 30 : 21; }

// Day 0 is 30.12.1899, so day 2 is 01.01.1900. floor drops a time of day, also for negative
// numbers, where a cast would move to the next day.
QDate StajDateOfDay(double day) { return QDate(1899, 12, 30).addDays(qint64(std::floor(day))); }

double StajDayOfDate(QDate date) { return double(QDate(1899, 12, 30).daysTo(date)); }

// Example for skOsig: 1 year, 2 months, 3 days and 4 hours give 3 + 21 * 14 + 4 / 8 = 297.5. For
// the other kinds the hours are ignored. The ranges of the parts are not checked here; TextToStaj
// does that before it calls.
double EncodeStaj(TStajKind kind, int years, int months, int days, int hours)
{
  double r = days + StajMonthUnit(kind) * (months + years * 12);
  if (kind == skOsig)
    r += hours / 8.0;
  return r;
}

// Reverse of EncodeStaj. For skOsig 297.5 the whole part 297 holds one year of 252 days, the
// remaining 45 hold 2 months and 3 days, and the fraction 0.5 gives 4 hours. For the other kinds
// hours is set to 0 and the fraction is dropped. On the exception the output arguments are
// unchanged.
void DecodeStaj(TStajKind kind, double staj, int& years, int& months, int& days, int& hours)
{
  const int unit = StajMonthUnit(kind);
  // A value outside the whole numbers of int (or not a number) has no years,
  // months and days: refused before any conversion.
  if (!std::isfinite(staj) || std::fabs(staj) >= 2147483647.0)
    throw EQorException(QStringLiteral("Невалидна стойност на стаж: %1").arg(staj, 0, 'g', 17));
  // Truncation, like the integer division below, goes toward zero, so the parts of a negative
  // value carry its sign.
  const double whole = std::trunc(staj);
  const int n = int(whole);
  years = n / (12 * unit);
  months = (n % (12 * unit)) / unit;
  days = (n % (12 * unit)) % unit;
  hours = kind == skOsig ? Internal::StajU::roundr((staj - whole) * 8) : 0;
}

// Two-digit parts put months at position 3, days at 6 and hours at 9, where TextToStaj looks for
// them. 297.5 for skOsig gives "01:02:03.4".
QString StajToText(TStajKind kind, double staj)
{
  int y = 0, m = 0, d = 0, h = 0;
  DecodeStaj(kind, staj, y, m, d, h);
  const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
  QString r = two(y) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(d);
  if (kind == skOsig)
    r += QLatin1Char('.') + QString::number(h);
  return r;
}

// Reads the parts by position and does not look at the separators. A bad number or range is shown
// to the user in a message and gives false, with staj left as it was; staj is assigned only after
// every check has passed.
bool TextToStaj(TStajKind kind, const QString& text, double& staj)
{
  using Internal::StajU::parseInt;
  QString t = text;
  // Blank places of a partly filled input mask count as zeros, since parseInt would refuse the
  // spaces.
  t.replace(QLatin1Char(' '), QLatin1Char('0'));
  try {
    const int unit = StajMonthUnit(kind);
    // Two characters cannot hold more than 99, so only the lower bound of the years needs a check.
    // Text that is too short yields an empty part, which parseInt refuses.
    const int years = parseInt(t.mid(0, 2));
    const int months = parseInt(t.mid(3, 2));
    const int days = parseInt(t.mid(6, 2));
    const int hours = kind == skOsig ? parseInt(t.mid(9, 1)) : 0;
    if (years < 0)
      throw std::invalid_argument(QStringLiteral("Позволени стойности за години: [0..99]!").toStdString());
    if (months < 0 || months > 11)
      throw std::invalid_argument(QStringLiteral("Позволени стойности за месеци: [0..11]!").toStdString());
    if (days < 0 || days > unit - 1)
      throw std::invalid_argument(QStringLiteral("Позволени стойности за дни: [0..%1]!").arg(unit - 1).toStdString());
    if (kind == skOsig && (hours < 0 || hours > 7))
      throw std::invalid_argument(QStringLiteral("Позволени стойности за часове: [0..%1]!").arg(7).toStdString());
    staj = EncodeStaj(kind, years, months, days, hours);
    return true;
  } catch (const std::invalid_argument& e) {
    MessageDlgQor(QString::fromStdString(e.what()), mtError, mbOK, 0);
    return false;
  }
}

// Keeps years and months and scales only the remaining days, from a 30-day to a 21-day month.
// Example: 45.5 is 1 month, 15 days and 4 hours; 15 * 21 / 30 = 10.5 rounds to 11, so the result
// is 21 + 11 + 0.5 = 32.5. At most 29 days remain, giving 20, so the days cannot reach a full
// month of 21.
double ConvertStajFrom30To21(double staj)
{
  int years = 0, months = 0, days = 0, unused = 0;
  DecodeStaj(skTSCalDays, staj, years, months, days, unused);
  // Taken from the fraction directly, because DecodeStaj returns 0 hours for skTSCalDays.
  const int hours = Internal::StajU::roundr((staj - std::trunc(staj)) * 8);
  days = Internal::StajU::roundr(days * 21 / 30.0);
  return EncodeStaj(skOsig, years, months, days, hours);
}

// Counts the whole calendar months between the dates, both ends included, and pools the partial
// months at either end into further months and days. Example by calendar days: 15.01 to 10.03 has
// February whole, 17 days at the head and 10 at the tail, so 1 month and 27 days. A range that
// ends before it starts gives 0 and 0.
void GetMonthsAndDaysCount(double fromDate, double toDate, bool byWorkDays, int& months, int& days,
                           const TWorkDaysCount& workDays)
{
  months = 0;
  days = 0;
  const QDate f = StajDateOfDay(fromDate);
  const QDate t = StajDateOfDay(toDate);
  if (t < f)
    return;
  // Head and tail parts that are not whole months; invalid dates when absent.
  QDate headFrom, headTo, tailFrom, tailTo;
  const bool sameMonth = f.year() == t.year() && f.month() == t.month();
  // A range inside one month takes this branch only when it covers that month completely;
  // otherwise it is a single partial piece, held as the head.
  if (!sameMonth || (f.day() == 1 && t.day() == t.daysInMonth())) {
    // first and last become the first and last whole months; a partial month at either end moves
    // its bound inward.
    QDate first(f.year(), f.month(), 1);
    if (f.day() != 1) {
      first = first.addMonths(1);
      headFrom = f;
      headTo = QDate(f.year(), f.month(), f.daysInMonth());
    }
    QDate last(t.year(), t.month(), 1);
    if (t.day() != t.daysInMonth()) {
      last = last.addMonths(-1);
      tailFrom = QDate(t.year(), t.month(), 1);
      tailTo = t;
    }
    // With no whole month between, first lies after last. For 15.01 to 10.02 the max gives 0; for
    // 15.12 to 10.01 first falls in a later year than last, neither branch runs and months stays
    // 0.
    if (first.year() < last.year())
      months = (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
    else if (first.year() == last.year())
      months = std::max(0, last.month() - first.month() + 1);
  } else {
    headFrom = f;
    headTo = t;
  }
  int rest = 0;
  if (byWorkDays) {
    // A piece holding all the work days of its month counts as a whole month even if some days are
    // missing, as when a month starts on a Saturday and the piece on Monday the 3rd. Other pieces
    // add their work days to rest.
    const auto part = [&](QDate a, QDate b) {
      if (!a.isValid())
        return;
      const int w = Internal::StajU::workDaysOf(workDays, a, b);
      const QDate monthStart(a.year(), a.month(), 1);
      const int whole = Internal::StajU::workDaysOf(workDays, monthStart, monthStart.addDays(a.daysInMonth() - 1));
      if (w == whole)
        ++months;
      else
        rest += w;
    };
    part(headFrom, headTo);
    part(tailFrom, tailTo);
    // Both pieces are pooled before the division: 12 and 15 work days give 27, so one more month
    // and 6 days.
    months += rest / 21;
    days = rest % 21;
  } else {
    if (headFrom.isValid())
      rest += int(headFrom.daysTo(headTo)) + 1;
    if (tailFrom.isValid())
      rest += int(tailFrom.daysTo(tailTo)) + 1;
    months += rest / 30;
    days = rest % 30;
  }
}

// ---------------------------------------------------------------- calculation

namespace Internal::StajU {

// Working state of one calculation: the passes rewrite table, and rowService values a finished
// row. trace and workDays are references, so the caller's objects must outlive it.
struct Calc {
  TStajKind kind;
  const TStajTrace& trace;
  const TWorkDaysCount& workDays;
  std::vector<TStajPeriod> table;

  void log(const QString& line) const
  {
    if (trace.log)
      trace.log->append(line);
  }
  void dump(const QString& title) const
  {
    if (trace.log && trace.dumpTable)
      trace.dumpTable(title, table);
  }
  // An empty range counts as 0 work days; mergeOnePass relies on this for periods with no gap
  // between them.
  int work(double from, double to) const
  {
    return from > to ? 0 : workDaysOf(workDays, StajDateOfDay(from), StajDateOfDay(to));
  }
  // Stable, so periods with the same start keep their relative order and the passes give
  // repeatable results.
  void sort()
  {
    std::stable_sort(table.begin(), table.end(),
                     [](const TStajPeriod& a, const TStajPeriod& b) { return a.FromDate < b.FromDate; });
  }

  // Takes only the hours from its third argument; overtime and calendar are passed separately
  // because combined does not fill them.
  static TStajPeriod slice(double from, double to, const TStajPeriod& hours, int overTime, int calendar)
  {
    return {from, to, hours.HoursTD, hours.HoursKT, overTime, calendar};
  }

  // The hours of two periods that cover the same days.
  static TStajPeriod combined(const TStajPeriod& p, const TStajPeriod& c)
  {
    // Adds the two shares of a full day as fractions. With different full days it uses a common
    // denominator: 4 of 8 and 3 of 6 give HoursKT 48 and HoursTD 4 * 6 + 8 * 3 = 48, a full day.
    // With equal ones the contract hours are simply added: 4 of 8 twice gives 8 of 8.
    TStajPeriod r;
    if (p.HoursKT != c.HoursKT && p.HoursKT != 0 && c.HoursKT != 0) {
      r.HoursKT = p.HoursKT * c.HoursKT;
      r.HoursTD = p.HoursTD * c.HoursKT + p.HoursKT * c.HoursTD;
    } else {
      r.HoursKT = std::max(p.HoursKT, c.HoursKT);
      r.HoursTD = p.HoursTD + c.HoursTD;
    }
    return r;
  }

  // Finds the first period that overlaps the one before it under the same ByWorkingCalendar,
  // replaces the two by pieces that do not overlap and returns true. The new pieces go to the end
  // of the table, so the caller repeats the pass, which sorts again, until it returns false.
  bool splitOnePass()
  {
    sort();
    double prevEnd = 0;
    int prevCalendar = -1;
    for (size_t i = 0; i < table.size(); ++i) {
      // c and p are copies because the erase below removes both rows from the table.
      const TStajPeriod c = table[i];
      if (i > 0 && c.FromDate <= prevEnd && c.ByWorkingCalendar == prevCalendar) {
        const TStajPeriod p = table[i - 1];
        table.erase(table.begin() + qsizetype(i - 1), table.begin() + qsizetype(i + 1));
        const int cal = c.ByWorkingCalendar;
        const TStajPeriod both = combined(p, c);
        const int bothOverTime = p.OverTime + c.OverTime;
        // Ends are inclusive, hence the steps of one day. Days 1-10 and 5-15 become 1-4, 5-10 with
        // combined hours, and 11-15; days 1-10 and 3-6 become 1-2, 3-6 and 7-10. Equal starts or
        // equal ends leave out the piece that would be empty.
        if (p.FromDate < c.FromDate)
          table.push_back(slice(p.FromDate, c.FromDate - 1, p, p.OverTime, cal));
        if (p.ToDate >= c.ToDate) {
          table.push_back(slice(c.FromDate, c.ToDate, both, bothOverTime, cal));
          if (p.ToDate > c.ToDate)
            table.push_back(slice(c.ToDate + 1, p.ToDate, p, p.OverTime, cal));
        } else {
          table.push_back(slice(c.FromDate, p.ToDate, both, bothOverTime, cal));
          table.push_back(slice(p.ToDate + 1, c.ToDate, c, c.OverTime, cal));
        }
        return true;
      }
      prevEnd = c.ToDate;
      prevCalendar = c.ByWorkingCalendar;
    }
    return false;
  }

  // Joins the first pair of neighbours with equal hours and calendar that touch, and returns true
  // so that the caller runs it again. Joining affects the result: two halves of a month become one
  // whole month for GetMonthsAndDaysCount instead of two partial ones.
  bool mergeOnePass()
  {
    sort();
    double prevEnd = 0;
    int prevTD = -1, prevKT = -1, prevCalendar = -1;
    for (size_t i = 0; i < table.size(); ++i) {
      TStajPeriod& c = table[i];
      if (i > 0 && c.HoursTD == prevTD && c.HoursKT == prevKT && c.ByWorkingCalendar == prevCalendar) {
        // Calendar service needs the very next day. The other kinds allow a gap without work days,
        // so a period ending on Friday joins one starting on Monday when the counter finds no work
        // day between them.
        const bool touches =
            kind == skTSCalDays ? c.FromDate == prevEnd + 1 : work(prevEnd + 1, c.FromDate - 1) == 0;
        if (touches) {
          // The later row is stretched back over the earlier one, which is then erased. c refers
          // into the table and must not be used after the erase.
          c.FromDate = table[i - 1].FromDate;
          c.OverTime += table[i - 1].OverTime;
          table.erase(table.begin() + qsizetype(i - 1));
          return true;
        }
      }
      prevEnd = c.ToDate;
      prevTD = c.HoursTD;
      prevKT = c.HoursKT;
      prevCalendar = c.ByWorkingCalendar;
    }
    return false;
  }

  // Cuts the first row that spans 01.01.2005 into one ending on 31.12.2004 and one starting on
  // that day, so that CalcStajPeriods can round between them.
  bool splitAt2005()
  {
    const double day2005 = StajDayOfDate(QDate(2005, 1, 1));
    sort();
    for (TStajPeriod& r : table)
      if (r.FromDate < day2005 && r.ToDate >= day2005) {
        TStajPeriod tail = r;
        tail.FromDate = day2005;
        r.ToDate = day2005 - 1;
        // The append may move the table and leave r and the loop's iterators invalid, so the
        // method returns at once. The new row stands last until the caller sorts.
        table.push_back(tail);
        return true;
      }
    return false;
  }

  static QString num(double v) { return QString::number(v, 'g', 15); }

  // Service of one row in days, written to the trace step by step. HoursKT is a divisor and must
  // be at least 1; CalcStajPeriods checks this on the input, and combined keeps it positive.
  double rowService(const TStajPeriod& r)
  {
    const QString td = trace.hoursTDLabel;
    const QString kt = trace.hoursKTLabel;
    int months = 0, days = 0;
    if (kind == skOsig) {
      if (r.HoursTD < r.HoursKT) {
        log(td + QLatin1String(" < ") + kt);
        // Periods with ByWorkingCalendar set count every calendar day, both ends included; the
        // others count work days.
        const int workDaysCount =
            r.ByWorkingCalendar != 0 ? int(std::trunc(r.ToDate) - std::trunc(r.FromDate)) + 1 : work(r.FromDate, r.ToDate);
        log(QStringLiteral("Работни дни в периода: ") + num(workDaysCount));
        const int hours = r.HoursTD * workDaysCount;
        log(QStringLiteral("Отработени часове: ") + num(hours));
        const int whole = hours / r.HoursKT;
        const int rest = hours % r.HoursKT;
        log(QStringLiteral("Стаж: %1 дни и %2 часа (часове на база %3)").arg(whole).arg(rest).arg(r.HoursKT));
        // The remainder is converted to eighths of a day before overtime is added. Example: 4 of 6
        // hours over 10 days is 40 hours, so 6 days and 4 hours; 4 * 8 / 6 rounds to 5, giving
        // 6.625 days without overtime.
        const double service = whole + (roundr(rest * 8.0 / r.HoursKT) + r.OverTime) / 8.0;
        log(QStringLiteral("Стаж = ") + num(service) +
            QStringLiteral(" (Закръглено спрямо 8 часа и след това натрупан извънреден труд)"));
        return service;
      }
      log(td + QLatin1String(" >= ") + kt);
      // From a full day upward the hours no longer matter: the row counts by its months and days,
      // plus overtime in eighths of a day.
      GetMonthsAndDaysCount(r.FromDate, r.ToDate, r.ByWorkingCalendar == 0, months, days, workDays);
      log(QStringLiteral("%1 месеца и %2 дни").arg(months).arg(days));
      const double service = months * 21 + days + r.OverTime / 8.0;
      log(QStringLiteral("Стаж = ") + num(service) + QStringLiteral("   (Месеци(%1) * 21) + Дни(%2) + Извънреден труд(%3) / 8")
                                                         .arg(months)
                                                         .arg(days)
                                                         .arg(r.OverTime));
      return service;
    }
    const bool calendar = kind == skTSCalDays;
    const int unit = StajMonthUnit(kind);
    GetMonthsAndDaysCount(r.FromDate, r.ToDate, !calendar, months, days, workDays);
    const int m = months * unit + days;
    const QString monthsLine = QStringLiteral("%1 месеца и %2 дни").arg(months).arg(days);
    double service = 0;
    // Half of the full day or more counts as full service. The division is by 2.0 so that 3 of 7
    // hours stays below half.
    if (r.HoursTD >= r.HoursKT / 2.0) {
      if (!calendar)
        log(td + QLatin1String(" >= ") + kt + QLatin1String(" / 2"));
      log(monthsLine);
      service = m;
    } else {
      log(td + QLatin1String(" < ") + kt + QStringLiteral(" / 2  СМЯТАМЕ ПРОПОРЦИОНАЛНО"));
      log(monthsLine);
      // Below half the service is proportional and rounded to whole days: 2 of 8 hours over 40
      // days gives 10.
      service = roundr(double(r.HoursTD) * m / r.HoursKT);
    }
    log(QStringLiteral("Стаж = ") + num(service) +
        QStringLiteral("   (Месеци(%1) * %2) + Дни(%3)").arg(months).arg(unit).arg(days));
    return service;
  }
};

QString kindName(TStajKind kind)
{
  switch (kind) {
  case skOsig: return QStringLiteral("Осигурителен стаж");
  case skTSWorkDays: return QStringLiteral("Трудов стаж в работни дни");
  case skTSCalDays: break;
  }
  return QStringLiteral("Трудов стаж в календарни дни");
}

} // namespace Internal::StajU

// Service at toDate: stajValue, already earned at stajDate, plus what the periods add from
// stajDate up to the day before toDate. Rows are valued after clipping, splitting and merging, so
// days covered twice with the same calendar flag are counted once with combined hours.
double CalcStajPeriods(TStajKind kind, double toDate, double stajDate, double stajValue,
                       const std::vector<TStajPeriod>& periods, const TStajTrace& trace,
                       const TWorkDaysCount& workDays)
{
  Internal::StajU::Calc calc{kind, trace, workDays, {}};
  const auto dateText = [](double d) { return StajDateOfDay(d).toString(QStringLiteral("dd.MM.yyyy")); };
  calc.log(QStringLiteral("---- Входни данни ----"));
  calc.log(QString());
  calc.log(QStringLiteral("Изчисляване на ") + Internal::StajU::kindName(kind).toUpper());
  // The text is built even without a log, so a stajValue that DecodeStaj refuses ends the
  // calculation here.
  calc.log(QStringLiteral("Стаж към ") + dateText(stajDate) + QStringLiteral(" - ") + StajToText(kind, stajValue));
  calc.log(QStringLiteral("До дата ") + dateText(toDate));
  // The raw input is put in the table only for the first dump, whose empty title tells CalcStaj's
  // dumpTable to show the host's data set.
  calc.table = periods;
  calc.dump(QString());
  // Hours of a working day: the contract's (HoursTD) from 0, the full day's
  // (HoursKT) from 1, neither above 24. Anything else would divide by zero or
  // overflow below.
  for (const TStajPeriod& p : periods) {
    // All periods are checked, including those that the clipping below leaves out.
    if (p.HoursTD < 0 || p.HoursTD > 24 || p.HoursKT < 1 || p.HoursKT > 24)
      throw EQorException(QStringLiteral("Невалидни часове за периода %1 - %2: %3 = %4, %5 = %6!")
                              .arg(dateText(p.FromDate), dateText(p.ToDate), trace.hoursTDLabel)
                              .arg(p.HoursTD)
                              .arg(trace.hoursKTLabel)
                              .arg(p.HoursKT));
  }
  calc.table.clear();

  const double first = std::floor(stajDate);
  const double last = std::floor(toDate);
  for (const TStajPeriod& p : periods) {
    const double f = std::floor(p.FromDate);
    const double t = std::floor(p.ToDate);
    // stajDate is included and toDate is not: with stajDate 10 and toDate 20, a period 5-30
    // becomes 10-19. Reversed periods and those wholly outside are dropped.
    if (f <= t && t >= first && f < last)
      calc.table.push_back({std::max(f, first), std::min(t, last - 1), p.HoursTD, p.HoursKT, p.OverTime,
                            p.ByWorkingCalendar});
  }
  calc.log(QString());
  calc.log(QStringLiteral("--------- ИЗЧИСЛЯВАНЕ ---------"));
  calc.dump(QStringLiteral("Данни след отрязване на невалидните периоди"));
  while (calc.splitOnePass()) {
  }
  calc.dump(QStringLiteral("Данни след разделяне на покриващите се периоди"));
  while (calc.mergeOnePass()) {
  }
  calc.dump(QStringLiteral("Данни след обединяване на допиращите се периоди"));
  if (kind == skOsig) {
    calc.log(QStringLiteral("--------- Разбиване на периода в 01.01.2005 за осигурителен стаж без часове ---------"));
    if (calc.splitAt2005()) {
      calc.dump(QStringLiteral("Данни след разделяне на периода в 01.01.2005 - Заради закръгляне на часовете в "
                               "осигурителен стаж"));
      calc.sort();
    }
  }
  const double day2005 = StajDayOfDate(QDate(2005, 1, 1));
  double total = 0;
  bool countedBefore2005 = false;
  bool rounded = false;
  for (size_t i = 0; i < calc.table.size(); ++i) {
    const TStajPeriod& r = calc.table[i];
    calc.log(QString());
    calc.log(QStringLiteral("--------- Изчисляване на ред %1 ---------").arg(i + 1));
    if (trace.log && trace.dumpRow)
      trace.dumpRow(int(i + 1), r);
    if (kind == skOsig) {
      // Service from before 2005 is rounded to whole days once, when the first later row is
      // reached: 10.5 becomes 11 before that row is added. Without a later row it stays unrounded.
      // This depends on the rows being sorted by start.
      if (r.FromDate >= day2005 && countedBefore2005 && !rounded) {
        total = Internal::StajU::roundr(total);
        rounded = true;
      }
      if (r.FromDate < day2005)
        countedBefore2005 = true;
    }
    total += calc.rowService(r);
  }
  // The starting value is added last, so the 2005 rounding does not touch it.
  return stajValue + total;
}

// ---------------------------------------------------------------- over a data set

namespace Internal::StajU {

// The columns of a period in the host's data set.
struct PeriodFields {
  explicit PeriodFields(const DataSet& ds)
      : from(ds.fieldByName(QStringLiteral("FromDate"))), to(ds.fieldByName(QStringLiteral("ToDate"))),
        td(ds.fieldByName(QStringLiteral("HoursTD"))), kt(ds.fieldByName(QStringLiteral("HoursKT"))),
        overTime(ds.fieldByName(QStringLiteral("OverTime"))),
        calendar(ds.fieldByName(QStringLiteral("ByWorkingCalendar")))
  {
  }
  // Reads the current record; the order of values must match the members of TStajPeriod.
  TStajPeriod read() const
  {
    return {from->asDayNumber(), to->asDayNumber(), td->asInteger(), kt->asInteger(), overTime->asInteger(),
            calendar->asInteger()};
  }
  // Sets the current record, which must already be open for changes: fillWorkTable calls append
  // before it and post after it.
  void write(const TStajPeriod& p) const
  {
    from->setAsDayNumber(p.FromDate);
    to->setAsDayNumber(p.ToDate);
    td->setAsInteger(p.HoursTD);
    kt->setAsInteger(p.HoursKT);
    overTime->setAsInteger(p.OverTime);
    calendar->setAsInteger(p.ByWorkingCalendar);
  }
  Field* from;
  Field* to;
  Field* td;
  Field* kt;
  Field* overTime;
  Field* calendar;
};

QString padded(const QString& text, int width) { return AppendStrWithCharRight(text, QLatin1Char(' '), width); }

// Uses the same widths as dumpLine, 5 for the row number and the display width plus 2 per field,
// so the columns line up.
QString dumpHeader(const DataSet& ds)
{
  QString line = padded(QStringLiteral("Ред"), 5);
  for (int i = 0; i < ds.fieldCount(); ++i)
    line += padded(ds.field(i)->displayLabel(), ds.field(i)->displayWidth() + 2);
  return line;
}

QString dumpLine(const DataSet& ds, int recordNumber)
{
  QString line = padded(QString::number(recordNumber), 5);
  for (int i = 0; i < ds.fieldCount(); ++i)
    line += padded(ds.field(i)->displayText(), ds.field(i)->displayWidth() + 2);
  return line;
}

// A data set that is not active gives the header alone.
void dumpDataSet(DataSet& ds, const QString& title, QStringList& log)
{
  log << QString();
  if (!title.isEmpty())
    log << title.toUpper() << QString();
  log << dumpHeader(ds);
  if (!ds.active())
    return;
  DataSetWalk walk(ds, DataSetWalk::NoBusyCursor);
  for (ds.first(); !ds.eof(); ds.next())
    log << dumpLine(ds, ds.recNo());
}

// The working table of the trace: the host's columns, only the period's filled.
void fillWorkTable(MemDataSet& work, const PeriodFields& fields, const std::vector<TStajPeriod>& rows)
{
  work.emptyTable();
  for (const TStajPeriod& p : rows) {
    work.append();
    fields.write(p);
    work.post();
  }
}

void stajGetText(TStajKind kind, Field& field, QString& text) { text = StajToText(kind, field.asFloat()); }

// TextToStaj has already shown the error, so EAbortQor only stops the assignment and the field
// keeps its value.
void stajSetText(TStajKind kind, Field& field, const QString& text)
{
  double staj = field.asFloat();
  if (!TextToStaj(kind, text, staj))
    throw EAbortQor();
  field.setAsFloat(staj);
}

} // namespace Internal::StajU

// A data set that is not active gives no periods, so the result is stajValue. The trace, with its
// working table, is built only when log is given.
double CalcStaj(TStajKind kind, double toDate, double stajDate, double stajValue, DataSet& dataSet, QStringList* log,
                const TWorkDaysCount& workDays)
{
  using namespace Internal::StajU;
  const PeriodFields fields(dataSet);
  std::vector<TStajPeriod> periods;
  if (dataSet.active()) {
    DataSetWalk walk(dataSet);
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
      periods.push_back(fields.read());
  }

  MemDataSet work;
  std::unique_ptr<PeriodFields> workFields;
  TStajTrace trace;
  trace.log = log;
  trace.hoursTDLabel = fields.td->displayLabel();
  trace.hoursKTLabel = fields.kt->displayLabel();
  if (log) {
    work.copyStructure(dataSet);
    // The working table is filled through its fields, so read-only settings taken from the host's
    // columns are cleared first.
    for (int i = 0; i < work.fieldCount(); ++i)
      work.field(i)->readOnly = false;
    work.open();
    workFields = std::make_unique<PeriodFields>(work);
    trace.dumpTable = [&](const QString& title, const std::vector<TStajPeriod>& table) {
      if (title.isEmpty()) { // the input, shown as the caller holds it
        dumpDataSet(dataSet, title, *log);
        return;
      }
      fillWorkTable(work, *workFields, table);
      dumpDataSet(work, title, *log);
    };
    // The working table then holds this row alone, so its place in the calculation is passed in as
    // the number to print.
    trace.dumpRow = [&](int recordNumber, const TStajPeriod& row) {
      fillWorkTable(work, *workFields, {row});
      *log << dumpLine(work, recordNumber);
    };
  }
  // Without a counter from the caller, ExpGetWorkDaysCount is used. The local object lives through
  // the call, as Calc keeps a reference to it.
  const TWorkDaysCount counter =
      workDays ? workDays : TWorkDaysCount([](QDate from, QDate to) { return ExpGetWorkDaysCount(from, to); });
  return CalcStajPeriods(kind, toDate, stajDate, stajValue, periods, trace, counter);
}

// Ignores a null or non-numeric field. For skTSWorkDays only the alignment can change: the mask
// and text handlers serve the two kinds shown as years:months:days.
void TStajPomObj::PrepareStajField(Field* field, TStajKind kind, bool assignSetText, bool assignGetText,
                                   bool leftJustify, bool formatAndMask)
{
  if (!field || !isNumericType(field->dataType()))
    return;
  if (leftJustify)
    field->alignment = Qt::AlignLeft;
  if (kind == skTSWorkDays)
    return;
  // Handlers receive no kind, so skOsig and skTSCalDays have separate pairs; the mask of skOsig
  // has one more digit for the hours.
  const bool osig = kind == skOsig;
  if (formatAndMask) {
    const QString mask = osig ? QStringLiteral("!99:99:99.9;1;0") : QStringLiteral("!99:99:99;1;0");
    field->displayFormat = mask;
    field->editMask = mask;
  }
  if (assignGetText)
    field->onGetText = osig ? Field::GetTextHandler(&TStajPomObj::StajOsigGetText)
                            : Field::GetTextHandler(&TStajPomObj::StajCalDaysGetText);
  if (assignSetText)
    field->onSetText = osig ? Field::SetTextHandler(&TStajPomObj::StajOsigSetText)
                            : Field::SetTextHandler(&TStajPomObj::StajCalDaysSetText);
}

// The flag is ignored, so the field gives the same text whatever its value.
void TStajPomObj::StajOsigGetText(Field& field, QString& text, bool)
{
  Internal::StajU::stajGetText(skOsig, field, text);
}

void TStajPomObj::StajOsigSetText(Field& field, const QString& text)
{
  Internal::StajU::stajSetText(skOsig, field, text);
}

void TStajPomObj::StajCalDaysGetText(Field& field, QString& text, bool)
{
  Internal::StajU::stajGetText(skTSCalDays, field, text);
}

void TStajPomObj::StajCalDaysSetText(Field& field, const QString& text)
{
  Internal::StajU::stajSetText(skTSCalDays, field, text);
}
