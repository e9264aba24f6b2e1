#pragma once
// ProtData.xml in the company data folder: the identity data of the two
// authorising persons and the authorised one, kept between calls; and the
// employer row the protocol falls back on.

#include "meridel_global.h"

#include "ProtocolPages.h"

#include <QString>
#include <QVariantMap>

#include <array>

using TPersonTriple = std::array<TPersonData, 3>;

// <folder>/ProtData.xml.
MERIDEL_EXPORT QString ProtDataPath(const QString& companyFolder);

// Reads the file into persons, the root's first three child elements by
// position whatever their names. False when the file is missing, not
// well-formed, has fewer than three children, lacks an attribute or holds an
// LKDate that is neither empty (no date entered) nor dd.mm.yyyy; what was
// read before the fault stays.
MERIDEL_EXPORT bool ReadProtData(const QString& path, TPersonTriple& persons);

// The document: Windows-1251, root ProtocolData with PplDataFr1..3 of seven
// attributes each; characters outside the code page as character references.
MERIDEL_EXPORT QByteArray ProtDataDocument(const TPersonTriple& persons);

// Replaces the file whole (the old file stays when the write fails);
// EQorException naming the file when it cannot be written.
MERIDEL_EXPORT void WriteProtData(const QString& path, const TPersonTriple& persons);

// The first row of the Employer table of <folder>/data.sqlite on a
// connection of its own, closed before return; an empty map when the table
// has no row. EQorDatabaseError with the database's message when the table
// cannot be read.
MERIDEL_EXPORT QVariantMap ReadEmployerRow(const QString& companyFolder);

// Frame 1's name from PredstName; frame 3's name, EGN, card number, card
// date and issuer from EmpName, EmpEGN, EmpLKN, EmpLKD, EmpLKI, in this
// order; a missing field or an unreadable date stops the filling there.
MERIDEL_EXPORT void FillFromEmployer(const QVariantMap& employer, TPersonTriple& persons);
