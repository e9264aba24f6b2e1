/*
 * Turns doubles into multiples of a step and amounts into words. The step roundings share one
 * path: the value is divided by the step, the quotient is made whole, and MultipleOfStep turns the
 * count back into a decimal. DisplayFormatRounder derives its step from a format text and keeps it
 * for repeated calls. The Bulgarian words are built from the last three-digit group to the first,
 * with one flag carried across the groups; the English words use the same grouping but read the
 * digits from the text instead of a double.
 */
#include "GlobalUNumbers.h"

#include "GlobalUFormat.h"
#include "QorException.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Internal::GlobalUNumbers {

// Steps and display formats that are made of digits and "." only.
bool onlyZerosAndPoints(const QString& format)
{
  // An empty text passes as true, so the caller has to settle the empty format before asking.
  for (const QChar ch : format)
    if (ch != QLatin1Char('0') && ch != QLatin1Char('.'))
      return false;
  return true;
}

// step x the value / step rounded half away from zero; false for a step of 0
// or a result that is not a number.
bool roundToStep(double value, double step, double& result)
{
  // A zero or infinite step would make the quotient or the product meaningless, so the caller is
  // told to use its fallback.
  if (step == 0 || !std::isfinite(step))
    return false;
  result = MultipleOfStep(RoundHalfAwayFromZero(value / step), step);
  // The quotient can overflow when a huge value meets a tiny step. The result is already written
  // by then, so callers may use it only when true is returned.
  return std::isfinite(result);
}

// value / step, snapped to the nearest whole number when it lies within the
// error of the division (0.7 / 0.1 is 6.999999999999999): an exact multiple of
// the step stays itself under floor and ceiling.
double snappedQuotient(double value, double step)
{
  const double q = value / step;
  const double nearest = std::round(q);
  // The tolerance is relative for quotients above 1 and absolute below. An infinite or NaN
  // quotient fails the comparison and is returned as it is.
  if (std::fabs(q - nearest) <= 1e-12 * std::max(1.0, std::fabs(q)))
    return nearest;
  return q;
}

} // namespace Internal::GlobalUNumbers

// Expects a step other than 0; the rounding functions test for that before calling.
double MultipleOfStep(double whole, double step)
{
  // A step that is one over a whole number n (0.01, 0.05, 0.5) divides by n:
  // the product may lie a unit in the last place off the decimal.
  const double per = 1.0 / step;
  const double n = std::round(per);
  // For step 0.05, per is 20, so 7 steps give 7 / 20 = 0.35. For step 10, per is 0.1 and n is 0,
  // so the product is used; 0.3 gives 3.33, too far from 3, and also multiplies.
  if (n >= 1 && std::fabs(per - n) <= 1e-9 * n)
    return whole / n;
  return whole * step;
}

double RoundHalfAwayFromZero(double value)
{
  // Infinity and NaN are passed on, which lets roundr clamp or zero them and roundToStep reject
  // them.
  if (!std::isfinite(value))
    return value;
  // Working on the magnitude and restoring the sign at the end makes negative values mirror
  // positive ones: 2.5 gives 3 and -2.5 gives -3.
  const double magnitude = std::fabs(value);
  const double whole = std::trunc(magnitude);
  // The first decimal digit, with a value just below a decimal half counted as a half.
  const int firstDecimal = static_cast<int>(std::trunc((magnitude - whole) * 10 + 1e-9));
  const double rounded = firstDecimal >= 5 ? whole + 1 : whole;
  return value < 0 ? -rounded : rounded;
}

qint64 RoundHalfAway(double value)
{
  double whole = 0;
  // In the default rounding mode nearbyint sends a tie to the even neighbour, so 2.5 would become
  // 2; moved to 2.500000001 it becomes 3. A value moved here has a positive fraction, so the
  // negative test below cannot match it as well.
  if (std::modf(value, &whole) == 0.5)
    value += 1e-9;
  if (std::modf(value, &whole) == -0.5)
    value -= 1e-9;
  const double rounded = std::nearbyint(value);
  // NaN compares false with both limits below and would reach the integer cast, whose result is
  // then undefined.
  if (std::isnan(rounded))
    return 0;
  // As a double this literal is 2^63, the first value past the range, so the test must be >= for
  // the cast to stay defined.
  if (rounded >= 9223372036854775807.0)
    return std::numeric_limits<qint64>::max();
  if (rounded <= -9223372036854775808.0)
    return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(rounded);
}

