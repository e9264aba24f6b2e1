#pragma once
// The tables of the income certificate under article 73(6): the periods
// (Spr73_6_Period), their persons (Spr73_6) and the persons' income rows
// (Spr73_6_Income). The columns in table order with their grid labels, the
// look-up columns FlagChangeL (memCodCor: 0, 1, 8), FlagEGNL (memFlagCh: ЕГН,
// ЛНЧ) and IsMainEmployerL (memYesNo) placed where their hidden codes stand,
// and the labels of the period header's fields.

#include "DeclrRecord.h"

namespace Spr73_6 {

inline constexpr char kPeriodTable[] = "Spr73_6_Period";
inline constexpr char kPersonTable[] = "Spr73_6";
inline constexpr char kIncomeTable[] = "Spr73_6_Income";
inline constexpr char kPeriodKey[] = "ID__Spr73_6_Period";
inline constexpr char kPersonKey[] = "ID__Spr73_6";

// The caption of the income page; the location of an income row's finding.
inline constexpr char kIncomePage[] = "Данни за дохода по трудови правоотношения";

const QList<DeclrColumn>& PersonColumns();
const QList<DeclrLookup>& PersonLookups();
const QList<DeclrColumn>& IncomeColumns();
const QList<DeclrCodeListDef>& CodeListDefs();

// The persons' fields (look-ups with lists) in grid order; amounts "0.00".
void DefinePersonFields(DataSet& dataSet, DeclrCodeLists* lists);
// The income rows' fields; amounts "0.00".
void DefineIncomeFields(DataSet& dataSet);

// The label of a person or income field (look-ups included), or of a header
// field (TaxYear, InsurerEIK, InsurerName, ReprIdent); the name when unknown.
QString PersonLabel(const QString& fieldName);
QString IncomeLabel(const QString& fieldName);
QString HeaderLabel(const QString& fieldName);

} // namespace Spr73_6
