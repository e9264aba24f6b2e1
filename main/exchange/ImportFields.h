#pragma once
// Taking the fields off a line of an import file, and the letter conversion
// of the contract-registration files.
//
// The line is consumed from the left:
// - TakeCommaField: the text before the first comma; the field and its
//   comma are removed. A field that begins with a double quote loses its
//   first and last character; a quoted field runs to its closing quote when
//   a comma follows that quote, so a comma inside quotes stays in the field
//   (our own Declaration 1 - 2015 writer quotes texts that may hold commas).
//   With no comma left the field is empty and the line stays as it is: the
//   text after the last comma of a line is never read.
// - TakeSeparatedField (tab or '|'): the text before the first separator,
//   field and separator removed; with no separator left the whole rest of
//   the line, and the line becomes empty.
// - FixedFieldValue (start from 1, length): the characters trimmed; an
//   empty result is a null text.

#include <QByteArray>
#include <QDate>
#include <QString>

QString TakeCommaField(QString& line);
QString TakeSeparatedField(QString& line, QChar separator);
// The same fields as views into the line (a view of the rest of the line is
// moved past them): no text is copied.
QStringView TakeCommaField(QStringView& line);
QStringView TakeSeparatedField(QStringView& line, QChar separator);
QString FixedFieldValue(const QString& line, int start, int length);
// A line of separated fields holds its separator: a line without one (a
// stray word, a line of another file) gives none of the kind's fields and
// raises EConvertError instead of becoming an empty row.
void RequireSeparatedFields(QStringView line, QChar separator);

// A date dd.mm.yyyy taken by position (1-2 day, 4-5 month, 7-10 year): an
// empty text gives a null date; any other text that is not a valid date
// raises EConvertError.
QDate ParseDotDate(const QString& text);

// A date of three fields: null unless all three are non-empty; raises
// EConvertError when they are not a valid date.
QDate DateOfParts(const QString& day, const QString& month, const QString& year);

// The DOS letters of the agency's files to Windows-1251: bytes 128-191 get
// 64 added (А-я), every other byte stays (unlike DosToWin, 213 stays too).
void DosToWinLetters(QByteArray& text);
