/*
 * Writes IntraStat declarations into copies of .xlsx templates, then reads the copies back and
 * compares single cells. The fixture puts both templates in one temporary folder and sends output
 * to another, so a case can delete or compare a template without touching the built ones. The
 * clock and the opening of a finished workbook are replaced, which fixes the date cell and records
 * what would have been opened. Declaration cases go from database rows through
 * WriteIntraStatWorkbook to sheetOf and cell; the later ones call FillXlsxTemplate directly to
 * check cell placement and refusals.
 */
#include "IntraStatWorkbook.h"
#include "GlobalUFiles.h"

#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "IntraStatFixture.h"
#include "QorWorkbook.h"
#include "TestSupport.h"
#include "WorkbookFixture.h"

#include <QCoreApplication>

namespace IntraStatWorkbookTest {

class IntraStatBook : public IntraStatCompany {
protected:
  void SetUp() override
  {
    IntraStatCompany::SetUp();
    templates = TestSupport::newTempFolder(QStringLiteral("templates"));
    work = TestSupport::newTempFolder(QStringLiteral("work"));
    SetExportFolder(work);
    // The templates made at build time beside the program.
    for (const char* name : {"IntraStatR.xlsx", "IntraStatS.xlsx"}) {
      ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name),
                              templates + QLatin1Char('/') + QLatin1String(name)))
          << name;
    }
    SetIntraStatDataFolder(templates);
    // The hook reads desktopOpens at each call, so a case can turn it off after SetUp and see the
    // next opening fail. It captures this, which is why TearDown has to clear it before the
    // fixture goes away.
    SetOpenUrlHook([this](const QString& url) {
      opened << url;
      return desktopOpens;
    });
    // Cell B30 is expected to show this day, 05.12.2024.
    SetQorNow(QDateTime(QDate(2024, 12, 5), QTime(10, 0)));
  }
  void TearDown() override
  {
    // These settings live outside the fixture object and would carry over into the next case
    // unless they are put back here.
    SetQorNow(QDateTime());
    SetOpenUrlHook(nullptr);
    SetIntraStatDataFolder(QString());
    SetExportFolder(QString());
    IntraStatCompany::TearDown();
  }
  static QorWorkbookSheet sheetOf(const QString& path)
  {
    QorWorkbook book;
    QorWorkbookSheet sheet;
    // A helper that returns a value cannot use ASSERT, so after a failure the caller goes on with
    // whatever the sheet holds.
    EXPECT_EQ(book.open(path, QorWorkbook::Format::Xlsx), QorWorkbook::Status::Ok) << path.toStdString();
    EXPECT_EQ(book.readSheet(QStringLiteral("Sheet1"), sheet), QorWorkbook::Status::Ok);
    return sheet;
  }
  // The text of a cell by its reference ("E17").
  static QString cell(const QorWorkbookSheet& sheet, const char* ref)
  {
    int column = 0;
    int i = 0;
    for (; ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
      // Letters count in base 26 with A as 1: "E17" gives column 5, "Z40" column 26, and "AA1"
      // would give 1 * 26 + 1 = 27. The loop leaves i at the first digit, so the rest of the
      // reference is the row.
      column = column * 26 + (ref[i] - 'A' + 1);
    }
    return sheet.cellText(QByteArray(ref + i).toInt(), column);
  }
  QString templates;
  QString work;
  QStringList opened;
  bool desktopOpens = true;
};

