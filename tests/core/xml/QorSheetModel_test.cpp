#include "DataSetField.h"
#include "QorSheetModel.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"
#include "QorXmlNode.h"
#include "SpreadsheetReadBack.h"
#include "TestSupport.h"
#include "WorkbookFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "GlobalUFormat.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace QorSheetModelTest {

QString S(const char* text) { return QString::fromUtf8(text); }

// A workbook with a text, a number, a date and a formula in bold-bordered
// row 1 and a plain row 2.
QString writeBook(const QString& folder, QorSpreadsheetWriter::Format format)
{
  const QString path = QDir(folder).filePath(format == QorSpreadsheetWriter::Format::Xlsx ? QStringLiteral("book.xlsx")
                                                                                           : QStringLiteral("book.ods"));
  QorSpreadsheetWriter w(format, QStringLiteral("book"));
  EXPECT_TRUE(w.open(path));
  const int bold = w.addStyle({.bold = true, .thinBorder = true});
  const int date = w.addStyle({.numberFormat = QStringLiteral("DD.MM.YYYY")});
  w.addSheet(S("Лист"));
  w.writeString(1, 1, S("текст"), bold);
  w.writeNumber(1, 2, 7.5, bold);
  w.writeDateTime(1, 3, QDateTime(QDate(2023, 12, 31), QTime(0, 0)), date);
  w.writeFormula(1, 4, QStringLiteral("=SUM(B1:B2)"), bold);
  w.writeString(2, 1, S("второ"));
  EXPECT_TRUE(w.finish()) << w.errorText().toStdString();
  return path;
}

class QorSheetModelRoundTrip : public ::testing::TestWithParam<QorSpreadsheetWriter::Format> {
protected:
  void SetUp() override { folder = TestSupport::newTempFolder(QStringLiteral("sheet-model")); }
  QString folder;
};

TEST_P(QorSheetModelRoundTrip, KindsStylesAndRowEditsSurviveTheRewrite)
{
  const QString path = writeBook(folder, GetParam());
  QorWorkbook book;
  ASSERT_EQ(book.open(path, QorWorkbook::formatOfFile(path)), QorWorkbook::Status::Ok);
  QorSheetModel model;
  ASSERT_EQ(book.readSheetModel(S("Лист"), model), QorWorkbook::Status::Ok);
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.cell(1, 1).kind, QorSheetCell::Kind::String);
  EXPECT_EQ(model.cell(1, 2).kind, QorSheetCell::Kind::Number);
  EXPECT_EQ(model.cell(1, 4).kind, QorSheetCell::Kind::Formula);
  EXPECT_GE(model.cell(1, 1).style, 0);
  EXPECT_EQ(model.cell(1, 1).style, model.cell(1, 2).style);
  if (GetParam() == QorSpreadsheetWriter::Format::Xlsx)
    EXPECT_TRUE(model.isDateStyle(model.cell(1, 3).style));
  else
    EXPECT_EQ(model.cell(1, 3).kind, QorSheetCell::Kind::Date);

  // Row 1 copied below, a row inserted under the copy (its styles from above), row 2 removed.
  model.appendCopy(1, 1);
  model.insertRowBefore(4);
  model.removeRows(2, 2);
  model.cellRef(3, 1) = {QorSheetCell::Kind::Formula, QStringLiteral("=HYPERLINK(\"https://example.org\")"), 0,
                         model.linkStyle(model.cell(3, 1).style)};
  const QString target = QDir(folder).filePath(QStringLiteral("copy") + QFileInfo(path).suffix().prepend('.'));
  QString error;
  ASSERT_TRUE(QorSpreadsheetWriter::writeSheetModel(book, model, target, &error)) << error.toStdString();

  QorWorkbook again;
  QorSheetModel copy;
  ASSERT_EQ(again.open(target, QorWorkbook::formatOfFile(target)), QorWorkbook::Status::Ok);
  EXPECT_EQ(again.sheetNames(), book.sheetNames());
  ASSERT_EQ(again.readSheetModel(S("Лист"), copy), QorWorkbook::Status::Ok);
  EXPECT_EQ(copy.rowCount(), 3);
  EXPECT_EQ(copy.cell(2, 1).text, S("текст"));
  EXPECT_EQ(copy.cell(2, 2).number, 7.5);
  EXPECT_EQ(copy.cell(2, 1).style, copy.cell(1, 1).style) << "a copied row keeps its styles";
  EXPECT_EQ(copy.cell(3, 2).style, copy.cell(2, 2).style) << "an inserted row takes the styles of the row above";
  EXPECT_TRUE(copy.cell(3, 2).isEmpty());
  EXPECT_EQ(copy.cell(3, 1).kind, QorSheetCell::Kind::Formula);
  if (GetParam() == QorSpreadsheetWriter::Format::Xlsx) {
    const SpreadsheetReadBack::Book read = SpreadsheetReadBack::readXlsx(target);
    ASSERT_TRUE(read.ok);
    const SpreadsheetReadBack::Cell link = read.cells.value(S("Лист!A3"));
    EXPECT_TRUE(link.underline);
    EXPECT_TRUE(link.bold) << "the link keeps the look of its base style";
    EXPECT_EQ(link.color, QStringLiteral("FF0563C1"));
    EXPECT_EQ(read.cells.value(S("Лист!C2")).kind, QStringLiteral("datetime"));
    EXPECT_EQ(read.cells.value(S("Лист!D2")).value, QStringLiteral("=SUM(B1:B2)"));
  } else {
    const QString content = QString::fromUtf8(SpreadsheetReadBack::zipPart(target, "content.xml"));
    EXPECT_TRUE(content.contains(QStringLiteral("<table:table table:name=")));
    EXPECT_TRUE(content.contains(QStringLiteral("style:text-underline-style=\"solid\"")));
    static const QRegularExpression linkStyle(
        QStringLiteral("<style:style style:name=\"QorDerived1\"[^>]*>(.(?!</style:style>))*fo:font-weight=\"bold\""),
        QRegularExpression::DotMatchesEverythingOption);
    EXPECT_TRUE(linkStyle.match(content).hasMatch()) << "the link keeps the look of its base style";
    EXPECT_TRUE(SpreadsheetReadBack::zipPart(target, "mimetype").startsWith("application/vnd.oasis"));
  }
}

