#pragma once
// The agency's code lists and the small value helpers that the application
// forms and the batch converters share.
//
// A code list (nomenclature kind 1 to 7) is built on demand as an open
// in-memory table with the columns ID (integer, hidden), Code (text of 10,
// "Код") and Name (text of 400, "Наименование", display width 200), its rows
// in the agency's order. A choice edit carries the kind in its tag. Rows are
// found by Code (exact comparison); kinds 4 and 7 are also found by ID.

#include "quillon_global.h"

#include <QString>
#include <QVariant>

#include <memory>

class Field;
class MemDataSet;

// Kinds of the code lists.
enum TNomKind : int {
  nkViolation = 1,     // violation codes of an inquiry sheet
  nkCountry = 2,       // country of a foreign bank account
  nkInsuredKind = 3,   // kinds of insured under declaration form 1
  nkBenefitKind = 4,   // kinds of benefit
  nkLeaveReason = 5,   // leave permission reasons
  nkApplicationNo = 6, // the appendix by which an application 10 is made
  nkRequesterKind = 7, // kinds of requester
};

// A new open table of the kind's rows; any kind outside 1 to 7 gives the empty table.
QUILLON_EXPORT std::unique_ptr<MemDataSet> NomenclatureTable(int kind);
// The name of the row whose Code equals code exactly; a null text when none.
QUILLON_EXPORT QString NomenclatureName(int kind, const QString& code);

// The Bulgarian bank of a BIC (Latin letters compared in upper case, the
// whole code); name is set only when found. An empty BIC gives false.
QUILLON_EXPORT bool BankNameByBIC(const QString& bic, QString& name);

// The value's own text when it equals 0 or 1 (1 or 2), otherwise "9".
QUILLON_EXPORT QString ZeroOneFlagText(const QVariant& value);
QUILLON_EXPORT QString OneTwoFlagText(const QVariant& value);

// The requester kind of a stored RequestEGNType (Null as -1) plus one, with 5
// and 13 becoming 9 and 6 becoming 10: the ID of a row of kind 7 (0: none).
QUILLON_EXPORT int RequesterKindFromStored(const QVariant& value);

// Null for an empty date column, otherwise its whole day number (days since
// 30.12.1899) as a 64-bit integer.
QUILLON_EXPORT QVariant DateFieldToXMLValue(const Field* field);
