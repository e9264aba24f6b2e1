/*
 * Follows the printing of income certificates from a list of person IDs to the calls that reach
 * the print engine. The fixture fills a small SQLite company database, and the tests hand its
 * connection name to PrintSpr73_6Blank or read the print tables directly through
 * ReadSpr73_6PrintData. Outcomes come back through two shared places, the recorded calls of
 * Lumeno.dll and the global QuietProcessingMessage, so SetUp empties both. The last test loads the
 * engine from the program folder instead and reads the text of the saved PDF.
 */
#include "CompanySchema.h"
#include "ExportFuncU.h"
#include "GlobalVariablesU.h"
#include "IncomeCertificatePrint.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorException.h"
#include "QorPagePreview.h"
#include "QorXmlNode.h"
#include "TestLibBinding.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace IncomeCertificatePrintTest {

const QString kConnection = QStringLiteral("print-company");

// Persons 3 and 5 belong to period 1 (2024) and person 7 to period 2 (2023), so a list can stay in
// one period or mix two. Person 3 has incomes of codes 101 and 102; 5 and 7 have one of code 101.
class IncomePrint : public TestLibBinding {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    hold(QStringLiteral("Lumeno.dll"));
    // The tests index the recorded list from 0, so calls left by an earlier print would shift what
    // they read.
    clearCalls(QStringLiteral("Lumeno.dll"));
    QuietProcessingMessage.clear();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(TestSupport::newTempFolder(QStringLiteral("print")) + QStringLiteral("/company.sqlite"));
    // A fatal failure in SetUp skips the test body, but TearDown still runs and removes the
    // connection.
    ASSERT_TRUE(db.open());
    for (const char* table : {"Spr73_6_Period", "Spr73_6", "Spr73_6_Income"})
      CreateCompanyTable(db, QString::fromLatin1(table));
    // Parents go in before the rows that refer to them: periods, persons, incomes. Persons 3 and 5
    // differ in FlagEGN, FlagChange and IsMainEmployer, so that both outcomes of these columns can
    // be checked.
    for (const char* sql :
         {"INSERT INTO Spr73_6_Period (ID, TaxYear, InsurerEIK, InsurerName) VALUES (1, 2024, '123456789', "
          "'Алфа ООД')",
          "INSERT INTO Spr73_6_Period (ID, TaxYear, InsurerEIK, InsurerName) VALUES (2, 2023, '987654321', 'Бета')",
          "INSERT INTO Spr73_6 (ID, ID__Spr73_6_Period, FlagChange, FirstName, MiddleName, LastName, FlagEGN, "
          "IdentNo, IsMainEmployer, TaxBase251, Tax) VALUES (3, 1, 8, 'Иван', 'Петров', 'Иванов', 1, '1000000001', "
          "0, 1500.5, 12.3)",
          "INSERT INTO Spr73_6 (ID, ID__Spr73_6_Period, FlagChange, FirstName, LastName, FlagEGN, IdentNo, "
          "IsMainEmployer, TaxBase251, Tax) VALUES (5, 1, 0, 'Мария', 'Колева', 0, '8001011234', 1, 10, 1)",
          "INSERT INTO Spr73_6 (ID, ID__Spr73_6_Period, FlagChange, FirstName, LastName, FlagEGN, IdentNo, "
          "IsMainEmployer) VALUES (7, 2, 0, 'Петър', 'Петров', 0, '7001011234', 1)",
          "INSERT INTO Spr73_6_Income (ID, ID__Spr73_6, IncomeCode, EmployerEIK, EmployerName, Income, AdvanceTax) "
          "VALUES (30, 3, '101', '1', 'А', 987.6, 98.76)",
          "INSERT INTO Spr73_6_Income (ID, ID__Spr73_6, IncomeCode, EmployerEIK, EmployerName, Income, AdvanceTax) "
          "VALUES (31, 3, '102', '2', 'Б', 100, 10)",
          "INSERT INTO Spr73_6_Income (ID, ID__Spr73_6, IncomeCode, EmployerEIK, EmployerName, Income, AdvanceTax) "
          "VALUES (50, 5, '101', '1', 'А', 50, 5)",
          "INSERT INTO Spr73_6_Income (ID, ID__Spr73_6, IncomeCode, EmployerEIK, EmployerName, Income, AdvanceTax) "
          "VALUES (70, 7, '101', '1', 'А', 1, 0)"}) {
      QSqlQuery q(db);
      // The statements contain Cyrillic names and must be decoded as UTF-8; Latin-1 is enough only
      // for the table names above.
      ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
  }
  void TearDown() override
  {
    // The handle is a temporary that is gone before the next line, because Qt wants no
    // QSqlDatabase object of a connection left when it is removed.
    QSqlDatabase::database(kConnection).close();
    QSqlDatabase::removeDatabase(kConnection);
    QuietProcessingMessage.clear();
    TestLibBinding::TearDown();
  }
  static QSqlDatabase db() { return QSqlDatabase::database(kConnection); }
};


