// The spreadsheet export of a data set: the file in the export folder as a
// spreadsheet program reads it (texts through the one workbook reader;
// fills, borders, fonts and formats through python3-openpyxl), the stop and
// the failures.
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorWorkbook.h"
#include "QStringPrint.h"
#include "ReportProgress.h"
#include "TExcelExp.h"
#include "StoredDateTimes.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

namespace TExcelExpTest {

// Per cell "A1": "<value>|<format>|<bold>|<fill>|<font colour>|<borders l,r,t,b>".
QMap<QString, QString> readLooks(const QString& path)
{
  // A cell without a value is skipped only if it has no style either, so an empty but framed cell
  // is still reported. Whole floats are printed as integers, which makes 1.0 read as 1. A colour
  // that is not a plain RGB string, such as a theme colour, is printed as empty, and so is a fill
  // that is not solid.
  static const char* script = R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        b = c.border
        sides = ",".join((s.style or "-") for s in (b.left, b.right, b.top, b.bottom))
        fill = c.fill.fgColor.rgb if c.fill is not None and c.fill.fill_type == "solid" else ""
        color = c.font.color.rgb if c.font.color is not None and isinstance(c.font.color.rgb, str) else ""
        v = c.value
        if isinstance(v, float) and v == int(v):
            v = int(v)
        print("%s\t%s|%s|%d|%s|%s|%s" % (c.coordinate, "" if v is None else v, c.number_format,
                                         1 if c.font.b else 0, fill, color, sides))
)PY";
  QMap<QString, QString> looks;
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
  // waitForFinished() is also false when the program could not be started. The empty map returned
  // then makes the caller's lookups give empty strings, so its comparisons fail too.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    return looks;
  }
  // The first tab separates the cell's address from its description. A value holding a line break
  // would be split over two lines here, so the test data has none.
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    looks.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1));
  return looks;
}

// Texts of a sheet's rows through the workbook reader, cells joined by ";".
QStringList rowsOf(const QString& path)
{
  QorWorkbook book;
  QorWorkbookSheet sheet;
  // EXPECT and not ASSERT: the fatal checks of the test library return without a value and cannot
  // be used in a function that returns one.
  EXPECT_EQ(book.open(path, QorWorkbook::formatOfFile(path)), QorWorkbook::Status::Ok) << path.toStdString();
  EXPECT_EQ(book.readSheet(book.sheetNames().value(0), sheet), QorWorkbook::Status::Ok);
  QStringList rows;
  // Rows and columns count from 1. Each row runs to the last column of the sheet, so a single
  // header text in a two-column sheet reads as the text followed by a semicolon.
  for (int r = 1; r <= sheet.lastRow(); ++r) {
    QStringList cells;
    for (int c = 1; c <= sheet.lastColumn(); ++c)
      cells << sheet.cellText(r, c);
    rows << cells.join(QLatin1Char(';'));
  }
  return rows;
}

// The content.xml of an .ods.
QString odsContent(const QString& path)
{
  QProcess p;
  // An .ods is a zip archive; reading its content.xml directly shows the stored value types and
  // dates, before a reader has interpreted them.
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('content.xml').decode())"),
           path});
  EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << path.toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Sets the library's stop flag once the progress passes a percentage.
class StopAt : public ReportProgress {
public:
  explicit StopAt(int percent) : percent_(percent) {}
  void setPercent(int percent) override
  {
    // Raised at the first position at or past the limit, since the exact percentage may be
    // skipped. A limit of 1000 lies beyond any percentage and so never stops a run.
    if (percent >= percent_)
      SetReportStopped(true);
  }

private:
  int percent_;
};

