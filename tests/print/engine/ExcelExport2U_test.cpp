/*
 * Checks the filling of a model spreadsheet from data sets, for .xlsx and .ods alike. A test
 * writes or builds a model with placeholder texts, lets TExcelExport2 fill it with one copy of the
 * block per master record, and reads the result back through the project's own reader, a second
 * reader or the raw XML. Models that would expand too far are filled in a child process with
 * limits. The last fixture goes through a whole print run, with the chooser, stored models and the
 * opening of results. Export folder, quiet message and open hook are process-wide, so the fixtures
 * reset them.
 */
#include "../../core/TestLibBinding.h"

#include "ExcelExport2U.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "PrintStart.h"
#include "QorException.h"
#include "QorSheetModel.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"
#include "QorXmlNode.h"
#include "QuietTest.h"
#include "SpreadsheetReadBack.h"
#include "StoredDateTimes.h"
#include "TestSupport.h"
#include "WorkbookFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QUuid>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace ExcelExport2UTest {

QString S(const char* text) { return QString::fromUtf8(text); }

using Kind = TExcelExport2::Kind;

QString extensionOf(Kind kind) { return kind == Kind::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".ods"); }

// A model workbook with a first sheet "Друг" and the sheet "Справка" holding
// the given texts (row by row; an empty text leaves the cell out). Row 2 is
// bold with a border, so a copied block shows whether styles travel with it.
QString writeModel(const QString& folder, Kind kind, const QList<QStringList>& rows, const QString& name = "model")
{
  const QString path = QDir(folder).filePath(name + extensionOf(kind));
  QorSpreadsheetWriter w(kind == Kind::Xlsx ? QorSpreadsheetWriter::Format::Xlsx : QorSpreadsheetWriter::Format::Ods,
                         QStringLiteral("model"));
  EXPECT_TRUE(w.open(path));
  const int bold = w.addStyle({.bold = true, .thinBorder = true});
  w.addSheet(S("Друг"));
  // This sheet is there to show that the fill leaves the other sheets of the model alone.
  w.writeString(1, 1, S("не се пипа"));
  w.addSheet(S("Справка"));
  // The writer counts rows and columns from 1, so index r goes to row r + 1, and r == 1 is the
  // bold row 2. Skipping empty texts gives a model with truly absent cells and not cells with
  // empty text.
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isEmpty())
        w.writeString(r + 1, c + 1, rows[r][c], r == 1 ? bold : 0);
  EXPECT_TRUE(w.finish()) << w.errorText().toStdString();
  return path;
}

QorSheetModel readBack(const QString& path, const QString& sheet = S("Справка"))
{
  QorWorkbook book;
  QorSheetModel model;
  // A function that returns a value can't use ASSERT, so after a failed open the reader still runs
  // and the caller gets an empty model to compare.
  EXPECT_EQ(book.open(path, QorWorkbook::formatOfFile(path)), QorWorkbook::Status::Ok);
  EXPECT_EQ(book.readSheetModel(sheet, model), QorWorkbook::Status::Ok);
  return model;
}

// The sheet's rows as texts joined by "|" (trailing empty cells left out).
QStringList rowTexts(const QorSheetModel& model)
{
  QStringList rows;
  for (int r = 1; r <= model.rowCount(); ++r) {
    // Rows are stored with differing numbers of cells, counted from 0, while cell() counts from 1.
    QStringList cells;
    for (int c = 1; c <= int(model.rows[std::size_t(r - 1)].cells.size()); ++c)
      cells << model.cell(r, c).displayText();
    // Only empty texts are cut. A cell holding one space stays, and so does an empty row between
    // filled ones, which lets the tests tell a placeholder filled with a space from one filled
    // with nothing.
    while (!cells.isEmpty() && cells.last().isEmpty())
      cells.removeLast();
    rows << cells.join(QLatin1Char('|'));
  }
  while (!rows.isEmpty() && rows.last().isEmpty())
    rows.removeLast();
  return rows;
}

