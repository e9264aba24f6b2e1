#include "GlobalUFormat.h"

#include "GlobalConstantsU.h"
#include "GlobalUNumbers.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

const QChar ThousandSeparatorQor = QLatin1Char(' ');

namespace Internal::GlobalUFormat {

// The significant decimal digits of a positive finite value: value =
// 0.<digits> x 10^exponent, digits without trailing zeros.
struct DecimalDigits {
  QString digits;
  int exponent = 0;
};

DecimalDigits significantDigits(double positive, int significant)
{
  const QString text = QString::number(positive, 'e', significant - 1); // "d.ddde+XX"
  const qsizetype ePos = text.indexOf(QLatin1Char('e'));
  DecimalDigits result;
  result.digits = text.left(ePos).remove(QLatin1Char('.'));
  result.exponent = text.mid(ePos + 1).toInt() + 1;
  while (result.digits.size() > 1 && result.digits.endsWith(QLatin1Char('0')))
    result.digits.chop(1);
  return result;
}

// Splits a format at ";" outside quoted text.
QStringList splitSections(const QString& format)
{
  QStringList sections;
  QString current;
  QChar quote;
  for (const QChar ch : format) {
    if (!quote.isNull()) {
      if (ch == quote)
        quote = QChar();
    } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
      quote = ch;
    } else if (ch == QLatin1Char(';')) {
      sections << current;
      current.clear();
      continue;
    }
    current += ch;
  }
  sections << current;
  return sections;
}

enum class TokenKind { Literal, Digit, Point, Exponent };

struct Token {
  TokenKind kind = TokenKind::Literal;
  QString text;        // literal text; for Exponent the "E" or "e"
  bool zero = false;   // Digit: "0" rather than "#"
  bool plus = false;   // Exponent: "E+" rather than "E-"
  int minDigits = 0;   // Exponent: digits written at least
};

struct Layout {
  std::vector<Token> tokens;
  int intPlaces = 0;   // digit placeholders before the point
  int minInt = 0;      // of them, from the first "0" on
  int fracPlaces = 0;  // digit placeholders after the point
  int minFrac = 0;     // up to and including the last "0" after the point
  bool thousands = false;
  bool scientific = false;
};

Layout parseSection(const QString& section)
{
  Layout layout;
  bool afterPoint = false;
  int firstZeroInt = -1;
  const qsizetype n = section.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar ch = section.at(i);
    Token token;
    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
      qsizetype end = section.indexOf(ch, i + 1);
      if (end < 0)
        end = n;
      token.text = section.mid(i + 1, end - i - 1);
      i = end;
    } else if ((ch == QLatin1Char('0') || ch == QLatin1Char('#')) && !layout.scientific) {
      token.kind = TokenKind::Digit;
      token.zero = ch == QLatin1Char('0');
      if (afterPoint) {
        ++layout.fracPlaces;
        if (token.zero)
          layout.minFrac = layout.fracPlaces;
      } else {
        if (token.zero && firstZeroInt < 0)
          firstZeroInt = layout.intPlaces;
        ++layout.intPlaces;
      }
    } else if (ch == QLatin1Char('.') && !afterPoint && !layout.scientific) {
      token.kind = TokenKind::Point;
      afterPoint = true;
    } else if (ch == QLatin1Char(',') && !layout.scientific) {
      if (!afterPoint)
        layout.thousands = true;
      continue;
    } else if ((ch == QLatin1Char('E') || ch == QLatin1Char('e')) && i + 1 < n &&
               (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-')) &&
               !layout.scientific) {
      token.kind = TokenKind::Exponent;
      token.text = ch;
      token.plus = section.at(i + 1) == QLatin1Char('+');
      i += 2;
      while (i < n && section.at(i) == QLatin1Char('0') && token.minDigits < 4) {
        ++token.minDigits;
        ++i;
      }
      --i;
      layout.scientific = true;
    } else {
      token.text = ch;
    }
    layout.tokens.push_back(token);
  }
  layout.minInt = firstZeroInt < 0 ? 0 : layout.intPlaces - firstZeroInt;
  return layout;
}

