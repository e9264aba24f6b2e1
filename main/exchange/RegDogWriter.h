#pragma once
// The file of the employment-contract notifications "UTD62_2019.txt" in the
// export folder, through the frame of the table files (AgencyTableFile.h):
// one line per row of RegDog in key order, 26 comma-separated fields,
// Windows-1251, CR LF after each line.
//
//   CodCorrection, TipDoc, "employer BULSTAT", "EGN", FlagCh, "FIRSTNAME",
//   "MIDDLENAME", "LASTNAME", OsnDog (one character gets a leading 0),
//   DateSkl (3), DateSklDS (3), OsnTrV, Srok (3), "KodNKP", "KodNKID",
//   "EKATTE", DatePrek (3), "fund BULSTAT"
//
// A date is three fields: day and month in two digits and the year; a null
// date three empty fields. A quoted text holding the field quote or a line
// break is refused (AgencyValueRefused) with the row's message.

#include "AgencyTableFile.h"

#include <QSqlDatabase>
#include <QVariantList>

class DataSet;

inline constexpr char kRegDogFileName[] = "UTD62_2019.txt";

// The line of the current record (without line end), in Windows-1251.
QByteArray MakeRegDogLine(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat);

// Frame steps 1 to 8 for the RegDog rows matching Where (bound values :p0, ...).
// ExpectedRows as PrepareAgencyTableFile's.
AgencyPreparedFile PrepareRegDogFile(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                     AgencyProgress* progress = nullptr, int expectedRows = 0);

// The file of a sent batch again (statuses stay); the success message names the file.
AgencyWriteResult WriteRegDogFile(int exportNo, AgencyProgress* progress = nullptr);
