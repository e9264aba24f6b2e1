#pragma once
// The Tunes: a report's output settings, one name=value line per key in the
// Tools memo of its spr row. Key names compare without regard to case.
//
// Value forms: a Boolean is written "-1" (true) or "0" (false) and reads
// true for a non-zero integer; an integer is decimal text; a text is as
// typed. A missing key reads as the key's default: false, 0 or empty, except
// NullColumn and NullRow (true) and RowCount (80, also when 0); a value not
// of its form reads as false or 0 (RowCount 80).

#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

namespace TunesKey {
// Text-file output.
inline constexpr const char* Kind = "Kind";
inline constexpr const char* TextFilePath = "TextFilePath";
inline constexpr const char* StoredPath = "StoredPath";
inline constexpr const char* ZeroFill = "ZeroFill";
inline constexpr const char* UpperCase = "UpperCase";
inline constexpr const char* FixedLength = "FixedLength";
inline constexpr const char* NoDecimalSeparator = "NoDecimalSeparator";
inline constexpr const char* WithSeparators = "WithSeparators";
inline constexpr const char* TextSeparator = "TextSeparator";
inline constexpr const char* ReplaceDotWithComma = "ReplaceDotWithComma";
inline constexpr const char* RemoveAutoNewLine = "RemoveAutoNewLine";
inline constexpr const char* BeginRow = "BeginRow";
inline constexpr const char* EndRow = "EndRow";
// Modelled RTF blank.
inline constexpr const char* RTFs = "RTFs";
inline constexpr const char* RTFFormat = "RTFFormat";
inline constexpr const char* RTFOut = "RTFOut";
inline constexpr const char* ViewKind = "ViewKind";
inline constexpr const char* CBValues = "CBValues";
inline constexpr const char* MaketCmnResult = "MaketCmnResult";
inline constexpr const char* FieldBold = "FieldBold";
// Page-formatted editor output.
inline constexpr const char* FormatExit = "FormatExit";
inline constexpr const char* RowCount = "RowCount";
inline constexpr const char* LikeBegin = "LikeBegin";
inline constexpr const char* WithTableNames = "WithTableNames";
inline constexpr const char* BeginSumRed = "BeginSumRed";
inline constexpr const char* BeginPages = "BeginPages";
inline constexpr const char* BeginFromPages = "BeginFromPages";
inline constexpr const char* BeginPagesAlign = "BeginPagesAlign";
inline constexpr const char* LikeEnd = "LikeEnd";
inline constexpr const char* SumRed = "SumRed";
inline constexpr const char* EndPages = "EndPages";
inline constexpr const char* EndFromPages = "EndFromPages";
inline constexpr const char* EndPagesAlign = "EndPagesAlign";
// Editor.
inline constexpr const char* LeftBorder = "LeftBorder";
inline constexpr const char* OverRows = "OverRows";
inline constexpr const char* RichDirectDos = "RichDirectDos";
inline constexpr const char* MRBorders = "MRBorders";
// Zero columns and rows.
inline constexpr const char* NullColumn = "NullColumn";
inline constexpr const char* NullRow = "NullRow";
// Payslips.
inline constexpr const char* BlancVal = "BlancVal";
inline constexpr const char* Fish = "Fish";
inline constexpr const char* FishE = "FishE";
// Continuous print ("NoEndPrintRow_<i>_<k>": NoEndPrintRowKey(i, k)).
inline constexpr const char* NoEndDefaultPrint = "NoEndDefaultPrint";
inline constexpr const char* NoEndPrintRowCount = "NoEndPrintRowCount";
inline constexpr const char* NoEndPrintPicture = "NoEndPrintPicture";
inline constexpr const char* NoEndPrintPageWidth = "NoEndPrintPageWidth";
inline constexpr const char* NoEndPrintPageHeight = "NoEndPrintPageHeight";
inline constexpr const char* NoEndPrintPageLeft = "NoEndPrintPageLeft";
inline constexpr const char* NoEndPrintPageTop = "NoEndPrintPageTop";
inline constexpr const char* NoEndPrintPageRight = "NoEndPrintPageRight";
inline constexpr const char* NoEndPrintPageBottom = "NoEndPrintPageBottom";
inline constexpr const char* NoEndPrintPageFont = "NoEndPrintPageFont";
inline constexpr const char* NoEndPrintPageFontSize = "NoEndPrintPageFontSize";
inline constexpr const char* NoEndPrintPageFontStyle = "NoEndPrintPageFontStyle";
inline QString NoEndPrintRowKey(int row, int item)
{
  return QStringLiteral("NoEndPrintRow_%1_%2").arg(row).arg(item);
}
// Header columns of spr the report description also offers as keys.
inline constexpr const char* Fix = "Fix";
inline constexpr const char* Fonts = "Fonts";
inline constexpr const char* Or = "Or";
inline constexpr const char* Pap = "Pap";
inline constexpr const char* T = "T";
inline constexpr const char* B = "B";
inline constexpr const char* L = "L";
inline constexpr const char* R = "R";
inline constexpr const char* DirectSp = "DirectSp";
} // namespace TunesKey

// Typed reads of Tunes lines ("name=value"), with each key's default.
// The value text of the key; empty when missing.
VAZIRUV_EXPORT QString TuneText(const QStringList& tunes, const QString& key);
// A Boolean key: a non-zero integer is true, any other value false; a missing
// key gives its default (true for NullColumn and NullRow, else false).
VAZIRUV_EXPORT bool TuneBool(const QStringList& tunes, const QString& key);
// An integer key: missing or not an integer gives the default (RowCount 80,
// also when stored as 0; else 0).
VAZIRUV_EXPORT int TuneInt(const QStringList& tunes, const QString& key);
// True when the key has a line.
VAZIRUV_EXPORT bool TuneExists(const QStringList& tunes, const QString& key);