TEST_P(QorSheetModelRoundTrip, AFailedRewriteLeavesTheTargetAsItWas)
{
  const QString path = writeBook(folder, GetParam());
  QorWorkbook book;
  ASSERT_EQ(book.open(path, QorWorkbook::formatOfFile(path)), QorWorkbook::Status::Ok);
  QorSheetModel model;
  ASSERT_EQ(book.readSheetModel(S("Лист"), model), QorWorkbook::Status::Ok);
  const QString target = QDir(folder).filePath(QStringLiteral("kept.bin"));
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("old");
  file.close();
  model.sheetName = S("Няма");
  QString error;
  EXPECT_FALSE(QorSpreadsheetWriter::writeSheetModel(book, model, target, &error));
  EXPECT_TRUE(error.contains(S("Няма"))) << error.toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old"));
}

// A number cell that holds no number (NaN, an infinity) has no value in
// either format: the rewrite is refused with the cell named, the target as it was.
TEST_P(QorSheetModelRoundTrip, ANumberThatIsNoNumberIsRefused)
{
  const QString path = writeBook(folder, GetParam());
  QorWorkbook book;
  ASSERT_EQ(book.open(path, QorWorkbook::formatOfFile(path)), QorWorkbook::Status::Ok);
  const QString target = QDir(folder).filePath(QStringLiteral("kept.bin"));
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {std::nan(""), inf, -inf}) {
    QorSheetModel model;
    ASSERT_EQ(book.readSheetModel(S("Лист"), model), QorWorkbook::Status::Ok);
    model.cellRef(2, 3) = {QorSheetCell::Kind::Number, QString(), bad, model.cell(1, 2).style};
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    QString error;
    EXPECT_FALSE(QorSpreadsheetWriter::writeSheetModel(book, model, target, &error)) << bad;
    EXPECT_TRUE(error.contains(S("клетка (2, 3): стойността \"%1\" не е число").arg(FloatToStrQor(bad))))
        << error.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, QorSheetModelRoundTrip,
                         ::testing::Values(QorSpreadsheetWriter::Format::Xlsx, QorSpreadsheetWriter::Format::Ods),
                         [](const ::testing::TestParamInfo<QorSpreadsheetWriter::Format>& info) {
                           return info.param == QorSpreadsheetWriter::Format::Xlsx ? std::string("Xlsx")
                                                                                   : std::string("Ods");
                         });

TEST(QorSheetModelXlsxPart, PrefixedSheetsAndSharedFormulasAreReadAndWrittenAgain)
{
  const QByteArray sheet =
      "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:dimension ref=\"A1:B2\"/>"
      "<x:sheetData><x:row r=\"1\" ht=\"30\" customHeight=\"1\"><x:c r=\"A1\" s=\"2\" t=\"inlineStr\"><x:is><x:t>a&amp;b</x:t></x:is></x:c>"
      "<x:c r=\"B1\"><x:f t=\"shared\" ref=\"B1:B2\" si=\"0\">A1*2</x:f><x:v>4</x:v></x:c></x:row>"
      "<x:row r=\"2\"><x:c r=\"B2\"><x:f t=\"shared\" si=\"0\"/><x:v>6</x:v></x:c></x:row></x:sheetData></x:worksheet>";
  QorSheetModel model;
  ASSERT_TRUE(QorWorkbook::readXlsxSheetPart(sheet, model));
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.cell(1, 1).text, QStringLiteral("a&b"));
  EXPECT_EQ(model.cell(1, 1).style, 2);
  EXPECT_EQ(model.cell(1, 2).text, QStringLiteral("=A1*2"));
  EXPECT_EQ(model.cell(2, 2).kind, QorSheetCell::Kind::Number) << "a shared formula's follower keeps its value";
  EXPECT_EQ(model.rows[0].attributes, (QList<QPair<QString, QString>>{{"ht", "30"}, {"customHeight", "1"}}));
  model.appendCopy(1, 2);
  QByteArray out;
  ASSERT_TRUE(QorSpreadsheetWriter::rewriteXlsxSheetPart(sheet, model, out, nullptr));
  const QString text = QString::fromUtf8(out);
  EXPECT_TRUE(text.contains(QStringLiteral("><x:worksheet xmlns:x=\""))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("dimension")));
  EXPECT_TRUE(text.contains(QStringLiteral("<x:row r=\"3\" ht=\"30\" customHeight=\"1\"><x:c r=\"A3\" s=\"2\" t=\"inlineStr\">"
                                           "<x:is><x:t xml:space=\"preserve\">a&amp;b</x:t></x:is></x:c>")));
  EXPECT_TRUE(text.contains(QStringLiteral("<x:c r=\"B4\"><x:v>6</x:v></x:c>")));
}