// Shares the decimal half rule of RoundHalfAwayFromZero, so 100.49999999999999 gives 101 here and
// 100 in RoundHalfAway.
std::int64_t roundr(double value)
{
  const double rounded = RoundHalfAwayFromZero(value);
  if (std::isnan(rounded))
    return 0;
  // Infinity arrives here unchanged from the rounding and is caught by these two limits.
  if (rounded >= 9223372036854775807.0)
    return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9223372036854775808.0)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

double RoundToNumber(double value, double step)
{
  // Returning early avoids a division by zero; unlike roundToStep, a result that is not finite is
  // handed back to the caller.
  if (step == 0)
    return value;
  return MultipleOfStep(RoundHalfAwayFromZero(value / step), step);
}

double Round2(double value)
{
  return RoundToNumber(value, 0.01);
}

double Round3(double value)
{
  return RoundToNumber(value, 0.001);
}

double CeilToNumber(double value, double step)
{
  if (step == 0)
    return value;
  // Without the snap, a quotient a hair above 7 would go up to 8 and add a whole step to a value
  // that is already a multiple.
  return MultipleOfStep(std::ceil(Internal::GlobalUNumbers::snappedQuotient(value, step)), step);
}

double FloorToNumber(double value, double step)
{
  if (step == 0)
    return value;
  // 0.7 with step 0.1 divides to 6.999999999999999; snapped to 7 it stays 0.7, where a plain floor
  // would give 6 steps, or 0.6.
  return MultipleOfStep(std::floor(Internal::GlobalUNumbers::snappedQuotient(value, step)), step);
}

double round_to_sign(double value, unsigned char digits)
{
  // Three digits give "0." + "00" + "1" = "0.001". Zero digits need their own case because the
  // count of zeros would be negative.
  const QString stepText =
      digits == 0 ? QStringLiteral("1") : QStringLiteral("0.") + QString(digits - 1, QLatin1Char('0')) + QLatin1Char('1');
  bool ok = false;
  const double step = StrToFloatQor(stepText, &ok);
  double result = 0;
  if (ok && Internal::GlobalUNumbers::roundToStep(value, step, result))
    return result;
  // Reached when the step cannot be read or the quotient overflows, for example with a very large
  // value and many digits; hundredths are the common fallback of the format roundings too.
  return RoundToNumber(value, 0.01);
}

double RoundToDisplayFormat(double value, const QString& format)
{
  // The last format read is kept per thread: values come one after another
  // with one format (a column's, a group's average), and reading the format
  // costs far more than rounding by it.
  thread_local QString lastFormat;
  // A default rounder keeps the value and lastFormat starts empty, so the pair agrees before the
  // first format is read and an empty format needs no reading.
  thread_local DisplayFormatRounder lastRounder;
  if (format != lastFormat) {
    // The rounder is replaced before the format is remembered, so an exception while reading
    // leaves no format paired with the wrong rounder.
    lastRounder = DisplayFormatRounder(format);
    lastFormat = format;
  }
  return lastRounder(value);
}

// Turns the format into a step once: "0.00" becomes 0.01, "0" becomes 1, while "0.05" and "10"
// already are steps and are read as they stand.
DisplayFormatRounder::DisplayFormatRounder(const QString& format)
{
  // keep_ is still true here, so the call operator returns values untouched.
  if (format.isEmpty())
    return;
  keep_ = false;
  bool ok = false;
  StrToFloatQor(format, &ok);
  // A format that does not read as a number is replaced by "0.00", which the next block turns into
  // the step 0.01.
  QString stepText = ok ? format : QStringLiteral("0.00");
  // A format of zeros reads as 0 and could not serve as a step, so its last decimal becomes 1:
  // "0.000" has "000" after the point, giving "0.001".
  if (Internal::GlobalUNumbers::onlyZerosAndPoints(stepText)) {
    const qsizetype point = stepText.indexOf(QLatin1Char('.'));
    QString after = point < 0 ? QString() : stepText.mid(point + 1);
    // Both "0" and "0." end here, as neither shows a decimal.
    if (after.isEmpty()) {
      stepText = QStringLiteral("1");
    } else {
      after[after.size() - 1] = QLatin1Char('1');
      stepText = QStringLiteral("0.") + after;
    }
  }
  // stepOk_ records whether the step was readable; the call operator tests it before using step_.
  step_ = StrToFloatQor(stepText, &stepOk_);
}

double DisplayFormatRounder::operator()(double value) const
{
  // Tested before any arithmetic, so with an empty format even infinity and NaN come back
  // unchanged.
  if (keep_)
    return value;
  double result = 0;
  if (stepOk_ && Internal::GlobalUNumbers::roundToStep(value, step_, result))
    return result;
  return RoundToNumber(value, 0.01);
}

