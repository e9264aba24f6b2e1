/*
 * Checks ExportTablesToSpreadsheet by exporting small in-memory tables to real .xlsx and .ods
 * files and reading those files back. Each test fills its data sets, may change fixture fields
 * that shape the request, and calls run(), which returns the written path. The fixture sends
 * output to a temporary folder and replaces the opening of the finished file with a hook that
 * records the path. Results are then read from cells, raw content.xml or the lines LibreOffice
 * shows, and messages to the user from QuietProcessingMessage.
 */
#include "ExcelExportU.h"
#include "GlobalUFiles.h"
#include "LibreOfficeRead.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorWorkbook.h"
#include "QuietTest.h"
#include "SpreadsheetReadBack.h"
#include "TestSupport.h"

#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace ExcelExportUTest {

QString S(const char* text) { return QString::fromUtf8(text); }

// Town, Count, Rate and a hidden ID.
std::unique_ptr<MemDataSet> towns(int rows = 3)
{
  auto ds = std::make_unique<MemDataSet>();
  // The hidden field still takes index 0, so Town is field(1) here but lands in column A of the
  // sheet, Count in B and Rate in C.
  ds->addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
  ds->addField(QStringLiteral("Town"), FieldType::String, 100)->setDisplayLabel(S("Град"));
  ds->addField(QStringLiteral("Count"), FieldType::Integer)->setDisplayLabel(S("Брой"));
  Field* rate = ds->addField(QStringLiteral("Rate"), FieldType::Float);
  rate->setDisplayLabel(S("Ставка"));
  rate->displayFormat = QStringLiteral("0.000");
  ds->open();
  // Only three records are listed and the loop below indexes them unchecked, so rows must not
  // exceed 3.
  const std::vector<std::tuple<const char*, int, double>> values{{"Русе", 7, 1.25}, {"Варна", 15, 2.5}, {"Бургас", 4, 0.75}};
  for (int i = 0; i < rows; ++i) {
    ds->append();
    ds->field(0)->setAsInteger(i + 1);
    ds->field(1)->setAsString(S(std::get<0>(values[size_t(i)])));
    ds->field(2)->setAsInteger(std::get<1>(values[size_t(i)]));
    ds->field(3)->setAsFloat(std::get<2>(values[size_t(i)]));
    ds->post();
  }
  return ds;
}

// Holds the settings that run() copies into each request. A test changes them before calling
// run(), since later changes don't reach a request already made.
class GridSpreadsheetExport : public QuietTest {
protected:
  void SetUp() override
  {
    QuietTest::SetUp();
    folder = TestSupport::newTempFolder(QStringLiteral("export"));
    SetExportFolder(folder);
    // The hook captures this and reads desktopOpens when it is called, so a test can still switch
    // the outcome after SetUp. It turns the URL back into a local path, which makes entries in
    // opened comparable with what run() returns.
    SetOpenUrlHook([this](const QString& url) {
      opened << QUrl(url).toLocalFile();
      return desktopOpens;
    });
  }
  void TearDown() override
  {
    // The hook points into this fixture object, so it has to be removed before the object is
    // destroyed; a later export would otherwise call into a dead test.
    SetOpenUrlHook(nullptr);
    SetExportFolder(QString());
    QuietTest::TearDown();
  }
  QString run(const QList<DataSet*>& tables, SpreadsheetTarget target = SpreadsheetTarget::Excel,
              const QString& settings = QString(), bool sheetPerTable = false, const QStringList& before = {},
              const QStringList& after = {})
  {
    SpreadsheetExportRequest request;
    request.stopRequested = stopRequested;
    request.tables = tables;
    request.target = target;
    request.exportSettings = settings;
    request.sheetPerTable = sheetPerTable;
    request.linesBefore = before;
    request.linesAfter = after;
    request.bufferCells = bufferCells;
    return ExportTablesToSpreadsheet(request);
  }
  int bufferCells = SpreadsheetBufferCells;
  QString folder;
  QStringList opened;
  bool desktopOpens = true;
  std::function<bool()> stopRequested;
};

