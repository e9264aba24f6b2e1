/*
 * Validates personal, company and bank account numbers by shape and check digits, and reads birth
 * date and sex out of an EGN. The Correct functions answer false for text that fails, while the
 * two getters throw EQorException. They share small helpers that index into the text unchecked, so
 * length and digits have to be tested before a helper reads a value. The getters do not verify the
 * check digit.
 */
#include "GlobalUIdentifiers.h"

#include "QorException.h"

namespace Internal::GlobalUIdentifiers {

// ISO 13616 shape: two capital letters, two check digits, then 11 to 30
// capital letters or digits.
bool ibanShape(const QString& text)
{
  if (text.size() < 15 || text.size() > 34)
    return false;
  const auto upper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
  const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
  if (!upper(text.at(0)) || !upper(text.at(1)) || !digit(text.at(2)) || !digit(text.at(3)))
    return false;
  for (qsizetype i = 4; i < text.size(); ++i)
    if (!upper(text.at(i)) && !digit(text.at(i)))
      return false;
  return true;
}

// True for an empty text, so callers test the size as well. Only ASCII digits pass, which digit()
// relies on when it subtracts '0'.
bool allDigits(const QString& text)
{
  for (const QChar ch : text)
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
      return false;
  return true;
}

int digit(const QString& text, int position)
{
  return text.at(position).unicode() - '0';
}

// The date of birth of a 10-digit text; invalid when impossible.
QDate birthDate(const QString& egn)
{
  // Only the first six digits are read, so GetBirthDayByEGN can pass just those.
  const int year = digit(egn, 0) * 10 + digit(egn, 1);
  int month = digit(egn, 2) * 10 + digit(egn, 3);
  const int day = digit(egn, 4) * 10 + digit(egn, 5);
  int century = 1900;
  // The month carries the century: 42 gives February 20xx, 23 gives March 18xx, 1 to 12 stay in
  // 19xx. Testing above 40 first keeps 42 from being taken as 22.
  if (month > 40) {
    century = 2000;
    month -= 40;
  } else if (month > 20) {
    century = 1800;
    month -= 20;
  }
  return QDate(century + year, month, day);
}

} // namespace Internal::GlobalUIdentifiers

QString TrimIdentifierBlanks(const QString& text)
{
  // QString::trimmed removes exactly the Unicode white space (the space, tab,
  // line breaks, no-break and typographic spaces), never other controls.
  return text.trimmed();
}

bool CorrectEGN(const QString& text)
{
  using namespace Internal::GlobalUIdentifiers;
  const QString egn = TrimIdentifierBlanks(text);
  if (egn.size() != 10 || !allDigits(egn) || !birthDate(egn).isValid())
    return false;
  static const int weights[9] = {2, 4, 8, 5, 10, 9, 7, 3, 6};
  int sum = 0;
  for (int i = 0; i < 9; ++i)
    sum += digit(egn, i) * weights[i];
  // A remainder of 10 has no single digit and counts as 0.
  return digit(egn, 9) == sum % 11 % 10;
}

bool CorrectPIN(const QString& text)
{
  using namespace Internal::GlobalUIdentifiers;
  if (text.size() != 10 || !allDigits(text))
    return false;
  static const int weights[9] = {21, 19, 17, 13, 11, 9, 7, 3, 1};
  int sum = 0;
  for (int i = 0; i < 9; ++i)
    sum += digit(text, i) * weights[i];
  return digit(text, 9) == sum % 10;
}

bool CorrectBULSTAT(const QString& text)
{
  using namespace Internal::GlobalUIdentifiers;
  const QString number = TrimIdentifierBlanks(text);
  if ((number.size() != 9 && number.size() != 13) || !allDigits(number))
    return false;
  int a = 0;
  for (int i = 0; i < 8; ++i)
    a += (i + 1) * digit(number, i);
  a %= 11;
  // A remainder of 10 triggers a second pass with weights 3 to 10 instead of 1 to 8; if that gives
  // 10 again, the check digit is 0.
  if (a == 10) {
    a = 0;
    for (int i = 0; i < 8; ++i)
      a += (i + 3) * digit(number, i);
    a %= 11;
  }
  return digit(number, 8) == a % 10;
}

bool CorrectIBAN(const QString& text)
{
  if (!Internal::GlobalUIdentifiers::ibanShape(text))
    return false;
  const QString moved = text.mid(4) + text.left(4);
  int remainder = 0;
  // Taking the remainder after every digit keeps the value below 970, where the whole number would
  // overflow an int.
  auto addDigit = [&](int d) { remainder = (remainder * 10 + d) % 97; };
  for (const QChar ch : moved) {
    if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) {
      // A letter counts as two decimal digits, A as 10 up to Z as 35, so B feeds 1 and then 1.
      const int number = ch.unicode() - 'A' + 10;
      addDigit(number / 10);
      addDigit(number % 10);
    } else if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
      addDigit(ch.unicode() - '0');
    } else {
      return false;
    }
  }
  return remainder == 1;
}

int GetSexIDByEGN(const QString& egn)
{
  if (egn.size() < 9 || egn.at(8) < QLatin1Char('0') || egn.at(8) > QLatin1Char('9'))
    throw EQorException(QStringLiteral("\"%1\" не е валидно ЕГН").arg(egn));
  // The ninth digit's parity decides: 0 for even, 1 for odd.
  return Internal::GlobalUIdentifiers::digit(egn, 8) % 2;
}

QDate GetBirthDayByEGN(const QString& egn)
{
  using namespace Internal::GlobalUIdentifiers;
  // The text is not trimmed here, so a leading blank makes it throw.
  const QString head = egn.left(6);
  if (head.size() != 6 || !allDigits(head))
    throw EQorException(QStringLiteral("\"%1\" не е валидно ЕГН").arg(egn));
  const QDate date = birthDate(head);
  if (!date.isValid())
    throw EQorException(QStringLiteral("\"%1\" не съдържа валидна дата на раждане").arg(egn));
  return date;
}
