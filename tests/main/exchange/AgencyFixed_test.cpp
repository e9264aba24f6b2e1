/*
 * Checks how amounts become decimal text for the agency's fixed-width fields and what happens to
 * those too wide for their field. A value is first rounded to a number of significant digits and
 * then to a number of decimals. The fit check looks at the size of the resulting integer part, and
 * the row-level class builds on both: it returns the text, throws a refusal, or notes the amount
 * in a list when it was given one.
 */
#include "AgencyFileWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores. Precision is the count of significant digits kept by the first
// rounding, digits the count of decimals in the text.
struct FixedCase {
  const char* name;
  double value;
  int precision, digits;
  const char* text;
};

class AgencyFixedText : public ::testing::TestWithParam<FixedCase> {};

// Halves round away from zero, so -0.5 without decimals gives -1. The first rounding hides small
// binary errors: 123456.785 is 123456.785000000 at 15 digits and then 123456.79. With a precision
// of 2 it decides the result itself: the double nearest 1.45 lies just below it, so 1.4 comes out,
// not 1.5.
TEST_P(AgencyFixedText, AsTheDecimalTextGivesIt)
{
  const FixedCase& c = GetParam();
  EXPECT_EQ(AgencyFixed(c.value, c.precision, c.digits), QString::fromLatin1(c.text));
}

// Values exactly halfway between two 15-digit numbers round up at the first
// step; values just below a half at either step round down; carries run
// through every digit into a new one.
INSTANTIATE_TEST_SUITE_P(
    Table, AgencyFixedText,
    ::testing::Values(FixedCase{"ExactHalfAtDigit16", 1234567890123.125, 15, 2, "1234567890123.13"},
                      FixedCase{"NegativeExactHalf", -1234567890123.125, 15, 2, "-1234567890123.13"},
                      FixedCase{"ExactQuarterAtDigit16", 1234567890123.375, 15, 2, "1234567890123.38"},
                      FixedCase{"NearHalfCent", 0.005, 15, 2, "0.01"},
                      FixedCase{"BelowHalfCent", 0.0049999999999999, 15, 2, "0.00"},
                      FixedCase{"CarryIntoNewDigit", 99999999999999.95, 15, 2, "100000000000000.00"},
                      FixedCase{"CarryBelowOne", 0.995, 15, 2, "1.00"},
                      FixedCase{"NoDecimals", 123.456789, 15, 0, "123"},
                      FixedCase{"NegativeHalfNoDecimals", -0.5, 15, 0, "-1"},
                      FixedCase{"OneDigitTie", 2.5, 1, 0, "3"},
                      FixedCase{"Tiny", 1e-6, 15, 2, "0.00"},
                      FixedCase{"Tinier", 1e-300, 15, 2, "0.00"},
                      FixedCase{"Subnormal", 5e-324, 15, 2, "0.00"},
                      FixedCase{"HalfCentAbove", 123456.785, 15, 2, "123456.79"},
                      FixedCase{"NextAfterOne", 1.0000000000000002, 15, 2, "1.00"},
                      FixedCase{"FiveDecimals", 0.1, 15, 5, "0.10000"},
                      FixedCase{"Amount", 17.8, 15, 2, "17.80"},
                      FixedCase{"ThreeDecimals", 876.543, 15, 2, "876.54"},
                      FixedCase{"NegativeThreeDecimals", -12.345, 15, 2, "-12.35"},
                      FixedCase{"HalfAtThirdDecimal", 0.045, 15, 2, "0.05"},
                      FixedCase{"BinaryBelowHalf", 1.45, 2, 1, "1.4"},
                      FixedCase{"TieBeyondPrecision", 99.5, 2, 0, "99.5"},
                      FixedCase{"HalfBeyondPrecision", 999999999999999.5, 15, 2, "1E15"},
                      FixedCase{"Infinite", std::numeric_limits<double>::infinity(), 15, 2, "INF"}),
    [](const auto& info) { return std::string(info.param.name); });

