#pragma once
// Stored date-times that the local clock of some zone never shows, and those
// zones: a road a stored value takes must give it back exactly in each of
// them. The values are wall-clock values without a zone: 29.03.2026 03:30
// (Sofia went from 03:00 to 04:00), 15.10.2017 00:00 and 04.11.2018 00:00
// (São Paulo went from midnight to 01:00), 30.12.2011 (Apia skipped the day), 31.12.1994
// (Kiritimati skipped the day) and an ordinary control. The table holds each
// in a date-time field "At" and its date in a date field "Day", one row each,
// filled by day number: a local QDateTime of a skipped time is not that time.

#include "DataSet.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

namespace StoredDateTimes {

// Sets TZ (or unsets it for nullptr) for one test and restores it.
class ZoneScope {
public:
  explicit ZoneScope(const char* zone)
  {
    if (const char* old = std::getenv("TZ"))
      saved_ = old;
    if (zone)
      setenv("TZ", zone, 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ~ZoneScope()
  {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

private:
  std::optional<std::string> saved_;
};

struct Zone {
  const char* name;
  const char* tz;
};
inline void PrintTo(const Zone& zone, std::ostream* out) { *out << zone.tz; }

// The zones whose clocks skip one of the values.
inline const Zone kZones[] = {{"Sofia", "Europe/Sofia"},
                              {"SaoPaulo", "America/Sao_Paulo"},
                              {"Apia", "Pacific/Apia"},
                              {"Kiritimati", "Pacific/Kiritimati"}};

struct Stored {
  QDate date;
  QTime time;
};

inline const Stored kValues[] = {{QDate(2026, 3, 29), QTime(3, 30)},
                                 {QDate(2017, 10, 15), QTime(0, 0)},
                                 {QDate(2018, 11, 4), QTime(0, 0)},
                                 {QDate(2011, 12, 30), QTime(0, 0)},
                                 {QDate(1994, 12, 31), QTime(0, 0)},
                                 {QDate(2024, 6, 14), QTime(14, 45, 30)}};
constexpr int kValueCount = int(std::size(kValues));

inline double dayNumberOf(const Stored& v)
{
  return double(QDate(1899, 12, 30).daysTo(v.date)) + v.time.msecsSinceStartOfDay() / 86400000.0;
}

// "dd.MM.yyyy HH:mm:ss" of a value: the text every check compares.
inline QString textOf(const Stored& v)
{
  return v.date.toString(QStringLiteral("dd.MM.yyyy")) + v.time.toString(QStringLiteral(" HH:mm:ss"));
}
inline QString textOf(double dayNumber)
{
  const QDate date = QDate(1899, 12, 30).addDays(qint64(dayNumber));
  const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::llround((dayNumber - std::floor(dayNumber)) * 86400000.0)));
  return textOf(Stored{date, time});
}

// Adds "At" (date-time) and "Day" (date) to a closed table, opens it and
// appends a row per value.
inline void fill(MemDataSet& table)
{
  Field* at = table.addField(QStringLiteral("At"), FieldType::DateTime);
  Field* day = table.addField(QStringLiteral("Day"), FieldType::Date);
  table.open();
  for (const Stored& v : kValues) {
    table.append();
    at->setAsDayNumber(dayNumberOf(v));
    day->setAsDayNumber(std::floor(dayNumberOf(v)));
    table.post();
  }
}

// The value of a date or date-time field in row recIndex as "dd.MM.yyyy
// HH:mm:ss" of its day number; "Null" for Null.
inline QString storedText(const DataSet& table, int recIndex, const QString& field)
{
  const Field* f = table.fieldByName(field);
  if (!table.valueAt(recIndex, f).isValid())
    return QStringLiteral("Null");
  return textOf(table.dayNumberAt(recIndex, f));
}

// Each row of the table holds the values in their order: "At" each value,
// "Day" its date.
inline void expectStored(const DataSet& table)
{
  ASSERT_EQ(table.recordCount(), kValueCount);
  for (int i = 0; i < kValueCount; ++i) {
    EXPECT_EQ(storedText(table, i, QStringLiteral("At")), textOf(kValues[i])) << "row " << i;
    EXPECT_EQ(storedText(table, i, QStringLiteral("Day")), textOf(Stored{kValues[i].date, QTime(0, 0)}))
        << "row " << i;
  }
}

// The same, in any order of the rows (a grouping orders its groups).
inline void expectStoredInAnyOrder(const DataSet& table)
{
  ASSERT_EQ(table.recordCount(), kValueCount);
  QStringList expected, got;
  for (int i = 0; i < kValueCount; ++i) {
    expected << textOf(kValues[i]) + QStringLiteral(" | ") + textOf(Stored{kValues[i].date, QTime(0, 0)});
    got << storedText(table, i, QStringLiteral("At")) + QStringLiteral(" | ") + storedText(table, i, QStringLiteral("Day"));
  }
  expected.sort();
  got.sort();
  EXPECT_EQ(got, expected);
}

inline std::string zoneName(const ::testing::TestParamInfo<Zone>& info) { return info.param.name; }

} // namespace StoredDateTimes

// A test suite over the zones: INSTANTIATE_STORED_DATE_ZONES(Suite).
#define INSTANTIATE_STORED_DATE_ZONES(suite)                                                                      \
  INSTANTIATE_TEST_SUITE_P(Zones, suite, ::testing::ValuesIn(StoredDateTimes::kZones), StoredDateTimes::zoneName)