// The rows written again hold at most what an .xlsx cell holds, as the
// writer's own cells do: a longer text is refused with its cell.
TEST(QorSheetModelXlsxPart, ATextLongerThanACellHoldsIsRefusedWithItsCell)
{
  const QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
  for (const int length : {32767, 32768}) {
    SCOPED_TRACE(length);
    QorSheetModel model;
    ASSERT_TRUE(QorWorkbook::readXlsxSheetPart(sheet, model));
    QorSheetCell& cell = model.cellRef(2, 3);
    cell.kind = QorSheetCell::Kind::String;
    cell.text = QString(length, QChar(0x0436));
    QByteArray out;
    QString error;
    const bool written = QorSpreadsheetWriter::rewriteXlsxSheetPart(sheet, model, out, &error);
    EXPECT_EQ(written, length <= 32767);
    if (!written) {
      EXPECT_EQ(error, QStringLiteral("клетка (2, 3): текстът е по-дълъг от 32767 знака, колкото побира клетка на .xlsx"));
    }
  }
}

TEST(QorSheetModelXlsxPart, ACellBeforeAnyRowIsRefusedWithTheReadersError)
{
  const QByteArray sheet = "<worksheet><sheetData><c r=\"A1\"><v>1</v></c><row r=\"1\"/></sheetData></worksheet>";
  QorSheetModel model;
  QString error;
  EXPECT_FALSE(QorWorkbook::readXlsxSheetPart(sheet, model, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("outside a row"))) << error.toStdString();
  EXPECT_EQ(model.rowCount(), 0);
}

// Models are report blanks of a few thousand cells: a model that names more
// cells than the model limit, more text than the model's text limit (repeats
// and shared strings counted), or whose sheet unpacks beyond the model part
// limit, is refused before it is expanded or read.
struct OversizedModel {
  const char* name;
  bool xlsx;
  QString inner; // the sheet's rows
  const char* reason;
  QStringList sharedStrings = {};
};

class QorSheetModelLimits : public ::testing::TestWithParam<OversizedModel> {};

TEST_P(QorSheetModelLimits, AnOversizedModelIsRefusedWithTheReadersError)
{
  const OversizedModel& c = GetParam();
  const QString path = c.xlsx ? WorkbookFixture::xlsx({{QStringLiteral("S"), c.inner}}, c.sharedStrings)
                              : WorkbookFixture::ods({{QStringLiteral("S"), c.inner}});
  QorWorkbook book;
  ASSERT_EQ(book.open(path, c.xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods), QorWorkbook::Status::Ok);
  QorSheetModel model;
  QString error;
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(book.readSheetModel(QStringLiteral("S"), model, &error), QorWorkbook::Status::Unreadable);
  EXPECT_LT(timer.elapsed(), 5000) << "a hang guard: the counts are refused before anything is expanded";
  EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
  // The same file read as data (no model) stays within the data limits,
  // except the text ones: the data limit on text is lower than what one
  // long shared string named by thousands of cells spells out.
  if (c.xlsx) {
    QorWorkbookSheet data;
    EXPECT_EQ(book.readSheet(QStringLiteral("S"), data),
              QLatin1String(c.reason) == QLatin1String("too much text") ? QorWorkbook::Status::Unreadable
                                                                          : QorWorkbook::Status::Ok);
  }
}

QString repeatedRows(int rows, int columns)
{
  return QStringLiteral("<table:table-row table:number-rows-repeated=\"%1\"><table:table-cell "
                        "table:number-columns-repeated=\"%2\" office:value-type=\"float\" office:value=\"1\"/>"
                        "</table:table-row>")
      .arg(rows)
      .arg(columns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QorSheetModelLimits,
    ::testing::Values(
        OversizedModel{"OdsWholeSheetOfRepeats", false, repeatedRows(QorWorkbookSheet::MaxRows, 16384), "too many cells"},
        OversizedModel{"OdsRepeatsBeyondTheModelLimit", false, repeatedRows(200, 16384), "too many cells"},
        OversizedModel{"OdsLongTextRepeatedOverRowsAndColumns", false,
                       QStringLiteral("<table:table-row table:number-rows-repeated=\"122\"><table:table-cell "
                                      "table:number-columns-repeated=\"1999990\" office:value-type=\"string\">"
                                      "<text:p>%1</text:p></table:table-cell></table:table-row>")
                           .arg(QString(1 << 20, QLatin1Char('x'))),
                       "too much text"},
        OversizedModel{"XlsxLongSharedStringInManyCells", true,
                       QStringLiteral("<row r=\"1\">") + QStringLiteral("<c t=\"s\"><v>0</v></c>").repeated(2000) +
                           QStringLiteral("</row>"),
                       "too much text", {QStringLiteral("<t>%1</t>").arg(QString(1 << 20, QLatin1Char('x')))}},
        OversizedModel{"XlsxPartBeyondTheModelLimit", true,
                       QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>") +
                           QString(int(QorWorkbook::MaxModelPartSize), QLatin1Char(' ')),
                       "too large"}),
    [](const ::testing::TestParamInfo<OversizedModel>& info) { return std::string(info.param.name); });

// A data sheet whose few bytes spell out more text than a sheet part of the
// data size could (one long text repeated over rows and columns of an .ods;
// one long shared string named by many .xlsx cells) is refused before it is
// expanded; a sheet within the bound is read. The read runs in a child with a
// memory limit, so that a regression ends there.
struct DataSheetText {
  const char* name;
  bool xlsx;
  QString inner; // the sheet's rows
  QStringList sharedStrings;
  bool refused;
};

class QorWorkbookSheetText : public ::testing::TestWithParam<DataSheetText> {};

TEST_P(QorWorkbookSheetText, TextBeyondTheBoundIsRefusedBeforeItIsExpanded)
{
  const DataSheetText& c = GetParam();
  const QString path = c.xlsx ? WorkbookFixture::xlsx({{QStringLiteral("S"), c.inner}}, c.sharedStrings)
                              : WorkbookFixture::ods({{QStringLiteral("S"), c.inner}});
  ASSERT_LT(QFileInfo(path).size(), 16000) << "a small file";
  const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 30, [&] {
    QorWorkbook book;
    if (book.open(path, c.xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods) != QorWorkbook::Status::Ok)
      return QByteArray("not opened");
    QorWorkbookSheet sheet;
    QString error;
    if (book.readSheet(QStringLiteral("S"), sheet, &error) != QorWorkbook::Status::Ok)
      return error.toUtf8();
    // What an import does with the sheet: every cell's text is written out.
    qint64 written = 0;
    for (int r = 1; r <= sheet.lastRow(); ++r)
      for (int col = 1; col <= sheet.lastColumn(); ++col)
        written += sheet.cellText(r, col).toUtf8().size();
    return QByteArray("read ") + QByteArray::number(written);
  });
  ASSERT_TRUE(run.finished) << "the read ended by the memory or time limit";
  const QString outcome = QString::fromUtf8(run.output);
  if (c.refused) {
    EXPECT_TRUE(outcome.startsWith(QLatin1String("sheet ")) && outcome.endsWith(QLatin1String("holds too much text")))
        << outcome.toStdString();
  } else {
    EXPECT_EQ(outcome, QStringLiteral("read %1").arg(QorWorkbookSheet::MaxText / 2)) << "every cell spelled out";
  }
}

