// The print engine's roads of a stored date and date-time (the grid's
// spreadsheet export in both kinds, the detail blank's table, the printed
// text) give back every stored value in a zone whose local clock skips it.
#include "DetailBlank.h"
#include "ExcelExportU.h"
#include "GlobalUFiles.h"
#include "MemDataSet.h"
#include "PrintStart.h"
#include "QuietTest.h"
#include "SpreadsheetReadBack.h"
#include "StoredDateTimes.h"
#include "TestSupport.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace StoredDateTimeRoadsTest {

using StoredDateTimes::kValueCount;
using StoredDateTimes::kValues;
using StoredDateTimes::Stored;
using StoredDateTimes::ZoneScope;

// "yyyy-MM-dd HH:mm:ss" (what openpyxl prints) or "yyyy-MM-ddTHH:mm:ss".
QString isoOf(const Stored& v, QChar between)
{
  // The date and the time are formatted apart and joined as plain text, so no QDateTime is built
  // here and the zone under test cannot move the expected value.
  return v.date.toString(QStringLiteral("yyyy-MM-dd")) + between + v.time.toString(QStringLiteral("HH:mm:ss"));
}

// Each test runs once per zone, over a table filled afresh under that zone, and compares what
// comes out with texts or values taken from StoredDateTimes.
class StoredDateTimeRoads : public QuietTest, public ::testing::WithParamInterface<StoredDateTimes::Zone> {
protected:
  void SetUp() override
  {
    QuietTest::SetUp();
    // The zone is set before the table is filled, so the values are both stored and read under its
    // clock.
    zone_.emplace(GetParam().tz);
    folder = TestSupport::newTempFolder(QStringLiteral("stored-dates"));
    SetExportFolder(folder);
    SetOpenUrlHook([](const QString&) { return true; });
    StoredDateTimes::fill(table);
    // In these formats mm is the month and nn the minutes, whereas the Qt patterns for the
    // expected texts write MM for the month and mm for the minutes.
    table.fieldByName(QStringLiteral("At"))->displayFormat = QStringLiteral("dd.mm.yyyy hh:nn:ss");
    table.fieldByName(QStringLiteral("Day"))->displayFormat = QStringLiteral("dd.mm.yyyy");
  }
  void TearDown() override
  {
    // The hook and the export folder are set through free functions, not on the fixture, so they
    // are cleared here. The zone ends before the base class tears down, the reverse of SetUp.
    SetOpenUrlHook(nullptr);
    SetExportFolder(QString());
    zone_.reset();
    QuietTest::TearDown();
  }
  QString exportTo(SpreadsheetTarget target)
  {
    SpreadsheetExportRequest request;
    request.tables = {&table};
    request.target = target;
    return ExportTablesToSpreadsheet(request);
  }
  std::optional<ZoneScope> zone_;
  QString folder;
  MemDataSet table;
};

TEST_P(StoredDateTimeRoads, TheXlsxExportWritesEveryStoredValue)
{
  const SpreadsheetReadBack::Book book = SpreadsheetReadBack::readXlsx(exportTo(SpreadsheetTarget::Excel));
  ASSERT_TRUE(book.ok);
  for (int i = 0; i < kValueCount; ++i) {
    // Values start in the second row: index 0 is read from A2 and B2.
    const QString row = QString::number(i + 2);
    const SpreadsheetReadBack::Cell at = book.cells.value(QStringLiteral("Sheet1!A") + row);
    const SpreadsheetReadBack::Cell day = book.cells.value(QStringLiteral("Sheet1!B") + row);
    EXPECT_EQ(at.kind, QStringLiteral("datetime")) << i;
    EXPECT_EQ(at.value, isoOf(kValues[i], QLatin1Char(' '))) << i;
    EXPECT_EQ(day.kind, QStringLiteral("datetime")) << i;
    // A date without a time is expected as a date-time at midnight, so its text ends in 00:00:00.
    EXPECT_EQ(day.value, isoOf(Stored{kValues[i].date, QTime(0, 0)}, QLatin1Char(' '))) << i;
  }
}

TEST_P(StoredDateTimeRoads, TheOdsExportWritesEveryStoredValue)
{
  const QString content = QString::fromUtf8(SpreadsheetReadBack::zipPart(exportTo(SpreadsheetTarget::Calc), "content.xml"));
  for (const Stored& v : kValues) {
    EXPECT_TRUE(content.contains(QStringLiteral("office:date-value=\"%1\"").arg(isoOf(v, QLatin1Char('T')))))
        << isoOf(v, QLatin1Char('T')).toStdString();
    EXPECT_TRUE(content.contains(
        QStringLiteral("office:date-value=\"%1\"").arg(isoOf(Stored{v.date, QTime(0, 0)}, QLatin1Char('T')))))
        << v.date.toString().toStdString();
  }
  // contains() finds a value anywhere in the content, so the total is checked as well: two dates
  // for each row, one from At and one from Day.
  EXPECT_EQ(content.count(QStringLiteral("office:date-value=")), 2 * kValueCount) << "no value left blank";
}

TEST_P(StoredDateTimeRoads, TheDetailBlanksTableCopiesEveryStoredValue)
{
  TPrintContext context;
  TDetailBlank element(context);
  TNamedTables tables;
  tables.append({QStringLiteral("Дати"), &table});
  element.tables = &tables;
  MemDataSet detail;
  element.PrepareDetailDataSet(detail, QStringLiteral("Дати"), QString());
  StoredDateTimes::expectStored(detail);
}

TEST_P(StoredDateTimeRoads, ThePrintedTextShowsEveryStoredValue)
{
  MemDataSet params;
  params.open();
  // Only F.At.F and F.Day.F are replaced; the square brackets stay in the printed text, so the
  // expected string has them too.
  const QString description = QStringLiteral(
      "<Print><TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">[F.At.F] [F.Day.F]</TextBox></Print>");
  for (int i = 0; i < kValueCount; ++i) {
    table.setRecNo(i + 1);
    const QString text = GetPrintTextRun(&table, &params, description, {}, QString());
    EXPECT_TRUE(text.contains(QStringLiteral("[%1] [%2]")
                                  .arg(StoredDateTimes::textOf(kValues[i]),
                                       kValues[i].date.toString(QStringLiteral("dd.MM.yyyy")))))
        << i << ": " << text.toStdString();
  }
}

INSTANTIATE_STORED_DATE_ZONES(StoredDateTimeRoads);

} // namespace StoredDateTimeRoadsTest