TEST_F(GridSpreadsheetExport, XlsxHoldsCaptionsValuesFormatsAndSums)
{
  auto ds = towns();
  // Puts the cursor on a known record, so that the recNo() check after the export shows the
  // position was restored and not left wherever the reading loop ended.
  ds->last();
  const QString path = run({ds.get()});
  // The number in the name depends on what the folder already holds. Each test gets a new folder,
  // so its first export ends in _1.
  EXPECT_EQ(path, folder + S("/Експорт_1.xlsx"));
  EXPECT_EQ(opened, QStringList{path});
  EXPECT_EQ(ds->recNo(), 3);
  EXPECT_FALSE(ds->controlsDisabled());
  const auto book = SpreadsheetReadBack::readXlsx(path);
  ASSERT_TRUE(book.ok);
  // value() gives a default cell for a missing reference, so an empty value here can mean either a
  // blank cell or no cell at all.
  const auto cell = [&](const char* ref) { return book.cells.value(S("Sheet1!") + QLatin1String(ref)); };
  const char* captions[] = {"Град", "Брой", "Ставка"};
  const char* refs[] = {"A1", "B1", "C1"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cell(refs[i]).value, S(captions[i]));
    EXPECT_TRUE(cell(refs[i]).bold);
    EXPECT_EQ(cell(refs[i]).align, QStringLiteral("center"));
    EXPECT_EQ(cell(refs[i]).fill, QStringLiteral("FFFFCC00"));
  }
  EXPECT_EQ(cell("A2").value, S("Русе"));
  EXPECT_EQ(cell("B2").kind, QStringLiteral("int"));
  EXPECT_EQ(cell("B2").value, QStringLiteral("7"));
  EXPECT_EQ(cell("C2").value, QStringLiteral("1.25"));
  EXPECT_EQ(cell("C2").format, QStringLiteral("0.000"));
  // The caption is row 1 and the three records are rows 2 to 4, so the sums stand in row 5. Town
  // is text and has no sum, yet its cell in that row is still filled grey.
  EXPECT_EQ(cell("B5").value, QStringLiteral("=SUM(B2:B4)"));
  EXPECT_EQ(cell("C5").value, QStringLiteral("=SUM(C2:C4)"));
  EXPECT_TRUE(cell("A5").value.isEmpty());
  for (const char* ref : {"A5", "B5", "C5"})
    EXPECT_EQ(cell(ref).fill, QStringLiteral("FFDCDCDC")) << ref;
  EXPECT_EQ(book.columnFormats.value(S("Sheet1!A")), QStringLiteral("@"));
  // The integer column carries the text format although B2 itself is stored as a number. That is
  // why the sum still counts it: 7 + 15 + 4 gives the 26 expected below.
  EXPECT_EQ(book.columnFormats.value(S("Sheet1!B")), QStringLiteral("@"));
  EXPECT_EQ(book.columnFormats.value(S("Sheet1!C")), QStringLiteral("0.000"));
  // What a spreadsheet program shows of it without computing: the values in
  // their formats (the counts in the text-formatted column as written) and
  // the sums.
  EXPECT_EQ(LibreOfficeRead::sheetLines(path, folder),
            (QStringList{S("\"Град\",\"Брой\",\"Ставка\""), S("\"Русе\",\"7\",1.250"), S("\"Варна\",\"15\",2.500"),
                         S("\"Бургас\",\"4\",0.750"), S(",26,4.500")}));
  // A second export never replaces the first.
  EXPECT_EQ(run({ds.get()}), folder + S("/Експорт_2.xlsx"));
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(GridSpreadsheetExport, SumRowOnlyWhenAllowedAndMoreThanOneRecord)
{
  struct Case {
    int rows;
    const char* settings;
    bool sum;
  };
  for (const Case& c : {Case{3, "", true}, Case{3, "SumRowOnExport=0", false}, Case{1, "", false}}) {
    auto ds = towns(c.rows);
    const auto book = SpreadsheetReadBack::readXlsx(run({ds.get()}, SpreadsheetTarget::Excel, S(c.settings)));
    // One caption row plus the records put the sum at rows + 2: B5 for three records, B3 for one.
    // The check asks whether the cell exists, as an empty value would not tell the cases apart.
    const QString sumRef = QStringLiteral("Sheet1!B%1").arg(c.rows + 2);
    EXPECT_EQ(book.cells.contains(sumRef), c.sum) << c.rows << c.settings;
  }
}

