#include "Declr12015Writer.h"

#include "Declr12015Fixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct GoldenCase {
  const char* name;
  std::vector<int> years; // 0: a row with only month 12 and year 2016
  const char* agencyName;
  const char* golden;
};

const std::vector<GoldenCase>& goldenCases()
{
  static const std::vector<GoldenCase> cases = {
      {"RowsUpTo2016", {2016, 0}, "Empl2015.txt", "declr1_2015_rows_up_to_2016_have_57_fields.txt"},
      {"RowsOf2018", {2018}, "Empl2017.txt", "declr1_2015_rows_of_2017_and_2018_have_55_fields.txt"},
      {"RowsOf2019", {2019}, "EMPL2019.TXT", "declr1_2015_rows_from_2019_have_54_fields.txt"},
      {"MixedBatchNamedByFirstRow", {2016, 2019}, "Empl2015.txt", "declr1_2015_mixed_batch_named_by_first_row.txt"},
  };
  return cases;
}

class Declr12015Golden : public Declr12015Company, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(Declr12015Golden, WritesTheAgencyBytes)
{
  for (int year : GetParam().years) {
    if (year == 0) {
      addRow({{QStringLiteral("F1"), 12}, {QStringLiteral("F2"), 2016}});
    } else {
      addRow(richRow(year));
    }
  }
  addRow(with(richRow(2017), {{QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 4}})); // not current
  QList<int> ids;
  EXPECT_EQ(WriteDeclr12015File(0, &ids), AgencyWriteResult::Written);
  EXPECT_EQ(ids.size(), qsizetype(GetParam().years.size()));
  EXPECT_EQ(readFile(exportFile(QString::fromLatin1(GetParam().agencyName))),
            readFile(QStringLiteral(HARVANE_GOLDEN_DIR "/") + QString::fromLatin1(GetParam().golden)));
  EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
}

INSTANTIATE_TEST_SUITE_P(Files, Declr12015Golden, ::testing::ValuesIn(goldenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Declr12015FileName, ByYearOfTheFirstRow)
{
  EXPECT_EQ(Declr12015FileName(2015), QStringLiteral("Empl2015.txt"));
  EXPECT_EQ(Declr12015FileName(2016), QStringLiteral("Empl2015.txt"));
  EXPECT_EQ(Declr12015FileName(2017), QStringLiteral("Empl2017.txt"));
  EXPECT_EQ(Declr12015FileName(2018), QStringLiteral("Empl2017.txt"));
  EXPECT_EQ(Declr12015FileName(2019), QStringLiteral("EMPL2019.TXT"));
  EXPECT_EQ(Declr12015FileName(2014), QStringLiteral("EMPL2019.TXT"));
  EXPECT_EQ(Declr12015FileName(0), QStringLiteral("EMPL2019.TXT"));
}

TEST(AgencyFixed, FixedNotationWithExponentFallBack)
{
  EXPECT_EQ(AgencyFixed(1234.5, 15, 2), QStringLiteral("1234.50"));
  EXPECT_EQ(AgencyFixed(0.125, 15, 2), QStringLiteral("0.13"));
  EXPECT_EQ(AgencyFixed(-0.001, 15, 2), QStringLiteral("0.00"));
  EXPECT_EQ(AgencyFixed(1.005, 15, 2), QStringLiteral("1.01")); // taken at 15 digits first
  EXPECT_EQ(AgencyFixed(-2.675, 15, 2), QStringLiteral("-2.68"));
  EXPECT_EQ(AgencyFixed(9.995, 15, 2), QStringLiteral("10.00"));
  EXPECT_EQ(AgencyFixed(0.0, 15, 2), QStringLiteral("0.00"));
  EXPECT_EQ(AgencyFixed(-7.5, 13, 2), QStringLiteral("-7.50"));
  EXPECT_EQ(AgencyFixed(999999999999999.0, 15, 2), QStringLiteral("999999999999999.00"));
  EXPECT_EQ(AgencyFixed(1e16, 15, 2), QStringLiteral("1E16"));
}

TEST_F(Declr12015Company, WritesOnlyTheAskedBatchAgain)
{
  addRow(richRow(2019));
  addRow(
      with(richRow(2019), {{QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 3}, {QStringLiteral("F1"), 7}}));
  EXPECT_EQ(WriteDeclr12015File(3), AgencyWriteResult::Written);
  const QByteArray bytes = readFile(exportFile(QStringLiteral("EMPL2019.TXT")));
  EXPECT_EQ(bytes.count("\r\n"), 1);
  EXPECT_TRUE(bytes.startsWith("7,2019,"));
}

TEST_F(Declr12015Company, AnAmountWiderThanItsFieldIsListedByTheCheckAndRefusedByTheWriter)
{
  addRow(richRow(2019));
  addRow(with(richRow(2019), {{QStringLiteral("F31"), 1e16}, {QStringLiteral("F52"), 1e17}}));
  // F52 is not written from 2019: only F31 is too wide.
  SqlDataSet rows(db());
  rows.commandText = QStringLiteral("select * from \"Declr1_2015\" order by \"ID\"");
  rows.open();
  rows.setRecNo(2);
  const QList<AgencyWideAmount> wide = Declr12015WideAmounts(rows);
  ASSERT_EQ(wide.size(), 1);
  EXPECT_EQ(wide[0].field, QStringLiteral("F31"));
  EXPECT_EQ(AgencyAmountTooWide(wide[0].value, wide[0].precision, wide[0].digits),
            QStringLiteral("Сумата 10000000000000000.00 не се побира в полето (до 15 цифри преди точката, 2 след нея)"));
  rows.setRecNo(1);
  EXPECT_TRUE(Declr12015WideAmounts(rows).isEmpty());
  QuietProcessingMessage.clear();
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Refused);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Ред No2: Полето ")));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Сумата 10000000000000000.00 не се побира в полето")));
  EXPECT_FALSE(QFile::exists(exportFile(QStringLiteral("EMPL2019.TXT"))));
}

