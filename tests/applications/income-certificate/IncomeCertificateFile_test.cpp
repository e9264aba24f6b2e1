/*
 * Checks saving an income certificate period from the database to a Windows-1251 XML file and
 * loading such a file into a period. The fixture fills a fresh SQLite database with period 1,
 * which is saved, and period 2, which has a header but no persons and receives the loads. Quiet
 * mode is on by default, so errors are read from QuietProcessingMessage and the header question
 * counts as not answered Yes. Saving and loading report failure by returning false. One separate
 * test covers the character encoding by itself.
 */
#include "CompanySchema.h"
#include "GlobalVariablesU.h"
#include "GlobalUText.h"
#include "IncomeCertificateFile.h"
#include "IndFormU.h"
#include "ModalDriver.h"
#include "QorInd.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// The functions under test receive this name rather than a connection object, so the fixture must
// register its database under it first.
const QString kConnection = QStringLiteral("company");

const char* const kPersonAmounts[] = {"TaxBase251", "TaxBase253", "TaxBase49", "TaxReductionDisabled",
                                      "TaxReductionIns", "TaxReductionHealthIns", "TaxReductionRetire",
                                      "TaxReductionDonation01", "TaxReductionDonation02", "TaxReductionDonation03",
                                      "TaxReductionChildren", "TaxReductionChildrenDisab", "TaxBase491", "Tax",
                                      "Diff18", "Sum19Deducted", "Sum19Refund", "SumTaxDeducted"};

