/*
 * Checks how numbers are rounded and how amounts are written out in Bulgarian and English words.
 * The larger groups are tables: a struct holds one case, a parameterized fixture hands it to a
 * single test body, and a lambda turns the case's name into the test's name. Rounding is covered
 * from whole numbers through steps and fixed decimals to display formats, whose text decides the
 * step. Amounts go in as text, and the expected words also fix the spacing and the grammatical
 * gender.
 */
#include "GlobalUNumbers.h"
#include "QorException.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

struct RoundCase {
  // Becomes part of the test's name, so it must be unique within the table and hold only ASCII
  // letters, digits and underscores.
  std::string name;
  double value;
  std::int64_t expected;
};

class Roundr : public ::testing::TestWithParam<RoundCase> {};

TEST_P(Roundr, HalvesAwayFromZero)
{
  EXPECT_EQ(roundr(GetParam().value), GetParam().expected);
}

// A value a hair under a half still counts as the half: 2.49999999999 lies 1e-11 below 2.5 and
// gives 3, while 2.4999 lies 1e-4 below and gives 2. The last two cases guard the 64-bit result:
// 5000000000.5 does not fit 32 bits, and 1e30 stops at INT64_MAX, where a plain cast would be
// undefined.
INSTANTIATE_TEST_SUITE_P(Table, Roundr,
                         ::testing::Values(RoundCase{"TwoAndHalf", 2.5, 3}, RoundCase{"MinusTwoAndHalf", -2.5, -3},
                                           RoundCase{"TwoPointFour", 2.4, 2}, RoundCase{"MinusTwoPointFour", -2.4, -2},
                                           RoundCase{"ThreeAndHalf", 3.5, 4}, RoundCase{"Half", 0.5, 1},
                                           RoundCase{"MinusHalf", -0.5, -1}, RoundCase{"JustBelowHalf", 2.49999999999, 3},
                                           RoundCase{"ClearlyBelowHalf", 2.4999, 2}, RoundCase{"Zero", 0.0, 0},
                                           RoundCase{"BeyondInt32", 5e9 + 0.5, 5000000001LL},
                                           RoundCase{"HugeSaturates", 1e30, INT64_MAX}),
                         [](const auto& info) { return info.param.name; });