TEST_F(GridSpreadsheetExport, TablesOnOneSheetOrEachOnItsOwnWithLinesAround)
{
  auto a = towns();
  auto b = towns(2);
  // Expected rows: the line before in 1, the first table's caption in 2, records in 3 to 5 and sum
  // in 6, a blank row 7, the second caption in 8, records in 9 and 10 and sum in 11, then the
  // lines after in 12 and 13.
  const auto one = SpreadsheetReadBack::readXlsx(run({a.get(), b.get()}, SpreadsheetTarget::Excel, QString(), false, {S("Горе")},
                                                          {S("Долу 1"), S("Долу 2")}));
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(one.sheets.size(), 1);
  const auto v = [&](const QString& ref) { return one.cells.value(S("Sheet1!") + ref).value; };
  EXPECT_EQ(v(QStringLiteral("A1")), S("Горе"));
  EXPECT_EQ(v(QStringLiteral("A2")), S("Град"));
  EXPECT_EQ(v(QStringLiteral("B6")), QStringLiteral("=SUM(B3:B5)"));
  EXPECT_TRUE(v(QStringLiteral("A7")).isEmpty());
  EXPECT_EQ(v(QStringLiteral("A8")), S("Град"));
  EXPECT_EQ(v(QStringLiteral("B11")), QStringLiteral("=SUM(B9:B10)"));
  EXPECT_EQ(v(QStringLiteral("A12")), S("Долу 1"));
  EXPECT_EQ(v(QStringLiteral("A13")), S("Долу 2"));

  // With a sheet for each table the row count starts again, so the second table's two records are
  // in rows 2 and 3 and its sum in row 4.
  const auto two = SpreadsheetReadBack::readXlsx(run({a.get(), b.get()}, SpreadsheetTarget::Excel, QString(), true));
  EXPECT_EQ(two.sheets, (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}));
  EXPECT_EQ(two.cells.value(S("Sheet2!A1")).value, S("Град"));
  EXPECT_EQ(two.cells.value(S("Sheet2!B4")).value, QStringLiteral("=SUM(B2:B3)"));
}

TEST_F(GridSpreadsheetExport, HyperlinkTextsBecomeLinkFormulas)
{
  auto ds = towns(1);
  ds->first();
  ds->edit();
  ds->field(1)->setAsString(QStringLiteral("=HYPERLINK(\"https://example.org\")"));
  ds->post();
  const auto book = SpreadsheetReadBack::readXlsx(run({ds.get()}));
  const auto a2 = book.cells.value(S("Sheet1!A2"));
  EXPECT_EQ(a2.kind, QStringLiteral("formula"));
  EXPECT_EQ(a2.value, QStringLiteral("=HYPERLINK(\"https://example.org\")"));
  EXPECT_TRUE(a2.underline);
  EXPECT_EQ(a2.color, QStringLiteral("FF0563C1"));
}

