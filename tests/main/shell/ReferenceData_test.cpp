/*
 * Checks the fixed code lists, the loading of code lists from text files, and the lookups on the
 * company database. The fillers share one table-driven test, where each case names a function, the
 * codes it must append and one sample text. The file tests write exact bytes to a temporary folder
 * and compare the loaded rows as plain strings. The database tests build an empty company database
 * for each test, so rows inserted there get predictable numbers.
 */
#include "ReferenceData.h"

#include "CompanySchema.h"
#include "DataModules.h"
#include "IdentValidators.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// One filler and its expected result. The codes are listed in the order of the rows, and
// sampleCode with sampleText checks one lookup by code.
struct FillerCase {
  const char* name;
  void (*fill)(CodeList&);
  std::vector<int> codes;
  int sampleCode;
  const char* sampleText;
};

class Fillers : public ::testing::TestWithParam<FillerCase> {};

TEST_P(Fillers, AppendTheirRowsInOrder)
{
  // The list starts with a row of the caller, so a filler that clears the list fails. This row is
  // also why the size and the indexes below are shifted by one.
  CodeList list{CodeListRow{QStringLiteral("keep"), QStringLiteral("the caller's row")}};
  GetParam().fill(list);
  ASSERT_EQ(list.size(), qsizetype(GetParam().codes.size()) + 1);
  EXPECT_EQ(list.first().text, QStringLiteral("the caller's row"));
  for (size_t i = 0; i < GetParam().codes.size(); ++i) {
    EXPECT_EQ(list[qsizetype(i) + 1].code, QVariant(GetParam().codes[i])) << i;
  }
  EXPECT_EQ(CodeListText(list, GetParam().sampleCode), QString::fromUtf8(GetParam().sampleText));
}

// The codes need not be consecutive: PayKinds goes from 6 to 8 and DocumentKinds from 3 to 6. A
// position in the list must therefore never be used as the code.
const FillerCase kFillers[] = {
    {"EgnLnchKinds", FillEgnLnchKinds, {0, 2}, 2, "ЛНЧ"},
    {"EgnLnchNapKinds", FillEgnLnchNapKinds, {0, 1}, 1, "ЛНЧ/ЛН/Сл. № от регистъра на НАП"},
    {"ContinueKinds", FillContinueKinds, {0, 1}, 1, "започва през месеца"},
    {"CorrectionCodes018", FillCorrectionCodes018, {0, 1, 8}, 8, "8 - заличаване"},
    {"CorrectionCodes012", FillCorrectionCodes012, {0, 1, 2}, 2, "2 - заличаване"},
    {"CorrectionCodes01", FillCorrectionCodes01, {0, 1}, 0, "0 - редовни данни"},
    {"PayKinds", FillPayKinds, {1, 2, 3, 4, 5, 6, 8, 9}, 9, "9 - Дължим данък по чл. 49, ал. 5 ЗДДФЛ"},
    {"ContractStates", FillContractStates, {0, 1, 2, 3}, 2, "2 - доп. сп. след 01.01.2003 г."},
    {"SexKinds", FillSexKinds, {0, 1}, 1, "1 - жена"},
    {"YesNo", FillYesNo, {0, 1}, 0, "0 - НЕ"},
    {"IdentKinds", FillIdentKinds, {0, 1, 2, 3}, 3, "3 - Служебен номер на НАП"},
    {"ContractKinds", FillContractKinds, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 13,
     "13 - постановление по чл.405а от КТ"},
    {"DocumentKinds", FillDocumentKinds, {0, 1, 2, 3, 6, 7}, 6,
     "6 - молба-декларация за парично обезщетение при раждане до 15 календарни дни"},
    {"DeclIbanKinds", FillDeclIbanKinds, {0, 2}, 2, "2 - има декларирана сметка в Dravo"},
    {"PeriodKinds", FillPeriodKinds, {1, 2, 3}, 3, "От 2016г."},
    {"SubmitterKinds", FillSubmitterKinds, {0, 1}, 1, "1 - Представяне чрез упълномощено лице"},
    {"Art54bKinds", FillArt54bKinds, {1, 2}, 1, "1 - Извън Чл. 54б от КСО"},
};
// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, Fillers, ::testing::ValuesIn(kFillers),
                         [](const ::testing::TestParamInfo<FillerCase>& info) { return std::string(info.param.name); });

