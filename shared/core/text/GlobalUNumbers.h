#pragma once
// Rounding of amounts, display formats derived from values and texts, and
// amounts written in words (Bulgarian and English).
//
// Every rounding here sends halves away from zero, and a value whose decimal
// text is a half but whose floating-point form lies just below it (within
// about 1e-10) counts as a half: Round2(1.005) is 1.01. The arithmetic is
// done in doubles, so large amounts with a small step round as well as small
// ones. Number texts use "." as the decimal separator.

#include "corvex_global.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>

// The value rounded to a whole number, halves away from zero, as a double
// (no integer range limit).
CORVEX_EXPORT double RoundHalfAwayFromZero(double value);

// The value rounded to an integer with halves away from zero, counting only
// an exact binary half: a fractional part of exactly +-0.5 is first moved
// 1e-9 away from zero, then the value goes to the nearest integer. Unlike
// roundr, a value lying just below a decimal half is not a half:
// RoundHalfAway(100.49999999999999) is 100, and 1.005 * 100 rounds to 100.
// Values beyond the 64-bit range give the nearest representable limit.
CORVEX_EXPORT qint64 RoundHalfAway(double value);

// The value rounded to an integer, halves away from zero. Values beyond the
// 64-bit range give the nearest representable limit.
CORVEX_EXPORT std::int64_t roundr(double value);

// whole times the step, as the double nearest to the decimal multiple: 35
// steps of 0.01 give 0.35 (the number the text "0.35" reads as), where the
// product 35 * 0.01 is 0.35000000000000003. Every rounding to a step ends so.
CORVEX_EXPORT double MultipleOfStep(double whole, double step);

// The value rounded to a multiple of the step; a step of 0 returns the value.
CORVEX_EXPORT double RoundToNumber(double value, double step);
CORVEX_EXPORT double Round2(double value);
CORVEX_EXPORT double Round3(double value);
// The smallest multiple of the step not below (the largest not above) the
// value; a step of 0 returns the value.
CORVEX_EXPORT double CeilToNumber(double value, double step);
CORVEX_EXPORT double FloorToNumber(double value, double step);

// The value rounded to that many decimals.
CORVEX_EXPORT double round_to_sign(double value, unsigned char digits);

// The value rounded to the precision the display format shows: "0.00" to
// hundredths, "0" to units, "0.05" to multiples of 0.05, "10" to tens; a
// format that is not a number (for example "#,##0.00") counts as "0.00"; an
// empty format leaves the value. Never fails.
CORVEX_EXPORT double RoundToDisplayFormat(double value, const QString& format);
// RoundToDisplayFormat with the format read once (loops over many values).
class CORVEX_EXPORT DisplayFormatRounder {
public:
  explicit DisplayFormatRounder(const QString& format = QString());
  double operator()(double value) const;

private:
  bool keep_ = true; // empty format: the value unchanged
  bool stepOk_ = false;
  double step_ = 0;
};

// Number of characters after the first "." of the format (0 without ".").
CORVEX_EXPORT int GetAcc(const QString& format);

// "0." followed by that many "0"; empty for 0 or less.
CORVEX_EXPORT QString GetDisplayFormat(int digits);
// The text with every character except "." replaced by "0".
CORVEX_EXPORT QString GetDisplayFormat(const QString& text);
// The format of the value's own digits: 123.45 gives "000.00", 100 "000.".
CORVEX_EXPORT QString GetDisplayFormat(double value);

// The amount in Bulgarian words. gender 0 neuter, 1 feminine, 2 masculine is
// the gender of the units ("едно", "една", "един"). unitWord is appended right
// after the words (the words end in a blank); without it " и " is appended
// unless the fraction is omitted. The fraction is written in digits (two at
// least), followed by fractionWord. Unreadable amount text counts as 0. Groups
// go up to the quadrillions; an amount from 2^53 on (where a double no longer
// holds every whole amount exactly) raises EQorException.
// InWords("1234.5", "лв. ", " ст.", 2, false) == "Хиляда двеста тридесет и четири лв. 50 ст."
CORVEX_EXPORT QString InWords(const QString& amount, const QString& unitWord, const QString& fractionWord,
                              int gender, bool omitFraction);

// The Bulgarian words of a whole number given as decimal digits without sign
// (at most 18): each word is followed by one blank; gender 0, 1, 2 selects
// "едно", "една", "един" (and "две", "две", "два") in the units group;
// thousands take the feminine form, higher groups the masculine. "0" gives
// "нула" (without a blank), an empty text an empty one; a text with another
// character or more than 18 digits raises EQorException. The same word table
// as InWords: IntegerToWords("21000", 2) == "двадесет и една хиляди ".
CORVEX_EXPORT QString IntegerToWords(const QString& digits, int gender);

// n (0..999) in English words: 115 gives "one hundred fifteen".
CORVEX_EXPORT QString NummberInWords1_999(int n);
// The integer text in English words, capitalised: "1000005" gives
// "One million five", "-5" "Minus five". An empty text gives an empty
// result; a group that is not a number raises EQorException.
CORVEX_EXPORT QString IntToWordsEN(const QString& text);
// The amount in English words with the unit and fraction words. With no unit
// word and the fraction omitted, the integer words alone are returned.
CORVEX_EXPORT QString InWordsEN(const QString& amount, const QString& unitWord, const QString& fractionWord,
                                bool omitFraction);
