#include "Declr3Writer.h"
#include "Declr6Writer.h"
#include "RegDogWriter.h"

#include "Declr3Record.h"
#include "DeclrKindsFixture.h"
#include "GlobalUText.h"
#include "ReferenceData.h"
#include "RegDogRecord.h"
#include "SqlDataSet.h"

#include <QDir>

#include <tuple>

namespace {

class KindWriters : public DeclrKindsCompany {
protected:
  QByteArray golden(const char* name) const { return readFile(QStringLiteral(HARVANE_GOLDEN_DIR "/") + QLatin1String(name)); }
  static QList<QByteArray> fields(QByteArray line)
  {
    if (line.endsWith("\r\n")) {
      line.chop(2);
    }
    return line.split(',');
  }
  // Installs a prepared file; Written when it took the agency's name.
  static AgencyWriteResult install(AgencyPreparedFile prepared) { return InstallPreparedFile(prepared); }
};

TEST_F(KindWriters, Declr3LineIsDosBytesWithFixedAmounts)
{
  insert(QStringLiteral("Declr3"), {{QStringLiteral("Mesec"), 10},
                                    {QStringLiteral("Godina"), 2022},
                                    {QStringLiteral("VidOsiguren"), 1},
                                    {QStringLiteral("EGN"), QStringLiteral("7501010010")},
                                    {QStringLiteral("FlagEGNxLNCH"), 0},
                                    {QStringLiteral("Family"), QStringLiteral("Жечев")},
                                    {QStringLiteral("Initials"), QStringLiteral("ИП")},
                                    {QStringLiteral("OtDen"), 1},
                                    {QStringLiteral("DoDen"), 31},
                                    {QStringLiteral("Dohod"), 980.5},
                                    {QStringLiteral("ProcentVn"), 12.25},
                                    {QStringLiteral("CodCorrection"), 0}});
  insert(QStringLiteral("Declr3"), {{QStringLiteral("Mesec"), 11}, {QStringLiteral("Godina"), 2022},
                                    {QStringLiteral("Family"), QStringLiteral("Ян")}});
  insert(QStringLiteral("Declr3"), {{QStringLiteral("Mesec"), 12}, {QStringLiteral("Godina"), 2022},
                                    {QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 3}});
  ASSERT_EQ(install(PrepareDeclr3File(db(), QStringLiteral("\"Status\" = 0"), {})), AgencyWriteResult::Written);
  const QByteArray bytes = readFile(exportFile(QStringLiteral("BUDJ2000.txt")));
  EXPECT_EQ(bytes, golden("declr3_two_rows_dos_page.txt"));
  const QList<QByteArray> first = fields(bytes.left(bytes.indexOf("\r\n")));
  ASSERT_EQ(first.size(), 14);
  EXPECT_EQ(first[6], QByteArray("\x86\xa5\xb7\xa5\xa2")); // "Жечев": each Windows byte of a letter minus 64
  EXPECT_EQ(first[10], "980.50");
  EXPECT_EQ(first[11], "12.3");
}

TEST_F(KindWriters, Declr3RefusesATextThatWouldShiftTheFields)
{
  insert(QStringLiteral("Declr3"), {{QStringLiteral("Mesec"), 1}, {QStringLiteral("Godina"), 2022},
                                    {QStringLiteral("Family"), QStringLiteral("Иванов, Петров")}});
  EXPECT_EQ(install(PrepareDeclr3File(db(), QStringLiteral("\"Status\" = 0"), {})), AgencyWriteResult::Refused);
  EXPECT_FALSE(QFile::exists(exportFile(QStringLiteral("BUDJ2000.txt"))));
}

Declr6Group group(int month, int year, QVariant datePay, int kind, int flag, std::initializer_list<double> sums)
{
  Declr6Group g;
  g.mesec = month;
  g.godina = year;
  g.datePay = datePay;
  g.kindPay = kind;
  g.flagChange = flag;
  int i = 0;
  for (double s : sums) {
    g.amounts[i++] = s;
  }
  return g;
}

TEST_F(KindWriters, Declr6ThreeGroupsMakeOneLineOf59FieldsAndTheEndByte)
{
  setEmployer({{QStringLiteral("Upravitel"), QStringLiteral("Бор \"Юг\" ООД")},
               {QStringLiteral("ChlOsKasa"), 0},
               {QStringLiteral("E_mail"), QStringLiteral("office@bor.bg")},
               {QStringLiteral("Tel"), QStringLiteral("02 123")},
               {QStringLiteral("GSM"), QStringLiteral("0888")}});
  const QList<Declr6Group> groups = {
      group(1, 2022, QDate(2022, 2, 10), 5, 0, {100.0, 0, 12.5, 0, 0, 0, 0, 0}),
      group(2, 2022, QVariant(), 5, 0, {-12.5, 0, 0, 0, 0, 0, 0, 1.0}),
      group(13, 2022, QDate(2023, 1, 5), 9, 1, {0, 0, 0, 0, 0, 0, 33.335, 0}),
  };
  ASSERT_EQ(install(PrepareDeclr6File(db(), groups)), AgencyWriteResult::Written);
  const QByteArray bytes = readFile(exportFile(QStringLiteral("NRA62007.TXT")));
  EXPECT_EQ(bytes, golden("declr6_three_groups.txt"));
  ASSERT_TRUE(bytes.endsWith("\r\n\x1a"));
  const QList<QByteArray> f = fields(bytes.left(bytes.size() - 3));
  ASSERT_EQ(f.size(), 59);
  EXPECT_EQ(f[1], WideStringToString(QStringLiteral("\"БОР  ЮГ  ООД\""), 1251));
  EXPECT_EQ(f[3], "\"OFFICE@BOR.BG\"");
  EXPECT_EQ(f[8], "10/02/2022");
  EXPECT_EQ(f[19 + 2], ""); // no payment date
  EXPECT_EQ(f[19 + 5], "-12.50");
  for (int i = 6 + 3 * 13; i < 6 + 4 * 13; ++i) {
    EXPECT_EQ(f[i], "") << i; // group 4
  }
}

TEST_F(KindWriters, Declr6BatchWrittenAgainSumsTheGroupsOfItsRowsOnly)
{
  for (const auto& [month, batch, amount] : {std::tuple{1, 2, 10.0}, std::tuple{1, 2, 20.25}, std::tuple{3, 0, 7.0}}) {
    insert(QStringLiteral("Declr6"), {{QStringLiteral("Mesec"), month},
                                      {QStringLiteral("Godina"), 2022},
                                      {QStringLiteral("KindPay"), 5},
                                      {QStringLiteral("FlagChange"), 0},
                                      {QStringLiteral("VnDOO"), amount},
                                      {QStringLiteral("Status"), batch == 0 ? 0 : 1},
                                      {QStringLiteral("ExportNo"), batch}});
  }
  QuietProcessingMessage.clear();
  ASSERT_EQ(WriteDeclr6File(2), AgencyWriteResult::Written);
  const QString path = exportFile(QStringLiteral("NRA62007.TXT"));
  const QByteArray bytes = readFile(path);
  ASSERT_TRUE(bytes.endsWith("\r\n\x1a"));
  const QList<QByteArray> f = fields(bytes.left(bytes.size() - 3));
  ASSERT_EQ(f.size(), 59);
  EXPECT_EQ(f.mid(6, 6), (QList<QByteArray>{"1", "2022", "", "0", "5", "30.25"}));
  EXPECT_EQ(f[6 + 13], ""); // one group only
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Записан е файл ") + QDir::toNativeSeparators(path)))
      << QuietProcessingMessage.toStdString();
}

TEST_F(KindWriters, RegDogContractDatesAndBasis)
{
  insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), 0},
                                    {QStringLiteral("TipDoc"), 1},
                                    {QStringLiteral("EGN"), QStringLiteral("7501010010")},
                                    {QStringLiteral("FlagCh"), 0},
                                    {QStringLiteral("FirstName"), QStringLiteral("Иван")},
                                    {QStringLiteral("MiddleName"), QStringLiteral("петров")},
                                    {QStringLiteral("LastName"), QStringLiteral("Иванов")},
                                    {QStringLiteral("OsnDog"), 7},
                                    {QStringLiteral("DateSkl"), QStringLiteral("2022-11-09")},
                                    {QStringLiteral("OsnTrV"), 1500.5},
                                    {QStringLiteral("Srok"), QStringLiteral("2023-05-01")},
                                    {QStringLiteral("KodNKP"), QStringLiteral("24111001")},
                                    {QStringLiteral("KodNKID"), QStringLiteral("6920")},
                                    {QStringLiteral("EKATTE"), QStringLiteral("68134")}});
  insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), 2},
                                    {QStringLiteral("TipDoc"), 3},
                                    {QStringLiteral("OsnDog"), 12},
                                    {QStringLiteral("DatePrek"), QStringLiteral("2022-12-31")}});
  ASSERT_EQ(install(PrepareRegDogFile(db(), QStringLiteral("\"Status\" = 0"), {})), AgencyWriteResult::Written);
  const QByteArray bytes = readFile(exportFile(QStringLiteral("UTD62_2019.txt")));
  EXPECT_EQ(bytes, golden("regdog_two_contracts.txt"));
  const QList<QByteArray> f = fields(bytes.left(bytes.indexOf("\r\n")));
  ASSERT_EQ(f.size(), 26);
  EXPECT_EQ(f.mid(8, 4), (QList<QByteArray>{"07", "09", "11", "2022"}));
  EXPECT_EQ(f.mid(12, 3), (QList<QByteArray>{"", "", ""})); // no DateSklDS
  EXPECT_EQ(f.mid(22, 3), (QList<QByteArray>{"", "", ""})); // no DatePrek
  EXPECT_EQ(f[6], WideStringToString(QStringLiteral("\"ПЕТРОВ\""), 1251));
}

