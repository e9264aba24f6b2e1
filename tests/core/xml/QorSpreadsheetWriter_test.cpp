#include "DataSetField.h"
#include "GlobalUFormat.h"
#include "LibreOfficeRead.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"
#include "SheetDates.h"
#include "SpreadsheetReadBack.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

using SpreadsheetReadBack::readXlsx;
using SpreadsheetReadBack::zipPart;

namespace {

const QString Message = QStringLiteral("Грешка при записа!");

// A sheet with every kind of value and a gap of one row and one column.
bool writeSample(QorSpreadsheetWriter& w, const QString& path)
{
  if (!w.open(path))
    return false;
  const int caption = w.addStyle({.bold = true, .centred = true, .thinBorder = true, .fill = 0xFFCC00, .numberFormat = {}});
  const int rate = w.addStyle({.thinBorder = true, .numberFormat = QStringLiteral("0.000")});
  const int date = w.addStyle({.numberFormat = QStringLiteral("DD.MM.YYYY")});
  const int link = w.addStyle({.underline = true, .fontColor = 0x0563C1, .numberFormat = {}});
  const int text = w.addStyle({.numberFormat = QStringLiteral("@")});
  w.addSheet(QStringLiteral("Данни"));
  w.setColumnStyle(1, text);
  return w.writeString(1, 1, QStringLiteral("Град"), caption) && w.writeString(1, 2, QStringLiteral("Ставка"), caption) &&
         w.writeString(2, 1, QStringLiteral("Русе")) && w.writeNumber(2, 2, 1.25, rate) &&
         w.writeDateTime(2, 3, QDateTime(QDate(2024, 1, 31), QTime(0, 0)), date) &&
         w.writeFormula(4, 2, QStringLiteral("=SUM(B2:B3)"), rate) &&
         w.writeFormula(4, 4, QStringLiteral("=HYPERLINK(\"https://example.org\",\"a,b\")"), link) &&
         w.addSheet(QStringLiteral("Втори")) && w.writeString(1, 1, QStringLiteral("x\x01y")) && w.finish();
}

TEST(QorSpreadsheetWriter, XlsxKeepsKindsFormatsAndStyles)
{
  const QString path = TestSupport::newTempFolder(QStringLiteral("xw")) + QStringLiteral("/a.xlsx");
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, Message);
  ASSERT_TRUE(writeSample(w, path)) << w.errorText().toStdString();
  const auto book = readXlsx(path);
  ASSERT_TRUE(book.ok);
  EXPECT_EQ(book.sheets, (QStringList{QStringLiteral("Данни"), QStringLiteral("Втори")}));
  const auto a1 = book.cells.value(QStringLiteral("Данни!A1"));
  EXPECT_EQ(a1.value, QStringLiteral("Град"));
  EXPECT_TRUE(a1.bold);
  EXPECT_EQ(a1.align, QStringLiteral("center"));
  EXPECT_EQ(a1.fill, QStringLiteral("FFFFCC00"));
  const auto b2 = book.cells.value(QStringLiteral("Данни!B2"));
  EXPECT_EQ(b2.kind, QStringLiteral("float"));
  EXPECT_EQ(b2.value, QStringLiteral("1.25"));
  EXPECT_EQ(b2.format, QStringLiteral("0.000"));
  const auto c2 = book.cells.value(QStringLiteral("Данни!C2"));
  EXPECT_EQ(c2.kind, QStringLiteral("datetime"));
  EXPECT_EQ(c2.value, QStringLiteral("2024-01-31 00:00:00"));
  EXPECT_EQ(book.cells.value(QStringLiteral("Данни!B4")).value, QStringLiteral("=SUM(B2:B3)"));
  const auto d4 = book.cells.value(QStringLiteral("Данни!D4"));
  EXPECT_EQ(d4.kind, QStringLiteral("formula"));
  EXPECT_TRUE(d4.underline);
  EXPECT_EQ(d4.color, QStringLiteral("FF0563C1"));
  EXPECT_EQ(book.columnFormats.value(QStringLiteral("Данни!A")), QStringLiteral("@"));
  EXPECT_EQ(book.cells.value(QStringLiteral("Втори!A1")).value, QStringLiteral("xy"));
  // Nothing of the temporary file is left beside the workbook.
  EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.xlsx")});
}

