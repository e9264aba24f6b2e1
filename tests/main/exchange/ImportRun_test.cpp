#include "ImportClear.h"
#include "ImportFields.h"
#include "ImportRun.h"

#include "ModalDriver.h"

#include "Declr12015Fixture.h"
#include "Declr12015Writer.h"
#include "ExportFuncU.h"
#include "GlobalUClock.h"
#include "GlobalUText.h"
#include "IdentValidators.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QLibrary>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

namespace {

// ---- taking fields ----

struct CommaCase {
  // The input, in UTF-8. The helper cuts each taken field off the front of the line, so the
  // expected rest is what remains after all listed takes.
  const char* line;
  std::vector<const char*> fields; // taken in turn
  const char* rest;
};

// For "a,b,c" the first two takes give "a" and "b". The third finds no comma, gives an empty text
// and leaves "c" in the line. A file's line therefore has to end with a comma for its last field
// to be read.
TEST(ImportFields, CommaFieldsAreTakenFromTheLeft)
{
  const std::vector<CommaCase> cases = {
      {"a,b,c", {"a", "b", ""}, "c"},                      // after the last comma nothing is read
      {"\"AB\",12,", {"AB", "12", ""}, ""},               // quotes go
      {"\"ИВАНОВ, ТЕСТ\",7,x", {"ИВАНОВ, ТЕСТ", "7"}, "x"}, // a comma inside quotes stays in the field
      {"\"\",,5,", {"", "", "5"}, ""},
      {"\"AB\"", {""}, "\"AB\""},                         // a last quoted field without a comma
  };
  for (const CommaCase& c : cases) {
    QString line = QString::fromUtf8(c.line);
    for (const char* expected : c.fields) {
      EXPECT_EQ(TakeCommaField(line), QString::fromUtf8(expected)) << c.line;
    }
    EXPECT_EQ(line, QString::fromUtf8(c.rest)) << c.line;
  }
}

TEST(ImportFields, SeparatedFixedAndDates)
{
  QString line = QStringLiteral("a\t\tc");
  // Unlike the comma reader, this one takes a last field that no separator follows. Two tabs in a
  // row give an empty field, so the positions of later fields do not shift.
  EXPECT_EQ(TakeSeparatedField(line, QLatin1Char('\t')), QStringLiteral("a"));
  EXPECT_EQ(TakeSeparatedField(line, QLatin1Char('\t')), QString());
  EXPECT_EQ(TakeSeparatedField(line, QLatin1Char('\t')), QStringLiteral("c")); // the whole rest
  EXPECT_TRUE(line.isEmpty());

  // A fixed field comes back without its surrounding blanks. A blank field and one that starts
  // past the end of a short line are both null, which lets short lines leave columns unset.
  EXPECT_EQ(FixedFieldValue(QStringLiteral("12  ab  "), 3, 5), QStringLiteral("ab"));
  EXPECT_TRUE(FixedFieldValue(QStringLiteral("12     "), 3, 5).isNull());
  EXPECT_TRUE(FixedFieldValue(QStringLiteral("12"), 10, 5).isNull());

  // No date and a wrong date are kept apart: an empty text, or a missing part, gives a null date,
  // while 30 February or "xx" throws. The runs depend on this, since a null is stored and an
  // exception raises the question about the line.
  EXPECT_EQ(ParseDotDate(QStringLiteral("05.02.2021")), QDate(2021, 2, 5));
  EXPECT_TRUE(ParseDotDate(QString()).isNull());
  EXPECT_THROW(ParseDotDate(QStringLiteral("30.02.2021")), EConvertError);
  EXPECT_THROW(ParseDotDate(QStringLiteral("xx")), EConvertError);
  EXPECT_TRUE(DateOfParts(QStringLiteral("05"), QString(), QStringLiteral("2021")).isNull());
  EXPECT_EQ(DateOfParts(QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("2021")), QDate(2021, 2, 5));
  EXPECT_THROW(DateOfParts(QStringLiteral("31"), QStringLiteral("02"), QStringLiteral("2010")), EConvertError);
}

TEST(ImportFields, DosLettersLeaveByte213)
{
  // 0x80 and 0xBF are the ends of the block of Cyrillic letters in the DOS page, and both
  // conversions add 0x40 to them, giving 0xC0 and 0xFF. Bytes 0xC0 and 0x41 stay as they are
  // either way; 0xD5, which is 213, is where the two conversions differ.
  QByteArray bytes("\x80\xBF\xD5\xC0\x41", 5);
  QByteArray letters = bytes;
  DosToWinLetters(letters);
  EXPECT_EQ(letters, QByteArray("\xC0\xFF\xD5\xC0\x41", 5));
  QByteArray full = bytes;
  DosToWin(full);
  EXPECT_EQ(full, QByteArray("\xC0\xFF\xB9\xC0\x41", 5)); // DosToWin turns 213 into "№"
}

// ---- the import run ----

class ImportCompany : public Declr12015Company {
protected:
  void SetUp() override
  {
    Declr12015Company::SetUp();
    folder = TestSupport::newTempFolder(QStringLiteral("import"));
  }
  // These settings outlive a test, so a parser, progress or library folder set by one would
  // otherwise be met by the next. They are reset before the base fixture goes down.
  void TearDown() override
  {
    SetImportProgressFactory(nullptr);
    SetDeclr1LineParser(nullptr);
    SetLibraryFolder(QString());
    Declr12015Company::TearDown();
  }
  QString writeFile(const QByteArray& bytes, const QString& name = QStringLiteral("in.txt"))
  {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Encodes in Windows-1251 and ends each line with CR LF, the last one included. An empty string
  // in the list becomes an empty line in the file.
  QString writeLines(const QStringList& lines, const QString& name = QStringLiteral("in.txt"))
  {
    QByteArray bytes;
    for (const QString& l : lines) {
      bytes += WideStringToString(l, 1251) + "\r\n";
    }
    return writeFile(bytes, name);
  }
  // The rows of a table as "col=value" lists, in key order.
  static QStringList rows(const QString& table, const QStringList& columns, const QString& order)
  {
    QStringList quoted;
    for (const QString& c : columns) {
      quoted << QuoteIdent(c);
    }
    QSqlQuery q = ExecSql(db(), QStringLiteral("select %1 from %2 order by %3")
                                    .arg(quoted.join(QStringLiteral(", ")), QuoteIdent(table), QuoteIdent(order)));
    QStringList out;
    while (q.next()) {
      QStringList values;
      for (int i = 0; i < columns.size(); ++i) {
        // A null is written as a word so that it can be told from an empty text in the expected
        // lists.
        values << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
      }
      out << values.join(QLatin1Char('|'));
    }
    return out;
  }
  static int count(const QString& table, const QString& where = QStringLiteral("1 = 1"))
  {
    return scalar(QStringLiteral("select count(*) from %1 where %2").arg(QuoteIdent(table), where)).toInt();
  }
  // The progress window is shown offscreen.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QString folder;
};

// A fixture row of Declaration 1 - 2015 with every column filled: upper-case
// texts, a comma inside the name, two-decimal amounts.
QVariantMap fullRow(int year)
{
  QVariantMap row;
  const QStringList texts = {"F4", "F6", "F7", "F19", "F28"};
  // F3 is left out here and in declr12015Columns(). The text columns are passed over too and get
  // their values below.
  for (int i = 1; i <= 56; ++i) {
    if (i == 3) {
      continue;
    }
    const QString name = QStringLiteral("F%1").arg(i);
    if (texts.contains(name)) {
      continue;
    }
    // Amounts carry decimals, for example F31 is 131.25, and the other numbers are whole, for
    // example F5 is 6. The values differ from column to column, so a field read into a
    // neighbouring column shows up.
    if (i >= 31 && i <= 54) {
      row.insert(name, 100.0 + i + 0.25);
    } else {
      row.insert(name, i + 1);
    }
  }
  row.insert(QStringLiteral("F1"), 3);
  row.insert(QStringLiteral("F2"), year);
  row.insert(QStringLiteral("F4"), QStringLiteral("7501010010"));
  row.insert(QStringLiteral("F6"), QStringLiteral("ИВАНОВ, ПЕТЪР"));
  row.insert(QStringLiteral("F7"), QStringLiteral("ИП"));
  row.insert(QStringLiteral("F19"), QStringLiteral("1228"));
  row.insert(QStringLiteral("F28"), QStringLiteral("8411"));
  // Replaces the 150.25 set in the loop, so that a negative amount is also written and read back.
  row.insert(QStringLiteral("F50"), -12.35);
  row.insert(QStringLiteral("KodPrekOsig"), 4);
  row.insert(QStringLiteral("DniNeplOtpOsigStaj"), 6);
  return row;
}

// Column names in the order used for both the expected and the read values, so the two lists can
// be compared item by item.
QStringList declr12015Columns()
{
  QStringList columns;
  for (int i = 1; i <= 56; ++i) {
    if (i != 3) {
      columns << QStringLiteral("F%1").arg(i);
    }
  }
  return columns << QStringLiteral("KodPrekOsig") << QStringLiteral("DniNeplOtpOsigStaj") << QStringLiteral("Status")
                 << QStringLiteral("ExportNo");
}

class Declr12015RoundTrip : public ImportCompany, public ::testing::WithParamInterface<int> {};

// Writes two equal rows with the real writer, removes them, imports the written file and compares
// every column. Writer and reader must agree on which columns a year's layout has, so a change to
// the layout in one of them alone fails here.
TEST_P(Declr12015RoundTrip, KindElevenReadsBackWhatTheWriterWrote)
{
  const int year = GetParam();
  addRow(fullRow(year));
  addRow(fullRow(year));
  ASSERT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Written);
  const QString file = exportFile(Declr12015FileName(year));