class ModelSheetFill : public QuietTest, public ::testing::WithParamInterface<Kind> {
protected:
  void SetUp() override
  {
    // The base is set up first and torn down last, so the export folder is set and reset inside
    // its scope.
    QuietTest::SetUp();
    folder = TestSupport::newTempFolder(QStringLiteral("model-fill"));
    exportFolder = QDir(folder).filePath(QStringLiteral("export"));
    SetExportFolder(exportFolder);
    master = std::make_unique<MemDataSet>();
    master->addField(QStringLiteral("Town"), FieldType::String, 50);
    master->addField(QStringLiteral("Count"), FieldType::Integer);
    master->open();
    addMaster(S("Русе"), 7);
    addMaster(S("Варна"), 15);
    params = std::make_unique<MemDataSet>();
    params->addField(QStringLiteral("Title"), FieldType::String, 50);
    params->open();
    params->append();
    params->field(0)->setAsString(S("Отчет"));
    params->post();
    items = std::make_unique<MemDataSet>();
    items->addField(QStringLiteral("Name"), FieldType::String, 50)->setDisplayLabel(S("Артикул"));
    items->addField(QStringLiteral("Pcs"), FieldType::Integer)->setDisplayLabel(S("Бр."));
    // Hidden, so the rows inserted for the table must have two columns and not three.
    items->addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
    items->open();
    addItem(S("Сол"), 2);
    addItem(S("Захар"), 10);
    // Puts the cursor on record 2, so a fill that goes through the table and doesn't return to its
    // record is noticed.
    items->first();
    items->next();
  }
  void TearDown() override
  {
    SetExportFolder(QString());
    QuietTest::TearDown();
  }
  void addMaster(const QString& town, int count)
  {
    master->append();
    master->field(0)->setAsString(town);
    master->field(1)->setAsInteger(count);
    master->post();
  }
  void addItem(const QString& name, int pcs)
  {
    items->append();
    items->field(0)->setAsString(name);
    items->field(1)->setAsInteger(pcs);
    items->field(2)->setAsInteger(items->recordCount());
    items->post();
  }
  QString model(const QList<QStringList>& rows) { return writeModel(folder, GetParam(), rows); }
  // Fills the model into "out.<ext>" in the test folder and reads it back.
  QString fill(const QString& modelPath, TExcelExport2& fill, const QString& destination = "use-default")
  {
    fill.SheetName = S("Справка");
    QString out;
    // "use-default" is only a marker for the usual out file. An empty destination is passed on as
    // it is, because the tests of the free name need it.
    const QString target =
        destination == QLatin1String("use-default") ? QDir(folder).filePath(QStringLiteral("out") + extensionOf(GetParam()))
                                                    : destination;
    fill.FillModel(master.get(), params.get(), modelPath, target, {{QStringLiteral("Items"), items.get()}},
                   [this] { ++perRecordCalls; }, out);
    return out;
  }
  QString fill(const QString& modelPath)
  {
    // The usual call needs no settings of its own; tests that set stopRequested make the object
    // themselves and use the method above.
    TExcelExport2 f;
    return fill(modelPath, f);
  }
  // The fill of the model into target (no tables) in a child process with a
  // memory limit of 1 GiB and the time limit: its output is the message the
  // fill raised, or "filled".
  TestSupport::LimitedRun fillLimited(const QString& modelPath, const QString& target, int seconds)
  {
    return TestSupport::runLimited(1LL << 30, seconds, [&] {
      TExcelExport2 f;
      f.SheetName = S("Справка");
      QString out;
      try {
        // Only the returned bytes come back from the child, so an exception is turned into its
        // message here. What the child changes in the fixture's members is not seen by the test.
        f.FillModel(master.get(), params.get(), modelPath, target, {}, {}, out);
      } catch (const EQorException& e) {
        return e.message().toUtf8();
      }
      return QByteArray("filled");
    });
  }
  QString folder;
  QString exportFolder;
  std::unique_ptr<MemDataSet> master;
  std::unique_ptr<MemDataSet> params;
  std::unique_ptr<MemDataSet> items;
  int perRecordCalls = 0;
};

// The block that is repeated is all three rows. PH is filled for the first record only, the F row
// for each one, and T_AD becomes a caption row and one row per record of the named table.
const QList<QStringList> ReportModel{
    {S("PH.Title.PH")}, {S("F.Town.F"), S("F.Count.F")}, {S("T_AD.Items.T_AD")}};

TEST_P(ModelSheetFill, EachMasterRecordFillsACopyOfTheBlockWithTableRowsInserted)
{
  const QString out = fill(model(ReportModel));
  ASSERT_EQ(out, QDir(folder).filePath(QStringLiteral("out") + extensionOf(GetParam())));
  const QorSheetModel sheet = readBack(out);
  // T_AD grows from one row to three (captions, "Сол", "Захар"), so a block of 3 rows becomes 5
  // and two master records give 10. Row 6 is the title's place in the second copy, filled with a
  // space.
  EXPECT_EQ(rowTexts(sheet), (QStringList{S("Отчет"), S("Русе|7"), S("Артикул|Бр."), S("Сол|2"), S("Захар|10"), S(" "),
                                          S("Варна|15"), S("Артикул|Бр."), S("Сол|2"), S("Захар|10")}));
  EXPECT_EQ(sheet.rowCount(), 10) << "the spare copy of the block is gone";
  // A cell that holds just one integer field must become a number and not text, both for the
  // master's count in row 2 and for the inserted "Захар" row.
  EXPECT_EQ(sheet.cell(2, 2).kind, QorSheetCell::Kind::Number);
  EXPECT_EQ(sheet.cell(5, 2).kind, QorSheetCell::Kind::Number);
  // Row 7 is row 2 of the second copy (5 + 2), so the two must have the same style. The next check
  // makes sure that a style was set at all, as two missing ones would also be equal.
  EXPECT_EQ(sheet.cell(2, 1).style, sheet.cell(7, 1).style) << "the copied block keeps the model's styles";
  EXPECT_GE(sheet.cell(7, 1).style, 0);
  EXPECT_EQ(perRecordCalls, 2);
  EXPECT_EQ(items->recNo(), 2) << "the named table is back on its record";
  // The first sheet has to come through with its one text as written.
  EXPECT_EQ(rowTexts(readBack(out, S("Друг"))), QStringList{S("не се пипа")});
  if (GetParam() == Kind::Ods) {
    // The copy keeps the document's names as written, prefixes included.
    const QString content = QString::fromUtf8(SpreadsheetReadBack::zipPart(out, "content.xml"));
    EXPECT_TRUE(content.contains(S("<office:document-content "))) << content.left(300).toStdString();
    EXPECT_TRUE(content.contains(S("<table:table table:name=\"Справка\"")));
    EXPECT_TRUE(content.contains(S("<office:automatic-styles>")));
  }
  if (GetParam() == Kind::Xlsx) {
    // Another program reads the same.
    const SpreadsheetReadBack::Book book = SpreadsheetReadBack::readXlsx(out);
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.cells.value(S("Справка!A1")).value, S("Отчет"));
    EXPECT_EQ(book.cells.value(S("Справка!B2")).kind, QStringLiteral("int"));
    // B10 is the last inserted row of the second copy. The check on A11 repeats, in another
    // reader, that no spare block is left below it.
    EXPECT_EQ(book.cells.value(S("Справка!B10")).value, QStringLiteral("10"));
    EXPECT_TRUE(book.cells.value(S("Справка!A7")).bold);
    EXPECT_FALSE(book.cells.contains(S("Справка!A11")));
  }
}