TEST(QorSpreadsheetWriter, OdsContentHoldsValuesStylesAndFormulas)
{
  const QString path = TestSupport::newTempFolder(QStringLiteral("ow")) + QStringLiteral("/a.ods");
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Ods, Message);
  ASSERT_TRUE(writeSample(w, path)) << w.errorText().toStdString();
  EXPECT_EQ(zipPart(path, "mimetype"), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
  const QString content = QString::fromUtf8(zipPart(path, "content.xml"));
  EXPECT_TRUE(content.contains(QStringLiteral("office:value-type=\"float\" office:value=\"1.25\"")));
  EXPECT_TRUE(content.contains(QStringLiteral("office:value-type=\"date\" office:date-value=\"2024-01-31T00:00:00\"")));
  EXPECT_TRUE(content.contains(QStringLiteral("table:formula=\"of:=SUM([.B2:.B3])\"")));
  EXPECT_TRUE(content.contains(QStringLiteral("of:=HYPERLINK(&quot;https://example.org&quot;;&quot;a,b&quot;)")));
  EXPECT_TRUE(content.contains(QStringLiteral("fo:background-color=\"#ffcc00\"")));
  EXPECT_TRUE(content.contains(QStringLiteral("fo:color=\"#0563c1\"")));
  EXPECT_TRUE(content.contains(QStringLiteral("<number:number number:decimal-places=\"3\" number:min-integer-digits=\"1\"/>")));
  EXPECT_TRUE(content.contains(QStringLiteral("<number:day number:style=\"long\"/><number:text>.</number:text><number:month number:style=\"long\"/>")));
  // The one reader sees the same cells.
  QorWorkbook book;
  ASSERT_EQ(book.open(path, QorWorkbook::Format::Ods), QorWorkbook::Status::Ok);
  EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Данни"), QStringLiteral("Втори")}));
  QorWorkbookSheet sheet;
  ASSERT_EQ(book.readSheet(QStringLiteral("Данни"), sheet), QorWorkbook::Status::Ok);
  EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("Русе"));
  EXPECT_EQ(sheet.lastRow(), 2);
  QorWorkbookSheet second;
  ASSERT_EQ(book.readSheet(QStringLiteral("Втори"), second), QorWorkbook::Status::Ok);
  EXPECT_EQ(second.cellText(1, 1), QStringLiteral("xy"));
}

TEST(QorSpreadsheetWriter, RefusesCellsOutOfOrderAndNeverReplacesAFile)
{
  for (const auto format : {QorSpreadsheetWriter::Format::Xlsx, QorSpreadsheetWriter::Format::Ods}) {
    const QString folder = TestSupport::newTempFolder(QStringLiteral("wo"));
    QorSpreadsheetWriter w(format, Message);
    ASSERT_TRUE(w.open(folder + QStringLiteral("/b.x")));
    w.addSheet(QStringLiteral("S"));
    EXPECT_TRUE(w.writeString(2, 2, QStringLiteral("a")));
    EXPECT_FALSE(w.writeString(2, 1, QStringLiteral("b")));
    EXPECT_TRUE(w.errorText().startsWith(Message + QLatin1Char('\n')));
    EXPECT_FALSE(w.finish());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/b.x")));

    const QString taken = folder + QStringLiteral("/c.x");
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    QorSpreadsheetWriter second(format, Message);
    ASSERT_TRUE(second.open(taken));
    second.addSheet(QStringLiteral("S"));
    second.writeNumber(1, 1, 1);
    EXPECT_FALSE(second.finish());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("c.x")});
  }
}

TEST(QorSpreadsheetWriter, ConstantMemoryXlsxStaysReadable)
{
  const QString path = TestSupport::newTempFolder(QStringLiteral("xc")) + QStringLiteral("/big.xlsx");
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, Message);
  ASSERT_TRUE(w.open(path, QorSpreadsheetWriter::ConstantMemoryRows + 1));
  w.addSheet(QStringLiteral("S"));
  for (int r = 1; r <= 3; ++r)
    ASSERT_TRUE(w.writeString(r, 1, QStringLiteral("ред %1").arg(r)) && w.writeNumber(r, 2, r));
  ASSERT_TRUE(w.finish());
  QorWorkbook book;
  ASSERT_EQ(book.open(path, QorWorkbook::Format::Xlsx), QorWorkbook::Status::Ok);
  QorWorkbookSheet sheet;
  ASSERT_EQ(book.readSheet(QStringLiteral("S"), sheet), QorWorkbook::Status::Ok);
  EXPECT_EQ(sheet.cellText(3, 1), QStringLiteral("ред 3"));
  EXPECT_EQ(sheet.cellText(3, 2), QStringLiteral("3"));
}