// An amount fits fixed(P, D) when its fixed text has an integer part of at
// most P digits and D decimals: never the fall-back form of a wider value.
TEST(AgencyAmountFits, AnIntegerPartOfAtMostPrecisionDigitsAndItsDecimals)
{
  // Decimals do not use up the precision: 1234567.0 fits (7, 2), while 12345678.0 with its eight
  // digits fails with 2 decimals and with none. The rounded value counts: 99999999999999.95
  // becomes 100000000000000.00, whose 15 digits still fit 15. Infinity and NaN never fit.
  const struct {
    double value;
    int precision, digits;
    bool fits;
  } cases[] = {
      {12345678.0, 7, 2, false},  {-9999999.996, 7, 2, false}, {9999999.994, 7, 2, false}, {123456.78, 7, 2, true},
      {99999.99, 7, 2, true},     {-99999.99, 7, 2, true},     {0.0, 7, 2, true},         {17.8, 7, 3, true},
      {9999.9, 4, 1, true},       {99999.0, 4, 1, false},      {1e16, 15, 2, false},      {99999999999999.95, 15, 2, true},
      {999999999999999.5, 15, 2, false}, {12345678.0, 7, 0, false}, {1234567.0, 7, 0, true}, {1234567.0, 7, 2, true},
      {std::numeric_limits<double>::infinity(), 15, 2, false}, {std::numeric_limits<double>::quiet_NaN(), 15, 2, false},
  };
  for (const auto& c : cases) {
    // On failure the fixed text is printed beside the limits, to show which digits led to the
    // verdict.
    EXPECT_EQ(AgencyAmountFits(c.value, c.precision, c.digits), c.fits)
        << c.value << " " << c.precision << "," << c.digits << ": " << AgencyFixed(c.value, c.precision, c.digits).toStdString();
  }
}

TEST(AgencyAmounts, AnAmountThatDoesNotFitIsRefusedOrListedNeverWritten)
{
  // The first argument is the row number shown in messages. The function gives a label for one
  // field and an empty string for the others, which makes the message fall back on the field's own
  // name.
  const AgencyAmounts refusing(4, [](const QString& field) { return field == QLatin1String("Dohod") ? QStringLiteral("Доход") : QString(); });
  EXPECT_EQ(refusing.fixed(QStringLiteral("Dohod"), 1234.5, 10, 2), QStringLiteral("1234.50"));
  try {
    refusing.fixed(QStringLiteral("Dohod"), 12345678901.5, 10, 2);
    // Reached only if nothing was thrown; without it a missing refusal would pass unnoticed.
    ADD_FAILURE() << "not refused";
  } catch (const AgencyValueRefused& refused) {
    EXPECT_EQ(refused.message, QStringLiteral("Ред No4: Полето Доход: Сумата 12345678901.50 не се побира в полето "
                                              "(до 10 цифри преди точката, 2 след нея)!"));
  }
  // Without a label the field's name is shown.
  try {
    // Five digits before the point against a limit of four.
    refusing.fixed(QStringLiteral("ProcentVn"), -10000.0, 4, 1);
    ADD_FAILURE() << "not refused";
  } catch (const AgencyValueRefused& refused) {
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("Ред No4: Полето ProcentVn: Сумата -10000.0 "))) << refused.message.toStdString();
  }
  QList<AgencyWideAmount> wide;
  // Passing a list switches from throwing to collecting. The object gets only a pointer, so the
  // list has to outlive its use.
  const AgencyAmounts listing(1, nullptr, &wide);
  // Eight digits against seven: the amount is noted in the list and an empty text stands in for
  // it.
  EXPECT_EQ(listing.fixed(QStringLiteral("A"), 12345678.0, 7, 2), QString());
  EXPECT_EQ(listing.fixed(QStringLiteral("B"), 12.0, 7, 2), QStringLiteral("12.00"));
  // The 12.0 of field B fits and adds no entry.
  ASSERT_EQ(wide.size(), 1);
  EXPECT_EQ(wide[0].field, QStringLiteral("A"));
  EXPECT_EQ(wide[0].precision, 7);
  EXPECT_EQ(wide[0].digits, 2);
}

} // namespace