TEST_P(ModelSheetFill, AnEmptyMasterLeavesTheModelAsItWas)
{
  // With no record there is nothing to fill: the result is still written, with the placeholders as
  // they stand, and the callback isn't called.
  master->emptyTable();
  const QString out = fill(model(ReportModel));
  EXPECT_EQ(rowTexts(readBack(out)), (QStringList{S("PH.Title.PH"), S("F.Town.F|F.Count.F"), S("T_AD.Items.T_AD")}));
  EXPECT_EQ(perRecordCalls, 0);
}

TEST_P(ModelSheetFill, PlaceholdersByCaseBlockAndMissingNames)
{
  // An emptied table is still a known name: its T_D code goes away and leaves an empty cell, while
  // the code of the unknown table "Other" stays as text.
  items->emptyTable();
  const QString out = fill(model({{S("f.town.F"), S("F.Nowhere.F"), S("FF.Town.FF"), S("FH.Count.fh"), S("T_D.Items.T_D"),
                                   S("T_D.Other.T_D"), S("F.Town"), S("PF.Title.PF")}}));
  // Codes match in any letter case. FH is filled for the first record and FF and PF for the last,
  // and elsewhere they give a space. An unknown field and a code without its closing mark stay as
  // written.
  EXPECT_EQ(rowTexts(readBack(out)),
            (QStringList{S("Русе|F.Nowhere.F| |7||T_D.Other.T_D|F.Town| "), S("Варна|F.Nowhere.F|Варна| ||T_D.Other.T_D|F.Town|Отчет")}));
}

// Stored dates and date-times reach the filled sheet as they are stored in
// every zone whose local clock skips one of them: .xlsx cells hold their day
// numbers, .ods cells their ISO texts.
TEST_P(ModelSheetFill, StoredDatesAndTimesFillTheirCellsInEveryZone)
{
  // The model is written once, outside the loop, because only the data depends on the zone.
  const QString modelPath = model({{S("F.At.F"), S("F.Day.F")}});
  for (const StoredDateTimes::Zone& zone : StoredDateTimes::kZones) {
    SCOPED_TRACE(zone.name);
    // The zone is switched before the data is built, so both the making of the values and the fill
    // run under it; the scope ends with the loop's turn.
    StoredDateTimes::ZoneScope scope(zone.tz);
    auto dated = std::make_unique<MemDataSet>();
    StoredDateTimes::fill(*dated);
    master = std::move(dated);
    const QString out = fill(modelPath);
    const QorSheetModel sheet = readBack(out);
    for (int i = 0; i < StoredDateTimes::kValueCount; ++i) {
      const StoredDateTimes::Stored& v = StoredDateTimes::kValues[i];
      // The model is a single row, so the block is one row high and record i lands in sheet row i
      // + 1.
      const QorSheetCell& at = sheet.cell(i + 1, 1);
      const QorSheetCell& day = sheet.cell(i + 1, 2);
      if (GetParam() == Kind::Xlsx) {
        EXPECT_EQ(at.kind, QorSheetCell::Kind::Number) << i;
        EXPECT_DOUBLE_EQ(at.number, StoredDateTimes::dayNumberOf(v)) << i;
        EXPECT_EQ(day.kind, QorSheetCell::Kind::Number) << i;
        // The day field has no time of its own, so its number is the whole part of the date-time's
        // number.
        EXPECT_DOUBLE_EQ(day.number, std::floor(StoredDateTimes::dayNumberOf(v))) << i;
      } else {
        EXPECT_EQ(at.kind, QorSheetCell::Kind::Date) << i;
        // A value at midnight is written as a date alone; any other time follows after a "T".
        EXPECT_EQ(at.text, v.time == QTime(0, 0) ? v.date.toString(Qt::ISODate)
                                                 : v.date.toString(Qt::ISODate) + v.time.toString(QStringLiteral("'T'HH:mm:ss")))
            << i;
        EXPECT_EQ(day.kind, QorSheetCell::Kind::Date) << i;
        EXPECT_EQ(day.text, v.date.toString(Qt::ISODate)) << i;
      }
    }
    // Removed so that the next zone starts without a result and can't be checked against this
    // one's.
    QFile::remove(out);
  }
}

