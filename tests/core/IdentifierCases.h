#pragma once
// Cases shared by the tests of both identifier units (Corvex and the main
// program): what counts as a blank around an identifier and which texts are
// IBANs, so the two units are held to one rule.

#include <QString>

#include <vector>

namespace IdentifierCases {

struct Wrapped {
  const char* name;
  QString text;
  bool valid;
};

// A valid number with one character before or after it: the space and
// Unicode white space (tab, line break, no-break space, em space) are blanks
// and trimmed; control characters and other letters are not.
inline std::vector<Wrapped> around(const QString& number)
{
  struct Ch {
    const char* name;
    QChar ch;
    bool blank;
  };
  const Ch chars[] = {
      {"Space", QChar(0x20), true},          {"Tab", QChar(0x09), true},
      {"LineFeed", QChar(0x0A), true},       {"NoBreakSpace", QChar(0xA0), true},
      {"EmSpace", QChar(0x2003), true},      {"Nul", QChar(0x00), false},
      {"StartOfHeading", QChar(0x01), false}, {"Escape", QChar(0x1B), false},
      {"Delete", QChar(0x7F), false},        {"Letter", QLatin1Char('A'), false},
  };
  std::vector<Wrapped> cases;
  for (const Ch& c : chars) {
    cases.push_back({c.name, QString(c.ch) + number, c.blank});
    cases.push_back({c.name, number + QString(c.ch), c.blank});
  }
  cases.push_back({"Bare", number, true});
  return cases;
}

inline const char* const kValidEgn = "7523169263";
inline const char* const kValidBulstat = "175074752";

struct Iban {
  const char* name;
  const char* text;
  bool valid;
};

// ISO 13616 shape (two capital letters, two check digits, 11 to 30 capital
// letters or digits) and the remainder 1.
inline const std::vector<Iban>& ibans()
{
  static const std::vector<Iban> cases = {
      {"Bulgarian", "BG80BNBG96611020345678", true},
      {"British", "GB82WEST12345698765432", true},
      {"ShortestShape", "NO9386011117947", true},
      {"WrongCheck", "BG81BNBG96611020345678", false},
      {"LowerCase", "bg80bnbg96611020345678", false},
      {"InnerBlanks", "BG80 BNBG 9661 1020 3456 78", false},
      {"LeadingBlank", " BG80BNBG96611020345678", false},
      {"Empty", "", false},
      {"One", "1", false},
      {"ZeroOne", "01", false},
      {"NinetyEight", "98", false},
      {"LettersThenDigits", "XX86123456", false},
      {"TooShort", "GB82WEST1234", false},
      {"DigitsForCountry", "1282WEST12345698765432", false},
      {"LettersForCheckDigits", "GBXXWEST12345698765432", false},
      {"LongestShape", "GB38ABCD11111111111111111111111111", true},
      {"FourteenCharactersWithRightRemainder", "GB89ABCD111111", false},
      {"ThirtyFiveCharactersWithRightRemainder", "GB94ABCD111111111111111111111111111", false},
  };
  return cases;
}

} // namespace IdentifierCases
