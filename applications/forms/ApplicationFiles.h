#pragma once
// One application saved as an XML file of its own, and read back.
//
// The file holds the stored application document in UTF-8; it is written
// whole or not at all (the old file stays when writing fails). Reading does
// not look at the kind of application; the form refuses other kinds.

#include "quillon_global.h"

#include <QDateTime>
#include <QString>

// "Pril" + appNo + "_" + yyyyMMdd_HHmmss, for instance Pril9_20210315_142507.
QUILLON_EXPORT QString ApplicationFileProposedName(int appNo, const QDateTime& now);
// Parses the text (plain or prepared) and writes it as an UTF-8 XML file.
// Raises EQorException for a text that is not XML (no file is written) or
// a file that cannot be written.
QUILLON_EXPORT void WriteApplicationFile(const QString& fileName, const QString& xml);
// The document of an XML file as text. Raises EQorException for a file that
// cannot be read or is not XML.
QUILLON_EXPORT QString ReadApplicationFile(const QString& fileName);

// The save dialog ("XML|*.xml") proposing ApplicationFileProposedName of now,
// then WriteApplicationFile; false when cancelled.
QUILLON_EXPORT bool SaveApplicationToFile(int appNo, const QString& xml);
// Clears xml, asks for an XML file and reads it; false when cancelled.
QUILLON_EXPORT bool LoadApplicationFromFile(QString& xml);
