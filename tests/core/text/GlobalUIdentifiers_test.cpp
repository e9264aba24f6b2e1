/*
 * Checks the validators of EGN, PIN, BULSTAT and IBAN numbers and the functions that read sex and
 * birth date out of an EGN. One table pairs each text with the validator to call and the verdict
 * expected. Further tables, taken from a header shared with other checks, try blanks around a
 * number and the shapes of an IBAN.
 */
#include "GlobalUIdentifiers.h"
#include "QorException.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

#include <string>

struct IdCase {
  std::string name;
  // A plain function pointer lets one table and one test body serve the four validators.
  bool (*check)(const QString&);
  const char* text;
  bool valid;
};

class Identifiers : public ::testing::TestWithParam<IdCase> {};

// Blanks are treated differently by kind: around an EGN or a BULSTAT they are ignored, while a PIN
// with a blank on either side is refused, and so is an IBAN written in groups.
TEST_P(Identifiers, Check)
{
  EXPECT_EQ(GetParam().check(QString::fromUtf8(GetParam().text)), GetParam().valid);
}

// The EGN rows with an impossible month or day carry a correct check digit, so the date alone must
// refuse them. An EGN sum that leaves 10 modulo 11 needs the check digit 0: 7501010010 sums to 54,
// which leaves 10. A BULSTAT that leaves 10 is summed again with the weights 3 to 10: 10000008
// gives 65, which leaves 10, then 83, which leaves 6, the ninth digit. With thirteen digits the
// first nine are checked and the last four need only be digits.
INSTANTIATE_TEST_SUITE_P(
    Table, Identifiers,
    ::testing::Values(
        IdCase{"EgnValid", CorrectEGN, "8506151239", true},
        IdCase{"EgnSurroundingBlanks", CorrectEGN, "  8506151239 ", true},
        IdCase{"EgnBlankInside", CorrectEGN, "85061 51239", false},
        IdCase{"EgnWrongCheckDigit", CorrectEGN, "8506151238", false},
        IdCase{"EgnTooShort", CorrectEGN, "850615123", false},
        IdCase{"EgnTooLong", CorrectEGN, "85061512390", false},
        IdCase{"EgnLetter", CorrectEGN, "85061512a9", false},
        IdCase{"EgnRemainderTenWithZero", CorrectEGN, "7501010010", true},
        IdCase{"EgnRemainderTenWithTen", CorrectEGN, "7501010011", false},
        IdCase{"Egn2000sMonth", CorrectEGN, "0445031230", true},
        IdCase{"Egn1800sMonth", CorrectEGN, "6023012340", true},
        IdCase{"EgnLeapDay2000", CorrectEGN, "0042290016", true},
        IdCase{"EgnNoLeapDay1990", CorrectEGN, "9002291236", false},
        IdCase{"EgnNoLeapDay1900", CorrectEGN, "0002290017", false},
        IdCase{"EgnMonthZero", CorrectEGN, "8500010017", false},
        IdCase{"EgnMonth53", CorrectEGN, "8553010017", false},
        IdCase{"EgnEmpty", CorrectEGN, "", false},
        IdCase{"PinValid", CorrectPIN, "1234567893", true},
        IdCase{"PinWrongCheck", CorrectPIN, "1234567894", false},
        IdCase{"PinTrailingBlank", CorrectPIN, "1234567893 ", false},
        IdCase{"PinLeadingBlank", CorrectPIN, " 1234567893", false},
        IdCase{"PinEmpty", CorrectPIN, "", false},
        IdCase{"BulstatNine", CorrectBULSTAT, "831053560", true},
        IdCase{"BulstatBlanks", CorrectBULSTAT, " 831053560  ", true},
        IdCase{"BulstatWrongCheck", CorrectBULSTAT, "831053561", false},
        IdCase{"BulstatSecondWeights", CorrectBULSTAT, "100000086", true},
        IdCase{"BulstatThirteenAnyTail", CorrectBULSTAT, "8310535609876", true},
        IdCase{"BulstatThirteenBadHead", CorrectBULSTAT, "8310535619876", false},
        IdCase{"BulstatThirteenLetterTail", CorrectBULSTAT, "831053560987x", false},
        IdCase{"BulstatTenDigits", CorrectBULSTAT, "8310535601", false},
        IdCase{"BulstatEmpty", CorrectBULSTAT, "", false},
        IdCase{"IbanValid", CorrectIBAN, "BG80BNBG96611020345678", true},
        IdCase{"IbanOtherCountry", CorrectIBAN, "GB82WEST12345698765432", true},
        IdCase{"IbanWrongCheck", CorrectIBAN, "BG81BNBG96611020345678", false},
        IdCase{"IbanLowerCase", CorrectIBAN, "bg80bnbg96611020345678", false},
        IdCase{"IbanWithBlanks", CorrectIBAN, "BG80 BNBG 9661 1020 3456 78", false},
        IdCase{"IbanEmpty", CorrectIBAN, "", false}),
    [](const auto& info) { return info.param.name; });