TEST_P(ModelSheetFill, FormulasLinksAndDatesKeepTheirKinds)
{
  auto links = std::make_unique<MemDataSet>();
  links->addField(QStringLiteral("Link"), FieldType::String, 100);
  links->addField(QStringLiteral("Day"), FieldType::Date);
  links->addField(QStringLiteral("Sum"), FieldType::String, 100);
  links->open();
  links->append();
  // A text that begins with "=" becomes a formula cell. The link formula gets the look of a link
  // besides, while the plain sum next to it shows that ordinary formulas pass too.
  links->field(0)->setAsString(QStringLiteral("=HYPERLINK(\"https://example.org\")"));
  links->field(1)->setValue(QDate(2023, 12, 31));
  links->field(2)->setAsString(QStringLiteral("=SUM(B1:B2)"));
  links->post();
  master = std::move(links);
  const QString out = fill(model({{S("F.Link.F"), S("F.Day.F"), S("F.Sum.F")}}));
  const QorSheetModel sheet = readBack(out);
  EXPECT_EQ(sheet.cell(1, 1).kind, QorSheetCell::Kind::Formula);
  EXPECT_EQ(sheet.cell(1, 3).kind, QorSheetCell::Kind::Formula);
  QorWorkbook book;
  // The second way of reading gives the shown texts, which is where the date format can be seen;
  // the model reading above gives the kinds.
  QorWorkbookSheet texts;
  ASSERT_EQ(book.open(out, QorWorkbook::formatOfFile(out)), QorWorkbook::Status::Ok);
  ASSERT_EQ(book.readSheet(S("Справка"), texts), QorWorkbook::Status::Ok);
  if (GetParam() == Kind::Xlsx) {
    EXPECT_EQ(texts.cellText(1, 2), QStringLiteral("31.12.2023")) << "a number with a date format";
    const SpreadsheetReadBack::Book read = SpreadsheetReadBack::readXlsx(out);
    ASSERT_TRUE(read.ok);
    // The link's style is checked as underline and colour, the same colour that the .ods branch
    // looks for as #0563c1.
    const SpreadsheetReadBack::Cell link = read.cells.value(S("Справка!A1"));
    EXPECT_EQ(link.kind, QStringLiteral("formula"));
    EXPECT_TRUE(link.underline);
    EXPECT_EQ(link.color, QStringLiteral("FF0563C1"));
    EXPECT_EQ(read.cells.value(S("Справка!B1")).kind, QStringLiteral("datetime"));
    EXPECT_EQ(read.cells.value(S("Справка!C1")).value, QStringLiteral("=SUM(B1:B2)"));
  } else {
    const QString content = QString::fromUtf8(SpreadsheetReadBack::zipPart(out, "content.xml"));
    // In the .ods the formulas are changed to its own notation: the "of:" prefix, ranges such as
    // [.B1:.B2], and quotes escaped because the formula stands in an attribute.
    EXPECT_TRUE(content.contains(QStringLiteral("table:formula=\"of:=HYPERLINK(&quot;https://example.org&quot;)\"")));
    EXPECT_TRUE(content.contains(QStringLiteral("office:date-value=\"2023-12-31\"")));
    EXPECT_TRUE(content.contains(QStringLiteral("table:formula=\"of:=SUM([.B1:.B2])\"")));
    EXPECT_TRUE(content.contains(QStringLiteral("fo:color=\"#0563c1\"")));
    EXPECT_TRUE(content.contains(QStringLiteral("style:text-underline-style=\"solid\"")));
  }
}

// Dates before 1.3.1900 and times to the millisecond fill their cells as
// the spreadsheet programs count them (openpyxl reads the .xlsx; the .ods
// holds the ISO texts).
TEST_P(ModelSheetFill, EarlyDatesAndMillisecondsAreKept)
{
  auto values = std::make_unique<MemDataSet>();
  values->addField(QStringLiteral("Day"), FieldType::Date);
  values->addField(QStringLiteral("At"), FieldType::DateTime);
  values->addField(QStringLiteral("Time"), FieldType::Time);
  values->addField(QStringLiteral("Rate"), FieldType::Float);
  values->open();
  values->append();
  // In the 1900 date system this day is number 1. Counting days from 30.12.1899, which fits the
  // dates from March 1900 on, would give 2 and show the wrong day.
  values->field(0)->setValue(QDate(1900, 1, 1));
  values->field(1)->setValue(WallClockDateTime(QDate(2024, 6, 15), QTime(10, 30, 15, 250)));
  values->field(2)->setValue(QTime(10, 30, 15, 250));
  values->field(3)->setAsFloat(1.5);
  values->post();
  master = std::move(values);
  const QString modelPath = model({{S("F.Day.F"), S("F.At.F"), S("F.Time.F"), S("F.Rate.F")}});
  const QString out = fill(modelPath);
  if (GetParam() == Kind::Xlsx) {
    const SpreadsheetReadBack::Book read = SpreadsheetReadBack::readXlsx(out);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.cells.value(S("Справка!A1")).value, S("1900-01-01 00:00:00"));
    // The reader prints microseconds, so 250 ms appears as .250000 here and as .250 in the .ods.
    EXPECT_EQ(read.cells.value(S("Справка!B1")).value, S("2024-06-15 10:30:15.250000"));
    EXPECT_EQ(read.cells.value(S("Справка!C1")).value, S("10:30:15.250000"));
  } else {
    const QString content = QString::fromUtf8(SpreadsheetReadBack::zipPart(out, "content.xml"));
    EXPECT_TRUE(content.contains(S("office:date-value=\"1900-01-01\""))) << content.toStdString();
    EXPECT_TRUE(content.contains(S("office:date-value=\"2024-06-15T10:30:15.250\""))) << content.toStdString();
    EXPECT_TRUE(content.contains(S("office:time-value=\"PT10H30M15.250S\""))) << content.toStdString();
  }
}

