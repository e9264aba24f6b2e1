/*
 * Builds the element groups that recur in the batch forms of the applications: a person, an
 * address, a child, a sick leave month, the closing elements and the two bank account blocks. A
 * converter passes the output node and the stored element, and the functions append to that node
 * through the rules of BatchRules and keep no state between calls. The order of the calls is the
 * order of the elements in the document. ChildElement uses PersonElements for both parents, and
 * the two bank functions end in ForeignBankGroup.
 */
#include "BatchGroups.h"

#include "BatchRules.h"
#include "StoredValues.h"

namespace BatchRules {

// The prefix changes only the stored names, so the written names are the same for each person:
// with "M", FamilyName is read from MLastName.
void PersonElements(QorXmlNode* parent, const QorXmlNode* src, const QString& prefix)
{
  Copy(parent, QStringLiteral("FirstName"), src, prefix + QStringLiteral("FirstName"));
  Copy(parent, QStringLiteral("SurName"), src, prefix + QStringLiteral("SurName"));
  Copy(parent, QStringLiteral("FamilyName"), src, prefix + QStringLiteral("LastName"));
  Copy(parent, QStringLiteral("EGN"), src, prefix + QStringLiteral("EGN"));
  Copy(parent, QStringLiteral("FlagEGN"), src, prefix + QStringLiteral("FlagEGN"), QStringLiteral("9"));
}

void InsuredAddress(QorXmlNode* parent, const QorXmlNode* insured)
{
  QorXmlNode* address = Add(parent, QStringLiteral("InsuredAddress"));
  // Each pair holds the written name first and the stored attribute second; the order of the pairs
  // is the order of the elements.
  static const char* const kAddress[][2] = {
      {"EGNRegion", "Area"},
      {"EGNSubRegion", "Municipality"},
      {"EGNCity", "City"},
      {"EGNPostalCode", "PostCode"},
      {"EGNAddress", "Address"},
      {"EGNPhone", "Phone"},
      {"EGNCellPhoneNumber", "CellPhone"},
      {"EGNEMail", "Email"},
  };
  for (const auto& a : kAddress)
    Copy(address, QString::fromLatin1(a[0]), insured, QString::fromLatin1(a[1]));
}

// The parents have no stored elements of their own: their attributes sit on the child's row under
// the prefixes M and F, so the nested groups read the same row.
void ChildElement(QorXmlNode* list, const QorXmlNode* row, bool withChildNumber)
{
  QorXmlNode* ch = Add(list, QStringLiteral("BChildDataClass"));
  Copy(ch, QStringLiteral("ChildFirstName"), row, QStringLiteral("FirstName"));
  Copy(ch, QStringLiteral("ChildSurName"), row, QStringLiteral("SurName"));
  Copy(ch, QStringLiteral("ChildFamilyName"), row, QStringLiteral("LastName"));
  DateN(ch, QStringLiteral("ChildBirthDate"), row, QStringLiteral("BirthDate"));
  Copy(ch, QStringLiteral("ChildEGN"), row, QStringLiteral("EGN"));
  Copy(ch, QStringLiteral("ChildFlagEGN"), row, QStringLiteral("FlagEGN"), QStringLiteral("9"));
  if (withChildNumber)
    Copy(ch, QStringLiteral("ChildNumber"), row, QStringLiteral("ChildNumber"));
  QorXmlNode* doc = Add(ch, QStringLiteral("ChildBirthDoc"));
  Copy(doc, QStringLiteral("ChildBirthDocNumber"), row, QStringLiteral("BirthDocNumber"));
  DateN(doc, QStringLiteral("ChildBirthDocDate"), row, QStringLiteral("BirthDocDate"));
  PersonElements(Add(doc, QStringLiteral("MotherData")), row, QStringLiteral("M"));
  PersonElements(Add(doc, QStringLiteral("FatherData")), row, QStringLiteral("F"));
}

void SickLeaveMonth(QorXmlNode* months, const QorXmlNode* row, const QString& sickNumber)
{
  QorXmlNode* m = Add(months, QStringLiteral("BSickLeave"));
  Add(m, QStringLiteral("SickNumber"), sickNumber);
  Copy(m, QStringLiteral("Month"), row, QStringLiteral("Mesec"));
  Copy(m, QStringLiteral("Year"), row, QStringLiteral("Godina"));
  Copy(m, QStringLiteral("FromDay"), row, QStringLiteral("OtDen"));
  Copy(m, QStringLiteral("ToDay"), row, QStringLiteral("DoDen"));
  Copy(m, QStringLiteral("Days"), row, QStringLiteral("WorkDay"));
  Copy(m, QStringLiteral("Hours"), row, QStringLiteral("WorkHour"));
  // Only this value turns a stored "0" into an empty element; Days and Hours above keep their "0".
  ZeroAsEmpty(m, QStringLiteral("PersonalLegalWorkHours"), row, QStringLiteral("DnRabVr"));
}

// Both sources may be null. The elements are still written then: the representative's are empty,
// DateSaved is "30-12-1899" and TimeSaved is "00:00:00".
void ClosingElements(QorXmlNode* out, const QorXmlNode* representative, const QorXmlNode* cert)
{
  QorXmlNode* rep = Add(out, QStringLiteral("Representative"));
  Copy(rep, QStringLiteral("FirstName"), representative, QStringLiteral("FirstName"));
  Copy(rep, QStringLiteral("SurName"), representative, QStringLiteral("SurName"));
  Copy(rep, QStringLiteral("FamilyName"), representative, QStringLiteral("LastName"));
  Copy(rep, QStringLiteral("Position"), representative, QStringLiteral("JobPosition"));
  Copy(rep, QStringLiteral("City"), representative, QStringLiteral("City"));
  DateF(out, QStringLiteral("DateCertificate"), cert, QStringLiteral("CertDate"));
  SavedDate(out, QStringLiteral("DateSaved"), cert, QStringLiteral("DateSaved"));
  SavedTime(out, QStringLiteral("TimeSaved"), cert, QStringLiteral("TimeSaved"));
}

// The caller must have appended BankAccountDeclared already, because elements are only added at
// the end of parent.
void DeclaredBankElements(QorXmlNode* parent, const QorXmlNode* bank, const QString& declaredText, int kind)
{
  // Read once, so that the flag text and the foreign-bank group follow the same value. A declared
  // "1" with a foreign bank gives FlagBankAccount "9", yet otherBankData is still filled.
  const bool foreign = StoredFlag(bank, QStringLiteral("FlagForeignBank"));
  Add(parent, QStringLiteral("FlagBankAccount"), BankFlagText(declaredText, foreign));
  Copy(parent, QStringLiteral("IBAN"), bank, QStringLiteral("IBAN"));
  ForeignBankGroup(parent, QStringLiteral("otherBankData"), bank, foreign, kind);
}

void ChangedBankElements(QorXmlNode* parent, const QorXmlNode* bank, int kind)
{
  const bool foreign = StoredFlag(bank, QStringLiteral("FlagForeignBank"));
  // Kept as text because it is both written and tested below: "0" makes FlagBankAccountChanged "9"
  // whatever the bank, while IBAN_Changed is copied in either case.
  const QString changed =
      StoredFlag(bank, QStringLiteral("BankAccountChanged")) ? QStringLiteral("1") : QStringLiteral("0");
  Add(parent, QStringLiteral("BankAccountChanged"), changed);
  Add(parent, QStringLiteral("FlagBankAccountChanged"), ChangedBankFlagText(changed, foreign));
  Copy(parent, QStringLiteral("IBAN_Changed"), bank, QStringLiteral("IBAN"));
  ForeignBankGroup(parent, QStringLiteral("otherBankData_Changed"), bank, foreign, kind);
}

} // namespace BatchRules