int GetAcc(const QString& format)
{
  const qsizetype point = format.indexOf(QLatin1Char('.'));
  // For "0.00" the point is at index 1 of 4 characters, giving 4 - 1 - 1 = 2.
  return point < 0 ? 0 : static_cast<int>(format.size() - point - 1);
}

QString GetDisplayFormat(int digits)
{
  return digits <= 0 ? QString() : QStringLiteral("0.") + QString(digits, QLatin1Char('0'));
}

QString GetDisplayFormat(const QString& text)
{
  QString result = text;
  for (QChar& ch : result)
    if (ch != QLatin1Char('.'))
      ch = QLatin1Char('0');
  return result;
}

// The digits are written out, cut to those that matter and passed to the text overload, which
// turns them into zeros.
QString GetDisplayFormat(double value)
{
  // Fixed notation of the value's 15 significant digits with 18 decimals,
  // trailing zeros removed (the point stays).
  int decimals = 18;
  if (value != 0 && std::isfinite(value)) {
    // 123.45 has the logarithm 2.09, so 3 integer digits and 12 decimals. 0.05 gives -1 and so 16
    // decimals, since leading zeros are not significant. Zero is kept out because it has no
    // logarithm.
    const int integerDigits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    decimals = std::clamp(15 - integerDigits, 0, 18);
  }
  QString text = QString::number(value, 'f', decimals);
  // The point must be present before the zeros are trimmed, or a large whole number written
  // without decimals would lose its integer zeros too.
  if (!text.contains(QLatin1Char('.')))
    text += QLatin1Char('.');
  while (text.endsWith(QLatin1Char('0')))
    text.chop(1);
  return GetDisplayFormat(text);
}

// ---------------------------------------------------------------------------
// Amounts in Bulgarian words

namespace Internal::GlobalUNumbers {

// Stems that take an ending: "три" + "надесет" is 13, "пет" + "десет" is 50, "шест" + "стотин" is
// 600. From 3 up the stem is also the word itself; 1 and 2 get theirs from unitWord.
const char16_t* const stems[10] = {u"", u"еди", u"два", u"три", u"четири", u"пет", u"шест", u"седем", u"осем", u"девет"};

QString unitWord(int digit, int gender)
{
  // Only 1 and 2 change with the gender, so larger digits ignore it.
  if (digit == 1)
    return gender == 0 ? QStringLiteral("едно ") : gender == 1 ? QStringLiteral("една ") : QStringLiteral("един ");
  if (digit == 2)
    return gender == 2 ? QStringLiteral("два ") : QStringLiteral("две ");
  return QString::fromUtf16(stems[digit]) + QLatin1Char(' ');
}

QString hundredsWord(int digit)
{
  // The hundreds from 4 up are regular, stem plus "стотин"; the caller skips a digit of 0.
  switch (digit) {
  case 1: return QStringLiteral("сто ");
  case 2: return QStringLiteral("двеста ");
  case 3: return QStringLiteral("триста ");
  default: return QString::fromUtf16(stems[digit]) + QStringLiteral("стотин ");
  }
}

// The words of one group of up to three digits; sets joined when an "и" was placed.
QString groupWords(const QString& group, int gender, bool thousandsOfOne, bool& joined)
{
  // Digits are taken from the right because the leading group may have only one or two of them.
  const int size = static_cast<int>(group.size());
  const int units = group.at(size - 1).digitValue();
  const int tens = size >= 2 ? group.at(size - 2).digitValue() : 0;
  const int hundreds = size >= 3 ? group.at(size - 3).digitValue() : 0;
  QString words;
  if (hundreds != 0) {
    words += hundredsWord(hundreds);
    // The "и" stands before the last number word of the group: "сто и пет", "сто и десет", "сто и
    // двадесет". In 123 it belongs between tens and units instead, so nothing is placed here.
    if (tens == 1 || (tens == 0 && units != 0) || (tens >= 2 && units == 0)) {
      words += QStringLiteral("и ");
      joined = true;
    }
  }
  if (tens == 1) {
    // 10 has its own word; 11 to 19 are a stem plus "надесет", so the units digit is used up here
    // and gets no unit word.
    words += units == 0 ? QStringLiteral("десет ") : QString::fromUtf16(stems[units]) + QStringLiteral("надесет ");
  } else {
    if (tens >= 2) {
      words += QString::fromUtf16(stems[tens]) + QStringLiteral("десет ");
      if (units != 0) {
        words += QStringLiteral("и ");
        joined = true;
      }
    }
    // One thousand is "хиляда" without a number before it, so for that group the words stay empty
    // and only the scale word follows.
    if (units != 0 && !thousandsOfOne)
      words += unitWord(units, gender);
  }
  return words;
}

// Groups up to the quadrillions: every whole amount a double holds exactly
// (up to 2^53) fits.
constexpr int ScaleCount = 6;
const char16_t* const scaleSingular[ScaleCount] = {u"", u"хиляда", u"милион", u"милиард", u"трилион", u"квадрилион"};
const char16_t* const scalePlural[ScaleCount] = {u"", u"хиляди", u"милиона", u"милиарда", u"трилиона", u"квадрилиона"};
// 2^53: from it on a double no longer tells neighbouring whole amounts apart
// (the text 9007199254740993 reads as 2^53).
constexpr double LargestExactAmount = 9007199254740992.0;

// Works from the last group to the first and prepends, since the need for an "и" depends on what
// stands to the right.
QString integerWords(const QString& digits, int gender)
{
  if (digits == QLatin1String("0"))
    return QStringLiteral("нула ");
  QString result;
  bool joined = false;
  qsizetype end = digits.size();
  for (int groupIndex = 0; end > 0 && groupIndex < ScaleCount; ++groupIndex) {
    const qsizetype start = std::max<qsizetype>(0, end - 3);
    const QString group = digits.mid(start, end - start);
    end = start;
    // If no "и" was placed yet, one goes before the lower part: 1005 gives "пет ", then "и пет ",
    // then "хиляда и пет ". In 1234 the group 234 already has one, so the result is "хиляда двеста
    // тридесет и четири ".
    if (groupIndex > 0 && !joined && !result.isEmpty()) {
      result.prepend(QStringLiteral("и "));
      joined = true;
    }
    const int value = group.toInt();
    // An empty group adds neither words nor a scale name, but the step above still ran for it, so
    // 1000005 becomes "един милион и пет ".
    if (value == 0)
      continue;
    // The units follow the caller's gender, thousands are feminine ("две хиляди") and higher
    // scales masculine ("два милиона").
    const int groupGender = groupIndex == 0 ? gender : groupIndex == 1 ? 1 : 2;
    const bool thousandsOfOne = groupIndex == 1 && value == 1;
    QString words = groupWords(group, groupGender, thousandsOfOne, joined);
    if (groupIndex > 0)
      words += QString::fromUtf16(value == 1 ? scaleSingular[groupIndex] : scalePlural[groupIndex]) + QLatin1Char(' ');
    result.prepend(words);
  }
  return result;
}

QString capitalised(QString text)
{
  if (!text.isEmpty())
    text[0] = text.at(0).toUpper();
  return text;
}

// The fraction digits of an amount, padded to two when a single one.
QString fractionDigits(const QString& fraction)
{
  // One digit means tenths, so "5" becomes "50"; longer fractions stay in full, and "125" is
  // written as three digits.
  return fraction.size() == 1 ? fraction + QLatin1Char('0') : fraction;
}

} // namespace Internal::GlobalUNumbers