// Owns the temporary folder and the database connection of one test, and resets the global
// settings the tests change: default locale, quiet mode and progress hook.
class IncomeFile : public ::testing::Test {
protected:
  void SetUp() override
  {
    // This locale writes decimals with a comma, so an amount formatted or read by the default
    // locale would show up in the tests.
    QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
    folder_ = TestSupport::newTempFolder(QStringLiteral("spr"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(folder_ + QStringLiteral("/company.sqlite"));
    // A fatal failure in SetUp keeps the test body from running on a database that did not open.
    ASSERT_TRUE(db.open());
    // The main program's own tables.
    for (const char* table : {"Spr73_6_Period", "Spr73_6", "Spr73_6_Income"})
      CreateCompanyTable(db, QString::fromLatin1(table));
    // The rows carry the edge cases checked later: a letter outside Windows-1251 in "Ǆоро", an
    // ampersand in an employer name, 7.99 for Diff18, an empty EIKTransfrom and many amounts left
    // null. Both incomes belong to person 10; person 11 has none.
    for (const QString& sql :
         {QStringLiteral("INSERT INTO Spr73_6_Period (ID, FlagTermination, TaxYear, InsurerEIK, InsurerName, "
                         "InsurerPhone, InsurerEMail, ReprName, ReprIdent) VALUES (1, 1, 2024, '123456789', "
                         "'Алфа ООД', '032111', 'a@b.bg', 'Петър Петров', '7001011234')"),
          QStringLiteral("INSERT INTO Spr73_6_Period (ID, FlagTermination, TaxYear, InsurerEIK, InsurerName) VALUES "
                         "(2, 0, 2023, 'стар', 'Бета')"),
          QStringLiteral("INSERT INTO Spr73_6 (ID, ID__Spr73_6_Period, FlagChange, FirstName, MiddleName, LastName, "
                         "FlagEGN, IdentNo, IsMainEmployer, TaxBase251, Diff18, Tax) VALUES (10, 1, 0, 'Иван', "
                         "'Ǆоро', 'Иванов', 1, '8001011234', 1, 1500.5, 7.99, 12.3)"),
          QStringLiteral("INSERT INTO Spr73_6 (ID, ID__Spr73_6_Period, FlagChange, FirstName, LastName, FlagEGN, "
                         "IdentNo, IsMainEmployer) VALUES (11, 1, 2, 'Мария', 'Колева', 2, '1000000001', 0)"),
          QStringLiteral("INSERT INTO Spr73_6_Income (ID, ID__Spr73_6, IncomeCode, EmployerEIK, EmployerName, "
                         "Income, AdvanceTax, EIKTransfrom) VALUES (100, 10, '101', '123456789', 'Алфа & Ко', "
                         "987.6, 98.76, '')"),
          QStringLiteral("INSERT INTO Spr73_6_Income (ID, ID__Spr73_6, IncomeCode, EmployerEIK, Income, "
                         "EIKTransfrom) VALUES (101, 10, '102', '987654321', 1234.5, '555')")}) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    // The hook is global, so one left set by a test would stop the saves and loads of the next.
    SetSpr73_6ProgressHook({});
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    QLocale::setDefault(QLocale::c());
    // Qt expects no copy of the connection to be in use when it is removed. db() fetches a
    // temporary copy for each use, so the fixture holds none here.
    QSqlDatabase::database(kConnection).close();
    QSqlDatabase::removeDatabase(kConnection);
  }

  static QSqlDatabase db() { return QSqlDatabase::database(kConnection); }
  // Returns -1 when there is no row to read, so a failed query cannot pass for a count of 0.
  static int count(const QString& sql)
  {
    QSqlQuery q(db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0).toInt() : -1;
  }
  // The rows of a query as text, without the identifiers.
  static QStringList rows(const QString& sql)
  {
    QStringList out;
    QSqlQuery q(db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    while (q.next()) {
      QStringList values;
      // Nulls get their own mark, so the comparisons tell null from empty text and from 0.
      for (int i = 0; i < q.record().count(); ++i)
        values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
      out << values.join(QLatin1Char('|'));
    }
    return out;
  }
  QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
  // Saves the period under a fixed name and returns the raw bytes. Tests that load "Spr73_6.xml"
  // call this first for the file it leaves behind. The raw bytes matter because the encoding is
  // part of what is checked.
  QByteArray saved(int period = 1)
  {
    const QString file = path(QStringLiteral("Spr73_6.xml"));
    EXPECT_TRUE(SaveSpr73_6DataToFile(file, kConnection, period));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  // Puts a declaration in front of the XML and encodes the body to match it. The file is closed on
  // return, so the returned path can be passed straight to a load.
  QString writeFile(const QString& name, const QString& xml)
  {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n" + WideStringToCp1251WithRefs(xml));
    return path(name);
  }

  QString folder_;
};

// Builds a file with a single person and a single income. The amount is used twice, as the income
// and as taxbase251, so one load tests the reading of both. Flags such as ismainemployer are left
// out on purpose for the test of defaults. The two-argument arg() replaces both places in one
// pass.
QString personFile(const QString& correction, const QString& amount)
{
  return QStringLiteral("<dec736><isterm>0</isterm><year>2025</year><part2><rowsenum><correctioncode>%1"
                        "</correctioncode><firstname>Ана</firstname><incomedata><incomerows><rowsenum><income>%2"
                        "</income></rowsenum></incomerows><taxbase251>%2</taxbase251></incomedata></rowsenum>"
                        "</part2></dec736>")
      .arg(correction, amount);
}

TEST(Win1251, EncodesCyrillicAndReferencesTheRest)
{
  // Characters that exist in Windows-1251 become one byte; others become a decimal character
  // reference, such as U+01C4 as &#452;. The emoji is two UTF-16 units but must give one
  // reference, 128512, not one for each half.
  const QList<std::pair<QString, QByteArray>> cases = {
      {QStringLiteral("Иван"), QByteArray("\xC8\xE2\xE0\xED")},
      {QStringLiteral("ЁёЪъЯя"), QByteArray("\xA8\xB8\xDA\xFA\xDF\xFF")},
      {QStringLiteral("„№“€"), QByteArray("\x84\xB9\x93\x88")},
      {QStringLiteral("Ǆ"), QByteArray("&#452;")},
      {QStringLiteral("a\U0001F600b"), QByteArray("a&#128512;b")},
  };
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(WideStringToCp1251WithRefs(text), bytes) << text.toStdString();
    // Only texts written without references are checked on the way back.
    if (!bytes.contains("&#")) {
      EXPECT_EQ(DecodeWin1251(bytes), text);
    }
  }
  QByteArray all;
  for (int b = 0; b < 256; ++b) {
    // Windows-1251 assigns no character to 0x98, so it is left out and the other 255 bytes make
    // the round trip.
    if (b != 0x98)
      all.append(static_cast<char>(b));
  }
  EXPECT_EQ(WideStringToCp1251WithRefs(DecodeWin1251(all)), all) << "every assigned byte survives";
}

TEST_F(IncomeFile, WritesValuesInTheAgencyFormat)
{
  const QByteArray bytes = saved();
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"));
  // Amounts have two decimals and null is written as 0.00. Diff18 is a whole number cut off, not
  // rounded: 7.99 gives 7. A person without incomes still gets an empty incomerows element.
  const QList<QByteArray> expected = {
      "<dec736><isterm>1</isterm><year>2024</year><part1><eik>123456789</eik>",
      "<income>987.60</income>",
      "<income>1234.50</income>",
      "<advancetax>98.76</advancetax>",
      "<healthinsbg>0.00</healthinsbg>",
      "<diff18>7</diff18>",
      "<tax>12.30</tax>",
      "<taxbase251>1500.50</taxbase251>",
      "<employername>" + WideStringToCp1251WithRefs(QStringLiteral("Алфа &amp; Ко")) + "</employername>",
      "<secondname>&#452;" + WideStringToCp1251WithRefs(QStringLiteral("оро")) + "</secondname>",
      "<eiktransfrom>555</eiktransfrom>",
      "<correctioncode>2</correctioncode>",
      "<ismainemployer>0</ismainemployer><incomedata><incomerows/><taxbase251>0.00</taxbase251>",
  };
  for (const QByteArray& part : expected)
    EXPECT_TRUE(bytes.contains(part)) << part.toStdString();
  EXPECT_EQ(bytes.count("<eiktransfrom>"), 1) << "an empty one is left out";
  // Searching the whole file works because the fixture's own texts contain no comma.
  EXPECT_FALSE(bytes.contains(",")) << "amounts use a full stop on any locale";
}

TEST_F(IncomeFile, SavedFileLoadsIntoAnotherPeriodWithTheSameRows)
{
  // Must run while quiet mode is still on; from here the file holds period 1.
  saved();
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // Quiet mode would answer the header question by itself, so it is turned off to get the real
  // message box.
  QuietProcessing = false;
  QString question;
  // Set before the load, because the load waits inside the modal box and only this handler can
  // close it. The question is kept and compared afterwards.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    question = box->text();
    box->findChild<QPushButton*>(QStringLiteral("Yes"))->click();
  });
  ASSERT_TRUE(LoadSpr73_6DataFromFile(path(QStringLiteral("Spr73_6.xml")), kConnection, 2));
  EXPECT_EQ(question, QStringLiteral("Желаете ли да замените Заглавните данни?"));
  const QString personCols = QStringLiteral(
      "FlagChange, FirstName, MiddleName, LastName, FlagEGN, IdentNo, IsMainEmployer, TaxBase251, TaxBase253, "
      "TaxBase49, Tax, SumTaxDeducted");
  auto persons = [&](int period) {
    return rows(QStringLiteral("SELECT %1 FROM Spr73_6 WHERE ID__Spr73_6_Period = %2 ORDER BY ID")
                    .arg(personCols)
                    .arg(period));
  };
  auto incomes = [&](int period) {
    // Incomes hold no period of their own, so they are found through their person.
    return rows(QStringLiteral("SELECT i.IncomeCode, i.EmployerEIK, i.EmployerName, i.Income, i.AdvanceTax, "
                               "i.EIKTransfrom FROM Spr73_6_Income i JOIN Spr73_6 s ON s.ID = i.ID__Spr73_6 "
                               "WHERE s.ID__Spr73_6_Period = %1 ORDER BY i.ID")
                    .arg(period));
  };
  // Fatal, because the lines below index into the lists.
  ASSERT_EQ(persons(2).size(), 2);
  // Compares FlagChange up to TaxBase251. The next column, TaxBase253, is null in period 1 but
  // comes back as 0, so it cannot be equal.
  EXPECT_EQ(persons(2)[0].section(QLatin1Char('|'), 0, 7), persons(1)[0].section(QLatin1Char('|'), 0, 7));
  // One column fewer than for the first person, as the second has no TaxBase251 either.
  EXPECT_EQ(persons(2)[1].section(QLatin1Char('|'), 0, 6), persons(1)[1].section(QLatin1Char('|'), 0, 6));
  EXPECT_EQ(incomes(2).size(), 2);
  // Leaves out EIKTransfrom: it is empty text in period 1, and the file has no element for it.
  EXPECT_EQ(incomes(2)[0].section(QLatin1Char('|'), 0, 4), incomes(1)[0].section(QLatin1Char('|'), 0, 4));
  // An empty amount is written 0.00 and comes back as 0; the rest is the same.
  EXPECT_EQ(incomes(2)[1], QStringLiteral("102|987654321|<null>|1234.5|0|555"));
  EXPECT_EQ(incomes(1)[1], QStringLiteral("102|987654321|<null>|1234.5|<null>|555"));
  // After Yes, the header of period 2 takes the values of period 1 in place of 2023 and "стар".
  EXPECT_EQ(rows(QStringLiteral("SELECT FlagTermination, TaxYear, InsurerEIK, InsurerName FROM Spr73_6_Period "
                                "WHERE ID = 2")),
            QStringList{QStringLiteral("1|2024|123456789|Алфа ООД")});
}

TEST_F(IncomeFile, NoToTheHeaderQuestionKeepsTheHeaderAndAppends)
{
  saved();
  ASSERT_TRUE(LoadSpr73_6DataFromFile(path(QStringLiteral("Spr73_6.xml")), kConnection, 2)); // quiet: not Yes
  EXPECT_EQ(rows(QStringLiteral("SELECT TaxYear, InsurerEIK FROM Spr73_6_Period WHERE ID = 2")),
            QStringList{QStringLiteral("2023|стар")});
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Spr73_6 WHERE ID__Spr73_6_Period = 2")), 2);
  // A second load adds the same persons again: 2 and 2 make 4. Loading neither replaces the
  // existing rows nor looks for duplicates.
  ASSERT_TRUE(LoadSpr73_6DataFromFile(path(QStringLiteral("Spr73_6.xml")), kConnection, 2));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Spr73_6 WHERE ID__Spr73_6_Period = 2")), 4);
}

TEST_F(IncomeFile, AmountsWithEitherSeparatorAndDefaults)
{
  // Both loads go into period 2 and their rows pile up, so the query below sees one row for each
  // separator.
  for (const QString& amount : {QStringLiteral("12,50"), QStringLiteral("12.50")}) {
    ASSERT_TRUE(LoadSpr73_6DataFromFile(writeFile(QStringLiteral("a.xml"), personFile(QStringLiteral("1"), amount)),
                                        kConnection, 2));
  }
  // FlagChange 1 comes from the file. FlagEGN 1 and IsMainEmployer 0 are defaults, as the file has
  // no elements for them. No ORDER BY is needed because the two rows are equal.
  EXPECT_EQ(rows(QStringLiteral("SELECT s.FlagChange, s.FlagEGN, s.IsMainEmployer, s.TaxBase251, i.Income FROM "
                                "Spr73_6 s JOIN Spr73_6_Income i ON i.ID__Spr73_6 = s.ID WHERE "
                                "s.ID__Spr73_6_Period = 2")),
            (QStringList{QStringLiteral("1|1|0|12.5|12.5"), QStringLiteral("1|1|0|12.5|12.5")}));
}

TEST_F(IncomeFile, BadValueRollsEverythingBack)
{
  // The first person is valid and the second has a letter where a number belongs. A count of 0
  // afterwards shows that the first one was undone too, so the load is all or nothing.
  const QString two = QStringLiteral("<rowsenum><firstname>Първи</firstname></rowsenum>"
                                     "<rowsenum><correctioncode>А</correctioncode></rowsenum>");
  const QString file =
      writeFile(QStringLiteral("bad.xml"), QStringLiteral("<dec736><part2>") + two + QStringLiteral("</part2></dec736>"));
  EXPECT_FALSE(LoadSpr73_6DataFromFile(file, kConnection, 2));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Spr73_6 WHERE ID__Spr73_6_Period = 2")), 0);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("correctioncode"))) << QuietProcessingMessage.toStdString();

  // "12a" is refused as a whole, not read as 12.
  EXPECT_FALSE(LoadSpr73_6DataFromFile(
      writeFile(QStringLiteral("amount.xml"), personFile(QStringLiteral("0"), QStringLiteral("12a"))), kConnection, 2));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Spr73_6 WHERE ID__Spr73_6_Period = 2")), 0);
}

TEST_F(IncomeFile, StopWritesNoFileAndKeepsReadPersons)
{
  const QString file = path(QStringLiteral("Spr73_6.xml"));
  // The hook asks for a stop as soon as progress is reported. For a save this means failure and no
  // file, not even a partial one.
  SetSpr73_6ProgressHook([](TQorInd& ind) { ind.StopProcess(); });
  EXPECT_FALSE(SaveSpr73_6DataToFile(file, kConnection, 1));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Процесът е прекъснат от потребителя.")));

  // The hook has to be cleared here, or saved() would be stopped as well and there would be
  // nothing to load.
  SetSpr73_6ProgressHook({});
  saved();
  SetSpr73_6ProgressHook([](TQorInd& ind) { ind.StopProcess(); });
  // A stopped load counts as success, unlike a stopped save or a load with a bad value. The person
  // read before the stop stays, so 1 of 2 is stored.
  EXPECT_TRUE(LoadSpr73_6DataFromFile(file, kConnection, 2));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Spr73_6 WHERE ID__Spr73_6_Period = 2")), 1);
}

TEST_F(IncomeFile, ALinkAtTheFileNameIsRefusedAndItsTargetKept)
{
  // The target lies in another temporary folder, so writing through the link would change a file
  // outside the test's own folder.
  const QString victim = TestSupport::newTempFolder(QStringLiteral("elsewhere")) + QStringLiteral("/victim");
  {
    // The inner block closes the file, so "keep" is on disk before the save is tried.
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
  }
  const QString file = path(QStringLiteral("Spr73_6.xml"));
  ASSERT_TRUE(QFile::link(victim, file));
  // The refusal arrives as false plus a message, not as an exception.
  EXPECT_FALSE(SaveSpr73_6DataToFile(file, kConnection, 1));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("символна връзка"))) << QuietProcessingMessage.toStdString();
  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("keep"));
  EXPECT_TRUE(QFileInfo(file).isSymLink());
}

TEST_F(IncomeFile, MissingFileOrPeriod)
{
  const QString missing = path(QStringLiteral("none.xml"));
  EXPECT_FALSE(LoadSpr73_6DataFromFile(missing, kConnection, 2));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Файлът ") + missing +
                                              QStringLiteral(" не съществува или достъпът е отказан.")));
  // Cleared so that the next check sees only the message of its own load.
  QuietProcessingMessage.clear();
  // Period 77 does not exist. The file itself is present, so the message must be about missing
  // working data and not about the file.
  EXPECT_FALSE(LoadSpr73_6DataFromFile(writeFile(QStringLiteral("a.xml"), personFile(QStringLiteral("0"), {})),
                                       kConnection, 77));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не са открити работни данни.")));
  // Period 2 exists, but a document with nothing inside its root element is refused as well.
  EXPECT_FALSE(LoadSpr73_6DataFromFile(writeFile(QStringLiteral("b.xml"), QStringLiteral("<dec736/>")), kConnection, 2));
}

} // namespace
