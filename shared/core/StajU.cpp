/*
 * Converts a duration between one number of days and its years, months, days and, for skOsig,
 * hours, and counts the months and days between two dates. EncodeStaj and DecodeStaj are the pair
 * the text functions build on: StajToText decodes before it formats, TextToStaj parses and checks
 * before it encodes. A month is 30 days for skTSCalDays and 21 otherwise, so a number can only be
 * read with the kind it was encoded with.
 */
#include "StajU.h"

#include "GlobalUMessages.h"

#include <cmath>

namespace Internal::StajU {

// Half away from zero.
int roundr(double v) { return int(std::round(v)); }

int parseInt(const QString& text)
{
  bool ok = false;
  const int v = text.toInt(&ok);
  // QString::toInt skips white space around a number, so both ends are tested here to reject such
  // text.
  if (!ok || text.isEmpty() || text.at(0).isSpace() || text.back().isSpace())
    throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
  return v;
}

int workDaysOf(const TWorkDaysCount& workDays, QDate from, QDate to) { return workDays ? workDays(from, to) : 0; }

} // namespace Internal::StajU

int StajMonthUnit(TStajKind kind) { return kind == skTSCalDays ? 30 : 21; }

// Day 0 is 30.12.1899. The floor drops the time of day: 45000.75 and 45000 both give 15.03.2023.
QDate StajDateOfDay(double day) { return QDate(1899, 12, 30).addDays(qint64(std::floor(day))); }

double StajDayOfDate(QDate date) { return double(QDate(1899, 12, 30).daysTo(date)); }

double EncodeStaj(TStajKind kind, int years, int months, int days, int hours)
{
  // For skOsig, 1 year, 2 months, 3 days and 4 hours give 21 * 14 + 3 + 4 / 8 = 297.5.
  double r = days + StajMonthUnit(kind) * (months + years * 12);
  if (kind == skOsig)
    r += hours / 8.0;
  return r;
}

void DecodeStaj(TStajKind kind, double staj, int& years, int& months, int& days, int& hours)
{
  const int unit = StajMonthUnit(kind);
  // The whole part carries years, months and days, the fraction the hours. 297.5 as skOsig: 297 /
  // 252 is 1 year, the remaining 45 is 2 months of 21 and 3 days, and 0.5 * 8 is 4 hours.
  const double whole = std::trunc(staj);
  const int n = int(whole);
  years = n / (12 * unit);
  months = (n % (12 * unit)) / unit;
  days = (n % (12 * unit)) % unit;
  hours = kind == skOsig ? Internal::StajU::roundr((staj - whole) * 8) : 0;
}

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

bool TextToStaj(TStajKind kind, const QString& text, double& staj)
{
  using Internal::StajU::parseInt;
  QString t = text;
  // Blanks count as zeros, so " 1: 2: 3" reads like "01:02:03". The fields are then cut by
  // position, and the separators themselves are not checked.
  t.replace(QLatin1Char(' '), QLatin1Char('0'));
  try {
    const int unit = StajMonthUnit(kind);
    const int years = parseInt(t.mid(0, 2));
    const int months = parseInt(t.mid(3, 2));
    const int days = parseInt(t.mid(6, 2));
    const int hours = kind == skOsig ? parseInt(t.mid(9, 1)) : 0;
    if (months > 11)
      throw std::invalid_argument(QStringLiteral("Позволени стойности за месеци: [0..11]!").toStdString());
    if (days > unit - 1)
      throw std::invalid_argument(QStringLiteral("Позволени стойности за дни: [0..%1]!").arg(unit - 1).toStdString());
    if (kind == skOsig && hours > 7)
      throw std::invalid_argument(QStringLiteral("Позволени стойности за часове: [0..%1]!").arg(7).toStdString());
    // Reached only when every field has passed, so staj keeps its old value on failure.
    staj = EncodeStaj(kind, years, months, days, hours);
    return true;
  } catch (const std::invalid_argument& e) {
    MessageDlgQor(QString::fromStdString(e.what()), mtError, mbOK, 0);
    return false;
  }
}

double ConvertStajFrom30To21(double staj)
{
  int years = 0, months = 0, days = 0, unused = 0;
  DecodeStaj(skTSCalDays, staj, years, months, days, unused);
  const int hours = Internal::StajU::roundr((staj - std::trunc(staj)) * 8);
  // Years and months carry over unchanged and only the odd days are scaled. 435 is 1 year, 2
  // months and 15 days of the 30-day kind; 15 * 21 / 30 = 10.5 rounds to 11, giving 21 * 14 + 11 =
  // 305. The largest remainder, 29, becomes 20, so the days stay below a full month.
  days = Internal::StajU::roundr(days * 21 / 30.0);
  return EncodeStaj(skOsig, years, months, days, hours);
}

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
  // Whole calendar months are counted directly, and what is left at each end becomes the head and
  // the tail. 15 January to 10 March gives February as 1 month, a head of 17 days and a tail of
  // 10, so 1 month and 27 days by calendar. A span inside one month that does not fill it is a
  // head alone.
  if (!sameMonth || (f.day() == 1 && t.day() == t.daysInMonth())) {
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
    // With no whole month between the ends, first lies after last. 15 December to 10 January gives
    // first January and last December of the year before, so neither branch runs and months stays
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
    const auto part = [&](QDate a, QDate b) {
      if (!a.isValid())
        return;
      const int w = Internal::StajU::workDaysOf(workDays, a, b);
      const QDate monthStart(a.year(), a.month(), 1);
      const int whole = Internal::StajU::workDaysOf(workDays, monthStart, monthStart.addDays(a.daysInMonth() - 1));
      // A part holding all the working days of its month counts as a month, even if days off at
      // its edge are missing.
      if (w == whole)
        ++months;
      else
        rest += w;
    };
    part(headFrom, headTo);
    part(tailFrom, tailTo);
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