QString longTextRows(int rows, int columns)
{
  return QStringLiteral("<table:table-row table:number-rows-repeated=\"%1\"><table:table-cell "
                        "table:number-columns-repeated=\"%2\" office:value-type=\"string\">"
                        "<text:p>%3</text:p></table:table-cell></table:table-row>")
      .arg(rows)
      .arg(columns)
      .arg(QString(1 << 20, QLatin1Char('x')));
}

QString sharedStringCells(qint64 cells)
{
  return QStringLiteral("<row r=\"1\">") + QStringLiteral("<c t=\"s\"><v>0</v></c>").repeated(cells) +
         QStringLiteral("</row>");
}

const QStringList longSharedString{QStringLiteral("<t>%1</t>").arg(QString(1 << 20, QLatin1Char('x')))};

INSTANTIATE_TEST_SUITE_P(
    Cases, QorWorkbookSheetText,
    ::testing::Values(
        DataSheetText{"OdsLongTextOverMillionsOfCells", false, longTextRows(1000000, 16), {}, true},
        DataSheetText{"OdsLongTextOverAWholeRow", false, longTextRows(1, 16384), {}, true},
        DataSheetText{"XlsxLongSharedStringInManyCells", true, sharedStringCells(16384), longSharedString, true},
        DataSheetText{"XlsxLongSharedStringWithinTheBound", true,
                      sharedStringCells(QorWorkbookSheet::MaxText / 2 / (1 << 20)), longSharedString, false}),
    [](const ::testing::TestParamInfo<DataSheetText>& info) { return std::string(info.param.name); });

// A sheet whose one cell a row stands in the last column is stored as the
// cells it holds: read as data it gives those cells; read as a model, whose
// rows are stored out to their last cell, it is refused by the model's limit
// before it takes memory. The reads run in a child with a memory limit.
struct FarColumnSheet {
  const char* name;
  bool xlsx;
  int rows;
};

class QorWorkbookFarColumn : public ::testing::TestWithParam<FarColumnSheet> {};

TEST_P(QorWorkbookFarColumn, IsReadAsTheCellsItHoldsAndRefusedAsAModel)
{
  const FarColumnSheet& c = GetParam();
  const QString path = c.xlsx ? WorkbookFixture::xlsx({{QStringLiteral("S"), WorkbookFixture::farColumnXlsxRows(c.rows)}})
                              : WorkbookFixture::ods({{QStringLiteral("S"), WorkbookFixture::farColumnOdsRows()}});
  ASSERT_LT(QFileInfo(path).size(), 8000) << "a small file";
  const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 60, [&] {
    QorWorkbook book;
    if (book.open(path, c.xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods) != QorWorkbook::Status::Ok)
      return QByteArray("not opened");
    QorWorkbookSheet sheet;
    QString error;
    QString outcome;
    if (book.readSheet(QStringLiteral("S"), sheet, &error) != QorWorkbook::Status::Ok)
      outcome = error;
    else
      outcome = QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(sheet.lastRow())
                    .arg(sheet.lastColumn())
                    .arg(sheet.cellCount())
                    .arg(sheet.cellText(sheet.lastRow(), QorWorkbookSheet::MaxColumns), sheet.cellText(1, 1));
    QorSheetModel model;
    error.clear();
    outcome += QStringLiteral(" / ") +
               (book.readSheetModel(QStringLiteral("S"), model, &error) == QorWorkbook::Status::Ok ? QStringLiteral("model read")
                                                                                                   : error);
    return outcome.toUtf8();
  });
  ASSERT_TRUE(run.finished) << "the read ended by the memory or time limit";
  EXPECT_EQ(QString::fromUtf8(run.output),
            QStringLiteral("%1 16384 %1 x  / %2 too many cells").arg(c.rows).arg(c.xlsx ? "sheet holds" : "sheet S holds"));
}

