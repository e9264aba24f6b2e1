/*
 * Pins the results of the EGN, Bulstat and IBAN checks, the float comparison, CSV field taking,
 * zero stripping and the two code page conversions. Most checks run from tables: a row reaches a
 * TEST_P body through GetParam() and lends its name to the test. The functions that edit their
 * argument in place get a local copy, which is then compared. The last part runs the identifier
 * checks again over tables shared through IdentifierCases.h.
 */
#include "IdentValidators.h"

#include <QStringEncoder>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TextCase {
  const char* name;
  const char* text;
  bool valid;
};

// gtest accepts letters, digits and underscores in a test name and wants it unique within the
// suite, so row names carry no blanks.
std::string caseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class Egn : public ::testing::TestWithParam<TextCase> {};

TEST_P(Egn, CheckEGN) { EXPECT_EQ(CheckEGN(QString::fromUtf8(GetParam().text)), GetParam().valid); }

// Weighted sum modulo 11, with 10 written as 0: 7501010010 gives 14+20+5+9+6 = 54, remainder 10,
// so the last digit is 0. The month carries the century: 32 is December 18xx, 45 is May 20xx. The
// rows with a wrong month or day have a correct check digit (7513011239: 97 leaves 9), so the date
// alone can refuse them; keep that when adding one.
const TextCase kEgnCases[] = {
    {"Valid", "7501010010", true},
    {"CheckValueTenNeedsZero", "7501010010", true},
    {"CheckValueTenWithOtherDigit", "7501010011", false},
    {"WrongCheckDigit", "7532011230", false},
    {"Born1800s", "7532011239", true},
    {"Born1800sMonth29", "0329010005", true},
    {"Born2000s", "0545123453", true},
    {"Month13", "7513011239", false},
    {"Month33", "7533011233", false},
    {"Month53", "7553011238", false},
    {"Day00", "7501001234", false},
    {"February30", "7502301236", false},
    {"February29In1900", "0002291230", false},
    {"February29In1904", "0402291234", true},
    {"NineDigits", "750101001", false},
    {"ElevenDigits", "75010100100", false},
    {"Letter", "750101001A", false},
    {"Empty", "", false},
    {"BlanksAround", "  7501010010  ", true},
    {"LongerThan20JudgedOnFirst20", "7501010010          xyz", true},
    {"InnerBlank", "75010 10010", false},
};
INSTANTIATE_TEST_SUITE_P(Table, Egn, ::testing::ValuesIn(kEgnCases), caseName);

// CheckEGN cuts the text to 20 characters before judging it, so "xyz" after ten digits and ten
// blanks is lost there; here it stays and the text is refused. The plain suite Egn doesn't mix
// with the table, which is registered as Table/Egn.
TEST(Egn, IsValidEGNTrimsTheWholeText)
{
  EXPECT_TRUE(IsValidEGN(QStringLiteral(" 7501010010 ")));
  EXPECT_TRUE(IsValidEGN(QStringLiteral("0329010005")));
  EXPECT_FALSE(IsValidEGN(QStringLiteral("7501010010          xyz")));
  EXPECT_FALSE(IsValidEGN(QStringLiteral("750101001")));
  EXPECT_FALSE(IsValidEGN(QStringLiteral("75010100100")));
}

class Bulstat : public ::testing::TestWithParam<TextCase> {};

TEST_P(Bulstat, CheckBulstat) { EXPECT_EQ(CheckBulstat(QString::fromUtf8(GetParam().text)), GetParam().valid); }

// Weights 1 to 8 modulo 11 give the ninth digit: 12345678 sums to 204, remainder 6. A remainder of
// 10 calls for weights 3 to 10: 13100000 gives 10, then 20, remainder 9. A second 10 becomes 0, as
// for 08204161 (98, then 142). With thirteen digits the first nine are judged and the tail may be
// anything.
const TextCase kBulstatCases[] = {
    {"Valid", "123456786", true},
    {"WrongCheckDigit", "123456787", false},
    {"SecondWeights", "131000009", true},
    {"SecondWeightsFirstRuleDigit", "131000000", false},
    {"SecondTenBecomesZero", "082041610", true},
    {"AllZeros", "000000000", true},
    {"ThirteenDigits", "1234567860000", true},
    {"ThirteenDigitsAnyTail", "1234567869999", true},
    {"ThirteenDigitsBadNinth", "1234567870000", false},
    {"TenDigits", "1234567860", false},
    {"ElevenDigits", "12345678600", false},
    {"TwelveDigits", "123456786000", false},
    {"Eight", "12345678", false},
    {"Letter", "12345678A", false},
    {"BlanksAround", " 123456786 ", true},
    {"Empty", "", false},
};
INSTANTIATE_TEST_SUITE_P(Table, Bulstat, ::testing::ValuesIn(kBulstatCases), caseName);

