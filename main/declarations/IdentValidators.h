#pragma once
// Validators of the Bulgarian personal number (EGN), the register number of
// legal persons (BULSTAT) and bank account numbers (IBAN); the tolerant
// comparison of amounts; two text helpers of the comma-separated agency lines;
// and the conversion between code page 1251 and the DOS page of the agency
// files. None of them touches data or shows anything.

#include <QByteArray>
#include <QString>

// A valid EGN: the first 20 characters, trimmed, are 10 digits forming a real
// birth date (month +20 for the 1800s, +40 for the 2000s) and the check digit.
bool CheckEGN(const QString& text);
// The same rule on the whole trimmed text.
bool IsValidEGN(const QString& text);
// A valid BULSTAT: 9 or 13 digits after trimming, the ninth being the check digit.
bool CheckBulstat(const QString& text);
// An IBAN as written (no trimming): ISO 13616 shape and the modulo 97 check
// (the same rule as Corvex's CorrectIBAN).
bool CheckIBAN(const QString& text);
// |b - a| < 0.0000001.
bool FloatEqual(double a, double b);

// Takes the first comma-separated field off the line (quotes kept, a comma
// between quotes belongs to the field) and removes the comma after it.
void TakeCsvField(QString& line, QString& field);
// Removes leading '0' characters ("0" becomes empty).
void StripLeadingZeros(QString& text);

// Code page 1251 to the agency's DOS page, byte by byte: 192-255 (А-я) go to
// 128-191, 185 (№) to 213; every other byte stays. In place; the same rule as
// WindowsCyrillicToDosCyrillic (GlobalUText.h), which does the work.
void WinToDos(QByteArray& text);
// The inverse: 128-191 go to 192-255 and 213 to 185 (DosCyrillicToWindowsCyrillic).
void DosToWin(QByteArray& text);