struct StepCase {
  std::string name;
  double (*function)(double, double);
  double value;
  double step;
  double expected;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, MultiplesOfTheStep)
{
  EXPECT_DOUBLE_EQ(GetParam().function(GetParam().value, GetParam().step), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Steps,
    ::testing::Values(StepCase{"RoundStepZero", RoundToNumber, 7.3, 0, 7.3},
                      StepCase{"RoundHalfStep", RoundToNumber, 7.3, 0.5, 7.5},
                      StepCase{"RoundNegativeHalf", RoundToNumber, -0.025, 0.01, -0.03},
                      StepCase{"RoundTens", RoundToNumber, 15, 10, 20},
                      // 40 milliard stotinki: the quotient is far beyond a 32-bit integer.
                      StepCase{"RoundLargeAmountSmallStep", RoundToNumber, 400000000.125, 0.01, 400000000.13},
                      StepCase{"CeilStepZero", CeilToNumber, 7.3, 0, 7.3},
                      StepCase{"Ceil", CeilToNumber, 7.01, 0.5, 7.5},
                      StepCase{"CeilNegative", CeilToNumber, -7.3, 0.5, -7.0},
                      StepCase{"CeilLargeAmount", CeilToNumber, 50000000.001, 0.01, 50000000.01},
                      StepCase{"FloorStepZero", FloorToNumber, 7.3, 0, 7.3},
                      StepCase{"Floor", FloorToNumber, 7.49, 0.5, 7.0},
                      StepCase{"FloorNegative", FloorToNumber, -7.3, 0.5, -7.5},
                      StepCase{"FloorLargeAmount", FloorToNumber, 50000000.019, 0.01, 50000000.01},
                      // Exact multiples stay themselves although value / step is not exact in binary.
                      StepCase{"FloorExactMultiple", FloorToNumber, 0.7, 0.1, 0.7},
                      StepCase{"FloorExactMultipleCents", FloorToNumber, 4.35, 0.05, 4.35},
                      StepCase{"FloorExactNegative", FloorToNumber, -0.7, 0.1, -0.7},
                      StepCase{"CeilExactMultiple", CeilToNumber, 0.3, 0.1, 0.3},
                      StepCase{"CeilExactMultipleCents", CeilToNumber, 1.15, 0.05, 1.15},
                      StepCase{"CeilJustAboveMultiple", CeilToNumber, 0.7001, 0.1, 0.8},
                      StepCase{"FloorJustBelowMultiple", FloorToNumber, 0.6999, 0.1, 0.6}),
    [](const auto& info) { return info.param.name; });

TEST(Rounding, DecimalHalvesCountAsHalves)
{
  EXPECT_DOUBLE_EQ(Round2(1.005), 1.01);
  EXPECT_DOUBLE_EQ(Round2(-1.005), -1.01);
  EXPECT_DOUBLE_EQ(Round2(2.675), 2.68);
  EXPECT_DOUBLE_EQ(Round3(1.0005), 1.001);
  EXPECT_DOUBLE_EQ(Round2(1.004), 1.0);
}

TEST(Rounding, RoundToSign)
{
  EXPECT_DOUBLE_EQ(round_to_sign(2.345, 2), 2.35);
  EXPECT_DOUBLE_EQ(round_to_sign(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(round_to_sign(-2.5, 0), -3);
  EXPECT_DOUBLE_EQ(round_to_sign(1.23456, 4), 1.2346);
}

struct DisplayRoundCase {
  std::string name;
  double value;
  const char* format;
  double expected;
};

class DisplayFormatRounding : public ::testing::TestWithParam<DisplayRoundCase> {};

TEST_P(DisplayFormatRounding, PrecisionOfTheFormat)
{
  EXPECT_DOUBLE_EQ(RoundToDisplayFormat(GetParam().value, QString::fromUtf8(GetParam().format)), GetParam().expected);
  // The format read once rounds alike, value after value.
  const DisplayFormatRounder rounder(QString::fromUtf8(GetParam().format));
  EXPECT_DOUBLE_EQ(rounder(GetParam().value), GetParam().expected);
  EXPECT_DOUBLE_EQ(rounder(GetParam().value), GetParam().expected);
}

// The format's text sets the step: with "0.05", 2.32 is 46.4 steps and goes to 46, which is 2.30,
// and "10" takes 15 to 20. Zeros after the point count as decimals, with or without grouping, and
// an empty format leaves the value alone. "0.0." is no readable number, yet still rounds to two
// decimals.
INSTANTIATE_TEST_SUITE_P(Table, DisplayFormatRounding,
                         ::testing::Values(DisplayRoundCase{"TwoDecimals", 2.345, "0.00", 2.35},
                                           DisplayRoundCase{"FiveHundredths", 2.345, "0.05", 2.35},
                                           DisplayRoundCase{"FiveHundredthsDown", 2.32, "0.05", 2.30},
                                           DisplayRoundCase{"Empty", 2.345, "", 2.345},
                                           DisplayRoundCase{"Grouped", 2.345, "#,##0.00", 2.35},
                                           DisplayRoundCase{"Units", 2.5, "0", 3},
                                           DisplayRoundCase{"UnitsNegative", -2.5, "0", -3},
                                           DisplayRoundCase{"PointOnly", 2.5, "0.", 3},
                                           DisplayRoundCase{"OneDecimal", 2.25, "0.0", 2.3},
                                           DisplayRoundCase{"Tens", 15, "10", 20},
                                           DisplayRoundCase{"StepZeroFallsBack", 2.345, "0.0.", 2.35},
                                           DisplayRoundCase{"LargeAmount", 123456789012.345, "0.00", 123456789012.35}),
                         [](const auto& info) { return info.param.name; });

// Formats taking turns, each value rounded by the format given with it: as
// the format read for that value alone rounds it.
TEST(Rounding, DisplayFormatsTakingTurnsEachRoundAsReadAlone)
{
  // Drawn at random, these make the format change from call to call, so a result that clung to the
  // previous format would show.
  const char* const formats[] = {"0.00", "0.05", "", "#,##0.00", "0", "0.", "0.0", "10", "0.0.", "0.000", "abc"};
  // The fixed seed repeats the same formats and values in every run of the same build, so a
  // failure can be reproduced.
  std::mt19937 gen{17};
  for (int i = 0; i < 2000; ++i) {
    const QString format = QString::fromUtf8(formats[gen() % std::size(formats)]);
    const double value = (double(gen() % 2000001) - 1000000.0) / double(1 + gen() % 1000);
    // Exact equality rather than EXPECT_DOUBLE_EQ: both ways must arrive at the same double, not
    // just a close one.
    EXPECT_EQ(RoundToDisplayFormat(value, format), DisplayFormatRounder(format)(value))
        << value << " " << format.toStdString();
  }
}

TEST(BulgarianWordsLimits, AmountsBeyondExactDoublesAreRefused)
{
  // From 2 to the power 53, which is 9007199254740992, a double no longer tells neighbouring
  // integers apart: 9007199254740993 is stored as 9007199254740992. The limit itself is therefore
  // refused too. The last entry shows that size counts without the sign.
  for (const char* amount : {"9007199254740992", "9007199254740993", "10000000000000000", "123456789012345678", "-90071992547409930"}) {
    SCOPED_TRACE(amount);
    try {
      InWords(QString::fromLatin1(amount), QString(), QString(), 2, true);
      // Reached only when nothing was thrown; it records the failure without leaving the loop, so
      // the remaining amounts still run.
      ADD_FAILURE() << "no error";
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Сумата е твърде голяма, за да се изпише с думи!"));
    }
  }
}

TEST(DisplayFormats, AccuracyAndFormatsFromDigits)
{
  EXPECT_EQ(GetAcc(QStringLiteral("0.000")), 3);
  EXPECT_EQ(GetAcc(QStringLiteral("0")), 0);
  EXPECT_EQ(GetAcc(QStringLiteral("#,##0.00")), 2);
  EXPECT_EQ(GetDisplayFormat(0), QString());
  EXPECT_EQ(GetDisplayFormat(-1), QString());
  EXPECT_EQ(GetDisplayFormat(3), QStringLiteral("0.000"));
  // An integer argument above asks for that many decimals, while a text or a double serves as a
  // pattern whose digits each become 0. A whole double keeps its point, so 100.0 gives "000.".
  EXPECT_EQ(GetDisplayFormat(QStringLiteral("12.5")), QStringLiteral("00.0"));
  EXPECT_EQ(GetDisplayFormat(123.45), QStringLiteral("000.00"));
  EXPECT_EQ(GetDisplayFormat(100.0), QStringLiteral("000."));
  EXPECT_EQ(GetDisplayFormat(0.1), QStringLiteral("0.0"));
  EXPECT_EQ(GetDisplayFormat(0.01), QStringLiteral("0.00"));
}

struct WordsCase {
  std::string name;
  const char* amount;
  const char* unit;
  const char* fraction;
  // Picks the form of one and two in the units: 0 neuter (едно), 1 feminine (една, две), 2
  // masculine (един, два). Thousands stay feminine whatever is passed, as in "Две хиляди и едно"
  // for 0.
  int gender;
  // When false, two fraction digits and their label follow even a whole amount, so 0 gives "Нула
  // лв. 00 ст.".
  bool omitFraction;
  const char* expected;
};

class BulgarianWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(BulgarianWords, AsWritten)
{
  const WordsCase& c = GetParam();
  EXPECT_EQ(InWords(QString::fromUtf8(c.amount), QString::fromUtf8(c.unit), QString::fromUtf8(c.fraction), c.gender,
                    c.omitFraction),
            QString::fromUtf8(c.expected));
}

// The fraction is filled to two digits, so 1234.5 and 1234.50 read alike. Text that is no number
// counts as zero, and a minus becomes a leading "МИНУС". The spaces belong to the result: without
// a unit the words end in one, and an unlabelled fraction then adds " и 00", which puts two spaces
// in a row for -5.
INSTANTIATE_TEST_SUITE_P(
    Table, BulgarianWords,
    ::testing::Values(
        WordsCase{"LevaAndStotinki", "1234.5", "лв. ", " ст.", 2, false, "Хиляда двеста тридесет и четири лв. 50 ст."},
        WordsCase{"LevaAndStotinkiTwoDigits", "1234.50", "лв. ", " ст.", 2, false,
                  "Хиляда двеста тридесет и четири лв. 50 ст."},
        WordsCase{"TwoThousandOneNeuter", "2001", "", "", 0, true, "Две хиляди и едно "},
        WordsCase{"Zero", "0", "", "", 0, true, "Нула "},
        WordsCase{"ZeroWithFraction", "0", "лв. ", " ст.", 2, false, "Нула лв. 00 ст."},
        WordsCase{"Million", "1000000", "", "", 2, true, "Един милион "},
        WordsCase{"MilliardAndMillion", "1001000000", "", "", 2, true, "Един милиард и един милион "},
        WordsCase{"TwentyOneThousand", "21000", "", "", 2, true, "Двадесет и една хиляди "},
        WordsCase{"MinusFive", "-5", "", "", 0, false, "МИНУС Пет  и 00"},
        WordsCase{"Unreadable", "abc", "", "", 0, true, "Нула "},
        WordsCase{"HundredsJoin", "120", "", "", 2, true, "Сто и двадесет "},
        WordsCase{"HundredsAndUnits", "305", "", "", 1, true, "Триста и пет "},
        WordsCase{"Teens", "1718", "", "", 2, true, "Хиляда седемстотин и осемнадесет "},
        WordsCase{"TwoMasculine", "2", "", "", 2, true, "Два "},
        WordsCase{"TwoFeminine", "2", "", "", 1, true, "Две "},
        WordsCase{"OneFeminine", "1", "", "", 1, true, "Една "},
        WordsCase{"ThousandAndOneHundred", "1100", "", "", 2, true, "Хиляда и сто "},
        WordsCase{"TwoMillionTwoThousandTwo", "2002002", "", "", 2, true, "Два милиона две хиляди и два "},
        WordsCase{"Ten", "10", "", "", 2, true, "Десет "},
        WordsCase{"Quadrillion", "1000000000000000", "", "", 2, true, "Един квадрилион "},
        WordsCase{"QuadrillionAndUnits", "2000000000000005", "", "", 2, true, "Два квадрилиона и пет "},
        WordsCase{"LargestExactDoubleWithFraction", "9007199254740991", "лв. ", " ст.", 2, false,
                  "Девет квадрилиона седем трилиона сто деветдесет и девет милиарда двеста петдесет и четири "
                  "милиона седемстотин и четиридесет хиляди деветстотин деветдесет и един лв. 00 ст."},
        WordsCase{"LargestExactDouble", "-9007199254740991", "", "", 0, true,
                  "МИНУС Девет квадрилиона седем трилиона сто деветдесет и девет милиарда двеста петдесет и четири "
                  "милиона седемстотин и четиридесет хиляди деветстотин деветдесет и едно "},
        WordsCase{"TrillionsWithFraction", "999999999999999", "лв. ", " ст.", 2, false,
                  "Деветстотин деветдесет и девет трилиона деветстотин деветдесет и девет милиарда деветстотин "
                  "деветдесет и девет милиона деветстотин деветдесет и девет хиляди деветстотин деветдесет и "
                  "девет лв. 00 ст."}),
    [](const auto& info) { return info.param.name; });

TEST(EnglishWords, NumbersAndAmounts)
{
  EXPECT_EQ(NummberInWords1_999(115), QStringLiteral("one hundred fifteen"));
  EXPECT_EQ(NummberInWords1_999(40), QStringLiteral("forty"));
  EXPECT_EQ(NummberInWords1_999(999), QStringLiteral("nine hundred ninety-nine"));
  EXPECT_EQ(NummberInWords1_999(300), QStringLiteral("three hundred"));
  EXPECT_EQ(IntToWordsEN(QStringLiteral("1000005")), QStringLiteral("One million five"));
  EXPECT_EQ(IntToWordsEN(QStringLiteral("-5")), QStringLiteral("Minus five"));
  EXPECT_EQ(IntToWordsEN(QStringLiteral("2001")), QStringLiteral("Two thousand one"));
  EXPECT_EQ(IntToWordsEN(QString()), QString());
  // Text with a letter in it throws here, unlike InWords, which reads "abc" as zero.
  EXPECT_THROW(IntToWordsEN(QStringLiteral("12a")), EQorException);
  EXPECT_EQ(InWordsEN(QStringLiteral("12.5"), QStringLiteral(" dollars "), QStringLiteral(" cents"), false),
            QStringLiteral("Twelve dollars 50 cents"));
  // Without labels the fraction is tied on with "and"; when it is omitted, no trailing space
  // remains, unlike in the Bulgarian words.
  EXPECT_EQ(InWordsEN(QStringLiteral("12"), QString(), QString(), false), QStringLiteral("Twelve and 00"));
  EXPECT_EQ(InWordsEN(QStringLiteral("12"), QString(), QString(), true), QStringLiteral("Twelve"));
  EXPECT_EQ(InWordsEN(QString(), QString(), QString(), true), QString());
}