TEST_F(IntraStatBook, ACorrectingDeclarationFillsTheCellsOfACopy)
{
  // The null third-party kind is why E9, E11 and E13 must stay empty, and operator kind 1 is why
  // the number stands in A11 and not in A9.
  headData(QVariant(), 1);
  arrival(QStringLiteral("0401"), 100, {{QStringLiteral("ExportNo"), 7}});
  // Shares code 0401 with the row above, so the two make one line despite the different document
  // number. With 0405 that gives the 2 in I5, while E17 adds all three amounts: 100 + 20 + 3 =
  // 123.
  arrival(QStringLiteral("0401"), 20, {{QStringLiteral("ExportNo"), 7}, {QStringLiteral("DocNomer"), QStringLiteral("2")}});
  arrival(QStringLiteral("0405"), 3, {{QStringLiteral("ExportNo"), 7}});
  // Read before the write, so that the last check can prove the template itself was left alone.
  const QByteArray templateBytes = readFile(templates + QStringLiteral("/IntraStatR.xlsx"));
  // The braces hold year, month, number and type. Number 4, K for type 1 and R for arrivals make
  // the "4KR" of the file name; the final 7 picks the rows with that ExportNo.
  const QString written = WriteIntraStatWorkbook(IntraStatArrivals(), {2024, 11, 4, 1}, 7);
  EXPECT_EQ(written, work + QStringLiteral("/IntraStatR_4KR.xlsx"));
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(!opened.isEmpty() && opened[0].endsWith(QStringLiteral("IntraStatR_4KR.xlsx")));
  // A second workbook of the same declaration keeps the first.
  EXPECT_EQ(WriteIntraStatWorkbook(IntraStatArrivals(), {2024, 11, 4, 1}, 7), work + QStringLiteral("/IntraStatR_4KR1.xlsx"));
  EXPECT_TRUE(QFileInfo::exists(written));
  const QorWorkbookSheet sheet = sheetOf(written);
  const QList<std::pair<const char*, QString>> expected{
      {"F3", QStringLiteral("2024")},        {"I3", QStringLiteral("11")},
      {"M3", QStringLiteral("Коригираща")},  {"I5", QStringLiteral("2")},
      {"A9", QString()},                     {"A11", QStringLiteral("831234567")},
      {"A13", QStringLiteral("Стомана ООД")}, {"E9", QString()},
      {"E11", QString()},                    {"E13", QString()},
      {"E17", QStringLiteral("123")},        {"E19", QStringLiteral("138")},
      {"E23", QStringLiteral("Иван Петров Иванов")},
      {"E25", QStringLiteral("029876543")},
      // The day's serial number under the template's date format reads back as the date.
      {"B30", QStringLiteral("05.12.2024")},
      // The template's own captions stay.
      {"A30", QStringLiteral("Дата")},       {"E3", QStringLiteral("Година")}};
  for (const auto& [ref, text] : expected) {
    EXPECT_EQ(cell(sheet, ref), text) << ref;
  }
  EXPECT_EQ(readFile(templates + QStringLiteral("/IntraStatR.xlsx")), templateBytes);
}

TEST_F(IntraStatBook, TypeAndIdentifierKindsChooseTheCells)
{
  struct Case {
    int tip;
    QVariant kindOp;
    QVariant kind3;
    const char* m3;
    const char* opCell;
    const char* thirdCell;
  };
  // Kind 0 puts a number in row 9, while kinds 1 and 3 put it in row 11: column A for the
  // operator, E for the third party. Type 2 has no caption, so M3 stays empty.
  for (const Case& c : {Case{0, 0, 0, "Основна", "A9", "E9"}, Case{1, 3, 1, "Коригираща", "A11", "E11"},
                        Case{2, 0, QVariant(), "", "A9", nullptr}}) {
    headData(c.kind3, c.kindOp);
    const QString written = WriteIntraStatWorkbook(IntraStatDispatches(), {2023, 2, 1, c.tip}, 0);
    ASSERT_FALSE(written.isEmpty());
    const QorWorkbookSheet sheet = sheetOf(written);
    EXPECT_EQ(cell(sheet, "M3"), QString::fromUtf8(c.m3)) << c.tip;
    EXPECT_EQ(cell(sheet, c.opCell), QStringLiteral("831234567")) << c.tip;
    // No dispatch rows exist here, so this also shows that a declaration without lines still gets
    // its workbook.
    EXPECT_EQ(cell(sheet, "I5"), QStringLiteral("0"));
    if (c.thirdCell) {
      EXPECT_EQ(cell(sheet, c.thirdCell), QStringLiteral("1000000013")) << c.tip;
      EXPECT_EQ(cell(sheet, "E13"), QStringLiteral("Декларатор ЕООД"));
    } else {
      // The joined text is empty only if all three cells are.
      EXPECT_EQ(cell(sheet, "E9") + cell(sheet, "E11") + cell(sheet, "E13"), QString());
    }
  }
}

