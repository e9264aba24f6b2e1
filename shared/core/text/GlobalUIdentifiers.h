#pragma once
// Checks and decoders of Bulgarian identifiers met in declarations: the
// personal number of a citizen (EGN), of a foreigner (PIN), the company
// registration number (BULSTAT) and the check digits of a bank account
// number in IBAN form. The checks are pure functions of the text and return
// false for any malformed input; only the two EGN decoders raise.

#include "corvex_global.h"

#include <QDate>
#include <QString>

// The text without leading and trailing blanks: the space and Unicode white
// space (tab, line breaks, no-break space...), never other control characters.
// Every identifier check that trims uses it, so all agree on what a blank is.
CORVEX_EXPORT QString TrimIdentifierBlanks(const QString& text);

// 10 digits after trimming blanks, a real date of birth (the month carries
// the century: +20 for the 1800s, +40 for the 2000s) and the check digit.
CORVEX_EXPORT bool CorrectEGN(const QString& text);
// Exactly 10 digits (no trimming) and the check digit.
CORVEX_EXPORT bool CorrectPIN(const QString& text);
// 9 or 13 digits after trimming blanks and the check digit of the first nine.
CORVEX_EXPORT bool CorrectBULSTAT(const QString& text);
// The text as written (no trimming) has the ISO 13616 shape: two capital
// letters, two check digits, then 11 to 30 capital letters or digits (15 to 34
// characters), and its check gives the remainder 1. The countries' own
// lengths are not checked.
CORVEX_EXPORT bool CorrectIBAN(const QString& text);

// The ninth digit modulo 2: 0 (even) a man, 1 (odd) a woman. Raises
// EQorException when the ninth character is not a digit.
CORVEX_EXPORT int GetSexIDByEGN(const QString& egn);
// The date of birth coded in a valid EGN. Raises EQorException for a text
// that is not digits or an impossible date.
CORVEX_EXPORT QDate GetBirthDayByEGN(const QString& egn);