  // What is not written for the year reads back empty.
  QVariantMap expected = fullRow(year);
  // The layout changes twice. Before 2017 there is no KodPrekOsig, and from 2017 on F33 to F35 are
  // gone; before 2019 there is no DniNeplOtpOsigStaj, and from 2019 on F52 and F53 are gone. For
  // 2018, for example, F33 to F35 and DniNeplOtpOsigStaj are expected to be null.
  if (year < 2017) {
    expected.remove(QStringLiteral("KodPrekOsig"));
  } else {
    for (const char* n : {"F33", "F34", "F35"}) {
      expected.remove(QLatin1String(n));
    }
  }
  if (year < 2019) {
    expected.remove(QStringLiteral("DniNeplOtpOsigStaj"));
  } else {
    expected.remove(QStringLiteral("F52"));
    expected.remove(QStringLiteral("F53"));
  }
  expected.insert(QStringLiteral("Status"), 0);
  expected.insert(QStringLiteral("ExportNo"), 0);
  // With the exported rows gone no current row is left, so the import has nothing to ask about and
  // what it adds can be counted.
  exec(QStringLiteral("delete from \"Declr1_2015\""));
  exec(QStringLiteral("insert into \"Declr1_2015\" (\"Status\", \"ExportNo\", \"F1\") values (1, 5, 1)")); // sent: stays

