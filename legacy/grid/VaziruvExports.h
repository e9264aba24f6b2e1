#pragma once
// The exports of the user-reports library Vaziruv that the legacy grid calls,
// as the grid sees them (extern "C", bound by name from "Vaziruv.dll").
//
// Potrebitelski_vaziruv runs or edits a user report over a source data set;
// options are name/value records (the name compared after lower-casing, the
// value a pointer to a QString or none). ExportInExcel and ExportInOpenOffice
// write a data set's visible fields to a new spreadsheet with optional header
// and footer lines.

#include <QList>
#include <QString>
#include <QStringList>

class DataSet;

namespace Legacy {

struct TVar {
  QString Name;
  const void* Value = nullptr;
};
using TMasVar = QList<TVar>;

inline constexpr const char* VaziruvLibrary = "Vaziruv.dll";

extern "C" {
using PotrebitelskiVaziruvProc = void(unsigned char dosPrint, const char* definitionFolder, const char* tempFolder,
                                      const char* unused, unsigned char indent, DataSet* source, int group,
                                      int* reportNo, const char* firm, const char* operatorName, double fromDate,
                                      double toDate, int runAtOnce, const TMasVar* options);
using ExportInSpreadsheetProc = void(DataSet* dataSet, const QStringList* header, const QStringList* footer);
}

} // namespace Legacy