// Several sheets in constant-memory mode, each with more rows than the
// rows' file keeps in memory before writing: every cell of every sheet is
// read back in its place.
TEST(QorSpreadsheetWriter, ConstantMemorySheetsKeepEveryRow)
{
  const QString path = TestSupport::newTempFolder(QStringLiteral("xs")) + QStringLiteral("/sheets.xlsx");
  constexpr int Rows = 6000;
  const QStringList names = {QStringLiteral("Първи"), QStringLiteral("Втори"), QStringLiteral("Трети")};
  const auto text = [](int s, int r) {
    return QStringLiteral("лист %1, ред %2: Счетоводство и заплати").arg(s).arg(r);
  };
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, Message);
  ASSERT_TRUE(w.open(path, QorSpreadsheetWriter::ConstantMemoryRows + 1));
  for (int s = 0; s < names.size(); ++s) {
    ASSERT_TRUE(w.addSheet(names[s]));
    for (int r = 1; r <= Rows; ++r)
      ASSERT_TRUE(w.writeString(r, 1, text(s, r)) && w.writeNumber(r, 2, r * 100 + s + 0.25));
  }
  ASSERT_TRUE(w.finish()) << w.errorText().toStdString();
  QorWorkbook book;
  ASSERT_EQ(book.open(path, QorWorkbook::Format::Xlsx), QorWorkbook::Status::Ok);
  for (int s = 0; s < names.size(); ++s) {
    QorWorkbookSheet sheet;
    ASSERT_EQ(book.readSheet(names[s], sheet), QorWorkbook::Status::Ok);
    for (int r = 1; r <= Rows; ++r) {
      ASSERT_EQ(sheet.cellText(r, 1), text(s, r)) << s << ' ' << r;
      ASSERT_EQ(sheet.cellText(r, 2), QString::number(r * 100 + s + 0.25, 'g', 15)) << s << ' ' << r;
    }
    EXPECT_TRUE(sheet.cellText(Rows + 1, 1).isEmpty());
  }
}

// A number's column is sized by the length of its text: the length found
// without making the text is that of QString::number(value, 'g', 15) for
// integers, amounts, the borders of the two forms, the smallest and largest
// doubles, signed zero, infinities, NaN, values halfway between two texts
// and doubles of every magnitude.
TEST(SpreadsheetNumberWidth, LengthIsThatOfTheText)
{
  std::vector<double> values = {0.0,     -0.0,    1.0,      -1.0,     0.5,     1234.56,  -1234.56, 0.1,
                                0.0001,  0.00001, 1e-5,     -1e-5,    1e14,    1e15,     1e16,     999999999999999.0,
                                999999999999999.4,  999999999999999.6,  123456789012345.6,  0.30000000000000004,
                                1.0 / 3,  2.0 / 3,  -2.0 / 3, 1e100,    1e-100,  1e300,    1e-300,   5e-324,
                                1.7976931348623157e308, 2.2250738585072014e-308, 9.999999999999999e14,
                                9.9999999999999995e-5, 99999.99999999999, 0.000099999999999999991,
                                // exactly halfway between two texts of 15 digits
                                2806639164096305.0, -2806639164096305.0, std::ldexp(1.0, -22), 0.5 + 1e15 / 8};
  values.push_back(std::numeric_limits<double>::infinity());
  values.push_back(-std::numeric_limits<double>::infinity());
  values.push_back(std::numeric_limits<double>::quiet_NaN());
  // Whole numbers of every length up to the 15 digits written whole, and
  // the first lengths past them.
  for (double p = 1; p <= 1e15; p *= 10)
    for (double v : {p - 1, p, p + 1, 2 * p, 9 * p + 1})
      values.insert(values.end(), {v, -v});
  // Fixed-form values of every count of integer digits: the largest and
  // smallest 15 digits, those halfway past them (a 5 as the 16th digit), the
  // double just below the next power of ten (it rounds up to one more
  // integer digit) and the neighbours of each.
  for (int digits = 1; digits <= 15; ++digits) {
    const double scale = std::pow(10.0, 15 - digits);
    for (double v : {(1e15 - 1) / scale, (1e15 - 0.5) / scale, (1e14 + 0.5) / scale, (1e14 + 1) / scale,
                     std::nextafter(std::pow(10.0, digits), 0.0)})
      for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)})
        values.insert(values.end(), {w, -w});
  }
  std::mt19937_64 gen(7);
  for (int i = 0; i < 100000; ++i) {
    // Decimals of every length, and values near a tie at the 16th digit.
    const double places = std::pow(10.0, int(gen() % 15));
    values.push_back(double(std::int64_t(gen() % 1999999999999999) - 999999999999999) / places);
    values.push_back((double(gen() % 900000000000000 + 100000000000000) + 0.5) / places);
    values.push_back(double(std::int64_t(gen() % 1999999999999999) - 999999999999999));
    const std::uint64_t bits = gen();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
    values.push_back(double(std::int64_t(gen() % 2000000001) - 1000000000) / 100.0);
    values.push_back(double(gen() % 100000000) * std::pow(10.0, int(gen() % 40) - 20));
  }
  for (double v : values)
    ASSERT_EQ(QorSpreadsheetWriter::numberTextLength(v), QString::number(v, 'g', 15).size())
        << QString::number(v, 'g', 17).toStdString();
}