INSTANTIATE_TEST_SUITE_P(Cases, QorWorkbookFarColumn,
                         ::testing::Values(FarColumnSheet{"Ods", false, QorWorkbookSheet::MaxRows},
                                           FarColumnSheet{"Xlsx", true, 15000}),
                         [](const ::testing::TestParamInfo<FarColumnSheet>& info) { return std::string(info.param.name); });

// Shared strings count against the limits of what is read: more of them than
// a model may hold cells is refused when the sheet is read as a model (in a
// child with a memory limit), while the same workbook reads as data. The
// model's limit is the reader's, set here to kModelCells so that the
// workbook is quick to make and read; a reader takes the program's own
// MaxModelCells unless it is given less.
TEST(QorWorkbookSharedStrings, MoreThanTheModelMayHoldAreRefusedForAModel)
{
  constexpr qint64 kModelCells = 20000;
  EXPECT_EQ(QorWorkbook().modelCells(), QorWorkbook::MaxModelCells);
  const QStringList empty(int(kModelCells) + 1, QString());
  const QString path =
      WorkbookFixture::xlsx({{QStringLiteral("S"), QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>")}}, empty);
  const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 60, [&] {
    QorWorkbook book(QorWorkbook::MaxReadMemory, kModelCells);
    if (book.open(path, QorWorkbook::Format::Xlsx) != QorWorkbook::Status::Ok)
      return QByteArray("not opened");
    QorSheetModel model;
    QString error;
    const QorWorkbook::Status status = book.readSheetModel(QStringLiteral("S"), model, &error);
    QorWorkbookSheet sheet;
    const QorWorkbook::Status data = book.readSheet(QStringLiteral("S"), sheet);
    return QStringLiteral("%1 %2 / %3").arg(int(status)).arg(error).arg(int(data)).toUtf8();
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(QString::fromUtf8(run.output), QStringLiteral("%1 xl/sharedStrings.xml holds too many shared strings / %2")
                                               .arg(int(QorWorkbook::Status::Unreadable))
                                               .arg(int(QorWorkbook::Status::Ok)));
}

// A row or style number beyond the int range is refused as out of range, by
// the data reader and the model reader alike (a model's style number also
// above the model's style limit); a row number at the int limit followed by
// a row without number stays beyond the sheet.
struct OutOfRangeSheet {
  const char* name;
  QString rows;
  const char* data;  // the data reader's error; "" when read
  const char* model; // the model reader's error; "" when read
};

class QorWorkbookNumbers : public ::testing::TestWithParam<OutOfRangeSheet> {};

TEST_P(QorWorkbookNumbers, BeyondTheIntRangeAreRefused)
{
  const OutOfRangeSheet& c = GetParam();
  const QString path = WorkbookFixture::xlsx({{QStringLiteral("S"), c.rows}});
  QorWorkbook book;
  ASSERT_EQ(book.open(path, QorWorkbook::Format::Xlsx), QorWorkbook::Status::Ok);
  QorWorkbookSheet sheet;
  QString error;
  EXPECT_EQ(book.readSheet(QStringLiteral("S"), sheet, &error),
            *c.data ? QorWorkbook::Status::Unreadable : QorWorkbook::Status::Ok);
  EXPECT_EQ(error, QString::fromLatin1(c.data));
  QorSheetModel model;
  error.clear();
  EXPECT_EQ(book.readSheetModel(QStringLiteral("S"), model, &error),
            *c.model ? QorWorkbook::Status::Unreadable : QorWorkbook::Status::Ok);
  EXPECT_EQ(error, QString::fromLatin1(c.model));
  if (!*c.model) {
    EXPECT_EQ(model.cell(1, 1).number, 1) << "the rows within the sheet are read";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QorWorkbookNumbers,
    ::testing::Values(
        OutOfRangeSheet{"RowBeyondInt", QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2147483648\"><c r=\"A1\"><v>2</v></c></row>"),
                        "sheet holds a row number out of range", "sheet holds a row number out of range"},
        OutOfRangeSheet{"RowBeyondLongLong", QStringLiteral("<row r=\"99999999999999999999\"><c r=\"A1\"><v>2</v></c></row>"),
                        "sheet holds a row number out of range", "sheet holds a row number out of range"},
        OutOfRangeSheet{"RowAtIntLimitThenOneMore",
                        QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2147483647\"><c r=\"A1\"><v>2</v></c></row>"
                                       "<row><c r=\"A1\"><v>3</v></c></row>"),
                        "", ""},
        OutOfRangeSheet{"StyleBeyondInt", QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"2147483648\"><v>1</v></c></row>"),
                        "sheet holds a style number out of range", "sheet holds a style number out of range"},
        OutOfRangeSheet{"StyleAtIntLimit", QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"2147483647\"><v>1</v></c></row>"), "",
                        "sheet holds a style number out of range"},
        OutOfRangeSheet{"StyleAtTheModelLimit",
                        QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"%1\"><v>1</v></c></row>").arg(QorWorkbook::MaxStyle), "", ""}),
    [](const ::testing::TestParamInfo<OutOfRangeSheet>& info) { return std::string(info.param.name); });

