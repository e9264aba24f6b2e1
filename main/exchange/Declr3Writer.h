#pragma once
// The Declaration 3 file "BUDJ2000.txt" in the export folder, through the
// frame of the table files (AgencyTableFile.h): one line per row of Declr3 in
// key order, 14 comma-separated fields, each line converted as a whole from
// Windows-1251 to the agency's DOS page (WinToDos), CR LF after each line.
//
//   Mesec, Godina, "employer BULSTAT", VidOsiguren, EGN, FlagEGNxLNCH,
//   Family, Initials, OtDen, DoDen, Dohod fixed(10, 2), ProcentVn fixed(4, 1),
//   CodCorrection, "fund BULSTAT"
//
// Texts are written as stored, without quotes; a text holding a comma, the
// field quote or a line break would shift the agency's fields and is refused
// (AgencyValueRefused) with the row's message.

#include "AgencyTableFile.h"

#include <QSqlDatabase>
#include <QVariantList>

class DataSet;

inline constexpr char kDeclr3FileName[] = "BUDJ2000.txt";

// The line of the current record (without line end), already in the DOS page.
QByteArray MakeDeclr3Line(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat);

// Frame steps 1 to 8 for the Declr3 rows matching Where (with its bound
// values), in key order.
// ExpectedRows as PrepareAgencyTableFile's.
AgencyPreparedFile PrepareDeclr3File(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                     AgencyProgress* progress = nullptr, int expectedRows = 0);

// The file of a sent batch again (statuses stay); the success message names the file.
AgencyWriteResult WriteDeclr3File(int exportNo, AgencyProgress* progress = nullptr);
