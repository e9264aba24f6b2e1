#pragma once
// The income certificates ("Служебна бележка по чл. 45, ал. 1") of chosen
// persons: their rows of the main program's income-certificate tables go
// into three in-memory tables (the persons, their incomes, the employer's
// header) that the print-description engine prints with the description
// built into the library.

#include "quillon_global.h"

#include <QString>

#include <memory>

class MemDataSet;
class QSqlDatabase;

// The tables handed to the engine.
struct QUILLON_EXPORT TSpr73_6PrintData {
  std::unique_ptr<MemDataSet> master; // one row per person
  std::unique_ptr<MemDataSet> detail; // one row per income row, linked to master by ID
  // The income rows of code 101 and of code 102 with the mark "Х" in A7
  // (the column the code leaves out), linked to master like detail.
  std::unique_ptr<MemDataSet> income101;
  std::unique_ptr<MemDataSet> income102;
  std::unique_ptr<MemDataSet> params; // one row: DPEIK, DPName, PeriodTaxYear
  TSpr73_6PrintData();
  ~TSpr73_6PrintData();
  TSpr73_6PrintData(TSpr73_6PrintData&&) noexcept;
  TSpr73_6PrintData& operator=(TSpr73_6PrintData&&) noexcept;
};

// The identifiers of a comma-separated list; empty when the list is empty or
// any item is not a whole number.
QUILLON_EXPORT QList<qint64> ParseSpr73_6IdList(const QString& idList);
QUILLON_EXPORT QString NoValidIdsMessage();
QUILLON_EXPORT QString DifferentPeriodsMessage();

// Reads the persons of the identifiers (values bound) with their incomes and
// their period's header. Persons of more than one period raise EQorException
// with DifferentPeriodsMessage(); a database error raises too.
QUILLON_EXPORT TSpr73_6PrintData ReadSpr73_6PrintData(QSqlDatabase& db, const QList<qint64>& ids);

// The built-in print description (root Print).
QUILLON_EXPORT QString Spr73_6BlankDescription();
// The name of the income table in the engine's named tables.
QUILLON_EXPORT QString Spr73_6IncomeTableName();
// The name of the income rows of one code ("101", "102"); the certificate's
// two income tables print these, as the engine's Table has no row filter.
QUILLON_EXPORT QString Spr73_6IncomeTableName(const QString& code);

extern "C" {
// Prints the certificates of the persons whose Spr73_6 identifiers idList
// lists (comma-separated whole numbers) from the main program's connection.
QUILLON_EXPORT void PrintSpr73_6Blank(const QString& connection, const QString& idList);
}
