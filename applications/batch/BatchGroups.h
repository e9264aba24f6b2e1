#pragma once
// The element groups that the batch converters of applications 9, 10 and 11
// write alike, each from a stored element by the value rules of
// BatchRules.h (a null source reads every attribute as missing).

#include "QorXmlNode.h"

#include <QString>

namespace BatchRules {

// FirstName, SurName, FamilyName, EGN and FlagEGN ("9" when missing) of a
// person from the stored attributes prefix + FirstName, SurName, LastName,
// EGN and FlagEGN ("" the insured person, "M" the mother, "F" the father).
void PersonElements(QorXmlNode* parent, const QorXmlNode* src, const QString& prefix);
// The insured person's InsuredAddress group: region, municipality, city,
// postal code, address, phones and e-mail.
void InsuredAddress(QorXmlNode* parent, const QorXmlNode* insured);
// One BChildDataClass of a stored child row, with ChildNumber when asked.
void ChildElement(QorXmlNode* list, const QorXmlNode* row, bool withChildNumber);
// One BSickLeave of a stored month row, numbered sickNumber.
void SickLeaveMonth(QorXmlNode* months, const QorXmlNode* row, const QString& sickNumber);
// Representative, DateCertificate, DateSaved and TimeSaved: the elements
// that close every application.
void ClosingElements(QorXmlNode* out, const QorXmlNode* representative, const QorXmlNode* cert);
// The declared account after its BankAccountDeclared (written by the caller
// as declaredText): FlagBankAccount, IBAN and otherBankData.
void DeclaredBankElements(QorXmlNode* parent, const QorXmlNode* bank, const QString& declaredText, int kind);
// The changed account: BankAccountChanged, FlagBankAccountChanged,
// IBAN_Changed and otherBankData_Changed.
void ChangedBankElements(QorXmlNode* parent, const QorXmlNode* bank, int kind);

} // namespace BatchRules