  ASSERT_TRUE(ImportDeclr12015File(file, kImportWindows));
  const QStringList columns = declr12015Columns();
  QStringList want;
  for (const QString& c : columns) {
    const QVariant v = expected.value(c);
    // Both sides format a double the same way, so a whole number the database returns as a double
    // still equals the fixture's integer, and 131.25 compares as the same text.
    want << (v.isValid() ? (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString())
                         : QStringLiteral("null"));
  }
  QSqlQuery q = ExecSql(db(), QStringLiteral("select * from \"Declr1_2015\" where \"Status\" = 0 order by \"ID\""));
  int n = 0;
  while (q.next()) {
    ++n;
    QStringList got;
    for (const QString& c : columns) {
      const QVariant v = q.value(c);
      got << (v.isNull() ? QStringLiteral("null")
                         : (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString()));
    }
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(n, 2);
  // Two imported rows and the sent one.
  EXPECT_EQ(count(QStringLiteral("Declr1_2015")), 3);
}

// One year from each span of the layout: before 2017, 2017 to 2018, and from 2019.
INSTANTIATE_TEST_SUITE_P(Years, Declr12015RoundTrip, ::testing::Values(2016, 2018, 2020));

TEST_F(ImportCompany, Declaration6GroupsEndAtAnEmptyMonthOrAfterFour)
{
  // One month's group has thirteen fields, beginning with month, year and date. A single arg()
  // call fills both places of %1, the month and the middle of the date.
  const QString group = QStringLiteral("%1,2021,05.%1.2021,0,1,10.50,1,2,3,4,5,6,7,");
  const QString lead = QStringLiteral("a,b,c,d,e,f,");
  const auto g = [&group](int month) { return group.arg(month, 2, 10, QLatin1Char('0')); };
  // The first line ends its groups with an empty month, so the "x" after it is not read. The
  // second carries five groups, 4 to 8, of which four are taken, so month 8 is missing from the
  // seven expected rows.
  const QString file = writeLines({lead + g(1) + g(2) + g(3) + QStringLiteral(",x,"), lead + g(4) + g(5) + g(6) + g(7) + g(8)});
  EXPECT_TRUE(ImportDeclr6File(file, kImportWindows));
  EXPECT_EQ(rows(QStringLiteral("Declr6"), {"Mesec", "Godina", "DatePay", "VnDOO", "AvDanukZDDFL", "PopulnenoOt", "Status"},
                 QStringLiteral("Declr6")),
            (QStringList{"1|2021|2021-01-05|10.5|7|От файл|0", "2|2021|2021-02-05|10.5|7|От файл|0",
                         "3|2021|2021-03-05|10.5|7|От файл|0", "4|2021|2021-04-05|10.5|7|От файл|0",
                         "5|2021|2021-05-05|10.5|7|От файл|0", "6|2021|2021-06-05|10.5|7|От файл|0",
                         "7|2021|2021-07-05|10.5|7|От файл|0"}));
}

// A contract registration line with the two dates given.
QString regDogLine(const QString& egn, const QString& dateSkl)
{
  // dateSkl fills three comma fields at once, as in "01,02,2021" for day, month and year, so a
  // test can leave one part out.
  return QStringLiteral("1,2,x,%1,0,ИВАН,ПЕТРОВ,ГЕОРГИЕВ,3,%2,,,,100.5,01,01,2022,2422,8411,68134,,,,")
      .arg(egn, dateSkl);
}

TEST_F(ImportCompany, ContractLineFailingIsAskedAboutAndYesGoesOn)
{
  const QString file = writeLines({regDogLine("0000000001", "05,,2021"), regDogLine("0000000002", "01,02,2021"),
                                   regDogLine("0000000003", "01,03,2021"), regDogLine("0000000004", "30,02,2021"),
                                   regDogLine("0000000005", "01,05,2021")});
  ScriptedAnswers::push(mrYes);
  QuietProcessingMessage.clear();
  EXPECT_TRUE(ImportRegDogFile(file, kImportWindows));
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Възникнала е грешка при поглъщане на ред No 4. Да се игнорира ли?")));
  EXPECT_EQ(rows(QStringLiteral("RegDog"), {"EGN", "DateSkl", "FirstName", "OsnTrV", "Srok", "KodNKID", "EKATTE", "Status"},
                 QStringLiteral("RegDog")),
            (QStringList{"0000000001|null|ИВАН|100.5|2022-01-01|8411|68134|0",
                         "0000000002|2021-02-01|ИВАН|100.5|2022-01-01|8411|68134|0",
                         "0000000003|2021-03-01|ИВАН|100.5|2022-01-01|8411|68134|0",
                         "0000000005|2021-05-01|ИВАН|100.5|2022-01-01|8411|68134|0"}));
}

TEST_F(ImportCompany, ContractLineFailingAnsweredNoKeepsTheLinesBefore)
{
  const QString file = writeLines({regDogLine("0000000001", "01,01,2021"), regDogLine("0000000002", "01,02,2021"),
                                   regDogLine("0000000003", "01,03,2021"), regDogLine("0000000004", "30,02,2021"),
                                   regDogLine("0000000005", "01,05,2021")});
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(ImportRegDogFile(file, kImportWindows));
  EXPECT_EQ(rows(QStringLiteral("RegDog"), {"EGN"}, QStringLiteral("RegDog")),
            (QStringList{"0000000001", "0000000002", "0000000003"}));
}

TEST_F(ImportCompany, ContractLettersOfTheDosPageAreConverted)
{
  // "ИВАН" in the DOS page, and byte 213 which the letter conversion keeps.
  QByteArray line = "1,2,x,0000000001,0,";
  // The contract import uses the conversion that changes letters and leaves byte 213 alone, so the
  // expected middle name is that byte read as Windows-1251 and not the "№" that DosToWin would
  // give.
  line += QByteArray("\x88\x82\x80\x8D", 4);
  line += ",\xD5,B,3,,,,,,,,,,,,,,,,,,\r\n";
  EXPECT_TRUE(ImportRegDogFile(writeFile(line), kImportDos));
  EXPECT_EQ(rows(QStringLiteral("RegDog"), {"FirstName", "MiddleName"}, QStringLiteral("RegDog")),
            (QStringList{QStringLiteral("ИВАН|") + QStringDecoder("windows-1251")(QByteArray("\xD5"))}));
}

TEST_F(ImportCompany, FixedWidthLineShorterThanTheLayoutLeavesTheRestNull)
{
  QString line = QStringLiteral("12%1%2%3%4%5%6%7%8")
                     .arg(QString(8, QLatin1Char(' ')), QStringLiteral("7501010010"), QStringLiteral("0"),
                          QStringLiteral("ИВАН").leftJustified(25), QStringLiteral("ПЕТРОВ").leftJustified(25),
                          QStringLiteral("ГЕОРГИЕВ").leftJustified(25), QStringLiteral("03"),
                          QStringLiteral("Д-15/2021").leftJustified(15));
  // The widths add up as 2 + 8 + 10 + 1 + 3 × 25 + 2 + 15 = 113. A wrong width here would shift
  // all later fields, so the layout is confirmed before the import is judged. Columns beyond
  // position 113 have no text and are expected null.
  ASSERT_EQ(line.size(), 113);
  EXPECT_TRUE(ImportRegDogFixedFile(writeLines({line}), kImportWindows));
  EXPECT_EQ(rows(QStringLiteral("RegDog"),
                 {"TipDoc", "CodCorrection", "EGN", "FlagCh", "FirstName", "MiddleName", "LastName", "OsnDog", "NomDog",
                  "DateSkl", "OsnTrV", "Srok", "Dlujnost", "KodNKP", "EcAct", "KodNKID", "DatePrek", "Status"},
                 QStringLiteral("RegDog")),
            QStringList{"1|2|7501010010|0|ИВАН|ПЕТРОВ|ГЕОРГИЕВ|3|Д-15/2021|null|null|null|null|null|null|null|null|0"});
}

TEST_F(ImportCompany, Declaration3LineIsOneRowAndAnEmptyFileIsFalse)
{
  EXPECT_TRUE(ImportDeclr3File(writeLines({"5,2021,x,1,7501010010,0,ИВАНОВ,ИП,1,31,1200.50,12.5,0,"}), kImportWindows));
  EXPECT_EQ(rows(QStringLiteral("Declr3"), {"Mesec", "Godina", "VidOsiguren", "EGN", "Family", "Dohod", "CodCorrection", "Status"},
                 QStringLiteral("Declr3")),
            QStringList{"5|2021|1|7501010010|ИВАНОВ|1200.5|0|0"});
  // A file without lines counts as a failed import, unlike a file whose lines were all handled.
  EXPECT_FALSE(ImportDeclr3File(writeFile(QByteArray(), QStringLiteral("empty.txt")), kImportWindows));
}

TEST_F(ImportCompany, EmptyLinesAddNoRowInAnyKind)
{
  // Each file ends with an empty line (CR LF CR LF), and one holds a blank line
  // between its rows; nothing is asked, every row is one of the file's.
  const QString d12015 = QStringLiteral("3,2016,x,7501010010,1,ИВАНОВ,ИП") + QString(49, QLatin1Char(','));
  const struct {
    bool (*import)(const QString&, int);
    const char* table;
    QStringList lines;
    int rows;
  } cases[] = {
      {ImportDeclr6File, "Declr6", {"a,b,c,d,e,f,01,2021,05.01.2021,0,1,10.50,1,2,3,4,5,6,7,", ""}, 1},
      {ImportRegDogFile, "RegDog", {regDogLine("0000000001", "05,02,2021"), "", regDogLine("0000000002", "01,02,2021"), ""}, 2},
      {ImportRegDogFixedFile, "RegDog", {QStringLiteral("10xxxxxxxx7501010010"), "   ", ""}, 1},
      {ImportDeclr3File, "Declr3", {"5,2021,x,1,7501010010,0,ИВАНОВ,ИП,1,31,1200.50,12.5,0,", ""}, 1},
      {ImportIntraStatRTabFile, "IntraStatR", {"a\tb\tc\td\t2021\t3\t1", "x\t01012030\tDE\tFR\t11\t1\tEXW\t3\t1\t22\t150\t2\t1000\t1100", ""}, 1},
      {ImportIntraStatRBarFile, "IntraStatR", {"01012030|DE|FR|11|1|EXW|3|1|22|150|2|1000|1100", ""}, 1},
      {ImportIntraStatSTabFile, "IntraStatS", {"a\tb\tc\td\t2021\t3\t1", "x\t01012030\tDE\t11\t1\tEXW\t3\t1\t22\t150\t2\t1000\t1100", ""}, 1},
      {ImportIntraStatSBarFile, "IntraStatS", {"01012030|DE|11|1|EXW|3|1|22|150|2|1000|1100|05.03.2021|Ф|17", ""}, 1},
      {ImportDeclr12015File, "Declr1_2015", {d12015, "", d12015, ""}, 2},
  };
  for (const auto& c : cases) {
    // Some tables appear under two kinds. Emptying the table first keeps the counts apart and
    // leaves no current row that would bring up the clearing question.
    exec(QStringLiteral("delete from %1").arg(QuoteIdent(QLatin1String(c.table))));
    QuietProcessingMessage.clear();
    EXPECT_TRUE(c.import(writeLines(c.lines), kImportWindows)) << c.table << " " << QuietProcessingMessage.toStdString();
    EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка"))) << c.table;
    EXPECT_EQ(count(QLatin1String(c.table)), c.rows) << c.table;
  }
}

// A line that gives none of its kind's fields (a stray word, with Latin or
// Cyrillic letters, or a lone number that a kind's first field would take) is
// asked about by its number in every kind, as a line whose value is refused;
// Yes leaves it out, the good lines stay.
TEST_F(ImportCompany, ALineWithoutTheKindsFieldsIsAskedAboutInEveryKind)
{
  SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR)); // the benefit kind converts each line in Brasko
  const QString d12015 = QStringLiteral("3,2016,x,7501010010,1,ИВАНОВ,ИП") + QString(49, QLatin1Char(','));
  const struct {
    // The benefit import takes a third argument, so its entry is a lambda without captures that
    // passes true; such a lambda converts to this plain function pointer.
    bool (*import)(const QString&, int);
    const char* table;
    QStringList lines; // a header line of its own first where the kind has one
    int firstStray;    // the number of the first stray line (the others follow)
  } cases[] = {
      {ImportDeclr6File, "Declr6", {"a,b,c,d,e,f,01,2021,05.01.2021,0,1,10.50,1,2,3,4,5,6,7,"}, 2},
      {ImportRegDogFile, "RegDog", {regDogLine("0000000001", "05,02,2021")}, 2},
      {ImportRegDogFixedFile, "RegDog", {QStringLiteral("10xxxxxxxx7501010010")}, 2},
      {ImportDeclr3File, "Declr3", {"5,2021,x,1,7501010010,0,ИВАНОВ,ИП,1,31,1200.50,12.5,0,"}, 2},
      {ImportIntraStatRTabFile, "IntraStatR", {"a\tb\tc\td\t2021\t3\t1", "x\t01012030\tDE\tFR\t11\t1\tEXW\t3\t1\t22\t150\t2\t1000\t1100"}, 3},
      {ImportIntraStatRBarFile, "IntraStatR", {"01012030|DE|FR|11|1|EXW|3|1|22|150|2|1000|1100"}, 2},
      {ImportIntraStatSTabFile, "IntraStatS", {"a\tb\tc\td\t2021\t3\t1", "x\t01012030\tDE\t11\t1\tEXW\t3\t1\t22\t150\t2\t1000\t1100"}, 3},
      {ImportIntraStatSBarFile, "IntraStatS", {"01012030|DE|11|1|EXW|3|1|22|150|2|1000|1100|05.03.2021|Ф|17"}, 2},
      {ImportDeclr12015File, "Declr1_2015", {d12015}, 2},
      {[](const QString& file, int codePage) { return ImportCompensFile(file, codePage, true); },
       "Compens",
       {"a,b,c,7501010010,0,ИВАН,ПЕТРОВ,ГЕОРГИЕВ,1,,БЛ123,01,02,2021,15,02,2021,0,,0,,,R1,R2"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    exec(QStringLiteral("delete from %1").arg(QuoteIdent(QLatin1String(c.table))));
    // The answers are a queue shared by all cases. It starts empty and gets exactly one Yes per
    // stray line, so a question too many or too few can be noticed.
    ScriptedAnswers::clear();
    const QStringList strays{QStringLiteral("XYZ"), QStringLiteral("ТЕСТ"), QStringLiteral("7")};
    for (qsizetype i = 0; i < strays.size(); ++i)
      ScriptedAnswers::push(mrYes);
    QuietProcessingMessage.clear();
    EXPECT_TRUE(c.import(writeLines(c.lines + strays), kImportWindows));
    const QString question = QStringLiteral("Възникнала е грешка при поглъщане на ред No %1. Да се игнорира ли?");
    EXPECT_EQ(QuietProcessingMessage.count(QStringLiteral("Възникнала е грешка")), strays.size())
        << QuietProcessingMessage.toStdString();
    for (qsizetype i = 0; i < strays.size(); ++i)
      EXPECT_TRUE(QuietProcessingMessage.contains(question.arg(c.firstStray + i))) << strays[i].toStdString();
    // An answer left over would mean that a stray line was passed over in silence.
    EXPECT_FALSE(ScriptedAnswers::hasAnswer()) << "every question asked";
    EXPECT_EQ(count(QLatin1String(c.table)), 1) << "only the good line's row";
  }
  ScriptedAnswers::clear();
}

TEST_F(ImportCompany, IntrastatTabHeaderBecomesHeaderRowZero)
{
  // Key 0 marks the header of the current declaration. The old one, of 1999, must be replaced by
  // the file's, while header 4, already sent, stays untouched.
  exec(QStringLiteral("insert into \"IntraStatRExp\" (\"IntraStatRExp\", \"Godina\") values (0, 1999)"));
  exec(QStringLiteral("insert into \"IntraStatRExp\" (\"IntraStatRExp\", \"Godina\") values (4, 2020)")); // sent
  // The year, month and number are the fifth to seventh fields of the header line; "3K" yields
  // number 3 and Tip 1. In the last line the empty field between 75 and 500 has to become a null
  // quantity, not zero.
  const QString file = writeLines({"a\tb\tc\td\t2021\t3\t3K",
                                   "x\t01012030\tDE\tFR\t11\t1\tEXW\t3\t1\t22\t150\t2\t1000\t1100",
                                   "x\t01012031\tIT\tIT\t11\t1\tEXW\t3\t1\t22\t75\t\t500\t550"});
  EXPECT_TRUE(ImportIntraStatRTabFile(file, kImportWindows));
  EXPECT_EQ(rows(QStringLiteral("IntraStatRExp"), {"IntraStatRExp", "Godina", "Mesec", "PorNomer", "Tip", "Status"},
                 QStringLiteral("IntraStatRExp")),
            (QStringList{"0|2021|3|3|1|0", "4|2020|null|null|null|null"}));
  EXPECT_EQ(rows(QStringLiteral("IntraStatR"), {"Kod", "StranaIzpr", "StranaPro", "Neto", "KolDopM", "StatStoinost", "ExportNo"},
                 QStringLiteral("IntraStatR")),
            (QStringList{"01012030|DE|FR|150|2|1100|0", "01012031|IT|IT|75|null|550|0"}));
}

// A file's date is read as files were always read: dotted or ISO. Eight
// digits are no date in a file (a typed date's "ddMMyyyy" is the keyboard's
// shortcut), so "20111205", a date written year first, is refused rather than
// taken as 20.11.1205, and "05032021" too.
TEST_F(ImportCompany, IntrastatDocumentDatesOfEightDigitsAreRefused)
{
  for (const char* docDate : {"20111205", "05032021"}) {
    SCOPED_TRACE(docDate);
    exec(QStringLiteral("delete from \"IntraStatS\""));
    QuietProcessingMessage.clear();
    const std::string line = std::string("01012030|DE|11|1|EXW|3|1|22|150|2|1000|1100|") + docDate + "|ФАКТУРА|17";
    // The whole line is refused because of its document date, the fields before it included, so no
    // row is stored. No answer is queued, and the run ends with false.
    EXPECT_FALSE(ImportIntraStatSBarFile(writeLines({QString::fromUtf8(line)}), kImportWindows));
    EXPECT_EQ(count(QStringLiteral("IntraStatS")), 0);
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("грешка при поглъщане на ред No 1")))
        << QuietProcessingMessage.toStdString();
  }
}