TEST_F(IntraStatBook, AMissingTemplateOrDesktopProgramIsReported)
{
  headData(QVariant());
  // Only the dispatches template goes; the arrivals one is still needed for the second half of the
  // case.
  QFile::remove(templates + QStringLiteral("/IntraStatS.xlsx"));
  EXPECT_EQ(WriteIntraStatWorkbook(IntraStatDispatches(), {2024, 1, 1, 0}, 0), QString());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Липсва шаблонът \"") + templates +
                                              QStringLiteral("/IntraStatS.xlsx\"!")))
      << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(opened.isEmpty());
  desktopOpens = false;
  // A failed opening is reported, but the workbook has been written by then, so its name is still
  // returned.
  EXPECT_FALSE(WriteIntraStatWorkbook(IntraStatArrivals(), {2024, 1, 1, 0}, 0).isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Грешка в инициализацията на MS EXCEL!")));
}

TEST_F(IntraStatBook, CellsMissingFromTheSheetAreAddedInOrder)
{
  // A1 replaces the template's title, B2 is a row before its first row of
  // captions, Z40 a row after its last.
  const QString path = templates + QStringLiteral("/IntraStatR.xlsx");
  const QString target = work + QStringLiteral("/out.xlsx");
  // The cells are passed out of sheet order, with row 40 first. The text <&> must survive being
  // stored as XML, and the null last argument shows that the error text is optional.
  ASSERT_TRUE(FillXlsxTemplate(path, target,
                               {{QStringLiteral("Z40"), XlsxCellValue::Type::Number, 5},
                                {QStringLiteral("A1"), XlsxCellValue::Type::Text, QStringLiteral("нов")},
                                {QStringLiteral("B2"), XlsxCellValue::Type::Text, QStringLiteral("<&>")}},
                               nullptr));
  const QorWorkbookSheet sheet = sheetOf(target);
  EXPECT_EQ(cell(sheet, "A1"), QStringLiteral("нов"));
  EXPECT_EQ(cell(sheet, "B2"), QStringLiteral("<&>"));
  EXPECT_EQ(cell(sheet, "Z40"), QStringLiteral("5"));
  EXPECT_EQ(cell(sheet, "E3"), QStringLiteral("Година"));
  QString error;
  EXPECT_FALSE(FillXlsxTemplate(work + QStringLiteral("/none.xlsx"), work + QStringLiteral("/x.xlsx"), {}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/x.xlsx")));
}

// A template whose one cell a row stands in the last column is refused as
// unreadable before it takes memory (in a child with a memory limit), and
// nothing is written.
TEST_F(IntraStatBook, ATemplateOfFarColumnCellsIsRefused)
{
  const QString path = WorkbookFixture::xlsx({{QStringLiteral("Sheet1"), WorkbookFixture::farColumnXlsxRows()}});
  const QString target = work + QStringLiteral("/far.xlsx");
  const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 60, [&] {
    QString error;
    const bool filled =
        FillXlsxTemplate(path, target, {{QStringLiteral("A1"), XlsxCellValue::Type::Text, QStringLiteral("нов")}}, &error);
    // The child hands back either "filled" or the error text, so the parent can tell an accepted
    // template from each kind of refusal.
    return (filled ? QStringLiteral("filled") : error).toUtf8();
  });
  ASSERT_TRUE(run.finished) << "the fill ended by the memory or time limit";
  EXPECT_EQ(QString::fromUtf8(run.output), QStringLiteral("Шаблонът не може да се прочете."));
  EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(IntraStatBook, ALinkAtTheWorkbookNameIsRefusedAndItsTargetKept)
{
  const QString victim = work + QStringLiteral("/victim");
  {
    // The inner scope closes the file, so "keep" is written out before the link to it is used.
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
  }
  const QString target = work + QStringLiteral("/linked.xlsx");
  ASSERT_TRUE(QFile::link(victim, target));
  QString error;
  EXPECT_FALSE(FillXlsxTemplate(templates + QStringLiteral("/IntraStatR.xlsx"), target,
                                {{QStringLiteral("A1"), XlsxCellValue::Type::Text, QStringLiteral("нов")}}, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("символна връзка"))) << error.toStdString();
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("keep"));
  // The link must still be there too: replacing it with a regular file would also have kept the
  // victim's bytes.
  EXPECT_TRUE(QFileInfo(target).isSymLink());
}

} // namespace IntraStatWorkbookTest