// A cell's text reaches the file as QString::toUtf8 writes it, from cell to
// cell whatever the texts before it were: a lone surrogate as '?', a pair as
// its one character.
TEST(QorSpreadsheetWriter, XlsxTextsAreTheirUtf8)
{
  const QString path = TestSupport::newTempFolder(QStringLiteral("xu")) + QStringLiteral("/u.xlsx");
  const QString texts[] = {QStringLiteral("Счетоводство и заплати, отдел № 12"),
                           QStringLiteral("a"),
                           QString(),
                           QStringLiteral("двойка \U0001F600 край"),
                           QStringLiteral("самотна ") + QChar(0xD83D) + QStringLiteral(" горна"),
                           QStringLiteral("долна ") + QChar(0xDE00),
                           QStringLiteral("накрая ") + QChar(0xD83D),
                           QStringLiteral("<&\"'>"),
                           QStringLiteral("x")};
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, Message);
  ASSERT_TRUE(w.open(path) && w.addSheet(QStringLiteral("S")));
  int row = 0;
  for (const QString& t : texts)
    ASSERT_TRUE(w.writeString(++row, 1, t));
  ASSERT_TRUE(w.finish()) << w.errorText().toStdString();
  const auto book = readXlsx(path);
  ASSERT_TRUE(book.ok);
  row = 0;
  for (const QString& t : texts) {
    ++row;
    if (t.isEmpty())
      continue;
    EXPECT_EQ(book.cells.value(QStringLiteral("S!A%1").arg(row)).value, QString::fromUtf8(t.toUtf8())) << row;
  }
}

// Dates and times come back as written: by the program's own reader, by a
// reader that counts serials as the spreadsheet programs do (openpyxl: 1900
// has its 29th of February there) and, written as .ods and read by
// LibreOffice, to the millisecond. Days the 1900 date system has no serial
// for are written as their text.
struct WrittenDate {
  QDateTime at;
  const char* format;
  const char* ours;     // the program's reader
  const char* openpyxl; // a datetime, or the text of a text cell
};