// The digits of a positive value under the layout, rounded half away from zero.
// The digit runs live on the stack (a format asks for more than 32 digits
// only with that many placeholders, and then they move to the heap).
using DigitRun = QVarLengthArray<QChar, 32>;

// Removes leading zeros while more than keep digits are left.
void stripLeadingZeros(DigitRun& run, qsizetype keep)
{
  qsizetype zeros = 0;
  while (run.size() - zeros > keep && run.at(zeros) == QLatin1Char('0'))
    ++zeros;
  run.erase(run.cbegin(), run.cbegin() + zeros);
}

struct Digits {
  DigitRun intDigits;
  DigitRun fracDigits;
  int exponent = 0;
  bool zero = true;
};

// 10^n; the exact powers of ten a double holds come from a table (the same
// values std::pow gives, without its cost on every formatted value).
double powerOfTen(int n)
{
  static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return n >= 0 && n <= 22 ? exact[n] : std::pow(10.0, n);
}

void splitScaled(double scaled, int decimals, Digits& out)
{
  // The decimal digits of the whole number scaled: below 10^18 it is an
  // exact integer of 64 bits, written without the locale machinery.
  char16_t buffer[24];
  const char16_t* first = nullptr;
  QString longer;
  if (scaled >= 0 && scaled < 1e18) {
    char16_t* p = std::end(buffer);
    auto n = static_cast<unsigned long long>(scaled);
    do {
      *--p = char16_t(u'0' + n % 10);
      n /= 10;
    } while (n != 0);
    first = p;
  } else {
    longer = QString::number(scaled, 'f', 0);
    first = reinterpret_cast<const char16_t*>(longer.constData());
  }
  const qsizetype size = longer.isNull() ? std::end(buffer) - first : longer.size();
  const QStringView all(first, size);
  // Zeros before the digits leave at least one digit before the decimals.
  const qsizetype pad = size <= decimals ? decimals + 1 - size : 0;
  const auto padded = [&](qsizetype j) { return j < pad ? QLatin1Char('0') : all.at(j - pad); };
  const qsizetype intSize = pad + size - decimals;
  out.intDigits.resize(intSize);
  QChar* intOut = out.intDigits.data();
  for (qsizetype j = 0; j < intSize; ++j)
    intOut[j] = padded(j);
  out.fracDigits.resize(decimals);
  QChar* fracOut = out.fracDigits.data();
  for (qsizetype j = 0; j < decimals; ++j)
    fracOut[j] = padded(intSize + j);
  out.zero = scaled == 0;
}

Digits digitsFor(double positive, const Layout& layout)
{
  Digits digits;
  const int decimals = layout.fracPlaces;
  if (!layout.scientific) {
    splitScaled(RoundHalfAwayFromZero(positive * powerOfTen(decimals)), decimals, digits);
    // Every leading zero goes; those the layout wants come back below.
    stripLeadingZeros(digits.intDigits, layout.minInt);
  } else {
    const int places = std::max(1, layout.intPlaces);
    if (positive > 0) {
      int exponent = static_cast<int>(std::floor(std::log10(positive))) - (places - 1);
      const double upper = std::pow(10.0, places + decimals);
      const double lower = std::pow(10.0, places - 1 + decimals);
      double scaled = RoundHalfAwayFromZero(positive / std::pow(10.0, exponent) * std::pow(10.0, decimals));
      if (scaled >= upper) {
        ++exponent;
        scaled = RoundHalfAwayFromZero(positive / std::pow(10.0, exponent) * std::pow(10.0, decimals));
      } else if (scaled < lower) {
        --exponent;
        scaled = RoundHalfAwayFromZero(positive / std::pow(10.0, exponent) * std::pow(10.0, decimals));
      }
      splitScaled(scaled, decimals, digits);
      digits.exponent = exponent;
    } else {
      splitScaled(0, decimals, digits);
    }
    stripLeadingZeros(digits.intDigits, layout.minInt);
  }
  if (digits.intDigits.size() < layout.minInt)
    digits.intDigits.insert(digits.intDigits.cbegin(), layout.minInt - digits.intDigits.size(), QLatin1Char('0'));
  while (digits.fracDigits.size() > layout.minFrac && digits.fracDigits.last() == QLatin1Char('0'))
    digits.fracDigits.removeLast();
  return digits;
}

