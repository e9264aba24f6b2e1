#pragma once
// A one-row table whose date-time field Moment holds 29.03.2026 03:30, a
// wall-clock time the local clock skips in Europe/Sofia (the tests' zone,
// whose clocks went from 03:00 to 04:00 that night), under a display format.

#include "MemDataSet.h"

#include <QDate>

namespace SkippedTimeTable {

inline void fill(MemDataSet& table, const QString& displayFormat)
{
  Field* moment = table.addField(QStringLiteral("Moment"), FieldType::DateTime);
  moment->displayFormat = displayFormat;
  table.open();
  table.append();
  // By its day number: a QDateTime of a skipped local time is not that time.
  moment->setAsDayNumber(double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 29))) + 3.5 / 24);
  table.post();
}

} // namespace SkippedTimeTable