// A number format number of the styles part beyond the int range, or at its
// limit where the copy must add a format, is refused by the writer.
TEST(QorSheetModelWriter, NumberFormatNumbersBeyondTheIntRangeAreRefused)
{
  for (const char* id : {"2147483647", "99999999999"}) {
    const QString path = WorkbookFixture::xlsx(
        {{QStringLiteral("S"), QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}}, {},
        QStringLiteral("<numFmts count=\"1\"><numFmt numFmtId=\"%1\" formatCode=\"0.000\"/></numFmts>"
                       "<cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs>")
            .arg(QLatin1String(id)));
    QorWorkbook book;
    ASSERT_EQ(book.open(path, QorWorkbook::Format::Xlsx), QorWorkbook::Status::Ok);
    QorSheetModel model;
    ASSERT_EQ(book.readSheetModel(QStringLiteral("S"), model), QorWorkbook::Status::Ok);
    model.cellRef(1, 1).style = model.dateStyle(model.cell(1, 1).style, QStringLiteral("DD.MM.YYYY"));
    const QString target = QFileInfo(path).dir().filePath(QStringLiteral("copy.xlsx"));
    QString error;
    EXPECT_FALSE(QorSpreadsheetWriter::writeSheetModel(book, model, target, &error)) << id;
    EXPECT_EQ(error, S("Номерът на числов формат \"%1\" в стиловете е извън допустимия обхват.")
                         .arg(QString::fromLatin1(id == QLatin1String("99999999999") ? "99999999999" : "2147483648")));
    EXPECT_FALSE(QFileInfo::exists(target));
  }
}

// The styles the writer derives for a link or a date are written with every
// prefix they use declared, whatever the model's content.xml declares: the
// copy of a model that declares neither "style" nor "fo" parses with the
// project's own XML reader and reads back.
class QorSheetModelOdsStyles : public ::testing::TestWithParam<int> {};

TEST_P(QorSheetModelOdsStyles, DerivedStylesDeclareTheirPrefixes)
{
  const int kind = GetParam(); // 1 link, 2 date, 3 both
  const QString path = WorkbookFixture::ods(
      {{QStringLiteral("S"), QStringLiteral("<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\">"
                                            "<text:p>1</text:p></table:table-cell></table:table-row>")}});
  QorWorkbook book;
  ASSERT_EQ(book.open(path, QorWorkbook::Format::Ods), QorWorkbook::Status::Ok);
  QorSheetModel model;
  ASSERT_EQ(book.readSheetModel(QStringLiteral("S"), model), QorWorkbook::Status::Ok);
  int style = -1;
  if (kind & 1)
    style = model.linkStyle(style);
  if (kind & 2)
    style = model.dateStyle(style, QStringLiteral("DD.MM.YYYY"));
  model.cellRef(1, 2) = {QorSheetCell::Kind::Date, QStringLiteral("2024-02-29"), 0, style};
  const QString target = QFileInfo(path).dir().filePath(QStringLiteral("copy.ods"));
  QString error;
  ASSERT_TRUE(QorSpreadsheetWriter::writeSheetModel(book, model, target, &error)) << error.toStdString();
  const QByteArray content = SpreadsheetReadBack::zipPart(target, "content.xml");
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(content, &error);
  EXPECT_TRUE(root) << error.toStdString() << "\n" << content.toStdString();
  QorWorkbook again;
  QorSheetModel copy;
  ASSERT_EQ(again.open(target, QorWorkbook::Format::Ods), QorWorkbook::Status::Ok);
  ASSERT_EQ(again.readSheetModel(QStringLiteral("S"), copy), QorWorkbook::Status::Ok);
  EXPECT_EQ(copy.cell(1, 2).text, QStringLiteral("2024-02-29"));
  EXPECT_EQ(copy.styleNames.value(copy.cell(1, 2).style), QStringLiteral("QorDerived%1").arg(model.derivedStyles().size()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, QorSheetModelOdsStyles, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 1 ? "Link" : info.param == 2 ? "Date" : "LinkAndDate");
                         });

// The program's own .ods, whose value cells hold their values without a
// displayed text, reads back as its .xlsx of the same cells does: numbers,
// dates, date-times, times alone and texts.
TEST(QorWorkbookOwnFiles, AnOdsReadsBackAsTheXlsxOfTheSameCells)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("own"));
  QList<QStringList> read;
  for (const auto format : {QorSpreadsheetWriter::Format::Xlsx, QorSpreadsheetWriter::Format::Ods}) {
    const bool xlsx = format == QorSpreadsheetWriter::Format::Xlsx;
    const QString path = folder + (xlsx ? QStringLiteral("/own.xlsx") : QStringLiteral("/own.ods"));
    QorSpreadsheetWriter w(format, QStringLiteral("own"));
    ASSERT_TRUE(w.open(path) && w.addSheet(QStringLiteral("S")));
    const int amount = w.addStyle({.numberFormat = QStringLiteral("#,##0.00")});
    const int date = w.addStyle({.numberFormat = QStringLiteral("DD.MM.YYYY")});
    const int dateTime = w.addStyle({.numberFormat = QStringLiteral("DD.MM.YYYY HH:MM:SS")});
    const int time = w.addStyle({.numberFormat = QStringLiteral("HH:MM:SS")});
    ASSERT_TRUE(w.writeString(1, 1, S("текст")));
    ASSERT_TRUE(w.writeNumber(1, 2, 7.5));
    ASSERT_TRUE(w.writeNumber(1, 3, -1234567.891, amount));
    ASSERT_TRUE(w.writeDateTime(1, 4, WallClockDateTime(QDate(2023, 12, 31)), date));
    ASSERT_TRUE(w.writeDateTime(1, 5, WallClockDateTime(QDate(2024, 6, 15), QTime(10, 30, 15)), dateTime));
    ASSERT_TRUE(w.writeTime(1, 6, QTime(8, 5), time));
    ASSERT_TRUE(w.finish()) << w.errorText().toStdString();
    QorWorkbook book;
    QorWorkbookSheet sheet;
    ASSERT_EQ(book.open(path, xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods), QorWorkbook::Status::Ok);
    ASSERT_EQ(book.readSheet(QStringLiteral("S"), sheet), QorWorkbook::Status::Ok);
    QStringList cells;
    for (int c = 1; c <= 6; ++c)
      cells << sheet.cellText(1, c);
    read << cells;
  }
  EXPECT_EQ(read.value(0), (QStringList{S("текст"), S("7.5"), S("-1234567.891"), S("31.12.2023"),
                                        S("15.06.2024 10:30:15"), S("08:05:00")}));
  EXPECT_EQ(read.value(1), read.value(0));
}