TEST(Fillers, ALookUpOfAMissingCodeIsEmpty)
{
  CodeList list;
  FillEgnLnchKinds(list);
  // Code 1 lies in the gap between 0 and 2 of this list.
  EXPECT_EQ(CodeListText(list, 1), QString());
  CodeList contracts;
  FillContractKinds(contracts);
  for (const CodeListRow& row : contracts) {
    // The text repeats the code with two digits, so code 1 must start with "01 - " and code 13
    // with "13 - ".
    EXPECT_TRUE(row.text.startsWith(QStringLiteral("%1 - ").arg(row.code.toInt(), 2, 10, QLatin1Char('0'))));
  }
}

// Writes the bytes as given, without line end translation. The file is closed when f goes out of
// scope, so the loader sees all of it. A failed open ends only this helper.
void writeFile(const QString& name, const QByteArray& bytes)
{
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Joins code and text with a bar, so that a whole list is compared at once and an empty code or
// text stays visible.
QStringList rowsOf(const CodeList& list)
{
  QStringList rows;
  for (const CodeListRow& row : list) {
    rows << row.code.toString() + QLatin1Char('|') + row.text;
  }
  return rows;
}

TEST(LoadCodeListFromFile, OneRowPerLineSplitAtTheFirstTab)
{
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/ISCountries.txt");
  QStringEncoder encoder("windows-1251");
  // Each line is one case: two normal ones, one without a tab (all of it becomes text), one with
  // an empty code, one with a second tab that stays in the text, a blank one that still gives a
  // row, and a last one without a line end. That makes seven rows.
  writeFile(file, encoder(QStringLiteral("AT\tАвстрия\r\nBG\tБългария\r\nбез табулация\r\n\tпразен код\r\nX\ta\tb\r\n\r\nZ\tпоследен")));
  CodeList list;
  LoadCodeListFromFile(list, file);
  EXPECT_EQ(rowsOf(list), QStringList({"AT|Австрия", "BG|България", "|без табулация", "|празен код", "X|a\tb", "|", "Z|последен"}));
  // A missing file leaves the list as it was, still with its seven rows.
  LoadCodeListFromFile(list, file + QStringLiteral(".missing"));
  EXPECT_EQ(list.size(), 7);
}

TEST(LoadCodeListFromFile, Utf8WithByteOrderMark)
{
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/IS.txt");
  // The mark selects UTF-8 and must not end up in the first code. The closing line end adds no
  // empty row, unlike a blank line in the middle.
  writeFile(file, "\xEF\xBB\xBF" + QStringLiteral("AT\tАвстрия\n").toUtf8());
  CodeList list;
  LoadCodeListFromFile(list, file);
  EXPECT_EQ(rowsOf(list), QStringList({"AT|Австрия"}));
}

class EmployerData : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The program folder and the company database are set first, because CompanyDatabase() below
    // works on the folder chosen here. Both are new for each test.
    InitProgramFolder(TestSupport::newTempFolder(QStringLiteral("program")));
    const QString folder = TestSupport::newTempFolder(QStringLiteral("company"));
    PointCompanyDatabase(folder);
    CreateCompanyTables(CompanyDatabase());
  }
  void TearDown() override { CloseAllDatabases(); }
  void exec(const QString& sql, const QVariantList& values = {}) { ExecSql(CompanyDatabase(), sql, values); }
};