QString IntegerToWords(const QString& digits, int gender)
{
  // isDigit also accepts digits of other scripts, so the comparison with '9' limits the text to
  // 0..9. An empty text passes and gives an empty result.
  if (digits.size() > 18 || std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return !c.isDigit() || c.unicode() > '9'; }))
    throw EQorException(QStringLiteral("\"%1\" не е цяло число, което може да се изпише с думи!").arg(digits));
  if (digits == QLatin1String("0"))
    return QStringLiteral("нула");
  return Internal::GlobalUNumbers::integerWords(digits, gender);
}

QString InWords(const QString& amount, const QString& unitWord, const QString& fractionWord, int gender,
                bool omitFraction)
{
  using namespace Internal::GlobalUNumbers;
  bool ok = false;
  double value = StrToFloatQor(amount, &ok);
  if (!ok || !std::isfinite(value))
    value = 0;
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  // Tested before any words are built, so a larger amount raises instead of being written with
  // digits the double cannot hold.
  if (magnitude >= LargestExactAmount)
    throw EQorException(QStringLiteral("Сумата е твърде голяма, за да се изпише с думи!"));
  // The integer part is cut, not rounded, because the remaining digits are shown separately as the
  // fraction.
  const QString integerDigits = QString::number(std::trunc(magnitude), 'f', 0);
  QString result = integerWords(integerDigits, gender);

  const QString shortest = FloatToStrQor(magnitude);
  const qsizetype point = shortest.indexOf(QLatin1Char('.'));
  // From 10^15 up the shortest text is in exponent form and shows no fraction digits.
  const bool exponentForm = shortest.contains(QLatin1Char('E'), Qt::CaseInsensitive);
  const QString fraction = point < 0 || exponentForm ? QStringLiteral("00") : shortest.mid(point + 1);

  // A unit word replaces the joining " и ", so any blank between it and the fraction has to come
  // from the caller's text.
  if (!unitWord.isEmpty())
    result += unitWord;
  else if (!omitFraction)
    result += QStringLiteral(" и ");
  if (!omitFraction)
    result += fractionDigits(fraction) + fractionWord;
  // The first letter is raised before the sign goes in front, giving "МИНУС Хиляда...".
  result = capitalised(result);
  if (negative)
    result.prepend(QStringLiteral("МИНУС "));
  return result;
}

