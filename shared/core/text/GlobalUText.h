#pragma once
// Small text functions shared by the whole system: code-page conversions
// (Windows-1251 and the agencies' DOS Cyrillic page), Bulgarian-Latin
// transliteration, separated lists, padding, HTML fragments, the text form of
// a font style, spreadsheet column names and cleaning of texts and file names.
//
// Byte strings (QByteArray) hold Windows-1251 text unless a function says
// otherwise; QString is the wide text.

#include "corvex_global.h"

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QStringList>


// --- Code pages -------------------------------------------------------------

// Windows-1251 bytes to the DOS Cyrillic page of the agencies' text files:
// bytes 192..255 (А..я) become byte - 64, 185 ("№") becomes 213, all other
// bytes stay.
CORVEX_EXPORT QByteArray WindowsCyrillicToDosCyrillic(const QByteArray& text);
// The letters alone: bytes 192..255 become byte - 64, every other byte
// (also "№") stays.
CORVEX_EXPORT QByteArray WindowsCyrillicLettersToDos(const QByteArray& text);
// The reverse: 128..191 become byte + 64, 213 becomes 185, all others stay.
CORVEX_EXPORT QByteArray DosCyrillicToWindowsCyrillic(const QByteArray& text);

// The text in a Windows code page (1251, 1252, ... 874; 65001 is UTF-8,
// 20127 US-ASCII, 28591 Latin-1, 866 IBM866). Composed characters are
// combined first; a character the page lacks is written as its base letter
// when it is a letter with accents the page lacks, otherwise as "?". An
// unknown code page gives an empty result.
CORVEX_EXPORT QByteArray WideStringToString(const QString& text, int codePage);
// The text in Windows-1251 for XML and HTML files: composed characters are
// combined first, and every character the page lacks becomes a decimal
// numeric character reference ("Ǆ" gives "&#452;"), so nothing is lost.
CORVEX_EXPORT QByteArray WideStringToCp1251WithRefs(const QString& text);

// --- Transliteration ---------------------------------------------------------

// Cyrillic to Latin: "България" (any case) becomes "Bulgaria", then every pair
// of CyrToLatinArray in order ("Щастие" gives "Shtastie").
CORVEX_EXPORT QString TransCyrToLatin(const QString& text);
// Latin to Cyrillic with the same pairs the other way round, in the same
// order (so "zh" becomes "ж" but "sh" becomes "сх").
CORVEX_EXPORT QString TransLatinToCyr(const QString& text);
// direction 1: TransCyrToLatin; 2: TransLatinToCyr; any other: the text unchanged.
CORVEX_EXPORT QString TransText(const QString& text, int direction);

// --- Lists and padding ------------------------------------------------------

// The next item of a list separated by the first character of separator,
// removed from the list together with its separator; empty items are skipped
// ("a;;b;" yields "a", then "b", then the list is empty). An empty list or
// separator gives an empty result.
CORVEX_EXPORT QString GetNextStringFromSeparList(QString& list, const QString& separator);

// Adds the words of text to words, in order. Words are separated by line
// feed, carriage return, blank and ( ) * + - / : ; < = >, and by "." when
// fullStopSeparates.
CORVEX_EXPORT void RetrieveWordsFromString(const QString& text, QStringList& words, bool fullStopSeparates);

// text += (separator when text is not empty) + prefix + value + suffix.
CORVEX_EXPORT void AppendStrWithAddOn(QString& text, const QString& value, const QString& separator,
                                      const QString& prefix = QString(), const QString& suffix = QString());
// Appends addition only when text is not empty.
CORVEX_EXPORT void AddToStrIfNotEmpty(QString& text, const QString& addition);

// The text padded on the left (right) with ch up to length; a text already
// that long is returned unchanged.
CORVEX_EXPORT QString AppendStrWithCharLeft(const QString& text, QChar ch, int length);
CORVEX_EXPORT QString AppendStrWithCharRight(const QString& text, QChar ch, int length);

// The text with the first occurrence of oldText replaced (unchanged when absent).
CORVEX_EXPORT QString ReplaceStr(const QString& text, const QString& oldText, const QString& newText);
// 1-based position of the last occurrence of part in text; 0 when absent or part is empty.
CORVEX_EXPORT int LastPos(const QString& part, const QString& text);

// --- HTML fragments -------------------------------------------------------

CORVEX_EXPORT QString HTMLBold(const QString& text);
CORVEX_EXPORT QString HTMLItalic(const QString& text);
CORVEX_EXPORT QString HTMLBoldItalic(const QString& text);
CORVEX_EXPORT QString HTMLUnderline(const QString& text);
CORVEX_EXPORT QString HTMLNewLine();
// <a href="address">text</a>
CORVEX_EXPORT QString HTMLHrev(const QString& address, const QString& text);

// --- Font style text ---------------------------------------------------------

enum class TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// "1,0,0,1" (bold, italic, underline, strike-out) to a style; any text that
// is not exactly seven characters long gives no style.
CORVEX_EXPORT TFontStyles StrToStyle(const QString& text);
CORVEX_EXPORT QString StyleToStr(TFontStyles style);

// --- Other ------------------------------------------------------------------

// Spreadsheet column name of a column index from 0: 0 "A", 25 "Z", 26 "AA",
// 701 "ZZ", 702 "AAA".
CORVEX_EXPORT QString IntToExcelColumnName(int column);
// "1" or "0".
CORVEX_EXPORT QString BoolToStrQor(bool value);
// The text without characters below 32 and without character 127.
CORVEX_EXPORT QString StrRemoveSystemSymbols(const QString& text);
// Every \ / : * ? " < > | replaced by replacement.
CORVEX_EXPORT QString ReplaceIncorectCharactersInFileName(const QString& fileName, const QString& replacement);