TEST_F(GridSpreadsheetExport, OdsHoldsTheSameValuesWithCalcFormats)
{
  auto dated = std::make_unique<MemDataSet>();
  dated->addField(QStringLiteral("Day"), FieldType::DateTime);
  dated->open();
  for (const QDateTime& d : {QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 2), QTime(0, 0))}) {
    dated->append();
    dated->field(0)->setAsDateTime(d);
    dated->post();
  }
  // The temporary returned by towns() lives until the end of this whole statement, so the raw
  // pointer stays valid while run() works.
  const QString path = run({towns().get(), dated.get()}, SpreadsheetTarget::Calc);
  EXPECT_EQ(path, folder + S("/Експорт_1.ods"));
  const QString content = QString::fromUtf8(SpreadsheetReadBack::zipPart(path, "content.xml"));
  EXPECT_TRUE(content.contains(QStringLiteral("office:value-type=\"float\" office:value=\"7\"")));
  EXPECT_TRUE(content.contains(QStringLiteral("office:value-type=\"float\" office:value=\"1.25\"")));
  EXPECT_TRUE(content.contains(S("<text:p>Русе</text:p>")));
  EXPECT_TRUE(content.contains(QStringLiteral("table:formula=\"of:=SUM([.B2:.B4])\"")));
  EXPECT_TRUE(content.contains(QStringLiteral("office:date-value=\"2024-03-01T00:00:00\"")));
  // Date-time without a time: a date format; the integer column has no data style.
  EXPECT_TRUE(content.contains(QStringLiteral("<number:day number:style=\"long\"/><number:text>.</number:text>"
                                              "<number:month number:style=\"long\"/><number:text>.</number:text>"
                                              "<number:year number:style=\"long\"/></number:date-style>")));
  EXPECT_FALSE(content.contains(QStringLiteral("<number:hours")));
  EXPECT_EQ(content.count(QStringLiteral("<number:number number:decimal-places=\"3\"")), 2); // data and sum of Rate
  // Counts number styles of any kind. Equal to the count above, it proves that the two
  // three-decimal styles are the only ones, so the integer column added none.
  EXPECT_EQ(content.count(QStringLiteral("<number:number ")), 2);
  // What a spreadsheet program shows of it: the same values, the sums it
  // computes and the days as dates.
  EXPECT_EQ(LibreOfficeRead::sheetLines(path, folder),
            (QStringList{S("\"Град\",\"Брой\",\"Ставка\""), S("\"Русе\",7,1.250"), S("\"Варна\",15,2.500"),
                         S("\"Бургас\",4,0.750"), S(",26,4.500"), S(",,"), S("\"Day\",,"), S("01.03.2024,,"),
                         S("02.03.2024,,")}));
}

TEST_F(GridSpreadsheetExport, AFileThatCannotBeOpenedGivesTheStartUpMessage)
{
  auto ds = towns();
  // Makes the hook report that the file could not be opened. The file itself must still be
  // written, and the message names the program that was asked for.
  desktopOpens = false;
  const QString path = run({ds.get()});
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Грешка в инициализацията на MS EXCEL!")));
  // Emptied so that the Calc text can only come from the second run.
  QuietProcessingMessage.clear();
  run({ds.get()}, SpreadsheetTarget::Calc);
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Грешка в инициализацията на OpenOffice Calc!")));
}