// The characters of a formatted value gathered on the stack, made a string
// once at the end.
struct RenderBuffer {
  QVarLengthArray<QChar, 64> chars;
  RenderBuffer& operator+=(QChar c)
  {
    chars.append(c);
    return *this;
  }
  RenderBuffer& operator+=(const QString& text)
  {
    chars.append(text.constData(), text.size());
    return *this;
  }
};

QString render(const Layout& layout, const Digits& digits, bool minus)
{
  RenderBuffer out;
  bool minusPending = minus;
  const qsizetype count = digits.intDigits.size();
  auto writeMinus = [&]() {
    if (minusPending)
      out += QLatin1Char('-');
    minusPending = false;
  };
  // Writes the integer digit that stands r places from the right.
  auto writeIntDigit = [&](qsizetype r) {
    out += digits.intDigits.at(count - 1 - r);
    if (layout.thousands && r > 0 && r % 3 == 0)
      out += ThousandSeparatorQor;
  };
  // Without integer placeholders the integer digits go before the point.
  bool intWritten = layout.intPlaces > 0;
  auto writeIntegerOnce = [&]() {
    if (intWritten)
      return;
    for (qsizetype k = count - 1; k >= 0; --k)
      writeIntDigit(k);
    intWritten = true;
  };
  int intIndex = 0;
  int fracIndex = 0;
  for (const Token& token : layout.tokens) {
    switch (token.kind) {
    case TokenKind::Literal:
      out += token.text;
      break;
    case TokenKind::Digit:
      writeMinus();
      if (intIndex < layout.intPlaces) {
        const qsizetype r = layout.intPlaces - 1 - intIndex;
        if (intIndex == 0) {
          for (qsizetype k = count - 1; k >= r; --k)
            writeIntDigit(k);
        } else if (r < count) {
          writeIntDigit(r);
        }
        ++intIndex;
      } else {
        writeIntegerOnce();
        if (fracIndex < digits.fracDigits.size())
          out += digits.fracDigits.at(fracIndex);
        ++fracIndex;
      }
      break;
    case TokenKind::Point:
      writeMinus();
      writeIntegerOnce();
      intIndex = layout.intPlaces;
      if (!digits.fracDigits.isEmpty())
        out += QLatin1Char('.');
      break;
    case TokenKind::Exponent: {
      const int exponent = digits.exponent;
      QString number = QString::number(std::abs(exponent));
      if (number.size() < token.minDigits)
        number = QString(token.minDigits - number.size(), QLatin1Char('0')) + number;
      out += token.text;
      if (exponent < 0)
        out += QLatin1Char('-');
      else if (token.plus)
        out += QLatin1Char('+');
      out += number;
      break;
    }
    }
  }
  return out.chars.isEmpty() ? QString() : QString(out.chars.constData(), out.chars.size());
}

// n with zeros in front to width digits, as QString::arg(n, width, 10, '0')
// writes it, appended to out without a text of its own (a report formats a
// date in every row).
void appendPadded(QString& out, int n, int width)
{
  if (n < 0) {
    out += QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    return;
  }
  char16_t digits[16];
  int count = 0;
  do {
    digits[count++] = char16_t(u'0' + n % 10);
    n /= 10;
  } while (n > 0);
  for (int i = count; i < width; ++i)
    out += QLatin1Char('0');
  while (count > 0)
    out += QChar(digits[--count]);
}

QString twoDigits(int n)
{
  QString out;
  appendPadded(out, n, 2);
  return out;
}

QString shortDate(const QDate& date)
{
  return QStringLiteral("%1.%2.%3").arg(twoDigits(date.day()), twoDigits(date.month())).arg(date.year(), 4, 10,
                                                                                              QLatin1Char('0'));
}

