#pragma once
// Saved positions of a report run: the SaveBM step remembers its work
// tables, the GoToBM step lets the user go back to one of them. The runner
// owns the list (in the order saved) and its step index.
//
// SaveBMStep, not returning: a position with full copies (structure,
// properties, rows) of source and params, the caption and the step index is
// appended. Returning (the runner jumped back to this step): the first
// position saved by the same step index is loaded into the existing work
// tables (full copies; the tables keep their tags), then every position of a
// later step is removed. Positions of this and earlier steps stay, so the
// user can go back to them again. When no position of this step exists the
// tables are kept as they are (they are never emptied). No list: nothing.
//
// GoToBMStep: without positions nothing is shown and step stays. Otherwise
// the choice form (TMenuChoiceForm) captioned with the step's caption offers
// the positions in list order and the exit item `Изход от "<caption>"`; the
// first is checked. OK with a position sets step to the index of the step
// that saved it; OK with the exit item leaves step; any other answer stops
// the report through the indicator (StopProcess) and leaves step.

#include "GravikExports.h" // TSaveBMObjList

#include <QString>

class MemDataSet;
class TQorInd;

GRAVIK_EXPORT void SaveBMStep(TSaveBMObjList* positions, MemDataSet& source, MemDataSet& params, int step,
                              const QString& caption, bool returning);
GRAVIK_EXPORT void GoToBMStep(TSaveBMObjList* positions, const QString& caption, int& step, TQorInd* indicator);