class Iban : public ::testing::TestWithParam<TextCase> {};

TEST_P(Iban, CheckIBAN) { EXPECT_EQ(CheckIBAN(QString::fromUtf8(GetParam().text)), GetParam().valid); }

const TextCase kIbanCases[] = {
    {"Valid", "BG80BNBG96611020345678", true},
    {"ValidForeign", "GB82WEST12345698765432", true},
    {"WrongCheck", "BG81BNBG96611020345678", false},
    {"LowerCase", "bg80bnbg96611020345678", false},
    {"BlanksBetweenGroups", "BG80 BNBG 9661 1020 3456 78", false},
    {"Dash", "BG80-BNBG96611020345678", false},
    {"Empty", "", false},
};
INSTANTIATE_TEST_SUITE_P(Table, Iban, ::testing::ValuesIn(kIbanCases), caseName);

// Around 1.0 a difference of 0.00000009 passes and 0.0000002 fails. The last line guards the
// absolute value: a signed difference of -2 would count as below the tolerance.
TEST(FloatEqual, ToleranceIsOneTenMillionth)
{
  EXPECT_TRUE(FloatEqual(12.8, 12.8));
  EXPECT_TRUE(FloatEqual(0.1 + 0.2, 0.3));
  EXPECT_TRUE(FloatEqual(1.0, 1.00000009));
  EXPECT_FALSE(FloatEqual(1.0, 1.0000002));
  EXPECT_FALSE(FloatEqual(-1.0, 1.0));
}

struct CsvCase {
  const char* name;
  const char* line;
  const char* field;
  const char* rest;
};

class CsvField : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvField, TakeCsvField)
{
  QString line = QString::fromUtf8(GetParam().line);
  // A value left from before, so the rows with an empty field prove that it is overwritten.
  QString field = QStringLiteral("old");
  TakeCsvField(line, field);
  EXPECT_EQ(field, QString::fromUtf8(GetParam().field));
  EXPECT_EQ(line, QString::fromUtf8(GetParam().rest));
}

