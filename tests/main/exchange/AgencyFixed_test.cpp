#include "AgencyFileWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FixedCase {
  const char* name;
  double value;
  int precision, digits;
  const char* text;
};

class AgencyFixedText : public ::testing::TestWithParam<FixedCase> {};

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

} // namespace
