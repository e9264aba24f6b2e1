#pragma once
// The check of the contract notifications ("Контрол на данни"): the rules
// applied to the current record of a data set over RegDog, in order, one
// finding per failed rule (one per offending character for the character
// rules). The type of a row is the first character of TipDoc; a row without
// a type gets only the rules that do not depend on it. It judges only and
// changes no field.

#include "DeclrErrorList.h"

#include <utility>
#include <vector>

class DataSet;
class Field;

// The check of the records of one data set: its fields are looked up once,
// not by name per row.
class RegDogRowCheck {
public:
  explicit RegDogRowCheck(const DataSet& rows);
  // Appends the findings of the current record; the location is its record
  // number.
  void operator()(DeclrErrorList& errors) const;
  using Fields = std::vector<std::pair<const char*, const Field*>>;

private:
  const DataSet* rows_;
  Fields fields_;
};

// The employer's finding when CheckBulstat rejects the BULSTAT: row 0, column
// "БУЛСТАТ", "Некоректен БУЛСТАТ в "Служебни данни""; true when accepted.
bool CheckRegDogEmployer(const QString& bulstat, DeclrErrorList& errors);
