#pragma once
// Number and text helpers of the report library: the roundings by step and
// by display format, amounts in words, the DOS letters of the text outputs,
// indenting and spacing of text lines, the "$AppFolder$" token of stored
// paths, the temp folder, the text form of a font style, the summed-field
// test and the value prompt.
//
// Every rounding sends an exact half away from zero (RoundHalfAway,
// GlobalUNumbers.h).

#include "vaziruv_global.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class DataSet;
class QFont;

// 2047 blanks and 2047 "-": the text outputs cut their filling and their
// rules from these.
VAZIRUV_EXPORT const QString& FillSpaces();
VAZIRUV_EXPORT const QString& RuleDashes();

// RoundHalfAway(x / step) * step; x unchanged when that cannot be computed
// (a step of 0, a quotient beyond the integer range).
VAZIRUV_EXPORT double RoundToMultiple(double step, double x);
// RoundHalfAway(x * 10^n) / 10^n.
VAZIRUV_EXPORT double RoundToDecimals(int n, double x);
// Rounds to the step the format shows: "0.00" 0.01, "#,##0.000" 0.001, "0" 1
// (an empty format counts as "0.00"). A format whose part after the point
// does not read as a number rounds to two decimals.
VAZIRUV_EXPORT double RoundByDisplayFormat(const QString& format, double x);
// With its last character made "1", a format that reads as a number above 0
// is the step x is rounded to ("0.00" 0.01); any other format ("#,##0.00")
// leaves x unchanged.
VAZIRUV_EXPORT void RoundToFormatStep(double& x, const QString& format);

// The amount in Bulgarian words, then text1, the two digits of the fraction
// and text2, the first letter upper-cased: AmountToWords(21.07, " лв. и ",
// " ст.") == "Двадесет и един  лв. и 07 ст.". A negative amount starts with
// "Минус ".
VAZIRUV_EXPORT QString AmountToWords(double amount, const QString& text1, const QString& text2);

// The text in Windows-1251 with the letters moved to the DOS page (bytes
// above 191 lowered by 64); other bytes, "№" too, stay.
VAZIRUV_EXPORT QByteArray WinToDosLetters(const QString& text);

// Puts n blanks (at most 2047) before every line; n below 1 takes the call's
// TextIndent, and when that is below 1 too the lines stay as they are.
VAZIRUV_EXPORT void IndentLines(QStringList& lines, int n);
// Puts n empty lines between every two lines (nothing for n below 1).
VAZIRUV_EXPORT void InsertBlankLines(QStringList& lines, int n);

// The path (trimmed, made absolute and canonical) with the first occurrence
// of the program folder, ignoring case, replaced by "$AppFolder$".
VAZIRUV_EXPORT QString PathToAppFolder(const QString& path);
// The path (trimmed) with the first "$AppFolder$", ignoring case, replaced by
// the program folder.
VAZIRUV_EXPORT QString PathFromAppFolder(const QString& path);
// The folder of the running program, without a closing separator.
VAZIRUV_EXPORT QString ProgramFolder();
// The system's temporary folder, ending with a separator.
VAZIRUV_EXPORT QString GetTempDir();

// "b,i,u,s" of the font's bold, italic, underline and strike-out, each "1" or "0".
VAZIRUV_EXPORT QString FontStyleToText(const QFont& font);
// Sets the four styles of the font from such a text; a text of any other
// length than 7 clears them.
VAZIRUV_EXPORT void FontStyleFromText(const QString& text, QFont& font);

// True when a field of the data set has a negative tag (a summed field).
VAZIRUV_EXPORT bool HasSummedFields(const DataSet& dataSet);

// The value prompt: a modal window "Въведете информацията" with the prompt
// and the value's text. Kind 1 asks for a number and asks again after
// "Въведената информация не е число." until a number is typed or the window
// is cancelled; kind 2 takes the text. True after OK, the value replaced (a
// double for kind 1, the text for kind 2).
VAZIRUV_EXPORT bool InputValue(const QString& prompt, QVariant& value, int kind);
// The window InputValue asks through (caption, prompt, text in and out; true
// after OK); null restores the library's own.
using InputValuePrompt = std::function<bool(const QString& caption, const QString& prompt, QString& text)>;
VAZIRUV_EXPORT void SetInputValuePrompt(InputValuePrompt prompt);