// Gives a test its own export folder, a table with two visible columns and a hidden one, and a
// hook that notes what would have been opened. The folder, the hook, the flag and the scripted
// answers live outside the fixture, so TearDown resets them.
class TExcelExpCase : public ::testing::Test {
protected:
  void SetUp() override
  {
    ScriptedAnswers::clear();
    folder = TestSupport::newTempFolder(QStringLiteral("export"));
    SetExportFolder(folder);
    // Returning true reports the file as opened, so no program is started. The hook captures this
    // fixture and must be removed before the fixture is destroyed.
    SetOpenUrlHook([this](const QString& url) {
      opened << url;
      return true;
    });
    table.addField(QStringLiteral("Name"), FieldType::String, 20)->setDisplayLabel(QStringLiteral("Име"));
    Field* sum = table.addField(QStringLiteral("Sum"), FieldType::Float);
    sum->setDisplayLabel(QStringLiteral("Сума"));
    sum->displayFormat = QStringLiteral("0.00");
    table.addField(QStringLiteral("Hidden"), FieldType::Integer)->visible = false;
    table.open();
  }
  void TearDown() override
  {
    SetOpenUrlHook(nullptr);
    SetExportFolder(QString());
    SetReportStopped(false);
    ScriptedAnswers::clear();
  }
  void addRow(const QVariant& name, const QVariant& sum)
  {
    table.append();
    table.field(0)->setValue(name);
    table.field(1)->setValue(sum);
    // The hidden column gets a value as well, so that exporting it by mistake would show up as an
    // extra cell in the compared rows.
    table.field(2)->setValue(9);
    table.post();
  }
  QString run(TExcelExp::Target target, const QStringList* header = nullptr, const QStringList* footer = nullptr,
              ReportProgress* progress = nullptr)
  {
    TExcelExp exp(&table, header, footer, target);
    StopAt never(1000);
    // The exporter keeps a pointer to the progress object; both candidates outlive the Execute()
    // call below.
    exp.Progress = progress ? progress : &never;
    return exp.Execute();
  }

  QString folder;
  QStringList opened;
  MemDataSet table;
};

TEST_F(TExcelExpCase, ExcelHeaderTitleRecordsAndFooter)
{
  addRow(QStringLiteral("Иван"), 12.5);
  addRow(QVariant(), QVariant());
  // Puts the cursor on a known record, because the export has to bring it back there after its
  // walk through the table.
  table.setRecNo(2);
  const QStringList header = {QStringLiteral("Фирма Алфа"), QStringLiteral("Период 03.2026")};
  const QStringList footer = {QStringLiteral("Съставил:")};
  const QString path = run(TExcelExp::Excel, &header, &footer);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
  EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.value(0).endsWith(QFileInfo(path).fileName()));
  EXPECT_EQ(table.recNo(), 2);
  EXPECT_FALSE(table.controlsDisabled());
  // Two header rows, the title in row 3, the records in rows 4 and 5 and the footer in row 6; the
  // cell addresses below follow from this. The reader gives the stored 12.5, not the 12.50 that
  // the cell format shows.
  EXPECT_EQ(rowsOf(path), (QStringList{QStringLiteral("Фирма Алфа;"), QStringLiteral("Период 03.2026;"),
                                       QStringLiteral("Име;Сума"), QStringLiteral("Иван;12.5"), QStringLiteral(";"),
                                       QStringLiteral("Съставил:;")}));
  const QMap<QString, QString> looks = readLooks(path);
  // Read as value, text format @, not bold, no fill, no font colour and no border on the four
  // sides: header and footer lines stay outside the frame.
  EXPECT_EQ(looks.value(QStringLiteral("A1")), QStringLiteral("Фирма Алфа|@|0|||-,-,-,-"));
  EXPECT_EQ(looks.value(QStringLiteral("A3")), QStringLiteral("Име|@|1|FFFFCC00||thin,thin,thin,thin"));
  EXPECT_EQ(looks.value(QStringLiteral("B3")), QStringLiteral("Сума|@|1|FFFFCC00||thin,thin,thin,thin"));
  EXPECT_EQ(looks.value(QStringLiteral("A4")), QStringLiteral("Иван|@|0|||thin,thin,thin,thin"));
  EXPECT_EQ(looks.value(QStringLiteral("B4")), QStringLiteral("12.5|0.00|0|||thin,thin,thin,thin"));
  // A null cell is empty and keeps its frame.
  EXPECT_EQ(looks.value(QStringLiteral("B5")), QStringLiteral("|0.00|0|||thin,thin,thin,thin"));
  EXPECT_EQ(looks.value(QStringLiteral("A6")), QStringLiteral("Съставил:|@|0|||-,-,-,-"));
}

TEST_F(TExcelExpCase, AnEmptyDataSetGivesTheFramedTitleAndNoFileIsReplaced)
{
  const QString first = run(TExcelExp::Excel);
  EXPECT_EQ(rowsOf(first), QStringList{QStringLiteral("Име;Сума")});
  EXPECT_EQ(readLooks(first).value(QStringLiteral("B1")), QStringLiteral("Сума|@|1|FFFFCC00||thin,thin,thin,thin"));
  // The second export goes to the same folder and has to choose another name, leaving the first
  // file in place.
  const QString second = run(TExcelExp::Excel);
  EXPECT_NE(second, first);
  EXPECT_TRUE(QFile::exists(first) && QFile::exists(second));
}