TEST_F(ImportCompany, IntrastatHeaderWithoutSequenceNumberChangesNothing)
{
  exec(QStringLiteral("insert into \"IntraStatS\" (\"Kod\", \"ExportNo\") values ('1', 0)"));
  exec(QStringLiteral("insert into \"IntraStatSExp\" (\"IntraStatSExp\", \"Godina\") values (0, 1999)"));
  // Two ways to lack a number: a header whose seventh field is empty, and a file with no header at
  // all. Both have to be found before any clearing, so the row, the header and the queued Yes are
  // left unused.
  for (const QByteArray& content : {QByteArray("a\tb\tc\td\t2021\t3\t\r\nx\t1\r\n"), QByteArray()}) {
    QuietProcessingMessage.clear();
    ScriptedAnswers::push(mrYes); // would clear, were it asked
    EXPECT_FALSE(ImportIntraStatSTabFile(writeFile(content), kImportWindows));
    EXPECT_TRUE(QuietProcessingMessage.contains(
        QStringLiteral("Заглавният ред на файла не съдържа пореден номер на декларацията!")));
    // The answer was not taken, so it is removed before it could reply to a question of the next
    // pass.
    ScriptedAnswers::clear();
    EXPECT_EQ(count(QStringLiteral("IntraStatS")), 1);
    EXPECT_EQ(count(QStringLiteral("IntraStatSExp")), 1);
  }
}

TEST_F(ImportCompany, IntrastatBarLinesCarryTheDocument)
{
  EXPECT_TRUE(ImportIntraStatSBarFile(
      writeLines({"01012030|DE|11|1|EXW|3|1|22|150|2|1000|1100|05.03.2021|ФАКТУРА|17"}), kImportWindows));
  EXPECT_EQ(rows(QStringLiteral("IntraStatS"), {"Kod", "StranaPrist", "StatStoinost", "DocDate", "DocVid", "DocNomer", "ExportNo"},
                 QStringLiteral("IntraStatS")),
            QStringList{"01012030|DE|1100|2021-03-05|ФАКТУРА|17|0"});
  EXPECT_EQ(count(QStringLiteral("IntraStatSExp")), 0); // the bar kinds write no header
}

