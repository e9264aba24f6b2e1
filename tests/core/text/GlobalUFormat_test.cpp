/*
 * Checks how numbers and dates become text under a format, and how a number is read back from
 * text. Most cases are table rows: a struct holds the input and the expected text, a fixture
 * passes the row to one test body, and each row runs as a test of its own. Plain tests cover what
 * does not fit a row, such as the default locale, which is shared by the whole process.
 */
#include "GlobalUFormat.h"
#include "QStringPrint.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <string>

struct NumberCase {
  // Ends the name of the row's test, so it must be unique in its table and hold only letters,
  // digits and underscores, or GoogleTest stops the run.
  std::string name;
  const char* format;
  double value;
  const char* expected;
};

class NumberFormats : public ::testing::TestWithParam<NumberCase> {};

// A 0 in the format forces a digit and a # leaves it out when it is not needed: 7 under 000 gives
// 007, 0.5 under #.## gives .5, and 0 under # gives an empty text. Integer digits beyond the
// places are kept, so 12345 under 00 stays 12345.
TEST_P(NumberFormats, Text)
{
  EXPECT_EQ(FormatFloat(QString::fromUtf8(GetParam().format), GetParam().value), QString::fromUtf8(GetParam().expected));
}

// Halves round away from zero by the decimal value as written: 1.005 is stored slightly below
// that, yet must give 1.01. The section is settled after rounding: 0.001 with two decimals is zero
// and takes the third section, and -0.4 under 0;(0) gives 0 without brackets. An empty negative
// section falls back to the first one with a minus. In scientific form a carry moves the exponent:
// 9.96 with one decimal becomes 10.0, written 1.0E+1.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormats,
    ::testing::Values(
        NumberCase{"TwoDecimals", "0.00", 1234.5, "1234.50"},
        NumberCase{"TwoDecimalsHalfUp", "0.00", 2.345, "2.35"},
        NumberCase{"TwoDecimalsDecimalHalf", "0.00", 1.005, "1.01"},
        NumberCase{"NegativeHalfAway", "0.00", -2.345, "-2.35"},
        NumberCase{"Units", "0", 2.5, "3"},
        NumberCase{"UnitsNegative", "0", -2.5, "-3"},
        NumberCase{"Grouped", "#,##0.00", 1234567.891, "1 234 567.89"},
        NumberCase{"GroupedSmall", "#,##0.00", 12.3, "12.30"},
        NumberCase{"GroupedNegative", "#,##0.00", -1234.5, "-1 234.50"},
        NumberCase{"OptionalDecimals", "0.###", 1.5, "1.5"},
        NumberCase{"OptionalDecimalsWhole", "0.###", 2.0, "2"},
        NumberCase{"OptionalDecimalsRounded", "0.###", 1.23456, "1.235"},
        NumberCase{"MinimumFraction", "0.0#", 1.0, "1.0"},
        NumberCase{"NoLeadingZero", "#.##", 0.5, ".5"},
        NumberCase{"HashOnlyZero", "#", 0.0, ""},
        NumberCase{"LeadingZeros", "000", 7.0, "007"},
        NumberCase{"MoreDigitsThanPlaces", "00", 12345.0, "12345"},
        NumberCase{"PointWithoutDigitsAfter", "0.", 100.0, "100"},
        NumberCase{"FractionOnly", ".00", 12.5, "12.50"},
        NumberCase{"LiteralSuffixQuoted", "0.00 \"лв.\"", 3.0, "3.00 лв."},
        NumberCase{"LiteralSingleQuotes", "'#'0", 5.0, "#5"},
        NumberCase{"LiteralUnquoted", "0.00 лв", 3.0, "3.00 лв"},
        NumberCase{"LiteralInside", "00-00", 1234.0, "12-34"},
        NumberCase{"TwoSectionsNegative", "0.00;(0.00)", -5.0, "(5.00)"},
        NumberCase{"TwoSectionsPositive", "0.00;(0.00)", 5.0, "5.00"},
        NumberCase{"ThreeSectionsZero", "0.00;-0.00;\"няма\"", 0.0, "няма"},
        NumberCase{"ThreeSectionsRoundsToZero", "0.00;-0.00;\"няма\"", 0.001, "няма"},
        NumberCase{"EmptyNegativeSection", "0.00;;\"-\"", -1.0, "-1.00"},
        NumberCase{"NegativeRoundingToZeroHasNoMinus", "0.00", -0.001, "0.00"},
        NumberCase{"NegativeSectionRoundingToZero", "0;(0)", -0.4, "0"},
        NumberCase{"Scientific", "0.00E+00", 12345.0, "1.23E+04"},
        NumberCase{"ScientificSmall", "0.0E-0", 0.00123, "1.2E-3"},
        NumberCase{"ScientificCarry", "0.0E+0", 9.96, "1.0E+1"},
        NumberCase{"EmptyFormatGeneral", "", 1234.5, "1234.5"},
        NumberCase{"LargeAmountManyDecimals", "0.00", 98765432109.995, "98765432110.00"},
        NumberCase{"LiteralOnly", "\"-\"", 5.0, "-"}),
    [](const auto& info) { return info.param.name; });