// The block is the export's, set here to 15 000 cells so that the table is
// quick to fill and write; the program's own is SpreadsheetBufferCells.
TEST_F(GridSpreadsheetExport, ALargeTableAsksAboutBufferingAndIsWrittenWhole)
{
  EXPECT_EQ(SpreadsheetExportRequest().bufferCells, 1500000);
  // 15 columns: 1 000 rows fit one block of 15 000 cells, the caption row
  // and 1 000 records do not.
  constexpr int Columns = 15;
  constexpr int Records = 1000;
  // 1 001 rows of 15 columns make 15 015 cells, just over this block, so the table has to be
  // written in more than one piece.
  bufferCells = 15000;
  auto ds = std::make_unique<MemDataSet>();
  for (int c = 0; c < Columns; ++c)
    ds->addField(QStringLiteral("F%1").arg(c), FieldType::Integer);
  ds->open();
  for (int r = 0; r < Records; ++r) {
    ds->append();
    for (int c = 0; c < Columns; ++c)
      ds->field(c)->setAsInteger(r + c);
    ds->post();
  }
  // The sum row is switched off so that the last row is the last record: one caption plus 1 000
  // records gives row 1 001.
  const QString path = run({ds.get()}, SpreadsheetTarget::Excel, QStringLiteral("SumRowOnExport=0"));
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Обемът на данните, които искате да експортирате е голям!")));
  QorWorkbook book;
  ASSERT_EQ(book.open(path, QorWorkbook::Format::Xlsx), QorWorkbook::Status::Ok);
  QorWorkbookSheet sheet;
  ASSERT_EQ(book.readSheet(QStringLiteral("Sheet1"), sheet), QorWorkbook::Status::Ok);
  EXPECT_EQ(sheet.lastRow(), Records + 1);
  // Rows and columns count from 1 here, while the fill loops count from 0. The bottom right cell
  // holds r + c for r = 999 and c = 14, that is 1013, which shows that the tail after the first
  // block arrived in place.
  EXPECT_EQ(sheet.cellText(Records + 1, Columns), QString::number(Records - 1 + Columns - 1));
}

TEST_F(GridSpreadsheetExport, TheUsersStopKeepsWhatWasWrittenInBothKinds)
{
  auto first = towns();
  auto second = towns();
  int asked = 0;
  // Stops before the second record of the first table.
  stopRequested = [&asked] { return ++asked > 1; };
  // The first question is answered no and every later one yes, so one record of the first table
  // gets through and none of the second.
  const QString xlsx = run({first.get(), second.get()});
  const SpreadsheetReadBack::Book book = SpreadsheetReadBack::readXlsx(xlsx);
  ASSERT_TRUE(book.ok);
  EXPECT_EQ(book.cells.value(QStringLiteral("Sheet1!A2")).value, S("Русе"));
  // Row 3 may be missing or present but blank; both pass, as long as the second record was not
  // written there.
  EXPECT_FALSE(book.cells.contains(QStringLiteral("Sheet1!A3")) && !book.cells.value(QStringLiteral("Sheet1!A3")).value.isEmpty());
  EXPECT_EQ(book.cells.value(QStringLiteral("Sheet1!A4")).value, S("Процесът е прекъснат!"));
  EXPECT_EQ(book.cells.value(QStringLiteral("Sheet1!A6")).value, S("Град")) << "the next table: its caption row only";
  EXPECT_FALSE(book.cells.contains(QStringLiteral("Sheet1!A7")) && !book.cells.value(QStringLiteral("Sheet1!A7")).value.isEmpty());
  EXPECT_EQ(opened, QStringList{xlsx});

  // The counter must start again, or the Calc run would be stopped before its first record. The
  // list is emptied so that it holds only the file of that run.
  asked = 0;
  opened.clear();
  try {
    run({first.get(), second.get()}, SpreadsheetTarget::Calc);
    ADD_FAILURE() << "an .ods export raises the stop";
  } catch (const EQorException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Процесът е прекъснат от потребителя!"));
  }
  // As run() throws, it returns no path, and the hook's record is the only way to find the file.
  // The assertion also guards the first() call below.
  ASSERT_EQ(opened.size(), 1) << "what was written is opened before the stop is raised";
  const QString content = QString::fromUtf8(SpreadsheetReadBack::zipPart(opened.first(), "content.xml"));
  EXPECT_TRUE(content.contains(S("Русе")));
  EXPECT_FALSE(content.contains(S("Варна")));
  // Filling the table left the cursor on the third record, and it has to be restored even when the
  // export ends with an exception.
  EXPECT_EQ(first->recNo(), 3) << "the data set is back on its record";
}

} // namespace ExcelExportUTest