// Header 0 belongs to the current rows, so the two have to be kept or removed together. The three
// parts go through a refused clearing, an import that adds to the kept rows, and an accepted
// clearing.
TEST_F(ImportCompany, ClearingIntrastatAnsweredNoKeepsTheRowsWithTheirHeader)
{
  exec(QStringLiteral("insert into \"IntraStatR\" (\"Kod\", \"ExportNo\") values ('1', 0)"));
  exec(QStringLiteral("insert into \"IntraStatRExp\" (\"IntraStatRExp\", \"Godina\", \"Mesec\", \"PorNomer\", \"Tip\") "
                      "values (0, 2024, 5, 2, 1)"));
  exec(QStringLiteral("insert into \"IntraStatRExp\" (\"IntraStatRExp\") values (2)"));
  const QStringList kept{"0|2024|5|2|1", "2|null|null|null|null"};
  const auto headers = [] {
    return rows(QStringLiteral("IntraStatRExp"), {"IntraStatRExp", "Godina", "Mesec", "PorNomer", "Tip"},
                QStringLiteral("IntraStatRExp"));
  };
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(ClearCurrentIntraStatR());
  EXPECT_EQ(count(QStringLiteral("IntraStatR")), 1);
  EXPECT_EQ(headers(), kept);

  // An import answered No adds its rows to the kept declaration, whose period stays.
  ScriptedAnswers::push(mrNo);
  // Refusing to clear does not stop the import, which still returns true. The file says 2021 and
  // month 3, but the kept header with 2024 and month 5 wins, because the older rows belong to it.
  EXPECT_TRUE(ImportIntraStatRTabFile(
      writeLines({"a\tb\tc\td\t2021\t3\t3K", "x\t01012030\tDE\tFR\t11\t1\tEXW\t3\t1\t22\t150\t2\t1000\t1100"}),
      kImportWindows));
  EXPECT_EQ(count(QStringLiteral("IntraStatR")), 2);
  EXPECT_EQ(headers(), kept);

  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(ClearCurrentIntraStatR());
  EXPECT_EQ(count(QStringLiteral("IntraStatR")), 0);
  // Yes removes header 0 along with the rows; header 2, which is not the current one, remains.
  EXPECT_EQ(headers(), QStringList{"2|null|null|null|null"});
}

TEST_F(ImportCompany, ClearingAsksOnlyWhenThereAreCurrentRows)
{
  struct Case {
    // The functions share one signature. They differ in the table and in the column that marks a
    // row as current by holding 0.
    bool (*clear)();
    const char* table;
    const char* column;
  };
  const Case cases[] = {{ClearCurrentDeclr1, "DravoBasic", "Status"}, {ClearCurrentDeclr6, "Declr6", "Status"},
                        {ClearCurrentRegDog, "RegDog", "Status"},     {ClearCurrentDeclr3, "Declr3", "Status"},
                        {ClearCurrentCompens, "Compens", "ExportNo"}, {ClearCurrentIntraStatS, "IntraStatS", "ExportNo"},
                        {ClearCurrentDeclr12015, "Declr1_2015", "Status"}};
  for (const Case& c : cases) {
    const QString table = QLatin1String(c.table);
    QuietProcessingMessage.clear();
    // False has two meanings here, nothing to clear and a refused clearing. They differ in that
    // the first asks no question.
    EXPECT_FALSE(c.clear()) << c.table;
    EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << c.table; // nothing to ask about
    // One current row and one with mark 3. Yes must remove the first alone, so the count goes from
    // 2 to 1.
    exec(QStringLiteral("insert into %1 (%2) values (0)").arg(QuoteIdent(table), QuoteIdent(QLatin1String(c.column))));
    exec(QStringLiteral("insert into %1 (%2) values (3)").arg(QuoteIdent(table), QuoteIdent(QLatin1String(c.column))));
    ScriptedAnswers::push(mrNo);
    EXPECT_FALSE(c.clear()) << c.table;
    EXPECT_EQ(count(table), 2) << c.table;
    ScriptedAnswers::push(mrYes);
    EXPECT_TRUE(c.clear()) << c.table;
    EXPECT_EQ(count(table), 1) << c.table; // the row that is not current stays
  }
}

// Every question that clears current data (before an import, before a sent
// batch is copied or returned, the income certificate's current period) comes
// up with No focused: Enter, the user's key for the focused answer, keeps the
// rows.
TEST_F(ImportCompany, EveryClearingQuestionHasNoFocusedAndEnterKeepsTheRows)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    bool (*clear)();
    const char* table;
    const char* column;
  };
  // The two certificate entries have no marker column: their rows belong to the current period
  // through its key, which is why the column is null and the insert below is different.
  const Case cases[] = {{ClearCurrentDeclr1, "DravoBasic", "Status"},     {ClearCurrentDeclr6, "Declr6", "Status"},
                        {ClearCurrentRegDog, "RegDog", "Status"},         {ClearCurrentDeclr3, "Declr3", "Status"},
                        {ClearCurrentCompens, "Compens", "ExportNo"},     {ClearCurrentIntraStatS, "IntraStatS", "ExportNo"},
                        {ClearCurrentIntraStatR, "IntraStatR", "ExportNo"}, {ClearCurrentDeclr12015, "Declr1_2015", "Status"},
                        {ClearCurrentSpr73_6, "Spr73_6", nullptr},        {AskClearCurrentSpr73_6, "Spr73_6", nullptr}};
  const bool quiet = QuietProcessing;
  // This switch is global, so its old value is kept and put back after the loop; the other tests
  // rely on quiet answers.
  QuietProcessing = false; // the question comes up as a box
  for (const Case& c : cases) {
    const QString table = QLatin1String(c.table);
    if (c.column)
      exec(QStringLiteral("insert into %1 (%2) values (0)").arg(QuoteIdent(table), QuoteIdent(QLatin1String(c.column))));
    else
      exec(QStringLiteral("insert into \"Spr73_6\" (\"ID__Spr73_6_Period\") values (%1)")
               .arg(GetCurrentSpr73_6Period(true)));
    // Taken after the insert rather than assumed to be 1, because Spr73_6 is used by two entries
    // and its rows add up.
    const int before = count(table);
    QString question, focused;
    // Has to be armed before clear() is called, since that call does not return until the box is
    // answered. The texts of the question and of the focused button are filled in on the way.
    ModalDriver::answerNextQuestionWithEnter(&question, &focused);
    EXPECT_FALSE(c.clear()) << c.table;
    EXPECT_TRUE(question.startsWith(QStringLiteral("Да се изтрият ли"))) << c.table << " " << question.toStdString();
    EXPECT_EQ(focused, QStringLiteral("No")) << c.table;
    EXPECT_EQ(count(table), before) << c.table;
  }
  QuietProcessing = quiet;
}

TEST_F(ImportCompany, MissingFileSaysSoAndKeepsTheCurrentRows)
{
  exec(QStringLiteral("insert into \"Declr3\" (\"Status\") values (0)"));
  QuietProcessingMessage.clear();
  ScriptedAnswers::push(mrYes); // would clear, were it asked
  const QString missing = folder + QStringLiteral("/nothing.txt");
  EXPECT_FALSE(ImportDeclr3File(missing, kImportWindows));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Файлът \"%1\" не е открит!").arg(missing)));
  EXPECT_EQ(count(QStringLiteral("Declr3")), 1);
  // The Yes is still in the queue, so the missing file was noticed before the clearing question
  // was reached.
  EXPECT_TRUE(ScriptedAnswers::hasAnswer());
}

// Kind 1 gets its line parser from outside. Without one the import must stop with a message before
// clearing anything; with one, it clears, converts each line and hands it over.
TEST_F(ImportCompany, KindOneWithoutItsParserImportsNothing)
{
  SetDeclr1LineParser(nullptr);
  exec(QStringLiteral("insert into \"DravoBasic\" (\"Status\") values (0)"));
  const QString file = writeLines({"a", "b"});
  QuietProcessingMessage.clear();
  ScriptedAnswers::push(mrYes);
  EXPECT_FALSE(ImportDeclr1File(file, kImportWindows));
  EXPECT_TRUE(QuietProcessingMessage.contains(QString::fromUtf8(kDeclr1ImportNotAvailable)));
  EXPECT_EQ(count(QStringLiteral("DravoBasic")), 1);
  ScriptedAnswers::clear();

  // With a parser the run gives it every converted line.
  QStringList seen;
  // The parser sets EGN alone, yet the rows come out with Status 0, since the run's table supplies
  // that value to the rows appended to it.
  SetDeclr1LineParser([&seen](const QString& line, ImportTable& table) {
    seen << line;
    table.append();
    table.set(QStringLiteral("EGN"), line);
    table.post();
  });
  ScriptedAnswers::push(mrYes);
  // This time the row from above is cleared by the queued Yes. Bytes 0x88 and 0x82 are "ИВ" in the
  // DOS page, and the parser receives them already converted.
  EXPECT_TRUE(ImportDeclr1File(writeFile(QByteArray("\x88\x82\r\nb\r\n")), kImportDos));
  EXPECT_EQ(seen, (QStringList{QStringLiteral("ИВ"), QStringLiteral("b")}));
  EXPECT_EQ(rows(QStringLiteral("DravoBasic"), {"EGN", "Status"}, QStringLiteral("DravoBasic")),
            (QStringList{QStringLiteral("ИВ|0"), QStringLiteral("b|0")}));
}