// A day the 1900 date system has no serial for is the text the spreadsheet
// writer gives it, its milliseconds included, in the filled .xlsx as in a
// written one.
TEST_P(ModelSheetFill, ADayWithoutASerialIsTheWritersText)
{
  if (GetParam() != Kind::Xlsx)
    GTEST_SKIP() << "an .ods holds every day as its ISO text";
  // The days run from the one just before number 1 to years earlier, with and without a time, and
  // the times include half a second after midnight, where only the milliseconds differ from zero.
  const QList<QDateTime> days = {
      WallClockDateTime(QDate(1899, 12, 31)), WallClockDateTime(QDate(1850, 5, 17), QTime(8, 15)),
      WallClockDateTime(QDate(1899, 1, 1), QTime(12, 30, 15, 250)),
      WallClockDateTime(QDate(1899, 1, 1), QTime(0, 0, 0, 500)), WallClockDateTime(QDate(1899, 1, 1), QTime(18, 0))};
  const QString written = QDir(folder).filePath(S("written.xlsx"));
  // The expected texts come from the writer itself: the same days go into row 1 of this file and,
  // as fields of one record, into row 1 of the filled model, so the two can be compared cell by
  // cell.
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, S("written"));
  ASSERT_TRUE(w.open(written) && w.addSheet(S("Справка")));
  auto values = std::make_unique<MemDataSet>();
  QStringList codes;
  for (int i = 0; i < days.size(); ++i) {
    ASSERT_TRUE(w.writeDateTime(1, i + 1, days[i]));
    values->addField(QStringLiteral("D%1").arg(i), FieldType::DateTime);
    // Field D0 gets the code F.D0.F in column A, D1 the next one in column B, and so on.
    codes << QStringLiteral("F.D%1.F").arg(i);
  }
  ASSERT_TRUE(w.finish()) << w.errorText().toStdString();
  values->open();
  values->append();
  for (int i = 0; i < days.size(); ++i)
    values->field(i)->setValue(days[i]);
  values->post();
  master = std::move(values);
  const QString out = fill(model({codes}));
  const SpreadsheetReadBack::Book filled = SpreadsheetReadBack::readXlsx(out);
  const SpreadsheetReadBack::Book byWriter = SpreadsheetReadBack::readXlsx(written);
  ASSERT_TRUE(filled.ok && byWriter.ok);
  // One text is checked against a fixed value, so that the two files can't agree on something
  // wrong.
  EXPECT_EQ(byWriter.cells.value(S("Справка!C1")).value, S("01.01.1899 12:30:15.250"));
  for (int i = 0; i < days.size(); ++i) {
    // The column letter is counted from 'A', which works for these five columns and on up to 26.
    const QString cell = S("Справка!%1%2").arg(QChar('A' + i)).arg(1);
    // Two missing cells would compare as equal, so the written one must first be known to hold a
    // text.
    ASSERT_FALSE(byWriter.cells.value(cell).value.isEmpty()) << cell.toStdString();
    EXPECT_EQ(filled.cells.value(cell).value, byWriter.cells.value(cell).value) << cell.toStdString();
  }
}

TEST_P(ModelSheetFill, TheUsersStopKeepsWhatWasFilledAndWarns)
{
  TExcelExport2 f;
  int asked = 0;
  // Stops after the first block's three rows have been scanned.
  f.stopRequested = [&asked] { return ++asked > 3; };
  const QString out = fill(model({{S("F.Town.F")}, {S("F.Count.F")}, {S("F.Town.F")}, {S("F.Count.F")}}), f);
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Процесът е прекъснат от потребителя")));
  // The result is still written. Of the four rows in the first block three were filled, so the
  // fourth keeps its code, and there is nothing of "Варна".
  EXPECT_EQ(rowTexts(readBack(out)), (QStringList{S("Русе"), S("7"), S("Русе"), S("F.Count.F")}))
      << "the block being filled stays, the spare copy goes";
}

TEST_P(ModelSheetFill, WithoutDestinationTheResultIsAFreeTempNameInTheExportFolder)
{
  const QString modelPath = model(ReportModel);
  TExcelExport2 first;
  const QString one = fill(modelPath, first, QString());
  TExcelExport2 second;
  // The first result is still there, so the second fill has to pass over Temp1 and take the next
  // number.
  const QString two = fill(modelPath, second, QString());
  EXPECT_EQ(one, QDir(exportFolder).filePath(QStringLiteral("Temp1") + extensionOf(GetParam())));
  EXPECT_EQ(two, QDir(exportFolder).filePath(QStringLiteral("Temp2") + extensionOf(GetParam())));
  EXPECT_EQ(rowTexts(readBack(one)), rowTexts(readBack(two)));
}

// The free name is taken when it is chosen: a file another program creates
// under it while the sheet is being filled is never replaced.
TEST_P(ModelSheetFill, AFileCreatedUnderTheFreeNameDuringTheFillIsNeverReplaced)
{
  const QString modelPath = model(ReportModel);
  const QString taken = QDir(exportFolder).filePath(QStringLiteral("Temp1") + extensionOf(GetParam()));
  bool planted = false;
  TExcelExport2 f;
  // The stop question serves here as a way into the middle of the fill: it tries to create the
  // file and then lets the fill go on.
  f.stopRequested = [&] {
    if (!planted) {
      QFile other(taken);
      // NewOnly fails when the file exists. So planting works only while the name is not yet
      // taken, and it is tried again at each question until it succeeds.
      planted = other.open(QIODevice::WriteOnly | QIODevice::NewOnly) && other.write(QByteArray("чужд")) == QByteArray("чужд").size();
    }
    return false;
  };
  const QString out = fill(modelPath, f, QString());
  ASSERT_FALSE(out.isEmpty());
  // Both outcomes are accepted. If the fill took the name first, nothing was planted and only the
  // result is checked; if the other file got there first, it must be intact and the result must
  // have another name.
  if (planted) {
    QFile other(taken);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("чужд")) << "the other program's file was replaced";
    EXPECT_NE(out, taken);
  }
  EXPECT_FALSE(rowTexts(readBack(out)).isEmpty());
}

