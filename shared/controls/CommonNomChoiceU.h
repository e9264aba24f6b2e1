#pragma once
// The program's own viewer and choosers over a caller's data set, which the
// common-nomenclature bridges (ShowCommonNom, CommonNomOneChoice,
// CommonNomMultiChoice of ExportFuncWrappers.h) use when the common
// nomenclatures' module is not there. Installed when the library is loaded.
// Each opens TChForm over the data set under the caption (the form's own
// caption when empty).

#include "corvex_global.h"

#include <QList>
#include <QString>

class DataSet;

// The rows read-only.
CORVEX_EXPORT void CommonNomShowInChForm(const QString& caption, DataSet* dataSet);
// Starts on the row whose ID is id; OK leaves the data set on the chosen row
// and sets id from its ID (true). Cancel (false) changes nothing and puts
// the data set back on its row.
CORVEX_EXPORT bool CommonNomOneChoiceInChForm(int& id, const QString& caption, DataSet* dataSet);
// Rows are marked; OK sets ids to the IDs of the marked rows (the current
// row's when none is marked) and returns true. Cancel changes nothing.
CORVEX_EXPORT bool CommonNomMultiChoiceInChForm(QList<int>* ids, const QString& caption, DataSet* dataSet);
