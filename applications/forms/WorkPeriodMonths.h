#pragma once
// Dates, month rows and attached files of the application documents.
//
// WriteDateParts writes a stored day number as the batch documents' date
// group (Day, Month, Year); WriteMonthList turns a stored MonthList into the
// batch's repeated Months elements; FileToBase64 and Base64ToFile move an
// attached document between a file and the Base64 text (standard alphabet,
// one line) that the stored and batch documents carry.

#include "QorXmlNode.h"
#include "quillon_global.h"

#include <QByteArray>
#include <QString>

// Appends Day, Month and Year to target from the day number in attribute
// attrName of source (missing, or no source: 0). Filled, in decimal without
// leading zeros, when force is set or the number is above 0; otherwise the
// three are empty. An unreadable number raises EConvertError.
QUILLON_EXPORT void WriteDateParts(QorXmlNode* target, const QorXmlNode* source, const QString& attrName, bool force);

// Appends one Months element per row of the first MonthList child of source,
// in document order, with SickNumber (Ord, "0" when missing), Month, Year,
// FromDay, ToDay, Days and, with hours, Hours (WorkHour), copied as text. A
// MonthList without rows gives one Months of empty children; no MonthList
// gives nothing.
QUILLON_EXPORT void WriteMonthList(QorXmlNode* target, const QorXmlNode* source, bool hours);

// The whole content of the file as Base64 text. Raises EQorException when
// the file cannot be read.
QUILLON_EXPORT QByteArray FileToBase64(const QString& fileName);
// With a file name: writes the decoded bytes to the file (created or
// replaced, whole or not at all) and returns an empty result; raises
// EQorException when it cannot be written. Without one: returns the bytes.
QUILLON_EXPORT QByteArray Base64ToFile(const QByteArray& base64, const QString& fileName);