const WrittenDate kWrittenDates[] = {
    {WallClockDateTime(QDate(1900, 1, 1)), "DD.MM.YYYY", "01.01.1900", "1900-01-01 00:00:00"},
    {WallClockDateTime(QDate(1900, 2, 28), QTime(18, 0)), "DD.MM.YYYY HH:MM:SS", "28.02.1900 18:00:00",
     "1900-02-28 18:00:00"},
    {WallClockDateTime(QDate(1900, 3, 1)), "DD.MM.YYYY", "01.03.1900", "1900-03-01 00:00:00"},
    {WallClockDateTime(QDate(1899, 12, 31)), "DD.MM.YYYY", "31.12.1899", "31.12.1899"},
    {WallClockDateTime(QDate(1899, 12, 30)), "DD.MM.YYYY", "30.12.1899", "30.12.1899"},
    {WallClockDateTime(QDate(1850, 5, 17), QTime(8, 15)), "DD.MM.YYYY HH:MM:SS", "17.05.1850 08:15:00",
     "17.05.1850 08:15:00"},
    {WallClockDateTime(QDate(2024, 6, 15), QTime(10, 30, 15, 250)), "DD.MM.YYYY HH:MM:SS", "15.06.2024 10:30:15",
     "2024-06-15 10:30:15.250000"},
    {WallClockDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), "DD.MM.YYYY HH:MM:SS", "31.12.9999 23:59:59",
     "9999-12-31 23:59:59"},
    // Hours and days a time zone skips (Sofia, São Paulo, Apia, Kiritimati):
    // wall clocks, the same in every zone.
    {WallClockDateTime(QDate(2026, 3, 29), QTime(3, 30)), "DD.MM.YYYY HH:MM:SS", "29.03.2026 03:30:00",
     "2026-03-29 03:30:00"},
    {WallClockDateTime(QDate(2018, 11, 4)), "DD.MM.YYYY HH:MM:SS", "04.11.2018", "2018-11-04 00:00:00"},
    {WallClockDateTime(QDate(2011, 12, 30), QTime(12, 0)), "DD.MM.YYYY HH:MM:SS", "30.12.2011 12:00:00",
     "2011-12-30 12:00:00"},
    {WallClockDateTime(QDate(1994, 12, 31)), "DD.MM.YYYY", "31.12.1994", "1994-12-31 00:00:00"},
};

TEST(QorSpreadsheetWriter, XlsxDatesComeBackAsWritten)
{
  const QString path = TestSupport::newTempFolder(QStringLiteral("xd")) + QStringLiteral("/d.xlsx");
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, Message);
  ASSERT_TRUE(w.open(path) && w.addSheet(QStringLiteral("S")));
  int row = 0;
  for (const WrittenDate& d : kWrittenDates)
    ASSERT_TRUE(w.writeDateTime(++row, 1, d.at, w.addStyle({.numberFormat = QString::fromLatin1(d.format)})));
  ASSERT_TRUE(w.finish()) << w.errorText().toStdString();
  QorWorkbook book;
  QorWorkbookSheet sheet;
  ASSERT_EQ(book.open(path, QorWorkbook::Format::Xlsx), QorWorkbook::Status::Ok);
  ASSERT_EQ(book.readSheet(QStringLiteral("S"), sheet), QorWorkbook::Status::Ok);
  const auto other = readXlsx(path);
  ASSERT_TRUE(other.ok);
  row = 0;
  for (const WrittenDate& d : kWrittenDates) {
    ++row;
    EXPECT_EQ(sheet.cellText(row, 1), QString::fromLatin1(d.ours)) << d.ours;
    EXPECT_EQ(other.cells.value(QStringLiteral("S!A%1").arg(row)).value, QString::fromLatin1(d.openpyxl)) << d.ours;
  }
}