QString longTime(const QTime& time)
{
  return QStringLiteral("%1:%2:%3").arg(twoDigits(time.hour()), twoDigits(time.minute()), twoDigits(time.second()));
}

// Length of the run of the letter (either case) at position i, at most max.
int runLength(const QString& format, qsizetype i, QChar letter, int max)
{
  int length = 0;
  while (i + length < format.size() && length < max && format.at(i + length).toLower() == letter)
    ++length;
  return length;
}

bool startsWithAt(const QString& format, qsizetype i, QLatin1String text)
{
  // An ASCII first letter that differs from the text's in either case
  // decides most positions (a format is read for every value it writes)
  // before the whole text is compared.
  const auto folded = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  if (i < format.size() && !text.isEmpty() && format.at(i).unicode() < 0x80 &&
      folded(format.at(i).unicode()) != folded(text.front().unicode()))
    return false;
  return QStringView(format).mid(i, text.size()).compare(text, Qt::CaseInsensitive) == 0;
}

bool usesTwelveHours(const QString& format)
{
  QChar quote;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar ch = format.at(i);
    if (!quote.isNull()) {
      if (ch == quote)
        quote = QChar();
    } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
      quote = ch;
    } else if (startsWithAt(format, i, QLatin1String("am/pm")) || startsWithAt(format, i, QLatin1String("a/p"))) {
      return true;
    }
  }
  return false;
}

// A number format's sections, each parsed once: reports and prints format
// the same few formats for every row.
struct ParsedFormat {
  QStringList sections;
  std::vector<Layout> layouts;
};

const ParsedFormat& parsedFormat(const QString& format)
{
  thread_local QHash<QString, ParsedFormat> parsed;
  // The format used last (a column formats all its values with one) is
  // compared before the table is searched; it points into the table and is
  // replaced whenever the table changes.
  thread_local const QString* lastKey = nullptr;
  thread_local const ParsedFormat* last = nullptr;
  if (last && *lastKey == format)
    return *last;
  auto found = parsed.constFind(format);
  if (found == parsed.constEnd()) {
    if (parsed.size() >= 64)
      parsed.clear();
    ParsedFormat p;
    p.sections = splitSections(format);
    for (const QString& section : std::as_const(p.sections))
      p.layouts.push_back(parseSection(section));
    // The key owns its characters: a format may be a literal of a library that
    // is unloaded while the cache lives on.
    found = parsed.insert(QString(format.constData(), format.size()), std::move(p));
  }
  lastKey = &found.key();
  last = &found.value();
  return *last;
}

} // namespace Internal::GlobalUFormat

QString FloatToStrQor(double value)
{
  if (std::isnan(value))
    return QStringLiteral("NAN");
  if (std::isinf(value))
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (value == 0)
    return QStringLiteral("0");
  const double positive = std::fabs(value);
  const auto decimal = Internal::GlobalUFormat::significantDigits(positive, 15);
  const QString& digits = decimal.digits;
  QString text = value < 0 ? QStringLiteral("-") : QString();
  if (decimal.exponent > 15 || positive < 1e-5) {
    text += digits.left(1);
    if (digits.size() > 1)
      text += QLatin1Char('.') + digits.mid(1);
    text += QLatin1Char('E') + QString::number(decimal.exponent - 1);
  } else if (decimal.exponent <= 0) {
    text += QStringLiteral("0.") + QString(-decimal.exponent, QLatin1Char('0')) + digits;
  } else if (digits.size() <= decimal.exponent) {
    text += digits + QString(decimal.exponent - digits.size(), QLatin1Char('0'));
  } else {
    text += digits.left(decimal.exponent) + QLatin1Char('.') + digits.mid(decimal.exponent);
  }
  return text;
}