// Quotes stay in the field and a comma between them doesn't split, even when the quote opens
// mid-field. An unclosed quote takes the rest of the line.
const CsvCase kCsvCases[] = {
    {"Plain", "12,ab,c", "12", "ab,c"},
    {"QuotedWithComma", "\"Иванов, Петър\",5,6", "\"Иванов, Петър\"", "5,6"},
    {"EmptyField", ",x", "", "x"},
    {"LastField", "abc", "abc", ""},
    {"EmptyLine", "", "", ""},
    {"TrailingComma", "a,", "a", ""},
    {"QuoteInside", "a\"b,c\"d,e", "a\"b,c\"d", "e"},
    {"UnclosedQuote", "\"a,b", "\"a,b", ""},
};
INSTANTIATE_TEST_SUITE_P(Table, CsvField, ::testing::ValuesIn(kCsvCases),
                         [](const ::testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

TEST(CsvField, WalksALine)
{
  QString line = QStringLiteral("1,\"А,Б\",,3");
  QString field;
  QStringList fields;
  // Ends because each call removes a field from the line. An empty rest also follows a trailing
  // comma, so "a," would give one field here, not two.
  while (!line.isEmpty()) {
    TakeCsvField(line, field);
    fields << field;
  }
  EXPECT_EQ(fields, QStringList({"1", "\"А,Б\"", "", "3"}));
}

TEST(StripLeadingZeros, Table)
{
  // A text of zeros alone becomes empty, no last zero is kept; a leading blank stops the
  // stripping.
  const std::pair<const char*, const char*> cases[] = {{"0", ""}, {"00", ""}, {"05", "5"},  {"0050", "50"},
                                                       {"500", "500"}, {"", ""}, {" 05", " 05"}, {"0a", "a"}};
  for (const auto& [in, out] : cases) {
    QString text = QString::fromLatin1(in);
    StripLeadingZeros(text);
    EXPECT_EQ(text, QString::fromLatin1(out)) << in;
  }
}

// The 64 letters А-я of code page 1251 in their order.
QByteArray cyrillic1251()
{
  QStringEncoder encoder("windows-1251");
  const QByteArray letters = encoder(QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"));
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
  // QByteArray can't do.
  EXPECT_FALSE(encoder.hasError());
  return letters;
}

TEST(DosPage, LettersGoTo128Through191InTheirOrder)
{
  const QByteArray letters = cyrillic1251();
  ASSERT_EQ(letters.size(), 64);
  QByteArray dos = letters;
  WinToDos(dos);
  for (int i = 0; i < 64; ++i) {
    // The cast is needed where char is signed: byte 128 would otherwise read as -128.
    EXPECT_EQ(static_cast<unsigned char>(dos[i]), 128 + i) << i;
  }
  DosToWin(dos);
  EXPECT_EQ(dos, letters);
}

TEST(DosPage, EveryByteOfBothDirections)
{
  const QByteArray letters = cyrillic1251();
  QByteArray all(256, '\0');
  for (int b = 0; b < 256; ++b) {
    all[b] = static_cast<char>(b);
  }
  QByteArray toDos = all;
  WinToDos(toDos);
  QByteArray toWin = all;
  DosToWin(toWin);
  for (int b = 0; b < 256; ++b) {
    const int letter = letters.indexOf(static_cast<char>(b));
    // Letters go to 128 plus their index, byte 185 (the numero sign) to 213, the rest stay. So 128
    // and 192 both end at 128, and the way back can't tell them apart.
    const int expectedDos = letter >= 0 ? 128 + letter : (b == 185 ? 213 : b);
    EXPECT_EQ(static_cast<unsigned char>(toDos[b]), expectedDos) << "WinToDos " << b;
    const int expectedWin = (b >= 128 && b <= 191) ? static_cast<unsigned char>(letters[b - 128]) : (b == 213 ? 185 : b);
    EXPECT_EQ(static_cast<unsigned char>(toWin[b]), expectedWin) << "DosToWin " << b;
  }
}

TEST(DosPage, ALineByteForByte)
{
  QByteArray line = QByteArray::fromHex("c8e2e0ed20cfe5f2f0eee220b9352c20f3eb2e20df2dff"); // "Иван Петров №5, ул. Я-я"
  WinToDos(line);
  EXPECT_EQ(line.toHex(), QByteArray("88a2a0ad208fa5b2b0aea220d5352c20b3ab2e209f2dbf"));
  DosToWin(line);
  EXPECT_EQ(line.toHex(), QByteArray("c8e2e0ed20cfe5f2f0eee220b9352c20f3eb2e20df2dff"));
}

TEST(DosPage, RoundTripMovesOnlyUpperBytesOtherThanNumeroSign)
{
  // 0xAB and 0x80 are not letters in 1251: the way back moves them up by 64.
  QByteArray text = QByteArray::fromHex("41ab80b9c0");
  WinToDos(text);
  DosToWin(text);
  EXPECT_EQ(text.toHex(), QByteArray("41ebc0b9c0"));
}

} // namespace

// The same tables as Corvex's identifier checks (IdentifierCases.h): both units
// trim the same blanks and accept the same IBANs.
#include "IdentifierCases.h"

namespace {

// The same blank is tried on both sides of the number, so the side is added to keep the names
// unique. A text starting with a digit has its blank after it; front() needs a text that isn't
// empty.
std::string wrappedName(const ::testing::TestParamInfo<IdentifierCases::Wrapped>& info)
{
  return std::string(info.param.name) + (info.param.text.front().isDigit() ? "After" : "Before");
}

class EgnAround : public ::testing::TestWithParam<IdentifierCases::Wrapped> {};
TEST_P(EgnAround, CheckEGN) { EXPECT_EQ(CheckEGN(GetParam().text), GetParam().valid); }
TEST_P(EgnAround, IsValidEGN) { EXPECT_EQ(IsValidEGN(GetParam().text), GetParam().valid); }
INSTANTIATE_TEST_SUITE_P(Blanks, EgnAround,
                         ::testing::ValuesIn(IdentifierCases::around(QLatin1String(IdentifierCases::kValidEgn))),
                         wrappedName);

class BulstatAround : public ::testing::TestWithParam<IdentifierCases::Wrapped> {};
TEST_P(BulstatAround, CheckBulstat) { EXPECT_EQ(CheckBulstat(GetParam().text), GetParam().valid); }
INSTANTIATE_TEST_SUITE_P(Blanks, BulstatAround,
                         ::testing::ValuesIn(IdentifierCases::around(QLatin1String(IdentifierCases::kValidBulstat))),
                         wrappedName);

// Not named Iban: both unnamed namespaces of a source file are one, and that name is taken by the
// fixture above.
class IbanShape : public ::testing::TestWithParam<IdentifierCases::Iban> {};
TEST_P(IbanShape, CheckIBAN) { EXPECT_EQ(CheckIBAN(QString::fromUtf8(GetParam().text)), GetParam().valid); }
INSTANTIATE_TEST_SUITE_P(Table, IbanShape, ::testing::ValuesIn(IdentifierCases::ibans()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