// A batch written again: only the rows of its number, in key order, and the
// success message naming the file.
struct BatchCase {
  const char* name;
  const char* table;
  const char* file;
  const char* firstColumn; // the column of the line's first field
  AgencyPreparedFile (*prepare)(const QSqlDatabase&, const QString&, const QVariantList&, AgencyProgress*, int);
  AgencyWriteResult (*write)(int exportNo, AgencyProgress*);
};

class BatchWriters : public KindWriters, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchWriters, WriteOnlyTheRowsOfTheBatchAndNameTheFile)
{
  const BatchCase& c = GetParam();
  const QString table = QLatin1String(c.table);
  const QString first = QLatin1String(c.firstColumn);
  // Batch 5 holds the values 3 and 1 (keys in that order), batch 6 the value 4; 2 is current.
  for (const auto& [value, batch] : {std::pair{3, 5}, std::pair{2, 0}, std::pair{1, 5}, std::pair{4, 6}}) {
    insert(table, {{first, value},
                   {QStringLiteral("Status"), batch == 0 ? 0 : 1},
                   {QStringLiteral("ExportNo"), batch}});
  }
  const QString path = exportFile(QLatin1String(c.file));
  AgencyPreparedFile prepared = c.prepare(db(), QStringLiteral("\"ExportNo\" = :p0"), {6}, nullptr, 0);
  EXPECT_EQ(prepared.rows, 1);
  ASSERT_EQ(install(std::move(prepared)), AgencyWriteResult::Written);
  EXPECT_EQ(readFile(path).left(2), "4,");