TEST_F(EmployerData, BulstatsAndFundMembership)
{
  // With no employer row the lookups fall back to empty, 0 and the default fund number.
  EXPECT_EQ(GetEmployerBulstat(), QString());
  EXPECT_EQ(GetEmployerFundMember(), 0);
  EXPECT_EQ(GetFundBulstat(), QString::fromLatin1(kDefaultFundBulstat));
  EXPECT_TRUE(CheckBulstat(QString::fromLatin1(kDefaultFundBulstat)));
  exec(QStringLiteral("insert into \"Employer\" (\"Bulstat\", \"ChlOsKasa\", \"BulstatOsKasa\") values (?, ?, ?)"),
       {"123456786", 0, "831060220"});
  EXPECT_EQ(GetEmployerBulstat(), QStringLiteral("123456786"));
  EXPECT_EQ(GetEmployerFundBulstat(), QStringLiteral("831060220"));
  // A stored fund number is not enough: while "ChlOsKasa" is 0 the default is used.
  // GetEmployerFundBulstat() above returns the stored number regardless.
  EXPECT_EQ(GetFundBulstat(), QString::fromLatin1(kDefaultFundBulstat));
  exec(QStringLiteral("update \"Employer\" set \"ChlOsKasa\" = 1"));
  EXPECT_EQ(GetEmployerFundMember(), 1);
  EXPECT_EQ(GetFundBulstat(), QStringLiteral("831060220"));
}

TEST_F(EmployerData, MinimumIncomeGroupByPeriodAndCode)
{
  // The tables are empty, so these periods get numbers 1 and 2, which the inserts below refer to.
  exec(QStringLiteral("insert into \"PeriodMOD\" (\"FromDate\") values ('2003-01-01'), ('2015-01-01')"));
  exec(QStringLiteral("insert into \"MinOsigDoh\" (\"Nom\", \"PeriodMOD\") values (4, 1), (7, 2)"));
  // The lookup goes from the date to the period, from period and code to a "MinOsigDoh" row, and
  // from there to its "Nom". For 2010 that is period 1, row 1, result 4; for 2016 it is period 2,
  // row 2, result 7.
  exec(QStringLiteral("insert into \"EconomActivity\" (\"MinOsigDoh\", \"PeriodMOD\", \"Code\") values (1, 1, '0111'), (2, 2, '0111')"));
  // A period lasts until the day before the next one starts, and its first day belongs to it. A
  // date before the first period gives 0.
  EXPECT_EQ(TDM::GetPeriodMOD(QDate(2014, 12, 31)), 1);
  EXPECT_EQ(TDM::GetPeriodMOD(QDate(2015, 1, 1)), 2);
  EXPECT_EQ(TDM::GetPeriodMOD(QDate(2002, 12, 31)), 0);
  EXPECT_EQ(GetMinOsigDohNom(QStringLiteral("0111"), QDate(2010, 5, 1)), 4);
  EXPECT_EQ(GetMinOsigDohNom(QStringLiteral("0111"), QDate(2016, 5, 1)), 7);
  EXPECT_EQ(GetMinOsigDohNom(QStringLiteral("0111"), QDate(2002, 5, 1)), 0);
  EXPECT_EQ(GetMinOsigDohNom(QStringLiteral("0112"), QDate(2016, 5, 1)), 0);
  // A code is a value, never a part of the statement.
  EXPECT_EQ(GetMinOsigDohNom(QStringLiteral("0' or '1'='1"), QDate(2016, 5, 1)), 0);
}

// Group numbers 1 to 9 map to the column names P1 to P9. Anything outside gives an empty string,
// so no name of a column that is not there can be formed.
TEST(MinOsigDohColumn, OnlyTheNineGroups)
{
  for (int group = 1; group <= 9; ++group) {
    EXPECT_EQ(MinOsigDohColumn(group), QStringLiteral("P%1").arg(group));
  }
  EXPECT_EQ(MinOsigDohColumn(0), QString());
  EXPECT_EQ(MinOsigDohColumn(10), QString());
  EXPECT_EQ(MinOsigDohColumn(-1), QString());
}

TEST(NormaliseFileName, TrimmedAbsoluteCleanCaseKept)
{
  // The outer spaces and the "./" step go, while the capital letter in "Import" stays.
  EXPECT_EQ(NormaliseFileName(QStringLiteral("  /srv/Import/./заплати.txt ")), QStringLiteral("/srv/Import/заплати.txt"));
  EXPECT_EQ(NormaliseFileName(QStringLiteral("a.txt")), QDir::current().absoluteFilePath(QStringLiteral("a.txt")));
  // Blank input stays empty and does not turn into the current directory.
  EXPECT_EQ(NormaliseFileName(QStringLiteral("  ")), QString());
}

} // namespace
