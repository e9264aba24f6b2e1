/*
 * Checks the import of spreadsheet sheets into a data set and, below that, the reader that turns
 * .xlsx and .ods cells into text. The files are built from raw XML by WorkbookFixture, so a test
 * controls exactly which markup the reader meets. The SheetImport tests run once for each format
 * over equivalent sheets and mostly expect equal results; the format chooses the import function.
 * The Workbook tests call the reader directly: open a book, read a sheet by name, then ask for
 * cell texts by row and column, counted from 1.
 */
#include "GlobalDBUImport.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorWorkbook.h"
#include "WorkbookFixture.h"

#include <QFile>

#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace {

using Format = QorWorkbook::Format;

// The same sheet in both formats:
//   row 1: Име | Сума | Бележка
//   row 2: Иван | 12.5 | x
//   row 3: Мария | 3 | (Boolean true / "ДА") | extra
//   row 4: empty
//   row 5: край
QString sheetFile(Format format)
{
  if (format == Format::Xlsx) {
    // Cells with t="s" hold an index into the string list at the end: 0 is the first header and 4
    // the text of row 5. String 1 is split into two runs that must be joined, and string 2 has a
    // phonetic part that must not show up in the text. C2 has a formula, whose stored result x is
    // what counts. Row 4 has only a styled cell without a value, so it reads as empty.
    return WorkbookFixture::xlsx(
        {{QStringLiteral("Празен"), QString()},
         {QStringLiteral("Данни"),
          QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                         "<c r=\"C1\" t=\"inlineStr\"><is><t>Бележка</t></is></c></row>"
                         "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>12.5</v></c>"
                         "<c r=\"C2\" t=\"str\"><f>LOWER(\"X\")</f><v>x</v></c></row>"
                         "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>3</v></c><c r=\"B3\" s=\"1\"><v>3</v></c>"
                         "<c r=\"C3\" t=\"b\"><v>1</v></c><c r=\"D3\" t=\"inlineStr\"><is><t>extra</t></is></c></row>"
                         "<row r=\"4\" ht=\"20\"><c r=\"B4\" s=\"2\"/></row>"
                         "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>4</v></c></row>")}},
        {QStringLiteral("<t>Име</t>"), QStringLiteral("<r><t>Су</t></r><r><t>ма</t></r>"),
         QStringLiteral("<t>Иван</t><rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh>"), QStringLiteral("<t>Мария</t>"),
         QStringLiteral("<t>край</t>")});
  }
  // The empty sheet is one blank row repeated 1048576 times, and the data sheet ends in a long
  // repeated blank row too. Neither may count as used, so the used area still ends at row 5. The
  // first row sits in a header group and its second cell has a nested span, both of which have to
  // be read like ordinary content.
  return WorkbookFixture::ods(
      {{QStringLiteral("Празен"), QStringLiteral("<table:table-row table:number-rows-repeated=\"1048576\">"
                                                 "<table:table-cell table:number-columns-repeated=\"1024\"/>"
                                                 "</table:table-row>")},
       {QStringLiteral("Данни"),
        QStringLiteral("<table:table-column table:number-columns-repeated=\"4\"/>"
                       "<table:table-header-rows><table:table-row><table:table-cell><text:p>Име</text:p>"
                       "</table:table-cell><table:table-cell><text:p>Су<text:span>ма</text:span></text:p>"
                       "</table:table-cell><table:table-cell><text:p>Бележка</text:p></table:table-cell>"
                       "</table:table-row></table:table-header-rows>"
                       "<table:table-row><table:table-cell><text:p>Иван</text:p></table:table-cell>"
                       "<table:table-cell office:value-type=\"float\" office:value=\"12.5\"><text:p>12.5</text:p>"
                       "</table:table-cell><table:table-cell><text:p>x</text:p></table:table-cell></table:table-row>"
                       "<table:table-row><table:table-cell><text:p>Мария</text:p></table:table-cell>"
                       "<table:table-cell office:value-type=\"float\" office:value=\"3\"><text:p>3</text:p>"
                       "</table:table-cell><table:table-cell office:value-type=\"boolean\" "
                       "office:boolean-value=\"true\"><text:p>True</text:p></table:table-cell>"
                       "<table:table-cell><text:p>extra</text:p></table:table-cell></table:table-row>"
                       "<table:table-row><table:table-cell table:number-columns-repeated=\"4\"/></table:table-row>"
                       "<table:table-row><table:table-cell><text:p>край</text:p></table:table-cell>"
                       "<table:table-cell table:number-columns-repeated=\"1020\"/></table:table-row>"
                       "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
                       "table:number-columns-repeated=\"1024\"/></table:table-row>")}});
}