// Every byte but the line ends reaches the parser as the Windows-1251
// decoder gives it (the run decodes through a table of the 256 characters),
// a byte the code page leaves out included, in lines of any length.
TEST_F(ImportCompany, LinesReachTheParserAsTheDecoderGivesThem)
{
  QStringList seen;
  SetDeclr1LineParser([&seen](const QString& line, ImportTable&) { seen << line; });
  QByteArray all;
  // Starts at 1, so the zero byte is not covered, and leaves out the two line-end bytes, which
  // would split the line. That makes 253 bytes.
  for (int b = 1; b < 256; ++b) {
    if (b != '\n' && b != '\r') {
      all += char(b);
    }
  }
  // Letters only (no byte the code page may leave out); a line longer than
  // the run's first line buffer; the last line without its line end.
  QByteArray letters;
  // These are 64 letters, repeated 200 times below to give a line of 12800 bytes.
  for (int b = 0xC0; b < 256; ++b) {
    letters += char(b);
  }
  ScriptedAnswers::push(mrYes);
  // The file mixes line ends: CR LF after the first two lines, a lone LF after the third and none
  // after the last. All four lines have to arrive whole and without line-end characters.
  EXPECT_TRUE(ImportDeclr1File(writeFile(all + "\r\n" + QByteArray("\x98\xC0\r\n") + letters.repeated(200) + "\n" + all),
                               kImportWindows));
  QStringDecoder decoder("windows-1251");
  const QString first = decoder(all);
  const QString second = decoder(QByteArray("\x98\xC0"));
  EXPECT_EQ(seen, (QStringList{first, second, decoder(letters.repeated(200)), first}));
  // The expected texts come from the decoder itself, so this makes sure that it really produced
  // Cyrillic letters.
  EXPECT_TRUE(first.contains(QStringLiteral("АБВ")) && first.endsWith(QStringLiteral("эюя")));
}

// A progress that the user interrupts after the given number of positions.
class StopAfter : public ImportProgress {
public:
  explicit StopAfter(int lines) : lines_(lines) {}
  void start(qint64) override {}
  void setPosition(qint64) override { ++seen_; }
  // Becomes true once setPosition() has been called lines_ times. StopAfter(2) thus lets two lines
  // through before the run sees the interruption.
  bool interrupted() const override { return seen_ >= lines_; }
  void hide() override {}
  void show() override {}

private:
  int lines_;
  int seen_ = 0;
};

TEST_F(ImportCompany, InterruptedRunKeepsItsRowsAndCountsAsDone)
{
  SetImportProgressFactory([] { return std::make_unique<StopAfter>(2); });
  EXPECT_TRUE(ImportDeclr3File(writeLines({"1,2021,", "2,2021,", "3,2021,", "4,2021,"}), kImportWindows));
  EXPECT_EQ(rows(QStringLiteral("Declr3"), {"Mesec"}, QStringLiteral("Declr3")), (QStringList{"1", "2"}));
}

// The questions about failed lines asked since the quiet messages were cleared, by line number.
QList<int> askedLines()
{
  QList<int> lines;
  const QString ask = QStringLiteral("Възникнала е грешка при поглъщане на ред No ");
  for (const QString& l : QuietProcessingMessage.split(QLatin1Char('\n'))) {
    if (l.startsWith(ask)) {
      // Takes the digits between the fixed wording and the first full stop, so "… ред No 4. Да се
      // игнорира ли?" gives 4.
      lines << l.mid(ask.size()).section(QLatin1Char('.'), 0, 0).toInt();
    }
  }
  return lines;
}

// Rows the database refuses when they are written (a duplicate of a unique
// index) and a line that fails its conversion, in a file longer than one
// run of written rows: each is asked about once in the order of the lines,
// and only its own row is taken back.
TEST_F(ImportCompany, RowsRefusedByTheDatabaseAreAskedAboutInLineOrder)
{
  // Makes the database itself refuse a second row of the same person. Such a row passes its
  // conversion, so the refusal appears only when it is written.
  exec(QStringLiteral("create unique index \"Declr3_EGN_once\" on \"Declr3\" (\"EGN\")"));
  const auto line = [](int egn, const char* income) {
    // The person number is padded to ten digits: 1 becomes "0000000001".
    return QStringLiteral("5,2021,x,1,%1,0,ИВАНОВ,ИП,1,31,%2,12.5,0,")
        .arg(egn, 10, 10, QLatin1Char('0'))
        .arg(QLatin1String(income));
  };
  QStringList lines;
  for (int n = 1; n <= 1203; ++n) {
    // Line 2 repeats line 1's person, line 1202 line 1201's; line 4's income is no number.
    lines << line(n == 2 || n == 1202 ? n - 1 : n, n == 4 ? "abc" : "10.50");
  }
  const QString file = writeLines(lines);
  struct Case {
    std::vector<int> answers;
    bool result;
    QList<int> asked;
    int rows;
    int firsts; // of the persons 1, 3, 5, 1201, 1203
  };
  for (const Case& c : {Case{{mrYes, mrYes, mrYes}, true, {2, 4, 1202}, 1200, 5},
                        Case{{mrYes, mrNo}, false, {2, 4}, 2, 2}, Case{{mrNo}, false, {2}, 1, 1}}) {
    exec(QStringLiteral("delete from \"Declr3\""));
    QuietProcessingMessage.clear();
    ScriptedAnswers::clear();
    for (int a : c.answers) {
      ScriptedAnswers::push(a);
    }
    EXPECT_EQ(ImportDeclr3File(file, kImportWindows), c.result);
    EXPECT_EQ(askedLines(), c.asked);
    EXPECT_EQ(count(QStringLiteral("Declr3")), c.rows);
    EXPECT_EQ(count(QStringLiteral("Declr3"), QStringLiteral("\"EGN\" in ('0000000001', '0000000003', "
                                                             "'0000000005', '0000001201', '0000001203')")),
              c.firsts)
        << "the first of each pair stays, the refused copies and the failed line do not";
  }
}

// A Declaration 6 line gives a row per month: a row of a line the database
// refuses keeps the rows the line gave before it and ends the line.
TEST_F(ImportCompany, RefusedRowOfALineKeepsItsRowsBeforeAndEndsTheLine)
{
  exec(QStringLiteral("create unique index \"Declr6_month_once\" on \"Declr6\" (\"Mesec\", \"Godina\")"));
  const QString group = QStringLiteral("%1,2021,05.%1.2021,0,1,10.50,1,2,3,4,5,6,7,");
  const QString lead = QStringLiteral("a,b,c,d,e,f,");
  const auto g = [&group](int month) { return group.arg(month, 2, 10, QLatin1Char('0')); };
  // In the second line month 3 is new, month 2 repeats the first line's, and month 4 comes after
  // the refusal. So 3 is stored, 2 is refused and 4 is not tried, while the third line is imported
  // as usual.
  const QString file = writeLines({lead + g(1) + g(2), lead + g(3) + g(2) + g(4), lead + g(5)});
  QuietProcessingMessage.clear();
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(ImportDeclr6File(file, kImportWindows));
  EXPECT_EQ(askedLines(), QList<int>{2});
  EXPECT_EQ(rows(QStringLiteral("Declr6"), {"Mesec"}, QStringLiteral("Declr6")), (QStringList{"1", "2", "3", "5"}));
}