// Every day from 1.1.1900 to 31.12.9999 with a time to the millisecond has
// a serial that gives it back; the day that never was (serial 60) is read as
// the day before; a serial below 1 is a time alone.
TEST(SheetDates, SerialsGiveTheirDateAndTimeBack)
{
  std::mt19937_64 gen(20240615);
  const qint64 first = QDate(1900, 1, 1).toJulianDay();
  const qint64 last = QDate(9999, 12, 31).toJulianDay();
  for (int i = 0; i < 200000; ++i) {
    const QDateTime at = WallClockDateTime(QDate::fromJulianDay(first + qint64(gen() % quint64(last - first + 1))),
                                           QTime::fromMSecsSinceStartOfDay(int(gen() % 86400000)));
    const std::optional<double> serial = SheetSerialOf(at);
    ASSERT_TRUE(serial) << at.toString().toStdString();
    ASSERT_EQ(DateTimeOfSheetSerial(*serial), at) << *serial;
  }
  EXPECT_EQ(SheetSerialOf(WallClockDateTime(QDate(1900, 2, 28))), 59.0);
  EXPECT_EQ(SheetSerialOf(WallClockDateTime(QDate(1900, 3, 1))), 61.0);
  EXPECT_EQ(DateTimeOfSheetSerial(60.5), WallClockDateTime(QDate(1900, 2, 28), QTime(12, 0)));
  EXPECT_EQ(DateTimeOfSheetSerial(0.25), WallClockDateTime(QDate(1899, 12, 30), QTime(6, 0)));
  EXPECT_EQ(DateTimeOfSheetSerial(0.25, true), WallClockDateTime(QDate(1904, 1, 1), QTime(6, 0)));
  for (const double none : {-0.5, 2958466.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(DateTimeOfSheetSerial(none).isValid()) << none;
  for (const QDate none : {QDate(1899, 12, 31), QDate(1899, 12, 30), QDate(1, 1, 1), QDate(10000, 1, 1)})
    EXPECT_FALSE(SheetSerialOf(WallClockDateTime(none))) << none.toString(Qt::ISODate).toStdString();
}

// A workbook of the 1904 date system counts from 1.1.1904, 1462 days after
// the 1900 system's day 0: every day from 1.1.1904 to 31.12.9999 with a time
// to the millisecond comes back from the serial the writer gives it, less
// those days, and the serials outside those days are no date (31.12.9999 is
// the last day a spreadsheet program shows in either system).
TEST(SheetDates, The1904SystemGivesTheWritersDatesBackWithinItsBounds)
{
  constexpr double k1904 = 1462;
  std::mt19937_64 gen(19040101);
  const qint64 first = QDate(1904, 1, 1).toJulianDay();
  const qint64 last = QDate(9999, 12, 31).toJulianDay();
  std::vector<QDateTime> dates{WallClockDateTime(QDate(1904, 1, 1)),
                               WallClockDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))};
  for (int i = 0; i < 100000; ++i)
    dates.push_back(WallClockDateTime(QDate::fromJulianDay(first + qint64(gen() % quint64(last - first + 1))),
                                      QTime::fromMSecsSinceStartOfDay(int(gen() % 86400000))));
  for (const QDateTime& at : dates) {
    const std::optional<double> serial = SheetSerialOf(at);
    ASSERT_TRUE(serial) << at.toString().toStdString();
    ASSERT_EQ(DateTimeOfSheetSerial(*serial - k1904, true), at) << *serial;
  }
  EXPECT_EQ(DateTimeOfSheetSerial(0, true), WallClockDateTime(QDate(1904, 1, 1)));
  for (const double none : {-0.5, 2958465.0 - k1904 + 1, 2958465.0, std::nan("")})
    EXPECT_FALSE(DateTimeOfSheetSerial(none, true).isValid()) << std::fixed << none;
}

// A time alone is the fraction of a day in an .xlsx; in an .ods, as a date
// and time, it keeps its milliseconds. LibreOffice reads the .ods and writes
// it again as an .xlsx, which openpyxl reads: the milliseconds of both
// values are still there.
TEST(QorSpreadsheetWriter, TimesKeepTheirMillisecondsInBothFormats)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("xt"));
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/lo")));
  const QTime time(10, 30, 15, 250);
  const QDateTime at = WallClockDateTime(QDate(2024, 6, 15), time);
  for (const auto format : {QorSpreadsheetWriter::Format::Xlsx, QorSpreadsheetWriter::Format::Ods}) {
    const bool xlsx = format == QorSpreadsheetWriter::Format::Xlsx;
    const QString path = folder + (xlsx ? QStringLiteral("/t.xlsx") : QStringLiteral("/t.ods"));
    QorSpreadsheetWriter w(format, Message);
    ASSERT_TRUE(w.open(path) && w.addSheet(QStringLiteral("S")));
    ASSERT_TRUE(w.writeTime(1, 1, time, w.addStyle({.numberFormat = QStringLiteral("HH:MM:SS")})));
    ASSERT_TRUE(w.writeDateTime(2, 1, at, w.addStyle({.numberFormat = QStringLiteral("DD.MM.YYYY HH:MM:SS")})));
    ASSERT_TRUE(w.finish()) << w.errorText().toStdString();
    const QString read = xlsx ? path : LibreOfficeRead::convert(path, QStringLiteral("xlsx"), folder + QStringLiteral("/lo"));
    ASSERT_FALSE(read.isEmpty());
    const auto book = readXlsx(read);
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.cells.value(QStringLiteral("S!A1")).value, QStringLiteral("10:30:15.250000")) << xlsx;
    EXPECT_EQ(book.cells.value(QStringLiteral("S!A2")).value, QStringLiteral("2024-06-15 10:30:15.250000")) << xlsx;
  }
}