// The sheet's part is read as it unpacks: a part whose check or size in the
// zip's directories does not match what it unpacks to is refused as
// damaged, whether the sheet is read to its end or only to its table (an
// .ods table before a long one); the same part whole is read.
TEST(QorWorkbookParts, ADamagedSheetPartIsRefused)
{
  const QString rows = S("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
  const QString table = S("<table:table-row><table:table-cell><text:p>x</text:p></table:table-cell></table:table-row>");
  // The entry's check (its CRC-32) or its unpacked size, in its local
  // header and in the central directory alike.
  const auto damaged = [](const QString& path, const QByteArray& name, quint32 crcXor, qint32 sizeChange) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray zip = f.readAll();
    const auto patch = [&](const char* signature, int nameAt, int crcAt, int sizeAt) {
      for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4)) {
        if (zip.mid(at + nameAt, name.size()) != name)
          continue;
        auto* crc = reinterpret_cast<quint32*>(zip.data() + at + crcAt);
        auto* size = reinterpret_cast<quint32*>(zip.data() + at + sizeAt);
        *crc ^= crcXor;
        *size = quint32(qint64(*size) + sizeChange);
      }
    };
    patch("PK\x03\x04", 30, 14, 22);
    patch("PK\x01\x02", 46, 16, 24);
    f.seek(0);
    f.write(zip);
  };
  const struct {
    const char* what;
    bool xlsx;
    quint32 crcXor;
    qint32 sizeChange;
    const char* error; // empty: read
  } cases[] = {
      {"xlsx whole", true, 0, 0, ""},
      {"xlsx check", true, 1, 0, "part xl/worksheets/sheet1.xml is damaged"},
      {"xlsx smaller size", true, 0, -10, "part xl/worksheets/sheet1.xml is damaged"},
      {"ods whole", false, 0, 0, ""},
      {"ods check", false, 1, 0, "part content.xml is damaged"},
      {"ods smaller size", false, 0, -10, "part content.xml is damaged"},
  };
  for (const auto& c : cases) {
    const QString path = c.xlsx ? WorkbookFixture::xlsx({{S("S"), rows}})
                                : WorkbookFixture::ods({{S("S"), table}, {S("T"), table.repeated(5000)}});
    // Damaged after it was opened (an .ods is read whole when it is opened,
    // for its tables' names).
    QorWorkbook book;
    ASSERT_EQ(book.open(path, c.xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods), QorWorkbook::Status::Ok)
        << c.what;
    damaged(path, c.xlsx ? QByteArray("xl/worksheets/sheet1.xml") : QByteArray("content.xml"), c.crcXor, c.sizeChange);
    QorWorkbookSheet sheet;
    QString error;
    const QorWorkbook::Status status = book.readSheet(S("S"), sheet, &error);
    if (*c.error) {
      EXPECT_EQ(status, QorWorkbook::Status::Unreadable) << c.what;
      EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.what;
    } else {
      EXPECT_EQ(status, QorWorkbook::Status::Ok) << c.what << " " << error.toStdString();
      EXPECT_EQ(sheet.cellText(1, 1), S("x")) << c.what;
    }
  }
}

// Workbooks whose sheets unpack to many times the read memory (hundreds of
// thousands of cells, or of shared strings) are refused by the one bound on
// what a read holds, before it is taken: the read runs in a child whose
// memory is limited to a little more than that bound. A sheet of tens of
// thousands of cells within it is read. The bound is the reader's read
// memory, set here to kReadMemory (8 MB, as the other bounded reads' tests
// set) so that the workbooks stay small and quick to make and read at -O0;
// the program's own 512 MB bound is the same mechanism
// (bench/spreadsheet_writer_bench.cpp reads the program's own large export
// back within it).
constexpr qint64 kReadMemory = 8LL << 20;
// What a stored cell takes at the least: its entry, without a text.
constexpr qint64 kCellBytesAtLeast = 40;

struct LargeSheet {
  const char* name;
  bool xlsx;
  QByteArray rowPiece; // one row, repeated
  qint64 rows;
  QByteArray sharedString; // one shared string item (its end and the next one's start), repeated
  qint64 sharedStrings;
  bool refused;
};

class QorWorkbookMemory : public ::testing::TestWithParam<LargeSheet> {};