TEST_F(TExcelExpCase, CalcWritesTheSameRows)
{
  addRow(QStringLiteral("Иван"), 12.5);
  addRow(QStringLiteral("Мария"), QVariant());
  const QStringList header = {QStringLiteral("Горе")};
  const QString path = run(TExcelExp::Calc, &header, nullptr);
  ASSERT_TRUE(path.endsWith(QStringLiteral(".ods")));
  // The rows through the reader, as the .xlsx gives them; the number as Calc reads it.
  EXPECT_EQ(rowsOf(path), (QStringList{QStringLiteral("Горе;"), QStringLiteral("Име;Сума"), QStringLiteral("Иван;12.5"),
                                       QStringLiteral("Мария;")}));
  const QString content = odsContent(path);
  // Of the two records only the first has a sum. One float cell in the document means that the
  // null sum was not written as a zero.
  EXPECT_EQ(content.count(QStringLiteral("office:value-type=\"float\"")), 1);
  EXPECT_TRUE(content.contains(QStringLiteral("office:value=\"12.5\""))) << content.toStdString();
  EXPECT_EQ(opened.size(), 1);
}

TEST_F(TExcelExpCase, AStopKeepsWhatWasWritten)
{
  for (int i = 1; i <= 4; ++i)
    addRow(QStringLiteral("r%1").arg(i), i);
  const QStringList footer = {QStringLiteral("Край")};
  // With four records a stop at 50 percent leaves r1 and r2 in the file.
  StopAt half(50);
  const QString path = run(TExcelExp::Excel, nullptr, &footer, &half);
  // The Excel export ends normally after a stop: the footer still follows the records, then an
  // empty row and the notice. That puts the notice in row 6, after the title, two records, footer
  // and blank.
  EXPECT_EQ(rowsOf(path), (QStringList{QStringLiteral("Име;Сума"), QStringLiteral("r1;1"), QStringLiteral("r2;2"),
                                       QStringLiteral("Край;"), QStringLiteral(";"),
                                       QStringLiteral("Процесът е прекъснат!;")}));
  EXPECT_EQ(readLooks(path).value(QStringLiteral("A6")), QStringLiteral("Процесът е прекъснат!|@|1||FFFF0000|-,-,-,-"));

  // The first run left the shared flag raised; it is lowered so that the Calc run starts
  // unstopped. The list of opened files is emptied below for the same reason, to count this run
  // alone.
  SetReportStopped(false);
  StopAt again(50);
  opened.clear();
  // Unlike the Excel export, the Calc export reports the stop by an exception. The ADD_FAILURE
  // line is reached only if nothing was thrown.
  try {
    run(TExcelExp::Calc, nullptr, &footer, &again);
    ADD_FAILURE() << "the stopped Calc export raises";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Процесът е прекъснат от потребителя!"));
  }
  // The document is opened with what it has.
  ASSERT_EQ(opened.size(), 1);
  // The exception took the place of the returned path, so the file is looked up by its extension;
  // the earlier run into this folder wrote an .xlsx.
  const QString ods = QDir(folder).entryList({QStringLiteral("*.ods")}).value(0);
  EXPECT_EQ(rowsOf(folder + QLatin1Char('/') + ods),
            (QStringList{QStringLiteral("Име;Сума"), QStringLiteral("r1;1"), QStringLiteral("r2;2")}));
  EXPECT_FALSE(odsContent(folder + QLatin1Char('/') + ods).contains(QStringLiteral("Край")));
}

TEST_F(TExcelExpCase, AFolderThatCannotBeWrittenIsSaid)
{
  addRow(QStringLiteral("x"), 1);
  const QString file = folder + QStringLiteral("/plain-file");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // A path below a plain file can neither exist nor be created as a folder, whatever rights the
  // user running the tests has.
  SetExportFolder(file + QStringLiteral("/below"));
  struct Case {
    TExcelExp::Target target;
    QString message;
  } cases[] = {{TExcelExp::Excel, QStringLiteral("Грешка в инициализацията на MS EXCEL!")},
               {TExcelExp::Calc, QStringLiteral("Грешка в инициализацията на OpenOffice!")}};
  for (const Case& c : cases) {
    ScriptedAnswers::clear();
    // Supplies the answer to the one message expected. A failed export returns an empty path after
    // that message and opens nothing.
    ScriptedAnswers::push(mrOk);
    EXPECT_EQ(run(c.target), QString());
    ASSERT_EQ(ScriptedAnswers::answered().size(), 1);
    EXPECT_TRUE(ScriptedAnswers::answered().first().startsWith(c.message));
  }
  EXPECT_TRUE(opened.isEmpty());
}

