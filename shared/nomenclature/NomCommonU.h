#pragma once
// Common nomenclature services: the four fixed pick lists and the reading of
// a nomenclature's check-constraint violation as a readable message.

#include "corvex_global.h"

#include <QString>

class DataSet;

// What a data set does with an error after its post-error handler.
enum TDataAction { daFail, daAbort, daRetry };

// Pick lists: each appends rows of (integer code, text) to a data set that
// the caller prepared with two fields in this order.
// FillStokiKind: 0 "Стока", 1 "Услуга".
CORVEX_EXPORT void FillStokiKind(DataSet* dataSet);
// FillYesNo: 0 "НЕ", 1 "ДА".
CORVEX_EXPORT void FillYesNo(DataSet* dataSet);
// FillSex: 0 "мъж", 1 "жена".
CORVEX_EXPORT void FillSex(DataSet* dataSet);
// FillFlagEGN: 0 "ЕГН", 1 "ЛНЧ", 2 "СЛУЖЕБЕН".
CORVEX_EXPORT void FillFlagEGN(DataSet* dataSet);

// When the error text names a check "CK_NOMCONSTRAINT" + ID (any case) of
// the nomenclature in Zorv_CheckConstraints (read on PackAdoConnection), shows
// "Нарушено е ограничение "<Name>"!" with the check's Description, two line
// breaks and the error text as details (the error text alone without a
// description) and sets action to daAbort. The ID must not go on with a digit
// in the text: the check 1 does not match "CK_NOMCONSTRAINT12". Otherwise
// nothing is shown and the action stays. Database errors reach the caller.
CORVEX_EXPORT void CheckForConstraintProblem(const QString& errorText, int nomKind, int nomID, TDataAction& action);

struct TNomChooserCall;
// The nomenclature window of a type and number: type 0 a standard
// nomenclature's Show export by its table (a number not there has none);
// type 1 Wexmor's ShowUserNom and type 2 ShowUserStr with a CR and
// "UserNomID=" / "UserStrID=" and the number appended to the parameters
// text. False for a window that does not exist.
CORVEX_EXPORT bool NomShowCall(int nomType, int nomNumber, const QString& parameters, TNomChooserCall& call);
// Shows that window through ExpShowNom; does nothing for one that does not exist.
CORVEX_EXPORT void ShowNom(int nomType, int nomNumber, const QString& parameters);
