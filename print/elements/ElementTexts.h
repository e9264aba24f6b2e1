#pragma once
// The pieces of text the element classes read and write for the designer's
// dialogs and the engine: the parsing of an element's XML text, attributes
// written with their value escaped, the readings of attribute values (the
// designer's and the engine's, see TElementReading), the print-section
// words, the text box's line codec (" #np "), and the style and font
// commands the text menus insert.
//
// The designer's conversions of loaded attributes: whole numbers raise
// EQorException naming the text when they are not; Booleans take
// "True"/"False" in any case or a number (non-zero true) and keep the
// default otherwise.

#include "lumeno_global.h"

#include "RGBUtils.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class QorXmlNode;

// The element of text: nullptr when the text holds no element at all (blank);
// a text that is not well-formed XML raises EQorException with the parser's
// reason as details.
LUMENO_EXPORT std::unique_ptr<QorXmlNode> ParseElementText(const QString& text);
// The element of text when it is of the kind typeIdx: by its ObjectTypeIdx,
// as the engine reads the kind, whatever its tag; an element without one by
// its tag. nullptr for a blank text or another kind; raises as
// ParseElementText.
LUMENO_EXPORT std::unique_ptr<QorXmlNode> ParseElementOfKind(const QString& text, int typeIdx, const QString& tag);
// name="value" with the value's XML reserved characters escaped.
LUMENO_EXPORT QString ElementAttribute(const QString& name, const QString& value);
// The attribute as a whole number (raises when it is not one).
LUMENO_EXPORT int ElementIntAttribute(const QorXmlNode& node, const QString& name);
LUMENO_EXPORT bool ElementBoolAttribute(const QorXmlNode& node, const QString& name, bool defaultValue);
// Present and not empty (the XML reader of the elements takes an empty
// attribute as missing).
LUMENO_EXPORT bool HasElementAttribute(const QorXmlNode& node, const QString& name);
// The attribute as a whole number; fallback when it is missing or not one.
LUMENO_EXPORT int ElementIntOr(const QorXmlNode& node, const QString& name, int fallback);

// Who reads an element text. Both read the same attributes into the same
// element; they part only where a value is malformed or out of range:
// - Edit, the designer: an empty number keeps what is there; a whole number
//   that is not one raises (see ElementIntAttribute); a flag that is neither
//   a Boolean word nor a number keeps its default.
// - Run, the engine (into an element as it starts a run): a number that is
//   present but not one raises EConvertError naming the attribute, an empty
//   one too; likewise a flag that is neither a Boolean word nor a number;
//   each element names the values it counts as another when out of range.
enum class TElementReading { Edit, Run };

// The engine's number of an attribute's text (a coordinate kept as text
// until the run): a text that is not a number raises EConvertError naming
// the attribute name.
LUMENO_EXPORT double RunNumberOfText(const QString& text, const QString& name);
// The engine's readings of an attribute; a missing one gives defaultValue,
// a present one that is not a number (a Boolean word or number for the
// flag: "True"/"False" in any letter case, 0 false) raises EConvertError.
LUMENO_EXPORT double ElementRunReal(const QorXmlNode& node, const QString& name, double defaultValue = 0);
LUMENO_EXPORT int ElementRunInt(const QorXmlNode& node, const QString& name, int defaultValue = 0);
LUMENO_EXPORT bool ElementRunBool(const QorXmlNode& node, const QString& name, bool defaultValue);
// A whole-number attribute in the reading's way: Edit reads one that is not
// empty with ElementIntAttribute, Run one that is present with
// ElementRunInt; otherwise value stays.
LUMENO_EXPORT void ReadElementInt(const QorXmlNode& node, const QString& name, int& value, TElementReading reading);
// A flag in the reading's way (ElementBoolAttribute or ElementRunBool).
LUMENO_EXPORT bool ElementFlag(const QorXmlNode& node, const QString& name, bool defaultValue,
                               TElementReading reading);

// Two root attributes of a description read as texts, by the engine and the
// designer alike: Orientation is landscape for "Landscape" in any letter
// case (any other text or none: portrait); SinglyPages is true only for
// "True" in any letter case (absent: false).
LUMENO_EXPORT bool RootIsLandscape(const QorXmlNode& root);
LUMENO_EXPORT bool RootSinglyPages(const QorXmlNode& root);

// "Header", "Footer", "Data", "OnNewPage", "PageHeader", "PageFooter".
LUMENO_EXPORT QStringList PrintKindWords();
// The index of word among PrintKindWords, letter case ignored; -1 for any
// other word.
LUMENO_EXPORT int PrintKindWordIndex(const QString& word);
// The same with "Data" (2) for any other word.
LUMENO_EXPORT int PrintKindIndex(const QString& word);
// The word of an index; "Data" for any other index.
LUMENO_EXPORT QString PrintKindWord(int index);
// "Left", "Right", "Center", "Block".
LUMENO_EXPORT QStringList AlignWords();
// "Без трансформация", "Кирилица в латиница".
LUMENO_EXPORT QStringList TextTransformCaptions();

// The text box's content as stored: reserved characters escaped, every line
// break written " #np ".
LUMENO_EXPORT QString EncodeTextBoxContent(const QString& editorText);
// The editor text (lines joined with "\n") of a stored content, as the XML
// reader gives it (unescaped); an empty first or last line comes back.
LUMENO_EXPORT QString DecodeTextBoxContent(const QString& content);

// Style switches: "Bold", "Italic" or "Underline". The text menus enclose
// the selection in 'C.<style>="True".C ' and ' C.<style>="False".C'.
LUMENO_EXPORT QString StyleOpeningCommand(const QString& style);
LUMENO_EXPORT QString StyleClosingCommand(const QString& style);
// The settings of a font as its attributes: FontName, FontSize, FontColor
// (signed decimal), then Bold, Italic, Underline, StrikeOut "True", each
// only when set.
LUMENO_EXPORT QList<std::pair<QString, QString>> FontSettings(const QFont& font, TColor color);
// {C.FontName="..",FontSize="..",FontColor="..",Bold="True",...  .C}: the
// styles only when set.
LUMENO_EXPORT QString BuildFontCommand(const QFont& font, TColor color);