TEST(EgnDecoders, SexAndBirthDay)
{
  // The ninth digit decides: 3 is odd and gives 1, while the 4 in the next number is even and
  // gives 0.
  EXPECT_EQ(GetSexIDByEGN(QStringLiteral("8506151239")), 1);
  EXPECT_EQ(GetSexIDByEGN(QStringLiteral("6023012340")), 0);
  EXPECT_EQ(GetBirthDayByEGN(QStringLiteral("8506151239")), QDate(1985, 6, 15));
  // The month carries the century: 45 is May with 40 added for the 2000s, and 23 below is March
  // with 20 added for the 1800s.
  EXPECT_EQ(GetBirthDayByEGN(QStringLiteral("0445031230")), QDate(2004, 5, 3));
  EXPECT_EQ(GetBirthDayByEGN(QStringLiteral("6023012340")), QDate(1860, 3, 1));
  // 1990 had no 29 February; the answer is an exception, not an invalid QDate that a caller could
  // overlook.
  EXPECT_THROW(GetBirthDayByEGN(QStringLiteral("9002291236")), EQorException);
  EXPECT_THROW(GetBirthDayByEGN(QStringLiteral("85a6151239")), EQorException);
  // The letter stands in the ninth place, the one the sex is read from.
  EXPECT_THROW(GetSexIDByEGN(QStringLiteral("12345678x0")), EQorException);
}

// The same tables as the main program's checks (IdentifierCases.h): both units
// trim the same blanks and accept the same IBANs.
#include "IdentifierCases.h"

namespace {

// Tells apart the same blank put before and after a number, as GoogleTest refuses two equal names:
// a text that starts with a digit has its blank behind it. The text must not be empty, since
// front() needs a first character.
std::string wrappedName(const ::testing::TestParamInfo<IdentifierCases::Wrapped>& info)
{
  return std::string(info.param.name) + (info.param.text.front().isDigit() ? "After" : "Before");
}

class EgnAround : public ::testing::TestWithParam<IdentifierCases::Wrapped> {};
TEST_P(EgnAround, CorrectEGN) { EXPECT_EQ(CorrectEGN(GetParam().text), GetParam().valid); }
INSTANTIATE_TEST_SUITE_P(Blanks, EgnAround,
                         ::testing::ValuesIn(IdentifierCases::around(QLatin1String(IdentifierCases::kValidEgn))),
                         wrappedName);

class BulstatAround : public ::testing::TestWithParam<IdentifierCases::Wrapped> {};
TEST_P(BulstatAround, CorrectBULSTAT) { EXPECT_EQ(CorrectBULSTAT(GetParam().text), GetParam().valid); }
INSTANTIATE_TEST_SUITE_P(Blanks, BulstatAround,
                         ::testing::ValuesIn(IdentifierCases::around(QLatin1String(IdentifierCases::kValidBulstat))),
                         wrappedName);

class IbanShape : public ::testing::TestWithParam<IdentifierCases::Iban> {};
TEST_P(IbanShape, CorrectIBAN) { EXPECT_EQ(CorrectIBAN(QString::fromUtf8(GetParam().text)), GetParam().valid); }
INSTANTIATE_TEST_SUITE_P(Table, IbanShape, ::testing::ValuesIn(IdentifierCases::ibans()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
