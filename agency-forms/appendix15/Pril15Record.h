#pragma once
// The agency's record of an appendix 15: 93 comma-separated fields that
// follow the 22 leading fields of a benefit row line. Fields 4, 85, 91, 92
// and 93 stand in double quotes; nothing is escaped (the agency's format). A
// date takes three fields, day, month and year without leading zeros, or
// three empty fields.

#include "brasko_global.h"

#include <QString>

class QorXmlNode;

constexpr int kPril15RecordFields = 93;

// The record of a document (versions 2 and 3 by their names; an empty text
// gives the empty record). A document that does not parse, or a date or flag
// that cannot be read, gives false and an empty line: never half a record.
BRASKO_EXPORT bool Pril15RecordOf(const QString& xml, QString& line);

// The version 2 document of a benefit row line: leading field 1 the EIK, 4
// the identifier, 5 its kind, 11 the certificate number; fields 23 to 115
// the record.
BRASKO_EXPORT QString Pril15DocumentOfLine(const QString& line);

// Takes the next field off the front of the line: the text before the first
// comma, a double-quoted field without its quotes; without a comma the
// field is the rest of the line and the line becomes empty.
BRASKO_EXPORT QString NextField(QString& line);

// Day, month and year of the date attribute (today when absent) joined by
// commas, when checkedName is empty or its flag is true; ",," otherwise.
// Raises EQorException when the date or the flag cannot be read.
BRASKO_EXPORT QString FormatDateTriple(const QorXmlNode* section, const QString& checkedName,
                                       const QString& dateName);