TEST_F(Declr12015Company, EmptyBatchMakesAnEmpty2019File)
{
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Written);
  EXPECT_TRUE(QFileInfo(exportFile(QStringLiteral("EMPL2019.TXT"))).isFile());
  EXPECT_EQ(readFile(exportFile(QStringLiteral("EMPL2019.TXT"))), QByteArray());
}

TEST_F(Declr12015Company, FundMemberWritesTheFundBulstat)
{
  exec(QStringLiteral("update \"Employer\" set \"ChlOsKasa\" = 1, \"BulstatOsKasa\" = '175001230'"));
  addRow({{QStringLiteral("F1"), 1}, {QStringLiteral("F2"), 2019}});
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Written);
  EXPECT_TRUE(readFile(exportFile(QStringLiteral("EMPL2019.TXT"))).endsWith(",\"175001230\"\r\n"));
  EXPECT_EQ(ExportEmployerBulstat, QStringLiteral("123456786"));
  EXPECT_EQ(ExportFundBulstat, QStringLiteral("175001230"));
}

class Overwrite : public Declr12015Company {
protected:
  void SetUp() override
  {
    Declr12015Company::SetUp();
    QFile old(exportFile(QStringLiteral("EMPL2019.TXT")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old file\r\n");
    old.close();
    for (int i = 0; i < 3; ++i) {
      addRow(richRow(2019));
    }
  }
  void expectOldFileOnly()
  {
    EXPECT_EQ(readFile(exportFile(QStringLiteral("EMPL2019.TXT"))), QByteArray("old file\r\n"));
    EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("EMPL2019.TXT")});
  }
};

TEST_F(Overwrite, RefusedLeavesTheOldFile)
{
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Stopped);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Файлът съществува! Да се пише ли върху него?")));
  expectOldFileOnly();
}

TEST_F(Overwrite, AcceptedReplacesTheFile)
{
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Written);
  EXPECT_EQ(readFile(exportFile(QStringLiteral("EMPL2019.TXT"))).count("\r\n"), 3);
}

TEST_F(Overwrite, InterruptedLeavesTheOldFileAndNoSuccess)
{
  ScriptedAnswers::push(mrYes);
  InterruptAt progress(2);
  EXPECT_EQ(WriteDeclr12015File(0, nullptr, &progress), AgencyWriteResult::Interrupted);
  EXPECT_EQ(progress.caption_, QStringLiteral("Експорт на данни"));
  EXPECT_EQ(progress.maximum_, 3);
  EXPECT_TRUE(progress.finished_);
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
  expectOldFileOnly();
}

TEST_F(Overwrite, WriteErrorLeavesTheOldFile)
{
  ScriptedAnswers::push(mrYes);
  SetAgencyWriteFaultAfter(1);
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Failed);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при опит за писане!")));
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
  expectOldFileOnly();
}

TEST_F(Declr12015Company, FolderThatCannotBeMadeStops)
{
  QFile plain(exportFolder + QStringLiteral("/plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString folder = exportFolder + QStringLiteral("/plain/sub");
  TDM::SetSetting(0, QStringLiteral("path"), folder);
  addRow(richRow(2019));
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Stopped);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма достъп до \"") + folder + QStringLiteral("/\"!")));
}

TEST_F(Declr12015Company, CancelledFolderChoiceEndsTheWriteQuietly)
{
  TDM::SetSetting(0, QStringLiteral("path"), QString());
  addRow(richRow(2019));
  QuietProcessing = false;
  ScriptedAnswers::push(mrCancel); // "Отказ" in the folder choice
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Stopped);
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Път за запис на файла")})
      << "no error box after the cancel: " << ScriptedAnswers::answered().join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_TRUE(QDir(exportFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(Declr12015Company, MissingFolderIsCreatedOneLevel)
{
  const QString folder = exportFolder + QStringLiteral("/new");
  TDM::SetSetting(0, QStringLiteral("path"), folder);
  addRow(richRow(2018));
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Written);
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Empl2017.txt")).isFile());
}

} // namespace