// May share its name with the fixture, because the rows run under Table/NumberFormats; a filter of
// NumberFormats.* picks this test and not the rows.
TEST(NumberFormats, DecimalPointWhateverTheLocale)
{
  const QLocale previous;
  // Bulgarian writes a decimal comma, so a function that followed the default locale would fail
  // the checks below.
  QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
  EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1 234.50"));
  EXPECT_EQ(FloatToStrQor(0.25), QStringLiteral("0.25"));
  bool ok = false;
  EXPECT_DOUBLE_EQ(StrToFloatQor(QStringLiteral(" 12.5 "), &ok), 12.5);
  EXPECT_TRUE(ok);
  for (const char* unreadable : {"12,5", "1,234", "inf", "nan", "", "abc"}) {
    StrToFloatQor(QString::fromUtf8(unreadable), &ok);
    EXPECT_FALSE(ok) << unreadable;
  }
  EXPECT_DOUBLE_EQ(StrToFloatQor(QStringLiteral("-1.5E3"), &ok), -1500);
  EXPECT_TRUE(ok);
  // Reached after a failed check too, since EXPECT does not leave the test as ASSERT would;
  // otherwise later tests would run with the Bulgarian locale.
  QLocale::setDefault(previous);
}

struct GeneralCase {
  std::string name;
  double value;
  const char* expected;
};

