#pragma once
// Values of a report description file (Spravka<N>.ini) that the plain ini
// file cannot hold as written: a text with line breaks, or with blanks at
// either end (the reader trims values), is stored as "#ML#" + the text with
// "\" as "\\", CR as "\r" and LF as "\n" + "#", and read back unchanged.
// Every other text is written as it is, so a path with backslashes reads as
// before. The string lists of a description are a section each: "Count" and
// the keys "0" .. Count-1.

#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

class TQorIniFile;

VAZIRUV_EXPORT QString EncodeSprIniText(const QString& text);
VAZIRUV_EXPORT QString DecodeSprIniText(const QString& value);
VAZIRUV_EXPORT void WriteSprIniText(TQorIniFile& ini, const QString& section, const QString& key, const QString& text);
VAZIRUV_EXPORT QString ReadSprIniText(const TQorIniFile& ini, const QString& section, const QString& key,
                                      const QString& defaultText = QString());

// A count read from the file, kept within limit (a damaged file cannot make
// a reader build more items than the file could describe).
VAZIRUV_EXPORT int ReadSprIniCount(const TQorIniFile& ini, const QString& section, const QString& key,
                                   int defaultValue, int limit);

// "Count" (default 0), then the keys "0" .. Count-1 (default empty), each
// added to the end of the list.
VAZIRUV_EXPORT void ReadStringsFromIni(QStringList& list, const QString& section, const TQorIniFile& ini);
VAZIRUV_EXPORT void WriteStringsToIni(const QStringList& list, const QString& section, TQorIniFile& ini);