TEST_P(ModelSheetFill, AMissingSheetOrUnreadableModelRaisesAndWritesNothing)
{
  const QString modelPath = model(ReportModel);
  const QString target = QDir(folder).filePath(QStringLiteral("never") + extensionOf(GetParam()));
  TExcelExport2 f;
  // The model can be read but has no such sheet, which must raise just as an unreadable file does.
  f.SheetName = S("Няма");
  QString out;
  EXPECT_THROW(f.FillModel(master.get(), params.get(), modelPath, target, {}, {}, out), EQorException);
  QFile broken(QDir(folder).filePath(QStringLiteral("broken") + extensionOf(GetParam())));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a zip");
  // Closed before the fill, so that the bytes are on disk when the model is opened.
  broken.close();
  f.SheetName = S("Справка");
  EXPECT_THROW(f.FillModel(master.get(), params.get(), broken.fileName(), target, {}, {}, out), EQorException);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(out.isEmpty());
}

// A model whose few bytes spell out more text than the fill may write (one
// long text repeated over a row and down the rows of an .ods; one long shared
// string named by many .xlsx cells) is refused with the model's message
// before anything is expanded or written. The fill runs in a child with a
// memory limit, so that a regression ends there.
TEST_P(ModelSheetFill, AModelSpellingOutTooMuchTextIsRefusedBeforeTheFill)
{
  // About a million characters. The .ods repeats them over 1,999,990 columns and 122 rows, some
  // 244 million cells, and 2000 cells of the .xlsx name the one shared string, which makes about 2
  // thousand million characters.
  const QString longText(1 << 20, QLatin1Char('x'));
  const QString path =
      GetParam() == Kind::Ods
          ? WorkbookFixture::ods({{S("Справка"),
                                   S("<table:table-row table:number-rows-repeated=\"122\"><table:table-cell "
                                     "table:number-columns-repeated=\"1999990\" office:value-type=\"string\"><text:p>") +
                                       longText + S("</text:p></table:table-cell></table:table-row>")}})
          : WorkbookFixture::xlsx({{S("Справка"), S("<row r=\"1\">") +
                                                    S("<c t=\"s\"><v>0</v></c>").repeated(2000) + S("</row>")}},
                                  {S("<t>") + longText + S("</t>")});
  // Guards the test itself: the file must be small, so that the refusal can't come from the size
  // of the file.
  ASSERT_LT(QFileInfo(path).size(), 8000) << "a small model";
  const QString target = QDir(folder).filePath(S("never") + extensionOf(GetParam()));
  const TestSupport::LimitedRun run = fillLimited(path, target, 30);
  // Not finished means that the child ran into the memory or time limit, so its output would say
  // nothing about a refusal.
  ASSERT_TRUE(run.finished);
  const QString message = QString::fromUtf8(run.output);
  // Only the beginning with the path and the end with the reason are compared; what stands between
  // them is left open.
  EXPECT_TRUE(message.startsWith(S("Моделът \"%1\" не може да се прочете: ").arg(QDir::toNativeSeparators(path))))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith(S("holds too much text"))) << message.toStdString();
  EXPECT_FALSE(QFileInfo::exists(target));
}

// A model whose one cell a row stands in the last column (an .ods row
// repeated over the sheet, an .xlsx of rows each with a cell "XFD1") would
// take gigabytes stored out to that column: it is refused with the model's
// message before it takes memory, and nothing is written. The fill runs in a
// child with a memory limit, so that a regression ends there.
TEST_P(ModelSheetFill, AModelOfFarColumnCellsIsRefusedBeforeTheFill)
{
  const bool xlsx = GetParam() == Kind::Xlsx;
  const QString path = xlsx ? WorkbookFixture::xlsx({{S("Справка"), WorkbookFixture::farColumnXlsxRows()}})
                            : WorkbookFixture::ods({{S("Справка"), WorkbookFixture::farColumnOdsRows()}});
  ASSERT_LT(QFileInfo(path).size(), 8000) << "a small model";
  const QString target = QDir(folder).filePath(S("never") + extensionOf(GetParam()));
  const TestSupport::LimitedRun run = fillLimited(path, target, 60);
  ASSERT_TRUE(run.finished) << "the fill ended by the memory or time limit";
  // The reason is worded per kind: the .ods one gives the sheet's name and the .xlsx one doesn't.
  EXPECT_EQ(QString::fromUtf8(run.output), S("Моделът \"%1\" не може да се прочете: %2")
                                               .arg(QDir::toNativeSeparators(path),
                                                    xlsx ? S("sheet holds too many cells") : S("sheet Справка holds too many cells")));
  EXPECT_FALSE(QFileInfo::exists(target));
}

// Shared strings count against the model's limits: a model naming more of
// them than it may hold cells (a few kilobytes of empty strings packed) is
// refused before the fill, in a child with a memory limit. Only an .xlsx
// holds shared strings.
class XlsxModelSheetFill : public ModelSheetFill {};

TEST_P(XlsxModelSheetFill, SharedStringsBeyondTheModelLimitAreRefused)
{
  // The sheet has a single cell, so the number of cells can't cause the refusal. The list of
  // strings is one longer than MaxModelCells, the smallest count that must be refused.
  const QString path = WorkbookFixture::xlsx({{S("Справка"), S("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")}},
                                             QStringList(int(QorWorkbook::MaxModelCells) + 1, QString()));
  const QString target = QDir(folder).filePath(S("never.xlsx"));
  const TestSupport::LimitedRun run = fillLimited(path, target, 60);
  ASSERT_TRUE(run.finished);
  // The message names the part that is too large and not the sheet, which shows which limit was
  // met.
  EXPECT_EQ(QString::fromUtf8(run.output), S("Моделът \"%1\" не може да се прочете: xl/sharedStrings.xml holds too many shared strings")
                                               .arg(QDir::toNativeSeparators(path)));
  EXPECT_FALSE(QFileInfo::exists(target));
}