// Passes the same arguments to the import function of the format. Rows and columns count from 1
// and both ends of a range are included.
bool import(Format format, DataSet* ds, TQorInd* ind, const QString& file, const QString& sheet, int fromRow,
            int toRow, int fromCol, int toCol)
{
  return format == Format::Xlsx ? ImportEXCELToDataSet(ds, ind, file, sheet, fromRow, toRow, fromCol, toCol)
                                : ImportOOCalcToDataSet(ds, ind, file, sheet, fromRow, toRow, fromCol, toCol);
}

// Gives the message of the exception, or a marker text when nothing was thrown, so that a call
// which wrongly succeeds shows up clearly in a comparison.
QString messageOf(const std::function<void()>& f)
{
  try {
    f();
  } catch (const EQorException& e) {
    return e.message();
  }
  return QStringLiteral("<no exception>");
}

// Each record as "a|b|c" (Null shown as "~", an empty text as nothing).
QStringList rowsOf(DataSet& ds)
{
  QStringList rows;
  // Walks with the data set's own cursor, which is left past the last record.
  for (ds.first(); !ds.eof(); ds.next()) {
    QStringList cells;
    for (int i = 0; i < ds.fieldCount(); ++i) {
      cells << (ds.field(i)->isNull() ? QStringLiteral("~") : ds.field(i)->asString());
    }
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// Three text fields, F1 to F3, stand for the first three columns of the sheet. The file is built
// anew for each test in the format given by the parameter.
class SheetImport : public ::testing::TestWithParam<Format> {
protected:
  void SetUp() override
  {
    file = sheetFile(GetParam());
    for (int i = 1; i <= 3; ++i) {
      ds.addField(QStringLiteral("F%1").arg(i), FieldType::WideString, 40);
    }
    ds.open();
  }
  void TearDown() override { ResetSessionVariables(); }
  QString file;
  MemDataSet ds;
};

// Field n takes column n whatever the first column of the range is: the range chooses which fields
// are filled and does not shift them. With columns 2 to 3 of the blank row 4, field 1 stays Null
// and fields 2 and 3 get empty texts, hence "~||".
TEST_P(SheetImport, RowAndColumnRangesPickRowsAndFieldsByPosition)
{
  struct Case {
    int fromRow, toRow, fromCol, toCol;
    QStringList rows;
  };
  const std::vector<Case> cases = {
      // FromRow 0 reads from row 1; a ToRow above the used area stops at the last used row.
      {0, 100, 1, 10,
       {QStringLiteral("Име|Сума|Бележка"), QStringLiteral("Иван|12.5|x"), QStringLiteral("Мария|3|True"),
        QStringLiteral("||"), QStringLiteral("край||")}},
      // FromCol 2, ToCol 10 with 3 fields: fields 2 and 3 from columns 2 and 3, field 1 empty.
      {2, 3, 2, 10, {QStringLiteral("~|12.5|x"), QStringLiteral("~|3|True")}},
      // Fields outside the column range stay empty (Null); empty cells in it give empty texts.
      {3, 3, 1, 1, {QStringLiteral("Мария|~|~")}},
      {4, 4, 2, 3, {QStringLiteral("~||")}},
      // An empty range appends nothing.
      {4, 3, 1, 3, {}},
      {6, 9, 1, 3, {}},
  };
  for (const Case& c : cases) {
    // Reopening empties the memory data set, so each case compares only its own rows.
    ds.close();
    ds.open();
    // The result is true even where the range holds no rows, as in 4..3 and 6..9.
    EXPECT_TRUE(import(GetParam(), &ds, nullptr, file, QStringLiteral("Данни"), c.fromRow, c.toRow, c.fromCol,
                       c.toCol));
    EXPECT_EQ(rowsOf(ds), c.rows) << c.fromRow << ".." << c.toRow << " / " << c.fromCol << ".." << c.toCol;
    EXPECT_EQ(ds.state(), DataSetState::Browse);
  }
}

TEST_P(SheetImport, EmptySheetAppendsNothing)
{
  // The last row asked for lies far past the used area; the import must not append blank records
  // up to it.
  EXPECT_TRUE(import(GetParam(), &ds, nullptr, file, QStringLiteral("Празен"), 1, 1000000, 1, 3));
  EXPECT_EQ(ds.recordCount(), 0);
}

TEST_P(SheetImport, MissingSheetIsReported)
{
  EXPECT_EQ(messageOf([&] { import(GetParam(), &ds, nullptr, file, QStringLiteral("Няма"), 1, 10, 1, 3); }),
            QStringLiteral("Sheet \"Няма\" не е намерен"));
  EXPECT_EQ(ds.recordCount(), 0);
}

TEST_P(SheetImport, UnreadableFileIsReportedAsTheOpenFailureOfItsFormat)
{
  // The two formats report the same trouble differently: a bad .xlsx looks like a missing sheet, a
  // bad .ods like a failed start of the program.
  const QString expected = GetParam() == Format::Xlsx ? QStringLiteral("Sheet \"Данни\" не е намерен")
                                                      : QStringLiteral("Грешка в инициализацията на OpenOffice Calc!");
  const QString folder = TestSupport::newTempFolder(QStringLiteral("bad"));
  QFile text(folder + QStringLiteral("/notazip.xlsx"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Име;Сума\n");
  // Closing writes the buffered text out before the import opens the file.
  text.close();
  // A zip without the parts of a workbook.
  const QString emptyZip = WorkbookFixture::writeZip(QStringLiteral("other.zip"), {{QStringLiteral("a.txt"), QStringLiteral("a")}});
  // A zip whose sheet part is not well-formed XML.
  const QString brokenXml = GetParam() == Format::Xlsx
                                ? WorkbookFixture::xlsx({{QStringLiteral("Данни"), QStringLiteral("<row><c>")}})
                                : WorkbookFixture::ods({{QStringLiteral("Данни"), QStringLiteral("<table:table-row>")}});
  // Four ways to fail, each with the same message: not a zip at all, a zip without workbook parts,
  // a sheet with broken XML, and a file that does not exist.
  for (const QString& f : {text.fileName(), emptyZip, brokenXml, folder + QStringLiteral("/missing.ods")}) {
    EXPECT_EQ(messageOf([&] { import(GetParam(), &ds, nullptr, f, QStringLiteral("Данни"), 1, 10, 1, 3); }), expected)
        << f.toStdString();
  }
  EXPECT_EQ(ds.recordCount(), 0);
}

// The row number in the message is that of the sheet: the third row is refused, so the text says 3
// and carries the cause in quotes. Rows 1 and 2 were posted before it and stay; the refused record
// is cancelled, which leaves the data set in Browse.
TEST_P(SheetImport, RecordThatCannotBeStoredStopsWithItsCauseAndKeepsEarlierRows)
{
  ds.events.beforePost = [](DataSet& d) {
    if (d.field(0)->asString() == QStringLiteral("Мария")) {
      throw EQorException(QStringLiteral("Името е заето"));
    }
  };
  EXPECT_EQ(messageOf([&] { import(GetParam(), &ds, nullptr, file, QStringLiteral("Данни"), 1, 10, 1, 3); }),
            QStringLiteral("Ред 3: Записа не може да се запише \"Името е заето\""));
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  ds.events.beforePost = nullptr;
  EXPECT_EQ(rowsOf(ds), (QStringList{QStringLiteral("Име|Сума|Бележка"), QStringLiteral("Иван|12.5|x")}));
  // A silent abort passes on as it is.
  ds.events.beforePost = [](DataSet&) { throw EAbortQor(); };
  // This exception is not wrapped in a message with a row number. It is thrown at the first row,
  // so the count below is still the 2 records of the earlier import.
  EXPECT_THROW(import(GetParam(), &ds, nullptr, file, QStringLiteral("Данни"), 1, 10, 1, 3), EAbortQor);
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_EQ(ds.recordCount(), 2);
}

// Row 1 holds the column titles, and the second title is no number for the Float field. The whole
// record is dropped, although its Name could be stored.
TEST_P(SheetImport, ValueTheFieldCannotTakeStopsAtItsRow)
{
  MemDataSet typed;
  typed.addField(QStringLiteral("Name"), FieldType::WideString, 40);
  typed.addField(QStringLiteral("Amount"), FieldType::Float);
  typed.open();
  const QString message =
      messageOf([&] { import(GetParam(), &typed, nullptr, file, QStringLiteral("Данни"), 1, 10, 1, 2); });
  EXPECT_TRUE(message.startsWith(QStringLiteral("Ред 1: Записа не може да се запише \""))) << message.toStdString();
  EXPECT_EQ(typed.recordCount(), 0);
  // From row 2 the amounts are numbers.
  EXPECT_TRUE(import(GetParam(), &typed, nullptr, file, QStringLiteral("Данни"), 2, 3, 1, 2));
  typed.first();
  EXPECT_DOUBLE_EQ(typed.field(1)->asFloat(), 12.5);
}

// A stop is no error: the import returns true with only part of the rows stored, so the result
// alone does not tell a caller whether all rows came in.
TEST_P(SheetImport, StopByTheProgressWindowEndsEarlyWithTrue)
{
  QuietProcessing = true;
  TQorInd ind;
  ind.Start(QStringLiteral("Импорт"), QString(), 0, 0, false);
  // Runs inside the import after each post and asks for the stop at the second record. It refers
  // to the local ind, so nothing may be posted to ds after this test body ends.
  ds.events.afterPost = [&](DataSet&) {
    if (ds.recordCount() == 2) {
      ind.StopProcess();
    }
  };
  EXPECT_TRUE(import(GetParam(), &ds, &ind, file, QStringLiteral("Данни"), 0, 100, 1, 3));
  // The progress range is the rows really read: 0..100 was asked for, and 1..5 is left after
  // fitting it to the used area.
  EXPECT_EQ(ind.rangeMin(), 1);
  EXPECT_EQ(ind.rangeMax(), 5);
  ind.Stop();
  EXPECT_EQ(ds.recordCount(), 2);
}

// A sheet whose one cell a row stands in the last column is read as the
// cells it holds: the import of its last rows ends within a memory limit
// where the sheet stored out to that column would take gigabytes.
TEST_P(SheetImport, CellsInTheLastColumnAreImportedWithinMemory)
{
  // The two formats use different rows, so the last row below depends on the format as well.
  const bool xlsx = GetParam() == Format::Xlsx;
  const QString far = xlsx ? WorkbookFixture::xlsx({{QStringLiteral("Далеч"), WorkbookFixture::farColumnXlsxRows()}})
                           : WorkbookFixture::ods({{QStringLiteral("Далеч"), WorkbookFixture::farColumnOdsRows()}});
  // Guards the premise of the test: the size must come from where the cells stand, not from the
  // amount of data in the file.
  ASSERT_LT(QFile(far).size(), 8000) << "a small file";
  const int last = xlsx ? 15000 : QorWorkbookSheet::MaxRows;
  // The first limit is 1 << 30 = 1073741824 bytes, one gigabyte. The outcome comes back as bytes
  // in one string: the message, a slash, then the rows joined by semicolons.
  const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 60, [&] {
    const QString message = messageOf([&] {
      import(GetParam(), &ds, nullptr, far, QStringLiteral("Далеч"), last - 1, last + 5, 1, 3);
    });
    return (message + QLatin1Char('/') + rowsOf(ds).join(QLatin1Char(';'))).toUtf8();
  });
  ASSERT_TRUE(run.finished) << "the import ended by the memory or time limit";
  // Of the rows last - 1 to last + 5 only two exist, hence two records. Their columns 1 to 3 are
  // blank but inside the range, so they give empty texts and not Null; the filled cell in the last
  // column is outside it.
  EXPECT_EQ(QString::fromUtf8(run.output), QStringLiteral("<no exception>/||;||"));
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetImport, ::testing::Values(Format::Xlsx, Format::Ods),
                         [](const auto& info) {
                           // The format name becomes the suffix of the test name, which may hold
                           // only letters, digits and underscores.
                           return std::string(info.param == Format::Xlsx ? "Xlsx" : "Ods");
                         });

// The row is repeated twice and its first cell twice, the covered cell takes column 3, and the
// last cell lands in column 4. Inside a cell, text:s with a count of 3 gives three spaces, a tab
// element a tab, and both a line break and the start of a second paragraph a new line. The
// annotation is not part of the displayed text.
TEST(Workbook, OdsCellGivesItsDisplayedTextWithRepeatsExpanded)
{
  const QString file = WorkbookFixture::ods(
      {{QStringLiteral("Лист1"),
        QStringLiteral("<table:table-row table:number-rows-repeated=\"2\">"
                       "<table:table-cell table:number-columns-repeated=\"2\"><text:p>а<text:s text:c=\"3\"/>б"
                       "</text:p><text:p>в<text:tab/>г<text:line-break/>д</text:p></table:table-cell>"
                       "<table:covered-table-cell/><table:table-cell><office:annotation><text:p>бележка</text:p>"
                       "</office:annotation><text:p>е</text:p></table:table-cell></table:table-row>")}});
  QorWorkbook book;
  QString error;
  ASSERT_EQ(book.open(file, QorWorkbook::formatOfFile(file), &error), QorWorkbook::Status::Ok) << error.toStdString();
  EXPECT_EQ(book.sheetNames(), QStringList{QStringLiteral("Лист1")});
  QorWorkbookSheet sheet;
  ASSERT_EQ(book.readSheet(QStringLiteral("Лист1"), sheet), QorWorkbook::Status::Ok);
  EXPECT_EQ(sheet.lastRow(), 2);
  EXPECT_EQ(sheet.lastColumn(), 4);
  const QString cell = QStringLiteral("а   б\nв\tг\nд");
  for (int row = 1; row <= 2; ++row) {
    EXPECT_EQ(sheet.cellText(row, 1), cell);
    EXPECT_EQ(sheet.cellText(row, 2), cell);
    // A cell covered by a merge keeps its column but has no text; without it the next cell would
    // slide to column 3.
    EXPECT_EQ(sheet.cellText(row, 3), QString());
    EXPECT_EQ(sheet.cellText(row, 4), QStringLiteral("е"));
  }
  // An .ods sheet is found by its exact name, an .xlsx one regardless of case.
  EXPECT_EQ(book.readSheet(QStringLiteral("лист1"), sheet), QorWorkbook::Status::SheetMissing);
  const QString x = WorkbookFixture::xlsx({{QStringLiteral("Лист1"), QString()}});
  // The same book object is opened again and now reads the new file.
  ASSERT_EQ(book.open(x, QorWorkbook::formatOfFile(x)), QorWorkbook::Status::Ok);
  EXPECT_EQ(book.readSheet(QStringLiteral("лист1"), sheet), QorWorkbook::Status::Ok);
}

// The large sheet stands for 1048576 x 16384 = 17179869184 filled cells, the small one for 1000 x
// 3 = 3000. Unlike repeated blanks, repeated text cannot be skipped as unused.
TEST(Workbook, RepeatedOdsCellsBeyondTheCellLimitAreRefused)
{
  // A few bytes that would expand to every cell of the sheet.
  const QString file = WorkbookFixture::ods(
      {{QStringLiteral("Голям"), QStringLiteral("<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
                                               "table:number-columns-repeated=\"16384\"><text:p>1</text:p>"
                                               "</table:table-cell></table:table-row>")},
       {QStringLiteral("Малък"), QStringLiteral("<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell "
                                               "table:number-columns-repeated=\"3\"><text:p>1</text:p>"
                                               "</table:table-cell></table:table-row>")}});
  QorWorkbook book;
  ASSERT_EQ(book.open(file, QorWorkbook::Format::Ods), QorWorkbook::Status::Ok);
  QorWorkbookSheet sheet;
  // The refusal comes when the sheet is read, not when the book is opened, so the other sheet of
  // the same file can still be read.
  EXPECT_EQ(book.readSheet(QStringLiteral("Голям"), sheet), QorWorkbook::Status::Unreadable);
  ASSERT_EQ(book.readSheet(QStringLiteral("Малък"), sheet), QorWorkbook::Status::Ok);
  EXPECT_EQ(sheet.cellCount(), 3000);
  EXPECT_EQ(sheet.cellText(1000, 3), QStringLiteral("1"));
}

// A cell without a reference takes the column after the previous one: the first two are columns 1
// and 2, E1 jumps to 5, and the next two follow at 6 and 7. The second row has no number either
// and becomes row 2. Numbers are written in their short form, so 1.0 gives 1 and -2.50 gives -2.5,
// while an error cell keeps its text.
TEST(Workbook, XlsxNumbersGoThroughTheOneFormatterAndCellsWithoutReferenceFollowOn)
{
  const QString file = WorkbookFixture::xlsx(
      {{QStringLiteral("S"), QStringLiteral("<row><c><v>1.0</v></c><c><v>0.1</v></c><c r=\"E1\"><v>1E+20</v></c>"
                                            "<c t=\"e\"><v>#N/A</v></c><c t=\"b\"><v>0</v></c></row>"
                                            "<row><c><v>-2.50</v></c></row>")}});
  QorWorkbook book;
  ASSERT_EQ(book.open(file, QorWorkbook::Format::Xlsx), QorWorkbook::Status::Ok);
  QorWorkbookSheet sheet;
  ASSERT_EQ(book.readSheet(QStringLiteral("S"), sheet), QorWorkbook::Status::Ok);
  EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("1"));
  EXPECT_EQ(sheet.cellText(1, 2), QStringLiteral("0.1"));
  // Columns 3 and 4 were jumped over by E1, and a cell that is not in the file reads as empty.
  EXPECT_EQ(sheet.cellText(1, 3), QString());
  EXPECT_EQ(sheet.cellText(1, 5), QStringLiteral("1E20"));
  EXPECT_EQ(sheet.cellText(1, 6), QStringLiteral("#N/A"));
  EXPECT_EQ(sheet.cellText(1, 7), QStringLiteral("False"));
  EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("-2.5"));
  EXPECT_EQ(sheet.lastRow(), 2);
}

TEST(Workbook, XlsxCellsWithDateAndTimeFormatsGiveDatesAsTheOdsDoes)
{
  // Styles: 0 general, 1 built-in date (14), 2 a custom date with a locale
  // tag, 3 built-in date and time (22), 4 built-in time (21), 5 built-in
  // number (4), 6 a number format whose "d" is quoted text, 7 elapsed hours.
  const QString styles = QStringLiteral(
      "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"[$-402]dd\\.mm\\.yyyy&quot; г.&quot;\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00&quot; d&quot;\"/>"
      "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/></numFmts>"
      "<cellXfs count=\"8\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"22\"/>"
      "<xf numFmtId=\"21\"/><xf numFmtId=\"4\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/></cellXfs>");
  // The s attribute is an index from 0 into the eight cellXfs above. The whole part of a value
  // counts days and the fraction is the time of day, so 45291.5 is noon on 31.12.2023 and 0.75 is
  // 18:00.
  const QString cells = QStringLiteral(
      "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45291</v></c><c r=\"B1\" s=\"2\"><v>45291</v></c>"
      "<c r=\"C1\" s=\"3\"><v>45291.5</v></c><c r=\"D1\" s=\"3\"><v>45291</v></c><c r=\"E1\" s=\"4\"><v>0.75</v></c>"
      "<c r=\"F1\" s=\"5\"><v>1234.5</v></c><c r=\"G1\" s=\"6\"><v>12</v></c><c r=\"H1\" s=\"0\"><v>45291</v></c>"
      "<c r=\"I1\" s=\"7\"><v>0.5</v></c><c r=\"J1\" s=\"1\"><v>-3</v></c><c r=\"K1\" s=\"9\"><v>45291</v></c>"
      "<c r=\"L1\" s=\"1\"><v>59</v></c><c r=\"M1\" s=\"1\"><v>61</v></c></row>");
  struct Case {
    int column;
    const char* text;
  };
  // A date and time with no fraction shows the date alone (column 4). A negative value (10) and a
  // style index of 9, past the last style (11), fall back to the plain number. Columns 12 and 13
  // stand on both sides of day 60, the 29 February 1900 that this date system counts though it
  // never existed: 59 is 28 February and 61 is 1 March.
  const Case cases[] = {{1, "31.12.2023"},  {2, "31.12.2023"}, {3, "31.12.2023 12:00:00"}, {4, "31.12.2023"},
                        {5, "18:00:00"},    {6, "1234.5"},     {7, "12"},                  {8, "45291"},
                        {9, "12:00:00"},    {10, "-3"},        {11, "45291"},              {12, "28.02.1900"},
                        {13, "01.03.1900"}};
  QorWorkbook book;
  ASSERT_EQ(book.open(WorkbookFixture::xlsx({{QStringLiteral("S"), cells}}, {}, styles), QorWorkbook::Format::Xlsx),
            QorWorkbook::Status::Ok);
  QorWorkbookSheet sheet;
  ASSERT_EQ(book.readSheet(QStringLiteral("S"), sheet), QorWorkbook::Status::Ok);
  for (const Case& c : cases)
    EXPECT_EQ(sheet.cellText(1, c.column), QString::fromLatin1(c.text)) << "column " << c.column;

  // The 1904 date system counts from the 1st of January 1904.
  QorWorkbook book1904;
  // The last argument switches the file to the 1904 system. The same 45291 then falls 1462 days
  // later, which takes 31.12.2023 to 01.01.2028.
  ASSERT_EQ(book1904.open(WorkbookFixture::xlsx({{QStringLiteral("S"), cells}}, {}, styles, true),
                          QorWorkbook::Format::Xlsx),
            QorWorkbook::Status::Ok);
  ASSERT_EQ(book1904.readSheet(QStringLiteral("S"), sheet), QorWorkbook::Status::Ok);
  EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("01.01.2028"));

  // A Date field takes the imported cell.
  MemDataSet ds;
  ds.addField(QStringLiteral("Day"), FieldType::Date);
  ds.open();
  // Only A1 is imported. The field gets the cell as the text 31.12.2023 and has to turn it into a
  // date.
  ImportEXCELToDataSet(&ds, nullptr, WorkbookFixture::xlsx({{QStringLiteral("S"), cells}}, {}, styles),
                       QStringLiteral("S"), 1, 1, 1, 1);
  ASSERT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Day"))->asDateTime().date(), QDate(2023, 12, 31));
  // A plain TEST has no fixture whose TearDown would do this after the import.
  ResetSessionVariables();
}

} // namespace