// Kept rows written together store the same types and texts as a row
// written at its post: every column of a row of texts, whole numbers,
// amounts, dates and a long text, compared with its stored type.
TEST_F(ImportCompany, KeptRowsAreStoredAsRowsWrittenOneByOne)
{
  struct Case {
    const char* table;
    std::function<void(const QString&, ImportTable&)> parse;
    QString line;
    // The column preset to 0 for each row; Compens uses ExportNo instead.
    const char* fixed = "Status";
  };
  const QString group = QStringLiteral("03,2021,05.03.2021,0,1,10.50,1,2,3,4,5,6,-7.125,");
  const std::vector<Case> cases = {
      {"RegDog", ParseRegDogLine, regDogLine("0000000001", "01,02,2021")},
      {"Declr6", ParseDeclr6Line, QStringLiteral("a,b,c,d,e,f,") + group},
      {"Compens", [](const QString& line, ImportTable& t) { ParseCompensLine(line, t, [](const QString& l) { return l.repeated(40); }); },
       QStringLiteral("a,b,c,7501010010,0,ИВАН,ПЕТРОВ,ГЕОРГИЕВ,1,Д,12345,01,02,2021,03,04,2021,2,\"01,02\",1,UNCRBGSF,BG80BNBG96611020345678,"), "ExportNo"},
  };
  for (const Case& c : cases) {
    const QString table = QLatin1String(c.table);
    exec(QStringLiteral("delete from %1").arg(QuoteIdent(table)));
    {
      // Without keepRows() the row is written at its post. The table object ends with its block,
      // before the second one is opened on the same table.
      ImportTable one(db(), table, {{QLatin1String(c.fixed), 0}});
      c.parse(c.line, one);
    }
    {
      SqlTransaction transaction(db());
      ImportTable kept(db(), table, {{QLatin1String(c.fixed), 0}});
      // From here on posted rows are held back until writeKept(). The count of 1 below is the row
      // written directly, which shows that the second one is not yet in the database.
      kept.keepRows();
      c.parse(c.line, kept);
      ASSERT_EQ(kept.keptRows(), 1) << c.table;
      EXPECT_EQ(count(table), 1) << c.table << ": a kept row waits";
      // The callback is asked about a refused row and false would end the writing. No row is
      // refused here, so writeKept() has to return true.
      EXPECT_TRUE(kept.writeKept([](int) { return false; })) << c.table;
      transaction.commit();
    }
    QSqlQuery q = ExecSql(db(), QStringLiteral("select * from %1 order by 1").arg(QuoteIdent(table)));
    const QSqlRecord record = q.record();
    QStringList stored[2];
    for (int r = 0; r < 2; ++r) {
      ASSERT_TRUE(q.next()) << c.table;
      // Starts at 1 because column 0 is the key, which differs between the two rows by its nature.
      // All other columns are compared by name, value and type.
      for (int i = 1; i < record.count(); ++i) {
        const QVariant v = q.value(i);
        stored[r] << record.fieldName(i) + QLatin1Char('=') + (v.isNull() ? QStringLiteral("null") : v.toString()) +
                         QLatin1Char(':') + QString::fromLatin1(v.metaType().name());
      }
    }
    EXPECT_EQ(stored[0], stored[1]) << c.table;
    for (int i = 1; i < record.count(); ++i) {
      const QString col = QuoteIdent(record.fieldName(i));
      // typeof looks at how the value is stored in the database, so a number kept as text in one
      // of the rows is caught even if both read back alike.
      EXPECT_EQ(scalar(QStringLiteral("select count(distinct typeof(%1)) from %2").arg(col, QuoteIdent(table))).toInt(), 1)
          << c.table << " " << record.fieldName(i).toStdString() << ": the same stored type";
    }
  }
}

// ---- the libraries ----

