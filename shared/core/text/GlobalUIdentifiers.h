#pragma once
// Checks and decoders of Bulgarian identifiers met in declarations: the
// personal number of a citizen (EGN), of a foreigner (PIN), the company
// registration number (BULSTAT) and the check digits of a bank account
// number in IBAN form. The checks are pure functions of the text and return
// false for any malformed input; only the two EGN decoders raise.

#include "corvex_global.h"

#include <QDate>
#include <QString>

// 10 digits after trimming blanks, a real date of birth (the month carries
// the century: +20 for the 1800s, +40 for the 2000s) and the check digit.
CORVEX_EXPORT bool CorrectEGN(const QString& text);
// Exactly 10 digits (no trimming) and the check digit.
CORVEX_EXPORT bool CorrectPIN(const QString& text);
// 9 or 13 digits after trimming blanks and the check digit of the first nine.
CORVEX_EXPORT bool CorrectBULSTAT(const QString& text);
// The ISO 13616 check of the text as written (upper-case letters, no blanks);
// no check of length or country.
CORVEX_EXPORT bool CorrectIBAN(const QString& text);

// The ninth digit modulo 2: 0 (even) a man, 1 (odd) a woman. Raises
// EQorException when the ninth character is not a digit.
CORVEX_EXPORT int GetSexIDByEGN(const QString& egn);
// The date of birth coded in a valid EGN. Raises EQorException for a text
// that is not digits or an impossible date.
CORVEX_EXPORT QDate GetBirthDayByEGN(const QString& egn);
