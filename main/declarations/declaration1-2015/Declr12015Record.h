#pragma once
// One row of Declr1_2015: an insured person's month in Declaration 1 (the
// 2015 form), described as every declaration table is (DeclrRecord.h): the
// columns with their types and the labels under which grids, the record
// editor and the check messages show them, the look-up columns F5L, F56L and
// KodPrekOsigL and the three code lists behind them.
//
// DefineFields() adds the table's fields (in table order) and the look-up
// fields to a closed data set; the code lists must outlive it.

#include "DeclrRecord.h"

#include <QList>
#include <QString>

namespace Declr12015 {

// The columns of the table in their order (ID first, DniNeplOtpOsigStaj
// last); float columns show with "0.00".
const QList<DeclrColumn>& Columns();
// The label of a column or look-up field; the name itself when unknown.
QString Label(const QString& fieldName);
// The editor caption of a column (its label, except for DniNeplOtpOsigStaj).
QString EditorCaption(const QString& fieldName);

inline constexpr const char* kTable = "Declr1_2015";

// The look-up fields F5L, F56L and KodPrekOsigL over the code lists 0, 1, 2.
const QList<DeclrLookup>& Lookups();

// The three in-memory code lists: memFlagCh (Cod, Flag) from FillEgnLnchKinds,
// memCodCor (Cod, Tip) from FillCorrectionCodes018 and memPrekOsig (ID, Name)
// from FillArt54bKinds.
const QList<DeclrCodeListDef>& CodeListDefs();

// The lists of CodeListDefs; open() fills them, close() empties them.
class CodeLists : public DeclrCodeLists {
public:
  CodeLists() : DeclrCodeLists(CodeListDefs()) {}
};

// Adds every column of the table and the three look-up fields (over Lists;
// without lists no look-up field is added) to a closed data set; hidden
// columns are not visible.
void DefineFields(DataSet& dataSet, CodeLists* lists);

// New rows of the current data: Status 0 and ExportNo 0.
void SetNewRowDefaults(DataSet& dataSet);

} // namespace Declr12015