class GeneralText : public ::testing::TestWithParam<GeneralCase> {};

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is 0.30000000000000004 and must read
// 0.3. The exponent is written without a plus or leading zeros, as in 1.5E20 and 1E-6, while
// 0.0001 still stays in fixed form.
TEST_P(GeneralText, FifteenDigits)
{
  EXPECT_EQ(FloatToStrQor(GetParam().value), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, GeneralText,
                         ::testing::Values(GeneralCase{"Zero", 0.0, "0"}, GeneralCase{"Whole", 100.0, "100"},
                                           GeneralCase{"Fraction", 0.1, "0.1"}, GeneralCase{"Negative", -12.75, "-12.75"},
                                           GeneralCase{"SumNoise", 0.1 + 0.2, "0.3"},
                                           GeneralCase{"FifteenDigits", 123456789012345.0, "123456789012345"},
                                           GeneralCase{"Large", 1.5e20, "1.5E20"}, GeneralCase{"Tiny", 1e-6, "1E-6"},
                                           GeneralCase{"SmallFixed", 0.0001, "0.0001"}),
                         [](const auto& info) { return info.param.name; });

// Fixed-point with a number of decimals and at most 18 significant digits:
// the places past them are written 0; a value of more than 18 integer
// digits and the special values as the general text.
TEST(FixedText, DecimalsAndEighteenSignificantDigitsWithoutGroups)
{
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  // The pair 1e17 and 1e18 marks the limit: the first has 18 integer digits and is written in full
  // with its decimals, the second has 19 and turns into 1E18.
  for (const Case& c : {Case{10000, 2, "10000.00"}, Case{1234567, 0, "1234567"}, Case{-1234567.891, 2, "-1234567.89"},
                        Case{0.1 + 0.2, 10, "0.3000000000"}, Case{0, 3, "0.000"}, Case{0.125, 0, "0"},
                        Case{123456789012345.0, 5, "123456789012345.00000"}, Case{1e17, 3, "100000000000000000.000"},
                        Case{1e18, 2, "1E18"}, Case{1.5e20, 2, "1.5E20"}}) {
    // Puts the value into a failure message, as these cases share one test and have no names.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FloatToStrFixed(c.value, c.decimals), QString::fromUtf8(c.expected));
  }
}

struct DateCase {
  std::string name;
  const char* format;
  const char* expected;
};

class DateFormats : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFormats, Text)
{
  // The parts differ from each other, so a mixed-up token shows: month 3 against minute 7, and
  // hour 14 against 2 on the twelve-hour clock. One-digit parts show the padding, and 45
  // milliseconds must come out as 045.
  const QDateTime moment(QDate(2026, 3, 5), QTime(14, 7, 9, 45));
  EXPECT_EQ(FormatDateTime(QString::fromUtf8(GetParam().format), moment), QString::fromUtf8(GetParam().expected));
}

// The token mm is the month, except after an hour, where it is the minutes: dd.mm.yyyy gives 03
// and hh:mm gives 07. Case does not matter for the date tokens, but the am/pm marker follows the
// case of the format, and a mixed Am/pM gives PM.
INSTANTIATE_TEST_SUITE_P(
    Table, DateFormats,
    ::testing::Values(DateCase{"DayMonthYear", "dd.mm.yyyy", "05.03.2026"}, DateCase{"Short", "d.m.yy", "5.3.26"},
                      DateCase{"UpperCase", "DD.MM.YYYY", "05.03.2026"},
                      DateCase{"SlashIsDateSeparator", "dd/mm/yyyy", "05.03.2026"},
                      DateCase{"Time", "hh:nn:ss", "14:07:09"}, DateCase{"MinutesAfterHour", "hh:mm", "14:07"},
                      DateCase{"Milliseconds", "ss.zzz", "09.045"},
                      DateCase{"Twelve", "h:nn am/pm", "2:07 pm"}, DateCase{"TwelveUpper", "h:nn AM/PM", "2:07 PM"},
                      DateCase{"TwelveMixedCase", "h:nn Am/pM", "2:07 PM"},
                      DateCase{"TwelveLetter", "hh:nn a/p", "02:07 p"},
                      DateCase{"TwelveLetterUpper", "h:nn A/P", "2:07 P"},
                      DateCase{"LongNames", "dddd, d mmmm yyyy", "Четвъртък, 5 Март 2026"},
                      DateCase{"ShortDateToken", "ddddd", "05.03.2026"},
                      DateCase{"ShortNames", "ddd d mmm", "чт 5 март"},
                      DateCase{"LongDateToken", "dddddd", "5 Март 2026"},
                      DateCase{"DateAndTime", "c", "05.03.2026 14:07:09"}, DateCase{"EmptyIsC", "", "05.03.2026 14:07:09"},
                      DateCase{"LongTime", "tt", "14:07:09"}, DateCase{"ShortTime", "t", "14:07"},
                      DateCase{"QuotedLiteral", "yyyy 'г.'", "2026 г."}),
    [](const auto& info) { return info.param.name; });

TEST(DateFormats, MidnightAndInvalid)
{
  // Here c leaves the time out, while the table's moment gets 14:07:09 after the date.
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), QDate(2026, 12, 31)), QStringLiteral("31.12.2026"));
  // An invalid moment gives an empty text; a null and an empty QString compare equal, so either
  // one passes.
  EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), QDateTime()), QString());
}
