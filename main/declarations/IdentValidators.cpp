/*
 * Checks identifiers by shape, date and weighted check digit, compares amounts, cuts up
 * comma-separated lines and converts Cyrillic bytes. The identifier checks trim first and test
 * length and digits before they read single characters, since digit() needs both settled. IBAN and
 * code page work is passed on to shared functions.
 */
#include "IdentValidators.h"

#include "GlobalUIdentifiers.h"
#include "GlobalUText.h"

#include <QDate>

#include <cmath>

namespace Internal::IdentValidators {

// Empty text passes, so callers test the length first. Just '0' to '9' count, which is what
// digit() can subtract from.
bool allDigits(const QString& text)
{
  for (QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      return false;
    }
  }
  return true;
}

int digit(const QString& text, int i) { return text.at(i).unicode() - '0'; }

bool egnRule(const QString& t)
{
  if (t.size() != 10 || !allDigits(t)) {
    return false;
  }
  const int yy = digit(t, 0) * 10 + digit(t, 1);
  int mm = digit(t, 2) * 10 + digit(t, 3);
  const int dd = digit(t, 4) * 10 + digit(t, 5);
  int year = 1900 + yy;
  // The month carries the century: 45 with year 05 is May 2005, 25 is May 1805. 40 is tested first
  // because such months also exceed 20.
  if (mm > 40) {
    mm -= 40;
    year = 2000 + yy;
  } else if (mm > 20) {
    mm -= 20;
    year = 1800 + yy;
  }
  if (!QDate::isValid(year, mm, dd)) {
    return false;
  }
  static const int weights[9] = {2, 4, 8, 5, 10, 9, 7, 3, 6};
  int sum = 0;
  for (int i = 0; i < 9; ++i) {
    sum += digit(t, i) * weights[i];
  }
  int check = sum % 11;
  if (check == 10) {
    check = 0;
  }
  return digit(t, 9) == check;
}

} // namespace Internal::IdentValidators

bool CheckEGN(const QString& text) { return Internal::IdentValidators::egnRule(TrimIdentifierBlanks(text.left(20))); }

bool IsValidEGN(const QString& text) { return Internal::IdentValidators::egnRule(TrimIdentifierBlanks(text)); }

bool CheckBulstat(const QString& text)
{
  using namespace Internal::IdentValidators;
  const QString t = TrimIdentifierBlanks(text);
  if ((t.size() != 9 && t.size() != 13) || !allDigits(t)) {
    return false;
  }
  int sum = 0;
  for (int i = 0; i < 8; ++i) {
    sum += digit(t, i) * (i + 1);
  }
  int r = sum % 11;
  // Remainder 10 is no digit, so the sum is made again with weights 3 to 10 in place of 1 to 8. If
  // that gives 10 too, the check digit is 0.
  if (r == 10) {
    sum = 0;
    for (int i = 0; i < 8; ++i) {
      sum += digit(t, i) * (i + 3);
    }
    r = sum % 11;
  }
  r %= 10;
  return digit(t, 8) == r;
}

// The same rule as Corvex's check: ISO 13616 shape and remainder 1.
bool CheckIBAN(const QString& text) { return CorrectIBAN(text); }

bool FloatEqual(double a, double b) { return std::fabs(b - a) < 0.0000001; }

void TakeCsvField(QString& line, QString& field)
{
  field.clear();
  bool inQuotes = false;
  qsizetype i = 0;
  // From "a,b",c the field is "a,b" with its quotes, and c stays in the line.
  while (i < line.size() && !(line.at(i) == QLatin1Char(',') && !inQuotes)) {
    if (line.at(i) == QLatin1Char('"')) {
      inQuotes = !inQuotes;
    }
    ++i;
  }
  field = line.left(i);
  if (i < line.size()) {
    ++i; // the comma that ended the field
  }
  line.remove(0, i);
}

void StripLeadingZeros(QString& text)
{
  qsizetype n = 0;
  while (n < text.size() && text.at(n) == QLatin1Char('0')) {
    ++n;
  }
  text.remove(0, n);
}

void WinToDos(QByteArray& text) { text = WindowsCyrillicToDosCyrillic(text); }

void DosToWin(QByteArray& text) { text = DosCyrillicToWindowsCyrillic(text); }
