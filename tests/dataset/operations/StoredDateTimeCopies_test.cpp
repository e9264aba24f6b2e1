// The operations that copy values (Fields, the grouping's Group By, Min and
// Max) give back every stored date and date-time in a zone whose local clock
// skips it.
#include "GravikExports.h"
#include "MemDataSet.h"
#include "StoredDateTimes.h"

#include <gtest/gtest.h>

namespace StoredDateTimeCopiesTest {

using StoredDateTimes::ZoneScope;

// Runs each test once per zone that the instantiation at the end supplies.
class StoredDateTimeCopies : public ::testing::TestWithParam<StoredDateTimes::Zone> {};

TEST_P(StoredDateTimeCopies, FieldsCopiesEveryValue)
{
  // Declared before the data sets, so the zone is already in force when they are filled and still
  // is when they are destroyed.
  ZoneScope zone(GetParam().tz);
  MemDataSet source, destination;
  StoredDateTimes::fill(source);
  FillDataSetBySettings(&source, nullptr,
                        QStringLiteral("<Fields OperationIdx=\"1\" Version=\"2\"><At Kind=\"1\"><Propertys/></At>"
                                       "<Day Kind=\"1\"><Propertys/></Day></Fields>"),
                        &destination, nullptr, false);
  StoredDateTimes::expectStored(destination);
}

TEST_P(StoredDateTimeCopies, TheGroupingKeepsEveryValueAsKeyMinimumAndMaximum)
{
  ZoneScope zone(GetParam().tz);
  // The five settings put At and Day each through the three roles: with At as Min or Max, Day is
  // the key, and the other way round.
  for (const char* fields : {"At=\"Group By\" Day=\"Group By\"", "Day=\"Group By\" At=\"Min\"",
                             "Day=\"Group By\" At=\"Max\"", "At=\"Group By\" Day=\"Min\"",
                             "At=\"Group By\" Day=\"Max\""}) {
    SCOPED_TRACE(fields);
    // A new pair per setting, so a value left by the previous round cannot hide a lost one.
    MemDataSet source, destination;
    StoredDateTimes::fill(source);
    FillDataSetByGroupSettings(
        &source,
        QStringLiteral("<GroupBy OperationIdx=\"2\" Version=\"3\"><GroupFields %1/></GroupBy>").arg(QLatin1String(fields)),
        &destination, nullptr);
    // The order of the groups is left open; only the values count.
    StoredDateTimes::expectStoredInAnyOrder(destination);
  }
}

INSTANTIATE_STORED_DATE_ZONES(StoredDateTimeCopies);

} // namespace StoredDateTimeCopiesTest
