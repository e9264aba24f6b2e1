#pragma once
// One row of DravoBasic: an insured person's month in Declaration 1 as used
// up to 2014. The columns in the order of the current-data form's data set
// with their labels (empty: hidden) and display formats, the look-up columns
// over the code lists memFlagCh, memContinue, memCodCor, memPol and memYN,
// and the batch kind (DravoBasic key, DateIzp, current ExportNo null).

#include "DeclrBatches.h"
#include "DeclrRecord.h"

namespace Declr1 {
const QList<DeclrColumn>& Columns();
const QList<DeclrLookup>& Lookups();
const QList<DeclrCodeListDef>& CodeListDefs();
const DeclrBatchKind& BatchKind();
// The fields (and with lists the look-ups) of the table on a closed data set.
void DefineFields(DataSet& dataSet, DeclrCodeLists* lists);
// The display label of a column or look-up; the name itself when it has none.
QString Label(const QString& fieldName);
} // namespace Declr1