double StrToFloatQor(const QString& text, bool* ok)
{
  // Made once per thread: a locale given its own options is a copy of its
  // shared data, which cost more than reading the number.
  thread_local const QLocale c = [] {
    QLocale l = QLocale::c();
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    return l;
  }();
  bool read = false;
  double value = c.toDouble(text.trimmed(), &read);
  if (read && !std::isfinite(value)) { // "inf" and "nan" are not amounts
    read = false;
    value = 0;
  }
  if (ok)
    *ok = read;
  return value;
}

QString TypedNumberText(const QString& text)
{
  static const QRegularExpression grouped(
      QStringLiteral("^([+-]?)(\\d{1,3}(?:[ \\x{00A0}\\x{202F}]\\d{3})+)([.,]\\d*)?$"));
  QString t = text.trimmed();
  const QRegularExpressionMatch m = grouped.match(t);
  if (m.hasMatch()) {
    QString digits = m.captured(2);
    digits.removeIf([](QChar c) { return c.isSpace(); });
    t = m.captured(1) + digits + m.captured(3);
  }
  if (!t.contains(QLatin1Char('.')) && t.count(QLatin1Char(',')) == 1)
    t.replace(QLatin1Char(','), QLatin1Char('.'));
  return t;
}

QString FormatFloat(const QString& format, double value)
{
  using namespace Internal::GlobalUFormat;
  if (format.isEmpty() || !std::isfinite(value) || std::fabs(value) >= 1e18)
    return FloatToStrQor(value);
  const ParsedFormat& parsed = parsedFormat(format);
  const QStringList& sections = parsed.sections;
  const bool negative = value < 0;
  bool minus = negative;
  const Layout* layout = &parsed.layouts[0];
  if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
    layout = &parsed.layouts[1];
    minus = false;
  }
  Digits digits = digitsFor(std::fabs(value), *layout);
  if (digits.zero) {
    // A value that rounds to zero is written as zero: by the zero section when
    // there is one, otherwise by the first section, without a minus sign.
    minus = false;
    if (sections.size() > 2 && !sections.at(2).isEmpty()) {
      layout = &parsed.layouts[2];
      digits = digitsFor(0, *layout);
    } else if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
      const Layout& first = parsed.layouts[0];
      const Digits firstDigits = digitsFor(std::fabs(value), first);
      if (firstDigits.zero) {
        layout = &first;
        digits = firstDigits;
      }
    }
  }
  return render(*layout, digits, minus);
}

QString FormatDateTime(const QString& format, const QDateTime& value)
{
  if (!value.isValid())
    return QString();
  return FormatDateTime(format, value.date(), value.time());
}