  QFile::remove(path);
  QuietProcessingMessage.clear();
  ASSERT_EQ(c.write(5, nullptr), AgencyWriteResult::Written);
  const QList<QByteArray> lines = readFile(path).split('\n');
  ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last CR LF
  EXPECT_TRUE(lines[0].startsWith("3,")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("1,")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Записан е файл ") + QDir::toNativeSeparators(path)))
      << QuietProcessingMessage.toStdString();
  // The statuses of a batch written again stay.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where \"Status\" = 1").arg(QuoteIdent(table))).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BatchWriters,
    ::testing::Values(BatchCase{"declr3", "Declr3", "BUDJ2000.txt", "Mesec", PrepareDeclr3File, WriteDeclr3File},
                      BatchCase{"regdog", "RegDog", "UTD62_2019.txt", "CodCorrection", PrepareRegDogFile,
                                WriteRegDogFile}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

// A file of many rows across several progress steps, loaded with room made
// for the rows counted (exactly, or too few as when rows came meanwhile):
// each line, the last included, is the line of its row read alone
// (Cyrillic texts, Nulls, dates, amounts).
TEST_F(KindWriters, ManyRowsGiveEachRowsOwnLine)
{
  const struct {
    const char* table;
    const char* file;
    int expected;       // the rows counted before the write
    const char* insert; // over n(i), 1 to 4 500
    AgencyPreparedFile (*prepare)(const QSqlDatabase&, const QString&, const QVariantList&, AgencyProgress*, int);
    void (*define)(DataSet&);
    QByteArray (*line)(const DataSet&, const QString&, const QString&);
  } kinds[] = {
      {"Declr3", "BUDJ2000.txt", 4500,
       "insert into \"Declr3\" (\"Status\", \"Mesec\", \"Godina\", \"EGN\", \"Family\", \"Initials\", \"DoDen\", "
       "\"Dohod\", \"ProcentVn\") select 0, 1 + i % 12, 2022, '7501010010', "
       "case i % 3 when 0 then 'Жечев' || i when 1 then null else 'Smith' end, case when i % 2 = 0 then 'ИП' end, "
       "i % 31, case when i % 5 = 0 then null else i * 0.37 end, 12.25 from n",
       PrepareDeclr3File, [](DataSet& rows) { Declr3::Record().DefineFields(rows, nullptr); }, MakeDeclr3Line},
      {"RegDog", "UTD62_2019.txt", 1000,
       "insert into \"RegDog\" (\"Status\", \"CodCorrection\", \"TipDoc\", \"FirstName\", \"MiddleName\", "
       "\"OsnDog\", \"DateSkl\", \"OsnTrV\", \"Srok\", \"EKATTE\") select 0, i % 3, 1, 'иван' || i, "
       "case when i % 4 = 0 then null else 'Петров' end, i % 15, date('2021-12-31', '+' || i || ' days'), "
       "case when i % 6 = 0 then null else 1000 + i / 3.0 end, case when i % 2 = 0 then '2030-01-01' end, "
       "'68134' from n",
       PrepareRegDogFile, [](DataSet& rows) { RegDog::Record().DefineFields(rows, nullptr); }, MakeRegDogLine},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.table);
    exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 4500) ") +
         QLatin1String(k.insert));
    ASSERT_EQ(install(k.prepare(db(), QStringLiteral("\"Status\" = 0"), {}, nullptr, k.expected)),
              AgencyWriteResult::Written);
    QList<QByteArray> lines = readFile(exportFile(QLatin1String(k.file))).split('\n');
    ASSERT_EQ(lines.size(), 4501);
    EXPECT_TRUE(lines.takeLast().isEmpty());
    const QString key = QuoteIdent(QLatin1String(k.table));
    for (const int n : {1, 1000, 1001, 4096, 4097, 4500}) {
      SCOPED_TRACE(n);
      SqlDataSet row(db());
      k.define(row);
      row.commandText = QStringLiteral("select * from %1 where %1 = :id").arg(key);
      row.setParam(QStringLiteral("id"), n);
      row.open();
      ASSERT_EQ(row.recordCount(), 1);
      EXPECT_EQ(lines[n - 1], k.line(row, GetEmployerBulstat(), GetFundBulstat()) + "\r");
    }
  }
}

