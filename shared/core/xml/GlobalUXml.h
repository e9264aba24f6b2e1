#pragma once
// XML helpers of the settings documents: attribute values with defaults,
// finding an element by an attribute, escaping and preparing text for the
// parser, grafting one document into another, memo text as "Line"<n>
// children, and the three Null helpers of variants.
//
// Elements are QorXmlNode (ordered attributes); a null pointer stands for
// "no node". A missing attribute reads as a null QVariant (Null); an empty
// attribute as an empty QString. Booleans are written "True" and "False".

#include "corvex_global.h"

#include "QorXmlNode.h"

#include <QString>
#include <QVariant>

#include <optional>
class DataSet;

// The value of the node's attribute; defaultValue when node is null or the
// attribute is missing. An empty attribute gives an empty string.
CORVEX_EXPORT QVariant GetValueByXML(const QorXmlNode* node, const QString& attrName,
                                     const QVariant& defaultValue = QVariant());
// GetValueByXML, then a non-Null text read as a float with "." and, failing
// that, with ","; a text that is neither is returned as read.
CORVEX_EXPORT QVariant GetValueByXMLFloat(const QorXmlNode* node, const QString& attrName,
                                          const QVariant& defaultValue = QVariant());
// A Boolean attribute: "True"/"False" in any case, or a whole number (0 is
// false); defaultValue when missing or unreadable.
CORVEX_EXPORT bool GetValueByXMLBool(const QorXmlNode* node, const QString& attrName, bool defaultValue);
// A whole-number attribute; defaultValue when node is null or the attribute
// is missing, 0 when it is present but not a whole number.
CORVEX_EXPORT int GetValueByXMLInt(const QorXmlNode* node, const QString& attrName, int defaultValue);

// A text as a Boolean the way a variant converts it: "True" or "False" in any
// case, or a number (0 is false), blanks around ignored; nullopt for any
// other text.
CORVEX_EXPORT std::optional<bool> VariantTextToBool(const QString& text);

// The first child element of node (document order) whose local name is
// nodeName (case-sensitive) and whose attribute attrName (Null when missing)
// equals value as variants (numbers by value, texts case-sensitive, Null only
// equals Null). nullptr when none or node is null.
CORVEX_EXPORT QorXmlNode* FindXMLNodeByNameAndAttributeValue(const QorXmlNode* node, const QString& nodeName,
                                                             const QString& attrName, const QVariant& value);

// "&" "<" ">" the double quote and "'" replaced by their entities, the
// ampersand first ("a&lt;b" gives "a&amp;lt;b").
CORVEX_EXPORT QString ReplaceXMLReservedCharacters(const QString& text);

// Text for the parser as the settings stores pass it around: the text
// unchanged when its Windows-1251 byte form is already valid UTF-8 (it was
// prepared before), otherwise its UTF-8 bytes carried one byte per character
// through Windows-1251. Applying it twice gives the same as once.
CORVEX_EXPORT QString PrepareTextForXML(const QString& text);
// The reverse of PrepareTextForXML for a text that was prepared; any other
// text is returned unchanged.
CORVEX_EXPORT QString TextFromPreparedXML(const QString& text);

// Parses xmlText (plain or prepared by PrepareTextForXML) and appends its root
// element with all its content as the last child of node. False, with nothing
// appended, when node is null or the text has no well-formed root element.
CORVEX_EXPORT bool AddBlockXMLInNode(QorXmlNode* node, const QString& xmlText);

// Adds one child "Line1", "Line2" ... with the attribute Text per line of text
// (lines end at CR LF, LF or CR). Nothing for an empty text or a null node.
CORVEX_EXPORT void AddMemoTextToXMLNode(const QString& text, QorXmlNode* node);

// Writes the current record of dataSet into node: every field that is not a
// blob, graphic or memo field becomes an attribute named after the field (in
// field order; a Null value writes none; values as in the data-set XML, see
// GlobalDBUXml.h); with withMemos every memo and wide-memo field becomes a
// child element named after the field holding its text as "Line"<n> children.
// Nothing without both.
CORVEX_EXPORT void AddDataSetRowToXMLNode(const DataSet* dataSet, QorXmlNode* node, bool withMemos);

// value, or defaultValue when value is Null.
CORVEX_EXPORT QVariant IsNull(const QVariant& value, const QVariant& defaultValue);
// Null when value equals other, else value.
CORVEX_EXPORT QVariant NullIf(const QVariant& value, const QVariant& other);
// defaultValue when value is Null or the empty string, else value.
CORVEX_EXPORT QVariant IsNullOrEmptyStr(const QVariant& value, const QVariant& defaultValue);