TEST_F(IncomePrint, TwoPersonsGoToTheEngineWithTheirIncomesAndTheBuiltInDescription)
{
  // The blank after the comma is dropped on the way: the engine receives "3,5".
  PrintSpr73_6Blank(kConnection, QStringLiteral("3, 5"));
  const QStringList calls = IncomePrint::calls(QStringLiteral("Lumeno.dll"));
  ASSERT_EQ(calls.size(), 2) << calls.join(QLatin1Char('\n')).left(400).toStdString();
  EXPECT_EQ(calls[0], QStringLiteral("PrepareBlankAddParams Служебна бележка по чл. 45, ал. 1  false"));
  // The master's IDs, the header's EIK, the description, the named income
  // table (linked to the master: the first person's two rows are in view).
  EXPECT_TRUE(calls[1].startsWith(QStringLiteral("StartPrint 3,5 123456789 <Print ")))
      << calls[1].left(200).toStdString();
  // The rows of codes 101 and 102 apart, each linked to the master too.
  EXPECT_TRUE(calls[1].contains(QStringLiteral("[Данни за дохода по трудови правоотношения=2 "
                                               "Данни за дохода с код 101=1 Данни за дохода с код 102=1] "
                                               "<BlankAddParams BlankName=\"Служебна бележка по чл. 45, ал. 1\"/>")))
      << calls[1].right(200).toStdString();
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_F(IncomePrint, TheTablesCarryThePersonsTheirOwnIncomesAndThePeriod)
{
  QSqlDatabase d = db();
  TSpr73_6PrintData data = ReadSpr73_6PrintData(d, {3, 5});
  MemDataSet& m = *data.master;
  ASSERT_EQ(m.recordCount(), 2);
  // The expectations up to the next move depend on this position. Person 3 has FlagEGN 1,
  // FlagChange 8 and IsMainEmployer 0, which give the label, the change text and false.
  m.first();
  EXPECT_EQ(m.fieldByName(QStringLiteral("IdentNoType"))->asString(),
            QStringLiteral("ЛНЧ/ЛН/Сл. № от регистъра на НАП"));
  EXPECT_EQ(m.fieldByName(QStringLiteral("SO_Nom_FlagChange"))->asString(), QStringLiteral("8 - заличаване"));
  EXPECT_FALSE(m.fieldByName(QStringLiteral("IsMainEmployer"))->asBoolean());
  EXPECT_DOUBLE_EQ(m.fieldByName(QStringLiteral("TaxBase251"))->asFloat(), 1500.5);
  EXPECT_EQ(data.detail->recordCount(), 2) << "the first person's incomes only";
  // Moving the master also changes what the detail shows: person 5 owns only income 50, so the
  // count drops from 2 to 1 without a call on the detail.
  m.next();
  EXPECT_EQ(m.fieldByName(QStringLiteral("IdentNoType"))->asString(), QStringLiteral("ЕГН"));
  EXPECT_TRUE(m.fieldByName(QStringLiteral("IsMainEmployer"))->asBoolean());
  EXPECT_EQ(data.detail->recordCount(), 1);
  EXPECT_EQ(data.params->fieldByName(QStringLiteral("DPName"))->asString(), QStringLiteral("Алфа ООД"));
  EXPECT_EQ(data.params->fieldByName(QStringLiteral("PeriodTaxYear"))->asInteger(), 2024);

  const auto description = QorXmlNode::parse(Spr73_6BlankDescription());
  ASSERT_TRUE(description);
  EXPECT_EQ(description->name(), QStringLiteral("Print"));
  EXPECT_EQ(description->attribute(QStringLiteral("Name")), QStringLiteral("Служебна бележка по чл. 45, ал. 1"));
}

// The first three lists fail as lists; "3,7" is well formed but joins the periods 2024 and 2023.
// In every case a message must appear and the engine must stay untouched.
TEST_F(IncomePrint, BadListsAndMixedPeriodsPrintNothing)
{
  const struct {
    const char* ids;
    const char* message;
  } cases[] = {
      {"3;DROP TABLE Spr73_6", "Няма валидни идентификатори за печат."},
      {"", "Няма валидни идентификатори за печат."},
      {"3,", "Няма валидни идентификатори за печат."},
      {"3,7", "Избраните лица са от различни периоди."},
  };
  for (const auto& c : cases) {
    // Three cases expect the same text, so a message kept from the previous case would let the
    // next one pass without reporting anything.
    QuietProcessingMessage.clear();
    clearCalls(QStringLiteral("Lumeno.dll"));
    PrintSpr73_6Blank(kConnection, QString::fromUtf8(c.ids));
    EXPECT_TRUE(QuietProcessingMessage.contains(QString::fromUtf8(c.message)))
        << c.ids << " " << QuietProcessingMessage.toStdString();
    EXPECT_TRUE(calls(QStringLiteral("Lumeno.dll")).isEmpty()) << c.ids;
  }
  QSqlQuery q(db());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Spr73_6")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 3) << "no statement ran from the list";
  // Blanks around the numbers are ignored and the order of the list is kept.
  EXPECT_EQ(ParseSpr73_6IdList(QStringLiteral(" 3 , 5 ")), (QList<qint64>{3, 5}));
}

TEST_F(IncomePrint, WithoutThePrintEngineTheBinderSaysSoAndNothingPrints)
{
  // The new folder has no library to bind, so the failure must arrive as a message while the print
  // call returns normally.
  SetLibraryFolder(TestSupport::newTempFolder(QStringLiteral("nolibs")));
  QuietProcessingMessage.clear();
  PrintSpr73_6Blank(kConnection, QStringLiteral("3"));
  EXPECT_FALSE(QuietProcessingMessage.isEmpty());
}

TEST_F(IncomePrint, TheExportsAreBoundByNameFromTheBuiltLibrary)
{
  QLibrary lib(QCoreApplication::applicationDirPath() + QStringLiteral("/libQuillon.so"));
  ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
  // resolve gives an untyped pointer, so these casts alone state the signatures. A changed
  // parameter list of an export has to be repeated here by hand, as the compiler cannot compare
  // them.
  auto print = reinterpret_cast<void (*)(const QString&, const QString&)>(lib.resolve("PrintSpr73_6Blank"));
  auto save = reinterpret_cast<bool (*)(const QString&, const QString&, int)>(lib.resolve("SaveSpr73_6DataToFile"));
  auto load = reinterpret_cast<bool (*)(const QString&, const QString&, int)>(lib.resolve("LoadSpr73_6DataFromFile"));
  ASSERT_TRUE(print && save && load);
  print(kConnection, QStringLiteral("5"));
  const QStringList recorded = calls(QStringLiteral("Lumeno.dll"));
  ASSERT_EQ(recorded.size(), 2);
  EXPECT_TRUE(recorded[1].startsWith(QStringLiteral("StartPrint 5 123456789 <Print ")));
}

// The real print engine of the program folder: the additional parameter is
// asked, the preview shows both certificates and its PDF is saved.
TEST_F(IncomePrint, TheRealEngineShowsBothCertificatesWithTheirIncomesOfCode101)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  SetLibraryFolder(QCoreApplication::applicationDirPath());
  // The parameter dialog and the preview are expected to open in this test, so quiet mode is
  // switched off.
  QuietProcessing = false;
  const QString pdf = QDir(TestSupport::newTempFolder(QStringLiteral("certificate"))).filePath(QStringLiteral("c.pdf"));
  // SaveToPdf takes its file name from this hook. It is global, hence the reset after printing;
  // the path is captured by value.
  SetQorPdfNameChooser([pdf](QWidget*, const QString&) { return pdf; });
  int previewPages = 0;
  bool asked = false;
  // The additional parameter "Дата на отпечатване".
  ModalDriver::answerPrintParameter(QStringLiteral("15.01.2025"), &asked, [&](QWidget* shown) {
    auto* preview = qobject_cast<TQorPagePreview*>(shown);
    ASSERT_NE(preview, nullptr) << shown->metaObject()->className();
    previewPages = preview->pageCount();
    EXPECT_TRUE(preview->SaveToPdf());
    // PrintSpr73_6Blank is still waiting for the preview here; closing it lets the call return.
    preview->close();
  });
  PrintSpr73_6Blank(kConnection, QStringLiteral("3, 5"));
  SetQorPdfNameChooser({});
  EXPECT_TRUE(asked);
  EXPECT_GE(previewPages, 2);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  QProcess text;
  // The layout option keeps the columns of a table row on one text line, which lineWith relies on;
  // the final dash sends the text to standard output.
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString out = QString::fromUtf8(text.readAllStandardOutput());
  for (const char* expected : {"СЛУЖЕБНА", "Иван", "Иванов", "Мария", "Колева", "Алфа ООД", "15.01.2025", "987.60",
                               "98.76", "50.00", "1500.50"})
    EXPECT_TRUE(out.contains(QString::fromUtf8(expected))) << expected << "\n" << out.toStdString();
  // Each person's code-101 row is on a line of its own with code, employer and income.
  const QStringList lines = out.split(QLatin1Char('\n'));
  // True only if a single line contains all the parts, in any order; parts spread over several
  // lines do not count.
  const auto lineWith = [&](const QStringList& parts) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
      return std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return line.contains(part); });
    });
  };
  EXPECT_TRUE(lineWith({QStringLiteral("101"), QStringLiteral("987.60"), QStringLiteral("98.76")}));
  EXPECT_TRUE(lineWith({QStringLiteral("101"), QStringLiteral("50.00"), QStringLiteral("5.00")}));
  // The 102 row of the first person stands in the 102 table, not among the 101 rows.
  EXPECT_TRUE(lineWith({QStringLiteral("102"), QStringLiteral("100.00"), QStringLiteral("10.00")}));
  EXPECT_FALSE(lineWith({QStringLiteral("101"), QStringLiteral("100.00")}));
  // pdftotext ends each page with a form feed, so their number is the page count of the PDF.
  EXPECT_EQ(out.count(QLatin1Char('\f')), previewPages);
  const QString sample = qEnvironmentVariable("HARVANE_SAMPLE_PDF_DIR");
  if (!sample.isEmpty())
    QFile::copy(pdf, sample + QStringLiteral("/income-certificate.pdf"));
}

} // namespace IncomeCertificatePrintTest
