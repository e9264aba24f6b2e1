#pragma once
// Reading the values of a stored application document.
//
// A stored application keeps every value as the text of an attribute. A value
// is missing when the attribute or the element that should carry it is
// absent (a null element pointer); only then does a default apply: an
// attribute that is present with an empty text is an empty text, and as a
// number or a flag it is unreadable. An unreadable number or flag raises
// EConvertError whose message names the attribute and quotes its text.

#include "DataSetField.h"
#include "QorXmlNode.h"
#include "quillon_global.h"

#include <QDate>
#include <QString>

#include <optional>

// The attribute's text; nullopt when the element or the attribute is missing.
QUILLON_EXPORT std::optional<QString> StoredText(const QorXmlNode* element, const QString& attrName);
// The attribute's text, or defaultText when missing.
QUILLON_EXPORT QString StoredTextOr(const QorXmlNode* element, const QString& attrName,
                                    const QString& defaultText = QString());
// A whole number in decimal (blanks around allowed); defaultValue when missing.
QUILLON_EXPORT qint64 StoredWhole(const QorXmlNode* element, const QString& attrName, qint64 defaultValue);
// A real number written with "." or "," as its decimal separator, whatever
// the regional settings; defaultValue when missing.
QUILLON_EXPORT double StoredReal(const QorXmlNode* element, const QString& attrName, double defaultValue);
// "True" or "False" in any case, or a number (0 is false); false when missing.
QUILLON_EXPORT bool StoredFlag(const QorXmlNode* element, const QString& attrName);

// The calendar day of a day number (whole days since 30.12.1899; the
// fraction is ignored). Raises EConvertError, naming attrName, for a number
// outside the years 1 to 9999.
QUILLON_EXPORT QDate StoredDayToDate(double dayNumber, const QString& attrName);

// The message of a value that cannot be read as expected ("цяло число", "число", ...).
QUILLON_EXPORT QString StoredValueError(const QString& attrName, const QString& text, const QString& expected);