// A number that is not finite has no cell value in either format: it is
// refused with the cell named, and no file is left; finite numbers at the
// ends of the range are written. A formula's kept value that is not finite
// is the error "#NUM!" in an .xlsx, none in an .ods.
TEST(QorSpreadsheetWriter, NumbersThatAreNotFiniteAreRefused)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("xn"));
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/lo")));
  const double inf = std::numeric_limits<double>::infinity();
  QStringList written;
  for (const auto format : {QorSpreadsheetWriter::Format::Xlsx, QorSpreadsheetWriter::Format::Ods}) {
    const bool xlsx = format == QorSpreadsheetWriter::Format::Xlsx;
    for (const double bad : {std::nan(""), inf, -inf}) {
      const QString path = folder + QStringLiteral("/n%1.%2").arg(FloatToStrQor(bad), xlsx ? QStringLiteral("xlsx") : QStringLiteral("ods"));
      QorSpreadsheetWriter w(format, Message);
      ASSERT_TRUE(w.open(path) && w.addSheet(QStringLiteral("S")));
      EXPECT_TRUE(w.writeNumber(1, 1, 1.5));
      EXPECT_FALSE(w.writeNumber(2, 3, bad));
      EXPECT_FALSE(w.finish());
      EXPECT_EQ(w.errorText(), Message + QStringLiteral("\nклетка (2, 3): стойността \"%1\" не е число").arg(FloatToStrQor(bad)));
      EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }
    const QString path = folder + (xlsx ? QStringLiteral("/fx.xlsx") : QStringLiteral("/fo.ods"));
    QorSpreadsheetWriter w(format, Message);
    ASSERT_TRUE(w.open(path) && w.addSheet(QStringLiteral("S")));
    const double ends[] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                           std::numeric_limits<double>::denorm_min(), -0.0};
    int column = 0;
    for (const double v : ends)
      ASSERT_TRUE(w.writeNumber(1, ++column, v)) << v;
    ASSERT_TRUE(w.writeFormula(2, 1, QStringLiteral("=1+2"), 0, std::nan("")));
    ASSERT_TRUE(w.writeFormula(2, 2, QStringLiteral("=2+3"), 0, inf));
    ASSERT_TRUE(w.finish()) << w.errorText().toStdString();
    const QByteArray sheet = xlsx ? zipPart(path, "xl/worksheets/sheet1.xml") : zipPart(path, "content.xml");
    EXPECT_FALSE(sheet.toUpper().contains("INF") || sheet.toUpper().contains("NAN")) << sheet.toStdString();
    written << path;
  }
  // Both read in one start of LibreOffice, which shows an .xlsx formula's
  // kept value, and computes an .ods one.
  const QList<QStringList> sheets = LibreOfficeRead::sheetLinesOfAll(written, folder + QStringLiteral("/lo"));
  ASSERT_EQ(sheets.size(), 2);
  for (const QStringList& lines : sheets)
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(sheets[0].value(1), QStringLiteral("\"#NUM!\",\"#NUM!\",,"));
  EXPECT_EQ(sheets[1].value(1), QStringLiteral("3,5,,"));
}

