#pragma once
// The run of a Divide step (the apply export FillDataSetByDivideSettings):
// the split of the work table (DivideSetData.h), then, for TypeExit other
// than 0, the print through the step's blank at once (also in quiet
// processing), for TypeExit 0 the result window captioned "Резултат - " and
// the report's name (nothing in quiet processing). Errors of the element,
// the split, the print and the window reach the caller; the indicator is
// hidden meanwhile and shown again, and the result tables are freed, on
// every path.

#include "gravik_global.h"

#include <QString>

class DataSet;
class TQorInd;

GRAVIK_EXPORT void RunDivideStep(DataSet* source, DataSet* params, const QString& settings, TQorInd* indicator,
                                 const QString& reportName, int sourceTag);
