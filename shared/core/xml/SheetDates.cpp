/*
 * Converts between wall-clock dates and the forms spreadsheet cells hold: serial numbers and
 * fallback text for .xlsx, ISO text for .ods. Both serial directions count days from 30.12.1899
 * and shift by one before March 1900, so the two shifts must change together.
 */
#include "SheetDates.h"

#include "DataSetField.h"
#include "GlobalUFormat.h"

#include <cmath>

namespace Internal::SheetDatesImpl {

constexpr double kMsPerDay = 86400000.0;
// 31.12.9999, the last day a spreadsheet program shows.
constexpr double kLastSerial = 2958465.0;
// The day number of 1.1.1904, serial 0 of the 1904 system.
constexpr double kFirstOf1904 = 1462.0;
// The day number of 1.1.1900 and of 1.3.1900 (from 30.12.1899).
constexpr qint64 kFirstOf1900 = 2;
constexpr qint64 kFirstOfMarch1900 = 61;

} // namespace Internal::SheetDatesImpl

std::optional<double> SheetSerialOf(const QDateTime& wallClock)
{
  using namespace Internal::SheetDatesImpl;
  if (!wallClock.isValid())
    return std::nullopt;
  const qint64 day = QDate(1899, 12, 30).daysTo(wallClock.date());
  const double fraction = wallClock.time().msecsSinceStartOfDay() / kMsPerDay;
  // Only the day is compared, so any time on 31.12.9999 still passes.
  if (day < kFirstOf1900 || double(day) > kLastSerial)
    return std::nullopt;
  // 28.2.1900 is day 60 and gives 59; 1.3.1900 is day 61 and gives 61, so 60 is never given.
  return double(day < kFirstOfMarch1900 ? day - 1 : day) + fraction;
}

QDateTime DateTimeOfSheetSerial(double serial, bool date1904)
{
  using namespace Internal::SheetDatesImpl;
  // Written as a negation so that NaN fails too. The + 1 admits times within the last day.
  if (!(serial >= 0) || serial >= (date1904 ? kLastSerial - kFirstOf1904 : kLastSerial) + 1)
    return QDateTime();
  qint64 day = qint64(std::floor(serial));
  qint64 ms = std::llround((serial - double(day)) * kMsPerDay);
  // Rounding can reach a full day, which QTime cannot hold: 1.999999999999 becomes day 2, 0 ms.
  if (ms >= qint64(kMsPerDay)) {
    ++day;
    ms -= qint64(kMsPerDay);
  }
  if (date1904)
    return WallClockDateTime(QDate(1904, 1, 1).addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
  // Serial 0 is day 0; serials 1 to 59 are a day later than their day
  // numbers; 60, the day that never was, is taken as 28.2.1900.
  const qint64 dayNumber = day >= 1 && day < 60 ? day + 1 : day;
  return WallClockDateTime(QDate(1899, 12, 30).addDays(dayNumber), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString SheetTextOfDateTime(const QDateTime& wallClock)
{
  const QTime time = wallClock.time();
  return FormatDateTime(time == QTime(0, 0) ? QStringLiteral("ddddd")
                        : time.msec()       ? QStringLiteral("ddddd hh:nn:ss.zzz")
                                            : QStringLiteral("c"),
                        wallClock);
}

QString OdsDateValue(const QDateTime& wallClock)
{
  return wallClock.toString(wallClock.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                    : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString OdsTimeValue(const QTime& time)
{
  // The quoted letters are copied as they stand: 09:05:07 gives "PT09H05M07S".
  return time.toString(time.msec() ? QStringLiteral("'PT'HH'H'mm'M'ss.zzz'S'") : QStringLiteral("'PT'HH'H'mm'M'ss'S'"));
}