// A text longer than an .xlsx cell holds is refused with the cell named, in
// Bulgarian, and no file is left; a text of the most a cell holds is
// written, and an .ods, which has no such bound, takes the longer one whole.
TEST(QorSpreadsheetWriter, AnXlsxCellsLongestTextIsKeptALongerOneRefused)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("xs"));
  const struct {
    QorSpreadsheetWriter::Format format;
    const char* name;
    int length;
    bool written;
  } cases[] = {{QorSpreadsheetWriter::Format::Xlsx, "most.xlsx", 32767, true},
               {QorSpreadsheetWriter::Format::Xlsx, "over.xlsx", 32768, false},
               {QorSpreadsheetWriter::Format::Ods, "long.ods", 40000, true}};
  for (const auto& c : cases) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
    const QString text(c.length, QChar(0x0436));
    QorSpreadsheetWriter w(c.format, Message);
    ASSERT_TRUE(w.open(path) && w.addSheet(QStringLiteral("S")));
    EXPECT_TRUE(w.writeString(1, 1, QStringLiteral("a")));
    EXPECT_EQ(w.writeString(2, 3, text), c.written) << c.name;
    EXPECT_EQ(w.finish(), c.written) << c.name;
    if (!c.written) {
      EXPECT_EQ(w.errorText(),
                Message + QStringLiteral("\nклетка (2, 3): текстът е по-дълъг от 32767 знака, колкото побира клетка на .xlsx"));
      EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
      continue;
    }
    QorWorkbook book;
    QorWorkbookSheet sheet;
    ASSERT_EQ(book.open(path, c.format == QorSpreadsheetWriter::Format::Xlsx ? QorWorkbook::Format::Xlsx
                                                                            : QorWorkbook::Format::Ods),
              QorWorkbook::Status::Ok);
    ASSERT_EQ(book.readSheet(QStringLiteral("S"), sheet), QorWorkbook::Status::Ok);
    EXPECT_EQ(sheet.cellText(2, 3), text) << c.name;
  }
}

// A full or read-only disk under the target is named as the cause, in the
// user's language, after the caller's message, and no file is left. As root
// the case's child mounts a small file system of its own at the folder;
// elsewhere a file size limit stands in for the full disk (and the
// read-only disk is not tried).
TEST(QorSpreadsheetWriter, AFullOrReadOnlyDiskIsNamedAsTheCause)
{
  for (const auto format : {QorSpreadsheetWriter::Format::Xlsx, QorSpreadsheetWriter::Format::Ods}) {
    for (const bool readOnly : {false, true}) {
      const bool xlsx = format == QorSpreadsheetWriter::Format::Xlsx;
      SCOPED_TRACE(std::string(xlsx ? "xlsx " : "ods ") + (readOnly ? "read-only" : "full"));
      const QString folder = TestSupport::newTempFolder(QStringLiteral("xfull"));
      const QString path = folder + (xlsx ? QStringLiteral("/full.xlsx") : QStringLiteral("/full.ods"));
      const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 120, [&] {
        const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                             mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                                   readOnly ? MS_RDONLY : 0, "size=256k,mode=0700") == 0;
        if (!mounted) {
          if (readOnly)
            return QByteArray("not tried");
          signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{256 * 1024, 256 * 1024};
          setrlimit(RLIMIT_FSIZE, &limit);
        }
        QorSpreadsheetWriter w(format, Message);
        bool ok = w.open(path) && w.addSheet(QStringLiteral("S"));
        // Texts that do not compress: the file outgrows the disk.
        std::mt19937 gen(7);
        for (int row = 1; ok && row <= 20000; ++row) {
          QString text;
          for (int i = 0; i < 40; ++i)
            text += QLatin1Char("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-"[gen() % 64]);
          ok = w.writeString(row, 1, text);
        }
        ok = ok && w.finish();
        const QString outcome = ok ? QStringLiteral("written") : w.errorText();
        return (QString::fromLatin1(mounted ? "mounted\n" : "limited\n") + outcome +
                (QFileInfo::exists(path) ? QStringLiteral(" / the file is there") : QString()))
            .toUtf8();
      });
      ASSERT_TRUE(run.finished);
      const QString output = QString::fromUtf8(run.output);
      if (output == QLatin1String("not tried"))
        continue;
      const bool mounted = output.startsWith(QLatin1String("mounted\n"));
      const QString cause = readOnly  ? QStringLiteral("дискът е само за четене (запишете на друго място)")
                            : mounted ? QStringLiteral("дискът е пълен (освободете място на диска и опитайте отново)")
                                      : QStringLiteral("файлът надхвърля най-големия позволен размер");
      EXPECT_EQ(output.section(QLatin1Char('\n'), 1),
                Message + QStringLiteral("\nфайлът \"%1\" не може да бъде записан: %2").arg(path, cause));
    }
  }
}

} // namespace
