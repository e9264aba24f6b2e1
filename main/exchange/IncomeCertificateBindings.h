#pragma once
// The income certificate under article 73(6) through the applications
// library Quillon ("Quillon.dll", bound as BoundProcedure binds it: a library
// loaded already is used and left loaded, otherwise it is loaded for the call
// and freed after it; a missing library or procedure is named in an error
// box and the call gives false).

#include <QString>

// Calls Quillon's SaveSpr73_6DataToFile (file name, database connection name,
// period); false when the library or the procedure is missing.
bool CallSaveSpr73_6DataToFile(const QString& fileName, const QString& databaseName, int periodId);

// Writes one period as "Spr73_6.xml" into the export folder: a folder that
// neither exists nor can be created gives "Няма достъп до "<folder>"!"; an
// existing file asks "Файлът <name> съществува! Да се пише ли върху него?"
// (anything but Yes gives false); then Quillon writes the file with the
// company database's connection name and, when it did, "Операцията завърши
// успешно!" names the file. True when the file was written.
bool WriteSpr73_6File(int periodId);

// Calls Quillon's PrintSpr73_6Blank with the company database's connection
// name and the comma-separated Spr73_6 identifiers; false when missing.
bool CallPrintSpr73_6Blank(const QString& idList);
