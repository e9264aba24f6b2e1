#pragma once
// The row check of Declaration 1 - 2015. CheckDeclr12015Row applies every
// rule to the current record of a data set over Declr1_2015 and appends one
// item per finding; it judges only and changes no field. Messages name the
// columns by the display labels of the data set's fields (the look-up fields
// F5L, F56L and KodPrekOsigL when the data set has them, else the labels of
// Declr12015Record.h). Null counts as 0 in sums and comparisons.

#include "DeclrErrorList.h"

#include <memory>

class DataSet;

namespace Internal::Declr1_2015Checks {
class Fields;
}

// The check of many rows of one data set: the fields are looked up once
// (here), check() then reads them by position for the current record.
class Declr12015RowChecker {
public:
  explicit Declr12015RowChecker(const DataSet& table);
  ~Declr12015RowChecker();
  // Appends the findings of the data set's current record to Errors.
  void check(DeclrErrorList& errors) const;

private:
  std::unique_ptr<Internal::Declr1_2015Checks::Fields> fields_;
};

// Appends the findings of the current record of Table to Errors.
void CheckDeclr12015Row(const DataSet& table, DeclrErrorList& errors);

// The employer's item when CheckBulstat rejects Bulstat; true when accepted.
bool CheckDeclr12015Employer(const QString& bulstat, DeclrErrorList& errors);