// A link filled into a model whose content.xml declares neither "style" nor
// "fo" gives a copy whose every prefix is declared: the project's own XML
// reader takes it and the filled sheet reads back.
TEST_P(ModelSheetFill, ALinkIntoAModelDeclaringFewNamespacesGivesAWellFormedCopy)
{
  const QString path =
      GetParam() == Kind::Ods
          ? WorkbookFixture::ods({{S("Справка"), S("<table:table-row><table:table-cell office:value-type=\"string\">"
                                                   "<text:p>F.Town.F</text:p></table:table-cell></table:table-row>")}})
          : WorkbookFixture::xlsx({{S("Справка"), S("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>F.Town.F</t></is></c></row>")}},
                                  {}, S("<cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs>"));
  // The link goes into the first record only, so row 1 must be a formula with its new style and
  // row 2 the plain text "Варна" from the same placeholder.
  master->first();
  master->edit();
  master->field(0)->setAsString(S("=HYPERLINK(\"https://example.org\")"));
  master->post();
  const QString out = fill(path);
  ASSERT_FALSE(out.isEmpty());
  if (GetParam() == Kind::Ods) {
    QString error;
    const QByteArray content = SpreadsheetReadBack::zipPart(out, "content.xml");
    // The XML is parsed on its own first, so a prefix without a declaration is reported with the
    // parser's message and not just as a workbook that doesn't open.
    EXPECT_TRUE(QorXmlNode::parse(content, &error)) << error.toStdString() << "\n" << content.toStdString();
  }
  const QorSheetModel filled = readBack(out);
  EXPECT_EQ(filled.cell(1, 1).kind, QorSheetCell::Kind::Formula);
  EXPECT_EQ(filled.cell(2, 1).displayText(), S("Варна"));
}

// The stop is answered while a long model is read: nothing is filled or
// written and the user is told the process was stopped.
TEST_P(ModelSheetFill, TheStopIsAnsweredWhileTheModelIsRead)
{
  // 20000 rows make the reading long enough to be asked about stopping. The .ods gets there with a
  // repeat count and the .xlsx with rows written out.
  const QString path =
      GetParam() == Kind::Ods
          ? WorkbookFixture::ods({{S("Справка"), S("<table:table-row table:number-rows-repeated=\"20000\"><table:table-cell "
                                                   "office:value-type=\"string\"><text:p>F.Town.F</text:p></table:table-cell>"
                                                   "</table:table-row>")}})
          : WorkbookFixture::xlsx({{S("Справка"), S("<row><c r=\"A1\" t=\"inlineStr\"><is><t>F.Town.F</t></is></c></row>").repeated(20000)}});
  TExcelExport2 f;
  // Yes from the first question. Unlike a stop during the fill, which keeps a partial result, this
  // one leaves no file and an empty name, and it ends with the message and not an exception.
  f.stopRequested = [] { return true; };
  const QString target = QDir(folder).filePath(S("never") + extensionOf(GetParam()));
  f.SheetName = S("Справка");
  QString out;
  f.FillModel(master.get(), params.get(), path, target, {}, {}, out);
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Процесът е прекъснат от потребителя")));
  EXPECT_TRUE(out.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(target));
}

// Runs each test of the suite once per kind; the names make the two runs readable as Xlsx and Ods
// in the results.
INSTANTIATE_TEST_SUITE_P(Kinds, ModelSheetFill, ::testing::Values(Kind::Xlsx, Kind::Ods),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::Xlsx ? std::string("Xlsx") : std::string("Ods");
                         });
// The suite needs its own line. It doesn't take over the tests written for ModelSheetFill, so this
// adds only the shared strings test.
INSTANTIATE_TEST_SUITE_P(Kinds, XlsxModelSheetFill, ::testing::Values(Kind::Xlsx),
                         [](const ::testing::TestParamInfo<Kind>&) { return std::string("Xlsx"); });

TEST(ModelSheetFillKind, ExtensionDecidesElseTheCallersKindAndXlsIsRefused)
{
  // The extension counts before the caller's kind and in any letter case; the caller's kind is
  // used only for a name without one.
  EXPECT_EQ(TExcelExport2::KindOfModel(QStringLiteral("/a/m.XLSX"), Kind::Ods), Kind::Xlsx);
  EXPECT_EQ(TExcelExport2::KindOfModel(QStringLiteral("/a/m.ods"), Kind::Xlsx), Kind::Ods);
  EXPECT_EQ(TExcelExport2::KindOfModel(QStringLiteral("/a/m"), Kind::Ods), Kind::Ods);
  EXPECT_EQ(TOpenOfficeExport().DefaultKind, Kind::Ods);
  try {
    TExcelExport2::KindOfModel(QStringLiteral("/a/m.xls"), Kind::Xlsx);
    // Reached only if no exception came; the message check in the catch block would then be
    // skipped unnoticed.
    ADD_FAILURE() << "an .xls model is refused";
  } catch (const EQorException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Моделът трябва да е файл .xlsx или .ods: /a/m.xls"));
  }
}