// A text that would shift the agency's fields is refused with the row, the
// field's label and the character.
TEST_F(KindWriters, RefusedTextsNameTheRowTheFieldAndTheCharacter)
{
  struct Case {
    const char* table;
    const char* column;
    QString value;
    QString shown;
  };
  const Case cases[] = {
      {"Declr3", "Family", QStringLiteral("Иванов, Петров"), QStringLiteral(",")},
      {"Declr3", "EGN", QStringLiteral("75\"01"), QStringLiteral("\"")},
      {"Declr3", "Initials", QStringLiteral("И\nП"), QStringLiteral("нов ред")},
      {"RegDog", "FirstName", QStringLiteral("Ив\"ан"), QStringLiteral("\"")},
      {"RegDog", "KodNKP", QStringLiteral("24\r\n11"), QStringLiteral("нов ред")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    const QString table = QLatin1String(c.table);
    const bool declr3 = table == QLatin1String("Declr3");
    exec(QStringLiteral("delete from %1").arg(QuoteIdent(table)));
    insert(table, {{declr3 ? QStringLiteral("Mesec") : QStringLiteral("TipDoc"), 1}});
    insert(table, {{QLatin1String(c.column), c.value}});
    SqlDataSet fields(db());
    declr3 ? Declr3::Record().DefineFields(fields, nullptr) : RegDog::Record().DefineFields(fields, nullptr);
    const QString label = fields.fieldByName(QLatin1String(c.column))->displayLabel();
    QuietProcessingMessage.clear();
    const QString where = QStringLiteral("\"Status\" = 0");
    EXPECT_EQ(install(declr3 ? PrepareDeclr3File(db(), where, {}) : PrepareRegDogFile(db(), where, {})),
              AgencyWriteResult::Refused);
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Ред No2: Полето ") + label +
                                                QStringLiteral(" съдържа забранен символ: \"") + c.shown +
                                                QStringLiteral("\"!")))
        << QuietProcessingMessage.toStdString();
    EXPECT_TRUE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }
}