QString FormatDateTime(const QString& format, QDate date, QTime time)
{
  using namespace Internal::GlobalUFormat;
  if (!date.isValid())
    return QString();
  if (!time.isValid())
    time = QTime(0, 0);
  const QString fmt = format.isEmpty() ? QStringLiteral("c") : format;
  const bool twelve = usesTwelveHours(fmt);
  // The date's parts found once (each of QDate's own finds them all again).
  int year = 0;
  int month = 0;
  int day = 0;
  date.getDate(&year, &month, &day);
  static const QLocale bulgarian(QLocale::Bulgarian, QLocale::Bulgaria);
  QString out;
  out.reserve(fmt.size());
  bool afterHour = false;
  for (qsizetype i = 0; i < fmt.size();) {
    const QChar ch = fmt.at(i);
    const QChar lower = ch.toLower();
    bool hour = false;
    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
      qsizetype end = fmt.indexOf(ch, i + 1);
      if (end < 0)
        end = fmt.size();
      out += fmt.mid(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (startsWithAt(fmt, i, QLatin1String("am/pm"))) {
      const bool pm = time.hour() >= 12;
      out += ch.isLower() ? (pm ? QStringLiteral("pm") : QStringLiteral("am"))
                          : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
      i += 5;
    } else if (startsWithAt(fmt, i, QLatin1String("a/p"))) {
      const bool pm = time.hour() >= 12;
      out += ch.isLower() ? (pm ? QStringLiteral("p") : QStringLiteral("a"))
                          : (pm ? QStringLiteral("P") : QStringLiteral("A"));
      i += 3;
    } else if (lower == QLatin1Char('c')) {
      out += shortDate(date);
      if (time != QTime(0, 0))
        out += QLatin1Char(' ') + longTime(time);
      i += 1;
    } else if (lower == QLatin1Char('d')) {
      const int n = runLength(fmt, i, QLatin1Char('d'), 6);
      switch (n) {
      case 1: out += QString::number(day); break;
      case 2: appendPadded(out, day, 2); break;
      case 3: out += bulgarian.dayName(date.dayOfWeek(), QLocale::ShortFormat); break;
      case 4: out += QorLongDayNames[date.dayOfWeek() % 7]; break;
      case 5: out += shortDate(date); break;
      default:
        out += QStringLiteral("%1 %2 %3").arg(day).arg(QorLongMonthNames[month - 1]).arg(year);
      }
      i += n;
    } else if (lower == QLatin1Char('m')) {
      const int n = runLength(fmt, i, QLatin1Char('m'), 4);
      if (afterHour && n <= 2)
        appendPadded(out, time.minute(), n);
      else if (n == 1)
        out += QString::number(month);
      else if (n == 2)
        appendPadded(out, month, 2);
      else if (n == 3)
        out += bulgarian.monthName(month, QLocale::ShortFormat);
      else
        out += QorLongMonthNames[month - 1];
      i += n;
    } else if (lower == QLatin1Char('y')) {
      const int n = runLength(fmt, i, QLatin1Char('y'), 64);
      appendPadded(out, n <= 2 ? year % 100 : year, n <= 2 ? 2 : 4);
      i += n;
    } else if (lower == QLatin1Char('h')) {
      const int n = runLength(fmt, i, QLatin1Char('h'), 2);
      int h = time.hour();
      if (twelve) {
        h %= 12;
        if (h == 0)
          h = 12;
      }
      appendPadded(out, h, n);
      hour = true;
      i += n;
    } else if (lower == QLatin1Char('n') || lower == QLatin1Char('s')) {
      const int n = runLength(fmt, i, lower, 2);
      const int part = lower == QLatin1Char('n') ? time.minute() : time.second();
      out += n == 1 ? QString::number(part) : twoDigits(part);
      i += n;
    } else if (lower == QLatin1Char('z')) {
      const int n = runLength(fmt, i, QLatin1Char('z'), 3);
      out += n == 1 ? QString::number(time.msec()) : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
      i += n;
    } else if (lower == QLatin1Char('t')) {
      const int n = runLength(fmt, i, QLatin1Char('t'), 2);
      out += n == 1 ? QStringLiteral("%1:%2").arg(twoDigits(time.hour()), twoDigits(time.minute())) : longTime(time);
      i += n;
    } else {
      if (ch == QLatin1Char('/'))
        out += QLatin1Char('.');
      else
        out += ch;
      i += 1;
      continue; // literals keep the hour context for "hh:mm"
    }
    afterHour = hour;
  }
  return out;
}

QString FormatDateTime(const QString& format, const QDate& value)
{
  return FormatDateTime(format, value, QTime(0, 0));
}

QString FloatToStrFixed(double value, int decimals)
{
  constexpr int kSignificant = 18;
  if (!std::isfinite(value))
    return FloatToStrQor(value);
  const int integerDigits = value == 0 ? 1 : std::max(1, int(std::floor(std::log10(std::fabs(value)))) + 1);
  if (integerDigits > kSignificant)
    return FloatToStrQor(value);
  decimals = std::max(decimals, 0);
  const int written = std::min(decimals, kSignificant - integerDigits);
  QString text = QString::number(value, 'f', written);
  if (decimals > written)
    text += (written == 0 ? QStringLiteral(".") : QString()) + QString(decimals - written, QLatin1Char('0'));
  return text;
}

QString LDisplayFormat(const QString& displayFormat, double value)
{
  const qsizetype dot = displayFormat.indexOf(QLatin1Char('.'));
  if (dot < 0)
    return QString::number(value, 'g', 15);
  return QString::number(value, 'f', int(displayFormat.size() - dot - 1)).trimmed();
}