// ---------------------------------------------------------------------------
// Amounts in English words

namespace Internal::GlobalUNumbers {

// Index 0 is empty because a zero part is left unsaid; up to 19 the words are irregular and are
// listed whole.
const char* const onesEN[20] = {"",        "one",     "two",       "three",    "four",     "five",    "six",
                                "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
                                "fourteen", "fifteen", "sixteen",   "seventeen", "eighteen", "nineteen"};
const char* const tensEN[10] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
const char* const scalesEN[5] = {"", " thousand ", " million ", " billion ", " trillion "};

} // namespace Internal::GlobalUNumbers

// Zero gives an empty text, as does a number outside the range. 342 is built as "three hundred", a
// blank, then "forty-two".
QString NummberInWords1_999(int n)
{
  using namespace Internal::GlobalUNumbers;
  if (n < 0 || n > 999)
    return QString();
  QString words;
  const int hundreds = n / 100;
  const int rest = n % 100;
  if (hundreds > 0)
    words = QLatin1String(onesEN[hundreds]) + QStringLiteral(" hundred");
  if (hundreds > 0 && rest > 0)
    words += QLatin1Char(' ');
  if (rest >= 20) {
    words += QLatin1String(tensEN[rest / 10]);
    if (rest % 10 != 0)
      words += QLatin1Char('-') + QLatin1String(onesEN[rest % 10]);
  } else if (rest > 0) {
    words += QLatin1String(onesEN[rest]);
  }
  return words;
}

QString IntToWordsEN(const QString& text)
{
  using namespace Internal::GlobalUNumbers;
  QString digits = text;
  QString prefix;
  // The sign is taken off first so that the groups of three are counted over digits alone.
  if (digits.startsWith(QLatin1Char('-'))) {
    prefix = QStringLiteral("minus ");
    digits.remove(0, 1);
  }
  if (digits.isEmpty())
    return capitalised(prefix.trimmed());
  QString result;
  qsizetype end = digits.size();
  for (int groupIndex = 0; end > 0; ++groupIndex) {
    const qsizetype start = std::max<qsizetype>(0, end - 3);
    const QString group = digits.mid(start, end - start);
    end = start;
    bool ok = false;
    const int value = group.toInt(&ok);
    // toInt accepts a sign, so a text such as "1-23" would pass as the groups "-23" and "1"; the
    // prefix tests reject it.
    if (!ok || group.startsWith(QLatin1Char('+')) || group.startsWith(QLatin1Char('-')))
      throw EQorException(QStringLiteral("\"%1\" не е цяло число").arg(group));
    if (value == 0)
      continue;
    // The scale words end at trillions. The test comes after the zero check, so leading zeros
    // beyond that length do no harm, while a digit other than zero there raises.
    if (groupIndex >= 5)
      throw EQorException(QStringLiteral("\"%1\" не е цяло число").arg(text));
    // The scale words carry their own blanks: "five" and "one" with " million " join into "one
    // million five".
    result.prepend(NummberInWords1_999(value) + QLatin1String(scalesEN[groupIndex]));
  }
  return capitalised(prefix + result);
}

// The text is split at the point and never read as a double, so the 2^53 limit of InWords does not
// apply.
QString InWordsEN(const QString& amount, const QString& unitWord, const QString& fractionWord, bool omitFraction)
{
  using namespace Internal::GlobalUNumbers;
  const qsizetype point = amount.indexOf(QLatin1Char('.'));
  const QString integerText = point < 0 ? amount : amount.left(point);
  const QString fraction = point < 0 ? QStringLiteral("00") : amount.mid(point + 1);
  QString tail;
  if (!unitWord.isEmpty())
    tail = unitWord;
  else if (!omitFraction)
    tail = QStringLiteral(" and ");
  if (!omitFraction)
    tail += fractionDigits(fraction) + fractionWord;
  // The tail gets its own capital. A tail that begins with a blank, like " and ", is unchanged:
  // "12.5" without a unit word and with " c" gives "Twelve and 50 c".
  return IntToWordsEN(integerText) + capitalised(tail);
}