class ImportWithLibraries : public ImportCompany {
protected:
  void SetUp() override
  {
    ImportCompany::SetUp();
    SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
  }
  // Returns the list in which the test library notes its calls. The list lives inside the library,
  // so the pointer is good only until unload(). The loader gives the import the same loaded copy,
  // which is why its calls appear here. Entries from earlier tests are cleared.
  QStringList* callsOf(QLibrary& lib, const char* name)
  {
    lib.setFileName(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/lib") + QLatin1String(name) + QStringLiteral(".so"));
    EXPECT_TRUE(lib.load());
    QStringList* calls = reinterpret_cast<QStringList* (*)()>(lib.resolve("TestLibCalls"))();
    calls->clear();
    return calls;
  }
};

TEST_F(ImportWithLibraries, BenefitLinesGoWholeToBraskoAndItsXmlIsStored)
{
  QLibrary brasko;
  QStringList* calls = callsOf(brasko, "Brasko");
  // The start date 01,02,2021 gives BeginBLMonth 2 and the end date 15,02,2021 gives ToWorkDay 15.
  // The second line leaves the end date empty and must store null there.
  const QString first = QStringLiteral("a,b,c,7501010010,0,ИВАН,ПЕТРОВ,ГЕОРГИЕВ,1,,БЛ123,01,02,2021,15,02,2021,0,,0,,,R1,R2");
  const QString second = QStringLiteral("a,b,c,7501010011,0,МАРИЯ,П,Г,1,,БЛ124,01,03,2021,,,,0,,0,,,R");
  for (const bool is2015 : {false, true}) {
    exec(QStringLiteral("delete from \"Compens\""));
    calls->clear();
    EXPECT_TRUE(ImportCompensFile(writeLines({first, second}), kImportWindows, is2015));
    // The library receives the line uncut and in its original order, once per line. The flag for
    // 2015 does not change the call; it shows up just in SendType, as 2 instead of 1.
    EXPECT_EQ(*calls, (QStringList{QStringLiteral("DravoToPril15 ") + first, QStringLiteral("DravoToPril15 ") + second}));
    const QString type = is2015 ? QStringLiteral("2") : QStringLiteral("1");
    EXPECT_EQ(rows(QStringLiteral("Compens"), {"PplEGN", "PplName1", "NoBL", "BeginBLMonth", "ToWorkDay", "Pril15Info", "SendType", "ExportNo"},
                   QStringLiteral("Compens")),
              (QStringList{QStringLiteral("7501010010|ИВАН|БЛ123|2|15|<Pril15>%1</Pril15>|%2|0").arg(first, type),
                           QStringLiteral("7501010011|МАРИЯ|БЛ124|3|null|<Pril15>%1</Pril15>|%2|0").arg(second, type)}));
  }
  // An empty last line is no benefit row and reaches no Brasko call.
  exec(QStringLiteral("delete from \"Compens\""));
  calls->clear();
  EXPECT_TRUE(ImportCompensFile(writeLines({first, QString()}), kImportWindows, true));
  EXPECT_EQ(calls->size(), 1);
  EXPECT_EQ(count(QStringLiteral("Compens")), 1);
  // A line Brasko refuses fails like any bad line.
  exec(QStringLiteral("delete from \"Compens\""));
  ScriptedAnswers::push(mrYes);
  // The test library refuses a line with REFUSE in it. The run treats this as it does a failed
  // conversion: it asks, and Yes leaves the line out.
  EXPECT_TRUE(ImportCompensFile(writeLines({first, second + QStringLiteral(",REFUSE")}), kImportWindows, true));
  EXPECT_EQ(count(QStringLiteral("Compens")), 1);
  brasko.unload();
}

TEST_F(ImportWithLibraries, MissingBraskoOrItsProcedureIsFoundBeforeAnythingIsCleared)
{
  exec(QStringLiteral("insert into \"Compens\" (\"ExportNo\") values (0)"));
  const QString file = writeLines({"a,b,c,7501010010,0,И,П,Г,1,,Б,01,02,2021,,,,0,,0,,,R"});
  struct Case {
    QString folder;
    QString message;
  };
  // Two ways to be without the function: a folder that has no library, and a library that lacks
  // the procedure. Each has its own message, which must appear once even though the file could
  // have given more occasions for it.
  const Case cases[] = {
      {TestSupport::newTempFolder(QStringLiteral("nolibs")), QString::fromUtf8(kBraskoMissing)},
      {QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/bare"),
       QStringLiteral("Не е открита функцията \"DravoToPril15\" в модулът \"Brasko.dll\"!")}};
  for (const Case& c : cases) {
    SetLibraryFolder(c.folder);
    QuietProcessingMessage.clear();
    ScriptedAnswers::push(mrYes);
    EXPECT_FALSE(ImportCompensFile(file, kImportWindows, false));
    EXPECT_EQ(QuietProcessingMessage.count(c.message), 1) << QuietProcessingMessage.toStdString();
    // The current row is still there although a Yes was queued, so the library is looked up before
    // the clearing question.
    EXPECT_EQ(count(QStringLiteral("Compens")), 1);
    ScriptedAnswers::clear();
  }
  SetLibraryFolder(TestSupport::newTempFolder(QStringLiteral("nolibs")));
  QuietProcessingMessage.clear();
  EXPECT_TRUE(CallDravoToPril15(QStringLiteral("x")).isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(QString::fromUtf8(kBraskoMissing)));
}

TEST_F(ImportWithLibraries, IncomeCertificateGoesToQuillonWithTheCurrentPeriod)
{
  QLibrary quillon;
  QStringList* calls = callsOf(quillon, "Quillon");
  // The new period's tax year is the one before the current date, so the fixed clock of March 2022
  // makes the expected 2021 independent of the day the test runs.
  SetQorNow(QDateTime(QDate(2022, 3, 1), QTime(10, 0)));
  exec(QStringLiteral("update \"Employer\" set \"Upravitel\" = 'ФИРМА', \"PredstName\" = 'ИВАН', \"PredstEGN\" = '7501010010'"));
  exec(QStringLiteral("insert into \"Spr73_6_Period\" (\"Status\", \"TaxYear\") values (2, 2019)")); // sent
  const QString file = writeFile("<xml/>", QStringLiteral("spr.xml"));
  EXPECT_TRUE(ImportSpr73_6File(file));
  const int period = GetCurrentSpr73_6Period(false);
  // The sent period already holds the first key, so the import must have made a new period instead
  // of reusing that one.
  EXPECT_GT(period, 1);
  EXPECT_EQ(*calls, QStringList{QStringLiteral("LoadSpr73_6DataFromFile %1|%2|%3")
                                    .arg(file, CompanyDatabase().connectionName())
                                    .arg(period)});
  EXPECT_EQ(rows(QStringLiteral("Spr73_6_Period"), {"Status", "TaxYear", "InsurerEIK", "InsurerName", "ReprName", "ReprIdent"},
                 QStringLiteral("ID")),
            (QStringList{"2|2019|null|null|null|null", "1|2021|123456786|ФИРМА|ИВАН|7501010010"}));

  // A load that fails keeps the persons the user agreed to replace, and says so.
  exec(QStringLiteral("insert into \"Spr73_6\" (\"ID__Spr73_6_Period\") values (?)"), {period});
  const int person = scalar(QStringLiteral("select max(\"ID\") from \"Spr73_6\"")).toInt();
  exec(QStringLiteral("insert into \"Spr73_6_Income\" (\"ID__Spr73_6\") values (?)"), {person});
  // This income belongs to a person who is not in the period. It must survive the replacement
  // below, which may remove the incomes of replaced persons alone.
  exec(QStringLiteral("insert into \"Spr73_6_Income\" (\"ID__Spr73_6\") values (?)"), {person + 100});
  const auto persons = [] { return rows(QStringLiteral("Spr73_6"), {"ID"}, QStringLiteral("ID")); };
  const auto incomes = [] { return rows(QStringLiteral("Spr73_6_Income"), {"ID__Spr73_6"}, QStringLiteral("ID")); };
  ScriptedAnswers::push(mrYes);
  calls->clear();
  QuietProcessingMessage.clear();
  const QString bad = writeFile("<xml/>", QStringLiteral("bad.xml"));
  // The test library fails for this file name. The Yes was given and the load was tried once, yet
  // persons, incomes and period must be as before, so the old data may go only when the load has
  // succeeded.
  EXPECT_FALSE(ImportSpr73_6File(bad));
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Данните от файла \"%1\" не са заредени. Наличните текущи данни са запазени.").arg(bad)))
      << QuietProcessingMessage.toStdString();
  EXPECT_EQ(persons(), QStringList{QString::number(person)});
  EXPECT_EQ(incomes(), (QStringList{QString::number(person), QString::number(person + 100)}));
  EXPECT_EQ(GetCurrentSpr73_6Period(false), period);
  EXPECT_EQ(calls->size(), 1);

  // A load that succeeds replaces them: the file's person alone stays in the
  // period, which is used again.
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(ImportSpr73_6File(writeFile("<xml/>", QStringLiteral("person.xml"))));
  // If the first person had key 1, key 2 is alone after this import, and 2 and 3 are there after
  // the next one, which is answered No. The period's key stays the same throughout.
  EXPECT_EQ(persons(), QStringList{QString::number(person + 1)});
  EXPECT_EQ(incomes(), QStringList{QString::number(person + 100)});
  EXPECT_EQ(GetCurrentSpr73_6Period(false), period);
  // Answered No, the file's persons join those there.
  ScriptedAnswers::push(mrNo);
  EXPECT_TRUE(ImportSpr73_6File(writeFile("<xml/>", QStringLiteral("person.xml"))));
  EXPECT_EQ(persons(), (QStringList{QString::number(person + 1), QString::number(person + 2)}));
  // The clock setting outlasts the test, so the fixed date is withdrawn here.
  SetQorNow(QDateTime());
  quillon.unload();
}

TEST_F(ImportWithLibraries, WithoutQuillonNothingIsCleared)
{
  exec(QStringLiteral("insert into \"Spr73_6_Period\" (\"Status\") values (1)"));
  exec(QStringLiteral("insert into \"Spr73_6\" (\"ID__Spr73_6_Period\") values (1)"));
  // This folder has no Quillon library. As with the benefit kind, the check comes before the
  // clearing, so the person stays in spite of the queued Yes.
  SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/bare"));
  QuietProcessingMessage.clear();
  ScriptedAnswers::push(mrYes);
  EXPECT_FALSE(ImportSpr73_6File(writeFile("<xml/>", QStringLiteral("spr.xml"))));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не е открит модулът \"Quillon.dll\"!")));
  EXPECT_EQ(count(QStringLiteral("Spr73_6")), 1);
}

TEST_F(ImportWithLibraries, DeletingAPeriodWithItsRow)
{
  exec(QStringLiteral("insert into \"Spr73_6_Period\" (\"Status\") values (1)"));
  exec(QStringLiteral("insert into \"Spr73_6_Period\" (\"Status\") values (2)"));
  exec(QStringLiteral("insert into \"Spr73_6\" (\"ID__Spr73_6_Period\") values (1)"));
  exec(QStringLiteral("insert into \"Spr73_6\" (\"ID__Spr73_6_Period\") values (2)"));
  exec(QStringLiteral("insert into \"Spr73_6_Income\" (\"ID__Spr73_6\") values (1)"));
  exec(QStringLiteral("insert into \"Spr73_6_Income\" (\"ID__Spr73_6\") values (2)"));
  // Removes the period's persons and their incomes, and with true the period row as well. Incomes
  // carry no period key, so they have to be found through their person: income 1 goes with person
  // 1, while period 2 keeps its row at all three levels.
  DeleteSpr73_6PeriodData(1, true);
  EXPECT_EQ(rows(QStringLiteral("Spr73_6_Period"), {"ID"}, QStringLiteral("ID")), QStringList{"2"});
  EXPECT_EQ(rows(QStringLiteral("Spr73_6"), {"ID__Spr73_6_Period"}, QStringLiteral("ID")), QStringList{"2"});
  EXPECT_EQ(rows(QStringLiteral("Spr73_6_Income"), {"ID__Spr73_6"}, QStringLiteral("ID")), QStringList{"2"});
}

} // namespace