TEST_P(QorWorkbookMemory, OneBoundHoldsForTheWholeRead)
{
  const LargeSheet& c = GetParam();
  const QString marked = QString::fromLatin1(WorkbookFixture::kPieces);
  std::vector<WorkbookFixture::RepeatedPart> large{
      {c.xlsx ? QStringLiteral("xl/worksheets/sheet1.xml") : QStringLiteral("content.xml"), c.rowPiece, c.rows}};
  if (c.sharedStrings > 0)
    large.push_back({QStringLiteral("xl/sharedStrings.xml"), c.sharedString, c.sharedStrings});
  const QString path = WorkbookFixture::withRepeatedParts(
      c.xlsx ? WorkbookFixture::xlsx({{QStringLiteral("S"), marked}},
                                     {c.sharedStrings > 0 ? marked : QStringLiteral("<t>x</t>")})
             : WorkbookFixture::ods({{QStringLiteral("S"), marked}}),
      large);
  ASSERT_LE(QFileInfo(path).size(), 2 << 20) << "a workbook of a megabyte or two";
  const TestSupport::LimitedRun run = TestSupport::runLimited(kReadMemory + (128 << 20), 120, [&] {
    QorWorkbook book(kReadMemory);
    if (book.open(path, c.xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods) != QorWorkbook::Status::Ok)
      return QByteArray("not opened");
    QorWorkbookSheet sheet;
    QString error;
    if (book.readSheet(QStringLiteral("S"), sheet, &error) != QorWorkbook::Status::Ok)
      return error.toUtf8();
    return "read " + QByteArray::number(sheet.cellCount()) + " " + sheet.cellText(sheet.lastRow(), 20).toUtf8();
  });
  ASSERT_TRUE(run.finished) << "the read ended by the memory or time limit";
  EXPECT_EQ(QString::fromUtf8(run.output), c.refused ? QStringLiteral("листът \"S\" не може да бъде прочетен в 8 MB памет")
                                                     : QStringLiteral("read %1 x").arg(c.rows * 20));
}

// An ordinary sheet the program itself exports, rows of 35 amounts written by
// its spreadsheet writer in either format, as many as fill about half the
// read memory, is read back within the bound, under the same memory limit as
// the refused workbooks above.
TEST(QorWorkbookMemory, TheProgramsOwnExportIsReadBackWithinTheBound)
{
  constexpr int columns = 35;
  // A cell of an amount takes its entry and a text of some ten characters.
  constexpr int rows = int(kReadMemory / 2 / columns / (kCellBytesAtLeast + 2 * 10 + 32));
  const auto amount = [](int row, int column) { return 1000 + (qint64(row) * columns + column) / 100.0; };
  const QString folder = TestSupport::newTempFolder(QStringLiteral("big"));
  for (const auto format : {QorSpreadsheetWriter::Format::Xlsx, QorSpreadsheetWriter::Format::Ods}) {
    const bool xlsx = format == QorSpreadsheetWriter::Format::Xlsx;
    const QString path = folder + (xlsx ? QStringLiteral("/big.xlsx") : QStringLiteral("/big.ods"));
    QorSpreadsheetWriter w(format, QStringLiteral("big"));
    ASSERT_TRUE(w.open(path, rows) && w.addSheet(QStringLiteral("S")));
    const int style = w.addStyle({.numberFormat = QStringLiteral("#,##0.00")});
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= columns; ++c)
        ASSERT_TRUE(w.writeNumber(r, c, amount(r, c), style));
    ASSERT_TRUE(w.finish()) << w.errorText().toStdString();
    const TestSupport::LimitedRun run = TestSupport::runLimited(kReadMemory + (128 << 20), 120, [&] {
      QorWorkbook book(kReadMemory);
      if (book.open(path, xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods) != QorWorkbook::Status::Ok)
        return QByteArray("not opened");
      QorWorkbookSheet sheet;
      QString error;
      if (book.readSheet(QStringLiteral("S"), sheet, &error) != QorWorkbook::Status::Ok)
        return error.toUtf8();
      return "read " + QByteArray::number(sheet.cellCount()) + " " + sheet.cellText(rows, columns).toUtf8();
    });
    ASSERT_TRUE(run.finished) << "the read ended by the memory or time limit";
    EXPECT_EQ(QString::fromUtf8(run.output),
              QStringLiteral("read %1 %2").arg(qint64(rows) * columns).arg(FloatToStrQor(amount(rows, columns))))
        << xlsx;
  }
}

const QByteArray kSharedStringRow = "<row>" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(20) + "</row>";
const QByteArray kOdsRow = "<table:table-row>" +
                           QByteArray("<table:table-cell><text:p>x</text:p></table:table-cell>").repeated(20) +
                           "</table:table-row>";
// Rows of 20 cells whose entries alone take that many times the read memory.
constexpr qint64 rowsTaking(double times) { return qint64(times * double(kReadMemory) / kCellBytesAtLeast / 20); }

INSTANTIATE_TEST_SUITE_P(
    Cases, QorWorkbookMemory,
    ::testing::Values(
        LargeSheet{"XlsxCellsFarBeyondTheBound", true, kSharedStringRow, rowsTaking(2.5), {}, 0, true},
        LargeSheet{"XlsxCellsJustBeyondTheBound", true, kSharedStringRow, rowsTaking(1.2), {}, 0, true},
        // Strings of 100 characters take at least 200 bytes each.
        LargeSheet{"XlsxLongSharedStringsBeyondTheBound", true, kSharedStringRow, 1,
                   "<t>" + QByteArray(100, 'x') + "</t></si><si>", qint64(1.5 * double(kReadMemory) / 200), true},
        LargeSheet{"OdsCellsBeyondTheBound", false, kOdsRow, rowsTaking(1.5), {}, 0, true},
        LargeSheet{"XlsxCellsWithinTheBound", true, kSharedStringRow, rowsTaking(0.25), {}, 0, false},
        LargeSheet{"OdsCellsWithinTheBound", false, kOdsRow, rowsTaking(0.25), {}, 0, false}),
    [](const ::testing::TestParamInfo<LargeSheet>& info) { return std::string(info.param.name); });

} // namespace QorSheetModelTest
