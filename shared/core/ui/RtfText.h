#pragma once
// Rich text of the text editors as plain RTF 1.x, written and read by our
// own code: paragraphs with their alignment, indents and bullets, of runs
// with a font name, a size, the four styles (bold, italic, underline,
// strikeout) and the text and background colours; a paragraph that begins a new page
// follows "\page" (read back as a paragraph end). Texts are written in Windows-1251 (\'hh)
// with \uN for characters outside it. The reader takes the same subset (a
// bullet as \pnlvlblt or a list's \ls) and skips every other control word
// and destination, keeping the text of what it skips (a field's shown result,
// not its instruction); a table's row is read as one line with its cells
// separated by tabs, and the typographic symbols (\emdash, \lquote,
// \bullet, ...) as their characters. Text that is not RTF (or whose groups
// do not balance) is not read.

#include "corvex_global.h"

#include <QByteArray>

class QTextDocument;

// Whether the bytes begin an RTF document ("{\rtf").
CORVEX_EXPORT bool LooksLikeRtf(const QByteArray& bytes);

CORVEX_EXPORT QByteArray DocumentToRtf(const QTextDocument& document);

// Replaces the document's content; false (document unchanged) when the
// bytes are not RTF this reader can take.
CORVEX_EXPORT bool RtfToDocument(const QByteArray& rtf, QTextDocument& document);
