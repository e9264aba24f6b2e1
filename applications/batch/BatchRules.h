#pragma once
// The value rules by which the batch converters write a stored application's
// attributes as the agency's elements (every value an element's text).
//
// Each rule appends one element named `name` to `parent` from the attribute
// `attr` of the stored element `src` (a null src reads every attribute as
// missing). An unreadable number or flag raises EConvertError naming the
// attribute; the converter then writes nothing.

#include "QorXmlNode.h"
#include "quillon_global.h"

#include <QString>

#include <memory>

namespace BatchRules {

// The stored document's root parsed (plain or prepared text). Raises
// EQorException with the parser's error for text that is not XML.
QUILLON_EXPORT std::unique_ptr<QorXmlNode> ParseStored(const QString& text, int kind);
// The first child element `name` of parent; raises EQorException
// "Липсва елемент „name“ в приложение kind." when there is none.
QUILLON_EXPORT const QorXmlNode* Need(const QorXmlNode* parent, const QString& name, int kind);
// The first child element `name` of parent, or null (also for a null parent).
QUILLON_EXPORT const QorXmlNode* Find(const QorXmlNode* parent, const QString& name);

// An element with that text (empty by default).
QUILLON_EXPORT QorXmlNode* Add(QorXmlNode* parent, const QString& name, const QString& text = QString());
// copy: the text unchanged; defaultText when missing.
QUILLON_EXPORT void Copy(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr,
                         const QString& defaultText = QString());
// copy, with "0" for a missing or empty text.
QUILLON_EXPORT void CopyOrZero(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);
// flag: "1" or "0"; missing is "0".
QUILLON_EXPORT void Flag(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);
// date N (not forced) and date F (forced): a Day, Month, Year group.
QUILLON_EXPORT void DateN(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);
QUILLON_EXPORT void DateF(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);
// plus one: the whole number (defaultValue when missing) plus one.
QUILLON_EXPORT void PlusOne(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr,
                            qint64 defaultValue);
// code 0/1 (code 1/2): 0 or 1 (1 or 2) as itself, any other number and a
// missing value "9". Returns the written text.
QUILLON_EXPORT QString Code01(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);
QUILLON_EXPORT QString Code12(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);
// requester kind: RequesterKindFromStored of the stored number.
QUILLON_EXPORT void RequesterKind(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);
// zero as empty: the text, except "0" and a missing value give an empty text.
QUILLON_EXPORT void ZeroAsEmpty(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);
// saved date: the day number as "dd-mm-yyyy" (missing 0: "30-12-1899").
QUILLON_EXPORT void SavedDate(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);
// saved time: the fraction of a day ("." or ","; missing 0) as "hh:mm:ss".
QUILLON_EXPORT void SavedTime(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr);

// The bank rows shared by the three kinds. declaredText is the text already
// written for BankAccountDeclared: "1" gives FlagBankAccount "9", anything
// else the foreign-bank flag. changedText is the text written for
// BankAccountChanged: "0" gives "9".
QUILLON_EXPORT QString BankFlagText(const QString& declaredText, bool foreign);
QUILLON_EXPORT QString ChangedBankFlagText(const QString& changedText, bool foreign);

// The foreign-bank group (otherBankData, otherBankData_Changed) of an
// application of that kind: IBAN, BIC and BankName filled only for a foreign
// account. Applications 10 and 11 fill DocName and DocData only for a foreign
// account too, and BankCountryCode always ("0" when missing); application 9
// fills DocName, DocData and BankCountryCode ("0" when missing or empty)
// whatever the account.
QUILLON_EXPORT void ForeignBankGroup(QorXmlNode* parent, const QString& name, const QorXmlNode* bank, bool foreign,
                                     int kind);

// The body as text (indented, without XML declaration).
QUILLON_EXPORT QString BodyText(const QorXmlNode& root);

} // namespace BatchRules