// A description of the spreadsheet-model kind run by the print run.
class ModelSheetFillRun : public TestLibBinding {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    QuietProcessingMessage.clear();
    folder = TestSupport::newTempFolder(QStringLiteral("model-run"));
    SetExportFolder(QDir(folder).filePath(QStringLiteral("export")));
    // Takes the place of opening the result in another program: it notes the local path and
    // reports success, so the tests can tell what would have been opened.
    SetOpenUrlHook([this](const QString& url) {
      opened << QUrl(url).toLocalFile();
      return true;
    });
    master = std::make_unique<MemDataSet>();
    master->addField(QStringLiteral("Town"), FieldType::String, 50);
    master->open();
    for (const char* town : {"Русе", "Варна"}) {
      master->append();
      master->field(0)->setAsString(S(town));
      master->post();
    }
    hold(QStringLiteral("Lindorm"));
  }
  void TearDown() override
  {
    // The hook holds a pointer to this fixture, so it has to go before the fixture does.
    SetOpenUrlHook(nullptr);
    SetExportFolder(QString());
    QuietProcessingMessage.clear();
    TestLibBinding::TearDown();
  }
  bool run(const QString& rootAttributes)
  {
    // The root has no elements: a run of this kind takes its settings from the root's attributes,
    // which the tests pass in.
    TPrintStart start(master.get(), &params, {}, S("<Print ActionType=\"3\" %1/>").arg(rootAttributes), QString());
    return start.Execute(0);
  }
  QString folder;
  QStringList opened;
  std::unique_ptr<MemDataSet> master;
  MemDataSet params;
};

TEST_F(ModelSheetFillRun, TheUserPicksTheSheetAndATemporaryResultIsOpened)
{
  const QString model = writeModel(folder, Kind::Xlsx, {{S("F.Town.F")}});
  // Only the path is given. With no sheet name the user is asked for one, and with no destination
  // the result goes to the first free temporary name and is opened.
  ASSERT_TRUE(run(S("Path=\"%1\"").arg(model)));
  EXPECT_TRUE(calls(QStringLiteral("Lindorm"))
                  .contains(S("OneChoiceCommonNom 0|ReadOnly=True\nNoKeyField=True\nNoStoreForm=True|Избор на Sheet|0|2")))
      << calls(QStringLiteral("Lindorm")).join(QLatin1Char(' ')).toStdString();
  const QString result = QDir(folder).filePath(QStringLiteral("export/Temp1.xlsx"));
  EXPECT_EQ(opened, QStringList{result});
  EXPECT_EQ(rowTexts(readBack(result)), (QStringList{S("Русе"), S("Варна")})) << "the chooser's pick, the last sheet";
}

TEST_F(ModelSheetFillRun, AStoredModelIsCopiedForTheFillAndItsCopyRemoved)
{
  // A unique name, so that the search of the temporary folder below can't meet a file from another
  // run.
  const QString stored = QStringLiteral("model-%1.xlsx").arg(QUuid::createUuid().toString(QUuid::Id128));
  QFile model(writeModel(folder, Kind::Xlsx, {{S("F.Town.F")}}));
  ASSERT_TRUE(model.open(QIODevice::ReadOnly));
  // The function is looked up by name in the loaded library, so the compiler can't check this
  // cast; its parameters must be kept in step with the library's by hand.
  auto script = reinterpret_cast<void (*)(const QByteArray&, const QString&)>(
      FindLoadedDllFunction(QStringLiteral("Lindorm"), "ScriptZorvFile"));
  ASSERT_TRUE(script);
  // The stored name carries a folder step in front, while the search below looks for the bare
  // name.
  script(model.readAll(), QStringLiteral("..\\") + stored);
  const QString target = QDir(folder).filePath(QStringLiteral("result.xlsx"));
  // These settings take the model from the stored files by its number and not from a path, name
  // the sheet so that no chooser is needed, and write to a fixed place instead of a temporary one.
  const QString attributes = S("ExcelModelFromFile=\"False\" ExcelModelFromNomFiles=\"True\" ExcelModelNomID=\"5\" "
                               "SheetName=\"Справка\" SaveInTempExcel=\"False\" FixedPathExcel=\"True\" "
                               "SavePath=\"%1\"")
                                 .arg(target);
  ASSERT_TRUE(run(attributes));
  EXPECT_EQ(rowTexts(readBack(target)), (QStringList{S("Русе"), S("Варна")}));
  EXPECT_TRUE(opened.isEmpty()) << "a saved result is opened only with ViewAfterSave";
  // Searches the temporary folder with its subfolders, since the copy may have been placed in one
  // of them.
  QDirIterator it(QDir::tempPath(), {stored}, QDir::Files, QDirIterator::Subdirectories);
  EXPECT_FALSE(it.hasNext()) << "the copy of the stored model is removed: " << it.next().toStdString();
  // The result exists: the overwrite question is answered No and the file stays.
  master->first();
  master->edit();
  // The first town is changed, so the target's content tells whether it was written again: "Русе"
  // means kept and "Бургас" means replaced.
  master->field(0)->setAsString(S("Бургас"));
  master->post();
  // The run still counts as done when the answer is No.
  ASSERT_TRUE(run(attributes));
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Да се презапише ли ") + target));
  EXPECT_EQ(rowTexts(readBack(target)), (QStringList{S("Русе"), S("Варна")}));
  // Without the warning the file is replaced unasked, and ViewAfterSave is what makes this saved
  // result open, the first entry in the list.
  ASSERT_TRUE(run(attributes + S(" ExistWarnExcel=\"False\" ViewAfterSave=\"True\"")));
  EXPECT_EQ(rowTexts(readBack(target)), (QStringList{S("Бургас"), S("Варна")}));
  EXPECT_EQ(opened, QStringList{target});
}

} // namespace ExcelExport2UTest