// An amount wider than its field is refused with the row, the field and the
// width; nothing is written.
TEST_F(KindWriters, AmountsWiderThanTheirFieldAreRefused)
{
  SqlDataSet fields(db());
  Declr3::Record().DefineFields(fields, nullptr);
  const struct {
    const char* column;
    double value;
    const char* width;
  } cases[] = {{"Dohod", 12345678901.5, "Сумата 12345678901.50 не се побира в полето (до 10 цифри преди точката, 2 след нея)"},
               {"ProcentVn", 10000.0, "Сумата 10000.0 не се побира в полето (до 4 цифри преди точката, 1 след нея)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    exec(QStringLiteral("delete from \"Declr3\""));
    insert(QStringLiteral("Declr3"), {{QStringLiteral("Mesec"), 1}, {QStringLiteral("Dohod"), 99999999.99}});
    insert(QStringLiteral("Declr3"), {{QLatin1String(c.column), c.value}});
    QuietProcessingMessage.clear();
    EXPECT_EQ(install(PrepareDeclr3File(db(), QStringLiteral("\"Status\" = 0"), {})), AgencyWriteResult::Refused);
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Ред No2: Полето ") +
                                                fields.fieldByName(QLatin1String(c.column))->displayLabel() +
                                                QStringLiteral(": ") + QString::fromUtf8(c.width) + QLatin1Char('!')))
        << QuietProcessingMessage.toStdString();
    EXPECT_TRUE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }
  // A sum of Declaration 6 names its field and group.
  const QList<Declr6Group> groups = {group(1, 2022, QDate(2022, 2, 10), 5, 0, {100.0, 0, 0, 0, 0, 0, 0, 0}),
                                     group(2, 2022, QDate(2022, 3, 10), 5, 0, {0, 1e14, 0, 0, 0, 0, 0, 0})};
  QuietProcessingMessage.clear();
  EXPECT_EQ(install(PrepareDeclr6File(db(), groups)), AgencyWriteResult::Refused);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Полето VnUchPF на група 2: Сумата 100000000000000.00 не се "
                                                             "побира в полето (до 13 цифри преди точката, 2 след нея)!")))
      << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A refused overwrite or a folder that cannot be written leaves the old file.
TEST_F(KindWriters, RefusedOverwriteAndUnwritableFolderKeepTheOldFile)
{
  insert(QStringLiteral("Declr3"), {{QStringLiteral("Mesec"), 1}, {QStringLiteral("Godina"), 2022}});
  QFile old(exportFile(QStringLiteral("BUDJ2000.txt")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(install(PrepareDeclr3File(db(), QStringLiteral("\"Status\" = 0"), {})), AgencyWriteResult::Stopped);
  EXPECT_EQ(readFile(exportFile(QStringLiteral("BUDJ2000.txt"))), "old");
  // A write that fails (the disk) after the question answered Yes.
  SetAgencyWriteFaultAfter(0);
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(install(PrepareDeclr3File(db(), QStringLiteral("\"Status\" = 0"), {})), AgencyWriteResult::Failed);
  SetAgencyWriteFaultAfter(-1);
  EXPECT_EQ(readFile(exportFile(QStringLiteral("BUDJ2000.txt"))), "old");
  // An export folder that is a file: nothing asked, nothing written.
  TDM::SetSetting(0, QStringLiteral("path"), exportFile(QStringLiteral("BUDJ2000.txt")));
  EXPECT_EQ(install(PrepareDeclr3File(db(), QStringLiteral("\"Status\" = 0"), {})), AgencyWriteResult::Stopped);
  EXPECT_EQ(readFile(exportFile(QStringLiteral("BUDJ2000.txt"))), "old");
}

} // namespace