// Whole-number columns (month, year, code) are numbers with a number
// format, shown right-aligned as numbers, not as text.
TEST_F(TExcelExpCase, WholeNumberColumnsGetANumberFormat)
{
  MemDataSet months;
  months.addField(QStringLiteral("Mesec"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Месец"));
  months.addField(QStringLiteral("Godina"), FieldType::SmallInt)->setDisplayLabel(QStringLiteral("Година"));
  months.addField(QStringLiteral("Code"), FieldType::LargeInt)->setDisplayLabel(QStringLiteral("Код"));
  months.open();
  months.append();
  months.field(0)->setValue(3);
  months.field(1)->setValue(2026);
  months.field(2)->setValue(4791);
  months.post();
  TExcelExp exp(&months, nullptr, nullptr, TExcelExp::Excel);
  StopAt never(1000);
  exp.Progress = &never;
  const QString path = exp.Execute();
  ASSERT_FALSE(path.isEmpty());
  const QMap<QString, QString> looks = readLooks(path);
  // The first 0 is the number format and the second one means not bold. Row 2 is the first record,
  // below the title.
  EXPECT_EQ(looks.value(QStringLiteral("A2")), QStringLiteral("3|0|0|||thin,thin,thin,thin"));
  EXPECT_EQ(looks.value(QStringLiteral("B2")), QStringLiteral("2026|0|0|||thin,thin,thin,thin"));
  EXPECT_EQ(looks.value(QStringLiteral("C2")), QStringLiteral("4791|0|0|||thin,thin,thin,thin"));
  // The titles stay text.
  EXPECT_EQ(looks.value(QStringLiteral("A1")), QStringLiteral("Месец|@|1|FFFFCC00||thin,thin,thin,thin"));
}

// A date column is written as dates: a date field, and a date-time field
// none of whose values has a time of day (as the report's date columns
// are), take the date format the grid shows them in; a column with a time
// keeps the time.
TEST_F(TExcelExpCase, ADateColumnIsFormattedAsADate)
{
  MemDataSet dated;
  dated.addField(QStringLiteral("Day"), FieldType::DateTime)->setDisplayLabel(QStringLiteral("Ден"));
  dated.addField(QStringLiteral("At"), FieldType::DateTime)->setDisplayLabel(QStringLiteral("Момент"));
  dated.addField(QStringLiteral("Pure"), FieldType::Date)->setDisplayLabel(QStringLiteral("Дата"));
  Field* own = dated.addField(QStringLiteral("Own"), FieldType::DateTime);
  own->setDisplayLabel(QStringLiteral("Свой"));
  // A display format set on the field wins over the date format derived from the values, as cell
  // D2 shows.
  own->displayFormat = QStringLiteral("MM.YYYY");
  dated.open();
  // Only the last value, in the column At, has a time of day. That one value decides the format
  // for its whole column, including the midnight in row 2.
  const QDateTime times[2][2] = {{QDateTime(QDate(2026, 12, 17), QTime(0, 0)), QDateTime(QDate(2026, 12, 17), QTime(0, 0))},
                                 {QDateTime(QDate(2026, 12, 18), QTime(0, 0)), QDateTime(QDate(2026, 12, 18), QTime(10, 30))}};
  for (const auto& row : times) {
    dated.append();
    dated.field(0)->setValue(row[0]);
    dated.field(1)->setValue(row[1]);
    dated.field(2)->setValue(row[0].date());
    dated.field(3)->setValue(row[0]);
    dated.post();
  }
  dated.append(); // a null date says nothing about the column
  dated.post();
  TExcelExp exp(&dated, nullptr, nullptr, TExcelExp::Excel);
  StopAt never(1000);
  exp.Progress = &never;
  const QString path = exp.Execute();
  ASSERT_FALSE(path.isEmpty());
  const QMap<QString, QString> looks = readLooks(path);
  // Keeps the first two parts of a cell's description, the value and the number format, and leaves
  // out fonts and borders.
  const auto format = [&](const char* cell) { return looks.value(QString::fromLatin1(cell)).section(QLatin1Char('|'), 0, 1); };
  // Row 1 holds the titles, so the 17th is in row 2 and the 18th in row 3. The reader returns a
  // date as a date-time at midnight, and the format alone tells the two kinds apart.
  EXPECT_EQ(format("A3"), QStringLiteral("2026-12-18 00:00:00|DD.MM.YYYY"));
  EXPECT_EQ(format("B3"), QStringLiteral("2026-12-18 10:30:00|DD.MM.YYYY HH:MM:SS"));
  EXPECT_EQ(format("B2"), QStringLiteral("2026-12-17 00:00:00|DD.MM.YYYY HH:MM:SS"));
  EXPECT_EQ(format("C2"), QStringLiteral("2026-12-17 00:00:00|DD.MM.YYYY"));
  EXPECT_EQ(format("D2"), QStringLiteral("2026-12-17 00:00:00|MM.YYYY"));
}

// A file that no program opens: the user is told where it was written.
TEST_F(TExcelExpCase, AFileNoProgramOpensSaysWhereItWasWritten)
{
  addRow(QStringLiteral("x"), 1);
  // Replaces the fixture's hook by one that reports failure, as if no program could open the file.
  // The export itself still succeeds and returns its path.
  SetOpenUrlHook([](const QString&) { return false; });
  for (TExcelExp::Target target : {TExcelExp::Excel, TExcelExp::Calc}) {
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrOk);
    const QString path = run(target);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_EQ(ScriptedAnswers::answered().size(), 1);
    const QString said = ScriptedAnswers::answered().first();
    // The message shows the path with the separators of the platform, so the expected path is
    // converted before the search.
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("е записан"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Грешка в инициализацията"))) << said.toStdString();
  }
}

// Stored dates and date-times are written as they are stored in every zone
// whose local clock skips one of them, in both kinds of file.
TEST_F(TExcelExpCase, StoredDatesAndTimesAreWrittenAsStoredInEveryZone)
{
  for (const StoredDateTimes::Zone& zone : StoredDateTimes::kZones) {
    SCOPED_TRACE(zone.name);
    // Declared before the table is filled, so that filling, exporting and reading back all happen
    // within the lifetime of this scope.
    StoredDateTimes::ZoneScope scope(zone.tz);
    MemDataSet dated;
    StoredDateTimes::fill(dated);
    for (TExcelExp::Target target : {TExcelExp::Excel, TExcelExp::Calc}) {
      TExcelExp exp(&dated, nullptr, nullptr, target);
      StopAt never(1000);
      exp.Progress = &never;
      const QString path = exp.Execute();
      ASSERT_FALSE(path.isEmpty());
      const QString content = target == TExcelExp::Calc ? odsContent(path) : QString();
      const QMap<QString, QString> looks = target == TExcelExp::Excel ? readLooks(path) : QMap<QString, QString>();
      for (int i = 0; i < StoredDateTimes::kValueCount; ++i) {
        const StoredDateTimes::Stored& v = StoredDateTimes::kValues[i];
        if (target == TExcelExp::Excel) {
          // The values count from 0 and row 1 holds the titles, so value 0 is in row 2.
          const QString row = QString::number(i + 2);
          // The expected text is joined from a separate date and time. Building a QDateTime in
          // local time could shift a value that falls into the hour the clock skips.
          EXPECT_EQ(looks.value(QStringLiteral("A") + row).section(QLatin1Char('|'), 0, 0),
                    v.date.toString(QStringLiteral("yyyy-MM-dd ")) + v.time.toString(QStringLiteral("HH:mm:ss")))
              << i;
          EXPECT_EQ(looks.value(QStringLiteral("B") + row).section(QLatin1Char('|'), 0, 0),
                    v.date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
              << i;
        } else {
          EXPECT_TRUE(content.contains(QStringLiteral("office:date-value=\"%1\"")
                                           .arg(v.date.toString(QStringLiteral("yyyy-MM-dd'T'")) +
                                                v.time.toString(QStringLiteral("HH:mm:ss")))))
              << i;
        }
      }
      if (target == TExcelExp::Calc) {
        // Each record has two date cells, one with its time and one without. The doubled count
        // shows that none of them was left out or written as text, which the search for single
        // values above cannot tell.
        EXPECT_EQ(content.count(QStringLiteral("office:date-value=")), 2 * StoredDateTimes::kValueCount);
      }
    }
  }
}

} // namespace TExcelExpTest
